// The handshake decision, the absolute cursor address, the user-key
// transmission and report, and the key-caption upkeep.

#include "keyboard/FunctionKeys.h"
#include "shell/App.h"
#include "shell/ControlChars.h"

#include <cstdlib>

namespace mv {

FunctionKeys::FunctionKeys(App& app)
    : UserKeyString(app.settings.UserKeyString),
      UserKeyAttr(app.settings.UserKeyAttr),
      FuncKeyLabel1(app.settings.FuncKeyLabel1),
      FuncKeyLabel2(app.settings.FuncKeyLabel2),
      app_(app)
{
    FuncKeyEnabled[0][9] = true;
    FuncKeyEnabled[0][10] = true;
}

int FunctionKeys::GetDataRequestType(int& RequestType, int datatype)
{
    const int k = std::abs(RequestType);
    const bool block = (XmitMode & 4) != 0;
    int result = 0;
    if (StrapG && StrapH) {
        result = 0;
    } else if (StrapG) {
        result = (datatype >= 1 && datatype <= 5) ? -k : 0;
    } else if (StrapH) {
        result = datatype == 2 ? k : 0;
    } else {
        switch (datatype) {
        case 1:
        case 5: result = block ? -k : 0; break;
        case 2: result = k; break;
        case 3: result = !block ? 0 : (LineTransferMode ? k : -k); break;
        default: result = 0; break;
        }
    }
    RequestType = result;
    return result;
}

namespace {
// The last three digits of n, zero-padded on the left.
std::string ThreeDigits(int n)
{
    std::string s = "00" + std::to_string(std::abs(n));
    return s.substr(s.size() - 3);
}
} // namespace

std::string FunctionKeys::BuildAbsAddr()
{
    const DisplayMemory& m = app_.mem;
    int n = m.TopRow() >= m.FirstRow() ? m.TopRow() - m.FirstRow() : m.MaxRow - m.FirstRow() + m.TopRow() + 1;
    if (n > m.MaxRow)
        n = m.MaxRow;
    const int row = n + m.CurRow();
    return std::string(1, ctl::ESC) + "&a" + ThreeDigits(m.CurCol()) + "c" + ThreeDigits(row) + "R";
}

std::string FunctionKeys::UserKeyReport(int k) const
{
    auto fit8 = [](std::string s) {
        s.resize(8, ' ');
        return s;
    };
    const std::string& text = UserKeyString[static_cast<size_t>(k)];
    return std::string(1, ctl::ESC) + "&f" + std::to_string(k + 1) + "k"
        + std::to_string(UserKeyAttr[static_cast<size_t>(k)]) + "a16d"
        + ThreeDigits(static_cast<int>(text.size())) + "L"
        + fit8(FuncKeyLabel1[UserKeySet][static_cast<size_t>(k)])
        + fit8(FuncKeyLabel2[UserKeySet][static_cast<size_t>(k)]) + text;
}

std::string FunctionKeys::BuildUserKeyLine()
{
    const int k = UserKeysMenuRow / 2;
    if (k >= 0 && k <= 7) {
        UserKeysMenuRow = (k + 1) * 2;
        return UserKeyReport(k) + ctl::CR;
    }
    return BlockTerminator + ctl::CR;
}

std::string FunctionKeys::BuildUserKeyPage()
{
    const bool pageBlock = (XmitMode & 4) && !LineTransferMode;
    std::string out;
    for (int k = 0; k < 8; ++k) {
        out += UserKeyReport(k);
        out += pageBlock ? std::string("\r\n") : std::string("\r");
    }
    return out + BlockTerminator;
}

void FunctionKeys::SetCaption(int line, int path, int key, const std::string& text)
{
    if (path < 0 || path >= KeySets || key < 0 || key >= KeysPerSet)
        return;
    (line == 1 ? FuncKeyLabel1 : FuncKeyLabel2)[static_cast<size_t>(path)][static_cast<size_t>(key)] = text;
    if (path == CurFuncPath || (key >= 8 && path == 0))
        (line == 1 ? CntlLabel1 : CntlLabel2)[static_cast<size_t>(key)] = text;
}

void FunctionKeys::FuncKeyXmit(const std::string& FuncKeyCmd, int FuncKeyAttribute)
{
    if (app_.edit.SelectActive) {
        app_.edit.InitSelect();
        app_.edit.SelectActive = false;
        app_.mem.ScreenChanged = true;
        app_.mem.RowChanged[-1] = -1;
    }
    if (FuncKeyCmd.empty())
        return;
    Comm& comm = app_.comm;
    HostStream& host = app_.host;
    DisplayMemory& mem = app_.mem;
    if (FuncKeyAttribute == 0) {
        UserKeyRunning = true;
        for (char c : FuncKeyCmd) {
            std::string one(1, c);
            if (comm.RemoteMode) {
                comm.ConvertOnTransmit = false;
                comm.xmitchar(one, true);
                comm.ConvertOnTransmit = true;
                if (comm.LocalEchoRule()) {
                    host.input.AppendLocal(one);
                    if (c == ctl::CR && comm.AutoLF)
                        host.input.AppendLocal(ctl::LF);
                }
            } else {
                host.input.AppendLocal(one);
                if (c == ctl::CR && comm.AutoLF)
                    host.input.AppendLocal(ctl::LF);
            }
            host.PollingCommBuffer();
        }
    } else if (FuncKeyAttribute == 1) {
        UserKeyRunning = true;
        std::string text;
        for (char c : FuncKeyCmd) {
            text += c;
            if (c == ctl::CR && comm.AutoLF)
                text += ctl::LF;
        }
        host.input.AppendLocal(text);
        host.PollingCommBuffer();
    } else if (FuncKeyAttribute == 2 && comm.RemoteMode) {
        UserKeyRunning = true;
        const bool block = (XmitMode & 4) != 0;
        UserKeyWaiting = true;
        if (block && StrapH && !StrapG && !LineTransferMode)
            UserKeyWaiting = false;
        if (StrapG && StrapH)
            UserKeyWaiting = false;
        mem.BlockBuffer = FuncKeyCmd + ((block && !LineTransferMode) ? ctl::RS : ctl::CR);
        int kind = 1;
        mem.BlockDataType = GetDataRequestType(kind, 3);
        if (mem.BlockDataType == 0) {
            if (XmitCursorAddress)
                mem.BlockBuffer = BuildAbsAddr() + mem.BlockBuffer;
            comm.ConvertOnTransmit = false;
            comm.xmitchar(mem.BlockBuffer, true);
            comm.ConvertOnTransmit = true;
            mem.BlockBuffer.clear();
            if (comm.LocalEchoRule()) {
                host.input.AppendLocal(FuncKeyCmd + ctl::CR + ctl::DC1);
                host.PollingCommBuffer();
            }
        } else if (mem.BlockDataType < 0) {
            UserKeyEchoText = FuncKeyCmd;
            if (XmitCursorAddress)
                mem.BlockBuffer = BuildAbsAddr() + mem.BlockBuffer;
            if (mem.DC1Received) {
                std::string dc2(1, ctl::DC2);
                comm.ConvertOnTransmit = false;
                comm.xmitchar(dc2, false);
                comm.ConvertOnTransmit = true;
                mem.BlockDataType = 1;
                mem.DC1Received = false;
            }
        }
    } else {
        return;
    }
    UserKeyRunning = false;
}

// ---- Captions of the mode and device keys ---------------------------------

void FunctionKeys::UpdateAutoLFKey()
{
    SetCaption(2, 3, 7, app_.comm.AutoLF ? "   LF *" : "   LF");
}

void FunctionKeys::UpdateBlockModeKey()
{
    SetCaption(2, 3, 2, (XmitMode & 4) ? " Mode  *" : " Mode");
}

void FunctionKeys::UpdateModifyAllKey()
{
    SetCaption(2, 3, 1, (XmitMode & 2) ? "  All  *" : "  All");
}

void FunctionKeys::UpdateRemoteModeKey()
{
    SetCaption(2, 3, 3, app_.comm.RemoteMode ? "  Mode *" : "  Mode");
    if (app_.comm.RemoteMode && !app_.mem.DC1Received) {
        app_.mem.DC1Received = true;
        app_.render.KeyBoardStatus.Visible = false;
    }
}

void FunctionKeys::UpdateToDisplayKey()
{
    SetCaption(2, 1, 2, (app_.output.RecordDestinations & 1) ? "Display*" : "Display");
}

void FunctionKeys::UpdateToPrinterKey()
{
    SetCaption(2, 1, 1, (app_.output.RecordDestinations & 2) ? "Printer*" : "Printer");
}

void FunctionKeys::UpdateToFileKey()
{
    SetCaption(2, 1, 3, (app_.output.RecordDestinations & 4) ? "  File *" : "  File");
}

} // namespace mv
