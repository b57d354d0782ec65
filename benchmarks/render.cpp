// The painter's speed: a full repaint of 80 x 24 with mixed enhancements, of
// 200 x 60, and the repaint of one changed line.
#include "shell/App.h"
#include "display/DisplayMemoryTestAccess.h"
#include "shell/Fonts.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// A terminal with a filled screen, built once per benchmark outside the timed loop. dir stands
// before app so that the folder exists when the App is made and is removed only after the App is
// destroyed.
struct Screen {
    QTemporaryDir dir;
    std::unique_ptr<mv::App> app;

    // blinking: the runs use all sixteen codes; else only the eight without blink.
    Screen(int rows, int cols, int fontIndex, bool blinking = true)
    {
        mv::AppOptions o;
        o.programFolder = dir.path().toStdString();
        o.memoryRows = 2000;
        app = std::make_unique<mv::App>(o);
        mv::Rendering& r = app->render;
        r.SetDisplayMetrics(4000, 3000, r.ColorDepth());
        app->mem.SetDisplayWidth(cols);
        app->settings.SetFontIndex(fontIndex);
        app->settings.SetColorScheme(0, false);
        app->settings.SetDrawnCursorShape(2);
        r.SetFontValues();
        r.SetScreenDimensions(rows, cols);
        r.WindowResized(r.Window().Width + 15, r.Window().Height, 0);
        r.ChangeColorButton(0);
        mv::DisplayMemory& m = app->mem;
        for (int row = 0; row < rows; ++row) {
            std::string text;
            // Runs through the 94 printable characters from '!' to '~', each row starting 13
            // further on: row 2, column 70 gives (26 + 70) % 94 = 2, which is '#'.
            for (int c = 0; c < cols; ++c) text.push_back(static_cast<char>('!' + (row * 13 + c) % 94));
            mv::RawMemory(m).TextBuf1[row] = text;
            // An enhancement change every 8 columns, and a line-drawing run on every third row.
            std::string runs(1, static_cast<char>(cols));
            for (int c = 0; c < cols; c += 8) {
                // The code moves on by one per run and per row: row 3, column 40 gives 5 + 3 = 8,
                // 'H'. Without blinking the lowest bit is cleared, so 9 becomes 8 and 'I' turns
                // into 'H'.
                const int k = (c / 8 + row) % 16;
                runs.push_back(static_cast<char>('@' + (blinking ? k : k & ~1)));
                // The last run gets 0 instead of 8: with 80 columns that is the one starting at
                // column 72, as 72 + 8 is not below 80.
                runs.push_back(static_cast<char>(c + 8 < cols ? 8 : 0));
            }
            mv::RawMemory(m).CntlBuf[row] = runs;
            // The zero byte is added as a string of its own with a given length, since a plain
            // literal would be cut off at it.
            if (row % 3 == 0) mv::RawMemory(m).ShiftBuf[row] = std::string("\x14I\x0aO\x0aI", 6) + std::string(1, '\0');
        }
        // The rows were stored directly, so the last used row and the cursor are set by hand;
        // LastRow is an index, 23 for 24 rows.
        mv::RawMemory(m).LastRow = rows - 1;
        mv::RawMemory(m).CurRow = rows / 2;
        mv::RawMemory(m).CurCol = 10;
    }

    void Full()
    {
        // Screen and rows are both marked before the repaint is requested, and it is then carried
        // out here, so that the painting falls inside the timed loop.
        app->mem.MarkScreenChanged();
        app->mem.MarkAllRowsChanged();
        app->render.RequestRepaint();
        app->render.CarryOutRepaint();
    }
};

void BM_FullRepaint80x24(benchmark::State& state)
{
    Screen s(24, 80, 1);
    for (auto _ : state) s.Full();
    state.counters["rows"] = s.app->render.ScreenRows();
}
BENCHMARK(BM_FullRepaint80x24)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint200x60(benchmark::State& state)
{
    Screen s(60, 200, 0);
    for (auto _ : state) s.Full();
    state.counters["rows"] = s.app->render.ScreenRows();
}
BENCHMARK(BM_FullRepaint200x60)->Unit(benchmark::kMicrosecond);

// No blinking text on the screen: the pass redraws only the marked line.
void BM_ChangedLine80x24(benchmark::State& state)
{
    Screen s(24, 80, 1, false);
    // One full repaint beforehand keeps the first painting of the whole screen out of the measured
    // passes.
    s.Full();
    for (auto _ : state) {
        // Writing 0 marks row 7 as changed; it is done again in every pass because each repaint is
        // to find one line to redraw.
        mv::RawMemory(s.app->mem).RowChanged[7] = 0;
        s.app->mem.MarkScreenChanged();
        s.app->render.RequestRepaint();
        s.app->render.CarryOutRepaint();
    }
}
BENCHMARK(BM_ChangedLine80x24)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication qtApp(argc, argv);
    // Fonts can be registered only once the application object exists, and must be there before a
    // benchmark builds its Screen.
    mv::RegisterTerminalFonts(MORVEX_BUILD_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
