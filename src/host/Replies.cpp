// Status and identity replies: the reply texts, the send-or-defer rule of
// the DC1/DC2 handshake and the ESC *s request parser.

#include "host/HostStream.h"
#include "comm/ConnectionSettings.h"
#include "display/DisplayMemory.h"
#include "host/ControlChars.h"
#include "comm/Comm.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "settings/Settings.h"

#include <algorithm>

namespace mv {

namespace {
// Takes a character code, not a digit: callers add the 48 of '0' themselves, and sums above 57 run
// on into ':' to '?'.
char Digit(int value) { return static_cast<char>(value); }
} // namespace

// Valid only because the dialogue is the base part of a HostStream.
HostStream& HostDialogue::host() { return static_cast<HostStream&>(*this); }

// Builds the text from the state at the time of the call. An unlisted StatusID yields the
// terminator alone.
std::string HostDialogue::BuildTerminalStatus(int StatusID, int StatusIDdevice)
{
    const FunctionKeys& fk = *links_.modes;
    const bool block = (fk.XmitMode() & 4) != 0;
    std::string reply;
    switch (StatusID) {
    case -1:
        reply = "70092";
        break;
    case 8:
        reply = "MORVEX-V3.1";
        break;
    case 0:
        reply = std::string(1, ctl::ESC) + "\\?";
        // Strap D counts inverted: off adds 8. With D off, C and A on and B off, 48 + 8 + 4 + 1 =
        // 61 gives '='.
        reply += Digit(48 + (fk.StrapD() ? 0 : 8) + (host().StrapC() ? 4 : 0) + (host().StrapB() ? 2 : 0) + (links_.keys->StrapA() ? 1 : 0));
        reply += Digit(48 + (fk.StrapH() ? 8 : 0) + (fk.StrapG() ? 4 : 0));
        // The base 56 keeps the 8 bit set, so this character runs from '8' to '?'.
        reply += Digit(56 + (links_.linkOut->AutoLF() ? 4 : 0) + (block ? 2 : 0) + (links_.settings->CapsLockMode() ? 1 : 0));
        reply += "000";
        break;
    case 1: {
        const DisplayMemory& m = *links_.memState;
        const std::string& parity = links_.linkIn->connection().Parity;
        reply = std::string(1, ctl::ESC) + "|050";
        reply += host().EscLogStrap() ? '1' : '0';
        reply += '0';
        reply += (parity == "Even" || parity == "Odd") ? '8' : '0';
        char lock = '0';
        if (m.MemoryLock()) {
            // Locked rows beyond row 0 add 1, and the first locked line holding text adds 4, once:
            // 48 + 2 + 1 + 4 = 55 gives '7'. Without memory lock it stays '0'.
            int value = 48 + 2 + (m.LockedRowMax() != 0 ? 1 : 0);
            for (int line = 0; line <= m.LockedRowMax() && line < static_cast<int>(m.LockTextBuf().size()); ++line) {
                if (!m.LockTextBuf()[static_cast<size_t>(line)].empty()) {
                    value += 4;
                    break;
                }
            }
            lock = Digit(value);
        }
        reply += lock;
        break;
    }
    case 6: {
        const std::string& status = links_.printer->PrinterStatus();
        reply = std::string(1, ctl::ESC) + "\\p" + (StatusIDdevice == 4 ? "4" : "6");
        reply += status == "F" ? '1' : '0';
        reply += (status == "S" || status == "F") ? '8' : '0';
        reply += StatusIDdevice == 4 ? '1' : '0';
        break;
    }
    case 2:
    case 3:
    case 4:
    case 5:
    case 7: {
        // Indexed by StatusID - 2; the null entry is the slot of 6, which has its own case and
        // must not reach the string constructor.
        static const char* const data[] = {"0!#", " ", "  ", "\" ", nullptr, "cDHN"};
        const std::string d = StatusID == 7 ? "cDHN" : data[StatusID - 2];
        // The first character carries the length: three characters of data give 64 + 3 = 67, 'C'.
        reply = std::string(1, static_cast<char>(64 + d.size())) + d;
        break;
    }
    default:
        break;
    }
    // The same choice as the terminator in BuildReply, so replies end alike whether sent now or at
    // the DC1.
    reply += (block && !fk.StrapD()) ? ctl::RS : ctl::CR;
    return reply;
}

// ReplyCode and StatusID must name the same reply: a deferred one is rebuilt by BuildReply from
// the kind alone, with the state found at the DC1.
void HostDialogue::SendOrDeferStatus(int ReplyCode, int StatusID, int StatusIDdevice)
{
    ReplyGate& gate = host().Replies;
    int kind = ReplyCode;
    // Nonzero means the gate now holds the kind, so no text is stored here.
    if (gate.Offer(links_.blockReplies->GetDataRequestType(kind, 2)) != 0) return;
    gate.SetReply(BuildTerminalStatus(StatusID, StatusIDdevice));
    gate.SendNow(true);
}

EscResult HostDialogue::EscStatusRequest(const EscSequence& seq)
{
    // Stays set for the parameters after the signed one, too.
    bool minus = false;
    for (const EscParameter& p : seq.params) {
        if (p.sign == '-')
            minus = true;
        if (p.letter == '^') {
            // A number too long for 32 bits answers like any other unlisted
            // number (the identity).
            const long long n = p.value();
            if (!p.hasDigits())
                SendOrDeferStatus(6, -1, 0);
            else if (n == 1)
                minus ? SendOrDeferStatus(9, 2, 0) : SendOrDeferStatus(6, -1, 0);
            else if (n >= 2 && n <= 4)
                SendOrDeferStatus(static_cast<int>(8 + n), static_cast<int>(n + 1), 0);
            else if (n >= 12340 && n <= 12349)
                SendOrDeferStatus(16, 8, 0);
            else
                SendOrDeferStatus(6, -1, 0);
        }
    }
    return EscResult::Done;
}

} // namespace mv
