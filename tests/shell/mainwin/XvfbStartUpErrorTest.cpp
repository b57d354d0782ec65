// An error at start-up on a real X server (Xvfb, no window manager): a
// damaged settings file makes the load report error 75 while no window is
// up yet. The error window stands in front of the splash, then of the main
// window that comes up over the splash, then of the forms window; the
// screen's pixels inside it are its own colour each time. Pictures of each
// step are kept in the build folder (test-artefacts/start-up-error).

#include "support/TestApp.h"
#include "support/XvfbChild.h"

#include "harness/Replay.h"
#include "platform/gui/PlatformGui.h"
#include "shell/gui/DisplayErrorForm.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

namespace {

mv::DisplayErrorForm* ShownErrorWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<mv::DisplayErrorForm*>(w); form && form->isVisible()) return form;
    return nullptr;
}

// The child waits for the parent's go for each step: a file of that name.
bool WaitForStep(const QString& dir, const char* step)
{
    return mvtest::RunEventsUntil([&] { return QFile::exists(dir + "/" + step); }, 60000);
}

TEST(XvfbStartUpErrorChild, Windows)
{
    const char* dirEnv = std::getenv("MORVEX_STARTERR_DIR");
    if (!std::getenv("MORVEX_STARTERR_CHILD") || !dirEnv) GTEST_SKIP() << "runs only as the child of the Xvfb test";
    const QString dir = QString::fromLocal8Bit(dirEnv);
    mvtest::TestApp app(60);
    app->shell.Files().MakeProgramFolders();
    // 4,000 random bytes as the settings file.
    std::mt19937 random(75);
    std::string noise(4000, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    const std::string settings = app->settings.DefaultSettingsFilePath();
    mvtest::WriteFileBytes(settings, noise);
    mv::InstallDesktopPlatform(*app);

    mv::MV splash(*app, "");
    splash.EndProgram = [](int) {};
    ASSERT_TRUE(splash.Form_Load());
    mv::DisplayErrorForm* form = nullptr;
    ASSERT_TRUE(mvtest::RunEventsUntil([&] { return (form = ShownErrorWindow()) && splash.isVisible(); }, 10000));
    const QPoint at = form->mapToGlobal(QPoint(0, 0));
    std::printf("READY %llu %d %d %d %d %llu\n", static_cast<unsigned long long>(form->winId()), at.x(), at.y(),
                form->width(), form->height(), static_cast<unsigned long long>(splash.winId()));
    std::printf("MESSAGE %s %s\n", form->MsgLabel->text().toStdString().c_str(),
                form->NumLabel->text().toStdString().c_str());
    std::fflush(stdout);

    // The splash's four seconds are over: the main window comes up.
    ASSERT_TRUE(WaitForStep(dir, "main"));
    app->shell.PictureInterval.stop();
    app->shell.PictureInterval_Timer();
    mv::Terminal* t = splash.terminal();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(mvtest::RunEventsUntil([&] { return t->isVisible() && !splash.isVisible(); }, 5000))
        << "the main window did not take the splash's place";
    std::printf("MAIN %llu %d\n", static_cast<unsigned long long>(t->winId()), ShownErrorWindow() == form ? 1 : 0);
    std::fflush(stdout);

    // The host downloads a form: the forms window comes up over the main one.
    ASSERT_TRUE(WaitForStep(dir, "forms"));
    mv::FeedHostBytes(*app,
                      "\x1b%k0F/CAPTION (Parts)\r\n/BACKGROUND (WIDTH 800 HEIGHT 600 FILL 90 90 85)\r\n\x1b%kC",
                      0, true);
    EXPECT_TRUE(mvtest::RunEventsUntil([&] { return app->forms.PlexaWindowActive(); }, 10000))
        << "the forms window did not come up";
    QWidget* forms = nullptr;
    EXPECT_TRUE(mvtest::RunEventsUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != form && w != t && w != &splash && w->isWindow()) forms = w;
            return forms != nullptr;
        },
        10000));
    std::printf("FORMS %llu %d\n", forms ? static_cast<unsigned long long>(forms->winId()) : 0ULL,
                ShownErrorWindow() == form ? 1 : 0);
    std::fflush(stdout);

    ASSERT_TRUE(WaitForStep(dir, "end"));
    form->reject();
    std::printf("END %d\n", mvtest::ReadFileBytes(settings) == noise ? 1 : 0);
    std::fflush(stdout);
}

TEST(XvfbStartUpError, TheErrorWindowStandsInFrontOfEachWindowInTurn)
{
    if (std::getenv("MORVEX_STARTERR_CHILD")) GTEST_SKIP() << "the child runs only the windows";
    const QString dir = QString(MORVEX_BUILD_DIR) + "/test-artefacts/start-up-error";
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    qputenv("MORVEX_STARTERR_DIR", dir.toLocal8Bit());
    const QString import = QStandardPaths::findExecutable("import");
    if (import.isEmpty()) GTEST_SKIP() << "ImageMagick's import is not installed";
    mvtest::XvfbChild x("XvfbStartUpErrorChild.*", "MORVEX_STARTERR_CHILD");
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;

    unsigned long long errorId = 0, splashId = 0;
    int ex = 0, ey = 0, ew = 0, eh = 0;
    ASSERT_EQ(std::sscanf(x.readyLine.c_str(), "READY %llu %d %d %d %d %llu", &errorId, &ex, &ey, &ew, &eh, &splashId),
              6)
        << x.readyLine;
    // A point of the error window's own background, left of and below its texts.
    const QString probe = QString("1x1+%1+%2").arg(ex + 4).arg(ey + eh - 4);
    auto colourAtProbe = [&] {
        return QString::fromLatin1(x.run(import, {"-window", "root", "-crop", probe, "-depth", "8", "txt:-"}))
            .section('#', -1)
            .left(6)
            .toUpper();
    };
    // The screen shows the error window there (within a bounded wait for
    // the window system), and a picture of the screen is kept.
    auto inFront = [&](const char* step) {
        QElapsedTimer clock;
        clock.start();
        QString colour;
        while ((colour = colourAtProbe()) != "FFE0C0" && clock.elapsed() < 5000) QThread::msleep(100);
        x.run(import, {"-window", "root", dir + "/" + step + ".png"});
        return colour.toStdString();
    };
    auto go = [&](const char* step) {
        QFile f(dir + "/" + step);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    EXPECT_EQ(x.WaitForLine("MESSAGE", 30000).rfind("Cannot access path or file. [  75:   CreateSettingsFile,  ", 0), 0u)
        << x.out;
    EXPECT_EQ(inFront("splash"), "FFE0C0") << "the error window stands in front of the splash";

    go("main");
    const std::string main = x.WaitForLine("MAIN", 30000);
    ASSERT_FALSE(main.empty()) << x.out;
    EXPECT_EQ(main.substr(main.find(' ') + 1), "1") << "the error window is still up";
    EXPECT_EQ(inFront("main"), "FFE0C0") << "the error window stands in front of the main window";

    go("forms");
    const std::string forms = x.WaitForLine("FORMS", 30000);
    ASSERT_FALSE(forms.empty()) << x.out;
    EXPECT_NE(forms.substr(0, forms.find(' ')), "0") << "the forms window came up";
    EXPECT_EQ(inFront("forms"), "FFE0C0") << "the error window stands in front of the forms window";

    go("end");
    ASSERT_TRUE(x.Finish(30000)) << x.out;
    // The child's own checks hold (each of its waits ended on its condition).
    EXPECT_EQ(x.child.exitStatus(), QProcess::NormalExit) << x.out;
    EXPECT_EQ(x.child.exitCode(), 0) << x.out;
    EXPECT_EQ(x.Line("END"), "1") << "the damaged settings file is left as it was";
}

} // namespace
