#include "forms/WindowCopy.h"

#include "forms/ScriptText.h"

namespace mv::forms {

bool CutToVisible(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, const VisibleArea& v,
                  WindowCopy& out)
{
    const std::int64_t left = std::int64_t(v.Xoffset) * v.CharWidth;
    const std::int64_t top = std::int64_t(v.Yoffset) * v.CharHeight;
    if (y + h <= top || y >= top + v.DisplayHeight || x + w <= left || x >= left + v.DisplayWidth) return false;
    WindowCopy c;
    if (x < left) {
        c.WindowX = 0;
        c.LayerX = left;
        c.Width = w - (left - x);
    } else {
        c.WindowX = x - left;
        c.LayerX = x;
        c.Width = w;
    }
    if (x + w > left + v.DisplayWidth) c.Width = v.DisplayWidth - c.WindowX;
    if (y < top) {
        c.WindowY = 0;
        c.LayerY = top;
        c.Height = h - (top - y);
    } else {
        c.WindowY = y - top;
        c.LayerY = y;
        c.Height = h;
    }
    if (y + h > top + v.DisplayHeight) c.Height = v.DisplayHeight - c.WindowY;
    if (c.Width <= 0 || c.Height <= 0) return false;
    out = c;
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
        if (oldMax != 0) offset = static_cast<int>(std::int64_t(bar.Max) * saved / oldMax);
        if (offset > bar.Max) offset = bar.Max;
    } else {
        offset = saved;
    }
    bar.Value = offset;
    saved = 0;
}

} // namespace mv::forms
