// The terminal window on a real X server (Xvfb), typed into with xdotool:
// the X key events go through the window's key translation, its menu
// shortcuts and the key handlers into display memory. The window runs in a
// child process (this executable again, on the xcb platform); the parent
// starts the server, types and reads the child's report.

#include "support/TestApp.h"

#include "display/DisplayMemoryRuns.h"
#include "display/gui/TerminalView.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

std::string Hex(const std::string& s)
{
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

std::string Unhex(const std::string& h)
{
    std::string out;
    for (std::size_t k = 0; k + 1 < h.size(); k += 2)
        out += static_cast<char>(std::stoi(h.substr(k, 2), nullptr, 16));
    return out;
}

// The child: the main window in local mode until a '#' reaches display
// memory (or 40 s pass); then it reports what memory holds.
TEST(XvfbTypingChild, Window)
{
    if (!std::getenv("MORVEX_KB_CHILD")) GTEST_SKIP() << "runs only as the child of the Xvfb typing test";
    mvtest::TestApp app(60);
    mv::MV splash(*app, "");
    splash.EndProgram = [](int) {};
    ASSERT_TRUE(splash.Form_Load());
    mv::Terminal* t = splash.terminal();
    ASSERT_NE(t, nullptr);
    app->shell.PictureInterval.stop();
    app->shell.PictureInterval_Timer();
    app->settings.HostCharacterSet = "Latin1";
    app->keyboard.InitExtendChar();
    app->comm.RemoteMode = false;
    app->comm.AutoLF = true;  // Return starts a new line
    t->activateWindow();
    t->view()->TerminalWindow()->setFocus();
    QCoreApplication::processEvents();
    std::printf("READY %llu\n", static_cast<unsigned long long>(t->winId()));
    std::fflush(stdout);

    auto done = [&] {
        const mv::DisplayMemory& m = app->mem;
        for (int r = 0; r <= m.LastRow(); ++r)
            if (m.TextBuf1()[static_cast<std::size_t>(r)].find('#') != std::string::npos) return true;
        return false;
    };
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 40000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    const mv::DisplayMemory& m = app->mem;
    for (int r = 0; r <= m.LastRow() && r < 10; ++r) {
        std::printf("LINE %d %s\n", r, Hex(m.TextBuf1()[static_cast<std::size_t>(r)]).c_str());
        std::printf("SETS %d %s\n", r, Hex(m.ShiftBuf()[static_cast<std::size_t>(r)]).c_str());
    }
    std::printf("FLAG %d\n", app->settings.ControlCodeFlag ? 1 : 0);
    std::printf("END\n");
    std::fflush(stdout);
}

TEST(XvfbTyping, LocalTypingReachesDisplayMemory)
{
    if (std::getenv("MORVEX_KB_CHILD")) GTEST_SKIP() << "the child runs only the window";
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || xdotool.isEmpty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";

    // The server picks a free display and writes its number.
    QProcess server;
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted(10000));
    QString display;
    for (int k = 0; k < 100 && display.isEmpty(); ++k) {
        server.waitForReadyRead(100);
        display = QString::fromLatin1(server.readAllStandardOutput()).trimmed();
    }
    ASSERT_FALSE(display.isEmpty()) << "Xvfb gave no display number";
    display = ":" + display;

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    env.insert("MORVEX_KB_CHILD", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=XvfbTypingChild.*"});
    ASSERT_TRUE(child.waitForStarted(10000));
    std::string out;
    std::string winId;
    for (int k = 0; k < 300 && winId.empty(); ++k) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput().toStdString();
        if (auto p = out.find("READY "); p != std::string::npos && out.find('\n', p) != std::string::npos)
            winId = out.substr(p + 6, out.find('\n', p) - p - 6);
    }
    if (winId.empty()) {
        child.kill();
        child.waitForFinished(5000);
        out += child.readAllStandardError().toStdString();
        server.kill();
        server.waitForFinished(5000);
        if (out.find("platform plugin") != std::string::npos)
            GTEST_SKIP() << "Qt's X11 platform plugin cannot run here: " << out;
        FAIL() << "the window did not come up: " << out;
    }

    auto xdo = [&](const QStringList& args) {
        QProcess x;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", display);
        x.setProcessEnvironment(e);
        x.start(xdotool, args);
        x.waitForFinished(20000);
    };
    const QString w = QString::fromStdString(winId);
    xdo({"windowfocus", "--sync", w});
    auto type = [&](const QString& s) { xdo({"type", "--delay", "40", s}); };
    auto key = [&](const QString& k) { xdo({"key", "--delay", "60", k}); };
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

    ASSERT_TRUE(child.waitForFinished(60000)) << out;
    out += child.readAllStandardOutput().toStdString();
    server.terminate();
    server.waitForFinished(5000);

    std::map<int, std::string> lines, sets;
    int flag = -1;
    std::size_t pos = 0;
    while (pos < out.size()) {
        const std::size_t nl = out.find('\n', pos);
        const std::string l = out.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? out.size() : nl + 1;
        int r = 0;
        char hex[4096] = {0};
        if (std::sscanf(l.c_str(), "LINE %d %4095s", &r, hex) >= 1) lines[r] = Unhex(hex);
        else if (std::sscanf(l.c_str(), "SETS %d %4095s", &r, hex) >= 1) sets[r] = Unhex(hex);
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

} // namespace
