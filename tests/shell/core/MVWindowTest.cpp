// The splash window and the main window in-process: the program's start, its
// main window four seconds later, and its end.
#include "support/TestApp.h"
#include "shell/Fonts.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(MVWindow, StartsShowsTheMainWindowAndEndsCleanly)
{
    mvtest::TestApp app(50);
    int exitStatus = -1;
    {
        mv::MV splash(*app, "");
        splash.EndProgram = [&](int status) { exitStatus = status; };
        ASSERT_TRUE(splash.Form_Load());

        for (const char* sub : {"fonts", "temp", "config", "cache"})
            EXPECT_TRUE(fs::is_directory(app.home() + "/" + sub)) << sub;
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(mv::TerminalFontRegistered(mv::TerminalFontPath(app.home(), i))) << i;
        EXPECT_TRUE(splash.isVisible());
        EXPECT_EQ(splash.ScriptLabel->text(), "");
        ASSERT_NE(splash.terminal(), nullptr);
        EXPECT_FALSE(splash.terminal()->isVisible()) << "loaded, not shown";
        EXPECT_TRUE(app->shell.PictureInterval.isActive());
        EXPECT_EQ(app->shell.PictureInterval.interval(), 4000);

        // Four seconds later (the timer's event, fired here at once).
        app->shell.PictureInterval.stop();
        app->shell.PictureInterval_Timer();
        EXPECT_TRUE(splash.terminal()->isVisible());
        EXPECT_FALSE(splash.isVisible()) << "the main window's activation hides the splash";

        // Closing the main window is the program's end.
        EXPECT_TRUE(splash.terminal()->close());
        EXPECT_EQ(exitStatus, 0);
        EXPECT_FALSE(splash.terminal()->isVisible());
        for (int i = 0; i < 10; ++i)
            EXPECT_FALSE(mv::TerminalFontRegistered(mv::TerminalFontPath(app.home(), i))) << i;
    }
    EXPECT_TRUE(fs::is_empty(app.home() + "/temp")) << "no temporary file left behind";
    EXPECT_TRUE(app->platform.errorWindows.empty());
}

TEST(MVWindow, AFontThatCannotBeRegisteredEndsTheProgram)
{
    mvtest::TestApp app(50);
    // The program folder's third font is not a font.
    app->shell.Files().MakeProgramFolders();
    ASSERT_EQ(mv::InstallProgramFonts(app.home()), 0);
    mvtest::WriteFileBytes(mv::TerminalFontPath(app.home(), 2), "this is not a font\n");

    int exitStatus = -1;
    mv::MV splash(*app, "");
    splash.EndProgram = [&](int status) { exitStatus = status; };
    EXPECT_FALSE(splash.Form_Load());

    ASSERT_EQ(app->platform.errorWindows.size(), 1u);
    EXPECT_EQ(app->platform.errorWindows[0].caption, "Morvex Error");
    EXPECT_EQ(app->platform.errorWindows[0].message.rfind("Morvex fonts are not installed.", 0), 0u);
    EXPECT_EQ(app->platform.errorWindows[0].line, "");
    EXPECT_TRUE(mv::TerminalFontRegistered(mv::TerminalFontPath(app.home(), 0)));
    EXPECT_TRUE(mv::TerminalFontRegistered(mv::TerminalFontPath(app.home(), 1)));
    for (int i = 2; i < 10; ++i)
        EXPECT_FALSE(mv::TerminalFontRegistered(mv::TerminalFontPath(app.home(), i))) << i;
    EXPECT_EQ(splash.terminal(), nullptr) << "nothing further of start-up ran";
    EXPECT_EQ(exitStatus, -1) << "and none of the shutdown";
    mv::ReleaseFonts(app.home());
}

TEST(MVWindow, SplashShowsTheScriptsProgress)
{
    mvtest::TestApp app(50);
    const std::string script = app.home() + "/s.mvt";
    mvtest::WriteFileBytes(script, "ADDR host:2000\r\n");
    mv::MV splash(*app, script);
    splash.EndProgram = [](int) {};
    ASSERT_TRUE(splash.Form_Load());
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.ScriptLabel->text(), "Executing Script");
    EXPECT_FALSE(app->shell.PictureInterval.isActive()) << "the script runner enables it";
    app->shell.SetScriptLabel("Connecting to host");
    EXPECT_EQ(splash.ScriptLabel->text(), "Connecting to host");
    splash.Form_Unload();
}

namespace {
struct ShowCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show) ++count;
        return false;
    }
};
} // namespace

TEST(MVWindow, AScriptThatConnectsWhileTheMainWindowLoadsLeavesNoSplashBehind)
{
    // A host on loopback answers at once: the script's connection is made
    // while the main window's load lets events run, and its end shows the
    // main window before start-up has finished.
    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
    mvtest::TestApp app(50);
    app->comm.SetLinkOpener(nullptr);  // the real Telnet link
    const std::string script = app.home() + "/s.mvt";
    mvtest::WriteFileBytes(script, "ADDR 127.0.0.1:" + std::to_string(host.serverPort()) + "\r\n");
    mv::MV splash(*app, script);
    splash.EndProgram = [](int) {};
    ShowCounter shows;
    splash.installEventFilter(&shows);
    ASSERT_TRUE(splash.Form_Load());
    ASSERT_TRUE(QTest::qWaitFor([&] { return splash.terminal()->isVisible(); }, 5000));
    QTest::qWait(50);
    EXPECT_FALSE(splash.isVisible()) << "the splash window does not come back over the main window";
    EXPECT_TRUE(splash.terminal()->isVisible());
    EXPECT_EQ(shows.count, 0) << "nor does it flash up before it";
    EXPECT_TRUE(splash.MVIntro->pixmap().isNull()) << "its picture was never drawn";
    splash.Form_Unload();
}

namespace {

// A host on loopback that greets with a form the moment it accepts the
// connection, in a thread of its own: the bytes are on their way before the
// program's event loop has turned once.
class GreetingHost {
public:
    explicit GreetingHost(std::string greeting) : greeting_(std::move(greeting))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            peer_ = ::accept(listener_, nullptr, nullptr);
            if (peer_ >= 0) (void)!::write(peer_, greeting_.data(), greeting_.size());
        });
    }
    ~GreetingHost()
    {
        ::shutdown(listener_, SHUT_RDWR);  // an accept still waiting returns
        if (thread_.joinable()) thread_.join();
        if (peer_ >= 0) ::close(peer_);
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    std::string greeting_;
    int listener_ = -1, peer_ = -1, port_ = 0;
    std::thread thread_;
};

QWidget* ShownFormsWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "Plexa" && w->isVisible()) return w;
    return nullptr;
}

} // namespace

// A host application that greets with a form as it accepts the connection:
// the form comes while the main window's load lets events run, before
// start-up has finished. The forms window shows it with the values that
// followed it, the start-up window gives way to it, and nothing puts the
// main window over it (the splash's timer without a script); the program
// can be left once the application has ended.
TEST(MVWindow, AFormSentAsTheHostAcceptsTheConnectionIsShown)
{
    const std::string ESC = "\x1b";
    for (bool byScript : {true, false}) {
        SCOPED_TRACE(byScript ? "a script's ADDR" : "the stored settings' host");
        GreetingHost host(ESC + "%k1U" + ESC + "%kF/BACKGROUND (WIDTH 400 HEIGHT 300)\r\n/CAPTION (Greeting)\r\n" +
                          "/ENTRYBOX (100 100 30 name)\r\n" + ESC + "%kCname:hello\r");
        ASSERT_NE(host.port(), 0);
        const std::string address = "127.0.0.1:" + std::to_string(host.port());
        mvtest::TestApp app(50);
        app->comm.SetLinkOpener(nullptr);  // the real Telnet link
        std::string script;
        if (byScript) {
            script = app.home() + "/s.mvt";
            mvtest::WriteFileBytes(script, "ADDR " + address + "\r\n");
        } else {
            fs::create_directories(app.home() + "/config");
            mvtest::WriteFileBytes(app.home() + "/config/default.mvd",
                                   std::string(498, '*') + "\r\nConnect Type = 1\r\nNetwork Type = 1\r\nTelnetAddr1 = " +
                                       address + "\r\n");
        }
        int exitStatus = -1;
        {
            mv::MV splash(*app, script);
            splash.EndProgram = [&](int status) { exitStatus = status; };
            ASSERT_TRUE(splash.Form_Load());
            ASSERT_TRUE(QTest::qWaitFor([&] { return ShownFormsWindow() && app->host.input.empty(); }, 10000))
                << "forms window " << app->forms.PlexaWindowActive() << ", main window "
                << splash.terminal()->isVisible() << ", splash " << splash.isVisible();
            QTest::qWait(50);
            EXPECT_EQ(ShownFormsWindow()->windowTitle(), "Greeting");
            ASSERT_NE(app->forms.Model.CursorAt(1), nullptr);
            EXPECT_EQ(app->forms.Model.CursorAt(1)->Text, "hello");
            EXPECT_FALSE(splash.isVisible()) << "the start-up window gives way to the form";
            EXPECT_FALSE(splash.terminal()->isVisible());
            EXPECT_FALSE(app->shell.PictureIntervalEnabled()) << "its timer would show the main window over the form";

            app->host.download.SetHostFormsAppActive(false);  // ESC %k0U
            QTest::keyClick(&splash, Qt::Key_Escape);
            EXPECT_EQ(exitStatus, 0);
        }
    }
}

// The main window's load lets events run (the connection may be open by
// then): the forms window exists already, hidden, for a form the host
// greets with to be shown in.
TEST(MVWindow, TheFormsWindowIsMadeBeforeTheMainWindowsLoadLetsEventsRun)
{
    mvtest::TestApp app(50);
    mv::MV splash(*app, "");
    splash.EndProgram = [](int) {};
    int turnsInLoad = 0, turnsWithAFormsWindow = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!app->shell.LoadRunning()) return;
        ++turnsInLoad;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "Plexa") {
                ++turnsWithAFormsWindow;
                break;
            }
    });
    watch.start(0);
    ASSERT_TRUE(splash.Form_Load());
    watch.stop();
    ASSERT_GT(turnsInLoad, 0) << "the load let no events run";
    EXPECT_EQ(turnsWithAFormsWindow, turnsInLoad);
    splash.Form_Unload();
}

TEST(MVWindow, TitlePictureHasItsSize)
{
    // The splash window shows the picture at 502 x 316 pixels, filling its
    // client area.
    mvtest::TestApp app(50);
    mv::MV splash(*app, "");
    splash.EndProgram = [](int) {};
    ASSERT_TRUE(splash.Form_Load());
    const QPixmap shown = splash.MVIntro->pixmap();
    EXPECT_EQ(shown.size(), QSize(502, 316));
    EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_RGB888),
              mv::MV::TitlePicture().convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(splash.MVIntro->geometry(), QRect(0, 0, 502, 316));
    EXPECT_EQ(splash.size(), QSize(502, 316));
    EXPECT_EQ(mv::MV::TitlePicture().depth(), 24);
    splash.Form_Unload();
}

// The title picture is given back while the splash window is hidden and
// drawn again when it shows.
TEST(MVWindow, TheTitlePictureIsHeldOnlyWhileTheSplashIsUp)
{
    mvtest::TestApp app(50);
    mv::MV splash(*app, "");
    splash.EndProgram = [](int) {};
    ASSERT_TRUE(splash.Form_Load());
    EXPECT_TRUE(splash.isVisible());
    EXPECT_FALSE(splash.MVIntro->pixmap().isNull());
    app->shell.ShowSplash(false);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_TRUE(splash.MVIntro->pixmap().isNull());
    app->shell.ShowSplash(true);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.MVIntro->pixmap().toImage().convertToFormat(QImage::Format_RGB888),
              mv::MV::TitlePicture().convertToFormat(QImage::Format_RGB888));
    splash.Form_Unload();
}

// Every way out passes the main window's unload: while the host's forms
// application runs it refuses, and the program goes on as it was; once the
// application has ended, the same key ends the program with the settings
// saved.
TEST(MVWindow, EscOrTheCloseBoxWhileTheHostsFormsApplicationRunsLeavesTheProgramRunning)
{
    for (bool useEsc : {true, false}) {
        SCOPED_TRACE(useEsc ? "Esc" : "close box");
        mvtest::TestApp app(50);
        int exitStatus = -1;
        mv::MV splash(*app, "");
        splash.EndProgram = [&](int status) { exitStatus = status; };
        ASSERT_TRUE(splash.Form_Load());
        ASSERT_TRUE(splash.isVisible());
        const std::string settings = app->shell.Files().ProgramPath("config/default.mvd");
        ASSERT_TRUE(fs::remove(settings)) << "written by the load";
        const std::string copy = app->host.download.PXTempFileName();
        ASSERT_TRUE(fs::exists(copy));
        app->host.download.SetHostFormsAppActive(true);  // ESC %k1U
        const auto leave = [&] {
            if (useEsc) QTest::keyClick(&splash, Qt::Key_Escape);
            else splash.close();
        };

        leave();
        EXPECT_EQ(exitStatus, -1) << "the program goes on";
        EXPECT_TRUE(splash.isVisible());
        EXPECT_FALSE(app->shell.MainUnloadStarted());
        EXPECT_FALSE(app->shell.ShutDownDone());
        EXPECT_TRUE(app->shell.HeartbeatEnabled());
        EXPECT_TRUE(fs::exists(copy)) << "the temporary files stay";
        EXPECT_FALSE(fs::exists(settings));
        const std::vector<std::string>& shown = app->platform.Headless().plainMessages;
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind("Improper Exit Warning: ", 0), 0u) << shown[0];

        app->host.download.SetHostFormsAppActive(false);  // ESC %k0U
        leave();
        EXPECT_EQ(exitStatus, 0);
        EXPECT_FALSE(splash.isVisible());
        EXPECT_TRUE(app->shell.ShutDownDone());
        EXPECT_TRUE(fs::exists(settings)) << "the settings were saved on the way out";
        EXPECT_FALSE(fs::exists(copy));
    }
}

// Given while the program's own work lets events run (a script's wait, a
// print job between its pages), Esc or the close box waits for that work to
// return: nothing of the exit runs inside it. Then the program ends the
// normal way.
TEST(MVWindow, EscOrTheCloseBoxDuringWorkThatLetsEventsRunWaitsForItToReturn)
{
    for (bool useEsc : {true, false}) {
        SCOPED_TRACE(useEsc ? "Esc" : "close box");
        mvtest::TestApp app(50);
        int exitStatus = -1;
        mv::MV splash(*app, "");
        splash.EndProgram = [&](int status) { exitStatus = status; };
        ASSERT_TRUE(splash.Form_Load());
        bool given = false, endedInside = false, shutDownInside = false;
        QTimer::singleShot(0, &splash, [&] {
            if (useEsc) QTest::keyClick(&splash, Qt::Key_Escape);
            else splash.close();
            given = true;
            endedInside = exitStatus != -1;
            shutDownInside = app->shell.ShutDownDone() || app->shell.MainUnloadStarted();
        });
        app->platform.WaitWithEvents(0.2);
        ASSERT_TRUE(given) << "the wait let events run";
        EXPECT_FALSE(endedInside) << "the program ended inside the work";
        EXPECT_FALSE(shutDownInside) << "the exit ran inside the work";
        ASSERT_TRUE(QTest::qWaitFor([&] { return exitStatus == 0; }, 5000)) << "the exit waits for ever";
        EXPECT_TRUE(app->shell.ShutDownDone());
        EXPECT_TRUE(app->shell.MainUnloadStarted()) << "the main window's unload ran";
        EXPECT_TRUE(fs::exists(app.home() + "/config/default.mvd")) << "settings saved";
    }
}

TEST(MVWindow, EscOrTheCloseBoxEndsTheProgramTheNormalWay)
{
    for (bool useEsc : {true, false}) {
        mvtest::TestApp app(50);
        const std::string script = app.home() + "/s.mvt";
        // A script that waits for the host, which never answers.
        mvtest::WriteFileBytes(script, "ADDR host:2000\r\nWAIT never\r\n");
        int exitStatus = -1;
        {
            mv::MV splash(*app, script);
            splash.EndProgram = [&](int status) { exitStatus = status; };
            ASSERT_TRUE(splash.Form_Load());
            ASSERT_TRUE(splash.isVisible());
            EXPECT_TRUE(splash.windowFlags() & Qt::WindowCloseButtonHint);
            if (useEsc)
                QTest::keyClick(&splash, Qt::Key_Escape);
            else
                splash.close();
            EXPECT_EQ(exitStatus, 0) << useEsc;
            EXPECT_FALSE(splash.isVisible());
            EXPECT_TRUE(app->shell.ShutDownDone());
            EXPECT_TRUE(app->shell.MainUnloadStarted()) << "the main window's unload ran";
        }
        EXPECT_TRUE(fs::exists(app.home() + "/config/default.mvd")) << "settings saved";
        EXPECT_TRUE(fs::is_empty(app.home() + "/temp")) << "no temporary file left behind";
    }
}
