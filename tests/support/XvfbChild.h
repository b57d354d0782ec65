#pragma once
// A window test on a real X server: a private Xvfb and this test executable
// started again as a child on it (Qt's xcb platform), which shows the window
// and prints "READY <window id>"; the parent types and clicks with xdotool.

#include "display/DisplayMemory.h"
#include "shell/App.h"
#include "shell/gui/MV.h"
#include "support/PrivateXServer.h"
#include "support/TestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace mvtest {

// A private X server and the window's child process on it; skip says why
// the test cannot run here (empty when it runs).
struct XvfbChild {
    QProcess server, manager, child;
    QString display, winId, xdotool;
    std::string out, skip, failure;
    std::string readyLine;  // the child's READY line

    // childFilter: the child's gtest filter; childMark: the environment variable
    // that tells the child it is one; screen: the server's screen, as Xvfb takes it;
    // windowManager: a window manager's command line, run on the server before
    // the child (empty: none).
    XvfbChild(const QString& childFilter, const char* childMark, const QString& screen = "1280x1024x24",
              const QStringList& windowManager = {})
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        xdotool = QStandardPaths::findExecutable("xdotool");
        if (xvfb.isEmpty() || xdotool.isEmpty()) {
            skip = "Xvfb or xdotool is not installed";
            return;
        }
        display = StartPrivateXServer(server, xvfb, &failure, screen);
        if (display.isEmpty()) return;
        display = ":" + display;
        if (!windowManager.isEmpty() && !StartWindowManager(windowManager)) return;

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display);
        env.insert(QString::fromLatin1(childMark), "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + childFilter});
        if (!child.waitForStarted(10000)) {
            failure = "the child did not start";
            return;
        }
        // The child prints "READY <window id> [more]" once its window is up.
        std::string id;
        for (int k = 0; k < 300 && id.empty(); ++k) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput().toStdString();
            if (auto p = out.find("READY "); p != std::string::npos && out.find('\n', p) != std::string::npos) {
                readyLine = out.substr(p, out.find('\n', p) - p);
                id = readyLine.substr(6, readyLine.find(' ', 6) - 6);
            }
        }
        if (id.empty()) {
            child.kill();
            child.waitForFinished(5000);
            out += child.readAllStandardError().toStdString();
            if (out.find("platform plugin") != std::string::npos)
                skip = "Qt's X11 platform plugin cannot run here: " + out;
            else
                failure = "the window did not come up: " + out;
            return;
        }
        winId = QString::fromStdString(id);
        xdo({"windowfocus", "--sync", winId});
    }
    ~XvfbChild()
    {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(5000);
        }
        if (manager.state() != QProcess::NotRunning) {
            manager.terminate();
            if (!manager.waitForFinished(5000)) {
                manager.kill();
                manager.waitForFinished(5000);
            }
        }
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            server.waitForFinished(5000);
        }
    }
    // Runs a program on the display (input, when given, goes to its
    // standard input) and returns its output.
    QByteArray run(const QString& program, const QStringList& args, const QByteArray& input = {})
    {
        QProcess x;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", display);
        x.setProcessEnvironment(e);
        x.start(program, args);
        if (!input.isNull()) {
            x.write(input);
            x.closeWriteChannel();
        }
        x.waitForFinished(20000);
        return x.readAllStandardOutput();
    }
    void xdo(const QStringList& args) { run(xdotool, args); }
    // Starts the window manager and waits until it manages the screen (its
    // check window is on the root window); false with skip or failure set.
    bool StartWindowManager(const QStringList& command)
    {
        const QString program = QStandardPaths::findExecutable(command.front());
        const QString xprop = QStandardPaths::findExecutable("xprop");
        if (program.isEmpty() || xprop.isEmpty()) {
            skip = command.front().toStdString() + " or xprop is not installed";
            return false;
        }
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", display);
        manager.setProcessEnvironment(e);
        manager.setStandardOutputFile(QProcess::nullDevice());
        manager.setStandardErrorFile(QProcess::nullDevice());
        manager.start(program, command.mid(1));
        if (!manager.waitForStarted(10000)) {
            failure = command.front().toStdString() + " did not start";
            return false;
        }
        for (int k = 0; k < 100; ++k) {
            if (run(xprop, {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id")) return true;
            QThread::msleep(100);
        }
        failure = command.front().toStdString() + " did not take the screen";
        return false;
    }
    // The windows of an xprop answer ("... window id # 0x..., 0x..."), as numbers.
    static std::vector<unsigned long> WindowIds(const QByteArray& xpropAnswer)
    {
        std::vector<unsigned long> ids;
        const int hash = xpropAnswer.indexOf('#');
        if (hash < 0) return ids;
        for (const QByteArray& part : xpropAnswer.mid(hash + 1).split(',')) {
            bool ok = false;
            const unsigned long id = part.trimmed().toULong(&ok, 0);
            if (ok) ids.push_back(id);
        }
        return ids;
    }
    void type(const QString& s) { xdo({"type", "--delay", "40", s}); }
    void key(const QString& k) { xdo({"key", "--delay", "60", k}); }
    // Waits (at most ms) for a line of the child's output that starts with
    // "<name> " and returns the rest of that line ("" when none came).
    std::string WaitForLine(const std::string& name, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        std::string line;
        while ((line = Line(name)).empty() && clock.elapsed() < ms) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput().toStdString();
        }
        return line;
    }
    // The rest of the child's first output line that starts with "<name> ".
    std::string Line(const std::string& name) const
    {
        const std::string start = name + " ";
        for (std::size_t p = 0, end; (end = out.find('\n', p)) != std::string::npos; p = end + 1)
            if (out.compare(p, start.size(), start) == 0) return out.substr(p + start.size(), end - p - start.size());
        return {};
    }
    // Waits for the child's end and collects everything it printed.
    bool Finish(int ms)
    {
        const bool ended = child.waitForFinished(ms);
        out += child.readAllStandardOutput().toStdString();
        return ended;
    }
};

// The child's side: loads the main window and shows it at once (no splash
// wait); null when the load failed.
inline mv::Terminal* ShowMainWindow(mv::App& app, mv::MV& splash)
{
    splash.EndProgram = [](int) {};
    if (!splash.Form_Load()) return nullptr;
    app.shell.PictureInterval.stop();
    app.shell.PictureInterval_Timer();
    return splash.terminal();
}

// The child's side: shows the main window as ShowMainWindow does and, since
// the settings the load read name no host here, opens the real Telnet link
// to the host listening on peer. *host is the host's end once it has taken
// the link within ms (null when it did not, or the window did not load);
// null when the window did not load.
inline mv::Terminal* ShowLinkedMainWindow(mv::App& app, mv::MV& splash, QTcpServer& peer, QTcpSocket** host,
                                          int ms = 10000)
{
    *host = nullptr;
    mv::Terminal* t = ShowMainWindow(app, splash);
    if (!t) return nullptr;
    ConnectTelnetLoopback(app, peer.serverPort(), 0);
    *host = AcceptLoopbackPeer(peer, ms);
    return t;
}

// The child's side: tells the parent the window is up ("READY <window id>").
inline void PrintReady(const QWidget& window)
{
    std::printf("READY %llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
}

// The child's side: lets events run until done() or ms pass; done()'s
// last answer.
inline bool RunEventsUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return done();
}

// The child's side: lets events run until a row of display memory holds
// mark (the parent types it last) or ms pass.
inline void WaitForMarkInMemory(const mv::DisplayMemory& m, char mark, int ms)
{
    RunEventsUntil(
        [&] {
            for (int r = 0; r <= m.LastRow(); ++r)
                if (m.TextBuf1()[static_cast<std::size_t>(r)].find(mark) != std::string::npos) return true;
            return false;
        },
        ms);
}

// Bytes as hexadecimal digits and back: how a child test hands the bytes
// it saw to its parent on one line of its output.
inline std::string Hex(const std::string& s)
{
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

inline std::string Unhex(const std::string& h)
{
    std::string out;
    for (std::size_t k = 0; k + 1 < h.size(); k += 2)
        out += static_cast<char>(std::stoi(h.substr(k, 2), nullptr, 16));
    return out;
}

} // namespace mvtest
