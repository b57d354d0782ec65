// The line width set by the host on a real X server (Xvfb): the window takes
// the width the screen allows and no more, also when the host's request
// arrives while the window is hidden (a command-line script runs), where
// the sizes asked for are not applied to the window's parts until it shows. The window runs in a child
// process (this executable again, on the xcb platform).

#include "support/TestApp.h"
#include "support/XvfbChild.h"

#include "comm/Transport.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The child: shows the main window, hides it, takes the host's ESC &w nX,
// shows it again, lets the window system settle and reports the window's
// width and place.
TEST(XvfbLineWidthChild, Window)
{
    const char* number = std::getenv("MORVEX_WIDTH_CHILD");
    if (!number) GTEST_SKIP() << "runs only as the child of the Xvfb line-width test";
    mvtest::TestApp app(60);
    mv::MV splash(*app, "");
    mv::Terminal* t = mvtest::ShowMainWindow(*app, splash);
    ASSERT_NE(t, nullptr);
    std::printf("READY %llu\n", static_cast<unsigned long long>(t->winId()));
    std::fflush(stdout);

    // While a command-line script runs, the window is hidden and the host
    // output goes on: the request arrives there.
    t->hide();
    QCoreApplication::processEvents();
    app->comm.AttachLink(std::unique_ptr<mv::Transport>(new mv::RecordingTransport()));
    app->comm.SetRemoteMode(true);
    app->comm.ReceiveFromLink(std::string("\x1b&w") + (std::string(number) == "-" ? "" : number) + "X");
    app->host.PollingCommBuffer();
    t->show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    const QRect frame = t->frameGeometry();
    std::printf("WINDOW %d %d %d %d\n", frame.x(), frame.width(), QGuiApplication::primaryScreen()->geometry().width(),
                app->mem.MaxDisplayWidth());
    std::printf("END\n");
    std::fflush(stdout);
}

TEST(XvfbLineWidth, TheWindowStaysOnTheScreen)
{
    if (std::getenv("MORVEX_WIDTH_CHILD")) GTEST_SKIP() << "the child runs only the window";
    struct Case {
        const char* number;  // "-": none
        int columns;
    };
    for (const Case& c : {Case{"132", 132}, Case{"500", 200}, Case{"-", 200}, Case{"80", 80}}) {
        SCOPED_TRACE(c.number);
        qputenv("MORVEX_WIDTH_CHILD", c.number);
        mvtest::XvfbChild x("XvfbLineWidthChild.*", "MORVEX_WIDTH_CHILD_RUN");
        qunsetenv("MORVEX_WIDTH_CHILD");
        if (!x.skip.empty()) GTEST_SKIP() << x.skip;
        ASSERT_TRUE(x.failure.empty()) << x.failure;
        ASSERT_TRUE(x.Finish(20000)) << x.out;
        const auto at = x.out.find("WINDOW ");
        ASSERT_NE(at, std::string::npos) << x.out;
        int left = 0, width = 0, screen = 0, columns = 0;
        ASSERT_EQ(std::sscanf(x.out.c_str() + at, "WINDOW %d %d %d %d", &left, &width, &screen, &columns), 4) << x.out;
        EXPECT_EQ(columns, c.columns);
        EXPECT_GE(left, 0);
        EXPECT_LE(left + width, screen) << x.out;
    }
}

} // namespace
