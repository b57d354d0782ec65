// The status bar at the window's bottom on a real X server (Xvfb): after the
// user makes the window small, the program shrinks the font and sizes the
// window for 24 lines, asking more than once before the window system
// answers; the status bar still lies whole inside the window. The window runs
// in a child process (this executable again, on the xcb platform).

#include "support/TestApp.h"
#include "support/XvfbChild.h"

#include "display/gui/TerminalView.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The child: shows the main window, waits for the parent to make it small,
// lets the window system settle and reports where the status bar ends and
// where the window does.
TEST(XvfbStatusBarChild, Window)
{
    if (!std::getenv("MORVEX_STATUSBAR_CHILD")) GTEST_SKIP() << "runs only as the child of the Xvfb status-bar test";
    mvtest::TestApp app(60);
    mv::MV splash(*app, "");
    mv::Terminal* t = mvtest::ShowMainWindow(*app, splash);
    ASSERT_NE(t, nullptr);
    mvtest::RunEventsUntil([] { return false; }, 500);
    std::printf("READY %llu %d\n", static_cast<unsigned long long>(t->winId()), t->height());
    std::fflush(stdout);

    mvtest::RunEventsUntil([&] { return t->width() == 700; }, 10000);
    mvtest::RunEventsUntil([] { return false; }, 1500);
    const mv::TerminalView* view = t->view();
    const mv::ControlRect& bar = app->render.TermStatusPanel();
    std::printf("BAR %d %d %d %d %d\n", t->width(), bar.Top + bar.Height, view->height(),
                view->mapTo(t, QPoint(0, view->height())).y(), t->height());
    std::printf("END\n");
    std::fflush(stdout);
}

TEST(XvfbStatusBar, StaysWholeInsideASmallWindow)
{
    if (std::getenv("MORVEX_STATUSBAR_CHILD")) GTEST_SKIP() << "the child runs only the window";
    mvtest::XvfbChild x("XvfbStatusBarChild.*", "MORVEX_STATUSBAR_CHILD");
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    x.xdo({"windowsize", x.winId, "700", "450"});
    ASSERT_TRUE(x.Finish(30000)) << x.out;
    const auto at = x.out.find("BAR ");
    ASSERT_NE(at, std::string::npos) << x.out;
    int width = 0, barBottom = 0, viewHeight = 0, viewBottom = 0, windowHeight = 0;
    ASSERT_EQ(std::sscanf(x.out.c_str() + at, "BAR %d %d %d %d %d", &width, &barBottom, &viewHeight, &viewBottom,
                          &windowHeight),
              5)
        << x.out;
    EXPECT_EQ(width, 700) << x.out;
    // The bar ends at the view's bottom, and the view at the window's.
    EXPECT_EQ(barBottom, viewHeight) << x.out;
    EXPECT_LE(viewBottom, windowHeight) << x.out;
}

} // namespace
