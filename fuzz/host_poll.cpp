// Fuzz target: arbitrary bytes from the host through the receive poll.
//
// The first two bytes choose how the rest arrives and a few modes: byte 0 the
// reception size (0 = all at once), byte 1 bits: 1 format mode, 2 strap C
// (no end-of-line wrap), 4 Roman-8 host, 8 a small ring that wraps early,
// 16 record mode, 32 display-functions mode.
//
// A form download opens the forms window (its headless twin); its polling
// timer's ticks then run as the timer would run them: the first builds the
// form from its script, the later ones take the rest of the stream (values,
// host command lines, ESC %kR that hands the terminal back). A form's
// resource server is reached only through a proxy on the loopback address
// where nothing listens: the target sends nothing off this machine.
//
// One application serves the whole run, started as the program starts (the
// main window's load, over a recording link). Between inputs it is put back
// the way the program's own way out of a stuck form does it: the host
// application's hold on the forms window ends, the window closes (its
// unload) and the terminal is hard reset. What an input leaves behind that
// this does not clear is a fault: after each input's reset the observable
// state is compared with a fresh application's after the same steps, and a
// difference stops the run on that input with both states.

#include "comm/Transport.h"
#include "forms/Forms.h"
#include "host/Replay.h"
#include "shell/App.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The desktop of a long run: boxes close at once, questions are answered
// No, and nothing is kept (the recording twin would keep every message).
class QuietDesktop final : public mv::DesktopPort {
public:
    void Beep() override {}
    bool OpenFile(const std::string&) override { return false; }
    bool OpenUrl(const std::string&) override { return false; }
    void MessageBox(const std::string&, const std::string&) override {}
    void ErrorWindow(const std::string&, const std::string&, const std::string&) override {}
};

// The forms window's twin without its picture: the recording twin paints
// every copy into a picture of its own and keeps a list of them.
class QuietPlexaWindow final : public mv::forms::RecordingPlexaWindow {
public:
    void CopyToPicture(const mv::forms::WindowCopy&, const QImage&) override {}
};

QTemporaryDir* g_home = nullptr;
QuietDesktop g_desktop;
QuietPlexaWindow g_formsWindow;  // the run's application's
mv::App* g_app = nullptr;

int RowsFor(uint8_t modes) { return (modes & 8) ? 40 : 400; }

// The run's clock: the steady clock plus every wait the program asked for.
// A wait passes at once, the events let run once in its place, so that a
// stream that makes the terminal wait (a download begun while the form
// file is still open, say) costs the run nothing while the program sees its
// time go by; its own work is timed by the real clock.
double g_waited = 0;

double RunClock()
{
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count() + g_waited;
}

void PassWait(double seconds)
{
    g_waited += seconds;
    QCoreApplication::processEvents();
}

// The program folder's files as the start-up load left them (the settings
// file and the pointer to it). An input may save the settings, and the next
// load reads them: each input starts from the files the program started with.
std::map<std::string, std::string> g_startFiles;

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void KeepStartFiles()
{
    for (const auto& e : std::filesystem::recursive_directory_iterator(g_home->path().toStdString()))
        if (e.is_regular_file() && e.file_size() < (1u << 20)) g_startFiles[e.path().string()] = FileBytes(e.path());
}

void RestoreStartFiles()
{
    for (const auto& [path, bytes] : g_startFiles) {
        if (FileBytes(path) == bytes) continue;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
}

// An application as the program starts it, its links recording.
std::unique_ptr<mv::App> StartedApp(int rows, mv::forms::PlexaWindowPort* formsWindow = nullptr)
{
    mv::AppOptions options;
    options.programFolder = g_home->path().toStdString();
    options.memoryRows = rows;
    auto app = std::make_unique<mv::App>(options);
    app->platform.SetDesktop(&g_desktop);
    app->platform.SetClock(RunClock);
    app->platform.SetWait(PassWait);
    app->forms.Life.SetWindow(formsWindow);
    app->comm.openLink = [] { return std::make_unique<mv::RecordingTransport>(); };
    app->shell.MakeProgramFolders();
    app->shell.Form_Load();
    return app;
}

// Back to the start between inputs: the forms window's unload, then the
// terminal's hard reset (the load again, with the ring of the next input).
void ResetBetweenInputs(mv::App& app, int rows)
{
    RestoreStartFiles();
    app.options.memoryRows = rows;
    app.host.download.SetHostFormsAppActive(false);
    app.forms.Life.Close();
    app.shell.ResetHard_Click();
}

// What the next input can see of the state, piece by piece.
std::map<std::string, std::string> Observable(mv::App& app)
{
    std::map<std::string, std::string> s;
    auto put = [&s](const char* name, const auto& value) {
        std::ostringstream o;
        o << value;
        s[name] = o.str();
    };
    const mv::DisplayMemory& m = app.mem;
    put("window", mv::WindowDump(app));
    put("memory", m.DumpTextBuffers(m.FirstRow(), m.LastRow()));
    put("ring", std::to_string(m.FirstRow()) + " " + std::to_string(m.LastRow()) + " " + std::to_string(m.TopRow()));
    put("cursor", std::to_string(m.CurRow()) + " " + std::to_string(m.CurCol()));
    put("margins", std::to_string(m.LeftMargin) + " " + std::to_string(m.RightMargin) + " " +
                       std::to_string(m.MaxDisplayWidth));
    put("memory lock", m.MemoryLock);
    put("host waiting", app.host.input.size());
    put("host escape", std::to_string(app.host.InEscSequence()) + " " + std::to_string(app.host.EscBytesPending()));
    put("host holding", app.host.Holding());
    put("host straps", std::to_string(app.host.StrapB) + std::to_string(app.host.StrapC) +
                           std::to_string(app.host.EscLogStrap));
    put("net waiting", app.comm.NetInBuf.size());
    put("remote mode", app.comm.RemoteMode);
    put("link open", app.comm.LinkOpen());
    put("display running", app.keyboard.DisplayRunning);
    put("insert mode", app.keyboard.InsertMode());
    put("keyboard locked", app.keyboard.KeyboardLocked());
    put("format mode", app.fkeys.FormatMode);
    put("display functions", app.fkeys.DisplayFunctions);
    put("transmit mode", app.fkeys.XmitMode);
    put("key set", app.fkeys.CurFuncPath);
    put("pending key", app.fkeys.PendingFuncKey);
    put("user keys", std::to_string(app.fkeys.UserKeyWaiting) + std::to_string(app.fkeys.UserKeyRunning) +
                         std::to_string(app.fkeys.UserKeysMenu));
    put("record mode", app.output.RecordModeState);
    put("log state", app.output.LogState);
    put("screen", std::to_string(app.render.ScreenRows) + "x" + std::to_string(app.render.VisibleCols) + " " +
                      std::to_string(app.render.LeftCol()));
    put("host character set", app.settings.HostCharacterSet);
    put("download", std::to_string(app.host.download.Active()) + std::to_string(app.host.download.LocalFormMode()) +
                        std::to_string(app.host.download.HostFormsAppActive()) +
                        std::to_string(app.host.download.ShowRequested()));
    put("forms window", std::to_string(app.forms.PlexaWindowActive) + std::to_string(app.forms.PlexaExitRequest) +
                            std::to_string(app.forms.Life.Loaded));
    put("forms objects", app.forms.Model.ObjectCount);
    put("forms inline", app.formsInline.InTerminalFormsMode);
    return s;
}

const std::map<std::string, std::string>& FreshObservable(int rows)
{
    static std::map<int, std::map<std::string, std::string>> fresh;
    auto it = fresh.find(rows);
    if (it != fresh.end()) return it->second;
    auto app = StartedApp(rows);
    ResetBetweenInputs(*app, rows);
    return fresh.emplace(rows, Observable(*app)).first->second;
}

void CheckReset(mv::App& app, int rows)
{
    const auto& want = FreshObservable(rows);
    const auto got = Observable(app);
    bool same = true;
    for (const auto& [name, value] : want) {
        const std::string& left = got.at(name);
        if (left == value) continue;
        same = false;
        std::fprintf(stderr, "fuzz: the reset left \"%s\" behind\n  fresh: %s\n  after: %s\n", name.c_str(),
                     value.substr(0, 400).c_str(), left.substr(0, 400).c_str());
    }
    if (!same) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const char* v : {"no_proxy", "NO_PROXY"}) unsetenv(v);
    for (const char* v : {"http_proxy", "HTTP_PROXY", "ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"})
        setenv(v, "http://127.0.0.1:9", 1);
    static QGuiApplication app(*argc, *argv);
    // A state the program must never reach is a finding.
    mv::Platform::SetFaultSink([](const std::string& what) {
        std::fprintf(stderr, "program fault: %s\n", what.c_str());
        std::abort();
    });
    g_home = new QTemporaryDir();
    setenv("MORVEX_HOME", g_home->path().toLocal8Bit().constData(), 1);
    g_app = StartedApp(RowsFor(0), &g_formsWindow).release();
    KeepStartFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const std::size_t chunk = data[0];
    const uint8_t modes = data[1];
    std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    mv::App& app = *g_app;
    const int rows = RowsFor(modes);
    // The last input's reset left the ring of its own size.
    if (app.options.memoryRows != rows) ResetBetweenInputs(app, rows);

    app.fkeys.FormatMode = modes & 1;
    app.host.StrapC = modes & 2;
    app.settings.HostCharacterSet = (modes & 4) ? "Roman8" : "Latin1";
    if (modes & 16) {
        app.output.RecordModeState = 1;
        app.output.RecordDestinations = 1;
        app.output.RecordTerminator = 4;
    }
    app.fkeys.DisplayFunctions = modes & 32;

    mv::FeedHostBytes(app, bytes, chunk, true);
    // The forms window's ticks while it is up, then the terminal's poll for
    // what it hands back; a few rounds, for streams that open it again.
    for (int round = 0; round < 4 && app.forms.PlexaWindowActive; ++round) {
        for (int tick = 0; tick < 16 && app.forms.PlexaWindowActive; ++tick) app.forms.Life.PollingTimer_Timer();
        mv::DrainReceive(app, true);
    }

    // Reset here, so that a leftover stops the run on the input that left it.
    ResetBetweenInputs(app, rows);
    CheckReset(app, rows);
    return 0;
}
