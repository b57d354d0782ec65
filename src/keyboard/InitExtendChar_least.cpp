// Least form of the extended-character table set-up that the main window's
// first load calls, until the keyboard subsystem builds the accented-variant
// cycles: there is no table to build yet.
#include "keyboard/Keyboard.h"

namespace mv {

void Keyboard::InitExtendChar() {}

} // namespace mv
