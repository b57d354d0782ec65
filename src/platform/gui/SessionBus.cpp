#include "platform/gui/SessionBus.h"

#include <QAccessible>
#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace mv {

namespace {

constexpr const char* kAddress = "DBUS_SESSION_BUS_ADDRESS";
bool wasSet = false;  // an empty address, put back as it was

bool LauncherOnPath()
{
    const QByteArray path = qgetenv("PATH");
    std::string dirs = !path.isEmpty() ? path.toStdString() : std::string("/usr/local/bin:/usr/bin:/bin");
    dirs += ":/usr/bin";  // where the D-Bus library itself would look
    std::size_t from = 0;
    while (from <= dirs.size()) {
        const std::size_t to = std::min(dirs.find(':', from), dirs.size());
        // An empty entry is the working folder, as in the library's search.
        const std::string candidate =
            (to > from ? dirs.substr(from, to - from) : std::string(".")) + "/dbus-launch";
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        from = to + 1;
    }
    return false;
}

// The user's bus of the session manager: the D-Bus library connects to
// $XDG_RUNTIME_DIR/bus when it is a socket of this user, by the same test.
bool UserBusInRuntimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    const std::string bus = runtime.toStdString() + "/bus";
    struct stat st {};
    if (::lstat(bus.c_str(), &st) != 0) return false;
    return st.st_uid == ::getuid() && S_ISSOCK(st.st_mode);
}

} // namespace

bool MarkMissingSessionBus()
{
    const bool set = qEnvironmentVariableIsSet(kAddress);
    if (!qEnvironmentVariableIsEmpty(kAddress)) return false;
    if (UserBusInRuntimeFolder()) return false;
    if (LauncherOnPath()) return false;
    wasSet = set;
    // An address of no known kind: the library refuses it without starting
    // anything, which is what the launcher's absence would end in.
    return qputenv(kAddress, QByteArray("disabled:"));
}

void SettleSessionBus(bool marked)
{
    if (!marked) return;
    QAccessible::isActive();  // the bridge is made here and finds no bus
    // Qt's own functions: they take the lock under which Qt's threads read
    // the environment.
    if (wasSet) qputenv(kAddress, QByteArray(""));
    else qunsetenv(kAddress);
}

} // namespace mv
