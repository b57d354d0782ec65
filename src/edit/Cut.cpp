// Cut: the selected text leaves display memory through the terminal's own
// editing operations; what remains of a stream's first and last rows is
// joined through the receive path.
#include "edit/Edit.h"

#include "display/DisplayMemory.h"
#include "host/Roman8.h"
#include "display/Rendering.h"
#include "host/HostStream.h"
#include "keyboard/Keyboard.h"
#include "settings/Settings.h"

#include <algorithm>

namespace mv {

void Edit::RunLocal(const std::string& text)
{
    // Local text is interpreted exactly as host text; memory holds Latin-1,
    // so it goes in as the host's character set would send it.
    links_.local->AppendLocal(links_.settings->HostCharacterSet() == "Roman8" ? Latin1toRoman8(text) : text);
    links_.receive->PollingCommBuffer();
}

void Edit::PlaceCursor(int row, int col)
{
    DisplayMemory& m = *links_.mem;
    const Rendering& r = *links_.picture;
    const int rows = std::max(1, r.ScreenRows());
    const int line = ((row - m.TopRow()) % (m.MaxRow() + 1) + m.MaxRow() + 1) % (m.MaxRow() + 1);
    if (line < rows) {
        m.SetCurRow(line);
    } else if (RowBefore(row, m.TopRow())) {
        m.SetTopRow(row);
        m.SetCurRow(0);
    } else {
        m.SetTopRow(m.RowAfter(row, -(rows - 1)));
        if (RowBefore(m.TopRow(), m.FirstRow())) m.SetTopRow(m.FirstRow());
        m.SetCurRow(((row - m.TopRow()) % (m.MaxRow() + 1) + m.MaxRow() + 1) % (m.MaxRow() + 1));
    }
    m.SetCurMemRow(row);
    m.SetPendingCurRow(-1, false);
    m.SetCurCol(col);
}

void Edit::ClipCut()
{
    DisplayMemory& m = *links_.mem;
    Keyboard& kb = *links_.keyboard;
    const int sr = selectStartRow_, er = selectEndRow_, sc = selectStartCol_, ec = selectEndCol_;
    if (sr < 0 || er < 0) return;
    cutInProgress_ = true;
    port().SetBusy(true);
    const int n = RowCount(sr, er);
    const int sc0 = sc < 0 ? 0 : sc;

    // The cursor to the start row; this window position comes back at the end.
    const int line = ((sr - m.TopRow()) % (m.MaxRow() + 1) + m.MaxRow() + 1) % (m.MaxRow() + 1);
    if (line >= links_.picture->ScreenRows()) {
        m.SetTopRow(sr);
        m.SetCurRow(0);
    } else {
        m.SetCurRow(line);
    }
    const int savedTop = m.TopRow(), savedCurRow = m.CurRow();
    auto at = [&](int row, int col) {
        // The delete operations may end the selection they adjust (and with
        // it the cut flag); the cut goes on under its saved ends.
        cutInProgress_ = true;
        m.SetCurMemRow(row);
        m.SetPendingCurRow(-1, false);
        m.SetCurCol(col);
    };
    auto rowLen = [&](int row) { return static_cast<int>(m.TextBuf1()[static_cast<std::size_t>(row)].size()); };
    auto deleteChars = [&](int row, int col, int count) {
        for (int k = 0; k < count; ++k) {
            at(row, col);
            kb.ExecDeleteKey(0);
        }
    };
    auto deleteRow = [&](int row) {
        at(row, 0);
        kb.ExecDeleteKey(2);
    };
    auto clearFrom = [&](int row, int col) {
        at(row, col);
        m.ClearLine_Click();
    };

    if (n >= 1 && selectBlockMode_ == 0) {
        if (n == 1) {
            if (sc0 == 0 && ec == 1001) deleteRow(sr);
            else if (sc != 1001) {
                const int last = ec == 1001 ? rowLen(sr) - 1 : ec;
                deleteChars(sr, sc0, last - sc0 + 1);
            }
        } else {
            int row = sr;
            const bool firstGone = sc0 == 0;
            if (firstGone) deleteRow(row);  // the next row takes its place
            else {
                clearFrom(row, sc);
                row = m.NextRow(row);
            }
            for (int k = 1; k < n - 1; ++k) deleteRow(row);
            if (ec == 1001) {
                deleteRow(row);
            } else if (firstGone) {
                // The rest of the last row stays a row of its own.
                deleteChars(row, 0, ec + 1);
            } else {
                deleteChars(row, 0, ec + 1);
                const std::string tail = m.TextBuf1()[static_cast<std::size_t>(row)];
                deleteRow(row);
                PlaceCursor(sr, sc0);
                if (!tail.empty()) {
                    // A join longer than the row wraps onto a blank row of
                    // its own, never into the row that follows the cut.
                    if (sc0 + static_cast<int>(tail.size()) > m.RightMargin() + 1 && sr != m.LastRow()) {
                        PlaceCursor(m.NextRow(sr), 0);
                        kb.ExecInsertKey(2);
                        PlaceCursor(sr, sc0);
                    }
                    const bool insertWas = links_.keyboard->InsertMode();
                    links_.keyboard->SetInsertMode(false);
                    RunLocal(tail);
                    links_.keyboard->SetInsertMode(insertWas);
                }
                m.SetCurCol(sc0);
                m.MarkScreenChanged();
                links_.picture->ResetBlinkPhase();
            }
        }
    } else if (n >= 1 && selectBlockMode_ == 1) {
        if (sc == -1 && ec == 1001) {
            for (int k = 0; k < n; ++k) deleteRow(sr);
        } else {
            int row = sr;
            const int ec0 = ec < 0 ? 0 : ec;
            const int left = std::min(sc0, ec0), right = std::max(sc0, ec0);
            for (int k = 0; k < n; ++k, row = m.NextRow(row)) {
                if (ec == 1001) clearFrom(row, sc0);
                else if (sc == 1001) clearFrom(row, ec0);
                else deleteChars(row, left, right - left + 1);
            }
        }
        m.SetCurCol(sc0);
    }

    cutInProgress_ = false;
    m.SetTopRow(savedTop);
    m.SetCurRow(savedCurRow);
    m.SetPendingCurRow(-1, false);
    m.SetCurMemRow(sr);
    m.MarkAllRowsChanged();
    m.MarkScreenChanged();
    port().SetBusy(false);
}

void Edit::CutSelection_Click()
{
    if (links_.keyboard->ExtendCharState() > 0) links_.keyboard->TurnOffExtendCharMode();
    ClipCopyTo();
    ClipCut();
    pasteSelectionEnabled_ = true;
    InitSelect();
    selectActive_ = false;
    FullRepaint();
}

} // namespace mv
