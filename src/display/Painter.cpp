// The screen painter: the repaint cycle, row composition, character cells,
// the cursor, the selection highlight and the scroll-bar upkeep of a paint.
#include "display/Rendering.h"
#include "display/DisplayMemory.h"
#include "platform/Platform.h"
#include "host/HostInput.h"
#include "keyboard/Keyboard.h"
#include "edit/Edit.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <vector>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mv {

namespace {

// Whether a run of the row's enhancements blinks: its code (every second
// byte after the count; the others are lengths) is a letter A to O, or its
// lower case, with the blink bit.
bool HasBlinkCode(const std::string& cntl)
{
    // Byte 0 is the count, so codes sit at the odd indices. The blink bit is bit 0 of the letter:
    // 'C' (67) blinks, 'B' (66) does not. The range test matters because 'S' (83) is odd too but
    // is not one of the bit-coded letters.
    for (std::size_t i = 1; i < cntl.size(); i += 2) {
        const char c = cntl[i];
        if (((c >= 'A' && c <= 'O') || (c >= 'a' && c <= 'o')) && (c & 1)) return true;
    }
    return false;
}

// Folds just a to o; a lower-case 's' comes back unchanged.
char UpperCode(char c)
{
    return (c >= 'a' && c <= 'o') ? static_cast<char>(c - 32) : c;
}

// Gives 0 outside the string. The run walks read a length of 0 as "to the end of the row", so a
// pair whose length byte is cut off runs to the row's end.
int Byte(const std::string& s, int pos1)  // character code at a 1-based position
{
    return (pos1 >= 1 && pos1 <= static_cast<int>(s.size())) ? static_cast<unsigned char>(s[pos1 - 1]) : 0;
}

// Str(8) gives " 8" and Str(-3) gives "-3".
std::string Str(int n)  // a number as the status panels write it: leading blank for a sign
{
    return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

} // namespace

// ------------------------------------------------------------- repaint cycle

void Rendering::RequestRepaintIfDue() { RequestRepaintIfDue(platform_.MonotonicSeconds()); }

// Just sets the pending flag; the drawing waits for CarryOutRepaint. The absolute difference also
// lets a last paint time that lies ahead of now count as due.
void Rendering::RequestRepaintIfDue(double now)
{
    constexpr double kRepaintInterval = 0.08;
    if (std::fabs(now - lastPaintTime_) > kRepaintInterval) repaintPending_ = true;
}

// Two rhythms advance together: blinkPhase_ flips on each step and drives the cursor, while
// blinkCycle_ runs 1, 2, 3, 1 and hides blinking text during 1. The cursor is thus off every
// second step and text every third.
void Rendering::BlinkStep()
{
    blinkRequest_ = true;
    blinkPhase_ = !blinkPhase_;
    if (++blinkCycle_ > 3) blinkCycle_ = 1;
}

// The shape last drawn counts as well as the one set: after the cursor is switched off, a further
// step is still needed to take the old one off the picture.
bool Rendering::BlinkStepsWanted() const
{
    if (links_.settings->CursorShape() != 0 || cursorDrawnShape_ != 0) return true;
    if (links_.clicks && links_.clicks->SelectMouseDown()) return true;
    const DisplayMemory& m = *links_.mem;
    int row = m.TopRow();
    for (int line = 0; line < screenRows_; ++line) {
        if (m.ValidRow(row) && HasBlinkCode(m.CntlBuf()[row])) return true;
        // Tested after the row was looked at, so the last row is included, and before NextRow, so
        // the walk does not go past it.
        if (row == m.LastRow()) break;
        row = m.NextRow(row);
    }
    return false;
}

// Returns whether a paint was carried out. While paints are held, or when called from within a
// paint, the pending flag stays set and the request is met by a later call.
bool Rendering::CarryOutRepaint()
{
    if (painting_ || !repaintPending_ || paintsHeld_) return false;
    painting_ = true;
    // Clears painting_ on the way out even when the paint throws; otherwise each later repaint
    // would be refused.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{painting_};
    // Cleared before drawing, so that a request made during the paint is kept for the next one.
    repaintPending_ = false;
    DisplayTermScreen();
    return true;
}

// One paint runs in a fixed order: rows into the picture, the cursor cell, the selection
// highlight, then the caption and scroll bar. The marks that say what changed are cleared near the
// end, after the passes have read them.
void Rendering::DisplayTermScreen()
{
    // The view hears of the paint's end once, after the caption and the bars
    // were brought up to date: it shows them with the picture the paint
    // handed it (not when a step of the paint failed).
    ++displaying_;
    // displaying_ counts nested calls, so the outermost one reports the end. The destructor also
    // runs on the early return below, and it lowers the count even when an exception passes
    // through.
    struct Ended {
        Rendering& r;
        ~Ended()
        {
            if (--r.displaying_ == 0 && std::uncaught_exceptions() == 0) r.View().PaintEnded();
        }
    } ended{*this};
    DisplayMemory& m = *links_.mem;
    if (!m.ScreenChanged() && !blinkRequest_) {
        // A call with nothing to draw still restarts the interval that RequestRepaintIfDue
        // measures.
        lastPaintTime_ = platform_.MonotonicSeconds();
        return;
    }
    // A blink step alone (the cursor's, blinking text's) draws nothing the
    // host sent: it opens no burst's frame below.
    const bool blinkOnly = !m.ScreenChanged();
    blinkRequest_ = false;
    // The window changes while the heartbeat sleeps with its blink clock
    // stopped (a key's local action, a resize, a scroll, a setting): it
    // ticks again, so that its upkeep follows the change (an SSH link's
    // window size) and its blink steps run if something blinks now.
    if (blinkClockStopped_) {
        blinkClockStopped_ = false;
        if (links_.heartbeatWanted) links_.heartbeatWanted();
    }
    const bool selecting = links_.selection->SelectActive();
    // The highlight inverts pixels of the picture itself. Each row has to be drawn afresh first,
    // or the next paint would invert the highlighted pixels back to normal.
    if (selecting) m.MarkAllRowsChanged();
    // A form drawn in the window asks for a full repaint when its focus or
    // the object under the mouse changed.
    if (Forms().PreparePaint()) m.MarkAllRowsChanged();
    m.ClearScreenChanged();

    if (!sourceDC_.isNull()) {
        // The slots below zero are marks for the whole window: -3 asks for the background copy, -1
        // for a full pass, and -2, read in ChangedLinesPass, for restoring the lines below the
        // last row.
        if (m.RowChanged()[-3] != 0) copybacktosource(termBackColor_);
        if (m.RowChanged()[-1] != 0)
            FullPass();
        else
            ChangedLinesPass();
        // With a selection active the copy waits for SelectionPhase, which makes it on each of its
        // ways out; copying here would show the rows for a moment without their highlight.
        if (!selecting) CopyPictureToWindow();
        // The cursor goes in before the highlight, so that a cursor cell inside the selection is
        // inverted with the rest.
        CursorStep();
        SelectionPhase();
    }
    CursorPanelAndVScroll();
    m.ClearScreenMarks();
    Forms().CompletePaint();
    lastPaintTime_ = platform_.MonotonicSeconds();
    // A burst's frame counts from a picture the screen has shown: until the
    // window has shown one (the start, a window hidden), the next text is
    // drawn at once and goes on screen with the window's own first paint.
    // A key's echo just after a blink step is drawn at once as well.
    if (View().PictureOnScreen() && !blinkOnly) lastDrawnTime_ = lastPaintTime_;
}

// Redraws the background once and then composes each visible row over it, so the rows need no
// restoring of their own as they do in ChangedLinesPass.
void Rendering::FullPass()
{
    DisplayMemory& m = *links_.mem;
    copybacktosource(termBackColor_);
    PaintRow = m.TopRow();
    bool reachedEnd = false;
    for (PaintLine = 0; PaintLine < screenRows_; ++PaintLine) {
        PaintY = PaintLine * cellHeight_ + textOriginY_;
        // Scrolling sideways moves the whole row left of the window: with leftCol_ 5, cells 8 wide
        // and an origin of 0, the row starts at -40 and its first five cells fall outside the
        // picture.
        PaintX = -leftCol_ * cellWidth_ + textOriginX_;
        ComposeRow(false);
        if (PaintRow == m.LastRow()) { reachedEnd = true; break; }
        PaintRow = m.NextRow(PaintRow);
    }
    if (!reachedEnd)
        for (int L = 0; L < screenRows_; ++L) m.MarkLineUnchanged(L);
}

namespace {

// The first index in [from, to) where the pixels of a and b differ; to when
// none does.
inline int FirstDifferent(const uint32_t* a, const uint32_t* b, int from, int to)
{
    int x = from;
#if defined(__SSE2__)
    // Compares four pixels at a time while a whole block fits before to; the plain loop below
    // finishes the remainder.
    for (; x + 4 <= to; x += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(va, vb)));
        // The mask has four bits per pixel. If just the third of the four differs, same is 0xF0FF,
        // the lowest set bit of its complement is 8, and 8 / 4 gives offset 2.
        if (same != 0xFFFFu) return x + __builtin_ctz(~same & 0xFFFFu) / 4;
    }
#endif
    while (x < to && a[x] == b[x]) ++x;
    return x;
}

// The last index in (downTo, from] where they differ; downTo when none does.
inline int LastDifferent(const uint32_t* a, const uint32_t* b, int from, int downTo)
{
    int r = from;
#if defined(__SSE2__)
    // The block covers r - 3 to r, so r - 3 must still lie above downTo, which is itself outside
    // the search.
    for (; r - 3 > downTo; r -= 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + r - 3));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + r - 3));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(va, vb)));
        // Here the highest differing pixel counts: with same at 0xF0FF the top set bit of the
        // complement is 11, 11 / 4 is 2, and the result is r - 3 + 2.
        if (same != 0xFFFFu) return r - 3 + (31 - __builtin_clz(~same & 0xFFFFu)) / 4;
    }
#endif
    while (r > downTo && a[r] == b[r]) --r;
    return r;
}

// A copy of one line's pixels, to find what a redraw of the line changed.
class LinePixels {
public:
    // Reads the picture as 32-bit pixels. The buffer is shared by all instances, so a second
    // LinePixels built while the first is still needed would overwrite its copy; ChangedLinesPass
    // lets one go before it makes the next.
    LinePixels(const QImage& picture, const QRect& line) : line_(line)
    {
        if (line_.isEmpty()) return;
        static std::vector<uint32_t> store;  // one line at a time, kept between lines
        store.resize(static_cast<std::size_t>(line_.width()) * static_cast<std::size_t>(line_.height()));
        pixels_ = store.data();
        for (int y = 0; y < line_.height(); ++y)
            std::copy_n(reinterpret_cast<const uint32_t*>(picture.constScanLine(line_.top() + y)) + line_.left(),
                        line_.width(), pixels_ + static_cast<std::size_t>(y) * line_.width());
    }
    // The columns of the line whose pixels now differ from the copy, over
    // the line's height; empty when none does.
    QRect Differences(const QImage& picture) const
    {
        // Starts with an impossible range, which each differing row can widen. If the rows differ
        // between columns 80 and 87, the result begins at the line's left + 80 and is 8 wide; with
        // no difference last stays at -1 and the rectangle is empty.
        int first = line_.width(), last = -1;
        for (int y = 0; y < line_.height(); ++y) {
            const uint32_t* now = reinterpret_cast<const uint32_t*>(picture.constScanLine(line_.top() + y)) + line_.left();
            const uint32_t* was = pixels_ + static_cast<std::size_t>(y) * line_.width();
            // Only outside the columns already known to differ.
            first = FirstDifferent(now, was, 0, first);
            last = LastDifferent(now, was, line_.width() - 1, last);
        }
        if (last < first) return QRect();
        return QRect(line_.left() + first, line_.top(), last - first + 1, line_.height());
    }

private:
    QRect line_;
    uint32_t* pixels_ = nullptr;
};

} // namespace

// Redraws just the lines marked as changed (a mark of 0 or more), each by restoring its background
// and composing its row over it.
void Rendering::ChangedLinesPass()
{
    DisplayMemory& m = *links_.mem;
    PaintRow = m.TopRow();
    // One cell more than the visible columns, so that a partly visible column at the right edge is
    // covered: 80 columns of 8 pixels from origin 0 reach to 648.
    const int restoreRight = (visibleCols_ + 1) * cellWidth_ + textOriginX_;
    for (PaintLine = 0; PaintLine < screenRows_; ++PaintLine) {
        // Blinking text looks different when the blink cycle moves on although its row did not
        // change, so such a row is marked in each pass.
        if (m.ValidRow(PaintRow) && HasBlinkCode(m.CntlBuf()[PaintRow])) m.LowerRowChanged(PaintLine, 0);
        if (m.RowChanged()[PaintLine] >= 0) {
            PaintX = -leftCol_ * cellWidth_ + textOriginX_;
            PaintY = PaintLine * cellHeight_ + textOriginY_;
            // Takes out the changed area gathered so far, so that the second call below yields
            // what this line drew; PictureChanged then puts both back together.
            const QRect drawnBefore = TakeChangedPicture();
            const QRect line = QRect(PaintX, PaintY, restoreRight - PaintX, cellHeight_).intersected(sourceDC_.rect());
            const LinePixels before(sourceDC_, line);
            RestoreFromBack(PaintX, PaintY, restoreRight - PaintX, cellHeight_);
            // Tells DrawPieceBackground which area is restored already. It holds for this row
            // alone and is emptied right after, since later drawing has to restore for itself.
            RowRestored = line;
            ComposeRow(true);
            RowRestored = QRect();
            // The line is drawn whole; the window is handed only the part of
            // it that came out different (after a typed character, its cell).
            QRect drawn = TakeChangedPicture();
            // The pixel copy covers just this line, so the comparison is used when the drawing
            // stayed inside it; a larger area is handed on unreduced.
            if (line.contains(drawn)) drawn = before.Differences(sourceDC_);
            PictureChanged(drawnBefore | drawn);
            m.MarkLineUnchanged(PaintLine);
        }
        if (PaintRow == m.LastRow()) {
            // The text ends above the window's bottom: the lines below may still show rows that
            // are gone, so they get the background back.
            if (m.RowChanged()[-2] != 0 && PaintLine < screenRows_ - 1)
                for (int L = PaintLine + 1; L < screenRows_; ++L)
                    RestoreFromBack(textOriginX_, L * cellHeight_ + textOriginY_,
                                    (visibleCols_ + 1) * cellWidth_, cellHeight_);
            return;
        }
        PaintRow = m.NextRow(PaintRow);
    }
}

// ----------------------------------------------------------- row composition

void Rendering::ComposeRow(bool)
{
    // Composes PaintRow at PaintX, PaintY. The enhancement and character-set strings each hold a
    // count byte followed by pairs of code and length. Which of them exist decides the walk, and a
    // row with neither is drawn as a single piece. Masking comes before a walk cuts pieces from
    // RowText, so the hidden text does not reach the drawing.
    DisplayMemory& m = *links_.mem;
    if (!m.ValidRow(PaintRow)) return;
    RowText = m.TextBuf1()[PaintRow];
    RowTextLen = static_cast<int>(RowText.size());
    PaintCol = 1;
    const std::string& cntl = m.CntlBuf()[PaintRow];
    const std::string& shift = m.ShiftBuf()[PaintRow];
    LookupRun(SetRun, shift, 1, 'I');
    LookupRun(EnhRun, cntl, 1, ' ');
    curTextColor_ = termTextColor_;
    PieceVisible = true;
    // The row before may have ended in the line font; DrawPieceText would otherwise draw this
    // row's text with it.
    if (lineFontActive_ != 0) changefont(termFontName_);

    if (cntl.empty() && shift.empty()) {
        PieceText = RowText;
        DrawPieceText();
    } else if (cntl.empty()) {
        SetWalk(shift);
    } else if (shift.empty()) {
        MaskRowText(cntl);
        EnhWalk(cntl);
    } else {
        MaskRowText(cntl);
        CombinedWalk(cntl, shift);
    }
}

// Finds the run that holds the 1-based column c. Pos is the 1-based position of its code in s,
// Start the number of columns before it. With pairs '@' 5 and 'B' 10, column 8 is past the first
// run (8 > 5) and lands in 'B' with Start 5, Len 10, Pos 4.
void Rendering::LookupRun(RunWalk& w, const std::string& s, int c, char none)
{
    w = {none, 0, 0, 0};
    if (s.empty()) return;
    const int len = static_cast<int>(s.size());
    // A single pair covers the whole text, whatever its length byte says.
    if (len == 3) {
        w = {s[1], 2, 0, RowTextLen};
        return;
    }
    for (w.Pos = 2; w.Pos <= len - 1; w.Pos += 2) {
        w.Code = s[w.Pos - 1];
        w.Len = Byte(s, w.Pos + 1);
        if (w.Len == 0) w.Len = RowTextLen - c + 1;
        if (c <= w.Start + w.Len) return;
        w.Start += w.Len;
    }
}

std::string Rendering::MaskedText(const std::string& text, const std::string& cntl)
{
    // MaskRowText works on RowText, so the row in hand is set aside and swapped back afterwards;
    // the caller's row state is left as it was.
    std::string kept;
    kept.swap(RowText);
    RowText = text;
    MaskRowText(cntl);
    std::string shown;
    shown.swap(RowText);
    RowText.swap(kept);
    return shown;
}

// Replaces the text of 'S' runs, and of runs whose code is 97 or more (lower-case letters among
// them), by asterisks up to the last non-blank. Columns keep their places, so the run lengths
// still fit the masked row.
void Rendering::MaskRowText(const std::string& cntl)
{
    const int len = static_cast<int>(cntl.size());
    int done = 0;
    for (int p = 2; p <= len - 1; p += 2) {
        const char k = cntl[p - 1];
        int n = Byte(cntl, p + 1);
        // The last pair takes the rest of the text and its length byte is ignored. The result can
        // be negative when earlier runs already pass the text's end, hence the checks against 0.
        if (p + 2 > len - 1) n = static_cast<int>(RowText.size()) - done;  // the last pair
        if (n > 0 && (k == 'S' || static_cast<unsigned char>(k) >= 97)) {
            std::string seg = done < static_cast<int>(RowText.size()) ? RowText.substr(done, n) : "";
            size_t t = seg.find_last_not_of(' ');
            if (t != std::string::npos) {
                // For "secret" and two blanks in a run of 8, t is 5: six asterisks plus eight
                // blanks are cut back to 8, which leaves the two trailing blanks. An all-blank run
                // stays as it is.
                std::string masked = std::string(t + 1, '*') + std::string(n, ' ');
                masked.resize(n);
                std::string head = RowText.substr(0, std::min<size_t>(done, RowText.size()));
                head.resize(done, ' ');
                std::string tail = done + n < static_cast<int>(RowText.size()) ? RowText.substr(done + n) : "";
                RowText = head + masked + tail;
            }
        }
        done += std::max(n, 0);
    }
}

// Moves to the next pair. A length of 0 is handed on raw, and Start is left alone, because the
// callers work these out differently. On false, Code and Len still belong to the run before.
bool Rendering::StepRunPair(RunWalk& w, const std::string& s)
{
    w.Pos += 2;
    if (w.Pos > static_cast<int>(s.size()) - 1) return false;
    w.Code = s[w.Pos - 1];
    w.Len = Byte(s, w.Pos + 1);
    return true;
}

// Draws with the font and colour in force and paints no background. The guard also keeps substr
// from throwing when PaintCol is well past the text.
void Rendering::DrawRestOfRow()
{
    if (PaintCol > RowTextLen) return;
    PieceText = RowText.substr(PaintCol - 1);
    DrawPieceText();
}

// Pos -1 marks a walk that has ended, which CombinedWalk tests. A zero length is resolved from
// PaintCol, so the caller must have advanced PaintCol past the finished piece first.
void Rendering::NextRunPair(RunWalk& w, const std::string& s, char none)
{
    const int oldStart = w.Start, oldLen = w.Len;
    if (!StepRunPair(w, s)) {
        w = {none, -1, 0, 0};
        return;
    }
    if (w.Len == 0) w.Len = RowTextLen - PaintCol + 1;
    w.Start = oldStart + oldLen;
}

// Cuts the row wherever a run of either string ends, so that each piece has one enhancement and
// one character set. When one string is used up, the other's own walk finishes the row from the
// current column.
void Rendering::CombinedWalk(const std::string& cntl, const std::string& shift)
{
    for (;;) {
        curTextColor_ = termTextColor_;
        PieceVisible = true;
        if (PaintCol > RowTextLen) return;
        if (EnhRun.Pos == -1 && SetRun.Pos == -1) {
            DrawRestOfRow();
            return;
        }
        if (EnhRun.Pos == -1) { SetWalk(shift); return; }
        if (SetRun.Pos == -1) { EnhWalk(cntl); return; }
        // With an enhancement run of 10 and a set run of 4, the first piece is 4 long; the
        // enhancement run keeps 6 and the set walk moves on.
        const int p = std::min(SetRun.Len, EnhRun.Len);
        if (p <= 0) {  // malformed runs: the rest as plain text
            DrawRestOfRow();
            return;
        }
        PieceLen = p;
        DrawPieceBackground();
        if (PieceVisible) {
            ChooseFace();
            PieceText = RowText.substr(PaintCol - 1, p);
            DrawPieceText();
        }
        PaintX += p * cellWidth_;
        PaintCol += p;
        if (SetRun.Len < EnhRun.Len) {
            EnhRun.Start += p;
            EnhRun.Len -= p;
            NextRunPair(SetRun, shift, 'I');
        } else if (EnhRun.Len < SetRun.Len) {
            SetRun.Start += p;
            SetRun.Len -= p;
            NextRunPair(EnhRun, cntl, '@');
        } else {
            // Both runs end at the same column, so both must advance; leaving one behind would
            // give it a length of 0 columns to draw.
            NextRunPair(EnhRun, cntl, '@');
            NextRunPair(SetRun, shift, 'I');
        }
    }
}

// Continues from whatever SetRun, PaintCol and PaintX hold, so it serves both a whole row and the
// tail of a combined one.
void Rendering::SetWalk(const std::string& s)
{
    for (;;) {
        if (SetRun.Len == 0) SetRun.Len = RowTextLen - PaintCol + 1;
        if (SetRun.Len <= 0) break;
        // Runs may reach past the text. Beyond it nothing is drawn but the position still
        // advances; a run that straddles the end is clipped by substr.
        if (PaintCol <= RowTextLen) {
            ChooseFace();
            PieceText = RowText.substr(PaintCol - 1, SetRun.Len);
            DrawPieceText();
        }
        PaintX += SetRun.Len * cellWidth_;
        PaintCol += SetRun.Len;
        if (!StepRunPair(SetRun, s)) break;
    }
    // Text that the runs do not cover is still drawn.
    DrawRestOfRow();
}

void Rendering::EnhWalk(const std::string& s)
{
    for (;;) {
        // Reset for each run, because DrawPieceBackground changes the colour and can hide the
        // piece, and neither may carry over into the next run.
        curTextColor_ = termTextColor_;
        PieceVisible = true;
        if (EnhRun.Len == 0) EnhRun.Len = RowTextLen - PaintCol + 1;
        if (EnhRun.Len <= 0) break;
        PieceLen = EnhRun.Len;
        // The background spans the full run even where the text is shorter, so an inverse or
        // underlined field shows its whole width.
        DrawPieceBackground();
        if (PaintCol <= RowTextLen && PieceVisible) {
            PieceText = RowText.substr(PaintCol - 1, EnhRun.Len);
            DrawPieceText();
        }
        PaintCol += EnhRun.Len;
        PaintX += EnhRun.Len * cellWidth_;
        EnhRun.Start += EnhRun.Len;
        if (!StepRunPair(EnhRun, s)) break;
    }
    DrawRestOfRow();
}

// Code 'O' selects the line font and other codes the terminal font; changefont is called just when
// the other font is active.
void Rendering::ChooseFace()
{
    if (SetRun.Code == 'O') {
        if (lineFontActive_ != 1) changefont(lineFontName_);
    } else if (lineFontActive_ != 0) {
        changefont(termFontName_);
    }
}

// ------------------------------------------------------------ piece drawing

void Rendering::DrawPieceBackground()
{
    const int w = PieceLen * cellWidth_;
    const char code = UpperCode(EnhRun.Code);
    // Nothing has been drawn over the row's background left of the piece's
    // end yet: a piece inside the part just restored is restored already.
    const auto restore = [&] {
        if (!RowRestored.contains(QRect(PaintX, PaintY, w, cellHeight_).intersected(sourceDC_.rect())))
            RestoreFromBack(PaintX, PaintY, w, cellHeight_);
    };
    if (code == '@' || code == ' ' || code == 'S') {
        restore();
        return;
    }
    if (code < 'A' || code > 'O') return;
    // The letter less 64 is a set of bits: 1 blink, 2 inverse, 4 underline, 8 half bright. 'F' is
    // 6, inverse and underlined: a box in the text colour, with characters and underline in the
    // background colour.
    const int bits = code - 64;
    const bool blink = bits & 1, inverse = bits & 2, underline = bits & 4, half = bits & 8;
    const int fg = half ? halfBrightColor_ : termTextColor_;
    int chars;
    if (inverse) {
        drawbox(PaintX, PaintY, w, cellHeight_, fg);
        chars = termBackColor_;
    } else {
        restore();
        chars = fg;
    }
    // Blinking takes away the characters and the underline; the box of an inverse run stays
    // through the cycle.
    const bool shown = !(blink && blinkCycle_ == 1);
    if (underline && shown) drawbox(PaintX, PaintY + cellHeight_ - 2, w, underlineHeight_, chars);
    curTextColor_ = chars;
    if (blink) PieceVisible = shown;
}

// Characters below 32 are drawn from the line font at their code plus 224 (5 becomes 229). With
// the terminal font active the piece is split: "AB", 5, "C" draws "AB", switches font, draws 229
// two cells on, switches back and draws "C" at the third cell. With the line font active on entry,
// the whole piece is drawn in it.
void Rendering::DrawPieceText()
{
    if (PieceText.empty()) return;
    auto mapped = [](std::string s) {
        for (char& ch : s)
            if (static_cast<unsigned char>(ch) < 32) ch = static_cast<char>(static_cast<unsigned char>(ch) + 224);
        return s;
    };
    if (lineFontActive_ == 1) {
        drawtext(mapped(PieceText), PaintX, PaintY, curTextColor_);
        return;
    }
    int x = PaintX;
    std::string rest = PieceText;
    for (;;) {
        size_t stop = std::string::npos;
        for (size_t i = 0; i < rest.size(); ++i) {
            const bool control = static_cast<unsigned char>(rest[i]) < 32;
            if (lineFontActive_ == 0 ? control : !control) { stop = i; break; }
        }
        if (stop == std::string::npos) {
            drawtext(lineFontActive_ == 1 ? mapped(rest) : rest, x, PaintY, curTextColor_);
            return;
        }
        // When the first character already needs the other font, stop is 0 and just the font
        // changes. The next round then gets past that character, which relies on changefont
        // updating lineFontActive_.
        if (stop > 0) {
            std::string part = rest.substr(0, stop);
            drawtext(lineFontActive_ == 1 ? mapped(part) : part, x, PaintY, curTextColor_);
            x += static_cast<int>(stop) * cellWidth_;
            rest = rest.substr(stop);
        }
        changefont(lineFontActive_ == 1 ? termFontName_ : lineFontName_);
    }
}

// ------------------------------------------------------------------- cursor

void Rendering::CursorStep()
{
    // While host input waits and the display is running, the cursor is left as it is; the
    // remembered cell is not updated either, so a later step can still find and erase it.
    if (!links_.hostInput->empty() && links_.keys->DisplayRunning()) return;
    if (Forms().FormOwnsWindow()) return;  // the form owns the window
    const DisplayMemory& m = *links_.mem;
    const int shape = links_.settings->CursorShape();
    if (blinkPhase_) {
        // A cursor that moved or changed shape is first taken off its old cell. In the off phase
        // the old cell is redrawn without a cursor in any case.
        if (cursorDrawnRow_ != m.CurRow() || cursorDrawnCol_ != m.CurCol() || cursorDrawnShape_ != shape)
            DrawCursorCell(cursorDrawnCol_, cursorDrawnRow_, cursorDrawnShape_, false);
        if (shape != 0) DrawCursorCell(m.CurCol(), m.CurRow(), shape, true);
    } else {
        DrawCursorCell(cursorDrawnCol_, cursorDrawnRow_, cursorDrawnShape_, false);
    }
    cursorDrawnRow_ = m.CurRow();
    cursorDrawnCol_ = m.CurCol();
    cursorDrawnShape_ = shape;
}

// Redraws one cell from the row's data, with the cursor if draw is set and as plain text if not.
// It reuses PaintX, RowText and the run walks of the row passes, so it must not run in the middle
// of composing a row.
void Rendering::DrawCursorCell(int col, int line, int shape, bool draw)
{
    const DisplayMemory& m = *links_.mem;
    PieceVisible = true;
    const int x = PaintX = (col - leftCol_) * cellWidth_ + textOriginX_;
    const int y = PaintY = line * cellHeight_ + textOriginY_;
    int r = m.TopRow() + line;
    if (r >= m.MaxRow() + 1) r -= m.MaxRow() + 1;
    // Finds cells on rows outside the used part of the ring. Wrapped with FirstRow 50, LastRow 10
    // and TopRow 95, row 12 is unused while row 97 is in use. Such a cell gets its background and
    // cursor but no character.
    bool notInUse;
    if (m.FirstRow() <= m.LastRow())
        notInUse = r > m.LastRow();
    else
        notInUse = r > m.LastRow() && (m.TopRow() <= m.LastRow() || r < m.TopRow());
    if (notInUse) PieceVisible = false;

    static const std::string kEmpty;
    const bool valid = m.ValidRow(r);
    const std::string& cntl = valid ? m.CntlBuf()[r] : kEmpty;
    RowText = valid ? m.TextBuf1()[r] : kEmpty;
    RowTextLen = static_cast<int>(RowText.size());
    PaintCol = col + 1;
    // Without the masking, the cursor passing over a hidden field would draw its real characters.
    MaskRowText(cntl);
    LookupRun(SetRun, valid ? m.ShiftBuf()[r] : kEmpty, PaintCol, 'I');
    LookupRun(EnhRun, cntl, PaintCol, ' ');
    ChooseFace();

    char code = EnhRun.Code;
    // Past the text a field may still go on, so its run is sought by the stored lengths. With '@'
    // 10 and 'B' 20, a count of 30, a text of 12 and col 15, column 16 falls in 'B' and the cell
    // stays inverse. A zero length ends with the text, which gives a plain cell.
    if (col + 1 > RowTextLen) {
        code = ' ';
        const int len = static_cast<int>(cntl.size());
        if (len > 3 && col + 1 <= Byte(cntl, 1)) {
            int start = 0;
            for (int p = 2; p <= len - 1; p += 2) {
                code = cntl[p - 1];
                const int runLen = Byte(cntl, p + 1);
                if (runLen == 0) { code = ' '; break; }
                if (start + runLen >= col + 1) break;
                start += runLen;
            }
        }
    }
    const char cu = UpperCode(code);
    int bits;
    if (cu == ' ' || cu == '@' || cu == 'S')
        bits = 0;
    else if (cu >= 'A' && cu <= 'O')
        bits = cu - 64;
    else
        bits = -1;  // outside the table: neither cell nor cursor

    if (bits >= 0) {
        const bool blink = bits & 1, inverse = bits & 2, underline = bits & 4, half = bits & 8;
        const int fg = half ? halfBrightColor_ : termTextColor_;
        const bool ulShown = underline && !(blink && blinkCycle_ == 1);
        auto plain = [&] { RestoreFromBack(x, y, cursorBarWidth_, cellHeight_); };
        int chars;
        // Shape 1 keeps the cell's look and adds a bar at its foot; other shapes swap the cell's
        // look, so an inverse cell turns plain under the cursor. On a cell whose underline is
        // showing, shape 1 leaves that line out instead, since a bar there would hardly stand out.
        if (!draw || shape == 1) {
            if (inverse) drawbox(x, y, cursorBarWidth_, cellHeight_, fg); else plain();
            chars = inverse ? termBackColor_ : fg;
            if (!draw) {
                if (ulShown) drawbox(x, y + cellHeight_ - 2, cellWidth_, underlineHeight_, chars);
            } else if (!ulShown) {
                drawbox(x, y + cellHeight_ - 2, cursorBarWidth_, cursorBarHeight_, chars);
            }
        } else if (!inverse) {
            drawbox(x, y, cursorBarWidth_, cellHeight_, fg);
            if (ulShown) drawbox(x, y + cellHeight_ - 2, cellWidth_, underlineHeight_, termBackColor_);
            chars = termBackColor_;
        } else {
            plain();
            if (ulShown) drawbox(x, y + cellHeight_ - 2, cellWidth_, underlineHeight_, fg);
            chars = fg;
        }
        curTextColor_ = chars;
        if (blink && blinkCycle_ == 1) PieceVisible = false;
        if (PieceVisible) {
            PieceText = PaintCol <= RowTextLen ? std::string(1, RowText[PaintCol - 1]) : std::string();
            DrawPieceText();
        }
    }
    // As in DisplayTermScreen, an active selection puts off the copy until the highlight is in.
    if (!links_.selection->SelectActive()) CopyPictureToWindow();
    curTextColor_ = termTextColor_;
}

// ---------------------------------------------------------------- selection

void Rendering::SelectionPhase()
{
    // Column -1 stands for a point left of the first column and 1001 for one right of the last.
    // The early exits are the cases where, with these markers, no cell lies between the two ends.
    const display_needs::Selection& e = *links_.selection;
    const DisplayMemory& m = *links_.mem;
    if (!e.SelectActive()) return;
    auto copyAndDone = [&] { CopyPictureToWindow(); };
    if (e.SelectEndRow() < 0 || e.SelectDirection() == 0) return copyAndDone();
    const int sr = e.SelectStartRow(), er = e.SelectEndRow(), sc = e.SelectStartCol(), ec = e.SelectEndCol();
    const int dir = e.SelectDirection();
    if (sr == er && ((sc == -1 && ec == -1) || (sc == 1001 && ec == 1001))) return copyAndDone();
    if (sr == er && e.SelectHighlight() && sc == ec && sc == m.CurCol()) return copyAndDone();
    if (dir == 1 && er == sr + 1 && sc == 1001 && ec == -1) return copyAndDone();
    if (dir == 1 && sc == 1001 && sr == m.LastRow()) return copyAndDone();
    if (dir == -1 && sr == er + 1 && sc == -1 && ec == 1001) return copyAndDone();
    if (dir == -1 && sc == -1 && sr == m.FirstRow()) return copyAndDone();

    int firstRow, firstCol, lastRow, lastCol;
    // Turns the two ends into an ordered range of real cells; dragging backwards (dir -1) makes
    // the start the lower end. From row 3, column 1001 to row 6, column -1 with 80 visible
    // columns, the range is rows 4 to 5, columns 0 to 79.
    if (dir == 1) {
        if (sc == 1001) { firstRow = sr + 1; firstCol = 0; } else { firstRow = sr; firstCol = sc == -1 ? 0 : sc; }
        if (ec == -1) { lastRow = er - 1; lastCol = visibleCols_ - 1; } else { lastRow = er; lastCol = ec == 1001 ? visibleCols_ - 1 : ec; }
    } else {
        if (sc == -1) { lastRow = sr - 1; lastCol = visibleCols_ - 1; } else { lastRow = sr; lastCol = sc == 1001 ? visibleCols_ - 1 : sc; }
        if (ec == 1001) { firstRow = er + 1; firstCol = 0; } else { firstRow = er; firstCol = ec == -1 ? 0 : ec; }
    }
    const bool wrapped = m.FirstRow() > m.LastRow();
    // A selection over the ring's seam has a first row with a higher number than its last: for 95
    // to 3 a row belongs if it is at least 95 or at most 3. The ordinary test would match no row.
    const bool crossesWrap = wrapped
        && !((firstRow <= m.LastRow() && lastRow <= m.LastRow()) || (firstRow >= m.FirstRow() && lastRow >= m.FirstRow()));
    int r = m.TopRow();
    for (int line = 0; line < screenRows_; ++line) {
        const int y = line * cellHeight_ + textOriginY_;
        const bool selected = crossesWrap ? (r >= firstRow || r <= lastRow) : (r >= firstRow && r <= lastRow);
        if (selected) {
            int c1, c2;
            // Block mode takes the same columns in each row; otherwise just the first and last
            // rows are cut and those between are highlighted across the window.
            if (e.SelectBlockMode() == 1) {
                c1 = firstCol;
                c2 = lastCol;
            } else {
                c1 = r == firstRow ? firstCol : 0;
                c2 = r == lastRow ? lastCol : visibleCols_ - 1;
            }
            if (c2 < c1) std::swap(c1, c2);  // a rectangle drawn leftwards covers the same columns
            const int x = (c1 - leftCol_) * cellWidth_ + textOriginX_;
            const int w = (c2 - c1 + 1) * cellWidth_;
            // Clipped to the picture, because the loop below writes to the pixels directly and a
            // column scrolled out of view would give a negative x.
            const QRect area = QRect(x, y, w, cellHeight_).intersected(sourceDC_.rect());
            PictureChanged(area);
            for (int yy = area.top(); yy <= area.bottom(); ++yy) {
                uint32_t* px = reinterpret_cast<uint32_t*>(sourceDC_.scanLine(yy));
                // Inverts the three colour components and keeps the pixel opaque: white 0xFFFFFFFF
                // becomes black 0xFF000000.
                for (int xx = area.left(); xx <= area.right(); ++xx) px[xx] = 0xFF000000u | (~px[xx] & 0x00FFFFFFu);
            }
        }
        if (r == m.LastRow()) break;
        r = m.NextRow(r);
    }
    copyAndDone();
}

// ------------------------------------------------ cursor panel and scroll bar

void Rendering::CursorPanelAndVScroll()
{
    const DisplayMemory& m = *links_.mem;
    if (Forms().FormOwnsWindow()) {
        cursorPosition_.Caption.clear();
        return;
    }
    // The top row's 1-based place counted from FirstRow around the ring: with FirstRow 95, MaxRow
    // 99 and TopRow 2 it is 99 - 95 + 2 + 2 = 8, for rows 95 to 99, 0, 1 and 2.
    int n = m.TopRow() >= m.FirstRow() ? m.TopRow() - m.FirstRow() + 1 : m.MaxRow() - m.FirstRow() + m.TopRow() + 2;
    n = std::min(n, m.MaxRow() + 1);
    cursorLineNumber_ = n + m.CurRow();
    cursorPosition_.Caption = Str(cursorLineNumber_) + "," + Str(m.CurCol() + 1);

    // The bar counts lines from 0. When the cursor's line is beyond the bar's maximum, the maximum
    // is raised before the value is set, so the value fits the range.
    const int v = cursorLineNumber_ - 1;
    if (v > termVScroll_.Max) {
        vScrollValue_ = termVScroll_.Value;
        termVScroll_.Max = v;
        ChangeVScrollValue(v, true, true);
        return;
    }
    ChangeVScrollValue(v, true, true);
    // The distance from the first to the last used row: FirstRow 95, LastRow 10 and MaxRow 99 give
    // 99 - 95 + 10 + 1 = 15 for 16 rows. At least 1 is kept, so the bar has a range even with a
    // single row.
    int span = m.FirstRow() <= m.LastRow() ? m.LastRow() - m.FirstRow() : m.MaxRow() - m.FirstRow() + m.LastRow() + 1;
    span = std::max(span, 1);
    if (v < span && termVScroll_.Max != span) {
        // When the range shrinks below the bar's value, the value is lowered before the maximum.
        if (termVScroll_.Value > span) {
            vScrollValue_ = span;
            termVScroll_.Value = span;
            termVScroll_.Max = span;
        } else {
            vScrollValue_ = termVScroll_.Value;
            termVScroll_.Max = span;
        }
    }
    // The cursor may stand below the last used row; the range then reaches down to the cursor's
    // line.
    if (v > span && termVScroll_.Max != v) {
        vScrollValue_ = termVScroll_.Value;
        termVScroll_.Max = v;
    }
}

} // namespace mv
