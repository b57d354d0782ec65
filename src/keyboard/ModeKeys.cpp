// The display-functions key's caption (the other mode captions are kept in
// FunctionKeys.cpp).

#include "keyboard/FunctionKeys.h"
#include "shell/App.h"

namespace mv {

void FunctionKeys::UpdateDisplayFuncKey()
{
    SetCaption(2, 3, 6, DisplayFunctions ? "Functns*" : "Functns");
    // A sequence half collected when the mode changed is abandoned.
    app_.host.InEscSequence = false;
}

} // namespace mv
