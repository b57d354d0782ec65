// The real program on a real X server (Xvfb), its requests recorded by
// xtrace between it and the server: the terminal paints the same cells again
// and again (the cursor's blink, a typed character's echo where the cursor
// was just drawn), and no such paint waits for a round trip to the server.
#include "support/PrivateXServer.h"
#include "support/ProgramPath.h"

#include "support/TestApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace mvtest {
namespace {

// The client's requests in xtrace's log, oldest first: the request's name
// as xtrace writes it ("GetInputFocus", "PutImage" …).
std::vector<std::string> Requests(const QByteArray& log)
{
    std::vector<std::string> names;
    for (const QByteArray& line : log.split('\n')) {
        // "000:<:0254:536: Request(72): PutImage format=…" or
        // "000:<:024e: 40: MIT-SHM-Request(130,3): PutImage drawable=…"
        if (line.indexOf(":<:") < 0) continue;
        const int colon = line.indexOf("): ");
        if (colon < 0) continue;
        const int from = colon + 3;
        int to = line.indexOf(' ', from);
        if (to < 0) to = line.size();
        names.push_back(line.mid(from, to - from).toStdString());
    }
    return names;
}

struct Paints {
    int seen = 0;
    int waited = 0;  // right after a round trip (GetInputFocus)
};

// Over the last `last` paints of the log.
Paints LastPaints(const std::vector<std::string>& requests, int last)
{
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < requests.size(); ++i)
        if (requests[i] == "PutImage") at.push_back(i);
    Paints p;
    const std::size_t first = at.size() > static_cast<std::size_t>(last) ? at.size() - last : 0;
    for (std::size_t k = first; k < at.size(); ++k) {
        ++p.seen;
        // The paint's own set-up (its clip) comes between the wait and it.
        for (std::size_t back = 1; back <= 3 && back <= at[k]; ++back)
            if (requests[at[k] - back] == "GetInputFocus") {
                ++p.waited;
                break;
            }
    }
    return p;
}

// A folder for one run of the program: its program folder, and a script
// that leaves it in local mode.
struct ProgramFolder {
    ProgramFolder()
    {
        fs::create_directories(home);
        WriteFileBytes(script, "LOCL Hello\r\n");
    }
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string home = root + "/programfolder";
    const std::string script = root + "/session.mvt";
};

// The program's environment on the X display `display` (":N"), its
// settings and files in the folder.
QProcessEnvironment ProgramEnvironment(const QString& display, const ProgramFolder& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    env.insert("MORVEX_HOME", QString::fromStdString(folder.home));
    env.insert("HOME", QString::fromStdString(folder.root));
    env.insert("XDG_DATA_HOME", QString::fromStdString(folder.root + "/data"));
    return env;
}

TEST(Program, ItsCursorBlinkPaintsNeverWaitForTheXServer)
{
    const QString program = ProgramPath();
    if (program.isEmpty()) GTEST_SKIP() << "the morvex program is not built next to the tests";
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xtrace = QStandardPaths::findExecutable("xtrace");
    if (xvfb.isEmpty() || xtrace.isEmpty()) GTEST_SKIP() << "Xvfb or xtrace is not installed";

    const ProgramFolder folder;

    QProcess server;
    std::string failure;
    QString display = mvtest::StartPrivateXServer(server, xvfb, &failure);
    ASSERT_FALSE(display.isEmpty()) << failure;

    // xtrace's own display: a number no server here uses.
    int fake = 0;
    for (int n = 600 + static_cast<int>(::getpid() % 300); n < 1000; ++n) {
        if (!QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFileInfo::exists(QString("/tmp/.X%1-lock").arg(n))) {
            fake = n;
            break;
        }
    }
    ASSERT_NE(fake, 0) << "no free display number for xtrace";
    const QString log = QString::fromStdString(folder.root + "/requests.txt");
    QProcess trace;
    trace.setProcessChannelMode(QProcess::MergedChannels);
    trace.start(xtrace, {"-n", "-k", "-d", ":" + display, "-D", QString(":%1").arg(fake), "-o", log});
    ASSERT_TRUE(trace.waitForStarted(10000));
    QElapsedTimer listening;
    listening.start();
    while (!QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(fake)) && listening.elapsed() < 10000)
        QThread::msleep(50);

    QProcess p;
    QProcessEnvironment env = ProgramEnvironment(QString(":%1").arg(fake), folder);
    env.remove("QT_XCB_NO_MITSHM");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {QString::fromStdString(folder.script)});
    ASSERT_TRUE(p.waitForStarted(10000));

    // The cursor blinks a few times a second: a dozen of its paints once the
    // window is up and drawn.
    constexpr int kBlinks = 12;
    Paints paints;
    int total = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && p.state() == QProcess::Running) {
        QThread::msleep(250);
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const std::vector<std::string> requests = Requests(f.readAll());
        total = 0;
        for (const std::string& r : requests) total += r == "PutImage";
        // The window's first paints (the whole window, its icon) are not
        // the blink's: the last dozen count once twice that many are made.
        if (total >= 2 * kBlinks) {
            paints = LastPaints(requests, kBlinks);
            break;
        }
    }
    p.terminate();
    if (!p.waitForFinished(10000)) p.kill();
    trace.terminate();
    if (!trace.waitForFinished(5000)) trace.kill();
    server.terminate();
    server.waitForFinished(5000);

    ASSERT_EQ(paints.seen, kBlinks) << "the program painted " << total << " times: " << p.readAll().toStdString();
    EXPECT_EQ(paints.waited, 0) << "of the last " << paints.seen << " paints, " << paints.waited
                                << " waited for a round trip to the X server";
}

// The program watches its X connection beside Qt's own reader of it, to
// take a key as soon as it comes: neither the keys typed into it nor the
// quiet after them keep it busy.
TEST(Program, UnderXItIsIdleBetweenKeys)
{
    const QString program = ProgramPath();
    if (program.isEmpty()) GTEST_SKIP() << "the morvex program is not built next to the tests";
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || xdotool.isEmpty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";

    const ProgramFolder folder;

    QProcess server;
    std::string failure;
    const QString display = mvtest::StartPrivateXServer(server, xvfb, &failure);
    ASSERT_FALSE(display.isEmpty()) << failure;
    const QProcessEnvironment env = ProgramEnvironment(":" + display, folder);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {QString::fromStdString(folder.script)});
    ASSERT_TRUE(p.waitForStarted(10000));

    auto tool = [&](const QStringList& args) {
        QProcess x;
        x.setProcessEnvironment(env);
        x.start(xdotool, args);
        x.waitForFinished(10000);
        return QString::fromLatin1(x.readAllStandardOutput()).trimmed();
    };
    QString window;
    QElapsedTimer clock;
    clock.start();
    while (window.isEmpty() && clock.elapsed() < 30000 && p.state() == QProcess::Running) {
        QThread::msleep(200);
        window = tool({"search", "--name", "Morvex"}).section('\n', -1);
    }
    ASSERT_FALSE(window.isEmpty()) << "no window: " << p.readAll().toStdString();
    tool({"windowfocus", "--sync", window});
    tool({"type", "--delay", "30", "typed"});
    QThread::msleep(1000);

    // Processor time, user and system, in clock ticks.
    auto ticks = [&p] {
        QFile f(QString("/proc/%1/stat").arg(p.processId()));
        if (!f.open(QIODevice::ReadOnly)) return -1LL;
        const QByteArray stat = f.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1LL;
    };
    const long long before = ticks();
    QThread::msleep(3000);
    const long long after = ticks();
    const bool running = p.state() == QProcess::Running;
    p.terminate();
    if (!p.waitForFinished(10000)) p.kill();
    server.terminate();
    server.waitForFinished(5000);

    ASSERT_TRUE(running) << p.readAll().toStdString();
    ASSERT_GE(before, 0);
    // The cursor's blink costs a few milliseconds a second; a loop that
    // cannot sleep would take the whole three seconds.
    EXPECT_LT(static_cast<double>(after - before) / static_cast<double>(::sysconf(_SC_CLK_TCK)), 0.5);
}

} // namespace
} // namespace mvtest
