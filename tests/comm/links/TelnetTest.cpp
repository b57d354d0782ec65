// Telnet against a scripted server in the test (exact option bytes) and a
// real Telnet daemon on loopback.

#include "CommSupport.h"
#include "comm/Comm.h"
#include "comm/CommTestAccess.h"
#include "output/OutputTestAccess.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace commtest {
namespace {

const std::string IAC = "\xff";
std::string Neg(int cmd, int opt) { return IAC + static_cast<char>(cmd) + static_cast<char>(opt); }
const int WILL = 251, WONT = 252, DO = 253, DONT = 254;

struct Telnet : ::testing::Test {
    Telnet()
    {
        app->comm.SetLinkOpener(nullptr);  // the links the settings name
        app->settings.SetHostCharacterSet("Latin1");
    }

    // Connects to the scripted server and waits for the session.
    void ConnectToServer(int networkType = 1)
    {
        ASSERT_TRUE(server.server.isListening()) << "no loopback";
        mvtest::ConnectTelnetLoopback(*app, server.port(), networkType);
        ASSERT_TRUE(RunUntil([&] { return server.peer && comm().TelnetConnected(); }));
        // Once connected the terminal asks for binary transmission both ways.
        const std::string opening = Neg(WILL, 0) + Neg(DO, 0);
        ASSERT_EQ(server.WaitFor(opening), opening);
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
    mv::ConnectionSettings& cs() { return mv::RawComm(app->comm).connection; }
    std::size_t Count(const std::string& text)
    {
        const std::string s = Shown(*app);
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
    const std::string screen = Shown(*app);
    EXPECT_NE(screen.find("<attempting connection to 127.0.0.1>"), std::string::npos);
    EXPECT_NE(screen.find("<using: "), std::string::npos);
    EXPECT_NE(screen.find("<127.0.0.1 contacted>"), std::string::npos);
    EXPECT_EQ(app->shell.TerminalCaption(), "127.0.0.1 - Morvex");
    EXPECT_EQ(app->render.CommStatusPanel().Caption, "Telnet (advanced)");
    EXPECT_TRUE(comm().EchoButtonEnabled());
    EXPECT_TRUE(comm().DisconnectEnabled());
    EXPECT_FALSE(comm().ConnectEnabled());

    // The same plain address again: a new connection without the notice.
    comm().Connect_Click();
    ASSERT_TRUE(RunUntil([&] { return comm().TelnetConnected(); }));
    EXPECT_EQ(Count("<attempting connection to"), 1u);
    EXPECT_EQ(Count("contacted>"), 2u);
}

TEST_F(Telnet, OptionPolicyAnswersByteForByte)
{
    ConnectToServer();
    mv::RawComm(comm()).TelnetFreshConnect = false;
    struct Case {
        std::string request, reply;
        std::function<bool()> effect;
    } cases[] = {
        {Neg(DO, 24), Neg(WILL, 24), nullptr},
        {Neg(DO, 33), Neg(WILL, 33), [&] { return comm().RemoteFlowControl(); }},
        {Neg(DONT, 33), Neg(WONT, 33), [&] { return comm().RemoteFlowControl(); }},
        {Neg(WONT, 33), "", [&] { return !comm().RemoteFlowControl(); }},
        {Neg(DO, 42), Neg(WILL, 42), [&] { return comm().LocalEchoSuppressed(); }},
        {Neg(DONT, 42), Neg(WONT, 42), [&] { return !comm().LocalEchoSuppressed(); }},
        {Neg(DO, 45), Neg(WILL, 45), [&] { return comm().LocalEchoSuppressed(); }},
        {Neg(DONT, 45), Neg(WONT, 45), [&] { return !comm().LocalEchoSuppressed(); }},
        {Neg(DO, 3), Neg(WONT, 3), nullptr},
        {Neg(DO, 1), Neg(WONT, 1), nullptr},
        {Neg(DONT, 1), Neg(WONT, 1), nullptr},
        {Neg(WILL, 3), "", nullptr},
        {Neg(WILL, 37), Neg(DONT, 37), nullptr},
        {Neg(WILL, 38), Neg(DONT, 38), nullptr},
        {Neg(WONT, 3), "", nullptr},
        {Neg(WONT, 45), "",
         [&] { return cs().NetworkType == 0 && app->render.CommStatusPanel().Caption == "Telnet (standard)"; }},
        {Neg(WILL, 45), "",
         [&] { return cs().NetworkType == 1 && app->render.CommStatusPanel().Caption == "Telnet (advanced)"; }},
        {Neg(WONT, 1), "", [&] { return !comm().ServerEchoes(); }},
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

// Binary transmission (option 0), in standard and advanced mode: the server's
// answers to the terminal's requests agree to it unanswered, a request in
// force is not answered again, and the server's own requests to end it or
// start it again are answered once. A server that refuses leaves it off.
TEST_F(Telnet, BinaryTransmissionIsAgreedBothWays)
{
    using B = mv::Comm::BinaryOption;
    for (int networkType : {1, 0}) {
        SCOPED_TRACE(networkType);
        ConnectToServer(networkType);
        EXPECT_EQ(comm().BinaryToHost(), B::Asked);
        EXPECT_EQ(comm().BinaryFromHost(), B::Asked);
        struct Case {
            std::string request, reply;
            B toHost, fromHost;
        } cases[] = {
            {Neg(DO, 0), "", B::On, B::Asked},
            {Neg(WILL, 0), "", B::On, B::On},
            {Neg(DO, 0), "", B::On, B::On},
            {Neg(WILL, 0), "", B::On, B::On},
            {Neg(DONT, 0), Neg(WONT, 0), B::Off, B::On},
            {Neg(WONT, 0), Neg(DONT, 0), B::Off, B::Off},
            {Neg(DONT, 0), "", B::Off, B::Off},
            {Neg(WONT, 0), "", B::Off, B::Off},
            {Neg(DO, 0), Neg(WILL, 0), B::On, B::Off},
            {Neg(WILL, 0), Neg(DO, 0), B::On, B::On},
        };
        for (const Case& k : cases) {
            const std::string what = std::to_string(static_cast<unsigned char>(k.request[1]));
            EXPECT_EQ(Answer(k.request), k.reply) << what;
            EXPECT_EQ(comm().BinaryToHost(), k.toHost) << what;
            EXPECT_EQ(comm().BinaryFromHost(), k.fromHost) << what;
        }

        // A new connection asks again; this server refuses both.
        comm().Disconnect_Click();
        ConnectToServer(networkType);
        EXPECT_EQ(Answer(Neg(DONT, 0) + Neg(WONT, 0)), "");
        EXPECT_EQ(comm().BinaryToHost(), B::Off);
        EXPECT_EQ(comm().BinaryFromHost(), B::Off);
        comm().xmitchar("text", false);
        const std::string sent = server.WaitFor("text");
        EXPECT_NE(sent.find("text"), std::string::npos);
        EXPECT_EQ(sent.find(Neg(WILL, 0)), std::string::npos) << "asked again";
        EXPECT_EQ(sent.find(Neg(DO, 0)), std::string::npos) << "asked again";
        comm().Disconnect_Click();
    }
}

TEST_F(Telnet, EchoIsNegotiatedAnewOnEachConnection)
{
    ConnectToServer(1);
    EXPECT_TRUE(comm().TelnetFreshConnect());
    // The first WILL ECHO: DO ECHO, standard mode, DO 45.
    EXPECT_EQ(Answer(Neg(WILL, 1)), Neg(DO, 1) + Neg(DO, 45));
    EXPECT_EQ(cs().NetworkType, 0);
    EXPECT_TRUE(comm().ServerEchoes());
    EXPECT_FALSE(comm().TelnetFreshConnect());
    EXPECT_EQ(app->render.CommStatusPanel().Caption, "Telnet (advanced)");  // only the 45 answer changes it

    // The server knows 45: advanced, and the first text asks it not to echo.
    EXPECT_EQ(Answer(Neg(WILL, 45)), "");
    EXPECT_EQ(app->render.CommStatusPanel().Caption, "Telnet (advanced)");
    comm().xmitchar("x", true);
    comm().xmitchar("y", true);
    EXPECT_EQ(server.WaitFor("y"), Neg(DONT, 1) + "xy");
    EXPECT_TRUE(comm().LocalEchoRule());

    // Another WILL ECHO in advanced mode: DONT ECHO some 50 ms later.
    mv::RawComm(comm()).DontEchoSent = false;
    QElapsedTimer clock;
    clock.start();
    server.Send(Neg(WILL, 1));
    EXPECT_EQ(server.WaitFor(Neg(DONT, 1)), Neg(DONT, 1));
    EXPECT_GE(clock.elapsed(), 45);
    EXPECT_TRUE(comm().DontEchoSent());

    // Standard mode takes the DONT ECHO back before the next text.
    EXPECT_EQ(Answer(Neg(WONT, 45)), "");
    comm().xmitchar("z", true);
    EXPECT_EQ(server.WaitFor("z"), Neg(DO, 1) + "z");
    EXPECT_FALSE(comm().DontEchoSent());
}

TEST_F(Telnet, TerminalTypeDataBreakAndTrace)
{
    app->shell.Files().MakeProgramFolders();
    mv::RawOutput(app->output).TraceMode = true;
    app->output.DebugLogMode();
    ConnectToServer();

    EXPECT_EQ(Answer(IAC + "\xfa\x18\x01" + IAC + "\xf0"), IAC + "\xfa\x18" + std::string(1, '\0') + "hp" + IAC + "\xf0");
    cs().TelnetTerminalType = "hp70092";
    EXPECT_EQ(Answer(IAC + "\xfa\x18\x01" + IAC + "\xf0"),
              IAC + "\xfa\x18" + std::string(1, '\0') + "hp70092" + IAC + "\xf0");
    // Other subnegotiations are only traced.
    EXPECT_EQ(Answer(IAC + "\xfa\x1f\x01" + IAC + "\xf0"), "");

    // Byte 255 goes as IAC IAC, both ways.
    mv::RawComm(comm()).DontEchoSent = true;
    comm().xmitchar("a\xff" "b", false);
    EXPECT_EQ(server.WaitFor("b"), "a\xff\xff" "b");
    server.Send("c\xff\xff" "d");
    ASSERT_TRUE(RunUntil([&] { return comm().NetInBuf().find('d') != std::string::npos; }));
    EXPECT_EQ(comm().NetInBuf(), "c\xff" "d");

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
    ASSERT_TRUE(RunUntil([&] { return !comm().NetInBuf().empty(); }));
    server.Drop();
    ASSERT_TRUE(RunUntil([&] { return !comm().TelnetConnected(); }));
    const std::string screen = Shown(*app);
    const std::size_t words = screen.find("last words"), notice = screen.find("<TELNET has been disconnected>");
    ASSERT_NE(words, std::string::npos);
    ASSERT_NE(notice, std::string::npos);
    EXPECT_LT(words, notice);
    EXPECT_TRUE(comm().ConnectEnabled());
    EXPECT_FALSE(comm().DisconnectEnabled());
    comm().xmitchar("lost", false);  // nothing to send it on

    // A port nobody listens on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int freePort = probe.serverPort();
    probe.close();
    cs().TelnetAddr[0] = "127.0.0.1 " + std::to_string(freePort);
    comm().Connect_Click();
    EXPECT_TRUE(comm().DisconnectEnabled());
    ASSERT_TRUE(RunUntil([&] { return comm().ConnectEnabled(); }));
    EXPECT_NE(Shown(*app).find("<TELNET Connect Error: Connection refused>"), std::string::npos);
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
    mv::RawComm(comm()).ConnectTimeoutMs = 400;
    comm().Connect_Click();
    const bool gaveUp = RunUntil([&] { return comm().ConnectEnabled() || comm().TelnetConnected(); }, 15000);
    const std::string screen = Shown(*app);
    for (int fd : fillers) ::close(fd);
    ::close(listener);
    ASSERT_TRUE(gaveUp);
    if (comm().TelnetConnected()) GTEST_SKIP() << "the system accepted a connection past a full queue";
    EXPECT_NE(screen.find("<TELNET Connect Error: Connection timed out>"), std::string::npos) << screen;
    EXPECT_FALSE(comm().DisconnectEnabled());
}

TEST_F(Telnet, UserDisconnectWritesItsNotice)
{
    ConnectToServer();
    mv::RawComm(comm()).LocalEchoSuppressed = true;
    comm().Disconnect_Click();
    EXPECT_NE(Shown(*app).find("<TELNET has been disconnected>"), std::string::npos);
    EXPECT_FALSE(comm().LocalEchoSuppressed());
    EXPECT_FALSE(comm().LinkOpen());
    EXPECT_TRUE(comm().ConnectEnabled());
    ASSERT_TRUE(RunUntil([&] { return server.peer->state() != QAbstractSocket::ConnectedState; }));
}

// A server sends its data mark (IAC DM) with the IAC as urgent data, the
// way a BSD-style daemon flushes its output: the command reaches the
// protocol layer whole and nothing of it is shown.
TEST_F(Telnet, AnUrgentDataMarkIsReadAsACommandAndNotShown)
{
    mv::RawOutput(app->output).TraceMode = true;
    app->shell.Files().MakeProgramFolders();
    app->output.DebugLogMode();
    ConnectToServer(1);
    server.Send("before ");
    ASSERT_TRUE(PollUntil(*app, [&] { return Screen(*app).find("before") != std::string::npos; }));
    const int fd = static_cast<int>(server.peer->socketDescriptor());
    ASSERT_EQ(::send(fd, "\xff", 1, MSG_OOB), 1);
    server.Send("\xf2" "after");
    ASSERT_TRUE(PollUntil(*app, [&] { return Screen(*app).find("after") != std::string::npos; })) << Screen(*app);
    EXPECT_NE(Screen(*app).find("before after"), std::string::npos) << Screen(*app);
    const std::string trace = mvtest::ReadFileBytes(app->output.TraceFilePath());
    EXPECT_NE(trace.find("SERVER Cmnd:"), std::string::npos) << trace;
}

// A command cut between two readings: what comes after the cut is the rest
// of the command, however plain the second reading looks on its own.
TEST_F(Telnet, ACommandCutBetweenTwoReadingsIsStillACommand)
{
    ConnectToServer();
    mv::RawComm(comm()).TelnetFreshConnect = false;
    const struct {
        std::string first, second, reply;
    } cases[] = {
        {"alpha" + IAC, "\xfd\x18 omega", Neg(WILL, 24)},
        {"alpha" + IAC + "\xfd", "\x18 omega", Neg(WILL, 24)},
        {"alpha" + IAC + "\xf1", " omega", ""},  // a whole command ends the first reading
    };
    for (const auto& k : cases) {
        app->mem.ClearDisplay_Click();
        server.Take();
        server.Send(k.first);
        // The text before the command is handed over once its reading is in.
        ASSERT_TRUE(PollUntil(*app, [&] { return Screen(*app).find("alpha") != std::string::npos; }));
        server.Send(k.second);
        ASSERT_TRUE(PollUntil(*app, [&] { return Screen(*app).find("omega") != std::string::npos; })) << Screen(*app);
        EXPECT_NE(Screen(*app).find("alpha omega"), std::string::npos) << Screen(*app);
        if (!k.reply.empty()) {
            EXPECT_EQ(server.WaitFor(k.reply), k.reply);
        }
    }
}

// What is sent leaves at once: a typed key reaches the host before the
// event loop runs again (and with it any repaint waiting there).
TEST_F(Telnet, SentBytesLeaveBeforeTheEventLoopRunsAgain)
{
    ConnectToServer(1);
    ASSERT_TRUE(comm().RemoteMode());
    comm().xmitchar("typed", false);
    const int fd = static_cast<int>(server.peer->socketDescriptor());
    std::string got;
    pollfd p{fd, POLLIN, 0};
    while (got.find("typed") == std::string::npos && ::poll(&p, 1, 1000) == 1) {
        char buf[256];
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_NE(got.find("typed"), std::string::npos) << "nothing left without the event loop";
}

// A command-line script that connects over Telnet and names the window:
// the connection step sets its caption before any script command runs, so
// the script's HEAD is the caption that stays.
TEST(TelnetScript, TheScriptsCaptionFollowsTheConnectionStep)
{
    mvtest::TestApp app{200};
    ScriptedServer server;
    ASSERT_TRUE(server.server.isListening()) << "no loopback";
    app->shell.Files().MakeProgramFolders();
    const std::string script = app.home() + "/session.mvt";
    mvtest::WriteFileBytes(script, "ADDR 127.0.0.1:" + std::to_string(server.port()) + "\r\nHEAD My host\r\nEXIT\r\n");
    ASSERT_EQ(app->shell.StartUp(script), mv::StartUpResult::Continue);
    app->comm.SetLinkOpener(nullptr);
    mv::ConnectionSettings& cs = mv::RawComm(app->comm).connection;
    cs.ConnectType = 1;
    cs.NetworkType = 1;
    cs.TelnetAddr[0] = "127.0.0.1";

    app->comm.Connect_Click();
    EXPECT_EQ(app->shell.TerminalCaption(), "127.0.0.1 - Morvex");
    EXPECT_TRUE(app->shell.ScriptActive()) << "no script command runs inside the connection step";
    ASSERT_TRUE(PollUntil(*app, [&] { return !app->shell.ScriptActive() && app->comm.TelnetConnected(); }, 10000))
        << Screen(*app);
    EXPECT_EQ(app->shell.TerminalCaption(), "My host  | Morvex");
    EXPECT_NE(Screen(*app).find("<attempting connection to 127.0.0.1>"), std::string::npos) << Screen(*app);
}

// The host's answer is interpreted and painted when it arrives: no heartbeat
// tick runs in this test (it has no window timer), only the events of the
// link. While the forms window reads the link itself, the terminal's poll
// leaves the data alone.
TEST(TelnetArrival, DataIsShownWhenItArrivesWithoutAHeartbeatTick)
{
    mvtest::TestApp app{200};
    app->shell.Files().MakeProgramFolders();
    app->shell.Form_Load();
    ASSERT_TRUE(app->shell.HeartbeatEnabled());
    ScriptedServer server;
    app->comm.SetLinkOpener(nullptr);
    app->settings.SetHostCharacterSet("Latin1");
    mvtest::ConnectTelnetLoopback(*app, server.port(), 1);
    ASSERT_TRUE(RunUntil([&] { return server.peer && app->comm.TelnetConnected(); }));
    const int ticks = app->host.TickCount();

    const std::string shown = "\x1b&a3r0Cechoed at once";
    server.Send(shown);
    EXPECT_TRUE(RunUntil([&] {
        return Screen(*app).find("echoed at once") != std::string::npos && !app->mem.ScreenChanged();
    }, 3000)) << Screen(*app);
    EXPECT_TRUE(app->comm.NetInBuf().empty());
    EXPECT_TRUE(app->host.input.empty());

    // The forms window's poll takes it.
    app->forms.PlexaShow();
    server.Send("for the forms window");
    EXPECT_TRUE(RunUntil([&] { return app->forms.Link.PendingHostLine() == "for the forms window"; }, 3000))
        << app->comm.NetInBuf();
    EXPECT_EQ(Screen(*app).find("for the forms"), std::string::npos);
    EXPECT_TRUE(app->forms.Life.Close());
    EXPECT_EQ(app->host.TickCount(), ticks);
}

// A session with a real daemon: Latin-1 text (the daemon's shell writes
// 8-bit bytes as they are) and the trace and debug log on.
void TraceTheSession(mvtest::TestApp& app)
{
    app->comm.SetLinkOpener(nullptr);
    app->settings.SetHostCharacterSet("Latin1");
    app->shell.Files().MakeProgramFolders();
    mv::RawOutput(app->output).TraceMode = true;
    app->output.DebugLogMode();
}

// A real Telnet daemon with a shell behind it, started for one connection.
TEST(TelnetDaemon, ShellOutputArrivesAndTypedTextReachesIt)
{
    if (!HaveTelnetDaemon()) GTEST_SKIP() << "socat or telnetd (inetutils-telnetd) is not installed";
    mvtest::TestApp app{200};
    TraceTheSession(app);
    auto trace = [&] { return mvtest::ReadFileBytes(app->output.TraceFilePath()); };
    Peer daemon;
    const std::string why = ConnectToDaemon(app, daemon);
    ASSERT_EQ(why, "");
    mv::ConnectionSettings& cs = mv::RawComm(app->comm).connection;

    // The daemon asks to echo: the terminal goes to standard mode.
    ASSERT_TRUE(PollUntil(*app, [&] { return app->comm.ServerEchoes(); }, 5000)) << Screen(*app) << trace();
    PollUntil(*app, [&] { return app->render.CommStatusPanel().Caption == "Telnet (standard)"; }, 3000);
    EXPECT_EQ(cs.NetworkType, 0);
    EXPECT_EQ(app->render.CommStatusPanel().Caption, "Telnet (standard)");

    app->comm.xmitchar("echo mv$((6*7))\r", true);
    ASSERT_TRUE(PollUntil(*app, [&] { return Screen(*app).find("mv42") != std::string::npos; }, 8000))
        << Screen(*app) << trace();

    app->comm.xmitchar("exit\r", true);
    ASSERT_TRUE(PollUntil(*app, [&] { return !app->comm.TelnetConnected(); }, 8000));
    EXPECT_NE(Shown(*app).find("<TELNET has been disconnected>"), std::string::npos);
    EXPECT_TRUE(app->comm.ConnectEnabled());
}

// National characters keep their eighth bit both ways: e grave typed with
// the host set to Roman-8 (0xC9) and to Latin-1 (0xE8) reaches the daemon's
// shell as those bytes, not stripped to 7 bits, and the shell's 8-bit output
// arrives whole.
TEST(TelnetDaemon, NationalCharactersKeepTheirEighthBitBothWays)
{
    if (!HaveTelnetDaemon()) GTEST_SKIP() << "socat or telnetd (inetutils-telnetd) is not installed";
    mvtest::TestApp app{200};
    TraceTheSession(app);
    auto trace = [&] { return mvtest::ReadFileBytes(app->output.TraceFilePath()); };
    Peer daemon;
    ASSERT_EQ(ConnectToDaemon(app, daemon), "");
    ASSERT_TRUE(PollUntil(*app, [&] { return app->comm.ServerEchoes(); }, 5000)) << Screen(*app) << trace();
    // The daemon takes binary input; its own output it sends as it likes
    // (it ends binary output while its pseudo-terminal post-processes it).
    EXPECT_EQ(app->comm.BinaryToHost(), mv::Comm::BinaryOption::On) << trace();

    app->comm.xmitchar("head -c 2 | od -An -tx1\r", true);
    app->settings.SetHostCharacterSet("Roman8");
    app->comm.xmitchar("\xe8", false);
    app->settings.SetHostCharacterSet("Latin1");
    app->comm.xmitchar("\xe8\r", false);
    ASSERT_TRUE(PollUntil(*app, [&] { return Screen(*app).find(" c9 e8\n") != std::string::npos; }, 8000))
        << Screen(*app) << trace();

    app->comm.xmitchar("printf 'x\\311\\350y\\n'\r", true);
    EXPECT_TRUE(PollUntil(*app, [&] { return Screen(*app).find("\nx\xc9\xe8y\n") != std::string::npos; }, 8000))
        << Screen(*app) << trace();
}

// A paste belongs to the session it was pasted into. The daemon's shell
// writes the pasted lines to a file; the user disconnects half-way and
// connects to a new session: the rest of the paste is dropped, insert mode
// is as it was, and nothing of the paste reaches the new shell.
TEST(TelnetDaemon, APasteEndsWithItsLinkAndNothingOfItReachesTheNextSession)
{
    if (!HaveTelnetDaemon()) GTEST_SKIP() << "socat or telnetd (inetutils-telnetd) is not installed";
    mvtest::TestApp app{200};
    app->comm.SetLinkOpener(nullptr);
    app->settings.SetHostCharacterSet("Latin1");
    Peer first;
    ASSERT_EQ(ConnectToDaemon(app, first), "");
    ASSERT_TRUE(PollUntil(*app, [&] { return app->comm.ServerEchoes(); }, 5000)) << Screen(*app);
    const std::string file = app.home() + "/pasted.txt";
    app->comm.xmitchar("cat > " + file + "\r", true);
    ASSERT_TRUE(PollUntil(*app, [&] { return access(file.c_str(), F_OK) == 0; }, 8000)) << Screen(*app);

    std::string clip;
    for (int n = 1; n <= 40; ++n) clip += "pasted line " + std::string(n < 10 ? "0" : "") + std::to_string(n) + "\r\n";
    mv::RecordingEditPort& window = *app->edit.recording();
    window.SetClipboardText(clip);
    // The paste's pacing timer, as the window runs it.
    auto pace = [&] {
        if (window.pasteTimer) app->edit.PasteTick(app->platform.MonotonicSeconds());
    };
    app->edit.PasteSelection_Click();
    ASSERT_TRUE(app->edit.PasteInProgress());
    // The shell sends no DC1: a line a second.
    ASSERT_TRUE(PollUntil(*app, [&] {
        pace();
        return mvtest::ReadFileBytes(file).find("pasted line 03") != std::string::npos;
    }, 10000)) << mvtest::ReadFileBytes(file);

    app->comm.Disconnect_Click();
    EXPECT_FALSE(app->edit.PasteInProgress());
    EXPECT_FALSE(window.pasteTimer);
    EXPECT_FALSE(app->keyboard.InsertMode()) << "insert mode as it was before the paste";

    Peer second;
    ASSERT_EQ(ConnectToDaemon(app, second), "");
    auto fresh = [&] {
        const std::string screen = Screen(*app);
        return screen.substr(screen.rfind("contacted>"));
    };
    // Were the paste still going, its next lines would reach the new shell
    // within a few seconds.
    EXPECT_FALSE(PollUntil(*app, [&] {
        pace();
        return fresh().find("pasted line") != std::string::npos;
    }, 3500)) << fresh();
    app->comm.xmitchar("echo second$((6*7))\r", true);
    ASSERT_TRUE(PollUntil(*app, [&] { return fresh().find("second42\n") != std::string::npos; }, 8000)) << fresh();
    EXPECT_EQ(fresh().find("pasted line"), std::string::npos) << fresh();
    EXPECT_EQ(fresh().find("not found"), std::string::npos) << fresh();
    // The first session had the lines up to the disconnect, in order.
    EXPECT_EQ(mvtest::ReadFileBytes(file).rfind("pasted line 01\npasted line 02\npasted line 03\n", 0), 0u)
        << mvtest::ReadFileBytes(file);
}

// The daemon asks for remote flow control: a long burst makes the terminal
// hold the host back and release it, and nothing of it is lost or left.
TEST(TelnetDaemon, TwentyMegabytesOfOutputArriveWholeAndTheSessionStaysUsable)
{
    if (!HaveTelnetDaemon()) GTEST_SKIP() << "socat or telnetd (inetutils-telnetd) is not installed";
    mvtest::TestApp app{200};
    app->comm.SetLinkOpener(nullptr);
    app->settings.SetHostCharacterSet("Latin1");
    Peer daemon;
    const std::string why = ConnectToDaemon(app, daemon);
    ASSERT_EQ(why, "");
    ASSERT_TRUE(PollUntil(*app, [&] { return app->comm.ServerEchoes(); }, 5000)) << Screen(*app);
    ASSERT_TRUE(PollUntil(*app, [&] { return app->comm.RemoteFlowControl(); }, 5000))
        << "the daemon did not ask for remote flow control";

    // 280,000 lines of 72 bytes: 20 MB.
    const int lines = 280000;
    app->comm.xmitchar("seq -f '%070.0f' 1 " + std::to_string(lines) + "; echo done$((6*7))\r", true);
    const bool done = PollUntil(*app, [&] { return Screen(*app).find("\ndone42\n") != std::string::npos; }, 240000);
    ASSERT_TRUE(done) << "the output stalled; the tail of the display:\n"
                      << Screen(*app).substr(Screen(*app).size() > 2000 ? Screen(*app).size() - 2000 : 0);
    // The last lines arrived in order, right before the marker.
    const std::string screen = Screen(*app);
    const std::size_t marker = screen.find("\ndone42\n");
    char want[80];
    std::string tail;
    for (int n = lines - 50; n <= lines; ++n) {
        std::snprintf(want, sizeof want, "%070d\n", n);
        tail += want;
    }
    ASSERT_GE(marker + 1, tail.size());
    EXPECT_EQ(screen.substr(marker + 1 - tail.size(), tail.size()), tail);
    EXPECT_FALSE(app->host.input.XoffSent());  // the host was released

    // Typed text still reaches the shell and its answer comes back.
    app->comm.xmitchar("echo mv$((6*7))\r", true);
    EXPECT_TRUE(PollUntil(*app, [&] { return Screen(*app).find("\nmv42\n") != std::string::npos; }, 10000))
        << Screen(*app).substr(Screen(*app).size() > 2000 ? Screen(*app).size() - 2000 : 0);
}

// A process of the system runs `sleep <length>`.
bool SleepRunning(const std::string& length)
{
    const std::string want = std::string("sleep") + '\0' + length + '\0';
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "cmdline", std::ios::binary);
        const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t slash = cmdline.rfind('/', cmdline.find('\0'));
        if (cmdline.substr(slash == std::string::npos ? 0 : slash + 1) == want) return true;
    }
    return false;
}

// Ctrl+C while the shell runs a command: the daemon flushes its output and
// sends its data mark as urgent data. The command is interrupted and no
// byte of the data mark reaches the display.
TEST(TelnetDaemon, InterruptLeavesNoStrayCharacter)
{
    if (!HaveTelnetDaemon()) GTEST_SKIP() << "socat or telnetd (inetutils-telnetd) is not installed";
    mvtest::TestApp app{200};
    TraceTheSession(app);
    auto trace = [&] { return mvtest::ReadFileBytes(app->output.TraceFilePath()); };
    Peer daemon;
    ASSERT_EQ(ConnectToDaemon(app, daemon), "");
    ASSERT_TRUE(PollUntil(*app, [&] { return app->comm.ServerEchoes(); }, 5000)) << Screen(*app);

    // A sleep this test alone runs, found among the system's processes.
    const std::string length = "30." + std::to_string(::getpid());
    const auto sleeping = [&] { return SleepRunning(length); };
    app->comm.xmitchar("sleep " + length + "\r", true);
    ASSERT_TRUE(PollUntil(*app, sleeping, 8000)) << Screen(*app);
    // The command runs; the shell waits for it. Ctrl+C ends it long before
    // its 30 seconds.
    app->comm.xmitchar("\x03", false);
    EXPECT_TRUE(PollUntil(*app, [&] { return !sleeping(); }, 10000)) << "the command was not interrupted";
    app->comm.xmitchar("echo mv$((6*7))\r", true);
    ASSERT_TRUE(PollUntil(*app, [&] { return Screen(*app).find("mv42\n") != std::string::npos; }, 10000))
        << Screen(*app);
    const std::string screen = Screen(*app);
    EXPECT_EQ(screen.find('\xf2'), std::string::npos) << screen;
    EXPECT_EQ(screen.find('\xff'), std::string::npos) << screen;
    // The daemon did send its data mark, and it was read as a command.
    EXPECT_NE(trace().find("SERVER Cmnd:"), std::string::npos) << trace();
}

// The process's resident memory in kB.
long ResidentKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

// A host that sends numbered lines as fast as the socket takes them, through
// the system's socket directly (nothing piles up on this side). It ignores
// flow control, or (honourFlowControl) stops at DC3 and goes on at DC1 the
// way a terminal line does; it keeps what the terminal sent.
class FloodPeer {
public:
    FloodPeer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [this] {
                const QByteArray in = peer->readAll();
                received.append(in.constData(), static_cast<std::size_t>(in.size()));
                if (!honourFlowControl) return;
                for (char c : in) {
                    if (c == '\x13') stopped = true;
                    if (c == '\x11') stopped = false;
                }
                if (!stopped && goal > sent) pump.start();
            });
            const int small = 65536;
            ::setsockopt(static_cast<int>(peer->socketDescriptor()), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        });
        pump.setInterval(1);
        QObject::connect(&pump, &QTimer::timeout, [this] { Pump(); });
    }
    int port() const { return server.serverPort(); }
    // Starts sending until limit more bytes have gone, then pauses.
    void Flood(std::size_t limit)
    {
        goal = sent + limit;
        blockedSince.invalidate();
        pump.start();
    }
    // Ends the lines with a last one, "END", sent whole.
    void Finish()
    {
        finishing = true;
        goal = static_cast<std::size_t>(-1);
        pump.start();
    }
    // The socket has taken nothing for ms milliseconds.
    bool BlockedFor(int ms) const { return blockedSince.isValid() && blockedSince.elapsed() >= ms; }
    bool Idle() const { return !pump.isActive(); }

    // Sends bytes at once (before any flood).
    void SendNow(const std::string& bytes)
    {
        ::send(static_cast<int>(peer->socketDescriptor()), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    QTcpServer server;
    QTcpSocket* peer = nullptr;
    bool honourFlowControl = false;
    bool stopped = false;        // held back by DC3
    std::string received;        // what the terminal sent
    std::size_t sent = 0;        // bytes the socket took
    long lastLine = -1;          // number of the last line handed over whole
    bool finishing = false;

private:
    void Pump()
    {
        if (!peer) return;
        const int fd = static_cast<int>(peer->socketDescriptor());
        for (;;) {
            if (stopped) {
                pump.stop();  // DC1 starts it again
                return;
            }
            if (pending.empty()) {
                if (endQueued || sent >= goal) {
                    pump.stop();
                    return;
                }
                if (finishing) {
                    pending = "END\r\n";
                    endQueued = true;
                } else {
                    // A block of whole lines.
                    char line[80];
                    while (pending.size() < 65536) {
                        std::snprintf(line, sizeof line,
                                      "%09ld abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOP\r\n", nextLine);
                        pending += line;
                        pendingLast = nextLine++;
                    }
                }
            }
            const ssize_t n = ::send(fd, pending.data(), pending.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n <= 0) {
                if (!blockedSince.isValid()) blockedSince.start();
                return;
            }
            blockedSince.invalidate();
            sent += static_cast<std::size_t>(n);
            pending.erase(0, static_cast<std::size_t>(n));
            if (pending.empty() && !endQueued) lastLine = pendingLast;
        }
    }
    QTimer pump;
    QElapsedTimer blockedSince;
    std::string pending;
    long nextLine = 0, pendingLast = -1;
    std::size_t goal = 0;
    bool endQueued = false;
};

// A terminal connected over Telnet to the flooding peer.
void ConnectToFloodPeer(mvtest::TestApp& app, FloodPeer& host)
{
    app->comm.SetLinkOpener(nullptr);
    app->settings.SetHostCharacterSet("Latin1");
    ASSERT_TRUE(host.server.isListening()) << "no loopback";
    mvtest::ConnectTelnetLoopback(*app, host.port(), 1);
    ASSERT_TRUE(RunUntil([&] { return host.peer && app->comm.TelnetConnected(); }));
}

TEST(TelnetFlood, RemoteFlowControlSendsOneDc3PerStopAndOneDc1PerResume)
{
    mvtest::TestApp app{200};
    FloodPeer host;
    host.honourFlowControl = true;
    ConnectToFloodPeer(app, host);
    if (HasFatalFailure()) return;
    host.SendNow(IAC + static_cast<char>(DO) + '\x21');  // remote flow control
    ASSERT_TRUE(RunUntil([&] { return app->comm.RemoteFlowControl(); }));

    host.Flood(20u << 20);
    bool finished = false;
    const bool all = PollUntil(
        *app,
        [&] {
            if (!finished && host.Idle() && !host.stopped && host.sent >= (20u << 20)) {
                host.Finish();
                finished = true;
            }
            return finished && host.Idle() && Screen(*app).find("\nEND\n") != std::string::npos;
        },
        180000);
    ASSERT_TRUE(all) << "sent " << host.sent << ", held back " << host.stopped;

    std::string flow;
    for (char c : host.received)
        if (c == '\x11' || c == '\x13') flow += c;
    ASSERT_FALSE(flow.empty()) << "the backlog never rose above the mark";
    std::string alternating;
    while (alternating.size() < flow.size()) alternating += "\x13\x11";
    EXPECT_TRUE(flow == alternating) << "DC3 " << std::count(flow.begin(), flow.end(), '\x13') << ", DC1 "
                                     << std::count(flow.begin(), flow.end(), '\x11');
    const std::string screen = Screen(*app);
    char last[32];
    std::snprintf(last, sizeof last, "\n%09ld abc", host.lastLine);
    const std::size_t lastAt = screen.rfind(last);
    ASSERT_NE(lastAt, std::string::npos) << host.lastLine;
    EXPECT_EQ(screen.find('\n', lastAt + 1), screen.find("\nEND\n"));
    EXPECT_FALSE(app->host.input.XoffSent());
}

TEST(TelnetFlood, AHostThatIgnoresFlowControlIsHeldBackWhilePausedAndBehindAModalWindow)
{
    mvtest::TestApp app{200};
    FloodPeer host;
    ConnectToFloodPeer(app, host);
    if (HasFatalFailure()) return;

    const std::size_t kPhaseLimit = 64u << 20;  // what an unbounded terminal would take in
    const long kGrowthLimitKb = 48 * 1024;
    const std::size_t kHeld = mv::HostStream::ReceiveBufferCap + (256u << 10);
    auto held = [&] { return app->host.input.Waiting().size() + app->comm.NetInBuf().size(); };
    const long baseKb = ResidentKb();
    long peakKb = baseKb;
    std::size_t peakHeld = 0;
    auto note = [&] {
        peakKb = std::max(peakKb, ResidentKb());
        peakHeld = std::max(peakHeld, held());
    };

    // 1. The display is paused; the heartbeat goes on.
    app->keyboard.StopStartButton_Click();
    ASSERT_FALSE(app->keyboard.DisplayRunning());
    host.Flood(kPhaseLimit);
    int ticks = 0;
    QTimer probe;  // other events still run
    QObject::connect(&probe, &QTimer::timeout, [&] { ++ticks; });
    probe.start(20);
    PollUntil(*app, [&] { note(); return host.Idle() || host.BlockedFor(1000); }, 60000);
    EXPECT_LT(host.sent, kPhaseLimit) << "the terminal took in everything while paused";
    EXPECT_LT(peakKb - baseKb, kGrowthLimitKb);
    EXPECT_LE(peakHeld, kHeld);
    EXPECT_GT(ticks, 0);
    const std::size_t pausedSent = host.sent;

    // 2. Running again but behind a modal window that keeps the poll from
    // running: the link stops reading all the same.
    app->keyboard.StopStartButton_Click();
    ASSERT_TRUE(app->keyboard.DisplayRunning());
    host.Flood(kPhaseLimit);
    bool modalRan = false;
    QTimer::singleShot(0, [&] {
        QDialog modal;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            note();
            if (host.Idle() || host.BlockedFor(1000)) modal.accept();
        });
        watch.start(5);
        QTimer::singleShot(60000, &modal, &QDialog::reject);
        modal.exec();
        modalRan = true;
    });
    RunUntil([&] { return modalRan; }, 70000);
    ASSERT_TRUE(modalRan);
    EXPECT_LT(host.sent - pausedSent, kPhaseLimit) << "the terminal took in everything behind the window";
    EXPECT_LT(peakKb - baseKb, kGrowthLimitKb);
    EXPECT_LE(peakHeld, kHeld);

    // 3. The window is gone: the backlog is taken a bounded slice per call,
    // and every line arrives.
    host.Finish();
    std::size_t largestSlice = 0;
    const bool all = RunUntil(
        [&] {
            largestSlice = std::max(largestSlice, held());
            app->host.CurBlinkTimer_Timer();
            note();
            return host.Idle() && Screen(*app).find("\nEND\n") != std::string::npos;
        },
        180000);
    ASSERT_TRUE(all) << "sent " << host.sent;
    EXPECT_LE(largestSlice, kHeld);
    EXPECT_LT(peakKb - baseKb, kGrowthLimitKb);
    const std::string screen = Screen(*app);
    const std::size_t end = screen.find("\nEND\n");
    char last[32];
    std::snprintf(last, sizeof last, "\n%09ld abc", host.lastLine);
    const std::size_t lastAt = screen.rfind(last, end);
    ASSERT_NE(lastAt, std::string::npos) << host.lastLine;
    EXPECT_EQ(screen.find('\n', lastAt + 1), end);  // the last line came last, whole
    EXPECT_TRUE(app->comm.TelnetConnected());
}

} // namespace
} // namespace commtest
