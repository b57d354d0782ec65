// Without a session bus address and without a launcher to start a bus, the
// program marks the bus absent while Qt makes its accessibility bridge, then
// gives the environment back as it found it; in every other case it leaves
// the environment alone.
#include "platform/gui/SessionBus.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or clears a variable for one case and restores it afterwards.
struct EnvGuard {
    EnvGuard(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~EnvGuard()
    {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

std::optional<std::string> Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

} // namespace

TEST(SessionBus, MarkedAbsentOnlyWithoutAddressAndLauncher)
{
    if (::access("/usr/bin/dbus-launch", X_OK) == 0) GTEST_SKIP() << "this system has a bus launcher";
    QTemporaryDir withLauncher, without;
    ASSERT_TRUE(withLauncher.isValid() && without.isValid());
    const std::string launcher = withLauncher.path().toStdString() + "/dbus-launch";
    std::ofstream(launcher) << "#!/bin/sh\nexit 1\n";
    ::chmod(launcher.c_str(), 0755);

    struct Case {
        const char* name;
        std::optional<std::string> address;
        std::string path;
        bool marked;
    } cases[] = {
        {"an address", std::string("unix:path=/run/user/0/bus"), without.path().toStdString(), false},
        {"no address, no launcher", std::nullopt, without.path().toStdString(), true},
        {"an empty address, no launcher", std::string(""), without.path().toStdString(), true},
        {"no address, a launcher on the path", std::nullopt, "/nowhere:" + withLauncher.path().toStdString(), false},
    };
    for (const Case& c : cases) {
        EnvGuard address("DBUS_SESSION_BUS_ADDRESS", c.address);
        EnvGuard path("PATH", c.path);
        EXPECT_EQ(mv::MarkMissingSessionBus(), c.marked) << c.name;
        if (c.marked) EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), std::string("disabled:")) << c.name;
        else EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), c.address) << c.name;
        mv::SettleSessionBus(c.marked);
        // What the programs started later see is what the program was given.
        EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), c.address) << c.name;
    }
}
