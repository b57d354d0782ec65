// The display-functions key's caption (the other mode captions are kept in
// FunctionKeys.cpp).

#include "keyboard/FunctionKeys.h"
#include "host/HostStream.h"

namespace mv {

void FunctionKeys::UpdateDisplayFuncKey()
{
    SetCaption(2, 3, 6, displayFunctions_ ? "Functns*" : "Functns");
    // A sequence half collected when the mode changed is abandoned.
    links_.host->AbandonEscSequence();
}

} // namespace mv

namespace mv {

void FunctionKeys::SetBlockMode(bool on)
{
    if (!on && (xmitMode_ & 4)) xmitMode_ = std::max(xmitMode_ - 4, 0);
    else if (on && !(xmitMode_ & 4)) xmitMode_ += 4;
    UpdateBlockModeKey();
}

void FunctionKeys::SetModifyAll(bool on)
{
    if (!on && (xmitMode_ & 2)) xmitMode_ = std::max(xmitMode_ - 2, 0);
    else if (on && !(xmitMode_ & 2)) xmitMode_ += 2;
    UpdateModifyAllKey();
}

void FunctionKeys::SetFormatMode(bool on)
{
    formatMode_ = on;
    FormUpdateStatus();
}

void FunctionKeys::SetDisplayFunctions(bool on)
{
    displayFunctions_ = on;
    UpdateDisplayFuncKey();
}

} // namespace mv
