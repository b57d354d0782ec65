// The splash window and the main window in-process: the program's start, its
// main window four seconds later, and its end.
#include "support/TestApp.h"
#include "shell/Fonts.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QHostAddress>
#include <QLabel>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
