// Fuzz target: arbitrary bytes from the host through the receive poll.
//
// The first two bytes choose how the rest arrives and a few modes: byte 0 the
// reception size (0 = all at once), byte 1 bits: 1 format mode, 2 strap C
// (no end-of-line wrap), 4 Roman-8 host, 8 a small ring that wraps early,
// 16 record mode, 32 display-functions mode, 64 the split comparison.
//
// The split comparison feeds the rest twice from the same start: all at once,
// then in receptions cut at points byte 0 chooses. The same bytes give the
// same terminal however they arrive: the two runs' display memory, modes,
// cursor and every byte sent are compared, and a difference stops the run on
// that input with both states. What the terminal's own rules make depend on
// arrival is left out: a reset (ESC E, ESC g) discards the rest of its
// reception and link input that comes while the terminal is offline is
// discarded, so such streams are not compared, nor those for the forms
// window (ESC %k), which reads the link on its own timer; an ENQ is answered
// as its reception comes in, one a pass, so ENQ is not answered in these
// runs; and the window's horizontal position follows the cursor at the end
// of each reception, so it is left out.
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

#include "comm/CommTestAccess.h"
#include "comm/Transport.h"
#include "forms/Forms.h"
#include "harness/Replay.h"
#include "keyboard/FunctionKeysTestAccess.h"
#include "output/OutputTestAccess.h"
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
#include <vector>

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

// Every byte the terminal sends, over every link it opens (a hard reset
// opens a new one).
std::string g_replies;

class ReplyRecord final : public mv::RecordingTransport {
public:
    void Send(std::string_view bytes) override { g_replies.append(bytes.data(), bytes.size()); }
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
    app->comm.SetLinkOpener([] { return std::make_unique<ReplyRecord>(); });
    app->shell.Files().MakeProgramFolders();
    app->shell.StartUpCoreState();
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
    put("margins", std::to_string(m.LeftMargin()) + " " + std::to_string(m.RightMargin()) + " " +
                       std::to_string(m.MaxDisplayWidth()));
    put("memory lock", m.MemoryLock());
    put("host waiting", app.host.input.size());
    put("host escape", std::to_string(app.host.InEscSequence()) + " " + std::to_string(app.host.EscBytesPending()));
    put("host holding", app.host.Holding());
    put("host straps", std::to_string(app.host.StrapB()) + std::to_string(app.host.StrapC()) +
                           std::to_string(app.host.EscLogStrap()));
    put("net waiting", app.comm.NetInBuf().size());
    put("remote mode", app.comm.RemoteMode());
    put("link open", app.comm.LinkOpen());
    put("display running", app.keyboard.DisplayRunning());
    put("insert mode", app.keyboard.InsertMode());
    put("keyboard locked", app.keyboard.KeyboardLocked());
    put("format mode", app.fkeys.FormatMode());
    put("display functions", app.fkeys.DisplayFunctions());
    put("transmit mode", app.fkeys.XmitMode());
    put("key set", app.fkeys.CurFuncPath());
    put("pending key", app.fkeys.PendingFuncKey());
    put("user keys", std::to_string(app.fkeys.UserKeyWaiting()) + std::to_string(app.fkeys.UserKeyRunning()) +
                         std::to_string(app.fkeys.UserKeysMenu()));
    put("record mode", app.output.RecordModeState());
    put("log state", app.output.LogState());
    put("screen", std::to_string(app.render.ScreenRows()) + "x" + std::to_string(app.render.VisibleCols()) + " " +
                      std::to_string(app.render.LeftCol()));
    put("host character set", app.settings.HostCharacterSet());
    put("download", std::to_string(app.host.download.Active()) + std::to_string(app.host.download.LocalFormMode()) +
                        std::to_string(app.host.download.HostFormsAppActive()) +
                        std::to_string(app.host.download.ShowRequested()));
    put("forms window", std::to_string(app.forms.PlexaWindowActive()) + std::to_string(app.forms.PlexaExitRequest()) +
                            std::to_string(app.forms.Life.Loaded()));
    put("forms objects", app.forms.Model.ObjectCount());
    put("forms inline", app.formsInline.InTerminalFormsMode());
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

namespace {

void SetModes(mv::App& app, uint8_t modes)
{
    mv::RawFunctionKeys(app.fkeys).FormatMode = modes & 1;
    app.host.SetStrap('C', modes & 2);
    app.settings.SetHostCharacterSet((modes & 4) ? "Roman8" : "Latin1");
    if (modes & 16) {
        mv::RawOutput(app.output).RecordModeState = 1;
        app.output.SetRecordDestinations(1);
        app.output.SetRecordTerminator(4);
    }
    mv::RawFunctionKeys(app.fkeys).DisplayFunctions = modes & 32;
}

// The forms window's ticks while it is up, then the terminal's poll for
// what it hands back; a few rounds, for streams that open it again.
void RunFormsWindow(mv::App& app)
{
    for (int round = 0; round < 4 && app.forms.PlexaWindowActive(); ++round) {
        for (int tick = 0; tick < 16 && app.forms.PlexaWindowActive(); ++tick) app.forms.Life.PollingTimer_Timer();
        mv::DrainReceive(app, true);
    }
}

// ---- The split comparison

// Streams whose effect depends on how they arrive by the terminal's own
// rules: a reset discards the text of its reception, and the forms window
// reads the link on its own timer.
bool ComparableStream(const std::string& bytes)
{
    for (const char* s : {"\x1b" "E", "\x1bg", "\x1b%k"})
        if (bytes.find(s) != std::string::npos) return false;
    return true;
}

// Where the second run cuts the stream: pieces of 1 to 8 bytes and of up to
// 600, in an order the seed chooses.
std::vector<std::size_t> CutPoints(std::size_t size, uint8_t seed)
{
    std::vector<std::size_t> cuts;
    uint32_t x = 2463534242u ^ (static_cast<uint32_t>(seed) * 2654435761u) ^ static_cast<uint32_t>(size);
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (std::size_t at = 0;;) {
        const uint32_t r = next();
        at += 1 + ((r & 1) ? (r >> 1) % 8 : (r >> 1) % 600);
        if (at >= size) break;
        cuts.push_back(at);
    }
    return cuts;
}

// Feeds the stream and notes whether a later reception came while the
// terminal was offline (its link input is discarded then, by the rules).
bool FeedCut(mv::App& app, const std::string& bytes, const std::vector<std::size_t>& cuts)
{
    bool online = true;
    std::size_t at = 0;
    auto piece = [&](std::size_t end) {
        if (at > 0 && !app.comm.RemoteMode()) online = false;
        app.comm.ReceiveFromLink(std::string_view(bytes).substr(at, end - at));
        if (app.host.Holding()) app.host.EndHold();
        app.host.PollingCommBuffer();
        at = end;
    };
    for (std::size_t c : cuts) piece(c);
    piece(bytes.size());
    mv::DrainReceive(app, true);
    RunFormsWindow(app);
    return online;
}

// What the two runs must agree on: the state the next input would see
// (without the window's horizontal position, which follows the cursor
// at the end of each reception) and every byte sent.
std::map<std::string, std::string> SplitState(mv::App& app)
{
    auto s = Observable(app);
    const mv::Rendering& r = app.render;
    s["screen"] = std::to_string(r.ScreenRows()) + "x" + std::to_string(r.VisibleCols());
    s["replies"] = g_replies;
    return s;
}

void CompareSplit(mv::App& app, int rows, uint8_t modes, uint8_t seed, const std::string& bytes)
{
    // A hard reset keeps the kind of reply that waits for the host's DC1 and
    // whether the host counts as ready (the last input may have left a
    // cursor sense waiting): both runs start from what the last input left.
    mv::ReplyGate& gate = app.host.Replies;
    const int waitingKind = gate.BlockDataType();
    const bool hostReady = gate.DC1Received();
    // An ENQ is answered as its reception comes in (one a pass), so the
    // answers are left out: the ENQs are then removed like other controls.
    auto run = [&](const std::vector<std::size_t>& cuts, bool& online) {
        gate.Hold(waitingKind);
        if (hostReady) gate.MarkHostReady();
        else gate.MarkHostBusy();
        SetModes(app, modes);
        mv::RawComm(app.comm).connection.RespondToEnqFlag = false;
        g_replies.clear();
        online = FeedCut(app, bytes, cuts);
        auto state = SplitState(app);
        ResetBetweenInputs(app, rows);
        CheckReset(app, rows);
        return state;
    };
    bool wholeOnline = true, splitOnline = true;
    const auto whole = run({}, wholeOnline);
    const auto split = run(CutPoints(bytes.size(), seed), splitOnline);
    if (!splitOnline) return;
    bool same = true;
    for (const auto& [name, value] : whole) {
        const std::string& other = split.at(name);
        if (other == value) continue;
        same = false;
        std::fprintf(stderr, "fuzz: \"%s\" differs with the stream cut into receptions\n  whole: %s\n  cut:   %s\n",
                     name.c_str(), value.substr(0, 400).c_str(), other.substr(0, 400).c_str());
    }
    if (!same) std::abort();
}

} // namespace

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

    if ((modes & 64) && ComparableStream(bytes)) {
        CompareSplit(app, rows, modes, data[0], bytes);
        return 0;
    }

    SetModes(app, modes);
    mv::FeedHostBytes(app, bytes, chunk, true);
    RunFormsWindow(app);

    // Reset here, so that a leftover stops the run on the input that left it.
    ResetBetweenInputs(app, rows);
    CheckReset(app, rows);
    return 0;
}
