// Display memory: insertion of received text at the cursor (UpdateTextBuf),
// the run positions it keeps for the cursor row, and the line advance.
#include "display/DisplayMemory.h"

#include "display/DisplayMemoryRuns.h"
#include "display/Rendering.h"
#include "comm/Comm.h"
#include "host/HostStream.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace mv {

namespace {

constexpr char kBS = 8, kTAB = 9, kLF = 10, kCR = 13, kSO = 14, kSI = 15, kDC1 = 17;

// The control characters that end a run of text.
constexpr std::array<bool, 256> MakeStops()
{
    std::array<bool, 256> t{};
    for (int c : {kBS, kTAB, kLF, kCR, kSO, kSI, kDC1}) t[static_cast<size_t>(c)] = true;
    return t;
}
constexpr std::array<bool, 256> kStops = MakeStops();

size_t FindStop(const std::string& s, size_t from)
{
    const char* p = s.data();
    const size_t n = s.size();
    for (size_t i = from; i < n; ++i)
        if (kStops[static_cast<unsigned char>(p[i])]) return i;
    return std::string::npos;
}

bool Unprotected(char code) { return code == '[' || code == '{'; }

// The columns from c to the end of the field of a row's FormBuf that holds
// column c ("[" or "{"); 0 when none holds it.
int FieldRoomAt(const std::string& form, int c, int width)
{
    if (form.empty()) return 0;
    const std::vector<runs::Run> v = runs::Decode(form);
    if (c == 0) {
        if (!v.empty() && Unprotected(v[0].code)) return v[0].len == 0 ? width : v[0].len;
        return 0;
    }
    if (v.size() == 1) {
        // One open field: the rest of the line.
        return Unprotected(v[0].code) ? width - c : 0;
    }
    int start = 0;
    for (const runs::Run& run : v) {
        const bool holds = run.len == 0 ? c >= start : (c >= start && c < start + run.len);
        if (holds) return Unprotected(run.code) ? (run.len == 0 ? width : start + run.len) - c : 0;
        start += run.len;
    }
    return 0;
}

// dst becomes a copy of n bytes at src (src never lies within dst); the
// storage already held is reused.
void CopyBytes(std::string& dst, const char* src, size_t n)
{
    dst.clear();
    dst.append(src, n);
}

} // namespace

// ---------------------------------------------------------------- working copy

void DisplayMemory::LoadRow()
{
    if (!ValidRow(curMemRow_)) curMemRow_ = std::clamp(curMemRow_, 0, maxRow_);
    const std::string& src = textBuf1_[static_cast<size_t>(curMemRow_)];
    CopyBytes(rowText_, src.data(), src.size());
    loadedRowLength_ = static_cast<int>(rowText_.size());
    rowStored_ = false;
}

void DisplayMemory::StoreRow()
{
    if (!ValidRow(curMemRow_)) return;
    std::string& dst = textBuf1_[static_cast<size_t>(curMemRow_)];
    const size_t n = std::min(rowText_.size(), static_cast<size_t>(std::max(0, maxDisplayWidth_)));
    CopyBytes(dst, rowText_.data(), n);
    rowStored_ = true;
}


// Only this file asks for it; inline in the direct write's check.
inline int DisplayMemory::RoomAt(int col) const
{
    const int rm = RightMarginCol();
    return (!links_.host->StrapC() && col <= rm) ? rm - col + 1 : maxDisplayWidth_ - col;
}

void DisplayMemory::ComputeRoom() { room_ = RoomAt(curCol_); }

inline void DisplayMemory::ShowInsertionChanges()
{
    screenChanged_ = true;
    Rendering& rd = *links_.render;
    if (curCol_ < rd.LeftCol()) {
        rd.SetLeftCol(curCol_);
        rd.ChangeHScrollValue(curCol_, true, false);
        rowChanged_[-1] = -1;
    }
}

// ---------------------------------------------------------------- run positions

inline void DisplayMemory::LocateRuns()
{
    cntlCol_ = shiftCol_ = formCol_ = curCol_;
    formKept_ = !links_.fkeys->FormatMode();
}

void DisplayMemory::FollowRuns()
{
    cntlCol_ = std::max(cntlCol_, curCol_);
    shiftCol_ = std::max(shiftCol_, curCol_);
    if (!links_.fkeys->FormatMode()) formCol_ = std::max(formCol_, curCol_);
}

void DisplayMemory::StepBackRuns()
{
    shiftCol_ = std::min(shiftCol_, curCol_);
    cntlCol_ = std::min(cntlCol_, curCol_);
    // The field run too: a character inserted after a backspace belongs to
    // the field it lands in, as it does when it comes in a later reception.
    if (!links_.fkeys->FormatMode()) formCol_ = std::min(formCol_, curCol_);
}

void DisplayMemory::FindRunPositions()
{
    const size_t r = static_cast<size_t>(curMemRow_);
    cntlPos_ = runs::Locate(cntlBuf_[r], cntlCol_);
    shiftPos_ = runs::Locate(shiftBuf_[r], shiftCol_);
    formPos_ = formKept_ ? runs::Locate(formBuf_[r], formCol_) : runs::Pos{};
}

void DisplayMemory::AdjustRunsForInsert(int k)
{
    if (links_.fkeys->FormatMode()) return;
    const size_t r = static_cast<size_t>(curMemRow_);
    const bool strapC = links_.host->StrapC();
    const int rm = RightMarginCol();
    FindRunPositions();
    // The edits change the strings, so each position is found anew afterwards.
    const int width = maxDisplayWidth_;
    for (const auto& [runs, pos] : {std::pair{&shiftBuf_[r], &shiftPos_}, std::pair{&cntlBuf_[r], &cntlPos_},
                                    std::pair{&formBuf_[r], &formPos_}}) {
        if (pos->index == 0) continue;
        runs::AdjustForInsert(*runs, *pos, curCol_, k, rm, strapC);
        // What the insertion pushed past the row's end is gone, however
        // many characters came at once.
        runs::DropPastWidth(*runs, width);
    }
    LocateRuns();
}

void DisplayMemory::SetCharSet(char x)
{
    const size_t r = static_cast<size_t>(curMemRow_);
    if (curCol_ < 0 || curCol_ > 255) return;
    FindRunPositions();
    runs::SetCharSet(shiftBuf_[r], shiftPos_, x, curCol_, cntlBuf_[r], cntlPos_);
    shiftCol_ = curCol_;  // the position SetCharSet returns: the run holding CurCol
}

// ---------------------------------------------------------------- the line advance

void DisplayMemory::LogRow(int r)
{
    if (!ValidRow(r)) return;
    links_.output->WriteLogLine(textBuf1_[static_cast<size_t>(r)]);
}

void DisplayMemory::ScrollUnderLockOneRow()
{
    const int L = std::clamp(lockedRowMax_, 0, 23);
    SaveLockedRows(L);
    CopyRow(topRow_, RowAfter(topRow_, L + 1));
    topRow_ = NextRow(topRow_);
    RestoreLockedRows(L);
    for (int j = L + 1; j < links_.render->ScreenRows(); ++j) rowChanged_[j] = 0;
}

void DisplayMemory::AdvanceLine()
{
    // Rows held before this advance: counted after it, the line that fills
    // the window would never reach the bottom log.
    const int heldBefore = RowsInUse();
    if (curMemRow_ == lastRow_) {
        lastRow_ = NextRow(lastRow_);
        curMemRow_ = lastRow_;
        ClearRow(curMemRow_);
    } else {
        curMemRow_ = NextRow(curMemRow_);
    }
    if (firstRow_ == lastRow_) firstRow_ = NextRow(firstRow_);

    const int logState = links_.output->LogState();
    const int screenRows = std::max(1, links_.render->ScreenRows());
    if (logState == 1 && heldBefore < screenRows) LogRow(RowOfLine(curRow_));
    curRow_ += 1;
    if (curRow_ > screenRows - 1) {
        curRow_ = screenRows - 1;
        if (logState == 1) LogRow(RowOfLine(curRow_));
        if (!memoryLock_) {
            if (logState == 2) LogRow(topRow_);
            topRow_ = NextRow(topRow_);
            rowChanged_[-1] = -1;
        } else {
            if (logState == 2) LogRow(RowAfter(topRow_, lockedRowMax_ + 1));
            ScrollUnderLockOneRow();
        }
    }
    display_needs::Selection& e = *links_.selection;
    if (e.SelectActive() && e.SelectStartRow() == curMemRow_) e.EndSelection();
    LoadRow();
}

// ---------------------------------------------------------------- format-mode fields

bool DisplayMemory::MoveToNextField(int r, int c)
{
    if (cursorPastEnd_ || !ValidRow(r)) {
        r = lastRow_;
        c = maxDisplayWidth_;
    }
    FunctionKeys& fk = *links_.fkeys;
    int row = r, col = c, len = 0, found = -1;
    for (int guard = 0; guard <= maxRow_ + 1; ++guard) {
        if (!formBuf_[static_cast<size_t>(row)].empty()) {
            found = fk.FormFindNextField(col, row, len);
            if (found >= 0) break;
        }
        row = row == lastRow_ ? firstRow_ : NextRow(row);
        col = -1;
        if (row == r) {
            found = fk.FormFindNextField(-1, row, len);
            break;
        }
    }
    if (found < 0) return false;
    curCol_ = found;
    curMemRow_ = row;
    absCurRow_ = -1;
    cursorPastEnd_ = false;
    room_ = len;
    if (fk.FormDisplayField(row, found, found + len)) rowChanged_[-1] = -1;
    else curRow_ = RowAfter(row, -topRow_);
    LoadRow();
    LocateRuns();
    return true;
}

bool DisplayMemory::PlaceInFieldAtCursor()
{
    int r = absCurRow_ >= 0 ? absCurRow_ : curMemRow_;
    int c = curCol_;
    if (cursorPastEnd_ || !ValidRow(r)) {
        r = lastRow_;
        c = maxDisplayWidth_;
    }
    const int room = FieldRoomAt(formBuf_[static_cast<size_t>(r)], c, maxDisplayWidth_);
    if (room <= 0) return MoveToNextField(r, c);
    curCol_ = c;
    absCurRow_ = r;
    cursorPastEnd_ = false;
    room_ = room;
    if (links_.fkeys->FormDisplayField(r, c, c + room)) rowChanged_[-1] = -1;
    else curRow_ = RowAfter(r, -topRow_);
    return true;
}

// ---------------------------------------------------------------- writing a run

bool DisplayMemory::WriteRun(std::string_view run)
{
    Keyboard& kb = *links_.keys;
    const bool strapC = links_.host->StrapC();
    const bool format = links_.fkeys->FormatMode();
    const int width = maxDisplayWidth_;
    size_t pos = 0;  // first character of run not yet written
    int idle = 0;    // passes that wrote nothing (format mode without room)
    bool fieldFound = true;
    // With no "[" field after the cursor, a "{" field that holds the cursor
    // takes the rest of the run, as it would take text that came later.
    const auto StayInFieldAtCursor = [this, &fk = *links_.fkeys]() {
        const int room = FieldRoomAt(formBuf_[static_cast<size_t>(curMemRow_)], curCol_, maxDisplayWidth_);
        if (room <= 0) return false;
        room_ = room;
        if (fk.FormDisplayField(curMemRow_, curCol_, curCol_ + room)) rowChanged_[-1] = -1;
        else curRow_ = RowAfter(curMemRow_, -topRow_);
        return true;
    };

    while (pos < run.size()) {
        const int n = static_cast<int>(run.size() - pos);
        const bool entryInsert = links_.keys->InsertMode();
        if (kb.ExtendCharState() > 0) links_.keys->SetInsertMode(false);
        const bool insert = links_.keys->InsertMode();

        curCol_ = std::clamp(curCol_, 0, std::max(0, width - 1));
        if (static_cast<int>(rowText_.size()) < curCol_) {
            rowStored_ = false;
            rowText_.resize(static_cast<size_t>(curCol_), ' ');
            loadedRowLength_ = static_cast<int>(rowText_.size());
        }
        LowerRowChanged(curRow_, curCol_);

        const bool whole = n <= room_ || (strapC && !format);
        int k = whole ? n : std::max(0, room_);
        const char* src = run.data() + pos;
        std::string lastColumn;
        if (strapC && !format && kb.ExtendCharState() != 1 && width > 0 && curCol_ + n > width) {
            // Without the line-end wrap the cursor stays on the last column
            // and each further character replaces the one there: the row
            // gets the characters before that column and the run's last one.
            const int before = width - 1 - curCol_;
            lastColumn.assign(src, static_cast<size_t>(before));
            lastColumn.push_back(run.back());
            src = lastColumn.data();
            k = before + 1;
            pos = run.size() - static_cast<size_t>(k);
        }
        if (k > 0) {
            rowStored_ = false;
            const size_t cc = static_cast<size_t>(curCol_);
            if (insert && format && whole) {
                // Within the field: what passes the field's end is lost.
                const size_t m = static_cast<size_t>(std::max(room_, k));
                const size_t segLen = std::min(m, rowText_.size() - cc);
                std::string seg(src, static_cast<size_t>(k));
                seg.append(rowText_, cc, segLen);
                if (seg.size() > m) seg.resize(m);
                rowText_.replace(cc, segLen, seg);
            } else if (insert && !format && (strapC || curCol_ > RightMarginCol())) {
                rowText_.insert(cc, src, static_cast<size_t>(k));
            } else if (insert && !format) {
                const size_t edge = static_cast<size_t>(RightMarginCol()) + 1;
                const bool beyond = rowText_.size() > edge;
                rowText_.insert(cc, src, static_cast<size_t>(k));
                if (beyond) rowText_.erase(edge, static_cast<size_t>(k));
                else if (rowText_.size() > edge) rowText_.resize(edge);
            } else {
                // Overwrite: the row grows where the text passes its end.
                const size_t kk = static_cast<size_t>(k);
                if (rowText_.size() < cc + kk) rowText_.resize(cc + kk);
                std::memcpy(rowText_.data() + cc, src, kk);
            }
            if (rowText_.size() > static_cast<size_t>(width)) rowText_.resize(static_cast<size_t>(width));
            if (insert && !format) AdjustRunsForInsert(k);
        }
        pos += static_cast<size_t>(k);
        if (whole) {
            if (kb.ExtendCharState() != 1) {
                curCol_ += k;
                room_ -= k;
            }
        } else {
            curCol_ += k;
            room_ = 0;
        }
        StoreRow();
        idle = k > 0 ? 0 : idle + 1;

        if (format) {
            if (pos < run.size() || room_ <= 0) {
                if (!(MoveToNextField(curMemRow_, curCol_) || StayInFieldAtCursor())) {
                    fieldFound = false;
                    pos = run.size();
                } else if (idle > 1) {
                    pos = run.size();
                }
            }
        } else if (kb.ExtendCharState() != 1) {
            if (pos < run.size() || (!strapC && room_ <= 0)) {
                AdvanceLine();
                curCol_ = LeftMarginCol();
                ComputeRoom();
                LocateRuns();
                if (idle > 1) pos = run.size();
            } else if (strapC && curCol_ >= width) {
                curCol_ = width - 1;
            }
        } else if (pos < run.size()) {
            pos = run.size();  // armed entry: the pending character is shown in place
        }
        FollowRuns();
        if (kb.ExtendCharState() > 0) links_.keys->SetInsertMode(entryInsert);
    }
    return fieldFound;
}

// ---------------------------------------------------------------- the insertion routine

void DisplayMemory::EscLog(const std::string& text, bool lineEnd)
{
    if (!links_.host->EscLogStrap()) return;
    rowStored_ = false;  // a failed write may report and let events run
    links_.files->WriteFileText(4, lineEnd ? text + "\r\n" : text);
}

bool DisplayMemory::OverwriteText(std::string_view text)
{
    if (inUpdate_ || text.empty() || TextWaiting() || links_.output->RecordModeState() != 0 ||
        links_.fkeys->FormatMode() || links_.keys->InsertMode() || links_.keys->ExtendCharState() != 0)
        return false;
    const int width = maxDisplayWidth_;
    const int col = std::clamp(curCol_, 0, std::max(0, width - 1));
    const int room = RoomAt(col);
    // Text that fills the room ends with a line advance: UpdateTextBuf's case.
    if (static_cast<std::size_t>(std::max(0, room)) <= text.size()) return false;

    // From here on the steps are those UpdateTextBuf takes for one run.
    curCol_ = col;
    if (absCurRow_ >= 0) ResolvePendingCurRow();
    if (!ValidRow(curMemRow_)) curMemRow_ = lastRow_;
    std::string& row = textBuf1_[static_cast<size_t>(curMemRow_)];
    loadedRowLength_ = static_cast<int>(row.size());
    const size_t cc = static_cast<size_t>(curCol_);
    if (row.size() < cc) {
        row.resize(cc, ' ');
        loadedRowLength_ = curCol_;
    }
    LowerRowChanged(curRow_, curCol_);
    if (row.size() < cc + text.size()) row.resize(cc + text.size());
    std::memcpy(row.data() + cc, text.data(), text.size());
    if (row.size() > static_cast<size_t>(width)) row.resize(static_cast<size_t>(std::max(0, width)));
    curCol_ += static_cast<int>(text.size());
    room_ = room - static_cast<int>(text.size());
    LocateRuns();
    ShowInsertionChanges();
    return true;
}

void DisplayMemory::MarkStartOfInput()
{
    // The cursor at or past the end of the row's text as it stands now: the
    // host's prompt has been written, whether it came in the same reception
    // as the DC1 or in an earlier one.
    if (curMemRow_ == lastRow_ && ValidRow(curMemRow_) && textBufLen_[curMemRow_] <= textBufLen_[-1]
        && curCol_ >= static_cast<int>(textBuf1_[static_cast<size_t>(curMemRow_)].size()))
        textBufLen_[curMemRow_] = curCol_;
}

void DisplayMemory::UpdateTextBuf(std::string_view text)
{
    textChunk_.append(text);
    if (inUpdate_) return;  // the running call processes what was appended
    inUpdate_ = true;
    Keyboard& kb = *links_.keys;
    const bool entryInsert = links_.keys->InsertMode();
    bool early = textChunk_.empty();

    if (!early && links_.output->RecordModeState() != 0) {
        if (!RecordCapture() || textChunk_.empty()) early = true;
    }

    InsertPass pass;
    pass.restart = !early;
    while (pass.restart) {
        pass.restart = false;
        if (!StartInsertRound()) {
            textChunk_.clear();
            early = true;
            break;
        }
        InsertRuns(pass);
        if (pass.stop != AfterDC1::GoOn) break;
        if (pass.restart) {
            textChunk_.erase(0, pass.pos);
            pass.pos = 0;
        }
    }

    if (pass.stop != AfterDC1::Return) {
        if (!early && !rowStored_) StoreRow();
        if (pass.pos >= textChunk_.size()) textChunk_.clear();
        else textChunk_.erase(0, pass.pos);
        if (!early) ShowInsertionChanges();
    }
    links_.keys->SetInsertMode(entryInsert);
    kb.ExtendCharPlaced();
    inUpdate_ = false;
}

// The start of a round: the cursor in its field (false when format mode
// finds none) or within the row, its row resolved and loaded.
bool DisplayMemory::StartInsertRound()
{
    if (links_.fkeys->FormatMode()) {
        if (!PlaceInFieldAtCursor()) return false;
    } else {
        curCol_ = std::clamp(curCol_, 0, std::max(0, maxDisplayWidth_ - 1));
        ComputeRoom();
    }
    if (absCurRow_ >= 0) ResolvePendingCurRow();
    if (!ValidRow(curMemRow_)) curMemRow_ = lastRow_;
    LocateRuns();
    LoadRow();
    return true;
}

// Writes the text runs from pass.pos and acts on the control character after
// each, until the text is used up, a control asks for a new round or a DC2
// reply ends the call.
void DisplayMemory::InsertRuns(InsertPass& pass)
{
    FunctionKeys& fk = *links_.fkeys;
    while (pass.pos < textChunk_.size()) {
        const size_t p = FindStop(textChunk_, pass.pos);
        // The run is copied: writing it may report a failed log write,
        // and events running meanwhile may append to textChunk_.
        std::string& run = runBuf_;
        char ctl = 0;
        if (p == std::string::npos) {
            CopyBytes(run, textChunk_.data() + pass.pos, textChunk_.size() - pass.pos);
            pass.pos = textChunk_.size();
        } else {
            ctl = textChunk_[p];
            // In display-functions mode the control character is shown too.
            const bool shown = fk.DisplayFunctions() && ctl != kLF;
            CopyBytes(run, textChunk_.data() + pass.pos, p - pass.pos + (shown ? 1 : 0));
            pass.pos = p + 1;
        }
        if (!run.empty() && !WriteRun(run)) {
            // No field is left for the text: the rest of the chunk goes,
            // as a chunk that finds no field at its start does, so the
            // same text gives the same rows however it was received.
            textChunk_.clear();
            pass.pos = 0;
            return;
        }
        if (p == std::string::npos) return;

        ApplyControl(ctl, pass);
        if (pass.stop != AfterDC1::GoOn || pass.restart) return;
    }
}

// The control character that ended a run; in format mode a CR, LF or BS
// with text after it starts a new round from the new cursor.
void DisplayMemory::ApplyControl(char ctl, InsertPass& pass)
{
    FunctionKeys& fk = *links_.fkeys;
    const bool left = pass.pos < textChunk_.size();
    switch (ctl) {
    case kCR:
        InsertCarriageReturn();
        if (fk.FormatMode() && left) pass.restart = true;
        break;
    case kLF:
        if (fk.UserKeysMenu()) {
            fk.MoveUserKeysMenuRow(std::min(15, fk.UserKeysMenuRow() + 1));
            break;
        }
        InsertLineFeed();
        if (fk.FormatMode() && left) pass.restart = true;
        break;
    case kBS:
        if (fk.DisplayFunctions()) break;
        InsertBackspace();
        if (fk.FormatMode() && left) pass.restart = true;
        break;
    case kTAB:
        if (fk.DisplayFunctions()) break;
        InsertTab();
        break;
    case kSI:
    case kSO:
        if (fk.DisplayFunctions()) break;
        SetCharSet(ctl == kSI ? 'I' : (links_.host->AltSetLineDrawing() ? 'O' : 'A'));
        if (loadedRowLength_ > curCol_) LowerRowChanged(curRow_, curCol_);
        EscLog(std::string(1, static_cast<char>(ctl == kSI ? 239 : 238)), false);
        break;
    case kDC1:
        InsertDC1(pass);
        break;
    default:
        break;
    }
}

// CR: to the left margin (column 0 in format mode).
void DisplayMemory::InsertCarriageReturn()
{
    StoreRow();
    if (links_.fkeys->FormatMode()) {
        curCol_ = 0;
    } else {
        curCol_ = LeftMarginCol();
        ComputeRoom();
    }
    LocateRuns();
    EscLog(std::string(1, static_cast<char>(237)), true);
}

// LF: to the next line.
void DisplayMemory::InsertLineFeed()
{
    StoreRow();
    AdvanceLine();
    ComputeRoom();
    LocateRuns();
    EscLog(std::string(1, static_cast<char>(234)), false);
}

// BS: one column left, in remote mode never left of the start of input.
void DisplayMemory::InsertBackspace()
{
    curCol_ -= 1;
    if (links_.line->RemoteMode()) {
        const int start = textBufLen_[curMemRow_];
        if (curCol_ < start) {
            // Never left of the start of input: from a cursor
            // before it that moves the cursor on, and the room
            // left on the row shrinks with it.
            curCol_ = start;
            if (!links_.fkeys->FormatMode()) ComputeRoom();
            LocateRuns();
        } else if (curCol_ < 0) curCol_ = 0;
        else room_ += 1;
    } else {
        if (curCol_ < 0) curCol_ = 0;
        else room_ += 1;
    }
    StepBackRuns();
    EscLog(std::string(1, static_cast<char>(232)), false);
}

// TAB: to the next field in format mode, else to the next tab stop within
// the right margin, or to the next line when none is left.
void DisplayMemory::InsertTab()
{
    if (links_.fkeys->FormatMode()) {
        StoreRow();
        MoveToNextField(curMemRow_, curCol_ + 1);
    } else {
        int stop = -1;
        const auto& tabs = links_.tabs->HostTabStops();
        const int rmc = RightMarginCol();
        const int last = std::min(rmc, static_cast<int>(tabs.size()) - 1);
        for (int col = std::max(0, curCol_ + 1); curCol_ < rmc && col <= last; ++col) {
            if (tabs[static_cast<size_t>(col)]) { stop = col; break; }
        }
        if (stop < 0) {
            StoreRow();
            AdvanceLine();
            curCol_ = LeftMarginCol();
            ComputeRoom();
            LocateRuns();
        } else {
            room_ = std::max(0, room_ - (stop - curCol_));
            curCol_ = stop;
            FollowRuns();
        }
    }
    EscLog(std::string(1, static_cast<char>(233)), false);
}

// DC1: the host's read trigger. The reply may end the call (a DC2, or a step
// left for after the receive pass) or move the cursor, after which the rest
// starts a new round.
void DisplayMemory::InsertDC1(InsertPass& pass)
{
    StoreRow();
    // The reply may let events run: hand over the unprocessed text first.
    textChunk_.erase(0, pass.pos);
    pass.pos = 0;
    MarkStartOfInput();
    if (hostDC1_) pass.stop = hostDC1_();
    rowStored_ = false;  // events may have run
    // The reply may have moved the cursor (a block read): the
    // rest starts afresh from it, as text received later would.
    if (!textChunk_.empty() && pass.stop != AfterDC1::End) pass.restart = true;
}

} // namespace mv
