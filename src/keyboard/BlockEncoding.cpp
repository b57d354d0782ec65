// The line, field, page and page-of-fields transmissions built from display
// memory, with their separators and terminators.

#include "comm/ConnectionSettings.h"
#include "display/DisplayMemory.h"
#include "keyboard/BlockText.h"
#include "keyboard/FunctionKeys.h"
#include "host/ControlChars.h"
#include "comm/Comm.h"
#include "display/Rendering.h"

namespace mv {

namespace {

// Builds the text of block transmissions from display memory: a line, a field, a page, or the
// fields from a starting point onward. Rows are walked with NextRow up to LastRow, with a pass
// count as a second bound. block::AppendConvertedRow turns a row into transmit text and reports
// where its RS stands, -1 meaning none; in the two page builders an RS ends the walk. The line
// builder leaves the cursor alone, the field builder sets only its column, and the page builders
// normally finish through PlaceCursor.
int CursorRingRow(const DisplayMemory& m) { return m.AbsCurRow() >= 0 ? m.AbsCurRow() : m.CurMemRow(); }

const std::string& RowText(const DisplayMemory& m, int r) { return m.TextBuf1()[static_cast<size_t>(r)]; }
const std::string& RowCntl(const DisplayMemory& m, int r) { return m.CntlBuf()[static_cast<size_t>(r)]; }
const std::string& RowForm(const DisplayMemory& m, int r) { return m.FormBuf()[static_cast<size_t>(r)]; }
const std::string& RowShift(const DisplayMemory& m, int r) { return m.ShiftBuf()[static_cast<size_t>(r)]; }

// Line separator of a page: CR NUL LF on a network link, else CR LF.
const char* LineSeparator(const Comm& line, std::size_t& len)
{
    if (line.connection().ConnectType == 1) {
        // The length is handed back separately because the NUL would end the text early for an
        // append that looks for a terminator itself.
        len = 3;
        return "\r\0\n";
    }
    len = 2;
    return "\r\n";
}

void MarkWholeWindow(DisplayMemory& m)
{
    m.MarkAllRowsChanged();
    m.MarkScreenChanged();
}

// Where a block read leaves the cursor: its memory row, the window's top, its
// line and column; no row pending, and the whole window to be drawn again.
void PlaceCursor(DisplayMemory& m, int row, int top, int line, int col)
{
    m.SetCurMemRow(row);
    m.SetTopRow(top);
    m.SetCurRow(line);
    m.SetCurCol(col);
    m.SetPendingCurRow(-1, false);
    MarkWholeWindow(m);
}

} // namespace

// Sends the cursor's row from StartLoc to its end, closed by CR. TerminatorCol is written only by
// the conversion, so on an early return it keeps what the caller put there; callers must preset it
// and may use the value to tell the cases apart.
std::string FunctionKeys::BuildBlockLine(int StartLoc, int& TerminatorCol)
{
    const DisplayMemory& m = *links_.mem;
    const std::string rscr = blockTerminator_ + ctl::CR;
    if (m.CursorPastEnd()) return rscr;
    const int row = CursorRingRow(m);
    if (!m.ValidRow(row)) return rscr;
    const std::string& text = RowText(m, row);
    // Tested before the length comparison: an empty row has size 0, so StartLoc 0 would otherwise
    // answer with the terminator instead of a bare CR.
    if (text.empty()) return std::string(1, ctl::CR);
    if (static_cast<int>(text.size()) <= StartLoc) return rscr;
    std::string out;
    out.reserve(text.size() * 2 + 1);
    block::AppendConvertedRow(out, text, RowCntl(m, row), RowForm(m, row), RowShift(m, row), StartLoc,
                              static_cast<int>(text.size()) - 1, TerminatorCol);
    out += ctl::CR;
    return out;
}

// Looks for a field at the cursor column of row Index, then onward through the rows and round to
// Index again. The row is converted without its enhancement and field runs, so no escape sequences
// are added. All three outputs stay -1 when nothing is found; otherwise TerminatorRow is the
// field's row even if that row holds no RS.
std::string FunctionKeys::BuildBlockOneField(int Index, int& TerminatorCol, int& TerminatorRow, int& EndCol)
{
    DisplayMemory& m = *links_.mem;
    EndCol = TerminatorCol = TerminatorRow = -1;
    const std::string notFound = blockTerminator_ + ctl::CR;
    if (!m.ValidRow(Index)) return notFound;

    int width = 0;
    int row = Index;
    // A field holding the cursor is reported from the cursor column on, even
    // when the search moves CurCol to the start of its run.
    int cursorCol = m.CurCol();
    int col = FormFindCurXmitField(cursorCol, Index, width);
    m.SetCurCol(cursorCol);
    if (col < 0) {
        int from = m.CurCol() == 0 ? -1 : m.CurCol();
        row = Index;
        bool wrapped = false;
        // Coming back to Index sets wrapped, which allows one more search of that row from -1.
        // That reaches fields left of the cursor, which the first pass skipped by starting at the
        // cursor column.
        for (int guard = 0; guard <= m.MaxRow() + 1 && col < 0; ++guard) {
            if (!RowForm(m, row).empty()) col = FormFindNextXmitField(from, row, width);
            if (col >= 0) break;
            from = -1;
            if (wrapped) break;  // row Index searched once more from its start
            row = row == m.LastRow() ? m.FirstRow() : m.NextRow(row);
            if (row == Index) wrapped = true;
        }
    }
    if (col < 0) return notFound;

    // EndCol is inclusive: a field at column 10 with width 5 ends at 14. Width 0 puts EndCol
    // before col and the conversion then adds nothing.
    EndCol = col + width - 1;
    std::string text = block::ConvertEnhBuf(RowText(m, row), std::string(), std::string(), RowShift(m, row), col,
                                            EndCol, TerminatorCol);
    block::RemoveShifts(text);
    TerminatorRow = row;
    if (TerminatorCol >= 0) text += blockTerminator_;
    text += ctl::CR;
    return text;
}

// A nonzero flag sends from the first row, or from below the locked lines, and leaves the cursor
// at the start of memory. Zero sends from the cursor and puts the cursor and window back where
// they were.
std::string FunctionKeys::BuildBlockPage(int StartLocFlag)
{
    DisplayMemory& m = *links_.mem;
    std::size_t sepLen = 0;
    const char* sep = LineSeparator(*links_.line, sepLen);
    const int lastLine = std::max(1, links_.view->ScreenRows()) - 1;

    int row, line, top, col;
    int savedRow = 0, savedLine = 0, savedTop = 0, savedCol = 0;
    if (StartLocFlag != 0) {
        top = m.FirstRow();
        if (m.MemoryLock()) {
            // With LockedRowMax 3 the locked lines number four, so four rows in use or fewer leave
            // nothing to send and the reply is just a separator and the terminator.
            if (m.RowsInUse() <= m.LockedRowMax() + 1) {
                // Nothing below the locked lines.
                m.SetCurCol(m.LeftMargin());
                m.SetTopRow(m.FirstRow());
                m.SetCurMemRow(m.FirstRow());
                m.SetCurRow(0);
                m.SetPendingCurRow(-1, false);
                return std::string(sep, sepLen) + blockTerminator_;
            }
            row = m.RowAfter(m.FirstRow(), m.LockedRowMax() + 1);
            line = m.LockedRowMax() + 1;
        } else {
            row = m.FirstRow();
            line = 0;
        }
        col = m.LeftMargin();
        MarkWholeWindow(m);
    } else {
        if (m.CursorPastEnd()) {
            std::string out(sep, sepLen);
            return out + blockTerminator_;
        }
        // Taken over first so that the row saved for the end is the same one CursorRingRow would
        // choose.
        if (m.AbsCurRow() >= 0) m.SetCurMemRow(m.AbsCurRow());
        savedRow = row = m.CurMemRow();
        savedLine = line = m.CurRow();
        savedTop = top = m.TopRow();
        savedCol = col = m.CurCol();
    }
    m.SetPendingCurRow(-1, false);

    std::string out;
    out.reserve(static_cast<std::size_t>(m.MaxDisplayWidth() + 8) * 32);
    int terminatorCol = -1;
    for (int guard = 0; guard <= m.MaxRow() + 1 && m.ValidRow(row); ++guard) {
        // The separator precedes a row, so a block begun below the first row opens with one. Rows
        // A, B, C read from A give A, separator, B, separator, C, then the closing separator and
        // terminator.
        if (row != m.FirstRow()) out.append(sep, sepLen);
        const std::string& text = RowText(m, row);
        if (!text.empty())
            block::AppendConvertedRow(out, text, RowCntl(m, row), RowForm(m, row), RowShift(m, row), col,
                                      static_cast<int>(text.size()) - 1, terminatorCol);
        // The row with the RS has already been added up to its last column, RS included; the
        // terminator follows it directly, without a separator.
        if (terminatorCol >= 0) {
            out += blockTerminator_;
            break;
        }
        // Only the first row sent starts at the cursor or margin column.
        col = 0;
        if (row == m.LastRow()) {
            out.append(sep, sepLen);
            out += blockTerminator_;
            break;
        }
        row = m.NextRow(row);
        if (line < lastLine) {
            ++line;
        } else {
            top = m.NextRow(top);
            MarkWholeWindow(m);
        }
    }

    if (StartLocFlag != 0) PlaceCursor(m, m.FirstRow(), m.FirstRow(), 0, m.LeftMargin());
    else PlaceCursor(m, savedRow, savedTop, savedLine, savedCol);
    return out;
}

// Joins the fields with US and closes with the terminator. The field holding the cursor is handled
// first, then the loop takes the remaining fields row by row until the last row or a row with an
// RS.
std::string FunctionKeys::BuildBlockPageField(int StartLocFlag)
{
    DisplayMemory& m = *links_.mem;
    const int lastLine = std::max(1, links_.view->ScreenRows()) - 1;
    bool firstSeen;
    if (StartLocFlag != 0) {
        m.SetCurCol(0);
        m.SetTopRow(m.FirstRow());
                m.SetCurMemRow(m.FirstRow());
        m.SetCurRow(0);
        MarkWholeWindow(m);
        firstSeen = false;
    } else {
        if (m.CursorPastEnd()) {
            // No row at the cursor yet: no field from there on.
            MarkWholeWindow(m);
            return blockTerminator_;
        }
        if (m.AbsCurRow() >= 0) m.SetCurMemRow(m.AbsCurRow());
        // True keeps the cursor where it is. False lets the first field found in the loop set the
        // final position; with no field it stays at the start of memory.
        firstSeen = true;
    }
    // Captured before the field at the cursor is handled, since that step changes CurCol;
    // PlaceCursor restores these values at the end.
    int finalRow = m.CurMemRow(), finalLine = m.CurRow(), finalCol = m.CurCol(), finalTop = m.TopRow();
    m.SetPendingCurRow(-1, false);

    std::string out;
    int terminatorCol = -1;
    int width = 0;
    int from = -1;
    bool ended = false;
    int row = m.CurMemRow();
    // A cursor at column 0 needs no special step, because the loop searches the row from its
    // start.
    if (m.CurCol() != 0 && m.ValidRow(row)) {
        int cursorCol = m.CurCol();
        const int c = FormFindCurXmitField(cursorCol, row, width);
        m.SetCurCol(cursorCol);
        if (c >= 0) {
            m.SetCurCol(c);
            block::AppendConvertedRow(out, RowText(m, row), std::string(), std::string(), RowShift(m, row), c,
                                      c + width - 1, terminatorCol);
            if (terminatorCol >= 0) ended = true;
            else out += ctl::US;
            // A field sent from column 12 with width 8 resumes the search at 20. The value -2
            // makes the loop skip the rest of this row and go on to the next.
            from = width > 0 ? c + width : -2;  // a field of no width ends the row's scan
        }
    }

    int line = m.CurRow(), top = m.TopRow();
    for (int guard = 0; !ended && guard <= m.MaxRow() + 1 && m.ValidRow(row); ++guard) {
        while (from != -2 && !RowForm(m, row).empty()) {
            const int c = FormFindNextXmitField(from, row, width);
            if (c < 0) break;
            block::AppendConvertedRow(out, RowText(m, row), std::string(), std::string(), RowShift(m, row), c,
                                      c + width - 1, terminatorCol);
            if (terminatorCol >= 0) {
                ended = true;
                break;
            }
            out += ctl::US;
            if (!firstSeen) {
                firstSeen = true;
                finalRow = row;
                finalTop = top;
                finalLine = line;
                finalCol = c;
            }
            // Without this stop the search would resume at the same column and find the same field
            // again.
            if (width <= 0) break;  // a field of no width ends the row's scan
            from = c + width;
        }
        if (ended || row == m.LastRow()) break;
        row = m.NextRow(row);
        from = -1;
        if (line < lastLine) {
            ++line;
        } else {
            top = m.NextRow(top);
            MarkWholeWindow(m);
        }
    }

    // Each field sent without an RS added a US after itself, so the last one is dropped to leave
    // US between fields only.
    if (!out.empty() && out.back() == ctl::US) out.pop_back();
    out += blockTerminator_;
    // Takes out the shift characters the conversion added for character-set runs as well as those
    // stored in the text.
    block::RemoveShifts(out);
    PlaceCursor(m, finalRow, finalTop, finalLine, finalCol);
    return out;
}

} // namespace mv
