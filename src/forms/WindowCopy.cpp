/*
 * Works out which part of a layer rectangle is on view, and sets a scroll bar together with its
 * offset. Both axes go through the same steps, and the caller applies the results. Positions are
 * computed in 64 bits, so large coordinates do not overflow.
 */
#include "forms/WindowCopy.h"

#include "forms/ScriptText.h"

namespace mv::forms {

namespace {

// One axis of a cut: where the copy starts in the window and in the layer,
// and how far it reaches.
struct AxisCut {
    std::int64_t window = 0, layer = 0, extent = 0;
};

// With the view starting at 150 and 800 long, a piece at 100 of size 200 lands at 0, is taken from
// 150 and keeps 150. One at 900 of size 100 lands at 750 and keeps 50.
AxisCut CutAxis(std::int64_t at, std::int64_t size, std::int64_t start, std::int64_t visible)
{
    AxisCut a = at < start ? AxisCut{0, start, size - (start - at)} : AxisCut{at - start, at, size};
    if (at + size > start + visible) a.extent = visible - a.window;
    return a;
}

} // namespace

bool CutToVisible(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, const VisibleArea& v,
                  WindowCopy& out)
{
    const std::int64_t left = std::int64_t(v.Xoffset) * v.CharWidth;
    const std::int64_t top = std::int64_t(v.Yoffset) * v.CharHeight;
    if (y + h <= top || y >= top + v.DisplayHeight || x + w <= left || x >= left + v.DisplayWidth) return false;
    const AxisCut across = CutAxis(x, w, left, v.DisplayWidth);
    const AxisCut down = CutAxis(y, h, top, v.DisplayHeight);
    if (across.extent <= 0 || down.extent <= 0) return false;
    out = WindowCopy{across.window, down.window, across.layer, down.layer, across.extent, down.extent};
    return true;
}

void SetScrollBar(ScrollBarValues& bar, int display, int background, int cell, int& offset, int& saved)
{
    const int oldMax = bar.Max;
    bar.Enabled = display < background;
    if (!bar.Enabled) {
        bar.Value = 0;
        offset = 0;
        saved = 0;
        return;
    }
    if (cell > 0) {
        // A range beyond the bar's keeps the old one.
        if (const auto m = WholeOf((double(background) - double(display)) / double(cell))) bar.Max = *m;
    }
    bar.LargeChange = bar.Max <= 5 ? 1 : bar.Max <= 30 ? 3 : 5;
    if (bar.Max != oldMax) {
        // A saved offset of 5 in a range of 10 becomes 10 in a range of 20.
        if (oldMax != 0) offset = static_cast<int>(std::int64_t(bar.Max) * saved / oldMax);
        if (offset > bar.Max) offset = bar.Max;
    } else {
        // The saved offset is cleared below, so callers must set it again before each call, or an
        // unchanged range returns the bar to 0.
        offset = saved;
    }
    bar.Value = offset;
    saved = 0;
}

} // namespace mv::forms
