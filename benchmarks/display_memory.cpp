// Throughput of text insertion into display memory, and the memory a full
// ring of wide rows holds.
#include "shell/App.h"
#include "display/DisplayMemoryTestAccess.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<mv::App> MakeApp(const QTemporaryDir& dir)
{
    mv::AppOptions options;
    options.programFolder = dir.path().toStdString();
    auto app = std::make_unique<mv::App>(options);
    app->comm.SetRemoteMode(false);
    return app;
}

// 80-column lines ending CR LF.
std::string PlainLines(size_t bytes)
{
    std::string out;
    out.reserve(bytes + 100);
    for (int i = 0; out.size() < bytes; ++i) {
        std::string line(80, static_cast<char>('A' + i % 26));
        out += line;
        out += "\r\n";
    }
    return out;
}

void BM_PlainLines(benchmark::State& state)
{
    QTemporaryDir dir;
    auto app = MakeApp(dir);
    const std::string text = PlainLines(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        app->mem.UpdateTextBuf(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PlainLines)->Arg(1 << 10)->Arg(1 << 20);

// An enhancement change every 8 characters: the host's ESC &d sets the
// enhancement at the cursor, then the next 8 characters are inserted.
void BM_EnhancementEvery8(benchmark::State& state)
{
    QTemporaryDir dir;
    auto app = MakeApp(dir);
    const char codes[] = {'@', 'B', 'D', 'H', 'A', 'F'};
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int line = 0; line < 100; ++line) {
            for (int chunk = 0; chunk < 10; ++chunk) {
                mv::DisplayMemory& m = app->mem;
                m.ResolvePendingCurRow();
                m.ModCntlBuf(std::string(1, codes[(line + chunk) % 6]), m.CurCol());
                std::string text(8, static_cast<char>('a' + chunk));
                if (chunk == 9) text += "\r\n";
                m.UpdateTextBuf(text);
                bytes += chunk == 9 ? 10 : 8;
            }
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_EnhancementEvery8);

// Insert mode: each received line goes in at the start of an existing
// 80-column row with enhancement runs, pushing its text to the right margin.
void BM_InsertMode(benchmark::State& state)
{
    QTemporaryDir dir;
    auto app = MakeApp(dir);
    mv::DisplayMemory& m = app->mem;
    const std::string text = PlainLines(1 << 20);
    const int lines = static_cast<int>(text.size() / 82);
    for (int r = 0; r <= lines; ++r) {
        mv::RawMemory(m).TextBuf1[static_cast<size_t>(r)] = std::string(80, 'z');
        mv::RawMemory(m).CntlBuf[static_cast<size_t>(r)] = std::string("\x28\x40\x14\x42\x14\x40\x00", 7);
    }
    app->keyboard.SetInsertMode(true);
    for (auto _ : state) {
        mv::RawMemory(m).FirstRow = mv::RawMemory(m).TopRow = mv::RawMemory(m).CurMemRow = mv::RawMemory(m).CurRow = mv::RawMemory(m).CurCol = 0;
        mv::RawMemory(m).LastRow = lines;
        m.UpdateTextBuf(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_InsertMode);

// The heap held by a full ring of 200-column rows with a few runs each.
void BM_FullRingMemory(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto app = MakeApp(dir);
        mv::DisplayMemory& m = app->mem;
        m.SetDisplayWidth(200);
        m.SetMargins(m.LeftMargin(), 199);
        std::string line(200, 'x');
        line += "\r\n";
        for (int i = 0; i <= m.MaxRow() + 100; ++i) {
            m.ResolvePendingCurRow();
            m.ModCntlBuf("B", 10);
            m.ModCntlBuf("@", 20);
            m.UpdateTextBuf(line);
        }
        const size_t after = mallinfo2().uordblks;
        state.counters["ring_bytes"] = static_cast<double>(after - before);
        state.counters["rows"] = m.RowsInUse();
    }
}
BENCHMARK(BM_FullRingMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
