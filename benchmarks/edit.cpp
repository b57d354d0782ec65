// The copy of a selection of the whole 15,000-row memory (rows of 80
// characters): the text must build without quadratic cost.
#include "shell/App.h"
#include "display/DisplayMemoryTestAccess.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void BM_CopyWholeMemory(benchmark::State& state)
{
    QTemporaryDir dir;
    mv::AppOptions options;
    options.programFolder = dir.path().toStdString();
    auto app = std::make_unique<mv::App>(options);
    mv::DisplayMemory& m = app->mem;
    const int rows = static_cast<int>(state.range(0));
    // Rows are stored directly, not through text insertion, so FirstRow and LastRow have to be set
    // by hand below. Row 27 is filled with 'B', as 27 % 26 = 1.
    for (int r = 0; r < rows; ++r) mv::RawMemory(m).TextBuf1[static_cast<std::size_t>(r)] = std::string(80, static_cast<char>('A' + r % 26));
    mv::RawMemory(m).FirstRow = 0;
    mv::RawMemory(m).LastRow = rows - 1;
    app->edit.SelectAll_Click();
    for (auto _ : state) {
        std::string text = app->edit.SelectionText();
        // Keeps the compiler from dropping a string that nothing reads.
        benchmark::DoNotOptimize(text);
    }
    // The size is reckoned, not read from text: 82 bytes a row, two beyond its 80 characters, so
    // 1500 rows give 123,000 bytes a pass.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * rows * 82);
}
BENCHMARK(BM_CopyWholeMemory)->Arg(1500)->Arg(15000)->Unit(benchmark::kMillisecond);

// Cutting a selection of all rows (each row leaves through the line delete).
void BM_CutWholeMemory(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // A cut uses up the rows, so each pass needs a freshly filled memory; the clock is stopped
        // while it is built.
        state.PauseTiming();
        QTemporaryDir dir;
        mv::AppOptions options;
        options.programFolder = dir.path().toStdString();
        options.memoryRows = rows;
        auto app = std::make_unique<mv::App>(options);
        mv::DisplayMemory& m = app->mem;
        for (int r = 0; r < rows; ++r) mv::RawMemory(m).TextBuf1[static_cast<std::size_t>(r)] = std::string(80, 'x');
        mv::RawMemory(m).FirstRow = 0;
        mv::RawMemory(m).LastRow = rows - 1;
        app->edit.SelectAll_Click();
        state.ResumeTiming();
        app->edit.ClipCut();
    }
}
// The pass count is fixed at one, since every further pass would repeat the untimed filling.
BENCHMARK(BM_CutWholeMemory)->Arg(1500)->Arg(15000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// This main creates no Qt application object, so the benchmarks run without one.
BENCHMARK_MAIN();
