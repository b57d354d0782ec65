// Typed characters: transmission, local echo, local display and the
// modify-mode line.

#include "display/DisplayMemory.h"
#include "host/Roman8.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "host/ControlChars.h"
#include "comm/Comm.h"
#include "host/HostInput.h"
#include "host/HostStream.h"
#include "host/ReplyGate.h"
#include "settings/Settings.h"

#include <algorithm>

namespace mv {

namespace {

std::string Chr(int code) { return std::string(1, static_cast<char>(code)); }

} // namespace

// The route depends on remote mode and the transmit mode: with mode 0 the character is sent, with
// bit 4 set it is only shown, and with other bits it is shown and a CR then sends the line.
// Outside remote mode it is only shown. An extended-character entry replaces the plain step on
// every route.
void Keyboard::DisplayInputChar(int& KeyAscii)
{
    Comm& comm = *links_.line;
    HostStream& h = *links_.host;
    FunctionKeys& fk = *links_.fkeys;
    const int mode = fk.XmitMode();
    auto echoConvert = [this](int& code) {
        if (links_.prefs->HostCharacterSet() == "Roman8" && code > 127 && code <= 256)
            code = Latin1ToRoman8Table[static_cast<std::size_t>(code)];
    };
    // Shown locally: the character, or the line end for CR under auto line feed.
    auto showTyped = [&]() {
        // This changes the caller's KeyAscii as well, since the code is converted in place.
        echoConvert(KeyAscii);
        if (KeyAscii == 13 && comm.AutoLF()) links_.input->AppendLocal("\r\n");
        else links_.input->AppendLocal(Chr(KeyAscii));
        h.PollingCommBuffer();
    };

    if (comm.RemoteMode() && mode == 0) {
        if (extendCharState_ == 0) {
            // Sent before showTyped, which may replace KeyAscii with its Roman8 code.
            comm.xmitchar(Chr(KeyAscii), true);
            if (comm.LocalEchoRule()) showTyped();
            return;
        }
        // Kept because ExtendCharStep may set KeyAscii to 0 to consume the character.
        const int typed = KeyAscii;
        int P = 0;
        if (comm.LinkOpen()) P = ExtendCharStep(KeyAscii);
        if (extendCharState_ == 0) {
            // The entry is over: the pending character goes out first, then the typed one unless
            // it was consumed, both in a single send.
            std::string out;
            if (P > 0) out += Chr(P);
            if (KeyAscii != 0) out += Chr(typed);
            if (!out.empty()) comm.xmitchar(out, true);
        } else if (extendCharState_ >= 2) {
            if (P >= 0) {
                comm.xmitchar(Chr(P), true);
                h.PollingCommBuffer();
            }
        }
        return;
    }
    if (comm.RemoteMode() && (mode & 4)) {
        if (extendCharState_ == 0) showTyped();
        else ExtendCharStep(KeyAscii);
        return;
    }
    if (comm.RemoteMode()) {
        if (extendCharState_ == 0) {
            echoConvert(KeyAscii);
            links_.input->AppendLocal(Chr(KeyAscii));
            h.PollingCommBuffer();
        } else {
            ExtendCharStep(KeyAscii);
        }
        // Tested after the entry step, so a CR consumed there (now 0) does not send the line.
        if (KeyAscii == 13) ModifyLineXmit();
        return;
    }
    if (extendCharState_ == 0) showTyped();
    else ExtendCharStep(KeyAscii);
}

void Keyboard::ModifyLineXmit()
{
    FunctionKeys& fk = *links_.fkeys;
    DisplayMemory& m = *links_.mem;
    Comm& comm = *links_.line;
    fk.EndLineModify();
    // A negative AbsCurRow falls back to the current memory row.
    const int row = m.AbsCurRow() >= 0 ? m.AbsCurRow() : m.CurMemRow();
    const int startCol = std::max(m.TextBufLen()[row], m.TextBufLen()[-1]);
    int terminatorCol = 0;
    ReplyGate& gate = *links_.replies;
    gate.SetReply(fk.BuildBlockLine(startCol, terminatorCol));
    int kind = 2;
    gate.Hold(fk.GetDataRequestType(kind, 4));
    // A negative type means the line stays held and only DC2 goes out now. This path returns
    // without moving the cursor.
    if (gate.BlockDataType() < 0) {
        // The line waits for the DC1 that answers this DC2.
        gate.SendDC2();
        gate.MarkHostBusy();
        return;
    }
    gate.SendNow(true);
    if (!m.CursorPastEnd()) {
        // The cursor goes back to the row that was sent: to the left margin with local echo,
        // otherwise to the column where the data began.
        m.SetCurMemRow(row);
        m.SetPendingCurRow(-1, false);
        m.SetCurCol(comm.LocalEchoRule() ? m.LeftMargin() : startCol);
    }
}

} // namespace mv
