// The keys of the overlay controls of a form drawn in the terminal window:
// Tab, Home, End and the arrows leave the control for another object; the
// rest reach the control.

#include "forms_inline/FormsInline.h"

#include "forms_inline/InlineObjects.h"
#include "forms_inline/InlineOverlay.h"

#include <Qt>

namespace mv {

namespace {
// Sorts the keys pressed in an overlay control into those that leave it and those it handles
// itself; a true result means the key is used up. Leaving goes through OverlayMove, which stores
// the old value, moves the focus, sends the value in cell mode and scrolls the view. The
// FocusValueChanged flag links the handlers: typing sets it, focus on a list overlay clears it,
// and OverlayMove reads it.
int Modifiers(int Shift)
{
    return Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}
} // namespace

void FormsInline::OverlayMove(const std::string& word, bool tab)
{
    InlineObjects& o = *objects_;
    // With nothing in focus, Home, End and the arrows first return to the old focus object, so the
    // move starts from there. Tab does not restore it.
    if (o.CurFocusObj() > 0) {
        SaveObject(o.CurFocusObj());
    } else if (!tab && o.OldFocusObj() > 0) {
        SaveObject(o.OldFocusObj());
        o.SetCurFocusObj(o.OldFocusObj());
    }
    // Taken after that restoring and before the move, so the value sent below belongs to the
    // object just left.
    const int left = o.CurFocusObj();
    MoveCurFocus(word);
    if (o.CellMode() == 1 && o.FocusValueChanged() != 0) XmitOneValue(left);
    MoveDisplayForObject();
    const int cur = o.CurFocusObj();
    // A focus outside the list gives kind 0, and the keyboard goes back to the terminal.
    const int kind = (cur >= 1 && cur <= InlineObjects::kMaxListed) ? o.ObjectList()[cur].ObjType : 0;
    if (kind == forms::kEntryBox || kind == forms::kPickList) return;  // its overlay takes the keys
    Overlay().SetKeyPreview(true);
    Overlay().FocusTerminal();
}

bool FormsInline::CursorBox_KeyDown(int Index, int KeyCode, int& Shift)
{
    (void)Index;
    const bool plain = Modifiers(Shift) == 0;
    switch (KeyCode) {
    case Qt::Key_Tab: OverlayMove(plain ? "next" : "previous", true); return true;
    // Qt reports Shift+Tab as Key_Backtab on common platforms, so both forms are handled.
    case Qt::Key_Backtab: OverlayMove("previous", true); return true;
    case Qt::Key_Home:
        if (!plain) return false;
        OverlayMove("home", false);
        return true;
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!plain) {
            // The control keeps the key, and the caller gets Shift back without its modifiers.
            Shift = 0;
            return false;
        }
        OverlayMove(KeyCode == Qt::Key_End ? "end" : KeyCode == Qt::Key_Left ? "left" : "right", false);
        return true;
    case Qt::Key_Up: OverlayMove("up", false); return true;
    case Qt::Key_Down: OverlayMove("down", false); return true;
    default: return false;
    }
}

bool FormsInline::ListOverlayKeyDown(int KeyCode, int& Shift)
{
    const bool plain = Modifiers(Shift) == 0;
    switch (KeyCode) {
    case Qt::Key_Tab: OverlayMove(plain ? "next" : "previous", true); return true;
    case Qt::Key_Backtab: OverlayMove("previous", true); return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!plain) {
            Shift = 0;
            return false;
        }
        OverlayMove(KeyCode == Qt::Key_Home ? "home" : "end", false);
        return true;
    // Left and Right leave a list whatever the modifiers, unlike in the entry box.
    case Qt::Key_Left: OverlayMove("left", false); return true;
    case Qt::Key_Right: OverlayMove("right", false); return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (plain) return false;  // within the list
        OverlayMove(KeyCode == Qt::Key_Up ? "up" : "down", false);
        return true;
    default: return false;
    }
}

bool FormsInline::CursorDir_KeyDown(int KeyCode, int& Shift)
{
    return ListOverlayKeyDown(KeyCode, Shift);
}

bool FormsInline::CursorPick_KeyDown(int KeyCode, int& Shift)
{
    return ListOverlayKeyDown(KeyCode, Shift);
}

bool FormsInline::Overlay_KeyPress(int& KeyAscii)
{
    // 9 is the tab character. KeyDown has already acted on Tab, so it is cleared here and does not
    // count as a change; other characters set the flag.
    if (KeyAscii == 9) {
        KeyAscii = 0;
        return true;
    }
    objects_->SetFocusValueChanged(forms::kTrue);
    return false;
}

void FormsInline::CursorDir_GotFocus()
{
    objects_->SetFocusValueChanged(forms::kFalse);
}

void FormsInline::CursorPick_GotFocus()
{
    // Undoes the key preview that OverlayMove turns on when the terminal takes the keys.
    Overlay().SetKeyPreview(false);
    keyFocusObj_ = 0;
    objects_->SetFocusValueChanged(forms::kFalse);
}

} // namespace mv
