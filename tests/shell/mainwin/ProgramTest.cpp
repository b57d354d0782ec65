// The real program, run on the offscreen platform with a script that puts
// text on the screen, resets the terminal both ways and ends the program
// through the host's forms exit sequence.
#include "support/PrivateXServer.h"
#include "support/ProgramPath.h"

#include "support/TestApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace mvtest {
namespace {

// A run's own folder: root stands for the user's home, home is the program
// folder in it (made), script the path of the session script.
struct RunFolder {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string home = root + "/programfolder";
    const std::string script = root + "/session.mvt";
    RunFolder() { fs::create_directories(home); }
};

// The program's environment for a run in run's folder, on the given Qt
// platform.
QProcessEnvironment ProgramEnvironment(const RunFolder& run, const QString& platform = "offscreen")
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", platform);
    env.insert("MORVEX_HOME", QString::fromStdString(run.home));
    env.insert("HOME", QString::fromStdString(run.root));
    env.insert("XDG_DATA_HOME", QString::fromStdString(run.root + "/data"));
    return env;
}

// Sends ENQ to the program and waits (at most 10 s) for its ACK.
bool AnswersEnq(QTcpSocket* peer)
{
    peer->write("\x05");
    peer->flush();
    QByteArray got;
    QElapsedTimer wait;
    wait.start();
    while (!got.contains('\x06') && wait.elapsed() < 10000 && peer->state() == QAbstractSocket::ConnectedState)
        if (peer->waitForReadyRead(100)) got += peer->readAll();
    return got.contains('\x06');
}

TEST(Program, ScriptRunsResetsAndEndsWithSettingsSavedAndTempFilesGone)
{
    const QString program = ProgramPath();
    if (program.isEmpty()) GTEST_SKIP() << "the morvex program is not built next to the tests";

    const RunFolder run;
    WriteFileBytes(run.script,
                   "ADDR localhost:9\r\n"
                   "LOCL Hello from the script\r\n"
                   "LOCL \\027E\r\n"          // hard reset
                   // A reset drops the text waiting behind it: XMIT waits
                   // until what LOCL gave is interpreted.
                   "XMIT one\r\n"
                   "LOCL Second\\027g\r\n"     // soft reset
                   "XMIT two\r\n"
                   "LOCL \\027%kE\r\n");      // the host ends the program

    QProcess p;
    QProcessEnvironment env = ProgramEnvironment(run);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {QString::fromStdString(run.script)});
    ASSERT_TRUE(p.waitForStarted(10000));
    const bool finished = p.waitForFinished(60000);
    if (!finished) p.kill();
    ASSERT_TRUE(finished) << p.readAll().toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();

    const std::string settings = ReadFileBytes(run.home + "/config/default.mvd");
    EXPECT_NE(settings.find("Color Index = 9"), std::string::npos);
    EXPECT_NE(settings.find("Font Index = 1"), std::string::npos);
    EXPECT_TRUE(fs::exists(run.home + "/config/default.mvx"));
    ASSERT_TRUE(fs::is_directory(run.home + "/temp"));
    EXPECT_TRUE(fs::is_empty(run.home + "/temp")) << "no temporary file left behind";
}

// The real program on a private X server, with a script that connects over
// Telnet to a listener in the test, names the window and ends: the connected
// main window shows the script's caption, not the one of the connection.
TEST(Program, AScriptsHeadCaptionShowsOnTheConnectedWindow)
{
    const QString program = ProgramPath();
    if (program.isEmpty()) GTEST_SKIP() << "the morvex program is not built next to the tests";
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || xdotool.isEmpty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";

    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost, 0)) << "no loopback";
    const RunFolder run;
    WriteFileBytes(run.script, "ADDR 127.0.0.1:" + std::to_string(host.serverPort()) + "\r\nHEAD My host\r\nEXIT\r\n");

    QProcess server;
    std::string failure;
    QString display = mvtest::StartPrivateXServer(server, xvfb, &failure);
    ASSERT_FALSE(display.isEmpty()) << failure;
    display = ":" + display;

    QProcess p;
    QProcessEnvironment env = ProgramEnvironment(run, "xcb");
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {QString::fromStdString(run.script)});
    ASSERT_TRUE(p.waitForStarted(10000));

    // The names of the program's visible windows.
    auto names = [&] {
        QProcessEnvironment xenv = QProcessEnvironment::systemEnvironment();
        xenv.insert("DISPLAY", display);
        QProcess search;
        search.setProcessEnvironment(xenv);
        search.start(xdotool, {"search", "--onlyvisible", "--name", "Morvex"});
        search.waitForFinished(10000);
        std::vector<std::string> found;
        for (const QByteArray& id : search.readAllStandardOutput().split('\n')) {
            if (id.trimmed().isEmpty()) continue;
            QProcess name;
            name.setProcessEnvironment(xenv);
            name.start(xdotool, {"getwindowname", QString::fromLatin1(id.trimmed())});
            name.waitForFinished(10000);
            found.push_back(name.readAllStandardOutput().trimmed().toStdString());
        }
        return found;
    };
    auto shows = [](const std::vector<std::string>& all, const std::string& caption) {
        return std::find(all.begin(), all.end(), caption) != all.end();
    };
    QTcpSocket* peer = nullptr;
    std::vector<std::string> seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && p.state() == QProcess::Running) {
        if (!peer && host.waitForNewConnection(100)) peer = host.nextPendingConnection();
        seen = names();
        if (peer && shows(seen, "My host  | Morvex")) break;
        QThread::msleep(200);
    }
    // The connection's own steps have all run once the program has answered
    // the host twice (ENQ, ACK): the second answer leaves a turn of the
    // program's event loop after the first, which the window's caption went
    // out in. The caption is still the script's.
    bool answered = false;
    if (peer && shows(seen, "My host  | Morvex")) {
        answered = true;
        for (int round = 0; round < 2 && answered; ++round) answered = AnswersEnq(peer);
        seen = names();
    }
    p.terminate();
    if (!p.waitForFinished(10000)) p.kill();
    server.terminate();
    server.waitForFinished(5000);

    ASSERT_NE(peer, nullptr) << "the program did not connect: " << p.readAll().toStdString();
    std::string all;
    for (const std::string& n : seen) all += "\"" + n + "\" ";
    EXPECT_TRUE(answered) << "the program did not answer ENQ with ACK: " << all;
    EXPECT_TRUE(shows(seen, "My host  | Morvex")) << all;
    EXPECT_FALSE(shows(seen, "127.0.0.1 - Morvex")) << all;
}

// The real program, connected over Telnet to a host in the test that sends
// a form whose picture comes slowly from an HTTP server in the test, is told
// to end while the picture comes: by SIGTERM, as at a logout or a shutdown,
// or by SIGINT to its process group, as Ctrl+C in the shell that started it
// does. It ends the normal way, with status 0: no part of the picture stays
// in the cache and no temporary file is left (the forms download's copy
// holds the resource server's login when the form names one).
void SignalWhileAFormsFileComes(int signal, bool toGroup)
{
    const QString program = ProgramPath();
    if (program.isEmpty()) GTEST_SKIP() << "the morvex program is not built next to the tests";

    // The picture: its head at once, then 100 bytes every 100 ms of a
    // million.
    QTcpServer web;
    ASSERT_TRUE(web.listen(QHostAddress::LocalHost, 0)) << "no loopback";
    int requests = 0;
    QElapsedTimer sinceRequest;
    QObject::connect(&web, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* peer = web.nextPendingConnection()) {
            QObject::connect(peer, &QTcpSocket::readyRead, peer, [&, peer] {
                if (!peer->readAll().contains("\r\n\r\n") || peer->property("answered").toBool()) return;
                peer->setProperty("answered", true);
                ++requests;
                sinceRequest.start();
                peer->write("HTTP/1.0 200 OK\r\nContent-Length: 1000000\r\n\r\n");
                auto* trickle = new QTimer(peer);
                QObject::connect(trickle, &QTimer::timeout, peer, [peer] { peer->write(QByteArray(100, 'x')); });
                trickle->start(100);
            });
        }
    });
    const std::string form = "\x1b%k1U\x1b%k0F/CAPTION (Order)\r\n/RESOURCES (slow.gif)\r\n"
                             "/RESOURCESERVER (http://127.0.0.1:" +
                             std::to_string(web.serverPort()) + "/)\r\n/ENTRYBOX (20 20 20 name)\r\n\x1b%kC";
    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost, 0)) << "no loopback";
    QObject::connect(&host, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* peer = host.nextPendingConnection())
            QTimer::singleShot(300, peer, [peer, form] { peer->write(QByteArray::fromStdString(form)); });
    });

    const RunFolder run;
    WriteFileBytes(run.script, "ADDR 127.0.0.1:" + std::to_string(host.serverPort()) + "\r\n");
    QProcess p;
    QProcessEnvironment env = ProgramEnvironment(run);
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) env.remove(v);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A process group of its own, as a shell makes for the job it starts.
    if (toGroup) p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start(program, {QString::fromStdString(run.script)});
    ASSERT_TRUE(p.waitForStarted(10000));

    const auto pump = [&](const std::function<bool()>& done, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return done();
    };
    // The picture has begun to come.
    const bool coming = pump([&] { return requests > 0 && sinceRequest.elapsed() > 500; }, 60000);
    const bool runningThen = p.state() == QProcess::Running;
    const pid_t pid = static_cast<pid_t>(p.processId());
    ASSERT_GT(pid, 0);
    ::kill(toGroup ? -pid : pid, signal);
    const bool ended = pump([&] { return p.state() == QProcess::NotRunning; }, 30000);
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    const std::string out = p.readAll().toStdString();
    ASSERT_TRUE(coming) << "the program did not ask for the picture: " << out;
    ASSERT_TRUE(runningThen) << out;
    ASSERT_TRUE(ended) << out;
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << out;
    EXPECT_EQ(p.exitCode(), 0) << out;
    std::vector<std::string> cached, temp;
    for (const auto& e : fs::directory_iterator(run.home + "/cache")) cached.push_back(e.path().filename().string());
    for (const auto& e : fs::directory_iterator(run.home + "/temp")) temp.push_back(e.path().filename().string());
    EXPECT_EQ(cached, std::vector<std::string>{"form.txt"});
    // The forms debug log stays, as at any end of the program.
    EXPECT_EQ(temp, std::vector<std::string>{"pxdebug.txt"}) << "no temporary file left behind";
}

TEST(Program, ASignalWhileAFormsFileComesEndsTheProgramWithStatusZero)
{
    SignalWhileAFormsFileComes(SIGTERM, false);
}

TEST(Program, CtrlCWhileAFormsFileComesEndsTheProgramWithStatusZero)
{
    SignalWhileAFormsFileComes(SIGINT, true);
}

// The signals a process ignores and catches, from /proc (empty sets when it
// cannot be read).
struct SignalMasks {
    unsigned long long ignored = 0, caught = 0;
};
SignalMasks ReadSignalMasks(qint64 pid)
{
    SignalMasks masks;
    const std::string status = ReadFileBytes("/proc/" + std::to_string(pid) + "/status");
    const auto field = [&](const std::string& name) {
        const auto at = status.find("\n" + name + ":");
        return at == std::string::npos ? 0ULL : std::stoull(status.substr(at + name.size() + 2), nullptr, 16);
    };
    masks.ignored = field("SigIgn");
    masks.caught = field("SigCgt");
    return masks;
}

// Started with a signal ignored (nohup ignores SIGHUP, a shell's background
// job SIGINT), the program leaves it ignored and still ends on the others;
// and its start has removed the temporary files a killed run left, and no
// other file.
TEST(Program, ASignalIgnoredAtItsStartStaysIgnored)
{
    const QString program = ProgramPath();
    if (program.isEmpty()) GTEST_SKIP() << "the morvex program is not built next to the tests";
    struct Case {
        int ignored, ending;
    };
    for (const Case c : {Case{SIGHUP, SIGINT}, Case{SIGINT, SIGTERM}}) {
        SCOPED_TRACE(c.ignored);
        QTcpServer host;
        ASSERT_TRUE(host.listen(QHostAddress::LocalHost, 0)) << "no loopback";
        const RunFolder run;
        fs::create_directories(run.home + "/temp");
        fs::create_directories(run.home + "/cache");
        WriteFileBytes(run.home + "/temp/px424242.tmp", "/RESOURCESERVER (ftp://user:secret@host/)\r\n");
        WriteFileBytes(run.home + "/cache/.resource-Ab12Cd", "half a picture");
        WriteFileBytes(run.home + "/temp/notes.txt", "mine");
        WriteFileBytes(run.home + "/cache/px424242.tmp", "a picture of that name");
        WriteFileBytes(run.script, "ADDR 127.0.0.1:" + std::to_string(host.serverPort()) + "\r\n");

        QProcess p;
        QProcessEnvironment env = ProgramEnvironment(run);
        // No desktop database updaters: started on their own at the first
        // activation, they would still be writing into this folder when the
        // short run has ended and the folder is removed.
        env.insert("PATH", QString::fromStdString(run.root + "/no-programs"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        const int ignored = c.ignored;
        p.setChildProcessModifier([ignored] {
            ::setpgid(0, 0);
            ::signal(ignored, SIG_IGN);
        });
        p.start(program, {QString::fromStdString(run.script)});
        ASSERT_TRUE(p.waitForStarted(10000));
        const pid_t pid = static_cast<pid_t>(p.processId());

        // Connected: the start-up has run and the handlers are in place.
        QTcpSocket* peer = AcceptLoopbackPeer(host, 60000);
        ASSERT_NE(peer, nullptr) << p.readAll().toStdString();
        ASSERT_TRUE(AnswersEnq(peer)) << "the program does not answer ENQ";
        const SignalMasks masks = ReadSignalMasks(pid);
        const unsigned long long bit = 1ULL << (c.ignored - 1), endingBit = 1ULL << (c.ending - 1);
        EXPECT_TRUE(masks.ignored & bit) << std::hex << masks.ignored;
        EXPECT_FALSE(masks.caught & bit) << std::hex << masks.caught;
        EXPECT_TRUE(masks.caught & endingBit) << std::hex << masks.caught;

        EXPECT_FALSE(fs::exists(run.home + "/temp/px424242.tmp")) << "a killed run's copy file goes at the start";
        EXPECT_FALSE(fs::exists(run.home + "/cache/.resource-Ab12Cd"));
        EXPECT_EQ(ReadFileBytes(run.home + "/temp/notes.txt"), "mine");
        EXPECT_EQ(ReadFileBytes(run.home + "/cache/px424242.tmp"), "a picture of that name");

        ::kill(-pid, c.ignored);
        EXPECT_TRUE(AnswersEnq(peer)) << "the ignored signal did not end the program";
        EXPECT_EQ(p.state(), QProcess::Running);
        ::kill(-pid, c.ending);
        const bool ended = p.waitForFinished(30000);
        if (!ended) p.kill();
        const std::string out = p.readAll().toStdString();
        ASSERT_TRUE(ended) << out;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << out;
        EXPECT_EQ(p.exitCode(), 0) << out;
        EXPECT_TRUE(fs::exists(run.home + "/config/default.mvd")) << "the settings were saved";
    }
}

// A second signal of the same kind a few milliseconds after the first (a
// double Ctrl+C, or SIGTERM sent twice) comes while the program is on its
// way out: the exit goes on as the first began it and ends with status 0.
// The signal is repeated every 2 ms until the program has ended, so that
// one lands in each step of the way out, the last ones included.
TEST(Program, ASecondSignalMomentsAfterTheFirstStillEndsWithStatusZero)
{
    const QString program = ProgramPath();
    if (program.isEmpty()) GTEST_SKIP() << "the morvex program is not built next to the tests";
    struct Case {
        int signal;
        bool toGroup;  // Ctrl+C in a shell signals the job's process group
    };
    for (const Case c : {Case{SIGINT, true}, Case{SIGTERM, false}}) {
        SCOPED_TRACE(c.signal);
        QTcpServer host;
        ASSERT_TRUE(host.listen(QHostAddress::LocalHost, 0)) << "no loopback";
        const RunFolder run;
        WriteFileBytes(run.script, "ADDR 127.0.0.1:" + std::to_string(host.serverPort()) + "\r\n");

        QProcess p;
        QProcessEnvironment env = ProgramEnvironment(run);
        env.insert("PATH", QString::fromStdString(run.root + "/no-programs"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (c.toGroup) p.setChildProcessModifier([] { ::setpgid(0, 0); });
        p.start(program, {QString::fromStdString(run.script)});
        ASSERT_TRUE(p.waitForStarted(10000));
        const pid_t pid = static_cast<pid_t>(p.processId());

        // Connected and answering: the start-up has run.
        QTcpSocket* peer = AcceptLoopbackPeer(host, 60000);
        ASSERT_NE(peer, nullptr) << p.readAll().toStdString();
        ASSERT_TRUE(AnswersEnq(peer)) << "the program does not answer ENQ";

        const pid_t target = c.toGroup ? -pid : pid;
        ::kill(target, c.signal);
        // Until the process has gone (a zombie still takes the signal and
        // keeps its status): at most 10 s.
        for (int i = 0; i < 5000 && !p.waitForFinished(2) && p.state() != QProcess::NotRunning; ++i)
            ::kill(target, c.signal);
        const bool ended = p.state() == QProcess::NotRunning || p.waitForFinished(30000);
        if (!ended) p.kill();
        const std::string out = p.readAll().toStdString();
        ASSERT_TRUE(ended) << out;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << out;
        EXPECT_EQ(p.exitCode(), 0) << out;
        EXPECT_TRUE(fs::exists(run.home + "/config/default.mvd")) << "the settings were saved";
    }
}

// The real program started with a script that connects and ends, on X
// servers whose window manager (openbox) starts with the program, as when a
// desktop session starts both; the host accepts and sends nothing. Four
// runs at once, each on its own server: each shows its terminal window.
TEST(Program, AScriptsEndShowsTheTerminalWindowWhenTheWindowManagerStartsWithTheProgram)
{
    const QString program = ProgramPath();
    if (program.isEmpty()) GTEST_SKIP() << "the morvex program is not built next to the tests";
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    const QString openbox = QStandardPaths::findExecutable("openbox");
    if (xvfb.isEmpty() || xdotool.isEmpty() || openbox.isEmpty()) GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";

    constexpr int kRuns = 4;
    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost, 0)) << "no loopback";
    struct Run {
        RunFolder folder;
        QProcess server, manager, program;
        QString display;
        bool shown = false;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (int k = 0; k < kRuns; ++k) {
        auto r = std::make_unique<Run>();
        WriteFileBytes(r->folder.script, "ADDR 127.0.0.1:" + std::to_string(host.serverPort()) + "\r\nEXIT\r\n");
        std::string failure;
        r->display = StartPrivateXServer(r->server, xvfb, &failure);
        ASSERT_FALSE(r->display.isEmpty()) << failure;
        r->display = ":" + r->display;
        runs.push_back(std::move(r));
    }
    // The window manager and the program at the same moment.
    for (auto& r : runs) {
        QProcessEnvironment xenv = QProcessEnvironment::systemEnvironment();
        xenv.insert("DISPLAY", r->display);
        r->manager.setProcessEnvironment(xenv);
        r->manager.setStandardOutputFile(QProcess::nullDevice());
        r->manager.setStandardErrorFile(QProcess::nullDevice());
        QProcessEnvironment env = ProgramEnvironment(r->folder, "xcb");
        env.insert("DISPLAY", r->display);
        r->program.setProcessEnvironment(env);
        r->program.setProcessChannelMode(QProcess::MergedChannels);
        r->manager.start(openbox, {"--sm-disable"});
        r->program.start(program, {QString::fromStdString(r->folder.script)});
    }
    std::vector<QTcpSocket*> peers;
    const auto shown = [&](Run& r) {
        QProcessEnvironment xenv = QProcessEnvironment::systemEnvironment();
        xenv.insert("DISPLAY", r.display);
        QProcess search;
        search.setProcessEnvironment(xenv);
        search.start(xdotool, {"search", "--onlyvisible", "--name", "^127\\.0\\.0\\.1 - Morvex$"});
        search.waitForFinished(10000);
        return !search.readAllStandardOutput().trimmed().isEmpty();
    };
    QElapsedTimer clock;
    clock.start();
    int count = 0;
    while (clock.elapsed() < 60000 && count < kRuns) {
        if (host.waitForNewConnection(100))
            while (QTcpSocket* peer = host.nextPendingConnection()) peers.push_back(peer);
        count = 0;
        for (auto& r : runs) count += (r->shown = r->shown || shown(*r)) ? 1 : 0;
        QThread::msleep(200);
    }
    std::string outs;
    for (auto& r : runs) {
        r->program.terminate();
        if (!r->program.waitForFinished(10000)) r->program.kill();
        outs += r->program.readAll().toStdString();
        r->manager.terminate();
        if (!r->manager.waitForFinished(5000)) r->manager.kill();
        r->server.terminate();
        r->server.waitForFinished(5000);
    }
    EXPECT_EQ(peers.size(), std::size_t(kRuns)) << "not every program connected";
    EXPECT_EQ(count, kRuns) << "runs whose terminal window never showed: " << kRuns - count << "\n" << outs;
}

} // namespace
} // namespace mvtest
