// Status and identity replies: the reply texts, the send-or-defer rule of
// the DC1/DC2 handshake and the ESC *s request parser.

#include "host/HostStream.h"
#include "shell/App.h"
#include "shell/ControlChars.h"

#include <algorithm>

namespace mv {

namespace {
char Digit(int value) { return static_cast<char>(value); }
} // namespace

std::string HostStream::BuildTerminalStatus(int StatusID, int StatusIDdevice)
{
    const FunctionKeys& fk = app_.fkeys;
    const bool block = (fk.XmitMode & 4) != 0;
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
        reply += Digit(48 + (fk.StrapD ? 0 : 8) + (StrapC ? 4 : 0) + (StrapB ? 2 : 0) + (app_.keyboard.StrapA ? 1 : 0));
        reply += Digit(48 + (fk.StrapH ? 8 : 0) + (fk.StrapG ? 4 : 0));
        reply += Digit(56 + (app_.comm.AutoLF ? 4 : 0) + (block ? 2 : 0) + (app_.settings.CapsLockMode ? 1 : 0));
        reply += "000";
        break;
    case 1: {
        const DisplayMemory& m = app_.mem;
        const std::string& parity = app_.comm.connection.Parity;
        reply = std::string(1, ctl::ESC) + "|050";
        reply += EscLogStrap ? '1' : '0';
        reply += '0';
        reply += (parity == "Even" || parity == "Odd") ? '8' : '0';
        char lock = '0';
        if (m.MemoryLock) {
            int value = 48 + 2 + (m.LockedRowMax != 0 ? 1 : 0);
            for (int line = 0; line <= m.LockedRowMax && line < static_cast<int>(m.LockTextBuf.size()); ++line) {
                if (!m.LockTextBuf[static_cast<size_t>(line)].empty()) {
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
        const std::string& status = app_.output.PrinterStatus;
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
        static const char* const data[] = {"0!#", " ", "  ", "\" ", nullptr, "cDHN"};
        const std::string d = StatusID == 7 ? "cDHN" : data[StatusID - 2];
        reply = std::string(1, static_cast<char>(64 + d.size())) + d;
        break;
    }
    default:
        break;
    }
    reply += (block && !fk.StrapD) ? ctl::RS : ctl::CR;
    return reply;
}

void HostStream::SendOrDeferStatus(int ReplyCode, int StatusID, int StatusIDdevice)
{
    DisplayMemory& m = app_.mem;
    int kind = ReplyCode;
    m.BlockDataType = app_.fkeys.GetDataRequestType(kind, 2);
    if (m.BlockDataType == 0) {
        m.BlockBuffer = BuildTerminalStatus(StatusID, StatusIDdevice);
        app_.comm.xmitchar(m.BlockBuffer, true);
        m.BlockBuffer.clear();
    } else if (m.BlockDataType < 0) {
        if (m.DC1Received) {
            app_.comm.xmitchar(std::string(1, ctl::DC2), false);
            m.BlockDataType = -m.BlockDataType;
            m.DC1Received = false;
        }
    }
}

int HostStream::EscStatusRequest(const std::string& NewEscSeq, int i)
{
    std::string number;
    bool minus = false;
    const int last = std::min(i, static_cast<int>(NewEscSeq.size()));
    for (int pos = 4; pos <= last; ++pos) {
        const char c = NewEscSeq[static_cast<size_t>(pos - 1)];
        if (c >= '0' && c <= '9') {
            number += c;
        } else if (c == '-') {
            minus = true;
        } else if (c == ' ') {
            // skipped
        } else if (c == '^') {
            // Leading zeros do not count; a number too long for 32 bits
            // answers like any other unlisted number (the identity).
            const auto first = number.find_first_not_of('0');
            const std::string digits = first == std::string::npos ? std::string() : number.substr(first);
            const long long n = number.empty() ? -1 : (digits.size() > 10 ? 0 : std::stoll(digits.empty() ? "0" : digits));
            if (number.empty())
                SendOrDeferStatus(6, -1, 0);
            else if (n == 1)
                minus ? SendOrDeferStatus(9, 2, 0) : SendOrDeferStatus(6, -1, 0);
            else if (n >= 2 && n <= 4)
                SendOrDeferStatus(static_cast<int>(8 + n), static_cast<int>(n + 1), 0);
            else if (n >= 12340 && n <= 12349)
                SendOrDeferStatus(16, 8, 0);
            else
                SendOrDeferStatus(6, -1, 0);
            number.clear();
        } else {
            number.clear();
        }
    }
    return 0;
}

} // namespace mv
