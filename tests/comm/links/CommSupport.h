#pragma once
// Helpers of the connection tests: the display's text, a fake serial port,
// a scripted Telnet server, and peers run by socat on loopback and on
// pseudo-terminals.

#include "comm/CommTestAccess.h"
#include "comm/SerialPort.h"
#include "support/TestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace commtest {

// Every row of display memory, oldest first, joined by LF.
inline std::string Screen(mv::App& app)
{
    const mv::DisplayMemory& m = app.mem;
    std::string out;
    for (int row = m.FirstRow();; row = (row + 1) % (m.MaxRow() + 1)) {
        out += m.TextBuf1()[row];
        out += '\n';
        if (row == m.LastRow()) break;
    }
    return out;
}

// The display once the receive poll has taken what waits, as the next
// heartbeat tick would: connection notices are shown by the poll, never
// from inside the step that writes them.
inline std::string Shown(mv::App& app)
{
    app.host.PollingCommBuffer();
    return Screen(app);
}

// Lets events run (heartbeat ticks included) until done() or the time is up.
inline bool RunUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

// Events run and the receive poll turns, as on the heartbeat.
inline bool PollUntil(mv::App& app, const std::function<bool()>& done, int ms = 5000)
{
    return RunUntil(
        [&] {
            app.host.CurBlinkTimer_Timer();
            return done();
        },
        ms);
}

// A serial port that does what its test tells it.
struct FakePortState {
    int openError = 0;
    mv::SerialConfig config;
    bool open = false;
    std::string written;
    std::string input;
    int clears = 0;
    int drainWaits = 0;
    std::vector<std::pair<bool, qint64>> breaks;  // state and time it was set
    mv::SerialLineState line;
    std::string lineStateThrows;  // when set, LineState throws with this text
    long inCount = 0, outCount = 0;
};

class FakeSerialPort : public mv::SerialPort {
public:
    explicit FakeSerialPort(std::shared_ptr<FakePortState> s) : s_(std::move(s)) { clock_.start(); }
    bool IsOpen() const override { return s_->open; }
    int Open(const mv::SerialConfig& c) override
    {
        s_->config = c;
        if (s_->openError) return s_->openError;
        s_->open = true;
        return 0;
    }
    void Close() override { s_->open = false; }
    void Send(std::string_view b) override
    {
        if (s_->open) s_->written.append(b.data(), b.size());
    }
    std::string ReadInput() override
    {
        std::string out;
        out.swap(s_->input);
        return out;
    }
    void WaitOutputDrained(int) override { ++s_->drainWaits; }
    void SetBreak(bool on) override { s_->breaks.emplace_back(on, clock_.elapsed()); }
    void ClearBuffers() override { ++s_->clears; }
    mv::SerialLineState LineState() override
    {
        if (!s_->lineStateThrows.empty()) throw std::runtime_error(s_->lineStateThrows);
        return s_->line;
    }
    long InBufferCount() const override { return s_->inCount; }
    long OutBufferCount() const override { return s_->outCount; }

private:
    std::shared_ptr<FakePortState> s_;
    QElapsedTimer clock_;
};

// A Telnet server in the test: sends what the test says, records what the
// terminal sends back.
class ScriptedServer {
public:
    ScriptedServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [this] { received += peer->readAll().toStdString(); });
        });
    }
    int port() const { return server.serverPort(); }
    void Send(const std::string& bytes)
    {
        ASSERT_NE(peer, nullptr);
        peer->write(bytes.data(), static_cast<qint64>(bytes.size()));
        peer->flush();
    }
    // The bytes received since the last call.
    std::string Take()
    {
        std::string out;
        out.swap(received);
        return out;
    }
    // Waits until the received bytes hold want (then takes them all).
    std::string WaitFor(const std::string& want, int ms = 3000)
    {
        RunUntil([&] { return received.find(want) != std::string::npos; }, ms);
        return Take();
    }
    void Drop()
    {
        if (peer) peer->disconnectFromHost();
    }

    QTcpServer server;
    QTcpSocket* peer = nullptr;
    std::string received;
};

// A program run for one test (socat, a shell helper); killed at the end.
class Peer {
public:
    bool Start(const QString& program, const QStringList& args)
    {
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.start(program, args);
        return proc.waitForStarted(3000);
    }
    ~Peer()
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.terminate();
            if (!proc.waitForFinished(2000)) {
                proc.kill();
                proc.waitForFinished(2000);
            }
        }
    }
    QProcess proc;
};

// A pseudo-terminal pair joined by socat: `port` is the terminal's end,
// `peerPath` the end the test reads and writes.
class PtyPair {
public:
    explicit PtyPair(const std::string& dir) : port(dir + "/mvcom"), peerPath(dir + "/mvpeer") {}
    bool Start()
    {
        if (!peer.Start("socat", {QString::fromStdString("pty,raw,echo=0,link=" + port),
                                  QString::fromStdString("pty,raw,echo=0,link=" + peerPath)}))
            return false;
        if (!RunUntil([&] { return access(port.c_str(), F_OK) == 0 && access(peerPath.c_str(), F_OK) == 0; }, 3000))
            return false;
        fd = ::open(peerPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return false;
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
        return true;
    }
    ~PtyPair()
    {
        if (fd >= 0) ::close(fd);
    }
    // Reads what has arrived at the peer's end (events run meanwhile).
    std::string ReadFor(int ms)
    {
        std::string out;
        RunUntil(
            [&] {
                char buf[4096];
                ssize_t n;
                while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
                return false;
            },
            ms);
        return out;
    }
    std::string ReadUntil(const std::string& want, int ms = 3000)
    {
        std::string out;
        RunUntil(
            [&] {
                char buf[4096];
                ssize_t n;
                while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
                return out.find(want) != std::string::npos;
            },
            ms);
        return out;
    }
    void Write(const std::string& bytes) { (void)!::write(fd, bytes.data(), bytes.size()); }

    std::string port, peerPath;
    Peer peer;
    int fd = -1;
};

inline bool HaveProgram(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty() ||
           access((std::string("/usr/sbin/") + name).c_str(), X_OK) == 0;
}

// The terminal's serial connection goes to device, named "COM 1", without a
// modem.
inline void UseSerialDevice(mv::App& app, const std::string& device)
{
    app.shell.SerialPortNames = {"COM 1"};
    app.shell.SerialPortDevices = {device};
    app.shell.SerialPortCount = 1;
    mv::ConnectionSettings& cs = mv::RawComm(app.comm).connection;
    cs.ConnectType = 0;
    cs.PhoneNumbers[0] = mv::kDirectConnectEntry;
}

inline bool HaveTelnetDaemon() { return HaveProgram("socat") && access("/usr/sbin/telnetd", X_OK) == 0; }

// Starts telnetd with a shell behind it through socat on a free loopback
// port: the port, 0 when socat did not start. Without forking socat serves
// one connection; with it each connection gets a daemon of its own, and the
// port listens by the time this returns.
inline int StartTelnetDaemon(Peer& daemon, bool forking = false)
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    const int port = probe.serverPort();
    probe.close();
    const QString listen = QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port) + (forking ? ",fork" : "");
    if (!daemon.Start("socat", {listen, "EXEC:/usr/sbin/telnetd -h -E /bin/sh,nofork"})) return 0;
    if (forking && !RunUntil([&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
            return s.waitForConnected(100);
        }, 3000))
        return 0;
    return port;
}

// Starts a daemon as above and connects the terminal to it. "" when
// connected, else why not.
inline std::string ConnectToDaemon(mvtest::TestApp& app, Peer& daemon)
{
    const int port = StartTelnetDaemon(daemon);
    if (port == 0) return "socat did not start on a loopback port";
    mv::ConnectionSettings& cs = mv::RawComm(app->comm).connection;
    cs.ConnectType = 1;
    cs.NetworkType = 1;
    cs.TelnetAddr[0] = "127.0.0.1:" + std::to_string(port);
    // socat needs a moment before it listens.
    for (int attempt = 0; attempt < 20 && !app->comm.TelnetConnected(); ++attempt) {
        app->comm.Connect_Click();
        RunUntil([&] { return app->comm.TelnetConnected() || app->comm.ConnectEnabled(); }, 2000);
        if (!app->comm.TelnetConnected()) QTest::qWait(100);
    }
    return app->comm.TelnetConnected() ? "" : "the terminal did not connect to telnetd";
}

} // namespace commtest
