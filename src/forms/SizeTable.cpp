/*
 * Keeps the size steps in one constant table, built on the first call and shared from then on, so
 * the row references handed out stay valid while the program runs. Cell metrics are worked out
 * from a row and returned by value.
 */
#include "forms/SizeTable.h"

#include <algorithm>

namespace mv::forms {

const std::array<SizeTableRow, kSizeSteps + 1>& SizeTable()
{
    static const std::array<SizeTableRow, kSizeSteps + 1> table = {{
        {},
        {"Morvex1", 12, 6, "Morvex1", 9, 12, 14, 20, 0.8f, 640, 27, 6, 24, 6},
        {"Morvex2", 16, 8, "Morvex2", 12, 16, 18, 24, 1.0f, 800, 29, 8, 26, 8},
        {"Morvex3", 20, 10, "Morvex3", 14, 20, 21, 27, 1.25f, 1024, 32, 10, 29, 10},
        {"Morvex4", 26, 13, "Morvex4", 20, 26, 28, 34, 1.6f, 1280, 35, 13, 32, 13},
    }};
    return table;
}

const SizeTableRow& SizeRow(int sizeIndex)
{
    const auto& table = SizeTable();
    if (sizeIndex < 1 || sizeIndex > kSizeSteps)
        return table[0];
    return table[static_cast<size_t>(sizeIndex)];
}

CellMetrics MetricsOf(const SizeTableRow& row)
{
    CellMetrics m;
    m.CharHeight = row.CharHeight;
    m.CharWidth = row.CharWidth;
    // Whole-number division: a width of 13 gives 6 here and 3 for the quarter, and the empty row's
    // width of 0 gives 1 for both.
    m.HalfCharWidth = std::max(1, row.CharWidth / 2);
    m.QuarterCharWidth = std::max(1, row.CharWidth / 4);
    return m;
}

} // namespace mv::forms
