// Least form of the break until the serial and Telnet links are built: the
// placeholder link has no break signal, so nothing is sent.
#include "comm/Comm.h"

namespace mv {

void Comm::SendBreak_Click() {}

} // namespace mv
