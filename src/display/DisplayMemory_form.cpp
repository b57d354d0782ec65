// Display memory fitted to a form drawn in the terminal window: the form's
// rows are the rows in use, from row 0.

#include "display/DisplayMemory.h"

#include <algorithm>

namespace mv {

void DisplayMemory::FitRowsToForm(int rows)
{
    rows = std::clamp(rows, 0, maxRow_);
    if (RingWrapped()) {
        // The rows count from 0 again: everything after the form's rows goes.
        for (int r = rows + 1; r <= maxRow_; ++r) ClearRow(r);
        for (int r = std::min(lastRow_, rows) + 1; r <= rows; ++r) ClearRow(r);
        firstRow_ = 0;
    } else if (lastRow_ > rows) {
        for (int r = rows + 1; r <= maxRow_; ++r) ClearRow(r);
        firstRow_ = std::min(firstRow_, rows);
    } else {
        for (int r = lastRow_ + 1; r <= rows; ++r) ClearRow(r);
    }
    lastRow_ = rows;
    // The cursor and the window stay on rows that exist.
    if (curMemRow_ > lastRow_) curMemRow_ = lastRow_;
    if (topRow_ > lastRow_) topRow_ = lastRow_;
    MarkScreenChanged();
    MarkAllRowsChanged();
}

} // namespace mv
