// The inline forms' mouse gates handed to the edit operations.
#include "edit/EditNeeds.h"

#include "forms_inline/InlineGates.h"

namespace mv::edit_needs {

bool InlineGatesPointer::MouseDown(float X, float Y) { return inline_gates::MouseDown(app_, X, Y); }

void InlineGatesPointer::MouseMove(float X, float Y) { inline_gates::MouseMove(app_, X, Y); }

bool InlineGatesPointer::MouseUp(float X, float Y) { return inline_gates::MouseUp(app_, X, Y); }

bool InlineGatesPointer::DoubleClickTaken(float X, float Y) { return inline_gates::DoubleClickTaken(app_, X, Y); }

} // namespace mv::edit_needs
