// The terminal's keys and size changes while a form is drawn in the
// terminal window.

#include "forms_inline/InlineGates.h"

#include "forms_inline/FormsInline.h"
#include "forms_inline/InlineObjects.h"
#include "shell/App.h"

namespace mv::inline_gates {

bool FocusKey(App& app, const std::string& word)
{
    FormsInline& fi = app.formsInline;
    InlineObjects& o = fi.Objects();
    if (!fi.InTerminalFormsMode || fi.InTerminalFormLayout != 1 || o.ObjectCount <= 0) return false;
    if (o.CurFocusObj > 0) fi.SaveObject(o.CurFocusObj);
    fi.MoveCurFocus(word);
    fi.MoveDisplayForObject();
    return true;
}

bool EnterKey(App& app)
{
    FormsInline& fi = app.formsInline;
    const InlineObjects& o = fi.Objects();
    if (!fi.InTerminalFormsMode || o.ObjectCount <= 0) return false;
    const int cur = o.CurFocusObj;
    if (cur < 1 || cur > o.ObjectCount || o.ObjectList[cur].ObjType != forms::kButton) return false;
    fi.ExecPXEnterKey("", 0, 0, 0, 0);
    return true;
}

bool KeepValuesForRebuild(App& app)
{
    FormsInline& fi = app.formsInline;
    if (!fi.InTerminalFormsMode) return false;
    fi.SaveObjValues();
    fi.InitPlexaObjects();
    return true;
}

} // namespace mv::inline_gates
