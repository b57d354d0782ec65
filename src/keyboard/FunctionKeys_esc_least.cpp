// Least form of the function-key label control until the function-key
// subsystem builds it: the sequence is refused (dropped).
#include "keyboard/FunctionKeys.h"

namespace mv {

int FunctionKeys::EscFuncKeyCntl(int&) { return -2; }

} // namespace mv
