// Copy to the clipboard: the plain copy of the selected rows and the
// format-mode copy of the unprotected fields inside the selection.
#include "edit/Edit.h"

#include "display/DisplayMemory.h"
#include "display/Rendering.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"

#include <algorithm>

namespace mv {

namespace {

// Turns the selection's two ends into text and hands it to the window's port for the clipboard.
// The menu handler picks the plain or the format-mode copy from the format-mode state; both do
// nothing when either end row is negative, and hold the busy pointer up while their text is built
// and handed over. Both text builders walk ring rows with NextRow for as many steps as RowCount
// gives, and read each row through ShownRow, so masking applies to either kind of copy. The
// selection's ends stay as they were.
bool Ordinary(int col) { return col != -1 && col != 1001; }

// A column at or past the end gives an empty string; substr alone would throw for one beyond it.
std::string From(const std::string& s, int col)
{
    return col < static_cast<int>(s.size()) ? s.substr(static_cast<std::size_t>(col)) : std::string();
}

// A negative count is raised to 0, since cast to size_t it would become huge and return the whole
// string.
std::string Head(const std::string& s, int n) { return s.substr(0, static_cast<std::size_t>(std::max(0, n))); }

} // namespace

std::string Edit::ShownRow(int row) const
{
    // Masked runs go out as the painter shows them, never their text.
    const DisplayMemory& m = *links_.mem;
    const std::string& text = m.TextBuf1()[static_cast<std::size_t>(row)];
    const std::string& cntl = m.CntlBuf()[static_cast<std::size_t>(row)];
    if (cntl.empty()) return text;
    return links_.picture->MaskedText(text, cntl);
}

// Counts both end rows. In a wrapped ring a selection may run over the top index: with MaxRow 99,
// rows 98 to 1 give 1 + 99 + 1 - 98 + 1 = 4, namely 98, 99, 0 and 1.
int Edit::RowCount(int sr, int er) const
{
    const DisplayMemory& m = *links_.mem;
    const bool wrapped = m.FirstRow() > m.LastRow();
    if (wrapped && sr >= m.FirstRow() && er < m.FirstRow()) return er + m.MaxRow() + 1 - sr + 1;
    return er - sr + 1;
}

std::string Edit::SelectionText() const
{
    const DisplayMemory& m = *links_.mem;
    const int sr = selectStartRow_, er = selectEndRow_, sc = selectStartCol_, ec = selectEndCol_;
    if (sr < 0 || er < 0) return {};
    const int n = RowCount(sr, er);
    if (n <= 0) return {};
    std::string out;
    if (n == 1) {
        std::string t = ShownRow(sr);
        // The end is cut first because ec counts from the row's start. With columns 2 to 4 of
        // ABCDEFG, Head leaves ABCDE and From then gives CDE.
        if (Ordinary(ec)) t = Head(t, ec + 1);
        if (Ordinary(sc)) t = From(t, sc);
        if (ec == 1001) t += "\r\n";
        return t;
    }
    std::size_t room = 0;
    for (int k = 0, r = sr; k < n; ++k, r = m.NextRow(r)) room += m.TextBuf1()[static_cast<std::size_t>(r)].size() + 2;
    out.reserve(room);
    // At least two rows remain here, so first and last are distinct. Breaks go before each later
    // row, so the text ends in one only when ec is 1001.
    if (selectBlockMode_ == 0) {
        int r = sr;
        {
            const std::string t = ShownRow(r);
            out += Ordinary(sc) ? From(t, sc) : t;
        }
        for (int k = 1; k < n - 1; ++k) {
            r = m.NextRow(r);
            out += "\r\n";
            out += ShownRow(r);
        }
        r = m.NextRow(r);
        out += "\r\n";
        const std::string t = ShownRow(r);
        if (ec == 1001) {
            out += t;
            out += "\r\n";
        } else {
            out += Ordinary(ec) ? Head(t, ec + 1) : t;
        }
        return out;
    }
    // Rectangle: -1 stands for column 0, 1001 for the end of each row.
    for (int k = 0, r = sr; k < n; ++k, r = m.NextRow(r)) {
        const std::string t = ShownRow(r);
        const int len = static_cast<int>(t.size());
        // (An empty row has no last column: it gives an empty line.)
        auto col = [&](int c) { return c == -1 ? 0 : c == 1001 ? std::max(0, len - 1) : c; };
        // The corners may lie in either order: sc 5 and ec 2 copy columns 2 to 5.
        const int a = col(sc), b = col(ec);
        const int left = std::min(a, b), right = std::max(a, b);
        // A row too short to reach the rectangle still adds its line break, keeping later rows on
        // their own lines.
        if (left < len && right >= left) out += t.substr(static_cast<std::size_t>(left), static_cast<std::size_t>(right - left + 1));
        out += "\r\n";
    }
    return out;
}

// Field pieces are joined without separators or line breaks.
std::string Edit::FormSelectionText() const
{
    DisplayMemory& m = *links_.mem;
    FunctionKeys& fk = *links_.fields;
    const int sr = selectStartRow_, er = selectEndRow_, sc = selectStartCol_, ec = selectEndCol_;
    if (sr < 0 || er < 0) return {};
    const int n = RowCount(sr, er);
    std::string out;
    for (int k = 0, r = sr; k < n; ++k, r = m.NextRow(r)) {
        std::string t = ShownRow(r);
        // Stored text can be shorter than the display; the blanks let a field beyond its end come
        // out at full width.
        if (static_cast<int>(t.size()) < m.MaxDisplayWidth()) t.resize(static_cast<std::size_t>(m.MaxDisplayWidth()), ' ');
        const bool first = k == 0, last = k == n - 1;
        int w = 0;
        int f = fk.FormFindNextField(0, r, w);
        const int firstStart = f;
        bool done = false;
        while (f >= 0 && !done) {
            int from = f, to = f + w - 1;
            bool take = true;
            // In the first row, fields ending before sc are dropped and the one containing it is
            // trimmed: field 10 to 14 with sc 12 gives 12 to 14.
            if (first && sc != 1001 && sc > firstStart) {
                if (to < sc) take = false;
                else if (f <= sc) from = sc;
            }
            if (take && last && ec != 1001) {
                // The field that reaches ec ends the walk. One starting beyond ec also stops it,
                // but is not taken.
                if (to >= ec) {
                    to = ec;
                    done = true;
                }
                if (ec < f) take = false;
            }
            if (take && to >= from && from < static_cast<int>(t.size()))
                out += t.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from + 1));
            if (done) break;
            int nw = 0;
            const int nf = fk.FormFindNextField(f + 1, r, nw);
            // A result that does not advance, negative ones included, ends the row; otherwise the
            // loop could repeat forever.
            if (nf <= f) break;
            f = nf;
            w = nw;
        }
    }
    return out;
}

// A cut calls this before ClipCut, while the rows still hold the text.
void Edit::ClipCopyTo()
{
    if (selectStartRow_ < 0 || selectEndRow_ < 0) return;
    port().SetBusy(true);
    port().SetClipboardText(SelectionText());
    port().SetBusy(false);
}

void Edit::FormCopy()
{
    if (selectStartRow_ < 0 || selectEndRow_ < 0) return;
    port().SetBusy(true);
    port().SetClipboardText(FormSelectionText());
    port().SetBusy(false);
}

void Edit::CopySelection_Click()
{
    if (links_.keyboard->ExtendCharState() > 0) links_.keyboard->TurnOffExtendCharMode();
    pasteSelectionEnabled_ = true;
    if (links_.fields->FormatMode()) FormCopy();
    else ClipCopyTo();
    // Sent last, so the window sees Paste already enabled.
    port().EditStateChanged();
}

} // namespace mv
