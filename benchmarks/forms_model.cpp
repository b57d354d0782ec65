// The forms object model's per-event work on a full form of 500 objects:
// the hit test runs on every mouse move, the directional search on every
// arrow key.
#include "BenchMain.h"
#include "forms/FormBuilder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// 500 check boxes in a grid of 25 columns, 20 rows.
void FillGrid(mv::forms::FormsModel& m)
{
    mv::forms::FormBuilder b(m);
    for (int i = 0; i < 500; ++i)
        b.CheckBox("c" + std::to_string(i), 10 + (i % 25) * 30, 10 + (i / 25) * 28);
    b.Finish(false);
}

void BM_HitTestFullForm(benchmark::State& state)
{
    mv::forms::FormsModel m;
    FillGrid(m);
    mv::forms::FormsView view;
    float x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.GetMouseCursorIndex(x, 5.0f, view));  // misses: a full pass
        x = x < 700 ? x + 1 : 0;
    }
}
BENCHMARK(BM_HitTestFullForm);

void BM_ArrowSearchesFullForm(benchmark::State& state)
{
    mv::forms::FormsModel m;
    FillGrid(m);
    int i = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.SearchDownFrom(i, 0));
        benchmark::DoNotOptimize(m.SearchRightFrom(i, 0));
        i = i % 500 + 1;
    }
}
BENCHMARK(BM_ArrowSearchesFullForm);

} // namespace

int main(int argc, char** argv)
{
    return mvbench::RunBenchmarks(argc, argv);
}
