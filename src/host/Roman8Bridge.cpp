/*
 * Forwards text to the Roman-8 table conversions; the App argument doesn't affect the result.
 */
#include "host/Roman8Bridge.h"
#include "host/Roman8.h"

namespace mv {

std::string Roman8ToInternal(App&, const std::string& text) { return Roman8toLatin1(text); }
std::string InternalToRoman8(App&, const std::string& text) { return Latin1toRoman8(text); }

} // namespace mv
