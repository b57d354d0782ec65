#include "platform/gui/SessionBus.h"

#include <QAccessible>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace mv {

namespace {

constexpr const char* kAddress = "DBUS_SESSION_BUS_ADDRESS";
bool wasSet = false;  // an empty address, put back as it was

bool LauncherOnPath()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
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

} // namespace

bool MarkMissingSessionBus()
{
    const char* address = std::getenv(kAddress);
    if (address && *address) return false;
    if (LauncherOnPath()) return false;
    wasSet = address != nullptr;
    // An address of no known kind: the library refuses it without starting
    // anything, which is what the launcher's absence would end in.
    return ::setenv(kAddress, "disabled:", 1) == 0;
}

void SettleSessionBus(bool marked)
{
    if (!marked) return;
    QAccessible::isActive();  // the bridge is made here and finds no bus
    if (wasSet) ::setenv(kAddress, "", 1);
    else ::unsetenv(kAddress);
}

} // namespace mv
