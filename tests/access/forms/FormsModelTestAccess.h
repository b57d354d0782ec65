#pragma once
// Direct access to the forms object model's suspend flag, for test fixtures
// that suspend the redraw engine without touching the live controls. The
// program itself changes it only through SetSuspendDisplayCursor.

#include "forms/FormsModel.h"

namespace mv::forms {

struct FormsModelTestAccess {
    explicit FormsModelTestAccess(FormsModel& m) : SuspendDisplayCursor(m.suspendDisplayCursor_) {}
    bool& SuspendDisplayCursor;
};

inline FormsModelTestAccess RawModel(FormsModel& m) { return FormsModelTestAccess(m); }

} // namespace mv::forms
