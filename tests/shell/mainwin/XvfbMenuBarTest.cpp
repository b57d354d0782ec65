// The main window's menu bar on a real X server (Xvfb), typed into with
// xdotool over a Telnet link to a peer on 127.0.0.1: a press and release of
// Alt alone leaves the keyboard with the terminal, so what is typed next
// reaches the host whole; Alt with a menu's underlined letter still opens
// that menu, and F10, while the function keys leave it alone, opens the
// first. The window runs in a child process (this executable again, on the
// xcb platform); the parent starts the server, types and reads the report.

#include "support/TestApp.h"
#include "support/XvfbChild.h"

#include "display/gui/TerminalView.h"
#include "keyboard/FunctionKeys.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// The child: the main window connected over Telnet to a peer inside this
// process. It reports each menu of the menu bar as it opens and closes
// ("OPEN_<title> 1", "CLOSED_<title> 1"), and the bytes the peer received
// once a '#' has come (or 60 s pass).
TEST(XvfbMenuBarChild, Window)
{
    if (!std::getenv("MORVEX_MENUBAR_CHILD")) GTEST_SKIP() << "runs only as the child of the Xvfb menu bar test";
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    mvtest::TestApp app(60);
    app->comm.SetLinkOpener(nullptr);  // the real Telnet link
    mv::MV splash(*app, "");
    QTcpSocket* host = nullptr;
    mv::Terminal* t = mvtest::ShowLinkedMainWindow(*app, splash, peer, &host);
    QElapsedTimer clock;
    clock.start();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(app->comm.RemoteMode());
    // The host has switched F10 off: the key is left to the window system.
    int off = 2;
    app->fkeys.EnableFuncKey(0, 9, off);
    t->activateWindow();
    t->view()->TerminalWindow()->setFocus();
    QCoreApplication::processEvents();
    mvtest::PrintReady(*t);

    std::map<QMenu*, bool> open;
    std::string received;
    while (received.find('#') == std::string::npos && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        received += host->readAll().toStdString();
        for (QAction* title : t->menuBar()->actions()) {
            QMenu* menu = title->menu();
            if (!menu || menu->isVisible() == open[menu]) continue;
            open[menu] = menu->isVisible();
            std::printf("%s_%s 1\n", open[menu] ? "OPEN" : "CLOSED", menu->title().remove('&').toStdString().c_str());
            std::fflush(stdout);
        }
        QThread::msleep(5);
    }
    std::printf("RECEIVED %s\n", mvtest::Hex(received).c_str());
    std::printf("END\n");
    std::fflush(stdout);
}

TEST(XvfbMenuBar, ALoneAltLeavesTheTypingWithTheHostAndAltLetterAndF10StillOpenMenus)
{
    if (std::getenv("MORVEX_MENUBAR_CHILD")) GTEST_SKIP() << "the child runs only the window";
    mvtest::XvfbChild x("XvfbMenuBarChild.*", "MORVEX_MENUBAR_CHILD");
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;

    // Alt pressed and released alone, then a command line.
    x.key("alt");
    x.type("echo mno");
    x.key("Return");
    // Alt with a menu's underlined letter opens it; Escape closes it.
    x.key("alt+e");
    EXPECT_EQ(x.WaitForLine("OPEN_Edit", 10000), "1") << x.out;
    x.key("Escape");
    EXPECT_EQ(x.WaitForLine("CLOSED_Edit", 10000), "1") << x.out;
    // F10, which the function keys leave alone here, opens the first menu.
    x.key("F10");
    EXPECT_EQ(x.WaitForLine("OPEN_File", 10000), "1") << x.out;
    x.key("Escape");
    EXPECT_EQ(x.WaitForLine("CLOSED_File", 10000), "1") << x.out;
    x.type("#");

    ASSERT_TRUE(x.Finish(90000)) << x.out;
    const std::size_t p = x.out.find("RECEIVED ");
    ASSERT_NE(p, std::string::npos) << x.out;
    const std::string received = mvtest::Unhex(x.out.substr(p + 9, x.out.find('\n', p) - p - 9));
    // Every letter reached the host, and nothing while a menu was open.
    EXPECT_NE(received.find("echo mno\r#"), std::string::npos) << mvtest::Hex(received);
    EXPECT_EQ(x.Line("OPEN_Terminal"), "") << "no other menu opened";
    EXPECT_EQ(x.out.find("OPEN_Edit", x.out.find("OPEN_Edit") + 1), std::string::npos) << "Edit opened once";
}

} // namespace
