// Least forms of the forms host link until it is built: nothing is read
// from the link and nothing is sent.

#include "forms/Forms.h"

namespace mv {

void Forms::PlexaPolling() {}
void Forms::XmitFunctionKey(const std::string&) {}
void Forms::XmitOneValue(int, int, float, float) {}
void Forms::xmitchar(const std::string&, bool) {}

} // namespace mv
