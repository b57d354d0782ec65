#pragma once
// The four live controls laid over the focused entry box or pick list of the
// forms window: a one-line and a several-line entry box, a single-choice
// combo box and a multi-select list. The window holds one and hands its
// live-control calls to it. With an input attached, the controls' key
// events go to its handlers first.

#include "forms/FormsPort.h"

#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

class QKeyEvent;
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

// The window's F1 to F12. A held key repeats as a release and a press with
// one time stamp, which the window system does not always mark as repeats:
// an F-key's release waits a moment for such a press before it counts as
// the key's release, so a held key keeps its button down and sends once.
class FunctionKeyHold {
public:
    FunctionKeyHold();
    void SetInput(FormsInput* input) { input_ = input; }
    // False for any other key; for an F-key, whether the window took it.
    bool Press(int key, int shift, unsigned long long time);
    bool Release(int key, int shift, unsigned long long time, bool autoRepeat);

private:
    void Flush();
    FormsInput* input_ = nullptr;
    QTimer timer_;
    bool pending_ = false;
    int key_ = 0, shift_ = 0;
    unsigned long long time_ = 0;
};

// The keys typed while the form cannot take them (a key handler, a mouse
// release or a redraw is at work, the focus is on its way to another
// object, the form is being built): kept, and handed in the order they came
// to the control that holds the keyboard once the form can take them. A key
// that comes while some wait goes behind them. A scanner's burst fits in
// what is kept; a key pressed beyond it (a key held down through a long
// download) is dropped with a beep, and so is its release.
class WaitingKeys {
public:
    WaitingKeys();
    static constexpr std::size_t kMaxPresses = 512;
    void SetInput(FormsInput* input) { input_ = input; }
    // The control that holds the keyboard now; null drops the kept keys.
    void SetHolder(std::function<QWidget*()> holder) { holder_ = std::move(holder); }
    // The user is told that a key was dropped.
    void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }
    // True when the key was kept or dropped (it must not reach its control
    // now).
    bool Keep(const QKeyEvent* e);
    // Hands the kept keys on while the form can take them; the rest waits
    // for a later try.
    void HandOn();
    // The key presses and releases kept now.
    std::size_t Kept() const { return keys_.size(); }

private:
    void TryLater(int ms);
    FormsInput* input_ = nullptr;
    std::function<QWidget*()> holder_;
    std::function<void()> beep_;
    std::deque<std::unique_ptr<QKeyEvent>> keys_;
    std::size_t presses_ = 0;  // the presses among keys_
    // The keys whose press was kept and whose release was not yet: their
    // release is kept whatever else is.
    std::set<int> down_;
    const QKeyEvent* current_ = nullptr;  // the key being handed on
    bool handing_ = false;
    QTimer timer_;
};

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
    FunctionKeyHold& FunctionKeys() { return fkeys_; }
    WaitingKeys& Keys() { return keys_; }
    // The form picture, which holds the keyboard while no box is open.
    void SetPicture(QWidget* picture) { picture_ = picture; }
    // The control of the window that holds the keyboard: the focused box or
    // picture, else the open box, else the picture; null while the window
    // is hidden.
    QWidget* KeyHolder() const;

private:
    QLineEdit* entry0_;
    QPlainTextEdit* entry1_;
    QListWidget* multi_;
    QComboBox* single_;
    FunctionKeyHold fkeys_;
    WaitingKeys keys_;
    QWidget* picture_ = nullptr;
    std::unique_ptr<LiveBoxKeyFilter> filter_;
    int maxChars1_ = 0;  // the several-line box's limit (CR LF counts two); 0 none
    int lastAddedAt_ = 0, lastAdded_ = 0;  // where its last edit added how many characters
    void KeepEntry1Limit();
};

} // namespace mv::forms::gui
