// Selection and the system clipboard on a real X server (Xvfb): a drag in
// the terminal window selects, Ctrl+C puts the text where xclip reads it,
// and text that xclip put on the clipboard is pasted with Ctrl+V. The window
// runs in a child process (this executable again, on the xcb platform).

#include "support/TestApp.h"
#include "support/XvfbChild.h"

#include "display/gui/TerminalView.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

TEST(XvfbClipboardChild, Window)
{
    if (!std::getenv("MORVEX_CLIP_CHILD")) GTEST_SKIP() << "runs only as the child of the Xvfb clipboard test";
    mvtest::TestApp app(200);
    mv::MV splash(*app, "");
    mv::Terminal* t = mvtest::ShowMainWindow(*app, splash);
    ASSERT_NE(t, nullptr);
    app->settings.SetHostCharacterSet("Latin1");
    app->comm.SetRemoteMode(false);
    app->host.input.AppendLocal("copy this text\r\nsecond line");
    app->host.PollingCommBuffer();
    t->activateWindow();
    QWidget* picture = t->view()->TerminalWindow();
    picture->setFocus();
    QCoreApplication::processEvents();
    const QPoint at = picture->mapTo(t, QPoint(0, 0));
    const mv::Rendering& r = app->render;
    std::printf("READY %llu %d %d %d %d %d %d\n", static_cast<unsigned long long>(t->winId()), at.x(), at.y(),
                r.TextOriginX(), r.TextOriginY(), r.CellWidth(), r.CellHeight());
    std::fflush(stdout);

    mvtest::WaitForMarkInMemory(app->mem, '#', 40000);
    for (int row = 0; row <= app->mem.LastRow() && row < 5; ++row)
        std::printf("LINE %d [%s]\n", row, app->mem.TextBuf1()[static_cast<std::size_t>(row)].c_str());
    std::printf("END\n");
    std::fflush(stdout);
}

TEST(XvfbClipboard, SelectCopyAndPasteWithOtherPrograms)
{
    if (std::getenv("MORVEX_CLIP_CHILD")) GTEST_SKIP() << "the child runs only the window";
    const QString xclip = QStandardPaths::findExecutable("xclip");
    if (xclip.isEmpty()) GTEST_SKIP() << "xclip is not installed";
    mvtest::XvfbChild x("XvfbClipboardChild.*", "MORVEX_CLIP_CHILD");
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    unsigned long long win = 0;
    int px = 0, py = 0, ox = 0, oy = 0, cw = 0, ch = 0;
    std::sscanf(x.readyLine.c_str(), "READY %llu %d %d %d %d %d %d", &win, &px, &py, &ox, &oy, &cw, &ch);
    const QString xdotool = x.xdotool;
    auto run = [&](const QString& program, const QStringList& args, const QByteArray& input = {}) {
        return x.run(program, args, input);
    };
    const QString w = QString::number(win);
    // The window-relative pixel of a cell: a fraction across column col of line L.
    auto cell = [&](int col, double frac, int line) {
        return QStringList{QString::number(px + ox + static_cast<int>((col + frac) * cw)),
                           QString::number(py + oy + line * ch + ch / 2)};
    };
    auto mouse = [&](const QStringList& xy, const QString& action) {
        run(xdotool, QStringList{"mousemove", "--window", w} + xy);
        QThread::msleep(60);
        if (!action.isEmpty()) run(xdotool, action.split(' '));
        QThread::msleep(60);
    };
    run(xdotool, {"windowactivate", "--sync", w});
    run(xdotool, {"windowfocus", "--sync", w});
    // Drag over "this" (columns 5 to 8) and copy.
    mouse(cell(5, 0.5, 0), "mousedown 1");
    mouse(cell(7, 0.5, 0), "");
    mouse(cell(8, 0.75, 0), "");
    mouse(cell(8, 0.75, 0), "mouseup 1");
    run(xdotool, {"key", "--delay", "60", "ctrl+c"});
    QThread::msleep(300);
    const QByteArray copied = run(xclip, {"-o", "-selection", "clipboard"});

    // Another program's text pasted after "second".
    run(xclip, {"-i", "-selection", "clipboard"}, QByteArray("PASTED"));
    QThread::msleep(300);
    mouse(cell(6, 0.1, 1), "click 1");
    run(xdotool, {"key", "--delay", "60", "ctrl+v"});
    QThread::msleep(300);
    run(xdotool, {"type", "--delay", "40", "#"});

    ASSERT_TRUE(x.Finish(60000)) << x.out;
    const std::string& out = x.out;

    EXPECT_EQ(copied.toStdString(), "this");
    ASSERT_NE(out.find("END"), std::string::npos) << out;
    EXPECT_NE(out.find("LINE 0 [copy this text]"), std::string::npos) << out;
    EXPECT_NE(out.find("LINE 1 [secondPASTED"), std::string::npos) << out;
}

} // namespace
