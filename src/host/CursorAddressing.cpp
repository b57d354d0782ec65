// ESC &a (cursor by column, memory row or window line, absolute or relative)
// and ESC %a (by column and ring row).

#include "host/HostStream.h"
#include "display/DisplayMemory.h"
#include "display/Rendering.h"
#include "keyboard/FunctionKeys.h"

#include <algorithm>

namespace mv {

// Numbers are clamped to the ranges they address; none is refused. Every
// number is held below 10^9 first, so the relative forms cannot overflow.
namespace {
constexpr int MaxAddressNumber = 1000000000;
} // namespace

// Small letters only store a target; a capital moves the cursor with the targets stored so far,
// and the loop goes on, so one sequence can place the cursor more than once. An unknown letter
// refuses the rest, but moves already made stay.
EscResult HostStream::EscCursorAddress(const EscSequence& seq)
{
    DisplayMemory& m = *links_.memState;
    FunctionKeys& fk = *links_.userKeys;
    const int ScreenRows = links_.painter->ScreenRows();

    // -1 means no target. targetRow counts from the first memory row, targetLine from the top of
    // the window; setting one clears the other, so a placement finds at most one of them.
    int targetCol = -1, targetRow = -1, targetLine = -1;

    // Turns a ring index into a distance from the first row, wrapping at the ring's end: with
    // FirstRow 90 and MaxRow 99, index 95 gives 5 and index 5 gives 15.
    auto memRowOf = [&m](int k) { return k >= m.FirstRow() ? k - m.FirstRow() : k - m.FirstRow() + m.MaxRow() + 1; };

    for (const EscParameter& p : seq.params) {
        const char ch = p.letter;
        const int sign = p.sign == '-' ? -1 : p.sign == '+' ? 1 : 0;
        const int n = std::min(p.value(), MaxAddressNumber);
        // Read anew for each parameter, since a placement earlier in the sequence may have moved
        // the window or the cursor.
        const int Top = std::min(memRowOf(m.TopRow()), m.MaxRow());
        const int Bottom = Top + ScreenRows - 1;
        const int Cursor = Top + m.CurRow();
        bool place = false;

        switch (ch) {
        case 'c': case 'C': case 'x': case 'X':
            // A signed number counts from where the cursor stands, not from a stored target: at
            // column 10, +5c followed by +5C gives 15, not 20.
            targetCol = sign < 0 ? m.CurCol() - n : sign > 0 ? m.CurCol() + n : n;
            targetCol = std::clamp(targetCol, 0, m.MaxDisplayWidth() - 1);
            place = ch == 'C' || ch == 'X';
            break;
        case 'r': case 'R':
        case 'y': case 'Y': {
            const bool isRow = ch == 'r' || ch == 'R';
            // While the user keys menu is up, a row number moves the menu's row, drops the stored
            // targets and places nothing, even with a capital.
            if (fk.UserKeysMenu()) {
                const int row = fk.UserKeysMenuRow();
                fk.MoveUserKeysMenuRow(sign < 0 ? row - n : sign > 0 ? row + n : n);
                targetCol = targetRow = targetLine = -1;
                break;
            }
            if (isRow) {
                if (m.MemoryLock()) {
                    targetRow = -1;
                } else {
                    int t = sign < 0 ? Cursor - n : sign > 0 ? Cursor + n : n;
                    targetRow = std::clamp(t, 0, m.MaxRow() + ScreenRows - 1);
                    targetLine = -1;
                }
                place = ch == 'R';
            } else {
                if (sign < 0 && m.MemoryLock()) {
                    targetLine = std::clamp(m.CurRow() - n, 0, ScreenRows - 1);
                    targetRow = -1;
                } else if (sign < 0) {
                    // Without memory lock an upward move counts in memory rows, so it can scroll.
                    // From memory row 12, -20 gives -8, which leaves no row target, and the row
                    // stays.
                    const int t = Cursor - n;
                    targetRow = t >= 0 ? t : -1;
                    targetLine = -1;
                } else {
                    const int w = sign > 0 ? m.CurRow() + n : n;
                    targetLine = std::clamp(w, 0, ScreenRows - 1);
                    targetRow = -1;
                }
                place = ch == 'Y';
            }
            break;
        }
        default:
            return EscResult::Refused;
        }

        if (place) {
            bool moved = false;
            if (targetRow >= 0) {
                if (targetRow < Top) {
                    m.SetCurRow(0);
                    m.ScrollTermUp(Top - targetRow);
                } else if (targetRow > Bottom) {
                    // TopRow is a ring index and targetRow a distance from FirstRow, so only a
                    // difference is passed on: with Bottom 33, row 40 moves the top on by 7.
                    m.MarkAllRowsChanged();
                    m.SetCurRow(ScreenRows - 1);
                    m.SetTopRow(m.RowAfter(m.TopRow(), targetRow - Bottom));
                    m.SetNewCurRow();
                } else {
                    m.SetCurRow(targetRow - Top);
                    m.SetNewCurRow();
                }
                moved = true;
            } else if (targetLine >= 0) {
                m.SetCurRow(targetLine);
                m.SetNewCurRow();
                moved = true;
            }
            if (moved || m.AbsCurRow() >= 0) m.ResolvePendingCurRow();
            if (targetCol >= 0) m.SetCurCol(targetCol);
            if (m.CurCol() >= static_cast<int>(m.TextBuf1()[m.CurMemRow()].size())) m.PadCursorRow();
            targetCol = targetRow = targetLine = -1;
        }
    }
    return EscResult::Done;
}

// Rows are ring indices here and are compared with TopRow directly. The first capital places the
// cursor and ends the reading, so a refused sequence has moved nothing.
EscResult HostStream::EscRingAddress(const EscSequence& seq)
{
    DisplayMemory& m = *links_.memState;
    const int ScreenRows = links_.painter->ScreenRows();
    // At least 1, so that MaxBitmapRows - 1 cannot fall below 0: std::clamp needs an upper limit
    // no lower than its lower one.
    const int MaxBitmapRows = std::max(1, links_.painter->MaxBitmapRows());
    int targetCol = -1, targetRow = -1;

    for (const EscParameter& p : seq.params) {
        const char ch = p.letter;
        const int n = std::min(p.value(), MaxAddressNumber);
        if (p.sign != 0) {
            return EscResult::Refused;
        } else if (ch == 'c' || ch == 'C') {
            targetCol = std::clamp(n, 0, m.MaxDisplayWidth() - 1);
        } else if (ch == 'r' || ch == 'R') {
            targetRow = std::clamp(n, 0, std::min(MaxBitmapRows - 1, m.MaxRow()));
        } else {
            return EscResult::Refused;
        }
        if (ch == 'C' || ch == 'R') {
            if (targetRow >= 0) {
                // The last ring row in the window, held to the bitmap: TopRow 190 with 24 screen
                // rows and 200 bitmap rows gives 199, not 213.
                const int L = std::min(m.TopRow() + ScreenRows - 1, MaxBitmapRows - 1);
                if (targetRow < m.TopRow()) {
                    m.MarkAllRowsChanged();
                    m.SetCurRow(0);
                    m.SetTopRow(targetRow);
                } else if (targetRow > L) {
                    m.MarkAllRowsChanged();
                    m.SetCurRow(ScreenRows - 1);
                    m.SetTopRow(m.RowAfter(m.TopRow(), targetRow - L));
                } else {
                    m.SetCurRow(targetRow - m.TopRow());
                }
                m.SetNewCurRow();
            }
            m.ResolvePendingCurRow();
            if (targetCol >= 0) m.SetCurCol(targetCol);
            if (m.CurCol() >= static_cast<int>(m.TextBuf1()[m.CurMemRow()].size())) m.PadCursorRow();
            return EscResult::Done;
        }
    }
    return EscResult::Done;
}

} // namespace mv
