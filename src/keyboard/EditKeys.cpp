// Delete character, delete line, insert line and insert-character mode, for
// the keys, the host's editing sequences and the clipboard's cut and paste.

#include "display/DisplayMemory.h"
#include "display/DisplayMemoryRuns.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "display/Rendering.h"
#include "edit/Edit.h"
#include "host/HostStream.h"
#include "settings/Settings.h"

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

} // namespace

void Keyboard::ExecDeleteKey(int Shift)
{
    DisplayMemory& m = *links_.mem;
    Edit& ed = *links_.edit;
    Rendering& r = *links_.view;
    if (m.CursorPastEnd()) return;

    if (links_.fkeys->FormatMode()) {
        // Delete within the unprotected field: the rest of the field moves left.
        m.ResolveExistingCurRow();
        const int row = m.CurMemRow();
        if (m.FormBuf()[row].empty() || m.TextBuf1()[row].empty()) return;
        const int w = FieldWidthAt(m.FormBuf()[row], m.CurCol(), m.MaxDisplayWidth());
        if (w <= 0) return;
        m.LowerRowChanged(m.CurRow(), m.CurCol());
        std::string s = m.TextBuf1()[row];
        if (static_cast<int>(s.size()) < m.CurCol()) s.resize(static_cast<std::size_t>(m.CurCol()), ' ');
        std::string field = s.substr(static_cast<std::size_t>(m.CurCol()), static_cast<std::size_t>(w));
        field.resize(static_cast<std::size_t>(w), ' ');
        field = field.substr(1) + " ";
        std::string rest = static_cast<int>(s.size()) > m.CurCol() + w ? s.substr(static_cast<std::size_t>(m.CurCol() + w)) : "";
        s = s.substr(0, static_cast<std::size_t>(m.CurCol())) + field + rest;
        if (static_cast<int>(s.size()) > m.MaxDisplayWidth()) s.resize(static_cast<std::size_t>(m.MaxDisplayWidth()));
        m.SetRowText(row, std::move(s));
        return;
    }

    if (Shift == 0) {
        if (!m.ResolveExistingCurRow()) return;
        const int row = m.CurMemRow();
        std::string s = m.TextBuf1()[row];
        if (s.empty()) return;
        m.LowerRowChanged(m.CurRow(), m.CurCol());
        const int c = m.CurCol(), mr = m.RightMargin();
        auto removeAt = [&s](int col) {
            if (col >= 0 && col < static_cast<int>(s.size())) s.erase(static_cast<std::size_t>(col), 1);
        };
        if (links_.host->StrapC()) {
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
        if (s.empty()) m.SetTextBufLen(row, 0);
        if (static_cast<int>(s.size()) > m.MaxDisplayWidth()) s.resize(static_cast<std::size_t>(m.MaxDisplayWidth()));
        m.SetRowText(row, std::move(s));
        m.DelEnhCharInRow(row);

        // Selection upkeep on the row of the deletion.
        ed.CharDeleted(row, c, r.VisibleCols());
        return;
    }

    if (Shift == 2) {
        m.SetCurCol(0);
        r.SetLeftCol(0);
        if (!m.ResolveExistingCurRow()) return;
        const int row = m.CurMemRow();
        if (ed.RowDeleting(row)) FullRepaintMark();
        if (!m.DeleteRow(row)) return;
        FullRepaintMark();
        return;
    }
}

void Keyboard::ExecInsertKey(int Shift)
{
    DisplayMemory& m = *links_.mem;
    Edit& ed = *links_.edit;
    if (Shift != 2) return;
    if (m.CursorPastEnd()) {
        FullRepaintMark();
        return;
    }
    m.ResolveExistingCurRow();
    const int row = m.CurMemRow();

    // Selection upkeep: a selection over the row grows by one row.
    ed.RowInserting(row);

    // Room for the row.
    m.InsertRowAt(row);
    links_.view->SetLeftCol(0);
    FullRepaintMark();
}

void Keyboard::SetInsertStatus()
{
    insertMode_ = !insertMode_;
    links_.prefs->SwapCursorShape();
}

} // namespace mv
