// SIGTERM, SIGHUP and SIGINT reach the event loop as a call, not as the end of the process.
#include "support/TestApp.h"
#include "platform/gui/PlatformGui.h"
#include "shell/gui/DisplayErrorForm.h"
#include "shell/gui/ExitSignals.h"
#include "shell/gui/MV.h"
#include "comm/Transport.h"

#include <QApplication>
#include <QTimer>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Lets events run until done() or two seconds have passed.
template <typename F>
bool RunUntil(F done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(ExitSignals, TerminationHangUpAndInterruptArriveInTheEventLoop)
{
    std::vector<int> received;
    {
        mv::ExitSignals handlers([&](int s) { received.push_back(s); });
        ASSERT_TRUE(handlers.installed());
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGHUP), 0);
        ASSERT_EQ(::raise(SIGINT), 0);  // Ctrl+C in the shell that started the program
        EXPECT_TRUE(received.empty()) << "nothing runs inside the handler";
        ASSERT_TRUE(RunUntil([&] { return received.size() == 3; }));
        EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));

        // A second instance does not take the signals from the first.
        mv::ExitSignals second([](int) {});
        EXPECT_FALSE(second.installed());
    }
    // The previous handlers are back.
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction now {};
        ::sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
    }
}

// Held once the exit has begun, a signal is dropped, and the handler stays
// when the instance goes: a signal while the program's last objects go does
// not end it by the signal. The signals are raised in a child process (the
// test program started again for this test alone): were they not held, the
// child would end, not the whole test run. Its exit status says which check
// failed.
TEST(ExitSignals, HeldForTheExitASignalIsDroppedToTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        std::vector<int> received;
        {
            mv::ExitSignals handlers([&](int s) { received.push_back(s); });
            if (!handlers.installed()) std::_Exit(2);
            handlers.HoldUntilExit();
            ::raise(SIGTERM);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
            struct sigaction now {};
            ::sigaction(signal, nullptr, &now);
            if (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN) std::_Exit(3);
            ::raise(signal);  // this process goes on
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!received.empty()) std::_Exit(4);
        // Later instances take the signals again.
        {
            mv::ExitSignals again([&](int s) { received.push_back(s); });
            if (!again.installed()) std::_Exit(5);
            ::raise(SIGINT);
            if (!RunUntil([&] { return !received.empty(); })) std::_Exit(6);
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// nohup starts a program with SIGHUP ignored, a shell's background job has
// SIGINT ignored: such a signal stays ignored, the others end the program.
TEST(ExitSignals, ASignalIgnoredWhenTheProgramStartedStaysIgnored)
{
    for (int ignored : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(ignored);
        ASSERT_NE(::signal(ignored, SIG_IGN), SIG_ERR);
        std::vector<int> received;
        {
            mv::ExitSignals handlers([&](int s) { received.push_back(s); });
            ASSERT_TRUE(handlers.installed());
            struct sigaction now {};
            ::sigaction(ignored, nullptr, &now);
            EXPECT_EQ(now.sa_handler, SIG_IGN);
            ASSERT_EQ(::raise(ignored), 0);  // nothing happens
            const int other = ignored == SIGTERM ? SIGINT : SIGTERM;
            ASSERT_EQ(::raise(other), 0);
            ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
            QCoreApplication::processEvents();
            EXPECT_EQ(received, std::vector<int>{other});
        }
        struct sigaction after {};
        ::sigaction(ignored, nullptr, &after);
        EXPECT_EQ(after.sa_handler, SIG_IGN) << "still ignored when the handlers are gone";
        ::signal(ignored, SIG_DFL);
    }
}

TEST(ExitSignals, ASignalTakesTheNormalWayOut)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        mvtest::TestApp app(50);
        int exitStatus = -1;
        {
            mv::MV splash(*app, "");
            splash.EndProgram = [&](int status) { exitStatus = status; };
            ASSERT_TRUE(splash.Form_Load());
            mv::ExitSignals handlers([&](int) { splash.Form_Unload(); });
            ASSERT_EQ(::raise(signal), 0);
            ASSERT_TRUE(RunUntil([&] { return exitStatus == 0; }));
            EXPECT_TRUE(app->shell.MainUnloadStarted()) << "the settings were saved by the unload step";
            EXPECT_TRUE(app->shell.ShutDownDone());
        }
        EXPECT_TRUE(std::filesystem::is_empty(app.home() + "/temp")) << "no temporary file left behind";
    }
}

TEST(ExitSignals, ASettingsFileThatCannotBeWrittenIsReportedWithoutWaiting)
{
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        mvtest::TestApp app(50);
        int exitStatus = -1;
        mv::MV splash(*app, "");
        splash.EndProgram = [&](int status) { exitStatus = status; };
        ASSERT_TRUE(splash.Form_Load());
        mv::InstallDesktopPlatform(*app);
        // The settings file has become a folder: saving it fails.
        const std::string settings = app->settings.SettingsFileName();
        std::filesystem::remove(settings);
        std::filesystem::create_directory(settings);

        // An error window would wait for someone to close it; this one does,
        // and counts it.
        int windowsClosed = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* form = qobject_cast<mv::DisplayErrorForm*>(QApplication::activeModalWidget())) {
                ++windowsClosed;
                form->reject();
            }
        });
        closer.start(20);

        mv::ExitSignals handlers([&](int) { splash.ExitOnSignal(); });
        testing::internal::CaptureStderr();
        ASSERT_EQ(::raise(signal), 0);
        const bool ended = RunUntil([&] { return exitStatus == 0; });
        const std::string written = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ended);
        EXPECT_EQ(windowsClosed, 0) << "no window was shown";
        EXPECT_FALSE(app->shell.Errors().ErrorWindowUp());
        EXPECT_TRUE(app->shell.ShutDownDone());
        EXPECT_NE(written.find("Morvex Error: Cannot access path or file. [  75:   CreateSettingsFile,  " +
                               settings + " ]"),
                  std::string::npos)
            << written;
        EXPECT_TRUE(std::filesystem::is_directory(settings));
    }
}

TEST(ExitSignals, ASignalEndsTheProgramWhileAHostFormsApplicationRuns)
{
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        mvtest::TestApp app(50);
        int exitStatus = -1;
        mv::MV splash(*app, "");
        splash.EndProgram = [&](int status) { exitStatus = status; };
        ASSERT_TRUE(splash.Form_Load());
        const std::string settings = app->settings.SettingsFileName();
        std::filesystem::remove(settings);
        // A host forms application runs over an open link, its form is up.
        app->comm.AttachLink(std::make_unique<mv::RecordingTransport>());
        app->host.download.SetHostFormsAppActive(true);
        app->forms.PlexaShow();
        ASSERT_TRUE(RunUntil([&] { return app->forms.Life.PlexaInitialized(); }));
        ASSERT_TRUE(app->host.download.HostFormsAppActive());

        mv::ExitSignals handlers([&](int) { splash.ExitOnSignal(); });
        ASSERT_EQ(::raise(signal), 0);
        ASSERT_TRUE(RunUntil([&] { return exitStatus == 0; }));
        // No warning waits for a user; the settings were saved on the way out.
        const mv::RecordingDesktop& desktop = app->platform.Headless();
        EXPECT_TRUE(desktop.plainMessages.empty());
        EXPECT_TRUE(desktop.messages.empty());
        EXPECT_TRUE(app->shell.MainUnloadStarted());
        EXPECT_TRUE(app->shell.ShutDownDone());
        EXPECT_TRUE(std::filesystem::exists(settings));
    }
}
