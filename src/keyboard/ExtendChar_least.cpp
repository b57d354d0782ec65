// The least of the extended-character entry that display memory needs until
// the keyboard subsystem builds it: ending a pending entry.
#include "keyboard/Keyboard.h"

namespace mv {

void Keyboard::TurnOffExtendCharMode()
{
    if (ExtendCharCode < 0) return;
    ExtendCharState = 0;
    ExtendCharCode = -1;
}

} // namespace mv
