// Costs that grow with a long reception while something watches it:
// (a) the communications trace cutting one entry into its lines, alone and
//     as part of a whole reception with the trace on;
// (b) a script WAIT for text that never comes while lines of text arrive.
// Each is measured at two sizes: the cost should grow with the size, not
// with its square.

#include "BenchMain.h"
#include "shell/ShellTestAccess.h"
#include "comm/Transport.h"
#include "harness/Replay.h"
#include "output/Output.h"
#include "output/OutputTestAccess.h"
#include "shell/App.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string Lines(std::size_t size)
{
    std::string s;
    s.reserve(size + 100);
    const std::string line = "The quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOP\r\n";
    while (s.size() < size) s += line;
    s.resize(size);
    return s;
}

struct Terminal {
    Terminal()
    {
        mv::AppOptions options;
        options.programFolder = home.path().toStdString();
        app = std::make_unique<mv::App>(options);
        app->comm.AttachLink(std::unique_ptr<mv::Transport>(new mv::RecordingTransport()));
        app->comm.SetRemoteMode(true);
        app->settings.SetHostCharacterSet("Latin1");
        app->shell.Files().MakeProgramFolders();
    }
    QTemporaryDir home;
    std::unique_ptr<mv::App> app;
};

void BM_TraceEntry(benchmark::State& state)
{
    const std::string data = Lines(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto lines = mv::Output::TraceEntryLines(1.0, "Received:", data);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ReceptionWithTrace(benchmark::State& state)
{
    const std::string data = Lines(static_cast<std::size_t>(state.range(0)));
    Terminal t;
    mv::Output& out = t.app->output;
    mv::RawOutput(out).TraceStartTime = t.app->platform.MonotonicSeconds();
    mv::RawOutput(out).TraceMode = true;
    out.DebugLogMode();
    for (auto _ : state) {
        mv::FeedHostBytes(*t.app, data, 0, true);
        benchmark::DoNotOptimize(t.app->mem.LastRow());
    }
    mv::RawOutput(out).TraceMode = false;
    t.app->shell.Files().CloseFileNumber(mv::Output::TraceFileNumber);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ScriptWaitNeverFound(benchmark::State& state)
{
    const std::string data = Lines(static_cast<std::size_t>(state.range(0)));
    Terminal t;
    mv::Shell& shell = t.app->shell;
    mv::RawShell(shell).ScriptActive = true;
    shell.SetScriptCommand("WAIT", "login:");
    for (auto _ : state) {
        mv::FeedHostBytes(*t.app, data, 0, true);
        benchmark::DoNotOptimize(t.app->mem.LastRow());
    }
    if (shell.ScriptCommand != "WAIT") state.SkipWithError("the WAIT ended");
    mv::RawShell(shell).ScriptActive = false;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_TraceEntry)->Arg(1 << 20)->Arg(12 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReceptionWithTrace)->Arg(1 << 20)->Arg(12 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScriptWaitNeverFound)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return mvbench::RunBenchmarks(argc, argv); }
