#include "host/Roman8Bridge.h"
#include "shell/App.h"

namespace mv {

// The conversion tables come with the character-set code; until they are
// there, text passes unchanged.
std::string Roman8ToInternal(App&, const std::string& text) { return text; }
std::string InternalToRoman8(App&, const std::string& text) { return text; }

} // namespace mv
