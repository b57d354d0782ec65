#pragma once
// The overlay controls of a form drawn in the terminal window: three line
// edits (left, right and centre aligned), the single-pick combo box and the
// multi-pick list box, children of the terminal picture and hidden until
// the painter lays one over the focused entry box or pick list. Their keys
// go to the form's own handlers first. The controls are made when a form
// first places or shows one; until then each reads as an empty hidden one.

#include "forms_inline/InlineOverlay.h"

#include <QObject>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;

namespace mv {

class App;

class TerminalOverlay : public QObject, public InlineOverlay {
public:
    TerminalOverlay(App& app, QWidget* terminal);
    ~TerminalOverlay() override;

    std::string EntryText(int align) const override;
    void SetEntryText(int align, const std::string& text) override;
    bool EntryShown(int align) const override;
    std::string PickText() const override;
    bool PickShown() const override;
    std::vector<std::string> ListSelection() const override;
    bool ListShown() const override;
    void FocusTerminal() override;
    void SetKeyPreview(bool on) override { keyPreview_ = on; }
    void Reset() override;

    void Hide(int control) override;
    OverlayPlace PlaceEntry(int align, const OverlayPlace& place, const std::string& text, int maxLength) override;
    OverlayPlace PlacePick(const OverlayPlace& place, const std::vector<std::string>& items, int current) override;
    OverlayPlace PlaceList(const OverlayPlace& place, const std::vector<std::string>& items,
                           const std::vector<int>& selected) override;
    void Show(int control) override;
    bool TerminalHasFocus() const override;
    void ReleaseTerminal() override;

    bool KeyPreview() const { return keyPreview_; }
    // The control by number (0-2 entry boxes, then combo box and list box),
    // made with the others when they do not exist yet.
    QWidget* Control(int control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the five controls, once (not after the terminal picture is gone).
    void MakeControls();
    QWidget* Made(int control) const;

    App& app_;
    QPointer<QWidget> terminal_;
    QPointer<QLineEdit> box_[3];
    QPointer<QComboBox> pick_;
    QPointer<QListWidget> dir_;
    bool made_ = false;
    bool keyPreview_ = true;
    // A key handed on to a control with its shift state cleared passes the
    // filter untouched.
    bool forwarding_ = false;
};

} // namespace mv
