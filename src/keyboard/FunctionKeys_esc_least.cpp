// Least forms of the function-key escape parsers until the function-key
// subsystem builds them: both sequences are refused (dropped).
#include "keyboard/FunctionKeys.h"

namespace mv {

int FunctionKeys::EscDefineEnterKey(int&) { return -2; }
int FunctionKeys::EscFuncKeyCntl(int&) { return -2; }

} // namespace mv
