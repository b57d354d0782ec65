// The terminal window on a real X server (Xvfb), typed into with xdotool:
// the X key events go through the window's key translation, its menu
// shortcuts and the key handlers into display memory. The window runs in a
// child process (this executable again, on the xcb platform); the parent
// starts the server, types and reads the child's report.

#include "support/TestApp.h"
#include "support/XvfbChild.h"

#include "display/DisplayMemoryRuns.h"
#include "display/gui/TerminalView.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// The child: the main window in local mode until a '#' reaches display
// memory (or 40 s pass); then it reports what memory holds.
TEST(XvfbTypingChild, Window)
{
    if (!std::getenv("MORVEX_KB_CHILD")) GTEST_SKIP() << "runs only as the child of the Xvfb typing test";
    mvtest::TestApp app(60);
    mv::MV splash(*app, "");
    mv::Terminal* t = mvtest::ShowMainWindow(*app, splash);
    ASSERT_NE(t, nullptr);
    app->settings.SetHostCharacterSet("Latin1");
    app->keyboard.InitExtendChar();
    app->comm.SetRemoteMode(false);
    app->comm.SetAutoLF(true);  // Return starts a new line
    t->activateWindow();
    t->view()->TerminalWindow()->setFocus();
    QCoreApplication::processEvents();
    std::printf("READY %llu\n", static_cast<unsigned long long>(t->winId()));
    std::fflush(stdout);

    mvtest::WaitForMarkInMemory(app->mem, '#', 40000);
    const mv::DisplayMemory& m = app->mem;
    for (int r = 0; r <= m.LastRow() && r < 10; ++r) {
        std::printf("LINE %d %s\n", r, mvtest::Hex(m.TextBuf1()[static_cast<std::size_t>(r)]).c_str());
        std::printf("SETS %d %s\n", r, mvtest::Hex(m.ShiftBuf()[static_cast<std::size_t>(r)]).c_str());
    }
    std::printf("FLAG %d\n", app->settings.ControlCodeFlag() ? 1 : 0);
    std::printf("END\n");
    std::fflush(stdout);
}

TEST(XvfbTyping, LocalTypingReachesDisplayMemory)
{
    if (std::getenv("MORVEX_KB_CHILD")) GTEST_SKIP() << "the child runs only the window";
    mvtest::XvfbChild x("XvfbTypingChild.*", "MORVEX_KB_CHILD");
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    auto type = [&](const QString& t) { x.type(t); };
    auto key = [&](const QString& k) { x.key(k); };
    type("Hello typed");
    key("Return");
    // Insert mode: Insert toggles at its release; the character goes in before "ab".
    type("ab");
    key("Left");
    key("Left");
    key("Insert");
    type("X");
    key("Insert");
    key("Return");
    // A national character: F9, e twice (e grave), accepted with Right.
    key("F9");
    type("ee");
    key("Right");
    // Line drawing on and off through the menu shortcuts.
    key("ctrl+n");
    type("q");
    key("ctrl+o");
    // Pause, type, resume: the text waits and then shows.
    key("Pause");
    type("zz");
    key("Pause");
    // Transmitting control characters, then back.
    key("ctrl+t");
    key("ctrl+shift+F12");
    type("#");

    ASSERT_TRUE(x.Finish(60000)) << x.out;
    const std::string& out = x.out;

    std::map<int, std::string> lines, sets;
    int flag = -1;
    std::size_t pos = 0;
    while (pos < out.size()) {
        const std::size_t nl = out.find('\n', pos);
        const std::string l = out.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? out.size() : nl + 1;
        int r = 0;
        char hex[4096] = {0};
        if (std::sscanf(l.c_str(), "LINE %d %4095s", &r, hex) >= 1) lines[r] = mvtest::Unhex(hex);
        else if (std::sscanf(l.c_str(), "SETS %d %4095s", &r, hex) >= 1) sets[r] = mvtest::Unhex(hex);
        else if (std::sscanf(l.c_str(), "FLAG %d", &r) == 1) flag = r;
    }
    ASSERT_NE(out.find("END"), std::string::npos) << out;
    EXPECT_EQ(lines[0], "Hello typed");
    EXPECT_EQ(lines[1], "Xab");
    EXPECT_EQ(lines[2], "\xE8qzz#");
    // The q after Ctrl+N is in the line-drawing set, what follows Ctrl+O is not.
    char setOfQ = ' ';
    int start = 0;
    for (const auto& run : mv::runs::Decode(sets[2])) {
        if (1 >= start && (run.len == 0 || 1 < start + run.len)) setOfQ = run.code;
        start += run.len;
    }
    EXPECT_EQ(setOfQ, 'O');
    EXPECT_EQ(flag, 0);
}

// The child of the online test: the main window connected over Telnet to a
// peer on 127.0.0.1 inside this process; it reports the bytes the peer
// received once a '#' has come (or 40 s pass).
TEST(XvfbTypingOnlineChild, Window)
{
    if (!std::getenv("MORVEX_KB_CHILD")) GTEST_SKIP() << "runs only as the child of the Xvfb typing test";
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
    t->activateWindow();
    t->view()->TerminalWindow()->setFocus();
    QCoreApplication::processEvents();
    mvtest::PrintReady(*t);

    std::string received;
    while (received.find('#') == std::string::npos && clock.elapsed() < 40000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        received += host->readAll().toStdString();
        QThread::msleep(5);
    }
    std::printf("RECEIVED %s\n", mvtest::Hex(received).c_str());
    std::printf("END\n");
    std::fflush(stdout);
}

TEST(XvfbTyping, OnlineTypingReachesATelnetPeer)
{
    if (std::getenv("MORVEX_KB_CHILD")) GTEST_SKIP() << "the child runs only the window";
    mvtest::XvfbChild x("XvfbTypingOnlineChild.*", "MORVEX_KB_CHILD");
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    x.type("ls -l");
    x.key("Return");
    x.key("Up");
    x.type("#");
    ASSERT_TRUE(x.Finish(60000)) << x.out;
    const std::size_t p = x.out.find("RECEIVED ");
    ASSERT_NE(p, std::string::npos) << x.out;
    const std::string received = mvtest::Unhex(x.out.substr(p + 9, x.out.find('\n', p) - p - 9));
    // Typed text goes out as typed and Return as CR; without transmit
    // functions the cursor key moves the cursor here and sends nothing.
    EXPECT_NE(received.find("ls -l\r#"), std::string::npos) << mvtest::Hex(received);
    EXPECT_EQ(received.find('\x1b'), std::string::npos) << mvtest::Hex(received);
}

} // namespace

namespace {

TEST(XvfbTyping, CtrlLettersOfMenuCommandsReachTheTelnetPeerWhileTransmitted)
{
    if (std::getenv("MORVEX_KB_CHILD")) GTEST_SKIP() << "the child runs only the window";
    mvtest::XvfbChild x("XvfbTypingOnlineChild.*", "MORVEX_KB_CHILD");
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    // Ctrl+T switches to transmitting; Print (Ctrl+P), Home (Ctrl+H) and
    // Clear Display (Ctrl+J) then give up their keys to the host.
    x.key("ctrl+t");
    x.key("ctrl+p");
    x.key("ctrl+h");
    x.key("ctrl+j");
    x.type("#");
    ASSERT_TRUE(x.Finish(60000)) << x.out;
    const std::size_t p = x.out.find("RECEIVED ");
    ASSERT_NE(p, std::string::npos) << x.out;
    const std::string received = mvtest::Unhex(x.out.substr(p + 9, x.out.find('\n', p) - p - 9));
    EXPECT_NE(received.find("\x10\x08\x0a#"), std::string::npos) << mvtest::Hex(received);
}

} // namespace

namespace {

// The key typed right after Ctrl+T already goes to the host, and the one
// right after Ctrl+Shift+F12 is a shortcut again: every Ctrl+letter shortcut
// (the Edit menu's Find Again on Ctrl+D and Select All on Ctrl+A among them)
// changes with the switch itself. Three rounds, each key 10 ms after the one
// before, as fast hands type them.
TEST(XvfbTyping, TheCtrlLetterRightAfterTheSwitchFollowsTheNewMode)
{
    if (std::getenv("MORVEX_KB_CHILD")) GTEST_SKIP() << "the child runs only the window";
    mvtest::XvfbChild x("XvfbTypingOnlineChild.*", "MORVEX_KB_CHILD");
    if (!x.skip.empty()) GTEST_SKIP() << x.skip;
    ASSERT_TRUE(x.failure.empty()) << x.failure;
    for (int round = 0; round < 3; ++round) {
        x.xdo({"key", "--delay", "10", "ctrl+t", "ctrl+d", "ctrl+a", "ctrl+shift+F12", "ctrl+d"});
        x.type(QString::number(round));
    }
    x.type("#");
    ASSERT_TRUE(x.Finish(60000)) << x.out;
    const std::size_t p = x.out.find("RECEIVED ");
    ASSERT_NE(p, std::string::npos) << x.out;
    const std::string received = mvtest::Unhex(x.out.substr(p + 9, x.out.find('\n', p) - p - 9));
    // Ctrl+D after the way back finds again (nothing to find): it sends nothing.
    EXPECT_NE(received.find("\x04\x01" "0\x04\x01" "1\x04\x01" "2#"), std::string::npos) << mvtest::Hex(received);
}

} // namespace
