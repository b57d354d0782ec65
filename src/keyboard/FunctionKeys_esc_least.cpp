// Least form of the Enter-key definition parser until block and format mode
// build it: the sequence is refused (dropped).
#include "keyboard/FunctionKeys.h"

namespace mv {

int FunctionKeys::EscDefineEnterKey(int&) { return -2; }

} // namespace mv
