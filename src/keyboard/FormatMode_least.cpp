// The least of format mode's field routines that display memory needs until
// the format-mode subsystem is built: finding, showing and clearing fields.
#include "display/DisplayMemoryRuns.h"
#include "keyboard/FunctionKeys.h"
#include "shell/App.h"

#include <algorithm>

namespace mv {

namespace {

// Both clearing routines use this test and so accept either code, while FormFindNextField looks
// for '[' alone.
bool Unprotected(char code) { return code == '[' || code == '{'; }

// Blanks the text of columns [from, to) of a row (to < 0: to the row's end).
bool BlankColumns(std::string& text, int from, int to, int width)
{
    // The end is cut to the text and to the display width, so the text never grows. Ten characters
    // with from 6, to 20 and width 80 give end 10: columns 6 to 9 are blanked.
    int end = std::min<int>(static_cast<int>(text.size()), to < 0 ? width : std::min(to, width));
    if (from >= end) return false;
    std::fill(text.begin() + from, text.begin() + end, ' ');
    return true;
}

} // namespace

// Runs lie end to end, so a run's column is the sum of the lengths before it. A run of 5 followed
// by a '[' run of 8, searched from column 3, gives column 5 and length 8. FieldLen is written just
// when a field is found.
int FunctionKeys::FormFindNextField(int StartCol, int Row, int& FieldLen)
{
    DisplayMemory& m = app_.mem;
    if (!m.ValidRow(Row)) return -1;
    int start = 0;
    for (const runs::Run& r : runs::Decode(m.FormBuf()[static_cast<size_t>(Row)])) {
        // The test is on the run's start, so a field that began before StartCol is passed over.
        if (r.code == '[' && start >= StartCol) {
            // A run of length 0 stands for the rest of the row, so its length is counted up to the
            // display width.
            FieldLen = r.len == 0 ? m.MaxDisplayWidth - start : r.len;
            return start;
        }
        start += r.len;
    }
    return -1;
}

bool FunctionKeys::FormDisplayField(int Row, int StartCol, int EndCol)
{
    DisplayMemory& m = app_.mem;
    Rendering& r = app_.render;
    if (!m.ValidRow(Row)) return false;
    int rows = std::max(1, r.ScreenRows);
    // The distance below the top row is taken round the ring, so a row just above the window comes
    // out large. With MaxRow 99 and TopRow 10, row 8 gives 98 and is treated as outside the
    // window.
    int line = ((Row - m.TopRow()) % (m.MaxRow + 1) + (m.MaxRow + 1)) % (m.MaxRow + 1);
    bool moved = false;
    if (line >= rows) {
        // Show the row on the last window line, or at the top when the
        // window would start before the oldest row.
        int back = std::min(rows - 1, ((Row - m.FirstRow()) % (m.MaxRow + 1) + (m.MaxRow + 1)) % (m.MaxRow + 1));
        m.SetTopRow(m.RowAfter(Row, -back));
        line = back;
        moved = true;
    }
    m.SetCurRow(line);
    if (StartCol < r.LeftCol || EndCol > r.LeftCol + r.VisibleCols) {
        // The left column is limited so that the window does not run past the display width. With
        // 132 columns, 80 visible and StartCol 100, it becomes 52.
        r.LeftCol = std::max(0, std::min(StartCol, m.MaxDisplayWidth - r.VisibleCols));
        moved = true;
    }
    return moved;
}

// Finds the run that holds the column and blanks it from its start, wherever in it the column
// lies. A protected run returns false without a write.
bool FunctionKeys::FormClearField(int& FormRow, int& FormCurCol)
{
    DisplayMemory& m = app_.mem;
    if (!m.ValidRow(FormRow)) return false;
    std::string text = m.TextBuf1()[static_cast<size_t>(FormRow)];
    if (text.empty()) return false;
    int start = 0;
    for (const runs::Run& r : runs::Decode(m.FormBuf()[static_cast<size_t>(FormRow)])) {
        // A run of length 0 has no end, so it holds any column from its start on.
        bool holds = r.len == 0 ? FormCurCol >= start : (FormCurCol >= start && FormCurCol < start + r.len);
        if (holds) {
            if (!Unprotected(r.code)) return false;
            const bool blanked = BlankColumns(text, start, r.len == 0 ? -1 : start + r.len, m.MaxDisplayWidth);
            m.SetRowText(FormRow, std::move(text));
            return blanked;
        }
        start += r.len;
    }
    return false;
}

void FunctionKeys::FormClearDisplay()
{
    DisplayMemory& m = app_.mem;
    m.SetCurMemRow(m.AbsCurRow() >= 0 ? m.AbsCurRow() : m.CurMemRow());
    int row = m.CurMemRow();
    int line = m.CurRow();
    int from = m.CurCol();
    for (int guard = 0; guard <= m.MaxRow; ++guard) {
        const std::string& form = m.FormBuf()[static_cast<size_t>(row)];
        std::string text = m.TextBuf1()[static_cast<size_t>(row)];
        int first = -1;
        int start = 0;
        for (const runs::Run& r : runs::Decode(form)) {
            int end = r.len == 0 ? -1 : start + r.len;
            // On the first row, fields that end at or before the cursor are skipped and the one
            // under it is blanked from the cursor on. A field in columns 10 to 19 with the cursor
            // at 14 loses 14 to 19.
            if (Unprotected(r.code) && (end < 0 || end > from)) {
                int s = std::max(start, from);
                // BlankColumns must stay ahead of the test of first: the other way round, the
                // row's later fields would not be blanked once first is set.
                if (BlankColumns(text, s, end, m.MaxDisplayWidth) && first < 0) first = s;
            }
            start += r.len;
        }
        m.SetRowText(row, std::move(text));
        // A row where nothing was blanked is not reported as changed.
        if (first >= 0) m.LowerRowChanged(line, first);
        if (row == m.LastRow()) break;
        row = m.NextRow(row);
        ++line;
        from = 0;
    }
    m.ScreenChanged = true;
}

} // namespace mv
