#pragma once
// A real OpenSSH server on 127.0.0.1 for one test case: its own config and a
// fresh ed25519 host key in a temporary folder, a free high port, password
// and keyboard-interactive login through PAM, and a test user with a random
// password made for this run. Runs need root (the user is made with
// useradd); cases that cannot start the server skip with the reason.
// Cases of several test processes take turns through a lock file, since
// they share the test user.

#include <QByteArray>
#include <QDir>
#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace mvtest {

class Sshd {
public:
    static constexpr const char* kUser = "mvsshtest";
    static constexpr const char* kUserComment = "morvex ssh test user";

    ~Sshd()
    {
        Stop();
        // A session that is still ending keeps the user busy for a moment;
        // one that outlived the server (its parent) may never be reaped.
        if (userReady_) {
            bool removed = false;
            for (int i = 0; i < 10 && !(removed = Run("/usr/sbin/userdel", {kUser}) == 0); ++i) QTest::qWait(100);
            if (!removed) Run("/usr/sbin/userdel", {"-f", kUser});
        }
        if (lockFd_ >= 0) ::close(lockFd_);
    }

    // Prepares user, key and config. "" when ready, else why not.
    std::string Prepare(bool passwordLogin = true)
    {
        if (::geteuid() != 0) return "the test sshd needs root to make its test user";
        if (::access("/usr/sbin/sshd", X_OK) != 0) return "/usr/sbin/sshd is not installed";
        if (!dir_.isValid()) return "no temporary folder";
        lockFd_ = ::open("/tmp/morvex-test-sshd.lock", O_CREAT | O_RDWR, 0600);
        if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX) != 0) return "cannot take the test sshd lock";

        // The test user: made here, or one an earlier run left (known by its comment).
        if (const passwd* pw = ::getpwnam(kUser)) {
            if (std::string(pw->pw_gecos ? pw->pw_gecos : "") != kUserComment)
                return std::string("a user ") + kUser + " exists that is not this test's";
        } else if (Run("/usr/sbin/useradd", {"-M", "-d", "/tmp", "-s", "/bin/sh", "-c", kUserComment, kUser}) != 0) {
            return "useradd failed";
        }
        userReady_ = true;
        password = RandomPassword();
        if (Run("/usr/sbin/chpasswd", {}, std::string(kUser) + ":" + password + "\n") != 0) return "chpasswd failed";

        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) return "no free port";
        port = probe.serverPort();
        probe.close();

        if (std::string why = NewHostKey(); !why.empty()) return why;
        std::ofstream cfg(Path("sshd_config"));
        cfg << "Port " << port << "\n"
            << "ListenAddress 127.0.0.1\n"
            << "HostKey " << Path("host_ed25519") << "\n"
            << "PidFile " << Path("sshd.pid") << "\n"
            << "UsePAM yes\n"
            << "PasswordAuthentication " << (passwordLogin ? "yes" : "no") << "\n"
            << "KbdInteractiveAuthentication yes\n"
            << "PubkeyAuthentication no\n"
            << "AuthorizedKeysFile none\n"
            << "AllowUsers " << kUser << "\n"
            << "PermitRootLogin no\n"
            << "StrictModes no\n"
            << "PrintMotd no\n"
            << "PrintLastLog no\n"
            << "UseDNS no\n";
        return cfg ? "" : "cannot write the sshd config";
    }

    // Starts the server and waits until it accepts connections.
    std::string Start()
    {
        ::mkdir("/run/sshd", 0755);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start("/usr/sbin/sshd", {"-D", "-e", "-f", QString::fromStdString(Path("sshd_config"))});
        if (!process_.waitForStarted(5000)) return "sshd did not start";
        for (int i = 0; i < 100; ++i) {
            if (process_.state() != QProcess::Running)
                return "sshd ended: " + process_.readAll().toStdString();
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            if (s.waitForConnected(100)) return "";
            QTest::qWait(50);
        }
        return "sshd does not answer on its port";
    }

    void Stop()
    {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(2000);
    }

    // Ends the server and every process it started (the connections it
    // serves) at once, as a machine that goes down would.
    void KillWithSessions()
    {
        if (process_.state() == QProcess::NotRunning) return;
        const pid_t root = static_cast<pid_t>(process_.processId());
        std::vector<pid_t> doomed{root};
        for (std::size_t i = 0; i < doomed.size(); ++i)
            for (pid_t child : Children(doomed[i])) doomed.push_back(child);
        for (pid_t pid : doomed) ::kill(pid, SIGKILL);
        process_.waitForFinished(2000);
    }

    // A new host key in place of the old one (takes effect at the next Start).
    std::string NewHostKey()
    {
        ::unlink(Path("host_ed25519").c_str());
        ::unlink(Path("host_ed25519.pub").c_str());
        if (Run("/usr/bin/ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", QString::fromStdString(Path("host_ed25519"))}) != 0)
            return "ssh-keygen failed";
        return "";
    }

    // The host key's SHA-256 fingerprint as ssh-keygen prints it ("SHA256:...").
    std::string Fingerprint()
    {
        QProcess p;
        p.start("/usr/bin/ssh-keygen", {"-l", "-E", "sha256", "-f", QString::fromStdString(Path("host_ed25519.pub"))});
        p.waitForFinished(5000);
        const QList<QByteArray> parts = p.readAllStandardOutput().split(' ');
        return parts.size() > 1 ? parts[1].toStdString() : std::string();
    }

    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

    std::string user = kUser;
    std::string password;
    int port = 0;

private:
    static int Run(const QString& program, const QStringList& args, const std::string& input = {})
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForStarted(5000)) return -1;
        if (!input.empty()) p.write(input.data(), static_cast<qint64>(input.size()));
        p.closeWriteChannel();
        if (!p.waitForFinished(10000)) return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The processes whose parent is pid.
    static std::vector<pid_t> Children(pid_t pid)
    {
        std::vector<pid_t> out;
        QDir proc("/proc");
        for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const pid_t candidate = static_cast<pid_t>(name.toInt(&number));
            if (!number) continue;
            std::ifstream stat("/proc/" + name.toStdString() + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            // pid (name) state ppid ...: the name may hold blanks and parentheses.
            const std::size_t close = text.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(text.substr(close + 1));
            std::string state;
            long ppid = 0;
            if (rest >> state >> ppid && ppid == pid) out.push_back(candidate);
        }
        return out;
    }

    static std::string RandomPassword()
    {
        static const char kChars[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        std::string pw;
        for (int i = 0; i < 20; ++i)
            pw += kChars[QRandomGenerator::system()->bounded(static_cast<int>(sizeof kChars - 1))];
        return pw;
    }

    QTemporaryDir dir_;
    QProcess process_;
    int lockFd_ = -1;
    bool userReady_ = false;
};

// Runs the event loop until pred holds or ms have passed; returns pred().
inline bool RunUntil(const std::function<bool()>& pred, int ms)
{
    for (int waited = 0; waited < ms && !pred(); waited += 10) QTest::qWait(10);
    return pred();
}

} // namespace mvtest
