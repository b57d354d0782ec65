// The forms object model's per-event work on a full form of 500 objects:
// the hit test runs on every mouse move, the directional search on every
// arrow key. And the lookups by name that a form's lines and the host's
// command lines make, on a form whose object names are as long as a script
// line allows: each must cost about the length of the name looked for, not
// the length of all the form's names.
#include "BenchMain.h"
#include "forms/FormBuilder.h"
#include "forms/FormScript.h"
#include "forms/HostCommands.h"
#include "platform/Platform.h"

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

// 30 entry boxes whose names are 66,000 characters long and differ only in
// their last characters.
std::string LongName(int i) { return std::string(66000, 'n') + std::to_string(i); }

void FillLongNames(mv::forms::FormsModel& m, int objects = 30)
{
    mv::forms::FormBuilder b(m);
    for (int i = 0; i < objects; ++i)
        b.EntryBox(LongName(i), 10, 10 + i * 20, 10);
    b.Finish(false);
}

// A "/TABORDER" line of n short names that match no object.
void BM_TabOrderOfShortNamesOverLongNames(benchmark::State& state)
{
    mv::forms::FormsModel m;
    FillLongNames(m);
    const int n = static_cast<int>(state.range(0));
    std::string names;
    for (int i = 0; i < n; ++i)
        names += "x" + std::to_string(i % 10) + "|";
    for (auto _ : state) {
        mv::forms::FormBuilder b(m);
        b.AppendTabEntries(names);
        benchmark::DoNotOptimize(m.TabCount());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_TabOrderOfShortNamesOverLongNames)->Arg(16)->Arg(256)->Arg(16000)->Unit(benchmark::kMillisecond);

// One lookup of a long name that is there, written in other letter case.
void BM_LookUpALongNameInOtherCase(benchmark::State& state)
{
    mv::forms::FormsModel m;
    FillLongNames(m);
    std::string wanted = LongName(29);
    for (char& c : wanted)
        if (c == 'n') c = 'N';
    for (auto _ : state)
        benchmark::DoNotOptimize(m.GetObjectIndexByName(wanted));
}
BENCHMARK(BM_LookUpALongNameInOtherCase)->Unit(benchmark::kMicrosecond);

// Host command lines against the same form: GOTO and a value for a name the
// form does not have, 10,000 of each.
void BM_HostLinesOverLongNames(benchmark::State& state)
{
    mv::forms::FormsModel m;
    FillLongNames(m);
    mv::forms::FormScript picture;
    picture.SetModel(&m);
    mv::RecordingDesktop desktop;
    mv::forms::HostCommands host(m, picture, desktop);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            std::string go = "GOTO:x";
            host.ExecuteHostCmd(go);
            std::string value = "x:1";
            host.ExecuteHostCmd(value);
        }
        benchmark::DoNotOptimize(m.CurFocusObj());
    }
}
BENCHMARK(BM_HostLinesOverLongNames)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// The end of a form with 500 radio buttons in 250 groups whose names are
// `length` characters long: each group's first lowest-numbered member is
// selected.
void BM_RadioGroupsAtTheEndOfAForm(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    mv::forms::FormsModel m;
    mv::forms::FormBuilder b(m);
    for (int i = 0; i < 500; ++i)
        b.RadioButton(std::string(static_cast<size_t>(length), 'g') + std::to_string(i % 250), 10 + (i % 25) * 30,
                      10 + (i / 25) * 28, 2 - i / 250);
    b.Finish(false);
    for (auto _ : state) {
        b.Finish(false);
        benchmark::DoNotOptimize(m.RadioAt(1)->Value);
    }
}
BENCHMARK(BM_RadioGroupsAtTheEndOfAForm)->Arg(10)->Arg(1000)->Arg(66000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return mvbench::RunBenchmarks(argc, argv);
}
