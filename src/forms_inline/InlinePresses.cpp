// What the terminal window's keys, mouse and painter do to a form drawn in
// it: pressing the focused object, clicking one, the object under the
// pointer and the marks the painter has drawn.

#include "forms_inline/FormsInline.h"

#include "forms_inline/InlineObjects.h"
#include "display/Rendering.h"

namespace mv {

using forms::ObjectListEntry;

bool FormsInline::PressFocusedObject()
{
    InlineObjects& o = *objects_;
    if (!inTerminalFormsMode_ || o.ObjectCount() <= 0) return false;
    const int cur = o.CurFocusObj();
    if (cur < 1 || cur > o.ObjectCount()) return false;
    const ObjectListEntry e = o.ObjectList()[cur];
    switch (e.ObjType) {
    case forms::kCheck: ChangeCheckValue(e.ObjIndex); break;
    case forms::kRadio: ChangeRadioValue(e.ObjIndex); break;
    case forms::kButton: PressFocusedButton(); break;
    default: return false;
    }
    keyFocusObj_ = cur;
    links_.render->RequestFullRepaint();
    return true;
}

void FormsInline::PressFocusedButton()
{
    buttonPressShown_ = true;
    links_.render->RequestFullRepaint();
    links_.render->CarryOutRepaint();
    ExecPXEnterKey("", 0, 0, 0, 0);
    buttonPressShown_ = false;
    links_.render->RequestFullRepaint();
}

void FormsInline::FocusObject(int pos)
{
    InlineObjects& o = *objects_;
    if (pos < 1 || pos > o.ObjectCount()) return;
    o.FocusOn(pos);
    keyFocusObj_ = pos;
}

void FormsInline::NoteKeyFocus()
{
    if (objects_->CurFocusObj() > 0) keyFocusObj_ = objects_->CurFocusObj();
}

bool FormsInline::RefocusKeyObject()
{
    InlineObjects& o = *objects_;
    if (o.CurFocusObj() > 0 || keyFocusObj_ < 1 || keyFocusObj_ > o.ObjectCount()) return false;
    o.FocusOn(keyFocusObj_);
    return true;
}

bool FormsInline::SetMouseObject(int pos)
{
    InlineObjects& o = *objects_;
    if (pos == o.CurMouseObj()) return false;
    o.MouseOn(pos);
    return true;
}

void FormsInline::MarksDrawn()
{
    objects_->MarksDrawn();
}

void FormsInline::OverlayTookKeyboard()
{
    keyFocusObj_ = 0;
    objects_->SetFocusValueChanged(0);
}

} // namespace mv
