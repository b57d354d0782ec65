// Printing all of a full display memory (15,000 rows of 80 columns with
// masked runs): the page layout on the recording printer, and the whole job
// drawn into a PDF by a high-resolution QPrinter.
#include "output/OutputTestAccess.h"
#include "output/gui/OutputWindows.h"
#include "display/DisplayMemoryTestAccess.h"
#include "shell/App.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The App works in the folder of dir, so the caller must keep dir alive longer than the App;
// declaring dir first does that, as locals are destroyed in reverse order.
std::unique_ptr<mv::App> FullMemory(const QTemporaryDir& dir)
{
    mv::AppOptions options;
    options.programFolder = dir.path().toStdString();
    auto app = std::make_unique<mv::App>(options);
    mv::DisplayMemory& m = app->mem;
    // MaxRow() is the last valid index, not a count, hence the <= here and the + 1 where rows are
    // counted.
    for (int r = 0; r <= m.MaxRow(); ++r) {
        std::string text = "row " + std::to_string(r) + " ";
        // Pads the label to exactly 80 characters: row 27 has the 7 characters of "row 27 " and
        // then 73 times 'b'.
        text.resize(80, static_cast<char>('a' + r % 26));
        mv::RawMemory(m).TextBuf1[size_t(r)] = text;
        mv::RawMemory(m).CntlBuf[size_t(r)] = std::string("\x50@\x28s\x08@\x20", 7);
    }
    mv::RawMemory(m).FirstRow = 0;
    mv::RawMemory(m).LastRow = m.MaxRow();
    app->output.SetPrintCopies(1);
    app->output.SetPrintHeader(true);
    mv::RawOutput(app->output).PrintRange = 1;
    return app;
}

void BM_PrintMemoryLayout(benchmark::State& state)
{
    QTemporaryDir dir;
    auto app = FullMemory(dir);
    for (auto _ : state) {
        // The recording printer's documents would otherwise pile up from pass to pass. After the
        // print, back() is this pass's document; it needs at least one to be there.
        app->output.HeadlessWindows().PrintedDocuments.clear();
        app->output.PrintTerminalMemory(true);
        benchmark::DoNotOptimize(app->output.HeadlessWindows().PrintedDocuments.back()->pages.size());
    }
    state.SetItemsProcessed(state.iterations() * (app->mem.MaxRow() + 1));
}
BENCHMARK(BM_PrintMemoryLayout)->Unit(benchmark::kMillisecond);

void BM_PrintMemoryToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    auto app = FullMemory(dir);
    const std::string pdf = dir.path().toStdString() + "/bench.pdf";
    // The lambda holds pdf by reference, so it may be called only while this function runs. Each
    // pass opens the same path, inside the temporary folder.
    app->output.HeadlessWindows().openPrinter = [&] { return mv::OpenSystemPrinter({}, pdf); };
    for (auto _ : state)
        app->output.PrintTerminalMemory(true);
    state.SetItemsProcessed(state.iterations() * (app->mem.MaxRow() + 1));
}
// Two passes are fixed instead of letting the library choose the number.
BENCHMARK(BM_PrintMemoryToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, because its constructor loads the platform; a value the
    // caller has set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
