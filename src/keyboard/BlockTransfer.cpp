// The Enter function, the host's block read and the four Enter blocks: what
// each sends, and whether it goes now or waits for the host's DC1.

#include "display/DisplayMemory.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "host/ControlChars.h"
#include "comm/Comm.h"
#include "display/Rendering.h"
#include "host/HostInput.h"
#include "host/ReplyGate.h"

#include <algorithm>

namespace mv {

namespace {

// Decides what the Enter key and a host block read send, and when. ExecEnterKey locks the
// keyboard, registers the request with the ReplyGate and acts on the type it gets back: 0 builds
// and sends at once, a negative value leads to a DC2. The BuildBlockEnter methods fill the gate's
// reply from the builders, and the fourth also sends it. ExecEscd fills the reply without sending
// it. The format mode, xmitMode_ bits and the D and H straps choose between field, line and page.
int CursorRingRow(const DisplayMemory& m) { return m.AbsCurRow() >= 0 ? m.AbsCurRow() : m.CurMemRow(); }

} // namespace

void FunctionKeys::EndLineModify()
{
    if (!(xmitMode_ & 1)) return;
    // The lowest bit is known to be set, so subtracting 1 clears just that bit: 5 becomes 4 and
    // block mode stays on.
    xmitMode_ = std::max(0, xmitMode_ - 1);
    SetCaption(2, 3, 0, " Modify");
}

void FunctionKeys::BuildBlockEnter1()
{
    ReplyGate& gate = *links_.replies;
    if (strapD_) {
        BuildBlockEnter2();
        return;
    }
    gate.SetReply(BuildBlockPageField(-1));
    int home = 1;
    links_.keyboard->ExecHomeKey(home);
    if (xmitCursorAddress_) gate.PrependReply(BuildAbsAddr());
}

// Puts the field at or after the cursor into the reply and moves the cursor behind what was sent.
// For a field in columns 10 to 14, pastEnd 0 leaves it at 14 and pastEnd 1 at 15. With no field
// found the column is unchanged.
void FunctionKeys::ReplyCursorField(int pastEnd)
{
    ReplyGate& gate = *links_.replies;
    DisplayMemory& m = *links_.mem;
    int terminatorCol = -1, terminatorRow = -1, endCol = -1;
    gate.SetReply(BuildBlockOneField(CursorRingRow(m), terminatorCol, terminatorRow, endCol));
    if (terminatorCol >= 0) {
        gate.AppendReply(blockTerminator_);
        gate.AppendReply(std::string(1, ctl::CR));
        // The position is 1-based, so as a column it lies just after the RS.
        m.SetCurCol(terminatorCol);
    } else if (endCol >= 0) {
        m.SetCurCol(endCol + pastEnd);
    }
}

void FunctionKeys::BuildBlockEnter2()
{
    ReplyCursorField(0);
    if (xmitCursorAddress_) links_.replies->PrependReply(BuildAbsAddr());
}

void FunctionKeys::BuildBlockEnter3()
{
    ReplyGate& gate = *links_.replies;
    DisplayMemory& m = *links_.mem;
    int terminatorCol = -1;
    // The D strap picks a line instead of a page. With H as well the line goes from column 0 and
    // the cursor then goes home; without H it goes from the cursor column.
    if (strapD_) {
        if (strapH_) {
            gate.SetReply(BuildBlockLine(0, terminatorCol));
            int home = 1;
            links_.keyboard->ExecHomeKey(home);
        } else {
            gate.SetReply(BuildBlockLine(m.CurCol(), terminatorCol));
        }
    } else {
        gate.SetReply(BuildBlockPage(-1));
    }
    if (xmitCursorAddress_) gate.PrependReply(BuildAbsAddr());
}

void FunctionKeys::BuildBlockEnter4()
{
    ReplyGate& gate = *links_.replies;
    DisplayMemory& m = *links_.mem;
    EndLineModify();
    const int row = CursorRingRow(m);
    // The larger of the two entries is both the column the line is sent from and the one the
    // cursor returns to.
    const int start = std::max(m.TextBufLen()[row], m.TextBufLen()[-1]);
    int terminatorCol = -1;
    gate.SetReply(BuildBlockLine(start, terminatorCol));
    if (!m.CursorPastEnd()) {
        m.SetCurMemRow(row);
        m.SetPendingCurRow(-1, false);
        m.SetCurCol(start);
    }
    // Copied before sending, so the local echo does not depend on what SendNow leaves in the gate.
    const std::string line = gate.BlockBuffer();
    gate.SendNow(true);
    if (links_.line->LocalEchoRule()) links_.input->AppendLocal(line);
}

void FunctionKeys::ExecEnterKey()
{
    ReplyGate& gate = *links_.replies;
    DisplayMemory& m = *links_.mem;
    Comm& comm = *links_.line;
    // Happens before any branch, so the keyboard is locked even when the method then returns
    // without sending.
    links_.keyboard->SetKeyboardLocked(true);
    const bool block = (xmitMode_ & 4) != 0;

    // DC2 (with CR for line transfers); the request waits for the DC1.
    auto sendDC2 = [&] { gate.SendDC2(strapD_); };
    // Outside the format-and-block case the DC2 goes only while the host is
    // known to be ready; else the DC1 step pays it later.
    auto owedDC2 = [&] {
        if (!gate.DC1Received()) return;
        sendDC2();
        gate.ClearReply();
        gate.MarkHostBusy();
    };
    // The type is read back from the gate after Hold. The branches below act on 0 and on negative
    // values; a positive one sends nothing here.
    auto request = [&](int kind, int cls) {
        gate.Hold(GetDataRequestType(kind, cls));
        return gate.BlockDataType();
    };
    // A transfer the host needs no handshake for goes at once.
    auto sendNow = [&](void (FunctionKeys::*build)(), bool allowAutoLF) {
        (this->*build)();
        gate.SendNow(allowAutoLF);
    };

    if (formatMode_) {
        if (!comm.RemoteMode()) return;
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
        if (!comm.RemoteMode()) return;
        const int r = request(18, 5);
        if (r == 0) sendNow(&FunctionKeys::BuildBlockEnter3, true);
        else if (r < 0) owedDC2();
        return;
    }
    if (comm.RemoteMode()) {
        const int r = request(19, 5);
        if (r == 0) {
            // Called directly because going through sendNow would send the reply a second time.
            BuildBlockEnter4();  // sends the line itself
        } else if (r < 0) {
            owedDC2();
        }
        return;
    }
    // Without a remote host nothing is sent; Enter only ends line modify and returns the cursor to
    // column 0.
    EndLineModify();
    m.SetCurCol(0);
}

void FunctionKeys::ExecEscd()
{
    ReplyGate& gate = *links_.replies;
    DisplayMemory& m = *links_.mem;
    Rendering& r = *links_.view;
    links_.keyboard->SetKeyboardLocked(true);
    // Taken before the builders and ExecHomeKey below can move the cursor.
    const std::string address = BuildAbsAddr();
    bool prefix = xmitCursorAddress_;
    const bool block = (xmitMode_ & 4) != 0;

    if (userKeysMenu_) {
        gate.SetReply((block && !strapD_) ? BuildUserKeyPage() : BuildUserKeyLine());
    } else {
        if (formatMode_) {
            if (block && !strapD_) {
                gate.SetReply(BuildBlockPageField(strapH_ ? 1 : 0));
            } else {
                ReplyCursorField(1);
            }
        } else if (block && strapD_) {
            // BuildBlockLine leaves this 0 when it returns early, which puts the cursor at column
            // 0. After a conversion without an RS it is -1 and the cursor stays.
            int terminatorCol = 0;
            gate.SetReply(BuildBlockLine(strapH_ ? 0 : m.CurCol(), terminatorCol));
            if (terminatorCol >= 0) m.SetCurCol(terminatorCol);
        } else if (block) {
            gate.SetReply(BuildBlockPage(0));
        } else {
            if (xmitMode_ & 1) {
                EndLineModify();
                prefix = false;
            }
            if (xmitMode_ & 2) prefix = false;
            int terminatorCol = 0;
            gate.SetReply(BuildBlockLine(0, terminatorCol));
            // -1 means a row was converted and held no RS, so the cursor goes home. Otherwise it
            // goes after the RS, or to column 0 if the line builder returned early.
            if (terminatorCol == -1) {
                int home = 1;
                links_.keyboard->ExecHomeKey(home);
            } else {
                m.SetCurCol(terminatorCol);
            }
        }
        // Keep the cursor column in the window.
        if (m.CurCol() < r.LeftCol()) {
            r.SetLeftCol(m.CurCol());
            r.ChangeHScrollValue(m.CurCol(), true, false);
        } else if (m.CurCol() > r.LeftCol() + r.VisibleCols()) {
            // With LeftCol 0 and 80 visible columns, a cursor at 100 scrolls to column 20.
            r.ScrollToColumn(m.CurCol() - r.VisibleCols());
        }
    }
    if (prefix) gate.PrependReply(address);
    // The menu answers one read; the next one takes its text from display memory unless the flag
    // is set again.
    userKeysMenu_ = false;
}

} // namespace mv
