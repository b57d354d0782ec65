// Building and sending a block-mode page: a full 24 x 80 screen with an
// enhancement change every 8 characters, sent by Enter with page transfers.
#include "comm/Transport.h"
#include "shell/App.h"
#include "keyboard/FunctionKeysTestAccess.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void BM_EnterPage24x80(benchmark::State& state)
{
    QTemporaryDir dir;
    mv::AppOptions options;
    options.programFolder = dir.path().toStdString();
    auto app = std::make_unique<mv::App>(options);
    auto link = std::make_unique<mv::RecordingTransport>();
    // The raw pointer is taken before the move empties link; through it the loop reads and clears
    // what was sent.
    mv::RecordingTransport* host = link.get();
    app->comm.AttachLink(std::move(link));
    app->comm.SetRemoteMode(false);  // the screen is written locally first
    app->settings.SetHostCharacterSet("Latin1");

    mv::DisplayMemory& m = app->mem;
    const char codes[] = {'@', 'B', 'D', 'H', 'A', 'F'};
    for (int line = 0; line < 24; ++line) {
        for (int chunk = 0; chunk < 10; ++chunk) {
            m.ResolvePendingCurRow();
            m.ModCntlBuf(std::string(1, codes[(line + chunk) % 6]), m.CurCol());
            std::string text(8, static_cast<char>('a' + chunk));
            // The last line gets no line break: 24 lines are written with 23 breaks, and the
            // cursor is not sent on to a 25th.
            if (chunk == 9 && line < 23) text += "\r\n";
            m.UpdateTextBuf(text);
        }
    }

    app->comm.SetRemoteMode(true);
    mv::FunctionKeys& fk = app->fkeys;
    mv::RawFunctionKeys(fk).XmitMode = 4;  // block mode
    fk.SetLineTransferMode(false);         // page transfers
    fk.SetStrapG(true);                    // sent at once
    fk.SetStrapH(true);
    int64_t bytes = 0;
    for (auto _ : state) {
        fk.ExecEnterKey();
        bytes += static_cast<int64_t>(host->sent.size());
        // Without this, each pass would count the earlier pages again.
        host->sent.clear();
    }
    state.SetBytesProcessed(bytes);
    // A rate counter is divided by the measured time: 500 iterations in 2 seconds show as 250
    // pages/s.
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EnterPage24x80);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform while the application object is built, so this must come first; it
    // replaces any value already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
