#pragma once
// The common main of the benchmark programs: the offscreen platform unless
// another is asked for, a GUI application object, then the benchmarks.

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace mvbench {

inline int RunBenchmarks(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace mvbench
