// The serial link on a real port: a pseudo-terminal pair made by socat, with
// the test at the other end or a fake modem script answering there.

#include "comm/CommTestAccess.h"
#include "host/HostInputTestAccess.h"
#include "CommSupport.h"
#include "comm/Comm.h"
#include "output/OutputTestAccess.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

// The system's error messages, worded anew at every ask while a test holds
// a RewordedSystemErrors: the program must not compare two of them. Asking
// leaves errno at EIO, a failed device's code, as any library call on the
// way from the failed call to its report may: the program must not take
// the code from errno after the message was made.
namespace {
std::atomic<int> gRewordedAsks{-1};  // -1: the system's own wording
} // namespace

extern "C" char* strerror(int code) noexcept
{
    using Real = char* (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "strerror"));
    if (gRewordedAsks.load() < 0) return real(code);
    static thread_local char text[80];
    std::snprintf(text, sizeof text, "system error %d (worded for the %d. time)", code, ++gRewordedAsks);
    errno = EIO;
    return text;
}

namespace commtest {
namespace {

struct RewordedSystemErrors {
    RewordedSystemErrors() { gRewordedAsks = 0; }
    ~RewordedSystemErrors() { gRewordedAsks = -1; }
    int Asks() const { return gRewordedAsks.load(); }
};

struct SerialLine : ::testing::Test {
    void SetUp() override
    {
        if (!HaveProgram("socat")) GTEST_SKIP() << "socat is not installed";
        app->comm.SetLinkOpener(nullptr);  // the links the settings name
        app->settings.SetHostCharacterSet("Latin1");
        pty = std::make_unique<PtyPair>(app.home());
        // "COM 1" names the terminal's end of the pair.
        UseSerialDevice(*app, pty->port);
    }
    bool StartPair() { return pty->Start(); }
    void ConnectAndWait()
    {
        app->comm.Connect_Click();
        ASSERT_TRUE(PollUntil(*app, [&] { return app->comm.SerialPortOpen() || app->comm.ConnectEnabled(); }, 3000));
        ASSERT_TRUE(app->comm.SerialPortOpen()) << Screen(*app);
    }

    mvtest::TestApp app{200};
    std::unique_ptr<PtyPair> pty;
};

TEST_F(SerialLine, BothDirectionsChunksRestartAndLineFeeds)
{
    ASSERT_TRUE(StartPair());
    app->shell.Files().MakeProgramFolders();
    mv::RawOutput(app->output).TraceMode = true;
    app->output.DebugLogMode();
    ConnectAndWait();
    EXPECT_EQ(pty->ReadUntil("\r"), "atv1q0\r");
    EXPECT_EQ(app->render.CommStatusPanel().Caption, "com 1 at 19200 baud");
    EXPECT_TRUE(app->comm.DisconnectEnabled());

    // 120 characters leave in chunks of 50, 50 and 20, all of them in order.
    std::string text;
    for (int i = 0; i < 120; ++i) text += static_cast<char>('A' + i % 26);
    app->comm.xmitchar(text, false);
    EXPECT_EQ(pty->ReadUntil(text), text);
    const std::string trace = mvtest::ReadFileBytes(app->output.TraceFilePath());
    std::size_t lines = 0;
    for (std::size_t p = trace.find("Transmitted:"); p != std::string::npos; p = trace.find("Transmitted:", p + 1))
        ++lines;
    EXPECT_EQ(lines, 3u);

    // DC1 first after our DC3; auto line feed after CR.
    mv::RawInput(app->host.input).SetXoffSent(true);
    app->comm.SetAutoLF(true);
    app->comm.xmitchar("A\rB", true);
    EXPECT_EQ(pty->ReadUntil("B"), std::string("\x11" "A\r\0\nB", 6));
    EXPECT_FALSE(app->host.input.XoffSent());

    // The host's text reaches display memory through the receive poll.
    pty->Write("from the host\r\n\x1b&dBx\x1b&d@\r\n");
    EXPECT_TRUE(PollUntil(*app, [&] { return Screen(*app).find("from the host") != std::string::npos; }));

    app->comm.Disconnect_Click();
    EXPECT_NE(Shown(*app).find("<Com 1 has been disconnected>"), std::string::npos);
}

// What is sent leaves at once: a typed key reaches the host before the
// event loop runs again (and with it any repaint waiting there).
TEST_F(SerialLine, SentBytesLeaveBeforeTheEventLoopRunsAgain)
{
    ASSERT_TRUE(StartPair());
    ConnectAndWait();
    EXPECT_EQ(pty->ReadUntil("\r"), "atv1q0\r");
    app->comm.xmitchar("typed", false);
    std::string got;
    pollfd p{pty->fd, POLLIN, 0};
    while (got.find("typed") == std::string::npos && ::poll(&p, 1, 1000) == 1) {
        char buf[256];
        const ssize_t n = ::read(pty->fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_NE(got.find("typed"), std::string::npos) << "nothing left without the event loop";
}

// Flow control Xon/RTS gives the port both kinds. While the host holds the
// line with DC3, a typed key waits in the port; it goes when the host sends
// DC1, and the connection stays. A device that goes away still ends it.
void HoldTheLineReleaseItAndTakeTheDeviceAway(mvtest::TestApp& app, PtyPair& pty)
{
    mv::RawComm(app->comm).connection.HandShakeProtocol = "Xon/RTS";
    app->comm.Connect_Click();
    ASSERT_TRUE(PollUntil(*app, [&] { return app->comm.SerialPortOpen() || app->comm.ConnectEnabled(); }, 3000));
    ASSERT_TRUE(app->comm.SerialPortOpen()) << Screen(*app);
    EXPECT_EQ(pty.ReadUntil("\r"), "atv1q0\r");

    // DC3 stops the port's output; the text after it shows it has been read.
    pty.Write("\x13held\r\n");
    ASSERT_TRUE(PollUntil(*app, [&] { return Screen(*app).find("held") != std::string::npos; }));
    app->comm.xmitchar("h", false);
    // The heartbeat looks at the line meanwhile; the key stays in the port.
    EXPECT_FALSE(PollUntil(*app, [&] { return !app->comm.SerialPortOpen(); }, 1500)) << Shown(*app);
    EXPECT_EQ(pty.ReadFor(100), "");

    pty.Write("\x11");
    EXPECT_EQ(pty.ReadUntil("h"), "h");
    EXPECT_TRUE(app->comm.SerialPortOpen());
    EXPECT_TRUE(app->comm.LinkOpen());
    EXPECT_EQ(Shown(*app).find("has been disconnected"), std::string::npos) << Screen(*app);
    app->comm.xmitchar("after", false);
    EXPECT_EQ(pty.ReadUntil("after"), "after");

    pty.peer.proc.kill();
    EXPECT_TRUE(PollUntil(*app, [&] { return !app->comm.SerialPortOpen(); }, 5000));
    EXPECT_NE(Shown(*app).find("<Com 1 has been disconnected>"), std::string::npos) << Screen(*app);
}

TEST_F(SerialLine, AKeyTypedWhileTheHostHoldsTheLineGoesAfterDc1)
{
    ASSERT_TRUE(StartPair());
    HoldTheLineReleaseItAndTakeTheDeviceAway(app, *pty);
}

// The port tells a held line from a failed device by the device's own
// state, not by the error's message or a code left in errno: the same steps
// (a real XOFF on the pseudo-terminal) with the system's messages worded
// afresh at every ask and errno overwritten by it.
TEST_F(SerialLine, AHeldLineIsToldByTheDeviceNotByTheErrorsWordingOrErrno)
{
    ASSERT_TRUE(StartPair());
    RewordedSystemErrors reworded;
    HoldTheLineReleaseItAndTakeTheDeviceAway(app, *pty);
    EXPECT_GT(reworded.Asks(), 0) << "the port asked for no message: the steps did not meet an error";
}

TEST_F(SerialLine, RatesAndAMissingDevice)
{
    ASSERT_TRUE(StartPair());
    mv::ConnectionSettings& cs = mv::RawComm(app->comm).connection;
    // A rate the system names, one it does not (the custom-rate call), and
    // one that is no rate at all.
    cs.BaudRate = "57600";
    ConnectAndWait();
    EXPECT_EQ(app->render.CommStatusPanel().Caption, "com 1 at 58k baud");
    cs.BaudRate = "56000";
    ConnectAndWait();
    EXPECT_EQ(app->render.CommStatusPanel().Caption, "com 1 at 56000 baud");
    cs.BaudRate = "fast";
    app->comm.Connect_Click();
    EXPECT_NE(Shown(*app).find("<error: com 1 does not support fast baud>"), std::string::npos);
    EXPECT_TRUE(app->comm.ConnectEnabled());

    // Both handshakes together, set on the port's handle.
    cs.BaudRate = "19200";
    cs.HandShakeProtocol = "Xon/RTS";
    ConnectAndWait();
    EXPECT_EQ(app->host.HandShakeMode(), 3);

    // A port another user holds.
    app->comm.Disconnect_Click();
    {
        std::unique_ptr<mv::SerialPort> holder = mv::MakeSystemSerialPort();
        mv::SerialConfig config;
        config.device = pty->port;
        config.baudRate = "19200";
        ASSERT_EQ(holder->Open(config), 0);
        app->comm.Connect_Click();
        EXPECT_NE(Shown(*app).find("<error: com 1 is locked by another device>"), std::string::npos) << Screen(*app);
        EXPECT_TRUE(app->comm.ConnectEnabled());
    }

    app->shell.SerialPortDevices = {app.home() + "/no-such-tty"};
    app->comm.Connect_Click();
    EXPECT_NE(Shown(*app).find("<error: com 1 does not exist>"), std::string::npos);
    EXPECT_FALSE(app->comm.LinkOpen());
}

TEST_F(SerialLine, ModemDialStrings)
{
    const std::string modem = std::string(MORVEX_TEST_DATA) + "/comm/fake_modem.py";
    if (!HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    const std::string direct = mv::kDirectConnectEntry;
    struct Case {
        std::string scriptAddr, phone, prefix;
        std::vector<std::string> commands;
    } cases[] = {
        {"", "555", "", {"atv1q0", "atdt 555"}},
        {"", "555", "9", {"atv1q0", "atdt 9,555"}},
        {"", "555", "9,", {"atv1q0", "atdt 9,555"}},
        {"", "555\ratz", "", {"atv1q0", "atdt 555atz"}},
        {"", direct, "9", {"atv1q0"}},
        {"777", direct, "", {"atv1q0", "atdt 777"}},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.phone + "|" + k.prefix + "|" + k.scriptAddr);
        const std::string log = app.home() + "/modem" + std::to_string(++n) + ".log";
        const std::string port = app.home() + "/mvmodem" + std::to_string(n);
        Peer socat;
        ASSERT_TRUE(socat.Start("socat", {QString::fromStdString("pty,raw,echo=0,link=" + port),
                                          QString::fromStdString("EXEC:python3 " + modem + " " + log)}));
        ASSERT_TRUE(RunUntil([&] { return access(port.c_str(), F_OK) == 0; }, 10000));
        app->shell.SerialPortDevices = {port};
        mv::ConnectionSettings& cs = mv::RawComm(app->comm).connection;
        cs.PhoneNumbers[0] = k.phone;
        cs.DialPrefix = k.prefix;
        app->shell.ScriptConnectCmd = k.scriptAddr.empty() ? "" : "DIAL";
        app->shell.ScriptConnectAddr = k.scriptAddr;
        cs.ConnectType = k.scriptAddr.empty() ? 0 : 1;  // a script's DIAL makes it serial
        ConnectAndWait();
        EXPECT_EQ(cs.ConnectType, 0);
        const std::string last = k.commands.size() > 1 ? "CONNECT 19200" : "OK";
        EXPECT_TRUE(PollUntil(*app, [&] { return Screen(*app).rfind(last) != std::string::npos; }, 10000))
            << Screen(*app);
        std::string want;
        for (const std::string& c : k.commands) want += c + "\n";
        EXPECT_TRUE(RunUntil([&] { return mvtest::ReadFileBytes(log) == want; }, 10000)) << mvtest::ReadFileBytes(log);
        app->comm.Disconnect_Click();
    }
}

} // namespace
} // namespace commtest
