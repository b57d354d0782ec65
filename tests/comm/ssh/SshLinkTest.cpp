// The SSH link against a real OpenSSH server on loopback.

#include "Sshd.h"
#include "shell/ShellTestAccess.h"
#include "comm/CommTestAccess.h"
#include "output/OutputTestAccess.h"

#include "comm/Ssh.h"
#include "comm/SshUi.h"
#include "harness/Replay.h"
#include "shell/App.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>

namespace mvtest {
namespace {

// Runs the terminal's SSH link through whole sessions against a local sshd, with a scripted object
// answering the login, host-key and keyboard questions. SetUp selects the SSH branch; a test then
// starts the server, queues its answers, clicks Connect and lets events run until the channel
// opens or the link is gone. Notices can be read while they wait in the host input, or from a
// window dump once they have been drained to the display. Shell output is taken straight from
// NetInBuf or shown through the normal poll. Answers must be queued before the question comes up,
// because a login without one counts as cancelled.
class SshLinkTest : public ::testing::Test {
protected:
    Sshd sshd;  // goes last: the terminal's session ends before the server and its user
    TestApp app{300};
    std::shared_ptr<mv::ScriptedSshUi> ui = std::make_shared<mv::ScriptedSshUi>();

    void SetUp() override
    {
        mv::Comm& comm = app->comm;
        comm.SetLinkOpener(nullptr);  // the real SSH branch
        comm.SetSshUi(ui);
        mv::RawComm(comm).connection.ConnectType = 1;
        mv::RawComm(comm).connection.NetworkType = 3;
        comm.SetRemoteMode(true);
        app->settings.SetHostCharacterSet("Latin1");
    }

    // Starts the server (password login or keyboard-interactive only) and
    // points host list entry 0 at it.
    void StartServer(bool passwordLogin = true)
    {
        // Prepare and Start return an empty string on success and otherwise the reason. GTEST_SKIP
        // leaves only this helper, which is why callers test IsSkipped() before going on.
        std::string why = sshd.Prepare(passwordLogin);
        if (why.empty()) why = sshd.Start();
        if (!why.empty()) GTEST_SKIP() << "no test sshd: " << why;
        mv::RawComm(app->comm).connection.TelnetAddr[0] = "127.0.0.1:" + std::to_string(sshd.port) + " [test server]";
    }

    void Login(const std::string& password) { ui->logins.push_back({true, sshd.user, password}); }

    // The cast gives null both when no link is attached and when the link is of another kind, so
    // Ended() means "no SSH link". It is also true before the first connect, so waiting for it
    // makes sense only after Connect_Click.
    mv::SshLink* Link() { return dynamic_cast<mv::SshLink*>(app->comm.link()); }
    bool ChannelOpen() { return Link() && Link()->ChannelOpen(); }
    bool Ended() { return !Link(); }
    // Copies the waiting text without taking it out, so it can be read repeatedly. Tests that
    // connect again call Discard() first to keep earlier notices out of the next check.
    std::string Notices() { return std::string(app->host.input.Waiting().view()); }
    std::string KnownHosts() { return ReadFileBytes(mv::SshKnownHostsPath(app->comm)); }

    // Connects and waits for the shell channel.
    void ConnectToShell()
    {
        app->comm.Connect_Click();
        // Waiting for either outcome ends a failed connect at once instead of after 20 seconds;
        // the next check then tells the two apart and prints the notices.
        ASSERT_TRUE(RunUntil([&] { return ChannelOpen() || Ended(); }, 20000)) << Notices();
        ASSERT_TRUE(ChannelOpen()) << Notices();
    }

    // Collects channel data (taken out of NetInBuf) until it holds marker.
    std::string ReadUntil(const std::string& marker, int ms = 15000)
    {
        // Gathered across passes, so a marker split between two deliveries is still found. On a
        // timeout the partial text is returned, and the caller has to check for the marker itself.
        std::string got;
        RunUntil(
            [&] {
                got += app->comm.NetInBuf();
                app->comm.DropNetInput();
                app->host.ApplyBackPressure();  // taken, as the poll would
                return got.find(marker) != std::string::npos;
            },
            ms);
        return got;
    }
};

TEST_F(SshLinkTest, UnknownHostKeyIsAskedRecordedOnConsentAndSilentNextTime)
{
    StartServer();
    if (IsSkipped()) return;
    ui->acceptHostKey = true;
    Login(sshd.password);
    ConnectToShell();

    ASSERT_EQ(ui->loginCount, 1);
    ASSERT_EQ(ui->hostKeyQuestions.size(), 1u);
    const auto& q = ui->hostKeyQuestions[0];
    EXPECT_EQ(q.host, "127.0.0.1");
    EXPECT_EQ(q.port, sshd.port);
    EXPECT_EQ(q.keyType, "ssh-ed25519");
    EXPECT_EQ(q.fingerprint, sshd.Fingerprint());
    // The known-hosts entry carries the port in the [host]:port form, so the key belongs to this
    // server's port and not to the address alone.
    EXPECT_NE(KnownHosts().find("[127.0.0.1]:" + std::to_string(sshd.port)), std::string::npos);

    const std::string n = Notices();
    EXPECT_NE(n.find("Connection started\r\nServer: OpenSSH"), std::string::npos) << n;
    EXPECT_NE(n.find("\r\nVersion: SSH2\r\n"), std::string::npos) << n;
    EXPECT_NE(n.find("\r\nAuthentication succeeded.\r\n"), std::string::npos) << n;
    EXPECT_FALSE(app->comm.ConnectEnabled());
    EXPECT_EQ(app->render.CommStatusPanel().Caption, "SSH 2");
    EXPECT_EQ(app->shell.TerminalCaption(), "127.0.0.1 - Morvex");

    // Connect again while the link runs: nothing changes.
    mv::SshLink* running = Link();
    app->comm.Connect_Click();
    EXPECT_EQ(Link(), running);

    app->comm.Disconnect_Click();
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(app->comm.ConnectEnabled());
    app->host.PollingCommBuffer();  // the notice is shown by the poll's next pass
    EXPECT_NE(mv::WindowDump(*app).find("<The secure shell tunnel has been disconnected>"), std::string::npos);

    // The recorded key is accepted without a question, and the session's
    // password without the login dialog.
    const std::string recorded = KnownHosts();
    app->host.input.Discard();
    ConnectToShell();
    // Both counts still stand at 1 from the first connect, so neither question came up again; the
    // unchanged file shows that the key was not recorded a second time.
    EXPECT_EQ(ui->hostKeyQuestions.size(), 1u);
    EXPECT_EQ(ui->loginCount, 1);
    EXPECT_EQ(KnownHosts(), recorded);
}

TEST_F(SshLinkTest, AHostNameIsLookedUpAndItsKeyRecordedUnderTheName)
{
    StartServer();
    if (IsSkipped()) return;
    // A space before the port works as well as the colon that StartServer uses.
    mv::RawComm(app->comm).connection.TelnetAddr[0] = "localhost " + std::to_string(sshd.port);
    ui->acceptHostKey = true;
    Login(sshd.password);
    ConnectToShell();
    ASSERT_EQ(ui->hostKeyQuestions.size(), 1u);
    EXPECT_EQ(ui->hostKeyQuestions[0].host, "localhost");
    // The trailing space ends the port number, so a longer port beginning with the same digits
    // would not match.
    EXPECT_NE(KnownHosts().find("[localhost]:" + std::to_string(sshd.port) + " "), std::string::npos) << KnownHosts();
    EXPECT_EQ(app->shell.TerminalCaption(), "localhost - Morvex");
}

TEST_F(SshLinkTest, HostKeyRefusedByTheUserIsNotRecorded)
{
    StartServer();
    if (IsSkipped()) return;
    ui->acceptHostKey = false;
    Login(sshd.password);
    app->comm.Connect_Click();
    ASSERT_TRUE(RunUntil([&] { return Ended(); }, 20000)) << Notices();
    EXPECT_EQ(ui->hostKeyQuestions.size(), 1u);
    EXPECT_EQ(KnownHosts().find("127.0.0.1"), std::string::npos);
    EXPECT_NE(Notices().find("was not accepted>"), std::string::npos) << Notices();
    // With no authentication notice of either kind, the refusal took effect before the login
    // stage, although a password was queued.
    EXPECT_EQ(Notices().find("Authentication"), std::string::npos);
    EXPECT_TRUE(app->comm.ConnectEnabled());
}

TEST_F(SshLinkTest, ChangedHostKeyIsRefusedAndNeverRecorded)
{
    StartServer();
    if (IsSkipped()) return;
    ui->acceptHostKey = true;
    Login(sshd.password);
    ConnectToShell();
    app->comm.Disconnect_Click();
    const std::string recorded = KnownHosts();
    ASSERT_FALSE(recorded.empty());

    sshd.Stop();
    // The host entry still holds the port from the first start. The restarted server has to answer
    // there, or the recorded key would not apply to it and the case would become an unknown host.
    ASSERT_EQ(sshd.NewHostKey(), "");
    ASSERT_EQ(sshd.Start(), "");
    app->host.input.Discard();
    app->comm.Connect_Click();
    ASSERT_TRUE(RunUntil([&] { return Ended(); }, 20000)) << Notices();

    EXPECT_EQ(ui->hostKeyQuestions.size(), 1u);  // no question for a changed key
    EXPECT_EQ(KnownHosts(), recorded);
    const std::string n = Notices();
    EXPECT_NE(n.find("has changed"), std::string::npos) << n;
    // The fingerprint is read after NewHostKey(), so the notice must show the key the server
    // offers now, not the recorded one.
    EXPECT_NE(n.find(sshd.Fingerprint()), std::string::npos) << n;
    EXPECT_EQ(n.find("Authentication succeeded."), std::string::npos) << n;
    EXPECT_TRUE(app->comm.ConnectEnabled());
}

TEST_F(SshLinkTest, WrongPasswordGivesTheRefusalNoticesAndKeepsThePasswordOutOfEverything)
{
    StartServer();
    if (IsSkipped()) return;
    ui->acceptHostKey = true;
    // Different from the real password yet easy to search for, so the checks below look for
    // exactly the text that was typed at the login.
    const std::string wrong = "Wrong-" + sshd.password;
    Login(wrong);
    mv::RawOutput(app->output).TraceMode = true;  // libssh's protocol log shows as SSHDebug lines
    app->comm.Connect_Click();
    ASSERT_TRUE(RunUntil([&] { return Ended(); }, 30000)) << Notices();

    const std::string n = Notices();
    const std::size_t failed = n.find("Authentication attempt failed. AuthType:  4\r\n");
    const std::size_t denied = n.find("\r\nAccess denied. Incorrect user/password information.\r\n");
    EXPECT_NE(failed, std::string::npos) << n;
    EXPECT_NE(denied, std::string::npos) << n;
    // A missing notice gives npos, the largest value, so the order is meaningful only together
    // with the two checks above it.
    EXPECT_LT(failed, denied);
    EXPECT_NE(n.find("\r\nSSHDebug: "), std::string::npos);
    EXPECT_EQ(n.find(wrong), std::string::npos);
    // The disconnect notice follows the refusal notices.
    EXPECT_LT(failed, n.find("<The secure shell tunnel has been disconnected>"));
    // Moves the waiting notices to the display, since the dump shows only what has been drawn.
    mv::DrainReceive(*app, true);
    EXPECT_NE(mv::WindowDump(*app).find("<The secure shell tunnel has been disconnected>"), std::string::npos);
    EXPECT_TRUE(app->comm.ConnectEnabled());
    // The refused password is forgotten: the next Connect asks again.
    EXPECT_EQ(app->comm.connection().SSHPassword, "");
    // Had the refused password been kept, this connect would have gone ahead without the dialog
    // and loginCount would have stayed at 1.
    app->comm.Connect_Click();
    EXPECT_EQ(ui->loginCount, 2);
    EXPECT_TRUE(Ended());  // the script has no second answer: cancelled
    EXPECT_TRUE(app->settings.DialogCancelled());
    EXPECT_TRUE(app->comm.ConnectEnabled());

    // Nothing of the password reached the display or the trace.
    mv::DrainReceive(*app, true);
    EXPECT_EQ(mv::WindowDump(*app).find(wrong), std::string::npos);
    EXPECT_EQ(ReadFileBytes(app->output.TraceFilePath()).find(wrong), std::string::npos);
}

TEST_F(SshLinkTest, KeyboardInteractiveLoginWhenPasswordsAreNotOffered)
{
    StartServer(false);
    if (IsSkipped()) return;
    ui->acceptHostKey = true;
    Login(sshd.password);
    // The queued login supplies the user name, while the server's own prompt is answered from this
    // separate queue.
    ui->promptAnswers.push_back({true, sshd.password});
    ConnectToShell();
    ASSERT_GE(ui->prompts.size(), 1u);
    // Leaving out the first letter matches both "Password" and "password".
    EXPECT_NE(ui->prompts[0].prompt.find("assword"), std::string::npos) << ui->prompts[0].prompt;
    EXPECT_FALSE(ui->prompts[0].echo);
    // The login and the prompt are for this user, host and port.
    ASSERT_EQ(ui->loginPlaces.size(), 1u);
    EXPECT_EQ(ui->loginPlaces[0].host, "127.0.0.1");
    EXPECT_EQ(ui->loginPlaces[0].port, sshd.port);
    EXPECT_EQ(ui->prompts[0].place.user, sshd.user);
    EXPECT_EQ(ui->prompts[0].place.host, "127.0.0.1");
    EXPECT_EQ(ui->prompts[0].place.port, sshd.port);
    EXPECT_EQ(Notices().find("AuthType"), std::string::npos) << Notices();

    // Another kind of link closes the SSH link without a notice.
    mv::RawComm(app->comm).connection.NetworkType = 1;
    app->comm.Connect_Click();
    // A link of another kind would also satisfy Ended(), so the next check asks about the SSH
    // socket separately.
    EXPECT_TRUE(Ended());
    EXPECT_FALSE(mv::SSHSocketOpen(app->comm));
    EXPECT_EQ(mv::WindowDump(*app).find("has been disconnected"), std::string::npos);
}

TEST_F(SshLinkTest, CancelledKeyboardPromptAnswersEmptyAndTheLoginFails)
{
    StartServer(false);
    if (IsSkipped()) return;
    ui->acceptHostKey = true;
    Login(sshd.password);
    // The false marks the prompt as cancelled; the text beside it is there to show that a
    // cancelled answer does not log in.
    ui->promptAnswers.push_back({false, "ignored"});
    app->comm.Connect_Click();
    ASSERT_TRUE(RunUntil([&] { return Ended(); }, 30000)) << Notices();
    // At least one, because the server may repeat its prompt after a refused answer.
    EXPECT_GE(ui->prompts.size(), 1u);
    const std::string n = Notices();
    EXPECT_NE(n.find("Authentication attempt failed. AuthType:  16\r\n"), std::string::npos) << n;
    EXPECT_NE(n.find("Access denied."), std::string::npos) << n;
}

TEST_F(SshLinkTest, ShellGetsTheWindowSizeAndTermTypeCarriesTypedTextAndClosesOnExit)
{
    StartServer();
    if (IsSkipped()) return;
    ui->acceptHostKey = true;
    Login(sshd.password);
    mv::RawComm(app->comm).connection.NetworkType = 2;  // SSH1 asked: SSH2 is used, with one notice
    // The host is told the line width, not the columns the window shows.
    app->mem.SetDisplayWidth(132);
    // Rows 30, visible columns 59 and line width 132 all differ, so the reply shows which of them
    // was sent to the host.
    app->render.SetVisibleCols(59);
    app->render.SetScreenRows(30);
    ConnectToShell();
    EXPECT_NE(Notices().find("SSH1 is obsolete"), std::string::npos);
    EXPECT_NE(Notices().find("Version: SSH2"), std::string::npos);

    // The shell echoes the typed command, so the marker must not appear in it. Octal \101\102
    // becomes "AB" only when printf runs; with TERM "hp" and stty's rows-then-columns order the
    // output is "ABhp 30 132".
    app->comm.xmitchar("printf '\\101\\102%s\\n' \"$TERM $(stty size)\"\r", true);
    const std::string got = ReadUntil("ABhp 30 132");
    EXPECT_NE(got.find("ABhp 30 132"), std::string::npos) << got;

    app->comm.xmitchar("exit\r", true);
    // The closed channel only sets a flag. The link stays attached and Connect stays disabled
    // until a heartbeat notices it, which the test then triggers by hand.
    ASSERT_TRUE(RunUntil([&] { return Link() && Link()->SSHTunnelClosed; }, 10000));
    EXPECT_FALSE(app->comm.ConnectEnabled());
    app->host.CurBlinkTimer_Timer();  // one heartbeat
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(app->comm.ConnectEnabled());
    // The notice follows the shell's last output.
    mv::DrainReceive(*app, true);
    const std::string dump = mv::WindowDump(*app);
    const std::size_t closed = dump.find("<SSH connection closed>");
    ASSERT_NE(closed, std::string::npos) << dump;
    EXPECT_LT(dump.find("exit"), closed) << dump;
    EXPECT_EQ(dump.find("has been disconnected"), std::string::npos);
}

// With the cursor hidden and nothing else to blink, the heartbeat sleeps
// until something happens. The shell's end, coming by itself a moment after
// the last thing it sent, still closes the link and gives Connect back.
TEST_F(SshLinkTest, AShellThatEndsWhileNothingBlinksClosesTheLink)
{
    // The main window's load, as the program makes it (it reads the
    // connection's settings: this test's are made again after it).
    app->shell.Form_Load();
    // StartServer has to come after this, since it fills in the host entry that the connect uses.
    SetUp();
    StartServer();
    if (IsSkipped()) return;
    ui->acceptHostKey = true;
    Login(sshd.password);
    ConnectToShell();
    mv::LinkReading& reading = app->host.reading;
    reading.TickTerminal(true);
    // Stops the ticking on each way out of the test, including a failed ASSERT, which returns
    // early.
    struct Untick {
        mv::LinkReading& r;
        ~Untick() { r.TickTerminal(false); }
    } untick{reading};
    // Both timers have to be stopped; with either still running, a routine tick could close the
    // link and the case under test would not arise.
    auto deepAsleep = [&] { return !reading.Timer().isActive() && !reading.BlinkTimer().isActive(); };
    // The echo carries the characters \033 as typed, not an ESC byte, so the cursor is hidden by
    // printf's output and not by the echoed command.
    app->comm.xmitchar("printf '\\033*dR'\r", true);
    ASSERT_TRUE(RunUntil(deepAsleep, 10000)) << "the hidden cursor still blinks";
    // The one-second sleep puts the shell's end well after its last output, when no arriving data
    // would wake the heartbeat.
    app->comm.xmitchar("sleep 1; exit\r", true);
    ASSERT_TRUE(RunUntil([&] { return Link() && Link()->SSHTunnelClosed; }, 10000));
    // Unlike the tests that call CurBlinkTimer_Timer themselves, nothing here forces a tick, so
    // the close has to wake the program on its own.
    EXPECT_TRUE(RunUntil([&] { return Ended(); }, 3000)) << "the closed channel waits for a tick";
    EXPECT_TRUE(app->comm.ConnectEnabled());
}

TEST_F(SshLinkTest, SizeChangesReachTheHostAtTheNextHeartbeat)
{
    StartServer();
    if (IsSkipped()) return;
    ui->acceptHostKey = true;
    Login(sshd.password);
    ConnectToShell();
    // Each step after the first changes one value and keeps the other, so a change of rows alone
    // and a change of width alone must both reach the host.
    struct Change {
        int rows, width;
    } changes[] = {{40, 80}, {40, 132}, {24, 132}, {24, 80}};
    for (const Change& c : changes) {
        app->render.SetScreenRows(c.rows);  // a resized or maximised window
        app->mem.SetDisplayWidth(c.width);  // 80 or 132 columns
        mv::SshHeartbeat(app->comm);
        const std::string want = "size " + std::to_string(c.rows) + " " + std::to_string(c.width);
        // Octal \163 is "s", so the echoed command holds "ize %s" and cannot be mistaken for a
        // reply such as "size 40 132".
        app->comm.xmitchar("printf '\\163ize %s\\n' \"$(stty size)\"\r", true);
        const std::string got = ReadUntil(want, 10000);
        EXPECT_NE(got.find(want), std::string::npos) << got;
    }
}

TEST_F(SshLinkTest, TheClosedNoticeStartsALineOfItsOwn)
{
    StartServer();
    if (IsSkipped()) return;
    ui->acceptHostKey = true;
    Login(sshd.password);
    ConnectToShell();
    // The shell's last output ends without a line end.
    app->comm.xmitchar("printf '\\114ast words'; exit\r", true);
    // The channel's end is awaited first, so that the single heartbeat below finds it closed and
    // adds the notice.
    ASSERT_TRUE(RunUntil([&] { return Link() && Link()->SSHTunnelClosed; }, 10000));
    app->host.CurBlinkTimer_Timer();
    mv::DrainReceive(*app, true);
    const std::string dump = mv::WindowDump(*app);
    const std::size_t words = dump.find("Last words");
    const std::size_t closed = dump.find("<SSH connection closed>");
    ASSERT_NE(words, std::string::npos) << dump;
    ASSERT_NE(closed, std::string::npos) << dump;
    EXPECT_LT(words, closed);
    // In the dump a row's text follows ") = ", so this matches only if the notice begins a row
    // rather than continuing "Last words".
    EXPECT_NE(dump.find(") = <SSH connection closed>"), std::string::npos) << dump;  // a line's start
}

// The keyboard-interactive prompt or the host-key question stays open while
// the server goes down.
class QuestionDuringWhichTheServerDies : public mv::ScriptedSshUi {
public:
    // Runs inside the chosen question before the scripted answer is given, so whatever it does
    // happens while the link is still waiting for the user.
    std::function<void()> whileOpen;
    bool AskUnknownHostKey(const std::string& host, int port, const std::string& keyType,
                           const std::string& fingerprint) override
    {
        if (whileOpen && !keyboard) whileOpen();
        return ScriptedSshUi::AskUnknownHostKey(host, port, keyType, fingerprint);
    }
    bool AskKeyboardPrompt(const mv::SshPlace& place, const std::string& instruction, const std::string& prompt,
                           bool echo, std::string& answer) override
    {
        if (whileOpen && keyboard) whileOpen();
        return ScriptedSshUi::AskKeyboardPrompt(place, instruction, prompt, echo, answer);
    }
    bool keyboard = true;  // which question the server dies under
    // Set by the test's callback, not by this class; the test waits on it to know that the
    // question really came up.
    bool asked = false;
};

TEST_F(SshLinkTest, AServerThatDiesWhileAQuestionIsOpenIsReportedAndConnectComesBack)
{
    // The host-key pass must come first: it expects no "Connection started" in the window, and the
    // keyboard pass leaves one there. The known-hosts file is deleted after each pass, so the next
    // server's key is unknown again.
    for (const bool keyboard : {false, true}) {
        SCOPED_TRACE(keyboard ? "keyboard-interactive prompt" : "host-key question");
        Sshd server;
        // The host-key pass uses a password server and the keyboard pass one without password
        // login, so that the keyboard question is sure to be asked.
        std::string why = server.Prepare(!keyboard);
        if (why.empty()) why = server.Start();
        if (!why.empty()) GTEST_SKIP() << "no test sshd: " << why;
        mv::RawComm(app->comm).connection.TelnetAddr[0] = "127.0.0.1:" + std::to_string(server.port);
        // A password kept from the previous pass would skip the login dialog, and the new server's
        // user and password would go unused.
        mv::RawComm(app->comm).connection.SSHPassword.clear();
        app->host.input.Discard();
        auto dying = std::make_shared<QuestionDuringWhichTheServerDies>();
        app->comm.SetSshUi(dying);
        dying->keyboard = keyboard;
        dying->acceptHostKey = true;
        dying->logins.push_back({true, server.user, server.password});
        dying->promptAnswers.push_back({true, server.password});
        bool reportedWhileOpen = false;
        dying->whileOpen = [&] {
            dying->asked = true;
            server.KillWithSessions();
            // The question is modal: events run while the user has not answered.
            reportedWhileOpen = RunUntil([&] { return app->comm.ConnectEnabled(); }, 5000);
        };
        app->comm.Connect_Click();
        ASSERT_TRUE(RunUntil([&] { return dying->asked; }, 20000)) << Notices();
        EXPECT_TRUE(reportedWhileOpen);
        EXPECT_TRUE(RunUntil([&] { return Ended(); }, 5000));
        EXPECT_TRUE(app->comm.ConnectEnabled());
        EXPECT_FALSE(app->comm.DisconnectEnabled());
        EXPECT_FALSE(mv::SSHSocketOpen(app->comm));

        // The notices show in the order they were made.
        mv::DrainReceive(*app, true);
        const std::string dump = mv::WindowDump(*app);
        // The window still shows the earlier pass, so the last occurrence is the one that belongs
        // to this pass.
        const std::size_t started = dump.rfind("Connection started");
        const std::size_t down = dump.rfind("<The secure shell tunnel has been disconnected>");
        const std::size_t error = dump.rfind("SSH Error:  100");
        ASSERT_NE(down, std::string::npos) << dump;
        ASSERT_NE(error, std::string::npos) << dump;
        EXPECT_LT(down, error) << dump;
        if (keyboard) {
            ASSERT_NE(started, std::string::npos) << dump;
            EXPECT_LT(started, down) << dump;
        } else {
            EXPECT_EQ(started, std::string::npos) << dump;  // the key was never accepted
        }
        ::unlink(mv::SshKnownHostsPath(app->comm).c_str());
    }
}

TEST_F(SshLinkTest, AFloodThatNobodyReadsIsHeldBackByTheLink)
{
    StartServer();
    if (IsSkipped()) return;
    ui->acceptHostKey = true;
    Login(sshd.password);
    ConnectToShell();
    // Waits for the shell prompt, so that start-up output is out of the way before memory is
    // measured.
    ReadUntil("$ ", 5000);
    // Reads this process's resident memory in kB from the VmRSS line; the result is 0 if the file
    // cannot be opened or the line is not found.
    auto residentKb = [] {
        QFile f("/proc/self/status");
        if (!f.open(QIODevice::ReadOnly)) return 0L;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
        return 0L;
    };
    const long baseKb = residentKb();
    long peakKb = baseKb;
    std::size_t peakHeld = 0;
    // Endless output while no poll takes it (a modal window is up).
    app->comm.xmitchar("yes 0123456789012345678901234567890123456789012345678901234567890123456789\r", true);
    QElapsedTimer clock;
    clock.start();
    // The condition doubles as a sampler: each call updates both peaks, and it ends the wait
    // itself after about 3 seconds, before the 5-second limit.
    RunUntil(
        [&] {
            peakKb = std::max(peakKb, residentKb());
            // Host data can sit in either place, so the two sizes are added before they are
            // compared with the cap.
            peakHeld = std::max(peakHeld, app->host.input.Waiting().size() + app->comm.NetInBuf().size());
            return clock.elapsed() > 3000;
        },
        5000);
    EXPECT_GT(peakHeld, mv::HostStream::ReceiveBufferCap / 2);  // the flood did run
    // Allows 256 KiB above the cap for data taken in before the pause holds; the memory check
    // below allows growth of less than 48 MiB.
    EXPECT_LE(peakHeld, mv::HostStream::ReceiveBufferCap + (256u << 10));
    EXPECT_LT(peakKb - baseKb, 48L * 1024);

    // The poll takes the backlog; the shell still answers.
    app->comm.xmitchar("\x03", false);
    QTest::qWait(200);
    // The shell turns this into mv42, while the echoed command keeps the arithmetic, so mv42 at
    // the start of a row must be the shell's answer.
    app->comm.xmitchar("echo mv$((6*7))\r", false);
    bool answered = false;
    // Up to 3000 rounds of at least 5 ms, so about 15 seconds or more. Each round runs one
    // heartbeat by hand to work through the backlog, then lets events bring in more.
    for (int i = 0; i < 3000 && !answered; ++i) {
        app->host.CurBlinkTimer_Timer();
        QTest::qWait(5);
        answered = mv::WindowDump(*app).find(") = mv42") != std::string::npos;
    }
    EXPECT_TRUE(answered) << mv::WindowDump(*app);
}

TEST_F(SshLinkTest, LargeOutputArrivesWholeAndInOrderAcrossAPause)
{
    StartServer();
    if (IsSkipped()) return;
    ui->acceptHostKey = true;
    Login(sshd.password);
    ConnectToShell();

    // 1 MB of numbered lines, sent without output processing.
    std::string expected;
    // A line is 45 bytes: seven digits, a space, 36 characters and a newline. The loop stops after
    // 23302 lines, or 1048590 bytes, and the numbers make a lost or repeated part show up.
    for (int i = 0; expected.size() < (1u << 20); ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%07d abcdefghijklmnopqrstuvwxyz0123456789\n", i);
        expected += line;
    }
    WriteFileBytes(sshd.Path("big.txt"), expected);
    ::chmod(sshd.Path("big.txt").c_str(), 0644);
    ::chmod(sshd.Path("").c_str(), 0755);
    // Switching off opost keeps each newline a single byte, so the output can be compared with the
    // file exactly. The command is echoed before stty takes effect, so octal \102 and \105 stand
    // in for the B and E of the markers.
    app->comm.xmitchar("stty -echo -opost; printf '\\102EGIN\\n'; cat " + sshd.Path("big.txt") +
                           "; printf '\\105ND\\n'\r",
                       true);

    std::string got;
    bool paused = false;
    RunUntil(
        [&] {
            got += app->comm.NetInBuf();
            app->comm.DropNetInput();
            app->host.ApplyBackPressure();
            // Pauses once, with well over half of the output still to come. qWait keeps events
            // running, so data reaching a paused link is part of the test.
            if (!paused && got.size() > 300000) {
                paused = true;
                Link()->SetReceivePaused(true);
                QTest::qWait(300);
                Link()->SetReceivePaused(false);
            }
            return got.find("END\n") != std::string::npos;
        },
        30000);
    const std::size_t begin = got.find("BEGIN\n");
    const std::size_t end = got.find("END\n");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // Six is the length of "BEGIN\n". The numbered lines have no capitals, so neither marker can
    // occur inside the body.
    const std::string body = got.substr(begin + 6, end - begin - 6);
    EXPECT_EQ(body.size(), expected.size());
    // A plain true or false check, because EXPECT_EQ would print both megabyte strings on a
    // mismatch.
    EXPECT_TRUE(body == expected);
}

TEST_F(SshLinkTest, UnreachableHostGivesAConnectionErrorAndGivesConnectBack)
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; closing the probe then leaves a port that should
    // refuse connections.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close();  // nothing listens there now
    // An address goes to libssh; a name is looked up and connected here.
    for (const std::string& entry : {"127.0.0.1 " + std::to_string(port), "localhost:" + std::to_string(port)}) {
        SCOPED_TRACE(entry);
        app->host.input.Discard();
        // Makes the second entry ask for a login again, so the answer queued for it is used.
        mv::RawComm(app->comm).connection.SSHPassword.clear();
        mv::RawComm(app->comm).connection.TelnetAddr[0] = entry;
        ui->logins.push_back({true, "nobody", "secret-pass"});
        app->comm.Connect_Click();
        ASSERT_TRUE(RunUntil([&] { return Ended(); }, 20000));
        EXPECT_NE(Notices().find("<connection error: "), std::string::npos) << Notices();
        EXPECT_EQ(Notices().find("secret-pass"), std::string::npos);
        EXPECT_TRUE(app->comm.ConnectEnabled());
        EXPECT_FALSE(mv::SSHSocketOpen(app->comm));
    }
}

TEST_F(SshLinkTest, SilentPeerTimesOut)
{
    // Accepts the connection and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    mv::RawComm(app->comm).connection.TelnetAddr[0] = "127.0.0.1:" + std::to_string(silent.serverPort());
    ui->logins.push_back({true, "nobody", "pw"});
    // Measured from the attempt's own start: it gives up no sooner than its
    // time (the timer may fire up to 5% early), and a busy machine may make
    // it late.
    QElapsedTimer attempt;
    attempt.start();
    app->comm.Connect_Click();
    ASSERT_TRUE(RunUntil([&] { return Ended(); }, (mv::kSshConnectTimeoutSeconds + 30) * 1000)) << Notices();
    // Seconds times 950 is 95% of the time in milliseconds, which covers a timer that fires 5%
    // early: 10 seconds would give 9500.
    EXPECT_GE(attempt.elapsed(), mv::kSshConnectTimeoutSeconds * 950) << Notices();
    EXPECT_NE(Notices().find("<connection error: timed out>"), std::string::npos) << Notices();
    EXPECT_TRUE(app->comm.ConnectEnabled());
}

TEST_F(SshLinkTest, CancelledLoginConnectsNothing)
{
    mv::RawComm(app->comm).connection.TelnetAddr[0] = "127.0.0.1:1";
    // The false cancels the dialog, so no server is needed at the address above, and the empty
    // user name must not replace the stored one.
    ui->logins.push_back({false, "", ""});
    mv::RawComm(app->comm).connection.SSHUser = "kept";
    app->comm.Connect_Click();
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(app->settings.DialogCancelled());
    EXPECT_EQ(app->comm.connection().SSHUser, "kept");
    EXPECT_TRUE(app->comm.ConnectEnabled());

    // An empty host entry connects nothing and asks nothing.
    mv::RawComm(app->comm).connection.TelnetAddr[0] = "";
    app->comm.Connect_Click();
    EXPECT_TRUE(Ended());
    // Still 1 from the cancelled attempt, so the empty entry was turned away before the login
    // dialog.
    EXPECT_EQ(ui->loginCount, 1);
}

TEST_F(SshLinkTest, AtStartUpTheLoginWaitsForTheEventLoop)
{
    mv::RawComm(app->comm).connection.TelnetAddr[0] = "127.0.0.1:1";
    ui->logins.push_back({false, "", ""});
    mv::RawShell(app->shell).LoadRunning = true;  // the main window's load step connects
    app->comm.Connect_Click();
    mv::RawShell(app->shell).LoadRunning = false;
    // The click returns without asking, yet Connect is already disabled, so the attempt counts as
    // under way until the event loop shows the login.
    EXPECT_EQ(ui->loginCount, 0);
    EXPECT_FALSE(app->comm.ConnectEnabled());
    ASSERT_TRUE(RunUntil([&] { return ui->loginCount == 1; }, 10000));
    EXPECT_TRUE(app->comm.ConnectEnabled());  // cancelled
    EXPECT_TRUE(Ended());
}

} // namespace
} // namespace mvtest
