// Telnet against a scripted server in the test (exact option bytes) and a
// real Telnet daemon on loopback.

#include "CommSupport.h"
#include "comm/Comm.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace commtest {
namespace {

const std::string IAC = "\xff";
std::string Neg(int cmd, int opt) { return IAC + static_cast<char>(cmd) + static_cast<char>(opt); }
const int WILL = 251, WONT = 252, DO = 253, DONT = 254;

struct Telnet : ::testing::Test {
    Telnet()
    {
        app->comm.openLink = nullptr;  // the links the settings name
        app->settings.HostCharacterSet = "Latin1";
    }

    // Connects to the scripted server and waits for the session.
    void ConnectToServer(int networkType = 1)
    {
        ASSERT_TRUE(server.server.isListening()) << "no loopback";
        cs().ConnectType = 1;
        cs().NetworkType = networkType;
        cs().TelnetAddr[0] = "127.0.0.1";
        cs().TelnetPort = server.port();
        comm().Connect_Click();
        ASSERT_TRUE(RunUntil([&] { return server.peer && comm().TelnetConnected; }));
    }
    // Sends the request and a DO 31 after it; returns what came back before
    // the WONT 31 that answers the marker.
    std::string Answer(const std::string& request)
    {
        const std::string marker = Neg(WONT, 31);
        server.Send(request + Neg(DO, 31));
        std::string got = server.WaitFor(marker);
        const std::size_t p = got.rfind(marker);
        return p == std::string::npos ? "(no marker) " + got : got.substr(0, p);
    }
    mv::Comm& comm() { return app->comm; }
    mv::ConnectionSettings& cs() { return app->comm.connection; }
    std::size_t Count(const std::string& text)
    {
        const std::string s = Screen(*app);
        std::size_t n = 0;
        for (std::size_t p = s.find(text); p != std::string::npos; p = s.find(text, p + 1)) ++n;
        return n;
    }

    mvtest::TestApp app{200};
    ScriptedServer server;
};

TEST_F(Telnet, ConnectsWithNoticesCaptionAndMenus)
{
    ConnectToServer();
    const std::string screen = Screen(*app);
    EXPECT_NE(screen.find("<attempting connection to 127.0.0.1>"), std::string::npos);
    EXPECT_NE(screen.find("<using: "), std::string::npos);
    EXPECT_NE(screen.find("<127.0.0.1 contacted>"), std::string::npos);
    EXPECT_EQ(app->shell.TerminalCaption, "127.0.0.1 - Morvex");
    EXPECT_EQ(app->render.CommStatusPanel.Caption, "Telnet (advanced)");
    EXPECT_TRUE(comm().EchoButtonEnabled);
    EXPECT_TRUE(comm().DisconnectEnabled);
    EXPECT_FALSE(comm().ConnectEnabled);

    // The same plain address again: a new connection without the notice.
    comm().Connect_Click();
    ASSERT_TRUE(RunUntil([&] { return comm().TelnetConnected; }));
    EXPECT_EQ(Count("<attempting connection to"), 1u);
    EXPECT_EQ(Count("contacted>"), 2u);
}

TEST_F(Telnet, OptionPolicyAnswersByteForByte)
{
    ConnectToServer();
    comm().TelnetFreshConnect = false;
    struct Case {
        std::string request, reply;
        std::function<bool()> effect;
    } cases[] = {
        {Neg(DO, 24), Neg(WILL, 24), nullptr},
        {Neg(DO, 33), Neg(WILL, 33), [&] { return comm().RemoteFlowControl; }},
        {Neg(DONT, 33), Neg(WONT, 33), [&] { return comm().RemoteFlowControl; }},
        {Neg(WONT, 33), "", [&] { return !comm().RemoteFlowControl; }},
        {Neg(DO, 42), Neg(WILL, 42), [&] { return comm().LocalEchoSuppressed; }},
        {Neg(DONT, 42), Neg(WONT, 42), [&] { return !comm().LocalEchoSuppressed; }},
        {Neg(DO, 45), Neg(WILL, 45), [&] { return comm().LocalEchoSuppressed; }},
        {Neg(DONT, 45), Neg(WONT, 45), [&] { return !comm().LocalEchoSuppressed; }},
        {Neg(DO, 3), Neg(WONT, 3), nullptr},
        {Neg(DO, 1), Neg(WONT, 1), nullptr},
        {Neg(DONT, 1), Neg(WONT, 1), nullptr},
        {Neg(WILL, 3), "", nullptr},
        {Neg(WILL, 37), Neg(DONT, 37), nullptr},
        {Neg(WILL, 38), Neg(DONT, 38), nullptr},
        {Neg(WONT, 3), "", nullptr},
        {Neg(WONT, 45), "",
         [&] { return cs().NetworkType == 0 && app->render.CommStatusPanel.Caption == "Telnet (standard)"; }},
        {Neg(WILL, 45), "",
         [&] { return cs().NetworkType == 1 && app->render.CommStatusPanel.Caption == "Telnet (advanced)"; }},
        {Neg(WONT, 1), "", [&] { return !comm().ServerEchoes; }},
        {IAC + "\xf3", "", nullptr},  // a command is only traced
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Answer(k.request), k.reply) << static_cast<int>(static_cast<unsigned char>(k.request[1])) << " "
                                              << static_cast<int>(static_cast<unsigned char>(k.request[2]));
        if (k.effect) {
            EXPECT_TRUE(k.effect()) << static_cast<int>(static_cast<unsigned char>(k.request[2]));
        }
    }
}

TEST_F(Telnet, EchoIsNegotiatedAnewOnEachConnection)
{
    ConnectToServer(1);
    EXPECT_TRUE(comm().TelnetFreshConnect);
    // The first WILL ECHO: DO ECHO, standard mode, DO 45.
    EXPECT_EQ(Answer(Neg(WILL, 1)), Neg(DO, 1) + Neg(DO, 45));
    EXPECT_EQ(cs().NetworkType, 0);
    EXPECT_TRUE(comm().ServerEchoes);
    EXPECT_FALSE(comm().TelnetFreshConnect);
    EXPECT_EQ(app->render.CommStatusPanel.Caption, "Telnet (advanced)");  // only the 45 answer changes it

    // The server knows 45: advanced, and the first text asks it not to echo.
    EXPECT_EQ(Answer(Neg(WILL, 45)), "");
    EXPECT_EQ(app->render.CommStatusPanel.Caption, "Telnet (advanced)");
    comm().xmitchar("x", true);
    comm().xmitchar("y", true);
    EXPECT_EQ(server.WaitFor("y"), Neg(DONT, 1) + "xy");
    EXPECT_TRUE(comm().LocalEchoRule());

    // Another WILL ECHO in advanced mode: DONT ECHO some 50 ms later.
    comm().DontEchoSent = false;
    QElapsedTimer clock;
    clock.start();
    server.Send(Neg(WILL, 1));
    EXPECT_EQ(server.WaitFor(Neg(DONT, 1)), Neg(DONT, 1));
    EXPECT_GE(clock.elapsed(), 45);
    EXPECT_TRUE(comm().DontEchoSent);

    // Standard mode takes the DONT ECHO back before the next text.
    EXPECT_EQ(Answer(Neg(WONT, 45)), "");
    comm().xmitchar("z", true);
    EXPECT_EQ(server.WaitFor("z"), Neg(DO, 1) + "z");
    EXPECT_FALSE(comm().DontEchoSent);
}

TEST_F(Telnet, TerminalTypeDataBreakAndTrace)
{
    app->shell.MakeProgramFolders();
    app->output.TraceMode = true;
    app->output.DebugLogMode();
    ConnectToServer();

    EXPECT_EQ(Answer(IAC + "\xfa\x18\x01" + IAC + "\xf0"), IAC + "\xfa\x18" + std::string(1, '\0') + "hp" + IAC + "\xf0");
    cs().TelnetTerminalType = "hp70092";
    EXPECT_EQ(Answer(IAC + "\xfa\x18\x01" + IAC + "\xf0"),
              IAC + "\xfa\x18" + std::string(1, '\0') + "hp70092" + IAC + "\xf0");
    // Other subnegotiations are only traced.
    EXPECT_EQ(Answer(IAC + "\xfa\x1f\x01" + IAC + "\xf0"), "");

    // Byte 255 goes as IAC IAC, both ways.
    comm().DontEchoSent = true;
    comm().xmitchar("a\xff" "b", false);
    EXPECT_EQ(server.WaitFor("b"), "a\xff\xff" "b");
    server.Send("c\xff\xff" "d");
    ASSERT_TRUE(RunUntil([&] { return comm().NetInBuf.find('d') != std::string::npos; }));
    EXPECT_EQ(comm().NetInBuf, "c\xff" "d");

    // Break is IAC BRK on a Telnet link.
    comm().SendBreak_Click();
    EXPECT_EQ(server.WaitFor(IAC + "\xf3"), IAC + "\xf3");

    const std::string trace = mvtest::ReadFileBytes(app->output.TraceFilePath());
    for (const char* label : {"SERVER  Sub:", "CLIENT  Sub:", "SERVER   Do:", "CLIENT Wont:", "Transmitted:", "Telnet:"})
        EXPECT_NE(trace.find(label), std::string::npos) << label;
}

TEST_F(Telnet, HostOutputGoesThroughTheInterpreter)
{
    ConnectToServer();
    server.Send("line one\r\n\x1b&dBinverse\x1b&d@ plain\r\n");
    ASSERT_TRUE(PollUntil(*app, [&] { return Screen(*app).find("inverse plain") != std::string::npos; }));
    EXPECT_NE(Screen(*app).find("line one"), std::string::npos);
}

TEST_F(Telnet, RefusedAndDroppedConnectionsAreReported)
{
    ConnectToServer();
    server.Send("last words\r\n");
    ASSERT_TRUE(RunUntil([&] { return !comm().NetInBuf.empty(); }));
    server.Drop();
    ASSERT_TRUE(RunUntil([&] { return !comm().TelnetConnected; }));
    const std::string screen = Screen(*app);
    const std::size_t words = screen.find("last words"), notice = screen.find("<TELNET has been disconnected>");
    ASSERT_NE(words, std::string::npos);
    ASSERT_NE(notice, std::string::npos);
    EXPECT_LT(words, notice);
    EXPECT_TRUE(comm().ConnectEnabled);
    EXPECT_FALSE(comm().DisconnectEnabled);
    comm().xmitchar("lost", false);  // nothing to send it on

    // A port nobody listens on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int freePort = probe.serverPort();
    probe.close();
    cs().TelnetAddr[0] = "127.0.0.1 " + std::to_string(freePort);
    comm().Connect_Click();
    EXPECT_TRUE(comm().DisconnectEnabled);
    ASSERT_TRUE(RunUntil([&] { return comm().ConnectEnabled; }));
    EXPECT_NE(Screen(*app).find("<TELNET Connect Error: Connection refused>"), std::string::npos);
    EXPECT_FALSE(comm().LinkOpen());
}

TEST_F(Telnet, AnAttemptThatHangsGivesUp)
{
    // A listener whose queue is full lets further attempts hang.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(fd);
    }
    QTest::qWait(100);

    cs().ConnectType = 1;
    cs().TelnetAddr[0] = "127.0.0.1";
    cs().TelnetPort = ntohs(addr.sin_port);
    comm().ConnectTimeoutMs = 400;
    comm().Connect_Click();
    const bool gaveUp = RunUntil([&] { return comm().ConnectEnabled || comm().TelnetConnected; }, 3000);
    const std::string screen = Screen(*app);
    for (int fd : fillers) ::close(fd);
    ::close(listener);
    ASSERT_TRUE(gaveUp);
    if (comm().TelnetConnected) GTEST_SKIP() << "the system accepted a connection past a full queue";
    EXPECT_NE(screen.find("<TELNET Connect Error: Connection timed out>"), std::string::npos) << screen;
    EXPECT_FALSE(comm().DisconnectEnabled);
}

TEST_F(Telnet, UserDisconnectWritesItsNotice)
{
    ConnectToServer();
    comm().LocalEchoSuppressed = true;
    comm().Disconnect_Click();
    EXPECT_NE(Screen(*app).find("<TELNET has been disconnected>"), std::string::npos);
    EXPECT_FALSE(comm().LocalEchoSuppressed);
    EXPECT_FALSE(comm().LinkOpen());
    EXPECT_TRUE(comm().ConnectEnabled);
    ASSERT_TRUE(RunUntil([&] { return server.peer->state() != QAbstractSocket::ConnectedState; }));
}

// A real Telnet daemon with a shell behind it, started for one connection.
TEST(TelnetDaemon, ShellOutputArrivesAndTypedTextReachesIt)
{
    if (!HaveProgram("socat") || access("/usr/sbin/telnetd", X_OK) != 0)
        GTEST_SKIP() << "socat or telnetd (inetutils-telnetd) is not installed";
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) GTEST_SKIP() << "no loopback interface";
    const int port = probe.serverPort();
    probe.close();

    mvtest::TestApp app{200};
    app->comm.openLink = nullptr;
    app->settings.HostCharacterSet = "Latin1";
    app->shell.MakeProgramFolders();
    app->output.TraceMode = true;
    app->output.DebugLogMode();
    auto trace = [&] { return mvtest::ReadFileBytes(app->output.TraceFilePath()); };
    Peer daemon;
    ASSERT_TRUE(daemon.Start("socat", {QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                                       "EXEC:/usr/sbin/telnetd -h -E /bin/sh,nofork"}));
    mv::ConnectionSettings& cs = app->comm.connection;
    cs.ConnectType = 1;
    cs.NetworkType = 1;
    cs.TelnetAddr[0] = "127.0.0.1:" + std::to_string(port);
    // socat needs a moment before it listens.
    for (int attempt = 0; attempt < 20 && !app->comm.TelnetConnected; ++attempt) {
        app->comm.Connect_Click();
        RunUntil([&] { return app->comm.TelnetConnected || app->comm.ConnectEnabled; }, 2000);
        if (!app->comm.TelnetConnected) QTest::qWait(100);
    }
    ASSERT_TRUE(app->comm.TelnetConnected);

    // The daemon asks to echo: the terminal goes to standard mode.
    ASSERT_TRUE(PollUntil(*app, [&] { return app->comm.ServerEchoes; }, 5000)) << Screen(*app) << trace();
    PollUntil(*app, [&] { return app->render.CommStatusPanel.Caption == "Telnet (standard)"; }, 3000);
    EXPECT_EQ(cs.NetworkType, 0);
    EXPECT_EQ(app->render.CommStatusPanel.Caption, "Telnet (standard)");

    app->comm.xmitchar("echo mv$((6*7))\r", true);
    ASSERT_TRUE(PollUntil(*app, [&] { return Screen(*app).find("mv42") != std::string::npos; }, 8000))
        << Screen(*app) << trace();

    app->comm.xmitchar("exit\r", true);
    ASSERT_TRUE(PollUntil(*app, [&] { return !app->comm.TelnetConnected; }, 8000));
    EXPECT_NE(Screen(*app).find("<TELNET has been disconnected>"), std::string::npos);
    EXPECT_TRUE(app->comm.ConnectEnabled);
}

} // namespace
} // namespace commtest
