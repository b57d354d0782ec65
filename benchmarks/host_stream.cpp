// Throughput of the receive road (NetInBuf, receive poll, filter, collector,
// interpreter, display memory) through the entry the replay tool uses:
// (a) plain text lines, (b) escape-dense full-screen output, (c) denser
// still: every short text addressed and enhanced on its own; each delivered
// as one 10 MB reception and as 1 KB receptions.

#include "BenchMain.h"
#include "comm/Transport.h"
#include "harness/Replay.h"
#include "shell/App.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kInputSize = 10 * 1024 * 1024;

const std::string& PlainLines()
{
    static const std::string text = [] {
        std::string s;
        s.reserve(kInputSize + 100);
        const std::string line =
            "The quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n";
        while (s.size() < kInputSize) s += line;
        s.resize(kInputSize);
        return s;
    }();
    return text;
}

const std::string& EscapeDense()
{
    static const std::string text = [] {
        std::string s;
        s.reserve(kInputSize + 100);
        const char* codes = "@BDJAH";
        unsigned n = 0;
        while (s.size() < kInputSize) {
            // Cursor addressing and an enhancement change every few characters.
            const int row = static_cast<int>(n % 24), col = static_cast<int>((n * 7) % 70);
            s += "\x1b&a" + std::to_string(row) + "y" + std::to_string(col) + "C";
            s += "\x1b&d";
            s += codes[n % 6];
            s += "field";
            s += "\x1b&d@";
            s += "abc";
            if (n % 10 == 0) s += "\x1bK";
            ++n;
        }
        s.resize(kInputSize);
        return s;
    }();
    return text;
}

// ESC &a<r>r<c>C, ESC &dB, a short text, ESC &d@, a short text and, every
// tenth time, ESC K: more than a third of the bytes are escape sequences.
const std::string& AddressedShortTexts()
{
    static const std::string text = [] {
        std::string s;
        s.reserve(kInputSize + 100);
        const char* texts[] = {"ab", "xyz", "q", "field"};
        unsigned n = 0;
        while (s.size() < kInputSize) {
            const int row = static_cast<int>(n % 24), col = static_cast<int>((n * 11) % 76);
            s += "\x1b&a" + std::to_string(row) + "r" + std::to_string(col) + "C";
            s += "\x1b&dB";
            s += texts[n % 4];
            s += "\x1b&d@";
            s += "z";
            if (n % 10 == 0) s += "\x1bK";
            ++n;
        }
        s.resize(kInputSize);
        return s;
    }();
    return text;
}

void Run(benchmark::State& state, const std::string& input, const char* charset = "Latin1")
{
    QTemporaryDir home;
    mv::AppOptions options;
    options.programFolder = home.path().toStdString();
    auto app = std::make_unique<mv::App>(options);
    app->comm.AttachLink(std::unique_ptr<mv::Transport>(new mv::RecordingTransport()));
    app->settings.SetHostCharacterSet(charset);
    const std::size_t chunk = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        mv::FeedHostBytes(*app, input, chunk, true);
        benchmark::DoNotOptimize(app->mem.LastRow());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}

void BM_PlainText(benchmark::State& state) { Run(state, PlainLines()); }
void BM_EscapeDense(benchmark::State& state) { Run(state, EscapeDense()); }
void BM_AddressedShortTexts(benchmark::State& state) { Run(state, AddressedShortTexts()); }
// The same in the program's default host character set.
void BM_AddressedShortTextsRoman8(benchmark::State& state) { Run(state, AddressedShortTexts(), "Roman8"); }

BENCHMARK(BM_PlainText)->Arg(1024)->Arg(static_cast<int64_t>(kInputSize))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EscapeDense)->Arg(1024)->Arg(static_cast<int64_t>(kInputSize))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AddressedShortTexts)->Arg(1024)->Arg(static_cast<int64_t>(kInputSize))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AddressedShortTextsRoman8)->Arg(1024)->Arg(static_cast<int64_t>(kInputSize))->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return mvbench::RunBenchmarks(argc, argv); }
