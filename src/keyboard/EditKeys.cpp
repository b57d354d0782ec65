// Delete character, delete line, insert line and insert-character mode, for
// the keys, the host's editing sequences and the clipboard's cut and paste.

#include "display/DisplayMemoryRuns.h"
#include "keyboard/Keyboard.h"
#include "shell/App.h"

#include <algorithm>

namespace mv {

namespace {

// The unprotected field (an input "[" or a transmit-only "{" field) of a
// field-run string that holds column col: the columns from col to the
// field's end (an open field reaches width), or -1 when col lies in no
// unprotected field or beyond the line width.
int FieldWidthAt(const std::string& form, int col, int width)
{
    if (col < 0 || col >= width) return -1;
    int start = 0;
    for (const runs::Run& run : runs::Decode(form)) {
        const int end = run.len == 0 ? width : std::min(width, start + run.len);
        if (col >= start && col < end) return run.code == '[' || run.code == '{' ? end - col : -1;
        start = end;
    }
    return -1;
}

// Row dst of display memory takes the contents of row src (src keeps dst's
// old buffers, to be cleared or taken in turn).
void TakeRowFrom(DisplayMemory& m, int dst, int src)
{
    m.TextBuf1[dst].swap(m.TextBuf1[src]);
    m.CntlBuf[dst].swap(m.CntlBuf[src]);
    m.FormBuf[dst].swap(m.FormBuf[src]);
    m.ShiftBuf[dst].swap(m.ShiftBuf[src]);
    m.TextBufLen[dst] = m.TextBufLen[src];
}

} // namespace

void Keyboard::ExecDeleteKey(int Shift)
{
    DisplayMemory& m = app_.mem;
    Edit& ed = app_.edit;
    Rendering& r = app_.render;
    if (m.CursorPastEnd) return;

    if (app_.fkeys.FormatMode) {
        // Delete within the unprotected field: the rest of the field moves left.
        if (m.AbsCurRow >= 0) {
            m.CurMemRow = m.AbsCurRow;
            m.AbsCurRow = -1;
            m.CursorPastEnd = false;
        }
        const int row = m.CurMemRow;
        if (m.FormBuf[row].empty() || m.TextBuf1[row].empty()) return;
        const int w = FieldWidthAt(m.FormBuf[row], m.CurCol, m.MaxDisplayWidth);
        if (w <= 0) return;
        m.LowerRowChanged(m.CurRow, m.CurCol);
        std::string& s = m.TextBuf1[row];
        if (static_cast<int>(s.size()) < m.CurCol) s.resize(static_cast<std::size_t>(m.CurCol), ' ');
        std::string field = s.substr(static_cast<std::size_t>(m.CurCol), static_cast<std::size_t>(w));
        field.resize(static_cast<std::size_t>(w), ' ');
        field = field.substr(1) + " ";
        std::string rest = static_cast<int>(s.size()) > m.CurCol + w ? s.substr(static_cast<std::size_t>(m.CurCol + w)) : "";
        s = s.substr(0, static_cast<std::size_t>(m.CurCol)) + field + rest;
        if (static_cast<int>(s.size()) > m.MaxDisplayWidth) s.resize(static_cast<std::size_t>(m.MaxDisplayWidth));
        return;
    }

    if (Shift == 0) {
        if (!m.ResolveExistingCurRow()) return;
        const int row = m.CurMemRow;
        std::string s = m.TextBuf1[row];
        if (s.empty()) return;
        m.LowerRowChanged(m.CurRow, m.CurCol);
        const int c = m.CurCol, mr = m.RightMargin;
        auto removeAt = [&s](int col) {
            if (col >= 0 && col < static_cast<int>(s.size())) s.erase(static_cast<std::size_t>(col), 1);
        };
        if (app_.host.StrapC) {
            removeAt(c);
        } else if (static_cast<int>(s.size()) > mr + 1) {
            if (c == mr) {
                s[static_cast<std::size_t>(mr)] = ' ';
            } else if (c < mr) {
                // Up to the margin only; the text beyond it stays in place.
                s.erase(static_cast<std::size_t>(c), 1);
                s.insert(static_cast<std::size_t>(mr), 1, ' ');
            } else {
                removeAt(c);
            }
        } else {
            removeAt(c);
        }
        if (s.empty()) m.TextBufLen[row] = 0;
        if (static_cast<int>(s.size()) > m.MaxDisplayWidth) s.resize(static_cast<std::size_t>(m.MaxDisplayWidth));
        m.TextBuf1[row] = s;
        if (!m.CntlBuf[row].empty()) m.CntlBuf[row] = m.DelEnhChar(m.CntlBuf[row], row);
        if (!m.FormBuf[row].empty()) m.FormBuf[row] = m.DelEnhChar(m.FormBuf[row], row);
        if (!m.ShiftBuf[row].empty()) m.ShiftBuf[row] = m.DelEnhChar(m.ShiftBuf[row], row);

        // Selection upkeep on the row of the deletion.
        if (ed.SelectActive) {
            const bool oneRow = ed.SelectStartRow == ed.SelectEndRow;
            if (ed.SelectStartRow == row && ed.SelectStartCol > c) ed.SelectStartCol -= 1;
            if (ed.SelectEndRow == row && ed.SelectEndCol >= c) {
                bool ends = false;
                if (ed.SelectEndCol == 0) {
                    if (oneRow) {
                        ends = true;
                    } else {
                        ed.SelectEndRow = ed.SelectEndRow - 1 < 0 ? m.MaxRow : ed.SelectEndRow - 1;
                        ed.SelectEndCol = 1001;
                    }
                } else if (ed.SelectEndCol == 1001) {
                    ed.SelectEndCol = r.VisibleCols - 2;
                    if (oneRow && ed.SelectStartCol > ed.SelectEndCol) ends = true;
                } else {
                    ed.SelectEndCol -= 1;
                    if (oneRow ? ed.SelectEndCol < ed.SelectStartCol : ed.SelectEndCol < c) ends = true;
                }
                if (ends) {
                    ed.InitSelect();
                    ed.SelectActive = false;
                }
            }
        }
        if (!ed.CutInProgress) Yield();
        return;
    }

    if (Shift == 2) {
        m.CurCol = 0;
        r.LeftCol = 0;
        if (!m.ResolveExistingCurRow()) return;
        const int row = m.CurMemRow;
        if (ed.SelectActive) {
            const int a = ed.SelectStartRow, b = ed.SelectEndRow;
            if (a == row && b == row) {
                ed.InitSelect();
                ed.SelectActive = false;
                FullRepaintMark();
            } else if ((a <= b && row >= a && row <= b) || (a > b && (row >= a || row <= b))) {
                ed.SelectEndRow = b - 1 < 0 ? m.MaxRow : b - 1;
                ed.SelectEndCol = 1001;
            }
        }
        if (row == m.LastRow) {
            m.ClearRow(row);
            m.TextBufLen[row] = 0;
            m.RowChanged[m.CurRow] = 0;
            m.RowChanged[-2] = 1;
            m.CursorPastEnd = false;
            m.CurMemRow = m.LastRow;
            m.AbsCurRow = -1;
            return;
        }
        // The rows after it move up one place; memory loses a row.
        int dst = row;
        while (dst != m.LastRow) {
            const int src = m.NextRow(dst);
            TakeRowFrom(m, dst, src);
            dst = src;
        }
        const int oldLast = m.LastRow;
        m.ClearRow(oldLast);
        m.TextBufLen[oldLast] = 0;
        m.LastRow = m.PrevRow(oldLast);
        if (m.AbsCurRow >= 0) {
            m.CurMemRow = m.AbsCurRow;
            m.AbsCurRow = -1;
        }
        if (m.CurMemRow == oldLast) m.CurMemRow = m.LastRow;
        FullRepaintMark();
        if (!ed.CutInProgress) Yield();
        return;
    }

    if (!ed.CutInProgress) Yield();
}

void Keyboard::ExecInsertKey(int Shift)
{
    DisplayMemory& m = app_.mem;
    Edit& ed = app_.edit;
    if (Shift != 2) {
        Yield();
        return;
    }
    if (m.CursorPastEnd) {
        FullRepaintMark();
        return;
    }
    if (m.AbsCurRow >= 0) {
        m.CurMemRow = m.AbsCurRow;
        m.AbsCurRow = -1;
    }
    const int row = m.CurMemRow;

    // Selection upkeep: a selection over the row grows by one row.
    if (ed.SelectEndRow > 0) {
        const int a = ed.SelectStartRow, b = ed.SelectEndRow;
        const bool covers = (a <= b && row >= a && row <= b) || (a > b && (row >= a || row <= b));
        if (covers) {
            const bool all = m.RowAfter(a, m.MaxRow) == b;
            ed.SelectEndRow = m.NextRow(b);
            if (all) ed.SelectStartRow = m.NextRow(a);
        }
    }

    // Room for the row.
    int last = m.LastRow;
    if (m.NextRow(m.LastRow) == m.FirstRow && m.TopRow == m.FirstRow) {
        // Memory full and the oldest row shown: the newest row is given up.
    } else {
        m.LastRow = m.NextRow(m.LastRow);
        if (m.LastRow == m.FirstRow) m.FirstRow = m.NextRow(m.FirstRow);
        last = m.LastRow;
    }
    int dst = last;
    while (dst != row) {
        const int src = m.PrevRow(dst);
        TakeRowFrom(m, dst, src);
        dst = src;
    }
    m.AbsCurRow = row;
    m.ClearRow(row);
    m.TextBufLen[row] = 0;
    m.CurCol = m.LeftMargin;
    app_.render.LeftCol = 0;
    FullRepaintMark();
}

void Keyboard::SetInsertStatus()
{
    Rendering& r = app_.render;
    Settings& st = app_.settings;
    r.InsertStatus.Visible = !r.InsertStatus.Visible;
    if (st.CursorShape == 1) {
        st.CursorShape = st.SavedCursorShape = 2;
    } else if (st.CursorShape == 2) {
        st.CursorShape = st.SavedCursorShape = 1;
    } else if (st.CursorShape == 0) {
        st.SavedCursorShape = st.SavedCursorShape == 1 ? 2 : 1;
    }
}

} // namespace mv
