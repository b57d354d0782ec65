// The program marks the session bus absent only when the D-Bus library could
// reach none (no address, no user bus in the runtime folder, no launcher to
// start one) while Qt makes its accessibility bridge, then gives the
// environment back as it found it; in every other case it leaves the
// environment alone.
#include "platform/gui/SessionBus.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtGlobal>
#include <gtest/gtest.h>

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
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name).toStdString();
        if (value) qputenv(name, QByteArray::fromStdString(*value));
        else qunsetenv(name);
    }
    ~EnvGuard()
    {
        if (old_) qputenv(name_, QByteArray::fromStdString(*old_));
        else qunsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

std::optional<std::string> Env(const char* name)
{
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    return qgetenv(name).toStdString();
}

// A session bus daemon listening at <folder>/bus, as the session manager
// starts the user's bus.
class BusDaemon {
public:
    explicit BusDaemon(const QString& folder) : socket_(folder + "/bus")
    {
        daemon_.setProgram(QStandardPaths::findExecutable("dbus-daemon"));
        daemon_.setArguments({"--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket_});
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~BusDaemon()
    {
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }
    // Starts it and waits, within a bound, until a client of the library
    // reaches it through the runtime folder alone.
    std::string Start(const QString& runtimeFolder)
    {
        if (daemon_.program().isEmpty()) return "dbus-daemon is not installed (scripts/setup.sh installs it)";
        daemon_.start();
        if (!daemon_.waitForStarted(5000)) return "dbus-daemon did not start";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.insert("XDG_RUNTIME_DIR", runtimeFolder);
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QProcess send;
            send.setProcessEnvironment(env);
            send.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus.GetId"});
            if (send.waitForFinished(5000) && send.exitStatus() == QProcess::NormalExit && send.exitCode() == 0)
                return "";
            if (daemon_.state() != QProcess::Running) return "dbus-daemon ended";
            QThread::msleep(20);
        }
        return "the bus at " + socket_.toStdString() + " did not answer";
    }

private:
    QString socket_;
    QProcess daemon_;
};

} // namespace

TEST(SessionBus, MarkedAbsentOnlyWhenNoBusCanBeReached)
{
    if (::access("/usr/bin/dbus-launch", X_OK) == 0) GTEST_SKIP() << "this system has a bus launcher";
    QTemporaryDir withLauncher, without, runtimeWithBus, runtimeWithFile, runtimeEmpty;
    ASSERT_TRUE(withLauncher.isValid() && without.isValid() && runtimeWithBus.isValid() && runtimeWithFile.isValid() &&
                runtimeEmpty.isValid());
    const std::string launcher = withLauncher.path().toStdString() + "/dbus-launch";
    std::ofstream(launcher) << "#!/bin/sh\nexit 1\n";
    ::chmod(launcher.c_str(), 0755);
    // Not a socket: the library passes it by.
    std::ofstream(runtimeWithFile.path().toStdString() + "/bus") << "";
    BusDaemon bus(runtimeWithBus.path());
    const std::string why = bus.Start(runtimeWithBus.path());
    ASSERT_EQ(why, "");

    const std::string noLauncher = without.path().toStdString();
    struct Case {
        const char* name;
        std::optional<std::string> address;
        std::optional<std::string> runtime;
        std::string path;
        bool marked;
    } cases[] = {
        {"an address", std::string("unix:path=/run/user/0/bus"), std::nullopt, noLauncher, false},
        {"no address, no launcher", std::nullopt, std::nullopt, noLauncher, true},
        {"an empty address, no launcher", std::string(""), std::nullopt, noLauncher, true},
        {"no address, a launcher on the path", std::nullopt, std::nullopt, "/nowhere:" + withLauncher.path().toStdString(),
         false},
        {"no address, the user's bus in the runtime folder", std::nullopt, runtimeWithBus.path().toStdString(),
         noLauncher, false},
        {"an empty address, the user's bus in the runtime folder", std::string(""),
         runtimeWithBus.path().toStdString(), noLauncher, false},
        {"no address, a runtime folder without a bus", std::nullopt, runtimeEmpty.path().toStdString(), noLauncher,
         true},
        {"no address, a file that is no socket as the bus", std::nullopt, runtimeWithFile.path().toStdString(),
         noLauncher, true},
        {"no address, an empty runtime folder name", std::nullopt, std::string(""), noLauncher, true},
    };
    for (const Case& c : cases) {
        EnvGuard address("DBUS_SESSION_BUS_ADDRESS", c.address);
        EnvGuard runtime("XDG_RUNTIME_DIR", c.runtime);
        EnvGuard path("PATH", c.path);
        EXPECT_EQ(mv::MarkMissingSessionBus(), c.marked) << c.name;
        if (c.marked) EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), std::string("disabled:")) << c.name;
        else EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), c.address) << c.name;
        mv::SettleSessionBus(c.marked);
        // What the programs started later see is what the program was given.
        EXPECT_EQ(Env("DBUS_SESSION_BUS_ADDRESS"), c.address) << c.name;
    }
}
