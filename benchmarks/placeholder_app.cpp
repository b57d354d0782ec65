/*
 * Times building and destroying a default App, without a Qt application object.
 */
#include "shell/App.h"

#include <benchmark/benchmark.h>

static void BM_AppConstruction(benchmark::State& state)
{
    for (auto _ : state) {
        mv::App app;
        benchmark::DoNotOptimize(&app);
    }
}
BENCHMARK(BM_AppConstruction);

BENCHMARK_MAIN();
