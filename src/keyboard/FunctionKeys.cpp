// The handshake decision, the absolute cursor address, the user-key
// transmission and report, and the key-caption upkeep.

#include "display/DisplayMemory.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "host/ControlChars.h"
#include "settings/Settings.h"
#include "shell/Shell.h"
#include "comm/Comm.h"
#include "output/Output.h"

#include <cstdlib>

namespace mv {

// Runs user keys, builds the cursor address and user-key reports sent to the host, and keeps the
// starred captions in step with the modes. FuncKeyXmit feeds a key's text to the local input, the
// line or the reply gate, the last under the handshake that GetDataRequestType works out from the
// straps. The key tables are references into Settings, which must outlive this object, and edits
// land there directly. Connect has to come before the other methods that reach through links_.
FunctionKeys::FunctionKeys(Settings& keyTables)
    : UserKeyString(keyTables.userKeyString_),
      userKeyAttr_(keyTables.userKeyAttr_),
      funcKeyLabel1_(keyTables.funcKeyLabel1_),
      funcKeyLabel2_(keyTables.funcKeyLabel2_),
      userKeyString_(keyTables.userKeyString_)
{
    // Keys 9 and 10 of set 0 are the only ones enabled at the start; the rest are false from the
    // member's initialiser.
    funcKeyEnabled_[0][9] = true;
    funcKeyEnabled_[0][10] = true;
}

void FunctionKeys::Connect(const Links& links)
{
    links_ = links;
}

int FunctionKeys::GetDataRequestType(int& RequestType, int datatype)
{
    ReplyGate::Straps straps;
    straps.G = strapG_;
    straps.H = strapH_;
    // Bit 4 of the transfer mode is block mode; strap D set means transfer by line.
    straps.block = (xmitMode_ & 4) != 0;
    straps.lineTransfer = strapD_;
    const int result = ReplyGate::RequestKind(RequestType, datatype, straps);
    RequestType = result;
    return result;
}

namespace {
// Text transmitted inside its scope goes out without the character-set
// conversion.
class Unconverted {
public:
    // Conversion is suspended for the object's lifetime and resumes on every way out of the scope.
    // Copying is barred so that it resumes once.
    explicit Unconverted(Comm& line) : line_(line) { line_.SuspendConversion(); }
    ~Unconverted() { line_.ConvertTransmissions(); }
    Unconverted(const Unconverted&) = delete;
    Unconverted& operator=(const Unconverted&) = delete;

private:
    Comm& line_;
};

// The last three digits of n, zero-padded on the left.
std::string ThreeDigits(int n)
{
    // 7 gives "007" and 1234 gives "234"; the sign is dropped.
    std::string s = "00" + std::to_string(std::abs(n));
    return s.substr(s.size() - 3);
}
} // namespace

std::string FunctionKeys::BuildAbsAddr()
{
    const DisplayMemory& m = *links_.mem;
    // Counts the rows from the oldest to the top of the window, going round the ring when the top
    // row's index is the lower one. With MaxRow 99, FirstRow 90 and TopRow 5 the result is 99 - 90
    // + 5 + 1 = 15.
    int n = m.TopRow() >= m.FirstRow() ? m.TopRow() - m.FirstRow() : m.MaxRow() - m.FirstRow() + m.TopRow() + 1;
    if (n > m.MaxRow())
        n = m.MaxRow();
    // The cursor row counts from the window's top, so the sum is its row in memory.
    const int row = n + m.CurRow();
    return std::string(1, ctl::ESC) + "&a" + ThreeDigits(m.CurCol()) + "c" + ThreeDigits(row) + "R";
}

std::string FunctionKeys::UserKeyReport(int k) const
{
    // Pads or cuts each caption to exactly 8 characters, which makes up the fixed 16 announced by
    // "16d".
    auto fit8 = [](std::string s) {
        s.resize(8, ' ');
        return s;
    };
    const std::string& text = UserKeyString[static_cast<size_t>(k)];
    return std::string(1, ctl::ESC) + "&f" + std::to_string(k + 1) + "k"
        + std::to_string(userKeyAttr_[static_cast<size_t>(k)]) + "a16d"
        + ThreeDigits(static_cast<int>(text.size())) + "L"
        + fit8(funcKeyLabel1_[UserKeySet][static_cast<size_t>(k)])
        + fit8(funcKeyLabel2_[UserKeySet][static_cast<size_t>(k)]) + text;
}

std::string FunctionKeys::BuildUserKeyLine()
{
    // Each key takes two menu rows: row 5 reports f3 and moves the menu to row 6. After f8 the row
    // is 16, so the next call answers with the block terminator.
    const int k = userKeysMenuRow_ / 2;
    if (k >= 0 && k <= 7) {
        userKeysMenuRow_ = (k + 1) * 2;
        return UserKeyReport(k) + ctl::CR;
    }
    return blockTerminator_ + ctl::CR;
}

std::string FunctionKeys::BuildUserKeyPage()
{
    // Page block mode ends each report with CR LF, other modes with CR alone. Unlike
    // BuildUserKeyLine, this leaves the menu row where it is.
    const bool pageBlock = (xmitMode_ & 4) && !strapD_;
    std::string out;
    for (int k = 0; k < 8; ++k) {
        out += UserKeyReport(k);
        out += pageBlock ? std::string("\r\n") : std::string("\r");
    }
    return out + blockTerminator_;
}

void FunctionKeys::SetCaption(int line, int path, int key, const std::string& text)
{
    if (path < 0 || path >= KeySets || key < 0 || key >= KeysPerSet)
        return;
    (line == 1 ? funcKeyLabel1_ : funcKeyLabel2_)[static_cast<size_t>(path)][static_cast<size_t>(key)] = text;
    // Keys from 8 up in set 0 are on the row whichever set is current, so their captions show at
    // once.
    if (path == curFuncPath_ || (key >= 8 && path == 0))
        (line == 1 ? cntlLabel1_ : cntlLabel2_)[static_cast<size_t>(key)] = text;
}

void FunctionKeys::FuncKeyXmit(const std::string& FuncKeyCmd, int FuncKeyAttribute)
{
    if (links_.edit->SelectActive()) {
        links_.edit->EndSelection();
        links_.mem->MarkScreenChanged();
        links_.mem->MarkAllRowsChanged();
    }
    // An empty key still ends an active selection, but sends nothing.
    if (FuncKeyCmd.empty())
        return;
    Comm& comm = *links_.line;
    HostStream& host = *links_.host;
    if (FuncKeyAttribute == 0) {
        userKeyRunning_ = true;
        for (char c : FuncKeyCmd) {
            std::string one(1, c);
            if (comm.RemoteMode()) {
                {
                    // The inner block restores conversion before the echo and the polling below,
                    // so only this character goes out raw.
                    const Unconverted raw(comm);
                    comm.xmitchar(one, true);
                }
                if (comm.LocalEchoRule()) {
                    links_.input->AppendLocal(one);
                    // The added LF goes to the local input only; the host is sent just the CR.
                    if (c == ctl::CR && comm.AutoLF())
                        links_.input->AppendLocal(ctl::LF);
                }
            } else {
                links_.input->AppendLocal(one);
                if (c == ctl::CR && comm.AutoLF())
                    links_.input->AppendLocal(ctl::LF);
            }
            // Polling after each character lets host input be handled while a long key is still
            // being sent.
            host.PollingCommBuffer();
        }
    } else if (FuncKeyAttribute == 1) {
        userKeyRunning_ = true;
        std::string text;
        for (char c : FuncKeyCmd) {
            text += c;
            if (c == ctl::CR && comm.AutoLF())
                text += ctl::LF;
        }
        // A Local key is queued whole and polled once, and nothing goes to the line.
        links_.input->AppendLocal(text);
        host.PollingCommBuffer();
    } else if (FuncKeyAttribute == 2 && comm.RemoteMode()) {
        userKeyRunning_ = true;
        const bool block = (xmitMode_ & 4) != 0;
        // The key waits for the host except with straps G and H both on, or in page block mode
        // with H on and G off.
        userKeyWaiting_ = true;
        if (block && strapH_ && !strapG_ && !strapD_)
            userKeyWaiting_ = false;
        if (strapG_ && strapH_)
            userKeyWaiting_ = false;
        ReplyGate& gate = *links_.replies;
        // RS ends the text in page block mode, CR otherwise.
        gate.SetReply(FuncKeyCmd + ((block && !strapD_) ? ctl::RS : ctl::CR));
        int kind = 1;
        gate.Hold(GetDataRequestType(kind, 3));
        // 0 sends now and a negative kind asks with DC2 first. A positive kind takes neither
        // branch, and the reply stays held in the gate.
        if (gate.BlockDataType() == 0) {
            if (xmitCursorAddress_)
                gate.PrependReply(BuildAbsAddr());
            {
                const Unconverted raw(comm);
                gate.SendNow(true);
            }
            if (comm.LocalEchoRule()) {
                links_.input->AppendLocal(FuncKeyCmd + ctl::CR + ctl::DC1);
                host.PollingCommBuffer();
            }
        } else if (gate.BlockDataType() < 0) {
            // The echo is put off; the text is kept until TakePendingEchoText collects it.
            userKeyEchoText_ = FuncKeyCmd;
            if (xmitCursorAddress_)
                gate.PrependReply(BuildAbsAddr());
            if (gate.DC1Received()) {
                const Unconverted raw(comm);
                gate.AskHostWhenReady();  // DC2 now; the key's text at the DC1
            }
        }
    } else {
        // A Transmit key off line, or an unknown attribute, does nothing and leaves
        // userKeyRunning_ untouched.
        return;
    }
    userKeyRunning_ = false;
}

// ---- Captions of the mode and device keys ---------------------------------

void FunctionKeys::UpdateAutoLFKey()
{
    SetCaption(2, 3, 7, links_.line->AutoLF() ? "   LF *" : "   LF");
}

void FunctionKeys::UpdateBlockModeKey()
{
    SetCaption(2, 3, 2, (xmitMode_ & 4) ? " Mode  *" : " Mode");
}

void FunctionKeys::UpdateModifyAllKey()
{
    SetCaption(2, 3, 1, (xmitMode_ & 2) ? "  All  *" : "  All");
}

void FunctionKeys::UpdateRemoteModeKey()
{
    SetCaption(2, 3, 3, links_.line->RemoteMode() ? "  Mode *" : "  Mode");
    // Going remote with no DC1 received counts the host as ready and unlocks the keyboard, which
    // could otherwise stay locked.
    if (links_.line->RemoteMode() && !links_.replies->DC1Received()) {
        links_.replies->MarkHostReady();
        links_.keyboard->SetKeyboardLocked(false);
    }
}

void FunctionKeys::UpdateToDisplayKey()
{
    // The destination bits are those InitFunctionKeys reads: 1 display, 2 printer, 4 file.
    SetCaption(2, 1, 2, (links_.record->RecordDestinations() & 1) ? "Display*" : "Display");
}

void FunctionKeys::UpdateToPrinterKey()
{
    SetCaption(2, 1, 1, (links_.record->RecordDestinations() & 2) ? "Printer*" : "Printer");
}

void FunctionKeys::UpdateToFileKey()
{
    SetCaption(2, 1, 3, (links_.record->RecordDestinations() & 4) ? "  File *" : "  File");
}

} // namespace mv
