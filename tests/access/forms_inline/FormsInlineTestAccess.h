#pragma once
// Direct access to the mode flags and the focus state for test fixtures that
// put a form in the terminal window in one step. The program itself changes
// them only through FormsInline's operations.

#include "forms_inline/FormsInline.h"

namespace mv {

struct FormsInlineTestAccess {
    explicit FormsInlineTestAccess(FormsInline& f)
        : InTerminalFormsMode(f.inTerminalFormsMode_), InTerminalFormLayout(f.inTerminalFormLayout_),
          ButtonFocusActive(f.buttonFocusActive_), ButtonPressShown(f.buttonPressShown_), KeyFocusObj(f.keyFocusObj_)
    {
    }
    bool& InTerminalFormsMode;
    int& InTerminalFormLayout;
    bool& ButtonFocusActive;
    bool& ButtonPressShown;
    int& KeyFocusObj;
};

inline FormsInlineTestAccess RawFormsInline(FormsInline& f) { return FormsInlineTestAccess(f); }

} // namespace mv
