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

// A multi-pick host value: n items, then every item chosen again in other
// letter case (the host line is at most 1 MB: about 2 x 100,000 items).
void BM_MultiPickHostValue(benchmark::State& state)
{
    mv::forms::FormsModel m;
    {
        mv::forms::FormBuilder b(m);
        b.PickList("toppings", 10, 10, 20, 5, true);
        b.Finish(false);
    }
    const int n = static_cast<int>(state.range(0));
    std::string items, chosen;
    for (int i = 0; i < n; ++i) {
        items += "|a" + std::to_string(i);
        chosen += "|A" + std::to_string(i);
    }
    const std::string value = items + "|*" + chosen + "|";
    for (auto _ : state) {
        m.SetPickListValue(1, value);
        benchmark::DoNotOptimize(m.PickAt(1)->SelCount);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_MultiPickHostValue)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return mvbench::RunBenchmarks(argc, argv);
}
