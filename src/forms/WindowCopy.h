#pragma once
// The part of the cursor layer that the window shows, and the scroll bars
// that move it. Headless: the window applies the results to its picture and
// its two scroll bars.
//
// The visible area is DisplayWidth x DisplayHeight pixels of the layer from
// (Xoffset x CharWidth, Yoffset x CharHeight); the offsets count cells.

#include <cstdint>

namespace mv::forms {

struct VisibleArea {
    int Xoffset = 0, Yoffset = 0;
    int CharWidth = 8, CharHeight = 16;
    int DisplayWidth = 800, DisplayHeight = 600;
};

// A copy from the cursor layer to the window.
struct WindowCopy {
    std::int64_t WindowX = 0, WindowY = 0;  // where it lands in the window
    std::int64_t LayerX = 0, LayerY = 0;    // where it is taken from the layer
    std::int64_t Width = 0, Height = 0;
};

// The visible part of the layer rectangle (x, y, w, h); false when none of
// it is visible.
bool CutToVisible(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, const VisibleArea& v,
                  WindowCopy& out);

// What the window shows of a scroll bar; Min and SmallChange are the window's.
struct ScrollBarValues {
    bool Enabled = false;
    int Max = 0;
    int LargeChange = 1;
    int Value = 0;
};

// One bar set for the layer and display sizes along its direction: the bar
// is enabled when the layer is longer than the display; its range is the
// cells beyond the display (rounded half to even); the offset is the saved
// one, rescaled when the range changed (a zero old range keeps the offset),
// and the saved offset is consumed either way.
void SetScrollBar(ScrollBarValues& bar, int display, int background, int cell, int& offset, int& savedOffset);

} // namespace mv::forms
