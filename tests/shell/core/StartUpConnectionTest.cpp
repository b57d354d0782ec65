// The start-up's connection: begun once the script's address and the stored
// settings are read, before the main window is made, and taken over by the
// main window's load, which shows what came of it.
#include "comm/links/CommSupport.h"
#include "comm/SshUi.h"
#include "support/TestApp.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using commtest::RunUntil;
using commtest::Shown;
using mv::StartUpResult;

namespace {

// The settings file of the program folder, storing `lines` as its keys.
void StoreSettings(const std::string& home, const std::string& lines)
{
    fs::create_directories(home + "/config");
    mvtest::WriteFileBytes(home + "/config/default.mvd", std::string(498, '*') + "\r\n" + lines + "\r\n");
}

// Where the texts stand in the display, in this order; npos for the first one missing.
bool InOrder(const std::string& shown, std::initializer_list<const char*> texts)
{
    std::size_t at = 0;
    for (const char* t : texts) {
        at = shown.find(t, at);
        if (at == std::string::npos) return false;
    }
    return true;
}

} // namespace

TEST(StartUpConnection, IsBegunBeforeTheMainWindowAndShownByItsLoad)
{
    enum class Host { Answers, AnswersAndCloses, Absent };
    struct Case {
        const char* name;
        bool byScript;  // the script's ADDR, else the stored settings' first host
        Host host;
    } cases[] = {
        {"script, the host answers", true, Host::Answers},
        {"settings, the host answers and closes at once", false, Host::AnswersAndCloses},
        {"script, nothing listens", true, Host::Absent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer host;
        ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
        const std::string address = "127.0.0.1:" + std::to_string(host.serverPort());
        if (c.host == Host::Absent) host.close();

        mvtest::TestApp app(50);
        app->comm.SetLinkOpener(nullptr);  // the real Telnet link
        std::string commandLine;
        if (c.byScript) {
            commandLine = app.home() + "/s.mvt";
            mvtest::WriteFileBytes(commandLine, "ADDR " + address + "\r\n");
        } else {
            StoreSettings(app.home(), "Connect Type = 1\r\nNetwork Type = 1\r\nTelnetAddr1 = " + address);
        }
        ASSERT_EQ(app->shell.StartUp(commandLine), StartUpResult::Continue);

        // No window has been made, and the host already has the connection.
        std::unique_ptr<QTcpSocket> peer;
        if (c.host != Host::Absent) {
            ASSERT_TRUE(host.waitForNewConnection(5000)) << "the connection was not begun at start-up";
            peer.reset(host.nextPendingConnection());
            peer->write("first prompt$ ");
            peer->flush();
            if (c.host == Host::AnswersAndCloses) peer->disconnectFromHost();
        }
        // Events run before the main window's load (an error window of its
        // steps lets them run): nothing of the connection is reported yet.
        QTest::qWait(100);
        EXPECT_TRUE(app->host.input.empty()) << "a notice before the main window";
        EXPECT_FALSE(app->comm.TelnetConnected());

        // The load takes the connection over (the host sees no second one)
        // and shows it as a connection made there.
        app->shell.Form_Load();
        const char* last = c.host == Host::Answers            ? "first prompt$"
                           : c.host == Host::AnswersAndCloses ? "<TELNET has been disconnected>"
                                                              : "<TELNET Connect Error: ";
        ASSERT_TRUE(RunUntil([&] { return Shown(*app).find(last) != std::string::npos; })) << Shown(*app);
        const std::string shown = Shown(*app);
        switch (c.host) {
        case Host::Answers:
            EXPECT_TRUE(InOrder(shown, {"<attempting connection to 127.0.0.1>", "<127.0.0.1 contacted>", "first prompt$"}))
                << shown;
            EXPECT_TRUE(app->comm.TelnetConnected());
            break;
        case Host::AnswersAndCloses:
            EXPECT_TRUE(InOrder(shown, {"<attempting connection to 127.0.0.1>", "<127.0.0.1 contacted>", "first prompt$",
                                        "<TELNET has been disconnected>"}))
                << shown;
            EXPECT_FALSE(app->comm.TelnetConnected());
            EXPECT_TRUE(app->comm.ConnectEnabled());
            break;
        case Host::Absent:
            EXPECT_TRUE(InOrder(shown, {"<attempting connection to 127.0.0.1>", "<TELNET Connect Error: Connection refused>"}))
                << shown;
            EXPECT_TRUE(app->comm.ConnectEnabled());
            break;
        }
        if (c.host != Host::Absent) {
            EXPECT_FALSE(host.waitForNewConnection(50)) << "a second connection";
        }
        EXPECT_FALSE(app->comm.ConnectingAhead());
    }
}

TEST(StartUpConnection, OnlyTheProgramsTelnetLinkIsBegunAhead)
{
    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
    const std::string address = "127.0.0.1:" + std::to_string(host.serverPort());
    struct Case {
        const char* name;
        std::string script, settings;
        bool testsLink;  // the test's own link (SetLinkOpener)
        bool ahead;
    } cases[] = {
        {"the stored Telnet (standard) host", "", "Network Type = 0\r\nTelnetAddr1 = " + address, false, true},
        {"a script that dials", "DIAL " + address + "\r\n", "TelnetAddr1 = " + address, false, false},
        {"an SSH link", "", "Network Type = 3\r\nTelnetAddr1 = " + address, false, false},
        {"a serial link", "", "Connect Type = 0\r\nTelnetAddr1 = " + address, false, false},
        {"a test's own link", "ADDR " + address + "\r\n", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mvtest::TestApp app(50);
        if (!c.testsLink) app->comm.SetLinkOpener(nullptr);
        StoreSettings(app.home(), c.settings);
        std::string commandLine;
        if (!c.script.empty()) {
            commandLine = app.home() + "/s.mvt";
            mvtest::WriteFileBytes(commandLine, c.script);
        }
        ASSERT_EQ(app->shell.StartUp(commandLine), StartUpResult::Continue);
        EXPECT_EQ(app->comm.ConnectingAhead(), c.ahead);
        EXPECT_EQ(host.waitForNewConnection(c.ahead ? 5000 : 100), c.ahead);
        delete host.nextPendingConnection();
    }
}

TEST(StartUpConnection, AnAttemptTheLoadDoesNotTakeOverIsEnded)
{
    // The settings file names another host by the time the load reads it.
    QTcpServer first, second;
    ASSERT_TRUE(first.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(second.listen(QHostAddress::LocalHost));
    mvtest::TestApp app(50);
    app->comm.SetLinkOpener(nullptr);
    StoreSettings(app.home(), "TelnetAddr1 = 127.0.0.1:" + std::to_string(first.serverPort()));
    ASSERT_EQ(app->shell.StartUp(""), StartUpResult::Continue);
    ASSERT_TRUE(first.waitForNewConnection(5000));
    std::unique_ptr<QTcpSocket> early(first.nextPendingConnection());

    StoreSettings(app.home(), "TelnetAddr1 = 127.0.0.1:" + std::to_string(second.serverPort()));
    app->shell.Form_Load();
    ASSERT_TRUE(RunUntil([&] { return Shown(*app).find("<127.0.0.1 contacted>") != std::string::npos; }));
    EXPECT_TRUE(second.hasPendingConnections() || second.waitForNewConnection(1000)) << "the load connects anew";
    EXPECT_TRUE(RunUntil([&] { return early->state() == QAbstractSocket::UnconnectedState; }))
        << "the attempt begun ahead is ended";
    EXPECT_FALSE(app->comm.ConnectingAhead());
    EXPECT_TRUE(app->comm.TelnetConnected());
}

// A server's option requests sent on connecting are answered by the main
// window's load itself (its step that lets events run), not a turn of the
// event loop after the window's first paint: the host's negotiation goes on
// while the window is drawn.
TEST(StartUpConnection, TheServersFirstRequestsAreAnsweredWithinTheLoad)
{
    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
    mvtest::TestApp app(50);
    app->comm.SetLinkOpener(nullptr);
    const std::string commandLine = app.home() + "/s.mvt";
    mvtest::WriteFileBytes(commandLine, "ADDR 127.0.0.1:" + std::to_string(host.serverPort()) + "\r\n");
    ASSERT_EQ(app->shell.StartUp(commandLine), StartUpResult::Continue);
    ASSERT_TRUE(host.waitForNewConnection(5000));
    std::unique_ptr<QTcpSocket> peer(host.nextPendingConnection());
    // IAC DO TERMINAL-TYPE, as a Telnet server asks at once.
    peer->write("\xff\xfd\x18", 3);
    ASSERT_TRUE(peer->waitForBytesWritten(1000));

    app->shell.Form_Load();
    // No event runs after the load: what the peer has is what the load sent.
    std::string got;
    while (peer->waitForReadyRead(300)) got += peer->readAll().toStdString();
    EXPECT_NE(got.find("\xff\xfb\x18"), std::string::npos) << "IAC WILL TERMINAL-TYPE was not sent within the load";
}

// Start-up reads a script's first command ahead of its work copy, to begin
// the connection before the fonts: it must find what the work copy gives.
TEST(StartUpConnection, TheScriptsFirstCommandReadAheadIsTheOneItsWorkCopyGives)
{
    const struct {
        const char* name;
        std::string script;
    } cases[] = {
        {"plain", "ADDR 127.0.0.1:23\r\nWAIT $\r\n"},
        {"blank lines first", "\r\n\r\n  \r\naddr host.example 2323\r\n"},
        {"codes and control characters", "\t\\068IAL 5551234\x01WAIT x\r\n"},
        {"no line end", "ADDR h:1"},
        {"empty", ""},
        {"a lone keyword", "EXIT\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mvtest::TestApp app(50);
        const std::string path = app.home() + "/s.mvt";
        mvtest::WriteFileBytes(path, c.script);
        std::string aheadArgument;
        const std::string ahead = app->host.PeekScriptCommand(path, aheadArgument);

        app->shell.ScriptFileName = path;
        std::string failedFile;
        ASSERT_EQ(app->host.PrepareScriptFile(failedFile), 0);
        const int work = mv::host_needs::CommandScript::ScriptFileNumber;
        mv::ProgramFiles& files = app->shell.Files();
        files.CloseFileNumber(work);
        files.OpenFileNumber(work, files.ProgramPath("temp/mvscript.txt"), mv::FileMode::Input);
        std::string argument;
        std::string command = app->host.ReadScriptCommand(argument);
        files.CloseFileNumber(work);
        if (command == "EXIT" && c.script.find("EXIT") == std::string::npos) command.clear();  // the copy was empty
        EXPECT_EQ(ahead, command);
        EXPECT_EQ(aheadArgument, argument);
    }
}

// A script's ADDR connects with the stored network type: a Telnet one, or SSH
// (which asks for the login first). A connection that cannot be made says so
// on the start-up window at once, with the beep, not a minute later; the
// script stays active.
TEST(StartUpConnection, AScriptsConnectionThatCannotBeMadeSaysSoAtOnce)
{
    enum class Host { Absent, NotSsh };
    struct Case {
        const char* name;
        int networkType;
        Host host;
        bool loginGiven;
    } cases[] = {
        {"Telnet, nothing listens", 1, Host::Absent, true},
        {"SSH, nothing listens", 3, Host::Absent, true},
        {"SSH to a host that does not speak it", 3, Host::NotSsh, true},
        {"SSH, its login cancelled", 3, Host::NotSsh, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer host;
        ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
        const std::string address = "127.0.0.1:" + std::to_string(host.serverPort());
        if (c.host == Host::Absent) host.close();
        int contacts = 0;
        // A Telnet server's greeting, then it gives up on what it was sent.
        QObject::connect(&host, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* peer = host.nextPendingConnection()) {
                ++contacts;
                peer->write("\xff\xfd\x18\xff\xfd\x20\r\nlogin: ");
                QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] {
                    peer->readAll();
                    peer->write("\r\nLogin incorrect\r\n");
                    peer->disconnectFromHost();
                });
            }
        });

        mvtest::TestApp app(50);
        app->comm.SetLinkOpener(nullptr);  // the real links
        auto ui = std::make_shared<mv::ScriptedSshUi>();
        if (c.loginGiven) ui->logins.push_back({true, "user", "secret"});
        app->comm.SetSshUi(ui);
        StoreSettings(app.home(), "Connect Type = 1\r\nNetwork Type = " + std::to_string(c.networkType));
        const std::string commandLine = app.home() + "/s.mvt";
        mvtest::WriteFileBytes(commandLine, "ADDR " + address + "\r\nWAIT never\r\n");
        ASSERT_EQ(app->shell.StartUp(commandLine), StartUpResult::Continue);
        const int bells = app->platform.beepCount;
        app->shell.Form_Load();

        ASSERT_TRUE(RunUntil([&] { return app->shell.ScriptLabel() == "Unable to make connection"; }, 10000))
            << app->shell.ScriptLabel() << "\n" << Shown(*app);
        EXPECT_EQ(app->platform.beepCount, bells + 1);
        EXPECT_EQ(ui->loginCount, c.networkType == 3 ? 1 : 0) << "the login is asked for SSH only";
        EXPECT_EQ(contacts, c.host == Host::NotSsh && c.loginGiven ? 1 : 0);
        EXPECT_TRUE(app->shell.ScriptActive());
        EXPECT_TRUE(app->comm.ConnectEnabled());
    }
}

// A script that holds only ADDR ends at once and shows the terminal: an SSH
// login cancelled then says so there, as a connection that fails does.
TEST(StartUpConnection, ACancelledSshLoginOfAScriptThatOnlyConnectsSaysSo)
{
    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
    const std::string port = std::to_string(host.serverPort());
    mvtest::TestApp app(50);
    app->comm.SetLinkOpener(nullptr);  // the real links
    auto ui = std::make_shared<mv::ScriptedSshUi>();  // no answer: the login is cancelled
    app->comm.SetSshUi(ui);
    StoreSettings(app.home(), "Connect Type = 1\r\nNetwork Type = 3");
    const std::string commandLine = app.home() + "/s.mvt";
    mvtest::WriteFileBytes(commandLine, "ADDR 127.0.0.1:" + port + "\r\n");
    ASSERT_EQ(app->shell.StartUp(commandLine), StartUpResult::Continue);
    app->shell.Form_Load();
    const std::string notice = "<The SSH login to 127.0.0.1 port " + port + " was cancelled>";
    EXPECT_TRUE(RunUntil([&] { return Shown(*app).find(notice) != std::string::npos; }, 10000)) << Shown(*app);
    EXPECT_EQ(ui->loginCount, 1);
    EXPECT_TRUE(app->comm.ConnectEnabled());
}
