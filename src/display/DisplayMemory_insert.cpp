// Display memory: insertion of received text at the cursor (UpdateTextBuf),
// the run positions it keeps for the cursor row, and the line advance.
#include "display/DisplayMemory.h"

#include "display/DisplayMemoryRuns.h"
#include "shell/App.h"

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
    if (!ValidRow(CurMemRow)) CurMemRow = std::clamp(CurMemRow, 0, MaxRow);
    const std::string& src = TextBuf1[static_cast<size_t>(CurMemRow)];
    CopyBytes(rowText_, src.data(), src.size());
    LoadedRowLength = static_cast<int>(rowText_.size());
    rowStored_ = false;
}

void DisplayMemory::StoreRow()
{
    if (!ValidRow(CurMemRow)) return;
    std::string& dst = TextBuf1[static_cast<size_t>(CurMemRow)];
    const size_t n = std::min(rowText_.size(), static_cast<size_t>(std::max(0, MaxDisplayWidth)));
    CopyBytes(dst, rowText_.data(), n);
    rowStored_ = true;
}

// The margins as insertion uses them: within the row, whatever was stored.
int DisplayMemory::LeftMarginCol() const { return std::clamp(LeftMargin, 0, std::max(0, MaxDisplayWidth - 1)); }
int DisplayMemory::RightMarginCol() const { return std::clamp(RightMargin, 0, std::max(0, MaxDisplayWidth - 1)); }

void DisplayMemory::ComputeRoom()
{
    const int rm = RightMarginCol();
    if (!app_.host.StrapC && CurCol <= rm) room_ = rm - CurCol + 1;
    else room_ = MaxDisplayWidth - CurCol;
}

// ---------------------------------------------------------------- run positions

void DisplayMemory::LocateRuns()
{
    cntlCol_ = shiftCol_ = formCol_ = CurCol;
    formKept_ = !app_.fkeys.FormatMode;
}

void DisplayMemory::FollowRuns()
{
    cntlCol_ = std::max(cntlCol_, CurCol);
    shiftCol_ = std::max(shiftCol_, CurCol);
    if (!app_.fkeys.FormatMode) formCol_ = std::max(formCol_, CurCol);
}

void DisplayMemory::StepBackRuns()
{
    shiftCol_ = std::min(shiftCol_, CurCol);
    cntlCol_ = std::min(cntlCol_, CurCol);
}

void DisplayMemory::FindRunPositions()
{
    const size_t r = static_cast<size_t>(CurMemRow);
    cntlPos_ = runs::Locate(CntlBuf[r], cntlCol_);
    shiftPos_ = runs::Locate(ShiftBuf[r], shiftCol_);
    formPos_ = formKept_ ? runs::Locate(FormBuf[r], formCol_) : runs::Pos{};
}

void DisplayMemory::AdjustRunsForInsert(int k)
{
    if (app_.fkeys.FormatMode) return;
    const size_t r = static_cast<size_t>(CurMemRow);
    const bool strapC = app_.host.StrapC;
    const int rm = RightMarginCol();
    FindRunPositions();
    // The edits change the strings, so each position is found anew afterwards.
    if (shiftPos_.index != 0) runs::AdjustForInsert(ShiftBuf[r], shiftPos_, CurCol, k, rm, strapC);
    if (cntlPos_.index != 0) runs::AdjustForInsert(CntlBuf[r], cntlPos_, CurCol, k, rm, strapC);
    if (formPos_.index != 0) runs::AdjustForInsert(FormBuf[r], formPos_, CurCol, k, rm, strapC);
    LocateRuns();
}

void DisplayMemory::SetCharSet(char x)
{
    const size_t r = static_cast<size_t>(CurMemRow);
    if (CurCol < 0 || CurCol > 255) return;
    FindRunPositions();
    runs::SetCharSet(ShiftBuf[r], shiftPos_, x, CurCol, CntlBuf[r], cntlPos_);
    shiftCol_ = CurCol;  // the position SetCharSet returns: the run holding CurCol
}

// ---------------------------------------------------------------- the line advance

void DisplayMemory::LogRow(int r)
{
    if (!ValidRow(r)) return;
    app_.output.WriteLogLine(TextBuf1[static_cast<size_t>(r)]);
}

void DisplayMemory::ScrollUnderLockOneRow()
{
    const int L = std::clamp(LockedRowMax, 0, 23);
    bool pastEnd = false;
    for (int k = 0; k <= L; ++k) {
        if (pastEnd) {
            LastRow = NextRow(LastRow);
            if (LastRow == FirstRow) FirstRow = NextRow(FirstRow);
            ClearRow(LastRow);
            LockTextBuf[k].clear();
            LockCntlBuf[k].clear();
            LockShiftBuf[k].clear();
            LockFormBuf[k].clear();
            LockTextBufLen[k] = TextBufLen[-1];
            continue;
        }
        const int r = RowAfter(TopRow, k);
        const size_t s = static_cast<size_t>(r);
        LockTextBuf[k] = TextBuf1[s];
        LockCntlBuf[k] = CntlBuf[s];
        LockShiftBuf[k] = ShiftBuf[s];
        LockFormBuf[k] = FormBuf[s];
        LockTextBufLen[k] = TextBufLen[r];
        if (r == LastRow) pastEnd = true;
    }
    const int first = RowAfter(TopRow, L + 1);
    const size_t d = static_cast<size_t>(TopRow), s = static_cast<size_t>(first);
    TextBuf1[d] = TextBuf1[s];
    CntlBuf[d] = CntlBuf[s];
    ShiftBuf[d] = ShiftBuf[s];
    FormBuf[d] = FormBuf[s];
    TextBufLen[TopRow] = TextBufLen[first];
    TopRow = NextRow(TopRow);
    for (int k = 0; k <= L; ++k) {
        const int r = RowAfter(TopRow, k);
        const size_t t = static_cast<size_t>(r);
        TextBuf1[t] = LockTextBuf[k];
        CntlBuf[t] = LockCntlBuf[k];
        ShiftBuf[t] = LockShiftBuf[k];
        FormBuf[t] = LockFormBuf[k];
        TextBufLen[r] = LockTextBufLen[k];
    }
    for (int j = L + 1; j < app_.render.ScreenRows; ++j) RowChanged[j] = 0;
}

void DisplayMemory::AdvanceLine()
{
    // Rows held before this advance: counted after it, the line that fills
    // the window would never reach the bottom log.
    const int heldBefore = RowsInUse();
    if (CurMemRow == LastRow) {
        LastRow = NextRow(LastRow);
        CurMemRow = LastRow;
        ClearRow(CurMemRow);
    } else {
        CurMemRow = NextRow(CurMemRow);
    }
    if (FirstRow == LastRow) FirstRow = NextRow(FirstRow);

    const int logState = app_.output.LogState;
    const int screenRows = std::max(1, app_.render.ScreenRows);
    if (logState == 1 && heldBefore < screenRows) LogRow(RowOfLine(CurRow));
    CurRow += 1;
    if (CurRow > screenRows - 1) {
        CurRow = screenRows - 1;
        if (logState == 1) LogRow(RowOfLine(CurRow));
        if (!MemoryLock) {
            if (logState == 2) LogRow(TopRow);
            TopRow = NextRow(TopRow);
            RowChanged[-1] = -1;
        } else {
            if (logState == 2) LogRow(RowAfter(TopRow, LockedRowMax + 1));
            ScrollUnderLockOneRow();
        }
    }
    Edit& e = app_.edit;
    if (e.SelectActive && e.SelectStartRow == CurMemRow) {
        e.InitSelect();
        e.SelectActive = false;
    }
    LoadRow();
}

// ---------------------------------------------------------------- format-mode fields

bool DisplayMemory::MoveToNextField(int r, int c)
{
    if (CursorPastEnd || !ValidRow(r)) {
        r = LastRow;
        c = MaxDisplayWidth;
    }
    FunctionKeys& fk = app_.fkeys;
    int row = r, col = c, len = 0, found = -1;
    for (int guard = 0; guard <= MaxRow + 1; ++guard) {
        if (!FormBuf[static_cast<size_t>(row)].empty()) {
            found = fk.FormFindNextField(col, row, len);
            if (found >= 0) break;
        }
        row = row == LastRow ? FirstRow : NextRow(row);
        col = -1;
        if (row == r) {
            found = fk.FormFindNextField(-1, row, len);
            break;
        }
    }
    if (found < 0) return false;
    CurCol = found;
    CurMemRow = row;
    AbsCurRow = -1;
    CursorPastEnd = false;
    room_ = len;
    if (fk.FormDisplayField(row, found, found + len)) RowChanged[-1] = -1;
    else CurRow = RowAfter(row, -TopRow);
    LoadRow();
    LocateRuns();
    return true;
}

bool DisplayMemory::PlaceInFieldAtCursor()
{
    int r = AbsCurRow >= 0 ? AbsCurRow : CurMemRow;
    int c = CurCol;
    if (CursorPastEnd || !ValidRow(r)) {
        r = LastRow;
        c = MaxDisplayWidth;
    }
    int room = -1;
    const std::string& form = FormBuf[static_cast<size_t>(r)];
    if (!form.empty()) {
        const std::vector<runs::Run> v = runs::Decode(form);
        if (c == 0) {
            if (!v.empty() && Unprotected(v[0].code)) room = v[0].len == 0 ? MaxDisplayWidth : v[0].len;
        } else if (v.size() == 1) {
            // One open field: the rest of the line.
            if (Unprotected(v[0].code)) room = MaxDisplayWidth - c;
        } else {
            int start = 0;
            for (const runs::Run& run : v) {
                const bool holds = run.len == 0 ? c >= start : (c >= start && c < start + run.len);
                if (holds) {
                    if (Unprotected(run.code)) room = (run.len == 0 ? MaxDisplayWidth : start + run.len) - c;
                    break;
                }
                start += run.len;
            }
        }
    }
    if (room <= 0) return MoveToNextField(r, c);
    CurCol = c;
    AbsCurRow = r;
    CursorPastEnd = false;
    room_ = room;
    if (app_.fkeys.FormDisplayField(r, c, c + room)) RowChanged[-1] = -1;
    else CurRow = RowAfter(r, -TopRow);
    return true;
}

// ---------------------------------------------------------------- writing a run

void DisplayMemory::WriteRun(std::string_view run)
{
    Rendering& rd = app_.render;
    Keyboard& kb = app_.keyboard;
    const bool strapC = app_.host.StrapC;
    const bool format = app_.fkeys.FormatMode;
    const int width = MaxDisplayWidth;
    size_t pos = 0;  // first character of run not yet written
    int idle = 0;    // passes that wrote nothing (format mode without room)

    while (pos < run.size()) {
        const int n = static_cast<int>(run.size() - pos);
        const bool entryInsert = rd.InsertStatus.Visible;
        if (kb.ExtendCharState > 0) rd.InsertStatus.Visible = false;
        const bool insert = rd.InsertStatus.Visible;

        CurCol = std::clamp(CurCol, 0, std::max(0, width - 1));
        if (static_cast<int>(rowText_.size()) < CurCol) {
            rowStored_ = false;
            rowText_.resize(static_cast<size_t>(CurCol), ' ');
            LoadedRowLength = static_cast<int>(rowText_.size());
        }
        LowerRowChanged(CurRow, CurCol);

        const bool whole = n <= room_ || (strapC && !format);
        const int k = whole ? n : std::max(0, room_);
        if (k > 0) {
            rowStored_ = false;
            const size_t cc = static_cast<size_t>(CurCol);
            const char* src = run.data() + pos;
            if (insert && format && whole) {
                // Within the field: what passes the field's end is lost.
                const size_t m = static_cast<size_t>(std::max(room_, k));
                const size_t segLen = std::min(m, rowText_.size() - cc);
                std::string seg(src, static_cast<size_t>(k));
                seg.append(rowText_, cc, segLen);
                if (seg.size() > m) seg.resize(m);
                rowText_.replace(cc, segLen, seg);
            } else if (insert && !format && (strapC || CurCol > RightMarginCol())) {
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
            if (kb.ExtendCharState != 1) {
                CurCol += k;
                room_ -= k;
            }
        } else {
            CurCol += k;
            room_ = 0;
        }
        StoreRow();
        idle = k > 0 ? 0 : idle + 1;

        if (format) {
            if (pos < run.size() || room_ <= 0) {
                if (!MoveToNextField(CurMemRow, CurCol) || idle > 1) pos = run.size();
            }
        } else if (kb.ExtendCharState != 1) {
            if (pos < run.size() || (!strapC && room_ <= 0)) {
                AdvanceLine();
                CurCol = LeftMarginCol();
                ComputeRoom();
                LocateRuns();
                if (idle > 1) pos = run.size();
            } else if (strapC && CurCol >= width) {
                CurCol = width - 1;
            }
        } else if (pos < run.size()) {
            pos = run.size();  // armed entry: the pending character is shown in place
        }
        FollowRuns();
        if (kb.ExtendCharState > 0) rd.InsertStatus.Visible = entryInsert;
    }
}

// ---------------------------------------------------------------- the insertion routine

void DisplayMemory::EscLog(const std::string& text, bool lineEnd)
{
    if (!app_.host.EscLogStrap) return;
    rowStored_ = false;  // a failed write may report and let events run
    app_.shell.WriteFileText(4, lineEnd ? text + "\r\n" : text);
}

void DisplayMemory::UpdateTextBuf()
{
    if (inUpdate_) return;  // the running call processes what was appended to TextChunk
    inUpdate_ = true;
    Rendering& rd = app_.render;
    Keyboard& kb = app_.keyboard;
    FunctionKeys& fk = app_.fkeys;
    const bool entryInsert = rd.InsertStatus.Visible;
    bool early = TextChunk.empty();

    if (!early && app_.output.RecordModeState != 0) {
        if (!RecordCapture() || TextChunk.empty()) early = true;
    }

    bool restart = !early;
    size_t pos = 0;
    bool dc2Exit = false;
    while (restart) {
        restart = false;
        if (fk.FormatMode) {
            if (!PlaceInFieldAtCursor()) {
                TextChunk.clear();
                early = true;
                break;
            }
        } else {
            CurCol = std::clamp(CurCol, 0, std::max(0, MaxDisplayWidth - 1));
            ComputeRoom();
        }
        if (AbsCurRow >= 0) ResolvePendingCurRow();
        if (!ValidRow(CurMemRow)) CurMemRow = LastRow;
        LocateRuns();
        LoadRow();

        while (pos < TextChunk.size()) {
            const size_t p = FindStop(TextChunk, pos);
            // The run is copied: writing it may report a failed log write,
            // and events running meanwhile may append to TextChunk.
            std::string& run = runBuf_;
            char ctl = 0;
            if (p == std::string::npos) {
                CopyBytes(run, TextChunk.data() + pos, TextChunk.size() - pos);
                pos = TextChunk.size();
            } else {
                ctl = TextChunk[p];
                // In display-functions mode the control character is shown too.
                const bool shown = fk.DisplayFunctions && ctl != kLF;
                CopyBytes(run, TextChunk.data() + pos, p - pos + (shown ? 1 : 0));
                pos = p + 1;
            }
            if (!run.empty()) WriteRun(run);
            if (p == std::string::npos) break;

            const bool left = pos < TextChunk.size();
            switch (ctl) {
            case kCR:
                StoreRow();
                if (fk.FormatMode) {
                    CurCol = 0;
                } else {
                    CurCol = LeftMarginCol();
                    ComputeRoom();
                }
                LocateRuns();
                EscLog(std::string(1, static_cast<char>(237)), true);
                if (fk.FormatMode && left) restart = true;
                break;
            case kLF:
                if (fk.UserKeysMenu) {
                    fk.UserKeysMenuRow = std::min(15, fk.UserKeysMenuRow + 1);
                    break;
                }
                StoreRow();
                AdvanceLine();
                ComputeRoom();
                LocateRuns();
                EscLog(std::string(1, static_cast<char>(234)), false);
                if (fk.FormatMode && left) restart = true;
                break;
            case kBS:
                if (fk.DisplayFunctions) break;
                CurCol -= 1;
                if (app_.comm.RemoteMode) {
                    const int start = TextBufLen[CurMemRow];
                    if (CurCol < start) CurCol = start;
                    else if (CurCol < 0) CurCol = 0;
                    else room_ += 1;
                } else {
                    if (CurCol < 0) CurCol = 0;
                    else room_ += 1;
                }
                StepBackRuns();
                EscLog(std::string(1, static_cast<char>(232)), false);
                if (fk.FormatMode && left) restart = true;
                break;
            case kTAB: {
                if (fk.DisplayFunctions) break;
                if (fk.FormatMode) {
                    StoreRow();
                    MoveToNextField(CurMemRow, CurCol + 1);
                } else {
                    int stop = -1;
                    const auto& tabs = app_.edit.HostTabStops;
                    const int rmc = RightMarginCol();
                    const int last = std::min(rmc, static_cast<int>(tabs.size()) - 1);
                    for (int col = std::max(0, CurCol + 1); CurCol < rmc && col <= last; ++col) {
                        if (tabs[static_cast<size_t>(col)]) { stop = col; break; }
                    }
                    if (stop < 0) {
                        StoreRow();
                        AdvanceLine();
                        CurCol = LeftMarginCol();
                        ComputeRoom();
                        LocateRuns();
                    } else {
                        room_ = std::max(0, room_ - (stop - CurCol));
                        CurCol = stop;
                        FollowRuns();
                    }
                }
                EscLog(std::string(1, static_cast<char>(233)), false);
                break;
            }
            case kSI:
            case kSO:
                if (fk.DisplayFunctions) break;
                SetCharSet(ctl == kSI ? 'I' : (app_.host.AltSetLineDrawing ? 'O' : 'A'));
                if (LoadedRowLength > CurCol) LowerRowChanged(CurRow, CurCol);
                EscLog(std::string(1, static_cast<char>(ctl == kSI ? 239 : 238)), false);
                break;
            case kDC1:
                StoreRow();
                // The reply may let events run: hand over the unprocessed text first.
                TextChunk.erase(0, pos);
                pos = 0;
                if (ProcessDC1()) dc2Exit = true;
                rowStored_ = false;  // events may have run
                break;
            default:
                break;
            }
            if (dc2Exit || restart) break;
        }
        if (dc2Exit) break;
        if (restart) {
            TextChunk.erase(0, pos);
            pos = 0;
        }
    }

    if (!dc2Exit) {
        if (!early && !rowStored_) StoreRow();
        if (pos >= TextChunk.size()) TextChunk.clear();
        else TextChunk.erase(0, pos);
        if (!early) {
            ScreenChanged = true;
            if (CurCol < rd.LeftCol) {
                rd.LeftCol = CurCol;
                rd.ChangeHScrollValue(rd.LeftCol, true, false);
                RowChanged[-1] = -1;
            }
        }
    }
    rd.InsertStatus.Visible = entryInsert;
    if (kb.ExtendCharState == 2 || kb.ExtendCharState == 3) {
        kb.ExtendCharState = kb.ExtendCharState == 2 ? 1 : 0;
        kb.ExtendCharCode = -1;
    }
    inUpdate_ = false;
}

} // namespace mv
