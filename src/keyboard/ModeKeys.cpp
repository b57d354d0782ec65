// The display-functions key's caption (the other mode captions are kept in
// FunctionKeys.cpp).

#include "keyboard/FunctionKeys.h"
#include "shell/App.h"

namespace mv {

void FunctionKeys::UpdateDisplayFuncKey()
{
    SetCaption(2, 3, 6, DisplayFunctions ? "Functns*" : "Functns");
    // A sequence half collected when the mode changed is abandoned.
    app_.host.AbandonEscSequence();
}

} // namespace mv

namespace mv {

void FunctionKeys::SetBlockMode(bool on)
{
    if (!on && (XmitMode & 4)) XmitMode = std::max(XmitMode - 4, 0);
    else if (on && !(XmitMode & 4)) XmitMode += 4;
    UpdateBlockModeKey();
}

void FunctionKeys::SetModifyAll(bool on)
{
    if (!on && (XmitMode & 2)) XmitMode = std::max(XmitMode - 2, 0);
    else if (on && !(XmitMode & 2)) XmitMode += 2;
    UpdateModifyAllKey();
}

void FunctionKeys::SetFormatMode(bool on)
{
    FormatMode = on;
    FormUpdateStatus();
}

void FunctionKeys::SetDisplayFunctions(bool on)
{
    DisplayFunctions = on;
    UpdateDisplayFuncKey();
}

} // namespace mv
