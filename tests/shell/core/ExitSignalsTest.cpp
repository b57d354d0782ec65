// SIGTERM and SIGHUP reach the event loop as a call, not as the end of the process.
#include "support/TestApp.h"
#include "shell/gui/ExitSignals.h"
#include "shell/gui/MV.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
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

TEST(ExitSignals, TerminationAndHangUpArriveInTheEventLoop)
{
    std::vector<int> received;
    {
        mv::ExitSignals handlers([&](int s) { received.push_back(s); });
        ASSERT_TRUE(handlers.installed());
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGHUP), 0);
        EXPECT_TRUE(received.empty()) << "nothing runs inside the handler";
        ASSERT_TRUE(RunUntil([&] { return received.size() == 2; }));
        EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGHUP}));

        // A second instance does not take the signals from the first.
        mv::ExitSignals second([](int) {});
        EXPECT_FALSE(second.installed());
    }
    // The previous handlers are back.
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(ExitSignals, ASignalTakesTheNormalWayOut)
{
    mvtest::TestApp app(50);
    int exitStatus = -1;
    {
        mv::MV splash(*app, "");
        splash.EndProgram = [&](int status) { exitStatus = status; };
        ASSERT_TRUE(splash.Form_Load());
        mv::ExitSignals handlers([&](int) { splash.Form_Unload(); });
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_TRUE(RunUntil([&] { return exitStatus == 0; }));
        EXPECT_TRUE(app->shell.MainUnloadStarted) << "the settings were saved by the unload step";
        EXPECT_TRUE(app->shell.ShutDownDone);
    }
    EXPECT_TRUE(std::filesystem::is_empty(app.home() + "/temp")) << "no temporary file left behind";
}
