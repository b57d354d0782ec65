// Find, Find Again and Replace over the whole of display memory.
#include "edit/Edit.h"

#include "display/DisplayMemory.h"
#include "platform/Platform.h"
#include "display/Rendering.h"
#include "keyboard/Keyboard.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

// Searches display memory, a ring of rows, for findWhatText_ and makes the hit the selection,
// scrolling it into view. The dialog and the menu command both end in FindFirstString, which
// starts just after the cursor and goes round the ring once. Replacing works on the selection a
// find leaves behind: it cuts that text and writes replaceWithText_ in its place.
unsigned char Fold(unsigned char u)
{
    // In Latin-1 a capital lies 32 below its small letter. 0xF7 is the division sign, and 0xDF and
    // 0xFF have no capital there, so these stay as they are.
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) return static_cast<unsigned char>(u - 32);
    return u;
}

// 1-based position of what in text from 1-based position start; 0 none.
int InStr(int start, const std::string& text, const std::string& what, bool anyCase)
{
    if (start < 1) start = 1;
    const std::size_t L = what.size();
    if (L == 0 || text.size() < L) return 0;
    // A start beyond the end of the text skips the loop and gives 0, so a cursor standing past the
    // row's end needs no check by the caller.
    for (std::size_t p = static_cast<std::size_t>(start - 1); p + L <= text.size(); ++p) {
        std::size_t k = 0;
        for (; k < L; ++k) {
            unsigned char a = static_cast<unsigned char>(text[p + k]), b = static_cast<unsigned char>(what[k]);
            if (anyCase) {
                a = Fold(a);
                b = Fold(b);
            }
            if (a != b) break;
        }
        if (k == L) return static_cast<int>(p) + 1;
    }
    return 0;
}

} // namespace

void Edit::DefineFind_Click()
{
    Keyboard& kb = *links_.keyboard;
    if (kb.ExtendCharState() > 0) kb.TurnOffExtendCharMode();
    links_.settings->ClearDialogCancelled();
    std::string prefill;
    if (selectActive_ && selectStartRow_ == selectEndRow_ && selectStartRow_ >= 0) {
        prefill = links_.mem->TextBuf1()[static_cast<std::size_t>(selectStartRow_)];
        if (!prefill.empty()) {
            // The tail is cut first so that the start column still counts from the row's
            // beginning: columns 2 to 4 of "abcdef" give "abcde", then "cde".
            if (selectEndCol_ >= 0) prefill = prefill.substr(0, static_cast<std::size_t>(selectEndCol_) + 1);
            if (selectStartCol_ > 0)
                prefill = static_cast<std::size_t>(selectStartCol_) < prefill.size() ? prefill.substr(static_cast<std::size_t>(selectStartCol_)) : std::string();
        }
    }
    // Only the dialog's OK leaves the shared cancel flag clear.
    links_.settings->MarkDialogCancelled();
    const std::optional<FindAnswer> answer = port().ShowFindDialog(prefill);
    if (!answer) return;
    links_.settings->ClearDialogCancelled();
    findWhatText_ = answer->findText;
    replaceWithText_ = answer->replaceText;
    findCompareMode_ = answer->compareMode;
    selectBlockMode_ = 0;
    if (!findWhatText_.empty()) FindFirstString();
}

void Edit::FindStringMenu_Click()
{
    Keyboard& kb = *links_.keyboard;
    if (kb.ExtendCharState() > 0) kb.TurnOffExtendCharMode();
    links_.settings->ClearDialogCancelled();
    FindFirstString();
}

// Returns true when the search ran and found nothing; a hit and an empty search text both return
// false.
bool Edit::FindFirstString()
{
    DisplayMemory& m = *links_.mem;
    const Rendering& rd = *links_.picture;
    const int ring = m.MaxRow() + 1;
    const int k = static_cast<int>(std::nearbyint(rd.ScreenRows() * 0.6));
    int target = m.TopRow() + k;
    if (findWhatText_.empty()) {
        FullRepaint();
        return false;
    }
    const int L = static_cast<int>(findWhatText_.size());
    int start = m.TopRow() + m.CurRow();
    // CurCol is 0-based and InStr 1-based, so +2 means the cell after the cursor. A hit at column
    // 4 leaves the cursor there, and the next search begins at column 5 instead of finding the
    // same text again.
    const int startPos = m.CurCol() + 2;
    if (m.FirstRow() <= m.LastRow() || m.TopRow() < m.FirstRow()) {
        if (start > m.LastRow()) start = m.FirstRow();
        if (target > m.LastRow()) target = m.LastRow();
    } else {
        // Here the window top lies in the ring's older part, so adding lines may pass MaxRow: with
        // MaxRow 99, row 105 becomes row 5.
        if (start > m.MaxRow()) {
            start -= ring;
            if (start > m.LastRow()) start = m.FirstRow();
        }
        if (target > m.MaxRow()) {
            target -= ring;
            if (target > m.LastRow()) target = m.LastRow();
        }
    }
    const bool anyCase = findCompareMode_ == 1;
    auto textOf = [&](int r) -> const std::string& { return m.TextBuf1()[static_cast<std::size_t>(r)]; };
    int row = start;
    int p = InStr(startPos, textOf(row), findWhatText_, anyCase);
    while (p == 0) {
        row = row == m.LastRow() ? m.FirstRow() : m.NextRow(row);
        // Back at the start row, the search runs from its first column, which covers the text
        // before the cursor that the first look skipped.
        if (row == start) {
            p = InStr(1, textOf(row), findWhatText_, anyCase);
            break;
        }
        p = InStr(1, textOf(row), findWhatText_, anyCase);
    }
    if (p == 0) {
        FullRepaint();
        platform_.messageBox("Find String", "String not found.");
        return true;
    }
    selectDirection_ = 1;
    selectStartRow_ = selectEndRow_ = row;
    selectStartCol_ = p - 1;
    // The end column is inclusive: position 5 and length 3 give columns 4 to 6.
    selectEndCol_ = p + L - 2;
    selectActive_ = true;
    EnableSelectionItems(true);
    cutInProgress_ = false;

    auto ord = [&](int r) { return ((r - m.FirstRow()) % ring + ring) % ring; };
    auto dist = [&](int a, int b) { return ((b - a) % ring + ring) % ring; };
    if (ord(row) < ord(m.TopRow())) {
        m.SetTopRow(row);
        m.SetCurRow(0);
    } else if (ord(row) > ord(target)) {
        m.SetTopRow(m.RowAfter(m.TopRow(), dist(target, row)));
        m.SetCurRow(dist(m.TopRow(), row));
    } else {
        m.SetCurRow(dist(m.TopRow(), row));
    }
    m.SetNewCurRow();
    m.SetCurCol(selectStartCol_);
    selectHighlight_ = false;
    FullRepaint();
    return false;
}

void Edit::ReplaceString_Click()
{
    Keyboard& kb = *links_.keyboard;
    if (kb.ExtendCharState() > 0) kb.TurnOffExtendCharMode();
    if (!selectActive_ || replaceWithText_.empty()) return;
    const bool insertWas = links_.keyboard->InsertMode();
    ClipCut();
    // Insert mode makes the replacement push the rest of the row along instead of overwriting it;
    // the user's own mode is put back at the end.
    links_.keyboard->SetInsertMode(true);
    InitSelect();
    selectActive_ = false;
    links_.mem->MarkAllRowsChanged();
    links_.mem->MarkScreenChanged();
    RunLocal(replaceWithText_);
    links_.keyboard->SetInsertMode(insertWas);
}

} // namespace mv
