#pragma once
// The forms window's four size steps, one for each screen width, and the cell
// metrics that follow from a step. Plain data: the model, the picture and the
// window all read it; nobody writes it.

#include <array>
#include <string>

namespace mv::forms {

struct SizeTableRow {
    std::string FontName;        // face of the layers' text font
    int CharHeight = 0;          // cell height; the vertical scroll unit
    int CharWidth = 0;           // cell width; the horizontal scroll unit
    std::string ControlFontName; // face of the live controls' font
    int ControlFontSize = 0;     // point size of the live controls' font
    int EntryHeight = 0;         // one text line of a live entry box (also called line or control height)
    int ListHeight = 0;          // a one-line multi-pick list
    int ComboHeight = 0;         // the area a focused single-pick field occupies
    float ScaleFactor = 0.0f;    // applied to script coordinates and pen widths
    int ScreenWidth = 0;         // the screen width the step is made for
    int ComboBaseWidth = 0;      // a single-pick field of one character
    int ComboCharWidth = 0;      // added per further character
    int ListBaseWidth = 0;       // a multi-pick list of one character
    int ListCharWidth = 0;       // added per further character
};

// Rows 1 to 4 are the steps; row 0 stays empty.
inline constexpr int kSizeSteps = 4;
const std::array<SizeTableRow, kSizeSteps + 1>& SizeTable();

// The row of a step; an index outside 1..4 gives the empty row 0.
const SizeTableRow& SizeRow(int sizeIndex);

// Cell metrics of a step: the row's cell size, and the text margins inside
// fields (half and quarter of the cell width, each at least 1).
struct CellMetrics {
    int CharHeight = 0;
    int CharWidth = 0;
    int HalfCharWidth = 1;
    int QuarterCharWidth = 1;
};
CellMetrics MetricsOf(const SizeTableRow& row);

} // namespace mv::forms
