// A forms application in the remote shell behind a real Telnet daemon and a
// real OpenSSH server on loopback, and hosts on a serial line (a socat pty
// pair) and on a modem: the link goes while the form is up, or the
// application ends without handing the form back. The user is never held in
// the form: the form says what happened, and the terminal comes back.

#include "HostLinkFixture.h"
#include "comm/CommTestAccess.h"
#include "comm/links/CommSupport.h"
#include "comm/ssh/Sshd.h"

#include "comm/Ssh.h"
#include "comm/SshUi.h"

#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>

namespace hostlinktest {
namespace {

const std::string kFormApp = std::string(MORVEX_TEST_DATA) + "/forms/hostapp/formapp.sh";

class RealHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        app->comm.SetLinkOpener(nullptr);  // the links the settings name
        app->settings.SetHostCharacterSet("Latin1");
        app->shell.Files().MakeProgramFolders();
        app->forms.Script.SetCacheFolder(app->shell.Files().ProgramPath("cache"));
        // The test user of the SSH server writes the records here too.
        ::chmod(records.path().toLocal8Bit().constData(), 0777);
    }

    mv::Forms& forms() { return app->forms; }
    mv::RecordingDesktop& desktop() { return app->platform.Headless(); }
    std::string Screen() { return commtest::Screen(*app); }
    std::string RecordsFile() { return records.path().toStdString() + "/records.txt"; }

    // The remote shell runs the form program; the forms window comes up
    // with its form.
    void RunFormApp(const std::string& args)
    {
        app->comm.xmitchar("sh " + kFormApp + " " + args + "\r", true);
        ASSERT_TRUE(commtest::PollUntil(
            *app, [&] { return forms().Life.PlexaInitialized() && ObjNamed(*app, "city") > 0; }, 15000))
            << Screen();
        EXPECT_TRUE(forms().PlexaWindowActive());
        EXPECT_TRUE(app->host.download.HostFormsAppActive());
    }

    // The user types a name and moves on: the record reaches the program.
    void TypeName(const std::string& name)
    {
        ASSERT_EQ(forms().Model.CurFocusObj(), ObjNamed(*app, "name"));
        forms().Model.Headless().controls[mv::forms::LiveControl::EntryBox0].text = name;
        forms().Input.EntryBox_KeyDown(0, Qt::Key_Tab, 0);
        EXPECT_TRUE(commtest::RunUntil(
            [&] { return mvtest::ReadFileBytes(RecordsFile()).find("NAME:" + name + "\r") != std::string::npos; },
            10000))
            << mvtest::ReadFileBytes(RecordsFile());
    }

    // The link goes under the form: the form says so in the words the
    // terminal shows for that link, the application counts as ended, and
    // the close box takes the user back to the terminal, which shows its
    // line and offers Connect again.
    void LinkGoes(const std::string& words, const std::function<void()>& drop)
    {
        const std::size_t said = desktop().plainMessages.size();
        drop();
        ASSERT_TRUE(commtest::RunUntil([&] { return desktop().plainMessages.size() > said; }, 15000))
            << "nothing said in the forms window";
        EXPECT_EQ(desktop().plainMessages.back(), "Morvex Forms: " + words);
        EXPECT_TRUE(forms().PlexaWindowActive()) << "the form stays until the user closes it";
        EXPECT_FALSE(app->host.download.HostFormsAppActive());
        // Further ticks of the window, each with the link's upkeep, change nothing.
        const int polls = forms().Life.PollCount();
        EXPECT_TRUE(commtest::RunUntil(
            [&] { return forms().Life.PollCount() >= polls + 20 || desktop().plainMessages.size() > said + 1; },
            10000));
        EXPECT_EQ(desktop().plainMessages.size(), said + 1);

        EXPECT_TRUE(forms().Life.CloseBox());
        EXPECT_EQ(desktop().plainMessages.size(), said + 1) << "no improper-exit warning";
        EXPECT_FALSE(forms().PlexaWindowActive());
        EXPECT_TRUE(app->shell.HeadlessWindow.visible);
        EXPECT_TRUE(commtest::PollUntil(*app, [&] { return Screen().find(words) != std::string::npos; }))
            << Screen();
        EXPECT_EQ(Count(Screen(), words), 1u) << Screen();
        EXPECT_TRUE(app->comm.ConnectEnabled());
    }

    // Connects to the test's SSH server and waits for the shell.
    void ConnectSsh(const std::shared_ptr<mv::ScriptedSshUi>& ui)
    {
        app->comm.SetSshUi(ui);
        mv::ConnectionSettings& cs = mv::RawComm(app->comm).connection;
        cs.ConnectType = 1;
        cs.NetworkType = 3;
        cs.TelnetAddr[0] = "127.0.0.1:" + std::to_string(sshd.port);
        app->comm.Connect_Click();
        auto open = [&] {
            auto* ssh = dynamic_cast<mv::SshLink*>(app->comm.link());
            return ssh && ssh->ChannelOpen();
        };
        ASSERT_TRUE(commtest::RunUntil(open, 20000)) << app->host.input.Waiting().str();
    }

    mvtest::Sshd sshd;  // first: it goes after the terminal's session
    QTemporaryDir records;
    mvtest::TestApp app{300};
};

TEST_F(RealHost, TelnetDaemonGoesWhileTheFormIsUp)
{
    if (!commtest::HaveTelnetDaemon()) GTEST_SKIP() << "socat or telnetd (inetutils-telnetd) is not installed";
    commtest::Peer daemon;
    ASSERT_EQ(commtest::ConnectToDaemon(app, daemon), "");
    ASSERT_TRUE(commtest::PollUntil(*app, [&] { return app->comm.ServerEchoes(); }, 5000)) << Screen();
    RunFormApp("stay " + RecordsFile());
    TypeName("Ann");

    LinkGoes("<TELNET has been disconnected>", [&] { daemon.proc.kill(); });

    commtest::Peer again;
    EXPECT_EQ(commtest::ConnectToDaemon(app, again), "");
}

TEST_F(RealHost, SshServerGoesWhileTheFormIsUp)
{
    std::string why = sshd.Prepare();
    if (why.empty()) why = sshd.Start();
    if (!why.empty()) GTEST_SKIP() << "no test sshd: " << why;
    auto ui = std::make_shared<mv::ScriptedSshUi>();
    ui->acceptHostKey = true;
    ui->logins.push_back({true, sshd.user, sshd.password});
    ConnectSsh(ui);
    RunFormApp("stay " + RecordsFile());
    TypeName("Bob");

    LinkGoes("<SSH connection closed>", [&] { sshd.KillWithSessions(); });

    // The same server back: the session's login is used again.
    ASSERT_EQ(sshd.Start(), "");
    ConnectSsh(ui);
}

TEST_F(RealHost, SerialLineGoesWhileTheFormIsUp)
{
    if (!commtest::HaveProgram("socat")) GTEST_SKIP() << "socat is not installed";
    auto pty = std::make_unique<commtest::PtyPair>(app.home());
    ASSERT_TRUE(pty->Start());
    commtest::UseSerialDevice(*app, pty->port);
    const mv::ConnectionSettings& cs = mv::RawComm(app->comm).connection;
    auto connect = [&] {
        app->comm.Connect_Click();
        return commtest::PollUntil(*app, [&] { return app->comm.SerialPortOpen(); }, 3000);
    };
    ASSERT_TRUE(connect());
    pty->ReadUntil("\r");  // the line's opening command
    pty->Write(ESC + "%k1U" + ESC + "%k0F/ENTRYBOX (20 20 20 name)\r\n/ENTRYBOX (20 60 20 city)\r\n" + ESC + "%kC\x11");
    ASSERT_TRUE(commtest::PollUntil(
        *app, [&] { return forms().Life.PlexaInitialized() && ObjNamed(*app, "city") > 0; }, 10000));
    EXPECT_TRUE(app->host.download.HostFormsAppActive());

    LinkGoes("<" + cs.CommPort + " has been disconnected>", [&] { pty.reset(); });

    pty = std::make_unique<commtest::PtyPair>(app.home());
    ASSERT_TRUE(pty->Start());
    EXPECT_TRUE(connect());
}

// A modem line whose carrier drops: the port stays open, the host is gone.
TEST_F(RealHost, ModemCarrierGoesWhileTheFormIsUp)
{
    auto port = std::make_shared<commtest::FakePortState>();
    app->comm.SetSerialPortMaker([port] { return std::make_unique<commtest::FakeSerialPort>(port); });
    commtest::UseSerialDevice(*app, "/dev/ttyS0");  // the fake port stands in for it
    const mv::ConnectionSettings& cs = mv::RawComm(app->comm).connection;
    app->comm.Connect_Click();
    ASSERT_TRUE(commtest::PollUntil(*app, [&] { return app->comm.SerialPortOpen(); }, 3000));
    port->line.carrierKnown = true;
    port->line.carrier = true;
    app->comm.CheckSerialLine();
    port->input = ESC + "%k1U" + ESC + "%k0F/ENTRYBOX (20 20 20 name)\r\n/ENTRYBOX (20 60 20 city)\r\n" + ESC + "%kC";
    ASSERT_TRUE(commtest::PollUntil(
        *app, [&] { return forms().Life.PlexaInitialized() && ObjNamed(*app, "city") > 0; }, 10000));
    EXPECT_TRUE(app->host.download.HostFormsAppActive());

    LinkGoes("<" + cs.CommPort + " has lost the carrier>", [&] { port->line.carrier = false; });
}

// A forms application whose tty keeps XON/XOFF on (the default of every
// pty, which the shell behind telnetd has) sends a large form: 60 KB, then
// 220 KB, more than the terminal lets wait, so the terminal stops the host
// with DC3 while the form comes. Whichever window reads when the queue has
// drained sends the DC1: the host's value after the form arrives and is
// shown, the user's record reaches the host, and its ESC %kR closes the
// window. A host left stopped could send none of it.
TEST_F(RealHost, ALargeFormOverATtyWithXonXoffLeavesTheHostFreeToSend)
{
    if (!commtest::HaveTelnetDaemon()) GTEST_SKIP() << "socat or telnetd (inetutils-telnetd) is not installed";
    commtest::Peer daemon;
    ASSERT_EQ(commtest::ConnectToDaemon(app, daemon), "");
    ASSERT_TRUE(commtest::PollUntil(*app, [&] { return app->comm.ServerEchoes(); }, 5000)) << Screen();
    ASSERT_TRUE(commtest::PollUntil(*app, [&] { return app->comm.RemoteFlowControl(); }, 5000))
        << "the daemon did not ask for remote flow control";

    const std::string dir = records.path().toStdString();
    const std::string program = dir + "/bigform.sh";
    mvtest::WriteFileBytes(program,
                           "stty -echo\n"
                           "case \"$(stty -a)\" in *-ixon*) echo 'tty:ixon off' ;; *) echo 'tty:ixon on' ;; esac\n"
                           "printf '\\033%%k1U'\n"
                           "cat \"$1\"\n"
                           "printf 'name:%s\\r\\021' \"$2\"\n"
                           "read answer\n"
                           "printf '\\033%%k0U\\033%%kR'\n"
                           "stty echo\n"
                           "echo \"got:$answer\"\n");
    for (const std::size_t size : {60000u, 220000u}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        const std::string value = "Size" + std::to_string(size / 1000);
        std::string form = "/CAPTION (Order entry)\r\n/ENTRYBOX (20 20 20 name)\r\n/ENTRYBOX (20 60 20 city)\r\n";
        while (form.size() < size) form += "; a note the form's author left for the next one to read it, kept\r\n";
        mvtest::WriteFileBytes(dir + "/form.txt", ESC + "%k0F" + form + ESC + "%kC");
        const std::size_t shells = Count(Screen(), "tty:ixon on");

        app->comm.xmitchar("sh " + program + " " + dir + "/form.txt " + value + "\r", true);
        // The form comes in one burst, as between two heartbeats of a busy
        // program: more than the upper mark waits when the terminal reads.
        ASSERT_TRUE(commtest::RunUntil(
            [&] { return app->host.input.size() + app->comm.NetInBuf().size() > mv::HostInput::StopAbove; }, 10000))
            << Screen();
        ASSERT_TRUE(commtest::PollUntil(
            *app, [&] { return forms().Life.PlexaInitialized() && ObjNamed(*app, "city") > 0; }, 15000))
            << Screen();
        EXPECT_EQ(Count(Screen(), "tty:ixon on"), shells + 1) << "the host's tty does not keep XON/XOFF on";

        // The host's value after the form is shown in the focused box.
        mv::forms::RecordingFormsWindow::Control& box = forms().Model.Headless().controls[mv::forms::LiveControl::EntryBox0];
        ASSERT_TRUE(commtest::RunUntil([&] { return box.text == value; }, 10000))
            << "the host's value never came; the host was " << (app->host.input.XoffSent() ? "" : "not ")
            << "held by our DC3";
        EXPECT_FALSE(app->host.input.XoffSent());

        // The user adds to it and moves on: the record goes, the host ends
        // the form.
        box.text = value + "ok";
        forms().Input.EntryBox_KeyDown(0, Qt::Key_Tab, 0);
        ASSERT_TRUE(commtest::RunUntil([&] { return !forms().PlexaWindowActive(); }, 10000))
            << "the host's ESC %kR never came";
        EXPECT_TRUE(app->shell.HeadlessWindow.visible);
        EXPECT_TRUE(commtest::PollUntil(
            *app, [&] { return Screen().find("got:NAME:" + value + "ok") != std::string::npos; }, 10000))
            << Screen();
        EXPECT_FALSE(app->host.input.XoffSent());
    }
}

// The program ends without handing the form back while the link stays: the
// close is refused with the warning, and a close right after the warning's
// OK offers the hard reset that the warning names. After it the terminal is
// back, connected as its settings say.
TEST_F(RealHost, AnApplicationThatEndsWithoutHandingBackLeavesTheHardReset)
{
    if (!commtest::HaveTelnetDaemon()) GTEST_SKIP() << "socat or telnetd (inetutils-telnetd) is not installed";
    commtest::Peer daemon;
    ASSERT_EQ(commtest::ConnectToDaemon(app, daemon), "");
    ASSERT_TRUE(commtest::PollUntil(*app, [&] { return app->comm.ServerEchoes(); }, 5000)) << Screen();
    RunFormApp("leave");
    // The shell's prompt reaches the form (the program's DC1 before it is
    // no text).
    const auto prompted = [&] {
        const std::string& line = forms().Link.PendingHostLine();
        return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
    };
    ASSERT_TRUE(commtest::RunUntil(prompted, 5000)) << Screen();
    ASSERT_TRUE(app->host.download.HostFormsAppActive());
    ASSERT_TRUE(app->comm.TelnetConnected());

    // The settings name a second daemon, which the hard reset connects to.
    commtest::Peer next;
    const int nextPort = commtest::StartTelnetDaemon(next, true);
    ASSERT_NE(nextPort, 0);
    mv::RawComm(app->comm).connection.TelnetAddr[0] = "127.0.0.1:" + std::to_string(nextPort);
    ASSERT_EQ(app->settings.CreateSettingsFile(app->settings.DefaultSettingsFilePath()), 0);

    std::vector<std::string>& said = desktop().plainMessages;
    std::vector<std::string>& asked = desktop().questions;
    mv::WindowLife& life = forms().Life;
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "hard reset" : "stay");
        const std::size_t warnings = said.size();
        EXPECT_FALSE(life.CloseBox());
        ASSERT_EQ(said.size(), warnings + 1);
        EXPECT_EQ(said.back().rfind("Improper Exit Warning: ", 0), 0u);
        desktop().questionAnswer = yes;
        EXPECT_FALSE(life.CloseBox()) << "the window goes with the reset, not with this close";
        ASSERT_EQ(asked.size(), yes ? 2u : 1u);
        EXPECT_EQ(asked.back().rfind("Hard Reset: ", 0), 0u);
        EXPECT_EQ(said.size(), warnings + 1);
    }
    EXPECT_FALSE(forms().PlexaWindowActive());
    EXPECT_FALSE(life.Loaded());
    EXPECT_FALSE(app->host.download.HostFormsAppActive());
    EXPECT_TRUE(app->shell.HeadlessWindow.visible);
    EXPECT_TRUE(app->shell.HeartbeatEnabled());
    ASSERT_TRUE(commtest::PollUntil(*app, [&] { return app->comm.TelnetConnected(); }, 10000)) << Screen();
    EXPECT_TRUE(commtest::PollUntil(*app, [&] { return Screen().find("contacted>") != std::string::npos; }))
        << Screen();
}

} // namespace
} // namespace hostlinktest
