// The SSH link until it is built: it opens nothing and says so in the
// terminal window; the menus offer Connect again.

#include "comm/Comm.h"
#include "shell/App.h"

namespace mv {

void ConnectSSH(App& app)
{
    Comm& comm = app.comm;
    comm.SSHSocketOpen = false;
    comm.Notice("\r\n<SSH connections are not available in this version>\r\n");
    comm.SetLinkMenus(false);
}

void CloseSSH(App& app) { app.comm.SSHSocketOpen = false; }

} // namespace mv
