#pragma once
// Display memory: the ring of rows with their attribute runs, the cursor rows
// and text insertion.
//
// Ring indexing
//   Ring rows are 0 .. MaxRow (MaxRow = options.memoryRows - 1, 14999 in the
//   program). Every row array also has element MaxRow + 1, which is never a
//   ring row. The successor of r is r + 1, and 0 after MaxRow (NextRow); the
//   predecessor is r - 1, and MaxRow before 0 (PrevRow). The ring is wrapped
//   when FirstRow > LastRow: rows in use are then FirstRow..MaxRow followed by
//   0..LastRow. Rows enter the ring only by appending (AppendRow); once the
//   ring is full each appended row gives up the oldest one. The window shows
//   ScreenRows (the rendering's) rows from TopRow; window line L is ring row
//   TopRow + L taken along the ring (RowOfLine).
//   TextBufLen has an element -1 (always 0, what a cleared row receives) and
//   RowChanged runs from -3: both are OffsetArray, so TextBufLen[-1] and
//   RowChanged[-1] index as written; an index outside the range never touches
//   memory (reads give 0, writes go to a scratch cell).
//
// Run strings (CntlBuf, FormBuf, ShiftBuf rows)
//   "" = no runs. Otherwise 1 + 2n bytes: byte 0 is the count (sum of all run
//   lengths = the column where the last run begins), then n pairs (code byte,
//   length byte). Runs follow each other from column 0; the last run has
//   length 0 and reaches to the end of the row, every other run is >= 1 long.
//   CntlBuf codes: '@' normal, 'A'..'O' = 64 + blink 1 | inverse 2 |
//   underline 4 | half-bright 8, 'a'..'o' and 'S' (given with the s
//   modifier), ' ' columns before a row's first enhancement.
//   FormBuf codes: '[' field, '{' field skipped by field moves, ']' protected,
//   ' ' protected. ShiftBuf codes: 'I' base set, 'O' line drawing, 'A' other
//   alternate set, ' ' base. Pure helpers live in DisplayMemoryRuns.h.
//
// The pending cursor row
//   A procedure that changes CurRow or TopRow calls SetNewCurRow(), which
//   sets CursorPastEnd; the cursor's ring row is then pending in
//   AbsCurRow (-1 = none) and CurMemRow is stale. Before writing into the
//   cursor row, call ResolvePendingCurRow() (appends rows up to the pending
//   row when CursorPastEnd). Procedures that only need an existing row call
//   ResolveExistingCurRow(), which does nothing and returns false while
//   CursorPastEnd is set.
//
// Text insertion: UpdateTextBuf(text) inserts the text at the cursor. Insert
// mode is the keyboard's (Keyboard); the window's lines,
// columns and LeftCol are the rendering's. The change marks are sized by ResizeRowChanged (the
// painter calls it when the window's line count changes).

#include "display/DisplayMemoryRuns.h"
#include "display/DisplayNeeds.h"
#include "display/RowArena.h"
#include "forms_inline/FormsInlineNeeds.h"
#include "host/Effects.h"
#include "host/HostNeeds.h"
#include "settings/SettingsNeeds.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

class Platform;
class Rendering;

// The rows of one of display memory's buffers, 0 .. MaxRow + 1.
using RowBuffer = std::vector<std::string, RowAllocator<std::string>>;

// A vector whose first index is Lo (negative allowed). Out-of-range indexes
// never touch memory: reads give a default value, writes land in a scratch cell.
template <typename T, int Lo>
class OffsetArray {
public:
    void resize(int hi, T fill = T()) { v_.assign(static_cast<size_t>(hi - Lo + 1), fill); }
    int lo() const { return Lo; }
    int hi() const { return Lo + static_cast<int>(v_.size()) - 1; }
    bool inRange(int i) const { return i >= Lo && i <= hi(); }
    T& operator[](int i)
    {
        if (!inRange(i)) { scratch_ = T(); return scratch_; }
        return v_[static_cast<size_t>(i - Lo)];
    }
    T operator[](int i) const { return inRange(i) ? v_[static_cast<size_t>(i - Lo)] : T(); }
    void fill(T value) { for (auto& x : v_) x = value; }

private:
    std::vector<T> v_;
    T scratch_{};
};

class DisplayMemory {
public:
    // The main window's load puts this subsystem's working state to its
    // start values (its own fields only; see the table in MainWindowLoad.cpp).
    void ResetWorkingState();
    // The load's defaults of this subsystem's own state.
    void LoadDefaults(int memoryRows);
    // The load's last word on the memory lock: off, nothing else changed.
    void ClearMemoryLock() { memoryLock_ = false; }
    // memoryRows: the rows the memory holds (the program's option; at least 2).
    DisplayMemory(Platform& platform, int memoryRows);
    // What display memory uses of the others, handed over once all are made.
    struct Links {
        Rendering* render = nullptr;
        HostStream* host = nullptr;  // the straps and the SO character set
        Keyboard* keys = nullptr;
        FunctionKeys* fkeys = nullptr;
        display_needs::Selection* selection = nullptr;
        display_needs::TabStops* tabs = nullptr;
        display_needs::LogAndRecord* output = nullptr;
        display_needs::ProgramFiles* files = nullptr;
        Comm* line = nullptr;
        Settings* charSet = nullptr;
        Outbox* outbox = nullptr;  // the core's effects (the record's end)
    };
    void Connect(const Links& links);

    // ---- The ring and the cursor rows (read-only outside display memory) ---
    int MaxRow() const { return maxRow_; }  // last ring row (memoryRows - 1)
    const RowBuffer& TextBuf1() const { return textBuf1_; }  // characters, 0 .. MaxRow + 1
    const RowBuffer& CntlBuf() const { return cntlBuf_; }    // enhancement runs
    const RowBuffer& FormBuf() const { return formBuf_; }    // format-mode field runs
    const RowBuffer& ShiftBuf() const { return shiftBuf_; }  // character-set runs
    // Start-of-input column, -1 .. MaxRow + 1 ([-1] is 0).
    const OffsetArray<int, -1>& TextBufLen() const { return textBufLen_; }

    int FirstRow() const { return firstRow_; }        // oldest row in use
    int LastRow() const { return lastRow_; }          // newest row in use
    int TopRow() const { return topRow_; }            // ring row on window line 0
    int CurRow() const { return curRow_; }            // cursor's window line
    int CurCol() const { return curCol_; }            // cursor's column, 0-based
    int CurMemRow() const { return curMemRow_; }      // cursor's ring row while none is pending
    int AbsCurRow() const { return absCurRow_; }      // pending cursor row, -1 = none
    bool CursorPastEnd() const { return cursorPastEnd_; }  // pending row lies beyond LastRow
    int MaxDisplayWidth() const { return maxDisplayWidth_; }  // line width: 80, 132 or 200
    int LeftMargin() const { return leftMargin_; }
    int RightMargin() const { return rightMargin_; }

    // ---- Change marks: what the next paint redraws -----------------------
    // Element L >= 0: first changed column of window line L, -1 = unchanged.
    // [-1] repaint all, [-2] blank lines below the newest row, [-3] refill
    // the background (any value but 0 asks). Written only through the
    // operations below; the painter reads them and resets them.
    const OffsetArray<int, -3>& RowChanged() const { return rowChanged_; }
    bool ScreenChanged() const { return screenChanged_; }
    void MarkScreenChanged() { screenChanged_ = true; }
    void MarkAllRowsChanged() { rowChanged_[-1] = -1; }
    void MarkBlankBelowLastRow() { rowChanged_[-2] = -1; }
    void MarkBackgroundChanged() { rowChanged_[-3] = -1; }
    // Unless already 0..col, line's element = col.
    void LowerRowChanged(int line, int col)
    {
        if (line < 0 || !rowChanged_.inRange(line)) return;
        int& v = rowChanged_[line];
        if (!(v >= 0 && v <= col)) v = col;
    }
    // The cursor line's mark before an enhancement is stored at the cursor:
    // no further right than the row's last character, then lowered to the
    // cursor column.
    void MarkEnhancementAtCursor()
    {
        const int t = static_cast<int>(textBuf1_[curMemRow_].size());
        int& rc = rowChanged_[curRow_];
        if (rc > t) rc = t - 1 < 0 ? 0 : t - 1;
        if (!(rc >= 0 && rc <= curCol_)) rc = curCol_;
    }
    // The painter's side: a line drawn, the whole-screen marks and the
    // screen's mark taken back after a paint.
    void MarkLineUnchanged(int line) { rowChanged_[line] = -1; }
    void ClearScreenMarks()
    {
        rowChanged_[-3] = 0;
        rowChanged_[-2] = 0;
        rowChanged_[-1] = 0;
    }
    void ClearScreenChanged() { screenChanged_ = false; }

    // ---- Memory lock ---------------------------------------------------
    bool MemoryLock() const { return memoryLock_; }
    int LockedRowMax() const { return lockedRowMax_; }  // last locked window line
    const std::array<std::string, 24>& LockTextBuf() const { return lockTextBuf_; }
    int MemLockScrollRows() const { return memLockScrollRows_; }  // rows actually moved by ScrollMemLock

    // ---- Text insertion ------------------------------------------------
    // The row text's length as UpdateTextBuf last loaded it (read by SO and SI).
    int LoadedRowLength() const { return loadedRowLength_; }

    // ---- Record capture (state shared with the host side) --------------------
    // Raw text of the current chunk for the capture files.
    const std::string& RecordText() const { return recordText_; }
    // The host's filter starts the chunk's capture text: emptied, then
    // filled by the caller as it filters the chunk.
    std::string& BeginRecordText()
    {
        recordText_.clear();
        return recordText_;
    }
    // A new capture starts: no raw text waits to be cut into lines.
    void ClearRecordLines()
    {
        recordLineBuffer_.clear();
        recordPartialLine_.clear();
    }

    // ---- Moving the cursor and the window (keys and host) ------------------
    // A change of CurRow or TopRow is followed by SetNewCurRow (or
    // MoveCursorToLine, which does both): the cursor's ring row is then
    // pending until ResolvePendingCurRow or ResolveExistingCurRow settles it.
    void SetCurCol(int col) { curCol_ = col; }
    void SetCurRow(int line) { curRow_ = line; }
    void SetTopRow(int row) { topRow_ = row; }
    void MoveCursorToLine(int line);     // CurRow = line, then the pending-row rule
    // The cursor onto ring row row (which exists), nothing pending.
    void SetCurMemRow(int row);
    // The cursor's pending ring row without the rows past the end being
    // appended yet (the cursor row rule of a host or key move).
    void SetPendingCurRow(int row, bool pastEnd);
    // The cursor row padded with blanks through the cursor column (at most
    // the line width), its repaint marked from the cursor.
    void PadCursorRow();

    // ---- Row contents shared with the keys ---------------------------------
    // Rows r of the four row arrays emptied; TextBufLen kept.
    void ClearRowText(int r);
    void SetTextBufLen(int r, int col) { textBufLen_[r] = col; }
    void SetRowText(int r, std::string text);
    // Row src's contents moved to row dst (src keeps dst's old contents).
    void MoveRowContents(int dst, int src);
    // The runs' upkeep of a character deleted at the cursor column of row r
    // (DelEnhChar on each of its non-empty run strings).
    void DelEnhCharInRow(int r);
    // Row row deleted: the rows after it move up, memory loses its newest
    // row and the cursor row follows. False when row was the newest row
    // (it is only emptied, its line marked for repaint).
    bool DeleteRow(int row);
    // A blank row inserted at row (the rows from it move down; when memory
    // is full and its oldest row shown, the newest is given up); the cursor
    // goes to its left margin, its row pending at row.
    void InsertRowAt(int row);
    // The newest row given up (it is emptied); LastRow steps back.
    void DropLastRow();
    // A row appended after LastRow (the oldest given up when the ring is
    // full); returns it, emptied.
    int AppendRowAfterLast();
    // Window and cursor back to the start of a fresh memory (the load step).
    void ResetCursorAndRing();

    // ---- Ring helpers ---------------------------------------------------
    int NextRow(int r) const { return r >= maxRow_ ? 0 : r + 1; }
    int PrevRow(int r) const { return r <= 0 ? maxRow_ : r - 1; }
    int RowAfter(int r, int n) const;    // r moved n rows along the ring (n may be negative)
    bool RingWrapped() const { return firstRow_ > lastRow_; }
    int RowsInUse() const;               // rows held from FirstRow to LastRow
    bool ValidRow(int r) const { return r >= 0 && r <= maxRow_; }
    int RowOfLine(int line) const { return RowAfter(topRow_, line); }
    void ClearRow(int r);                // all five arrays of row r emptied
    void ClearRowsInUse();               // ClearRow for FirstRow to LastRow (every row once the ring has wrapped)
    void AppendRow();                    // CurMemRow to its successor, oldest given up when full, row cleared; caller sets LastRow
    // The shared rule: appends rows up to a pending row past the end.
    void ResolvePendingCurRow()
    {
        if (absCurRow_ >= 0 || cursorPastEnd_) ResolvePendingRow();
    }
    bool ResolveExistingCurRow();        // false (and nothing done) while CursorPastEnd
    void ResizeRowChanged(int lines);    // entries for window lines 0 .. lines-1 (at least 101)
    void CreateBuffers();                // arrays re-created for MaxRow, all contents lost

    // ---- Ring and cursor rows -------------------------------------------
    void InitDisplayBuf();
    void ResetBufferWidths();
    // The pending cursor row of TopRow + CurRow; sets and returns CursorPastEnd.
    bool SetNewCurRow()
    {
        absCurRow_ = topRow_ + curRow_;
        if (firstRow_ <= lastRow_ || topRow_ <= lastRow_) {
            cursorPastEnd_ = absCurRow_ > lastRow_;
        } else if (absCurRow_ <= maxRow_) {
            cursorPastEnd_ = false;
        } else {
            absCurRow_ -= maxRow_ + 1;
            cursorPastEnd_ = absCurRow_ > lastRow_;
        }
        return cursorPastEnd_;
    }
    // Memory holds rows 0 .. rows (a form drawn in the terminal window):
    // rows past it emptied and given up, missing ones added empty.
    void FitRowsToForm(int rows);
    void SetRelCurRow(int OldRowsInTerm);

    // ---- Run-string editors ---------------------------------------------
    void ModCntlBuf(const std::string& enhChar, int CurrentColumn);
    void ModCntlBuf(char enhChar, int CurrentColumn)
    {
        if (!ValidRow(curMemRow_) || CurrentColumn < 0 || CurrentColumn > 255) return;
        const size_t r = static_cast<size_t>(curMemRow_);
        // A row with no closed character-set run has no set end to stop
        // at: the plain edit, as SetEnhancement makes it.
        if (shiftBuf_[r].size() <= 3) runs::SetCode(cntlBuf_[r], enhChar, CurrentColumn);
        else runs::SetEnhancement(cntlBuf_[r], enhChar, CurrentColumn, shiftBuf_[r]);
    }
    void UpdateFormBuf(const std::string& FormChar);
    std::string DelEnhChar(std::string& EnhanceString, int RowNum);
    std::string DelEnhLine(std::string& EnhanceString, int RowNum);

    // ---- Scrolling and memory lock ----------------------------------------
    void ScrollTermDown(int ScrollChange);
    void ScrollTermUp(int ScrollChange);
    void MemLock(const std::string& NewMemLockMode);
    void ScrollMemLock();
    // The unlocked rows moved rows rows toward newer (dir 1) or older (-1)
    // rows: MemLockScrollDir and MemLockScrollRows, then ScrollMemLock.
    void ScrollMemLock(int dir, int rows)
    {
        memLockScrollDir_ = dir;
        memLockScrollRows_ = rows;
        ScrollMemLock();
    }
    // The lock's flag alone (MemLock carries out a change of it).
    void SetMemoryLock(bool on) { memoryLock_ = on; }

    // ---- Line width and margins -------------------------------------------
    // The line width (80, 132 or 200); the rows' widths follow through
    // ResetBufferWidths.
    void SetDisplayWidth(int columns) { maxDisplayWidth_ = columns; }
    void SetMargins(int left, int right)
    {
        leftMargin_ = left;
        rightMargin_ = right;
    }
    // The left margin at the cursor column (left of the right margin), the
    // right margin at it (right of the left margin, within the line), and
    // both margins back to the line's ends.
    void SetLeftMarginAtCursor() { leftMargin_ = curCol_ < rightMargin_ ? curCol_ : rightMargin_ - 1; }
    void SetRightMarginAtCursor()
    {
        rightMargin_ = curCol_ > leftMargin_ ? curCol_ : leftMargin_ + 1;
        if (rightMargin_ > maxDisplayWidth_ - 1) rightMargin_ = maxDisplayWidth_ - 1;
    }
    void ClearMargins() { SetMargins(0, maxDisplayWidth_ - 1); }

    // ---- Clearing ---------------------------------------------------------
    void ExecEscJ();
    void ClearLine_Click();
    void ClearDisplay_Click();
    void ClearDisplay2_Click();
    void ClearLine2_Click();

    // ---- Dump ---------------------------------------------------------------
    // Rows StartRow..EndRow (EndRow -1 = StartRow) written to temp/TxtBufs.txt
    // and opened in the desktop's viewer when destination is 2 or 3. One
    // viewer at most is started for the file within DumpViewerInterval
    // seconds: a later dump in that time only rewrites the file.
    void DisplayTextBuffers(int StartRow, int EndRow = -1, int destination = 2);
    static constexpr double DumpViewerInterval = 5.0;
    // The dump's text (CR LF line ends), as the file holds it.
    std::string DumpTextBuffers(int StartRow, int EndRow = -1) const;
    static std::string ReadableRuns(const std::string& runs);  // "Null" or count, code, length...

    // ---- Text insertion -----------------------------------------------------
    // Inserts text from the host (displayable characters and the controls that
    // act on display memory) at the cursor. Text that a DC1 handed to the host
    // side left unprocessed waits and goes first; a call with no text
    // processes only that. A call made while one runs (events let run by a
    // reply) appends its text for the running call.
    void UpdateTextBuf(std::string_view text = {});
    // True while text left by a DC1 waits for the next UpdateTextBuf.
    bool TextWaiting() const { return !textChunk_.empty(); }
    // Text without control characters written over the cursor row when it
    // ends before the cursor runs out of room (overwrite mode, no format
    // mode, no armed extended character, no text waiting): the same result
    // as UpdateTextBuf(text).
    // False, with nothing written, in every other case.
    bool OverwriteText(std::string_view text);
    // The line advance of insertion: the caller has stored its row; the new
    // cursor row's text is loaded into the working copy.
    void AdvanceLine();

    // ---- Record capture and the host's DC1 (the host-dialogue side) ----------
    // Record capture: true when the (remaining) waiting text is to be displayed.
    bool RecordCapture();
    // The record's terminator has been met: record mode ends (at once, or
    // as the core's effect once its pass has returned).
    void EndRecordMode();
    // Who acts on a DC1 met in the inserted text (the reply gate of the host
    // side), and what the insertion does after it. Display memory itself
    // only records the start-of-input column before handing the DC1 over;
    // it never transmits.
    enum class AfterDC1 : std::uint8_t {
        GoOn,    // the text after the DC1 follows
        Return,  // its reply sent a DC2: UpdateTextBuf returns at once
        // A step of the DC1 waits for the end of the receive pass (a function
        // key held back for the host): the insertion ends as at the end of
        // its text, and the text after the DC1 waits for the next call.
        End,
    };
    void SetHostDC1Handler(std::function<AfterDC1()> handler) { hostDC1_ = std::move(handler); }

private:
    std::string textChunk_;  // the text UpdateTextBuf is inserting, or that a DC1 left waiting
    std::function<AfterDC1()> hostDC1_;
    // The DC1's own step here: the newest row's start-of-input column.
    void MarkStartOfInput();

    friend struct DisplayMemoryTestAccess;  // test fixtures that build ring states directly

    int maxRow_ = 14999;
    int maxDisplayWidth_ = 80;
    int leftMargin_ = 0;
    int rightMargin_ = 79;

    bool memoryLock_ = false;
    int lockedRowMax_ = 0;
    std::array<std::string, 24> lockTextBuf_;
    std::array<std::string, 24> lockCntlBuf_;
    std::array<std::string, 24> lockShiftBuf_;
    std::array<std::string, 24> lockFormBuf_;
    std::array<int, 24> lockTextBufLen_{};
    int memLockScrollRows_ = 0;  // rows asked for / actually moved by ScrollMemLock
    int memLockScrollDir_ = 1;   // 1 toward newer rows, -1 toward older rows
    int memLockOldTopRow_ = 0;

    int loadedRowLength_ = 0;

    std::string recordText_;
    std::string recordLineBuffer_;   // raw text not yet cut into lines
    std::string recordPartialLine_;  // text after the last CR, waiting for its CR
    void WriteRecordLines(const std::string& text);
    void TakeRecordText();

    double dumpViewerStarted_ = 0;
    bool dumpViewerStartedOnce_ = false;

    OffsetArray<int, -3> rowChanged_;
    bool screenChanged_ = false;
    std::unique_ptr<RowArena> rowArena_;  // the four vectors' storage; outlives them
    RowBuffer textBuf1_;
    RowBuffer cntlBuf_;
    RowBuffer formBuf_;
    RowBuffer shiftBuf_;
    OffsetArray<int, -1> textBufLen_;
    int firstRow_ = 0;
    int lastRow_ = 0;
    int topRow_ = 0;
    int curRow_ = 0;
    int curCol_ = 0;
    int curMemRow_ = 0;
    int absCurRow_ = -1;
    bool cursorPastEnd_ = false;

    Platform& platform_;
    Links links_;  // the collaborators, as Connect hands them over

    // Working state of one UpdateTextBuf call.
    bool inUpdate_ = false;  // UpdateTextBuf is running (it is never entered twice)
    std::string rowText_;
    int room_ = 0;
    runs::Pos cntlPos_, shiftPos_, formPos_;
    // The run positions are found only when an edit needs them: each is the
    // run holding its column below, which LocateRuns sets to CurCol, moving
    // forward raises and a backspace lowers (the same run the step-by-step
    // upkeep reaches).
    int cntlCol_ = 0, shiftCol_ = 0, formCol_ = 0;
    bool formKept_ = false;  // FormBuf's position is kept (not in format mode)
    std::string runBuf_;     // the text run being written (storage reused)
    bool rowStored_ = false; // TextBuf1's cursor row was stored from rowText_ and nothing has changed since
    void FindRunPositions();
    void ResolvePendingRow();

    void ComputeRoom();
    // The columns insertion may fill from column col before it wraps.
    int RoomAt(int col) const;
    // After an insertion: the window repaints, and scrolls back to show a
    // cursor left of its first column.
    void ShowInsertionChanges();
    // The margins as insertion uses them: within the row, whatever was stored.
    int LeftMarginCol() const { return std::clamp(leftMargin_, 0, std::max(0, maxDisplayWidth_ - 1)); }
    int RightMarginCol() const { return std::clamp(rightMargin_, 0, std::max(0, maxDisplayWidth_ - 1)); }
    void LoadRow();
    void StoreRow();
    void LocateRuns();
    void FollowRuns();
    void StepBackRuns();
    void AdjustRunsForInsert(int k);
    void SetCharSet(char x);
    // False when format mode finds no field for the rest of the run.
    bool WriteRun(std::string_view run);
    bool PlaceInFieldAtCursor();   // false: no unprotected field anywhere
    bool MoveToNextField(int r, int c);
    void ScrollUnderLockOneRow();
    void CopyRow(int dst, int src);
    // Rows 0..L of the window kept aside while memory moves under them (blank
    // rows appended where memory ends inside them), then put back from TopRow.
    void SaveLockedRows(int L);
    void RestoreLockedRows(int L);
    // Each row array beside the array that keeps the locked rows' copies.
    struct LockedCopy {
        RowBuffer DisplayMemory::*rows;
        std::array<std::string, 24> DisplayMemory::*kept;
    };
    static const std::array<LockedCopy, 4> kLockedCopies;
    void LogRow(int r);
    void EscLog(const std::string& text, bool lineEnd);

    // The steps of UpdateTextBuf (DisplayMemory_insert.cpp).
    struct InsertPass {
        size_t pos = 0;        // the next unprocessed byte of textChunk_
        bool restart = false;  // a new round starts from the cursor at pos
        AfterDC1 stop = AfterDC1::GoOn;  // a DC1 ended the call (Return, End)
    };
    bool StartInsertRound();
    void InsertRuns(InsertPass& pass);
    void ApplyControl(char ctl, InsertPass& pass);
    void InsertCarriageReturn();
    void InsertLineFeed();
    void InsertBackspace();
    void InsertTab();
    void InsertDC1(InsertPass& pass);
};

} // namespace mv
