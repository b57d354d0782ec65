// Format-mode fields: finding the field at a column, the next and previous
// fields and a field's width; blanking fields; putting the cursor on the
// first field and scrolling a field into view.

#include "display/DisplayMemory.h"
#include "keyboard/BlockText.h"
#include "keyboard/FunctionKeys.h"
#include "display/Rendering.h"

#include <algorithm>

namespace mv {

namespace {

// Hands out a reference into the form buffer and does no range check, so callers test ValidRow
// first.
const std::string& RowForm(const DisplayMemory& m, int r) { return m.FormBuf()[static_cast<size_t>(r)]; }
const std::string& RowText(const DisplayMemory& m, int r) { return m.TextBuf1()[static_cast<size_t>(r)]; }

// The one place where field blanking writes a row's characters.
void StoreRowText(DisplayMemory& m, int r, std::string text) { m.SetRowText(r, std::move(text)); }

// Position of ring row r counted from the oldest row.
int RingPos(const DisplayMemory& m, int r)
{
    // The ring holds MaxRow + 1 rows. C++ keeps the sign of the dividend in %, so n is added
    // before the second %. With MaxRow 99 and FirstRow 90, row 5 gives -85 % 100 = -85, then 15:
    // it is the sixteenth oldest row.
    const int n = m.MaxRow() + 1;
    return ((r - m.FirstRow()) % n + n) % n;
}

void MarkWholeWindow(DisplayMemory& m)
{
    m.MarkAllRowsChanged();
    m.MarkScreenChanged();
}

} // namespace

// Asks FindAt for the field at TempCurcol, falling back to the next transmittable field if there
// is none. A row outside memory gives -1 and leaves FieldWidth as the caller had it.
int FunctionKeys::FormFindCurXmitField(int& TempCurcol, int FormRow, int& FieldWidth)
{
    const DisplayMemory& m = *links_.mem;
    if (!m.ValidRow(FormRow)) return -1;
    return fields::FindAt(RowForm(m, FormRow), TempCurcol, m.MaxDisplayWidth(), fields::Fallback::NextTransmittable,
                          FieldWidth, true);
}

// Works like FormFindCurXmitField, except that the fallback accepts the next unprotected field.
int FunctionKeys::FormFindAField(int& TempCurcol, int FormRow, int& FieldWidth)
{
    const DisplayMemory& m = *links_.mem;
    if (!m.ValidRow(FormRow)) return -1;
    return fields::FindAt(RowForm(m, FormRow), TempCurcol, m.MaxDisplayWidth(), fields::Fallback::NextUnprotected,
                          FieldWidth, true);
}

// Uses no fallback, so it answers just for the field under the column. The column comes in by
// value, so the caller's cursor column cannot change here.
int FunctionKeys::FormGetCurrentField(int TempCurcol, int FormRow, int& FieldWidth)
{
    const DisplayMemory& m = *links_.mem;
    if (!m.ValidRow(FormRow) || TempCurcol < 0) return -1;
    return fields::FindAt(RowForm(m, FormRow), TempCurcol, m.MaxDisplayWidth(), fields::Fallback::None, FieldWidth,
                          false);
}

// FieldLen is zeroed before the row check, so a caller that ignores the -1 still reads a length of
// 0.
int FunctionKeys::FormFindNextXmitField(int StartCol, int Row, int& FieldLen)
{
    const DisplayMemory& m = *links_.mem;
    FieldLen = 0;
    if (!m.ValidRow(Row)) return -1;
    return fields::FindNext(RowForm(m, Row), StartCol, m.MaxDisplayWidth(), fields::Kind::Transmittable, FieldLen);
}

int FunctionKeys::FormFindNextField(int StartCol, int Row, int& FieldLen)
{
    const DisplayMemory& m = *links_.mem;
    FieldLen = 0;
    if (!m.ValidRow(Row)) return -1;
    return fields::FindNext(RowForm(m, Row), StartCol, m.MaxDisplayWidth(), fields::Kind::Unprotected, FieldLen);
}

// Here the width for a bad row is -1, not the 0 that the forward searches give.
int FunctionKeys::FormFindPrevField(int FormCurCol, int FormRow, int& FieldWidth)
{
    const DisplayMemory& m = *links_.mem;
    FieldWidth = -1;
    if (!m.ValidRow(FormRow)) return -1;
    return fields::FindPrev(RowForm(m, FormRow), FormCurCol, FieldWidth);
}

int FunctionKeys::FormGetFieldWidth(int FormCurCol, int FormRow)
{
    const DisplayMemory& m = *links_.mem;
    if (!m.ValidRow(FormRow)) return -1;
    return fields::WidthAt(RowForm(m, FormRow), FormCurCol, m.MaxDisplayWidth());
}

// Blanks from FormCurCol on, for the width FormGetFieldWidth reports there. A bad row, a row
// without text or a width of zero or less returns false and stores nothing.
bool FunctionKeys::FormClearField(int& FormRow, int& FormCurCol)
{
    DisplayMemory& m = *links_.mem;
    if (!m.ValidRow(FormRow) || RowText(m, FormRow).empty()) return false;
    const int w = FormGetFieldWidth(FormCurCol, FormRow);
    if (w <= 0) return false;
    StoreRowText(m, FormRow, fields::BlankColumns(RowText(m, FormRow), FormCurCol, w, m.MaxDisplayWidth()));
    return true;
}

// Blanks the field at Col and then the unprotected fields after it. The work is done on a copy of
// the text, stored once at the end and just when something was blanked, so the form reference
// stays in use only before the row is written.
bool FunctionKeys::FormClearLine(int Row, int Col)
{
    DisplayMemory& m = *links_.mem;
    if (!m.ValidRow(Row) || RowText(m, Row).empty()) return false;
    const std::string& form = RowForm(m, Row);
    std::string text = RowText(m, Row);
    bool blanked = false;
    int col = Col;
    const int w = fields::WidthAt(form, col, m.MaxDisplayWidth());
    // The field under Col is handled apart from the search for later ones. With Col 12 and a width
    // of 5, columns 12 to 16 are blanked and the search goes on from 17.
    if (w > 0) {
        text = fields::BlankColumns(text, col, w, m.MaxDisplayWidth());
        col += w;
        blanked = true;
    }
    // A field of no width (the display width shrank under it) ends the scan.
    for (int guard = 0; guard <= m.MaxDisplayWidth() + 1; ++guard) {
        int width = 0;
        const int c = fields::FindNext(form, col, m.MaxDisplayWidth(), fields::Kind::Unprotected, width);
        if (c < 0 || width <= 0) break;
        text = fields::BlankColumns(text, c, width, m.MaxDisplayWidth());
        blanked = true;
        col = c + width;
    }
    if (blanked) StoreRowText(m, Row, std::move(text));
    return blanked;
}

// Clears the unprotected fields from the cursor to the last memory row, including rows below the
// visible window.
void FunctionKeys::FormClearDisplay()
{
    DisplayMemory& m = *links_.mem;
    // No memory row at the cursor yet: nothing lies from it to the end.
    if (m.CursorPastEnd()) return;
    // A pending cursor row of 0 or more replaces the current memory row before the scan and is
    // then reset to -1, so that it is not applied twice.
    if (m.AbsCurRow() >= 0) {
        m.SetCurMemRow(m.AbsCurRow());
        m.SetPendingCurRow(-1, m.CursorPastEnd());
    }
    if (!m.ValidRow(m.CurMemRow())) return;
    const int lines = std::max(1, links_.view->ScreenRows());
    int row = m.CurMemRow();
    int line = m.CurRow();
    // The cursor column limits the first row alone, and just when that row has a form; later rows
    // start at column 0.
    int from = RowForm(m, row).empty() ? 0 : m.CurCol();
    for (int guard = 0; guard <= m.MaxRow() + 1; ++guard) {
        if (FormClearLine(row, from) && line >= 0 && line < lines) {
            m.LowerRowChanged(line, from);
            m.MarkScreenChanged();
        }
        // The last row is tested after it has been cleared, so it is included. The guard bounds
        // the walk should NextRow not come to LastRow.
        if (row == m.LastRow()) break;
        row = m.NextRow(row);
        ++line;
        from = 0;
    }
}

// Looks for an unprotected field in the visible rows, from the top row down. If none is found, the
// cursor and the window stay as they were.
void FunctionKeys::FormCursorFirstField()
{
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.view;
    int row = m.TopRow();
    for (int line = 0; line < r.ScreenRows() && m.ValidRow(row); ++line) {
        const int c = fields::FirstUnprotected(RowForm(m, row));
        if (c >= 0) {
            m.SetCurCol(c);
            m.SetCurRow(line);
            m.SetNewCurRow();
            // A window scrolled to the right goes back to column 0, which shifts what each line
            // shows, so the whole window is marked.
            if (r.LeftCol() > 0) {
                r.SetLeftCol(0);
                MarkWholeWindow(m);
                r.ChangeHScrollValue(0, true, false);
            }
            return;
        }
        if (row == m.LastRow()) return;
        row = m.NextRow(row);
    }
}

// Puts the cursor line on Row, moving the window if Row is outside it. True means a new top row
// was set; false means a bad row or one that needed no new top row.
bool FunctionKeys::FormDisplayField(int Row, int StartCol, int EndCol)
{
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.view;
    if (!m.ValidRow(Row)) return false;
    const int rows = std::max(1, r.ScreenRows());
    const int pos = RingPos(m, Row);
    if (!m.RingWrapped() && m.LastRow() - m.FirstRow() + 1 < rows - 1) {
        if (m.TopRow() == m.FirstRow()) {
            m.SetCurRow(pos);
            return false;
        }
        m.SetTopRow(m.FirstRow());
        m.SetCurRow(pos);
    } else {
        // Rows are compared by age, not by index, since in a wrapped ring a newer row can have a
        // smaller index.
        const int topPos = RingPos(m, m.TopRow());
        if (pos < topPos) {
            m.SetTopRow(Row);
            m.SetCurRow(0);
        } else if (pos - topPos <= rows - 1) {
            m.SetCurRow(pos - topPos);
            return false;
        } else {
            m.SetCurRow(rows - 1);
            // Row goes on the bottom line, and a negative top wraps to the end of the ring. With
            // 24 lines, MaxRow 99 and Row 5, top is 5 - 23 = -18, which becomes 82.
            int top = Row - (rows - 1);
            if (top < 0) top += m.MaxRow() + 1;
            if (RingPos(m, top) > RingPos(m, m.LastRow())) {
                // The window would start where the ring holds no rows.
                m.SetTopRow(m.FirstRow());
                m.SetCurRow(pos);
            } else {
                m.SetTopRow(top);
            }
        }
    }
    // EndCol is the column after the field, so EndCol equal to the right edge still fits. With
    // LeftCol 0, 80 visible columns and EndCol 95, the window scrolls to column 15.
    if (StartCol < r.LeftCol()) {
        r.SetLeftCol(StartCol);
        r.ChangeHScrollValue(StartCol, true, false);
    } else if (EndCol > r.LeftCol() + r.VisibleCols()) {
        r.ScrollToColumn(EndCol - r.VisibleCols());
    }
    return true;
}

// In format mode, goes back to the oldest row and column 0 and then moves the cursor to the first
// unprotected field in memory. If there is no such field, the cursor stays at that starting point.
void FunctionKeys::FormUpdateStatus()
{
    DisplayMemory& m = *links_.mem;
    if (!formatMode_) return;
    m.SetCurMemRow(m.FirstRow());
    m.SetTopRow(m.FirstRow());
    m.SetCurCol(0);
    m.SetCurRow(0);
    m.SetPendingCurRow(-1, false);
    MarkWholeWindow(m);
    int row = m.FirstRow();
    for (int guard = 0; guard <= m.MaxRow() + 1 && m.ValidRow(row); ++guard) {
        int width = 0;
        const int c = FormFindNextField(0, row, width);
        if (c >= 0) {
            m.SetCurCol(c);
            m.SetCurMemRow(row);
            // When FormDisplayField set no new top row, the cursor line is worked out from the
            // distance between the row and the top row.
            if (!FormDisplayField(row, c, c + width)) m.SetCurRow(RingPos(m, row) - RingPos(m, m.TopRow()));
            links_.view->ResetBlinkPhase();
            return;
        }
        if (row == m.LastRow()) return;
        row = m.NextRow(row);
    }
}

} // namespace mv
