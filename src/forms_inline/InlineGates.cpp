// The terminal's keys and size changes while a form is drawn in the
// terminal window.

#include "forms_inline/InlineGates.h"

#include "forms_inline/FormsInline.h"
#include "forms_inline/InlineObjects.h"
#include "shell/App.h"

namespace mv::inline_gates {

using forms::ObjectListEntry;

bool FocusKey(App& app, const std::string& word)
{
    FormsInline& fi = app.formsInline;
    InlineObjects& o = fi.Objects();
    if (!fi.InTerminalFormsMode() || fi.InTerminalFormLayout() != 1 || o.ObjectCount <= 0) return false;
    if (o.CurFocusObj > 0) fi.SaveObject(o.CurFocusObj);
    fi.MoveCurFocus(word);
    fi.MoveDisplayForObject();
    return true;
}

bool ArrowKey(App& app, const std::string& word)
{
    FormsInline& fi = app.formsInline;
    InlineObjects& o = fi.Objects();
    if (!fi.InTerminalFormsMode() || o.ObjectCount <= 0) return false;
    if (o.CurFocusObj > 0) {
        fi.SaveObject(o.CurFocusObj);
        fi.MoveCurFocus(word);
    } else if (word != "up" || !fi.RefocusKeyObject()) {
        return true;  // the key is the form's; nothing has the focus to move
    }
    fi.NoteKeyFocus();
    fi.MoveDisplayForObject();
    app.render.RequestFullRepaint();
    return true;
}

bool EnterKey(App& app)
{
    FormsInline& fi = app.formsInline;
    const InlineObjects& o = fi.Objects();
    if (!fi.InTerminalFormsMode() || o.ObjectCount <= 0) return false;
    const int cur = o.CurFocusObj;
    if (cur < 1 || cur > o.ObjectCount || o.ObjectList[cur].ObjType != forms::kButton) return false;
    fi.PressFocusedButton();
    return true;
}

namespace {

bool Active(App& app)
{
    return app.formsInline.InTerminalFormsMode() && app.formsInline.Objects().ObjectCount > 0;
}

InlineView ViewOf(App& app)
{
    const Rendering& r = app.render;
    InlineView v;
    // Where the painter draws the form from, so that a click hits what is shown.
    v.LeftCol = r.LeftCol();
    v.TopRow = app.mem.TopRow();
    v.CellWidth = r.CellWidth();
    v.CellHeight = r.CellHeight();
    v.FontScale = static_cast<float>(r.FontScale());
    v.InTerminalFormLayout = app.formsInline.InTerminalFormLayout();
    return v;
}

} // namespace

bool MouseDown(App& app, float X, float Y)
{
    if (!Active(app)) return false;
    return app.formsInline.Objects().GetCurObjIndex(X, Y, ViewOf(app)) > 0;
}

void MouseMove(App& app, float X, float Y)
{
    if (!Active(app)) return;
    FormsInline& fi = app.formsInline;
    if (!fi.SetMouseObject(fi.Objects().GetCurObjIndex(X, Y, ViewOf(app)))) return;
    app.mem.MarkScreenChanged();
    app.render.RequestRepaint();
}

bool MouseUp(App& app, float X, float Y)
{
    if (!Active(app)) return false;
    FormsInline& fi = app.formsInline;
    InlineObjects& o = fi.Objects();
    const int pos = o.GetCurObjIndex(X, Y, ViewOf(app));
    if (pos < 1 || pos > o.ObjectCount) return false;
    if (o.CurFocusObj > 0) fi.SaveObject(o.CurFocusObj);
    fi.FocusObject(pos);
    const ObjectListEntry e = o.ObjectList[pos];
    switch (e.ObjType) {
    case forms::kCheck: fi.ChangeCheckValue(e.ObjIndex); break;
    case forms::kRadio: fi.ChangeRadioValue(e.ObjIndex); break;
    case forms::kButton: fi.ExecPXEnterKey("", 0, 0, 0, 0); break;
    case forms::kClickMap:
        if (e.ObjIndex >= 1 && e.ObjIndex < static_cast<int>(o.ClickMap.size())) {
            const forms::ClickMapRecord& m = o.ClickMap[e.ObjIndex];
            fi.ExecPXEnterKey(m.Name, m.Xcoord1, m.Ycoord1, m.Xcoord2, m.Ycoord2);
        }
        break;
    default: break;
    }
    app.render.RequestFullRepaint();
    return true;
}

bool DoubleClickTaken(App& app, float X, float Y)
{
    if (!app.formsInline.InTerminalFormsMode()) return false;
    const Rendering& r = app.render;
    if (X < r.TextOriginX() || Y < r.TextOriginY()) return true;
    return Active(app) && app.formsInline.Objects().GetCurObjIndex(X, Y, ViewOf(app)) > 0;
}

bool KeepValuesForRebuild(App& app)
{
    FormsInline& fi = app.formsInline;
    if (!fi.InTerminalFormsMode()) return false;
    if (fi.RebuildAfterWait()) return true;  // the objects stay until the wait has ended
    fi.SaveObjValues();
    fi.InitPlexaObjects();
    return true;
}

} // namespace mv::inline_gates
