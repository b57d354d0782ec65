#pragma once
// The four live controls laid over the focused entry box or pick list of the
// forms window: a one-line and a several-line entry box, a single-choice
// combo box and a multi-select list. The window holds one and hands its
// live-control calls to it. With an input attached, the controls' key
// events go to its handlers first.

#include "forms/FormsPort.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class QObject;
class QWidget;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QListWidget;

namespace mv::forms {
class FormsInput;
}

namespace mv::forms::gui {

class LiveBoxKeyFilter;

class LiveBoxes {
public:
    // The controls are made as hidden children of parent.
    explicit LiveBoxes(QWidget* parent);
    ~LiveBoxes();

    void HideLiveControl(LiveControl c);
    void EmptyLiveControl(LiveControl c);
    void BlockLiveControlSignals(bool blocked);
    bool LiveControlVisible(LiveControl c) const;
    std::string EntryBoxText(LiveControl c) const;
    int SinglePickListIndex() const;
    int MultiPickLineCount() const;
    bool MultiPickSelected(int line) const;

    void PlaceLiveControl(LiveControl c, int left, int top, int width, int height);
    void MoveLiveControl(LiveControl c, int left, int top);
    void SetLiveControlColours(LiveControl c, int foreColour, int backColour);
    void SetLiveControlFont(LiveControl c, const std::string& face, int pointSize);
    void SetEntryBoxMaxLength(LiveControl c, int maxLength);
    void SetEntryBoxAlignment(LiveControl c, int alignment);
    void SetEntryBoxText(LiveControl c, const std::string& text);
    void SetEntryBoxCaret(LiveControl c, int position);
    void AddPickItem(LiveControl c, const std::string& text, int position);
    void SetSinglePickListIndex(int index);
    void SetMultiPickSelected(int line, bool selected);
    void InsertPickItems(LiveControl c, std::span<const std::string> items);
    void SetMultiPickSelection(const std::vector<bool>& selected);
    std::string PickItemText(LiveControl c, int line) const;
    void ShowLiveControl(LiveControl c);
    void FocusLiveControl(LiveControl c);

    // The key events of the four controls go to input's handlers first (null:
    // none). A key a handler takes does not reach the control.
    void SetInput(FormsInput* input);

    QWidget* Widget(LiveControl c) const;

private:
    QLineEdit* entry0_;
    QPlainTextEdit* entry1_;
    QListWidget* multi_;
    QComboBox* single_;
    std::unique_ptr<LiveBoxKeyFilter> filter_;
    int maxChars1_ = 0;  // the several-line box's limit (CR LF counts two); 0 none
    int lastAddedAt_ = 0, lastAdded_ = 0;  // where its last edit added how many characters
    void KeepEntry1Limit();
};

} // namespace mv::forms::gui
