// The step the host's DC1 runs inside text insertion: the start-of-input
// column, the owed DC2, the reply that waited for the host (built here by
// its kind), the keyboard unlock and a function key held back for the host.

#include "display/DisplayMemory.h"
#include "shell/App.h"
#include "shell/ControlChars.h"

#include <cstdlib>

namespace mv {

namespace {
std::string ThreeDigits(int n)
{
    std::string s = "00" + std::to_string(std::abs(n));
    return s.substr(s.size() - 3);
}
} // namespace

bool DisplayMemory::ProcessDC1()
{
    FunctionKeys& fk = app_.fkeys;
    Comm& comm = app_.comm;
    HostStream& host = app_.host;

    // 1. The start-of-input column of the newest row.
    if (curMemRow_ == lastRow_ && ValidRow(curMemRow_) && textBufLen_[curMemRow_] <= textBufLen_[-1]
        && curCol_ >= LoadedRowLength)
        textBufLen_[curMemRow_] = curCol_;

    // 2./3. An owed DC2 goes out alone; the reply follows at the next DC1.
    bool runKey = true;
    bool autoLF = true;
    if (BlockDataType < 0) {
        comm.xmitchar(std::string(1, ctl::DC2), false);
        BlockDataType = -BlockDataType;
        DC1Received = false;
        app_.platform.ProcessEvents();
        return true;
    }

    // 4. The reply of the waiting kind.
    const bool block = (fk.XmitMode & 4) != 0;
    const char terminator = (block && !fk.StrapD) ? ctl::RS : ctl::CR;
    switch (BlockDataType) {
    case 1:
        if (!fk.PendingEchoText.empty() && comm.LocalEchoRule())
            host.input.AppendLocal(fk.PendingEchoText + ctl::DC1);
        fk.PendingEchoText.clear();
        runKey = false;
        break;
    case 2:
        if (comm.LocalEchoRule())
            host.input.AppendLocal(BlockBuffer);
        break;
    case 3:
        fk.ExecEscd();
        autoLF = !(fk.XmitMode != 0 && !fk.StrapD);
        break;
    case 4:
        BlockBuffer = fk.BuildAbsAddr() + terminator;
        break;
    case 5:
        BlockBuffer = std::string(1, ctl::ESC) + "&a" + ThreeDigits(curCol_) + "c" + ThreeDigits(curRow_) + "Y" + terminator;
        break;
    case 6: BlockBuffer = host.BuildTerminalStatus(-1, 0); break;
    case 7: BlockBuffer = host.BuildTerminalStatus(0, 0); break;
    case 8: BlockBuffer = host.BuildTerminalStatus(1, 0); break;
    case 9: BlockBuffer = host.BuildTerminalStatus(2, 0); break;
    case 10: BlockBuffer = host.BuildTerminalStatus(3, 0); break;
    case 11: BlockBuffer = host.BuildTerminalStatus(4, 0); break;
    case 12: BlockBuffer = host.BuildTerminalStatus(5, 0); break;
    case 13: BlockBuffer = host.BuildTerminalStatus(6, 4); break;
    case 14: BlockBuffer = host.BuildTerminalStatus(6, 6); break;
    case 15: BlockBuffer = host.BuildTerminalStatus(7, 0); break;
    case 16: BlockBuffer = host.BuildTerminalStatus(8, 0); break;
    case 17: fk.BuildBlockEnter2(); break;
    case 18: fk.BuildBlockEnter3(); autoLF = false; break;
    case 19: fk.BuildBlockEnter4(); autoLF = false; break;
    case 20: fk.BuildBlockEnter1(); autoLF = false; break;
    case 21: break;
    default: BlockBuffer.clear(); break;
    }

    // 5. Send it.
    if (!BlockBuffer.empty()) {
        comm.xmitchar(BlockBuffer, autoLF);
        BlockBuffer.clear();
    }
    BlockDataType = 0;

    // 6. The keyboard unlocks, except in record mode.
    if (app_.output.RecordModeState == 0)
        app_.render.KeyBoardStatus.Visible = false;

    // 7. A function key that waited for the host runs now.
    if (runKey) {
        fk.UserKeyAwaitingHost = false;
        if (fk.PendingFuncKey != -1) {
            const int key = fk.PendingFuncKey;
            fk.PendingFuncKey = -1;
            fk.ExecFuncKey(fk.CurFuncPath, key, 0);
        }
    }

    // 8. The host is ready. (A queued key run above may have left its own
    // reply waiting in BlockDataType.)
    DC1Received = true;
    return false;
}

} // namespace mv
