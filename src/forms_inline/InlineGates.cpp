// The terminal's keys and size changes while a form is drawn in the
// terminal window.

#include "forms_inline/InlineGates.h"

#include "forms_inline/FormsInline.h"
#include "forms_inline/InlineObjects.h"
#include "display/DisplayMemory.h"
#include "display/Rendering.h"

namespace mv {

using forms::ObjectListEntry;

// Turns the terminal's keys and mouse events into actions on the drawn form, and reports whether
// the form took them so that the terminal can otherwise handle them itself. Handlers that move the
// focus first store the value of the object being left, then move, then update the view or ask for
// a repaint. Connect has to run before the arrow keys and the mouse are used, since their handlers
// follow the stored pointers without a null test; the objects behind them must outlive this one.
void InlineGates::Connect(Rendering& paint, const Rendering& geometry,
                          DisplayMemory& text)
{
    paint_ = &paint;
    geometry_ = &geometry;
    text_ = &text;
}

bool InlineGates::FocusKey(const std::string& word)
{
    FormsInline& fi = fi_;
    InlineObjects& o = fi.Objects();
    if (!fi.InTerminalFormsMode() || fi.InTerminalFormLayout() != 1 || o.ObjectCount() <= 0) return false;
    // Storing comes before the move, because afterwards CurFocusObj names another object.
    if (o.CurFocusObj() > 0) fi.SaveObject(o.CurFocusObj());
    fi.MoveCurFocus(word);
    fi.MoveDisplayForObject();
    return true;
}

bool InlineGates::ArrowKey(const std::string& word)
{
    FormsInline& fi = fi_;
    InlineObjects& o = fi.Objects();
    if (!fi.InTerminalFormsMode() || o.ObjectCount() <= 0) return false;
    // An arrow with no object in focus is still taken, so it does not fall through to the
    // terminal.
    if (o.CurFocusObj() > 0) {
        fi.SaveObject(o.CurFocusObj());
        fi.MoveCurFocus(word);
    } else if (word != "up" || !fi.RefocusKeyObject()) {
        return true;  // the key is the form's; nothing has the focus to move
    }
    fi.NoteKeyFocus();
    fi.MoveDisplayForObject();
    paint_->RequestFullRepaint();
    return true;
}

bool InlineGates::EnterKey()
{
    FormsInline& fi = fi_;
    const InlineObjects& o = fi.Objects();
    if (!fi.InTerminalFormsMode() || o.ObjectCount() <= 0) return false;
    const int cur = o.CurFocusObj();
    // The position is checked before it indexes ObjectList; a focus on another kind leaves the key
    // to the terminal.
    if (cur < 1 || cur > o.ObjectCount() || o.ObjectList()[cur].ObjType != forms::kButton) return false;
    fi.PressFocusedButton();
    return true;
}

bool InlineGates::Active() const
{
    return fi_.InTerminalFormsMode() && fi_.Objects().ObjectCount() > 0;
}

InlineView InlineGates::ViewOf() const
{
    const Rendering& r = *geometry_;
    // Built anew for each event, so a scroll or a font change since the last one is already
    // counted in.
    InlineView v;
    // Where the painter draws the form from, so that a click hits what is shown.
    v.LeftCol = r.LeftCol();
    v.TopRow = text_->TopRow();
    v.CellWidth = r.CellWidth();
    v.CellHeight = r.CellHeight();
    v.FontScale = static_cast<float>(r.FontScale());
    v.InTerminalFormLayout = fi_.InTerminalFormLayout();
    return v;
}

bool InlineGates::MouseDown(float X, float Y)
{
    if (!Active()) return false;
    return fi_.Objects().GetCurObjIndex(X, Y, ViewOf()) > 0;
}

void InlineGates::MouseMove(float X, float Y)
{
    if (!Active()) return;
    FormsInline& fi = fi_;
    // A repaint is asked for only when the tracked object changes, not for each move within it.
    if (!fi.SetMouseObject(fi.Objects().GetCurObjIndex(X, Y, ViewOf()))) return;
    text_->MarkScreenChanged();
    paint_->RequestRepaint();
}

bool InlineGates::MouseUp(float X, float Y)
{
    if (!Active()) return false;
    FormsInline& fi = fi_;
    InlineObjects& o = fi.Objects();
    const int pos = o.GetCurObjIndex(X, Y, ViewOf());
    if (pos < 1 || pos > o.ObjectCount()) return false;
    if (o.CurFocusObj() > 0) fi.SaveObject(o.CurFocusObj());
    fi.FocusObject(pos);
    // A copy, so the kind and index used below stay the same even if the calls change the list.
    const ObjectListEntry e = o.ObjectList()[pos];
    switch (e.ObjType) {
    case forms::kCheck: fi.ChangeCheckValue(e.ObjIndex); break;
    case forms::kRadio: fi.ChangeRadioValue(e.ObjIndex); break;
    // A button passes an empty name and zeros; a click map passes its own name and rectangle.
    case forms::kButton: fi.ExecPXEnterKey("", 0, 0, 0, 0); break;
    case forms::kClickMap:
        if (e.ObjIndex >= 1 && e.ObjIndex < static_cast<int>(o.ClickMap().size())) {
            const forms::ClickMapRecord& m = o.ClickMap()[e.ObjIndex];
            fi.ExecPXEnterKey(m.Name, m.Xcoord1, m.Ycoord1, m.Xcoord2, m.Ycoord2);
        }
        break;
    default: break;
    }
    paint_->RequestFullRepaint();
    return true;
}

bool InlineGates::DoubleClickTaken(float X, float Y)
{
    if (!fi_.InTerminalFormsMode()) return false;
    const Rendering& r = *geometry_;
    // This area is taken while the mode is on, even if the form has no objects.
    if (X < r.TextOriginX() || Y < r.TextOriginY()) return true;
    return Active() && fi_.Objects().GetCurObjIndex(X, Y, ViewOf()) > 0;
}

bool InlineGates::KeepValuesForRebuild()
{
    FormsInline& fi = fi_;
    if (!fi.InTerminalFormsMode()) return false;
    if (fi.RebuildAfterWait()) return true;  // the objects stay until the wait has ended
    // The values have to be stored first, because the next call empties the objects they come
    // from.
    fi.SaveObjValues();
    fi.InitPlexaObjects();
    return true;
}

} // namespace mv
