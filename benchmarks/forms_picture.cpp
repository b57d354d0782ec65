// The form script interpreter's speed on an ordinary form and on scripts
// written to hurt (sizes and rows far out of range, a picture stretched
// beyond the layer, a blended polygon over the tallest background): each
// must stay well under a second and under 300 MB (peak memory: run with
// /usr/bin/time -v).
#include "forms/FormScript.h"
#include "shell/Fonts.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

void RunScript(benchmark::State& st, const std::string& text, const std::string& cache = {})
{
    for (auto _ : st) {
        mv::forms::FormScript script;
        script.SetCacheFolder(cache);
        script.Calls().Fatal = [](const std::string&, const std::string&) { return false; };
        script.SetNewFormLoaded(true);
        mv::forms::TextScriptLines lines(text);
        script.InterpretScript(lines);
        benchmark::DoNotOptimize(script.Layers().background.image.constBits());
    }
}

void BM_OrdinaryForm(benchmark::State& st)
{
    RunScript(st, "/BACKGROUND (FILL 90 90 90 BLEND 0 0 50)\r/BOX (10 10 700 500)\r/BOX (20 20 300 300 NOBLEND "
                  "PENWIDTH 1)\r/OVAL (100 100 400 300)\r/POLYGON (10 10 400 20 200 500)\r"
                  "/FONT (FACE MORVEX2 SIZE 16)\r/TEXT (100 100 LJ Hello)\r/GRID");
}
BENCHMARK(BM_OrdinaryForm)->Unit(benchmark::kMillisecond);

void BM_HostileBackground(benchmark::State& st)
{
    RunScript(st, "/BACKGROUND (HEIGHT 2000000000 WIDTH 2000000000)\r/BOX (1 1 5 5)");
}
BENCHMARK(BM_HostileBackground)->Unit(benchmark::kMillisecond);

void BM_HostileGradientTwoBillionRows(benchmark::State& st)
{
    RunScript(st, "/BOX (0 -1000000000 800 1000000000 BLEND 0 0 0 FILL 100 100 100)\r"
                  "/OVAL (-2000000000 -2000000000 2000000000 2000000000 NOBLEND)\r"
                  "/LINE (-2000000000 -2000000000 2000000000 2000000000 PENWIDTH 1)");
}
BENCHMARK(BM_HostileGradientTwoBillionRows)->Unit(benchmark::kMillisecond);

// A blended polygon of 101 vertices, 50 teeth of the height given (in
// script units) on a background 10,000 units tall: its fill must cost its
// area, not its rows times its outline.
void BM_BlendedPolygonTallBackground(benchmark::State& st)
{
    const std::string tip = " " + std::to_string(st.range(0)) + " ";
    std::string line = "/POLYGON (";
    for (int k = 0; k < 101; ++k) line += std::to_string(4 + 8 * k) + (k % 2 == 0 ? " 1 " : tip);
    line += "BLEND 0 0 100 FILL 100 0 0)";
    RunScript(st, "/BACKGROUND (HEIGHT 10000)\r" + line);
}
BENCHMARK(BM_BlendedPolygonTallBackground)->Arg(2000)->Arg(9999)->Unit(benchmark::kMillisecond);

// The design grid over the tallest background, drawn the number of times
// given: each grid is some thousand lines the full height or width of the
// layer, so its cost is the pixels it sets.
void BM_GridsTallBackground(benchmark::State& st)
{
    std::string text = "/BACKGROUND (HEIGHT 10000)";
    for (int k = 0; k < st.range(0); ++k) text += "\r/GRID";
    RunScript(st, text);
}
BENCHMARK(BM_GridsTallBackground)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The design grid over the widest background, drawn the number of times
// given: a hundred labels a row and a thousand columns each time, the kind
// of script a host can send to make every resize of the window slow.
void BM_GridsWideBackground(benchmark::State& st)
{
    std::string text = "/BACKGROUND (WIDTH 10000)";
    for (int k = 0; k < st.range(0); ++k) text += "\r/GRID";
    RunScript(st, text);
}
BENCHMARK(BM_GridsWideBackground)->Arg(1)->Arg(200)->Unit(benchmark::kMillisecond);

// Grids with other drawing between them, so that no grid repeats the one
// just drawn.
void BM_GridsWideBackgroundInterleaved(benchmark::State& st)
{
    std::string text = "/BACKGROUND (WIDTH 10000)";
    for (int k = 0; k < st.range(0); ++k) text += "\r/GRID\r/LINE (0 " + std::to_string(k) + " 9000 300)";
    RunScript(st, text);
}
BENCHMARK(BM_GridsWideBackgroundInterleaved)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_HostilePictureStretch(benchmark::State& st)
{
    QTemporaryDir dir;
    QImage pic(64, 64, QImage::Format_RGB32);
    pic.fill(Qt::red);
    pic.save(dir.filePath("p.png"), "PNG");
    RunScript(st, "/IMAGE (0 0 P.PNG SIZE 1000000 MASK 1 1)\r/IMAGE (-2000000000 -2000000000 P.PNG XSIZE 100000)",
              dir.path().toStdString());
}
BENCHMARK(BM_HostilePictureStretch)->Unit(benchmark::kMillisecond);

void BM_HostileFontSize(benchmark::State& st)
{
    RunScript(st, "/FONT (FACE MORVEX2 SIZE 2000000000)\r/TEXT (10 10 LJ hello)\r"
                  "/FONT (FACE ARIAL SIZE 100000)\r/TEXT (10 10 LJ hello)");
}
BENCHMARK(BM_HostileFontSize)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication qtApp(argc, argv);
    mv::RegisterTerminalFonts(MORVEX_BUILD_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
