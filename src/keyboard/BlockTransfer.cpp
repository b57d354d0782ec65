// The Enter function, the host's block read and the four Enter blocks: what
// each sends, and whether it goes now or waits for the host's DC1.

#include "keyboard/FunctionKeys.h"
#include "shell/App.h"
#include "shell/ControlChars.h"

#include <algorithm>

namespace mv {

namespace {

int CursorRingRow(const DisplayMemory& m) { return m.AbsCurRow() >= 0 ? m.AbsCurRow() : m.CurMemRow(); }

// The one-shot line-modify bit ends with its caption.
void EndLineModify(FunctionKeys& fk)
{
    if (!(fk.XmitMode & 1)) return;
    fk.XmitMode = std::max(0, fk.XmitMode - 1);
    fk.SetCaption(2, 3, 0, " Modify");
}

} // namespace

void FunctionKeys::BuildBlockEnter1()
{
    DisplayMemory& m = app_.mem;
    if (LineTransferMode) {
        BuildBlockEnter2();
        return;
    }
    m.BlockBuffer = BuildBlockPageField(-1);
    int home = 1;
    app_.keyboard.ExecHomeKey(home);
    if (XmitCursorAddress) m.BlockBuffer = BuildAbsAddr() + m.BlockBuffer;
}

void FunctionKeys::BuildBlockEnter2()
{
    DisplayMemory& m = app_.mem;
    int terminatorCol = -1, terminatorRow = -1, endCol = -1;
    m.BlockBuffer = BuildBlockOneField(CursorRingRow(m), terminatorCol, terminatorRow, endCol);
    if (terminatorCol >= 0) {
        m.BlockBuffer += BlockTerminator;
        m.BlockBuffer += ctl::CR;
        m.SetCurCol(terminatorCol);
    } else if (endCol >= 0) {
        m.SetCurCol(endCol);
    }
    if (XmitCursorAddress) m.BlockBuffer = BuildAbsAddr() + m.BlockBuffer;
}

void FunctionKeys::BuildBlockEnter3()
{
    DisplayMemory& m = app_.mem;
    int terminatorCol = -1;
    if (LineTransferMode) {
        if (StrapH) {
            m.BlockBuffer = BuildBlockLine(0, terminatorCol);
            int home = 1;
            app_.keyboard.ExecHomeKey(home);
        } else {
            m.BlockBuffer = BuildBlockLine(m.CurCol(), terminatorCol);
        }
    } else {
        m.BlockBuffer = BuildBlockPage(-1);
    }
    if (XmitCursorAddress) m.BlockBuffer = BuildAbsAddr() + m.BlockBuffer;
}

void FunctionKeys::BuildBlockEnter4()
{
    DisplayMemory& m = app_.mem;
    EndLineModify(*this);
    const int row = CursorRingRow(m);
    const int start = std::max(m.TextBufLen()[row], m.TextBufLen()[-1]);
    int terminatorCol = -1;
    m.BlockBuffer = BuildBlockLine(start, terminatorCol);
    if (!m.CursorPastEnd()) {
        m.SetCurMemRow(row);
        m.SetPendingCurRow(-1, false);
        m.SetCurCol(start);
    }
    app_.comm.xmitchar(m.BlockBuffer, true);
    if (app_.comm.LocalEchoRule()) app_.host.input.AppendLocal(m.BlockBuffer);
    m.BlockBuffer.clear();
    app_.platform.ProcessEvents();
}

void FunctionKeys::ExecEnterKey()
{
    DisplayMemory& m = app_.mem;
    Comm& comm = app_.comm;
    app_.render.KeyBoardStatus.Visible = true;
    const bool block = (XmitMode & 4) != 0;

    // DC2 (with CR for line transfers); the request waits for the DC1.
    auto sendDC2 = [&] {
        if (LineTransferMode) comm.xmitchar(std::string(1, ctl::DC2) + ctl::CR, true);
        else comm.xmitchar(std::string(1, ctl::DC2), false);
        m.BlockDataType = -m.BlockDataType;
    };
    // Outside the format-and-block case the DC2 goes only while the host is
    // known to be ready; else the DC1 step pays it later.
    auto owedDC2 = [&] {
        if (!m.DC1Received) return;
        sendDC2();
        m.BlockBuffer.clear();
        m.DC1Received = false;
    };
    auto request = [&](int kind, int cls) {
        m.BlockDataType = GetDataRequestType(kind, cls);
        return m.BlockDataType;
    };
    // A transfer the host needs no handshake for goes at once.
    auto sendNow = [&](void (FunctionKeys::*build)(), bool allowAutoLF) {
        (this->*build)();
        comm.xmitchar(m.BlockBuffer, allowAutoLF);
        m.BlockBuffer.clear();
    };

    if (FormatMode) {
        if (!comm.RemoteMode) return;
        if (block) {
            const int r = request(20, 5);
            if (r == 0) sendNow(&FunctionKeys::BuildBlockEnter1, false);
            else if (r < 0) sendDC2();
        } else {
            const int r = request(17, 4);
            if (r == 0) sendNow(&FunctionKeys::BuildBlockEnter2, true);
            else if (r < 0) owedDC2();
        }
        return;
    }
    if (block) {
        if (!comm.RemoteMode) return;
        const int r = request(18, 5);
        if (r == 0) sendNow(&FunctionKeys::BuildBlockEnter3, true);
        else if (r < 0) owedDC2();
        return;
    }
    if (comm.RemoteMode) {
        const int r = request(19, 5);
        if (r == 0) {
            BuildBlockEnter4();  // sends the line itself
        } else if (r < 0) {
            owedDC2();
        }
        return;
    }
    EndLineModify(*this);
    m.SetCurCol(0);
}

void FunctionKeys::ExecEscd()
{
    DisplayMemory& m = app_.mem;
    Rendering& r = app_.render;
    r.KeyBoardStatus.Visible = true;
    const std::string address = BuildAbsAddr();
    bool prefix = XmitCursorAddress;
    const bool block = (XmitMode & 4) != 0;

    if (UserKeysMenu) {
        m.BlockBuffer = (block && !LineTransferMode) ? BuildUserKeyPage() : BuildUserKeyLine();
    } else {
        if (FormatMode) {
            if (block && !LineTransferMode) {
                m.BlockBuffer = BuildBlockPageField(StrapH ? 1 : 0);
            } else {
                int terminatorCol = -1, terminatorRow = -1, endCol = -1;
                m.BlockBuffer = BuildBlockOneField(CursorRingRow(m), terminatorCol, terminatorRow, endCol);
                if (terminatorCol >= 0) {
                    m.BlockBuffer += BlockTerminator;
                    m.BlockBuffer += ctl::CR;
                    m.SetCurCol(terminatorCol);
                } else if (endCol >= 0) {
                    m.SetCurCol(endCol + 1);
                }
            }
        } else if (block && LineTransferMode) {
            int terminatorCol = 0;
            m.BlockBuffer = BuildBlockLine(StrapH ? 0 : m.CurCol(), terminatorCol);
            if (terminatorCol >= 0) m.SetCurCol(terminatorCol);
        } else if (block) {
            m.BlockBuffer = BuildBlockPage(0);
        } else {
            if (XmitMode & 1) {
                EndLineModify(*this);
                prefix = false;
            }
            if (XmitMode & 2) prefix = false;
            int terminatorCol = 0;
            m.BlockBuffer = BuildBlockLine(0, terminatorCol);
            if (terminatorCol == -1) {
                int home = 1;
                app_.keyboard.ExecHomeKey(home);
            } else {
                m.SetCurCol(terminatorCol);
            }
        }
        // Keep the cursor column in the window.
        if (m.CurCol() < r.LeftCol) {
            r.LeftCol = m.CurCol();
            r.ChangeHScrollValue(m.CurCol(), true, false);
        } else if (m.CurCol() > r.LeftCol + r.VisibleCols) {
            r.LeftCol = m.CurCol() - r.VisibleCols;
            r.HScrollValue = static_cast<int16_t>(std::min(r.LeftCol, r.TermHScroll.Max));
            r.ChangeHScrollValue(r.HScrollValue, true, false);
        }
    }
    if (prefix) m.BlockBuffer = address + m.BlockBuffer;
    UserKeysMenu = false;
}

} // namespace mv
