// Find, Find Again and Replace over the whole of display memory.
#include "edit/Edit.h"

#include "shell/App.h"

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

unsigned char Fold(unsigned char u)
{
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) return static_cast<unsigned char>(u - 32);
    return u;
}

// 1-based position of what in text from 1-based position start; 0 none.
int InStr(int start, const std::string& text, const std::string& what, bool anyCase)
{
    if (start < 1) start = 1;
    const std::size_t L = what.size();
    if (L == 0 || text.size() < L) return 0;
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
    Keyboard& kb = app_.keyboard;
    if (kb.ExtendCharState > 0) kb.TurnOffExtendCharMode();
    app_.settings.DialogCancelled = false;
    std::string prefill;
    if (SelectActive && SelectStartRow == SelectEndRow && SelectStartRow >= 0) {
        prefill = app_.mem.TextBuf1()[static_cast<std::size_t>(SelectStartRow)];
        if (!prefill.empty()) {
            if (SelectEndCol >= 0) prefill = prefill.substr(0, static_cast<std::size_t>(SelectEndCol) + 1);
            if (SelectStartCol > 0)
                prefill = static_cast<std::size_t>(SelectStartCol) < prefill.size() ? prefill.substr(static_cast<std::size_t>(SelectStartCol)) : std::string();
        }
    }
    // The dialog's OK or Cancel (or its close box) decides the flag.
    app_.settings.DialogCancelled = true;
    port().ShowFindDialog(prefill);
    if (!app_.settings.DialogCancelled) {
        SelectBlockMode = 0;
        if (!FindWhatText.empty()) FindFirstString();
    }
}

void Edit::FindDialog_OK(const std::string& findText, const std::string& replaceText, int compareMode)
{
    app_.settings.DialogCancelled = false;
    FindWhatText = findText;
    ReplaceWithText = replaceText;
    FindCompareMode = compareMode;
}

void Edit::FindDialog_Cancel() { app_.settings.DialogCancelled = true; }

void Edit::FindStringMenu_Click()
{
    Keyboard& kb = app_.keyboard;
    if (kb.ExtendCharState > 0) kb.TurnOffExtendCharMode();
    app_.settings.DialogCancelled = false;
    FindFirstString();
}

bool Edit::FindFirstString()
{
    DisplayMemory& m = app_.mem;
    const Rendering& rd = app_.render;
    const int ring = m.MaxRow + 1;
    const int k = static_cast<int>(std::nearbyint(rd.ScreenRows * 0.6));
    int target = m.TopRow() + k;
    if (FindWhatText.empty()) {
        FullRepaint();
        return false;
    }
    const int L = static_cast<int>(FindWhatText.size());
    int start = m.TopRow() + m.CurRow();
    const int startPos = m.CurCol() + 2;
    if (m.FirstRow() <= m.LastRow() || m.TopRow() < m.FirstRow()) {
        if (start > m.LastRow()) start = m.FirstRow();
        if (target > m.LastRow()) target = m.LastRow();
    } else {
        if (start > m.MaxRow) {
            start -= ring;
            if (start > m.LastRow()) start = m.FirstRow();
        }
        if (target > m.MaxRow) {
            target -= ring;
            if (target > m.LastRow()) target = m.LastRow();
        }
    }
    const bool anyCase = FindCompareMode == 1;
    auto textOf = [&](int r) -> const std::string& { return m.TextBuf1()[static_cast<std::size_t>(r)]; };
    int row = start;
    int p = InStr(startPos, textOf(row), FindWhatText, anyCase);
    while (p == 0) {
        row = row == m.LastRow() ? m.FirstRow() : m.NextRow(row);
        if (row == start) {
            p = InStr(1, textOf(row), FindWhatText, anyCase);
            break;
        }
        p = InStr(1, textOf(row), FindWhatText, anyCase);
    }
    if (p == 0) {
        FullRepaint();
        app_.platform.messageBox("Find String", "String not found.");
        return true;
    }
    SelectDirection = 1;
    SelectStartRow = SelectEndRow = row;
    SelectStartCol = p - 1;
    SelectEndCol = p + L - 2;
    SelectActive = true;
    EnableSelectionItems(true);
    CutInProgress = false;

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
    m.SetCurCol(SelectStartCol);
    SelectHighlight = false;
    FullRepaint();
    return false;
}

void Edit::ReplaceString_Click()
{
    Keyboard& kb = app_.keyboard;
    if (kb.ExtendCharState > 0) kb.TurnOffExtendCharMode();
    if (!SelectActive || ReplaceWithText.empty()) return;
    const bool insertWas = app_.keyboard.InsertMode();
    ClipCut();
    app_.keyboard.SetInsertMode(true);
    InitSelect();
    SelectActive = false;
    app_.mem.MarkAllRowsChanged();
    app_.mem.MarkScreenChanged();
    RunLocal(ReplaceWithText);
    app_.keyboard.SetInsertMode(insertWas);
}

} // namespace mv
