// Least form of the host key remapping (ESC %f) until the key-remapping
// procedures are built: the sequence is refused (dropped).
#include "keyboard/Keyboard.h"

namespace mv {

int Keyboard::EscRemapKB(int&) { return -2; }

} // namespace mv
