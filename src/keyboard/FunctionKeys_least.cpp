// Least forms of the function-key procedures that the host dialogue calls:
// the key tables' defaults, the Enter function, the block read, the four
// Enter block builders and key execution. Block texts are built from the
// row characters alone (no enhancement, field or character-set codes);
// format-mode field transfers take the cursor line. The full forms come
// with the function-key subsystem.

#include "keyboard/FunctionKeys.h"
#include "shell/App.h"
#include "shell/ControlChars.h"

#include <algorithm>

namespace mv {

void FunctionKeys::InitFunctionKeys()
{
    for (int s = 0; s < KeySets; ++s) {
        FuncKeyLabel1[static_cast<size_t>(s)].fill(std::string());
        FuncKeyLabel2[static_cast<size_t>(s)].fill(std::string());
    }
    auto set = [this](int path, int key, const char* top, const char* bottom) {
        FuncKeyLabel1[static_cast<size_t>(path)][static_cast<size_t>(key)] = top;
        FuncKeyLabel2[static_cast<size_t>(path)][static_cast<size_t>(key)] = bottom;
    };
    set(0, 0, "Device", "Control");
    set(0, 1, "Margins/", "Tabs/Col");
    set(0, 3, " Modes", "");
    set(0, 4, "  Menu", "  Off");
    set(1, 0, " Device", " Modes");
    set(1, 1, "   To", "Printer");
    set(1, 2, "   To", "Display");
    set(1, 3, "   To", "  File");
    set(2, 0, "Device", "Control");
    set(2, 1, " Record", "  Mode");
    set(2, 2, "  Log", " Bottom");
    set(2, 3, "  Log", "  Top");
    set(3, 0, "  Line", " Modify");
    set(3, 1, " Modify", "  All");
    set(3, 2, " Block", " Mode");
    set(3, 3, " Remote", "  Mode");
    set(3, 5, " Memory", "  Lock");
    set(3, 6, "Display", "Functns");
    set(3, 7, "  Auto", "   LF");
    set(4, 0, " Global", " Config");
    set(4, 2, "DataComm", "Config");
    set(4, 3, " Ext Dev", " Config");
    set(4, 4, "Terminal", " Config");
    for (int k = 0; k < 8; ++k) {
        set(UserKeySet, k, ("   f" + std::to_string(k + 1)).c_str(), "");
        UserKeyString[static_cast<size_t>(k)] = std::string(1, ctl::ESC) + static_cast<char>('p' + k);
        UserKeyAttr[static_cast<size_t>(k)] = 2;
    }
    FuncKeyEnabled[0][9] = true;
    FuncKeyEnabled[0][10] = true;
    SetFunctionKeys(CurFuncPath);
}

void FunctionKeys::UpdateDisplayFuncKey()
{
    SetCaption(2, 3, 6, DisplayFunctions ? "Functns*" : "Functns");
    app_.host.InEscSequence = false;
}

void FunctionKeys::FormUpdateStatus()
{
    PendingCalls.push_back("FormUpdateStatus()");
}

namespace {

int CursorRingRow(const DisplayMemory& m)
{
    return m.AbsCurRow >= 0 ? m.AbsCurRow : m.CurMemRow;
}

// The cursor row from column StartLoc, terminated by CR; TerminatorCol is the
// 1-based position of the row's block terminator, -1 when it has none.
std::string BlockLine(App& app, int StartLoc, int& TerminatorCol)
{
    const DisplayMemory& m = app.mem;
    const std::string rs(1, ctl::RS);
    if (m.CursorPastEnd)
        return rs + ctl::CR;
    const int row = CursorRingRow(m);
    if (row < 0 || row >= static_cast<int>(m.TextBuf1.size()))
        return rs + ctl::CR;
    const std::string& text = m.TextBuf1[static_cast<size_t>(row)];
    if (text.empty())
        return std::string(1, ctl::CR);
    if (static_cast<int>(text.size()) <= StartLoc)
        return rs + ctl::CR;
    const auto p = text.find(ctl::RS);
    TerminatorCol = p == std::string::npos ? -1 : static_cast<int>(p) + 1;
    return text.substr(static_cast<size_t>(std::max(StartLoc, 0))) + ctl::CR;
}

// Display memory from the cursor row (or the oldest row) to the newest, one
// line each, then the block terminator.
std::string BlockPage(App& app, bool fromTop)
{
    const DisplayMemory& m = app.mem;
    const std::string sep = "\r\n";
    int row = fromTop ? m.FirstRow : CursorRingRow(m);
    std::string out;
    for (int guard = 0; guard <= m.MaxRow + 1; ++guard) {
        if (row < 0 || row >= static_cast<int>(m.TextBuf1.size()))
            break;
        const std::string& text = m.TextBuf1[static_cast<size_t>(row)];
        if (!out.empty() || row != m.FirstRow)
            out += sep;
        out += text;
        if (text.find(ctl::RS) != std::string::npos)
            return out;
        if (row == m.LastRow)
            break;
        row = m.NextRow(row);
    }
    return out + sep + ctl::RS;
}

} // namespace

void FunctionKeys::ExecEscd()
{
    DisplayMemory& m = app_.mem;
    app_.render.KeyBoardStatus.Visible = true;
    const std::string address = BuildAbsAddr();
    bool prefix = XmitCursorAddress;
    const bool block = (XmitMode & 4) != 0;
    int terminatorCol = 0;
    if (UserKeysMenu) {
        m.BlockBuffer = (block && !LineTransferMode) ? BuildUserKeyPage() : BuildUserKeyLine();
    } else if (FormatMode) {
        PendingCalls.push_back("ExecEscd(format)");
        m.BlockBuffer = (block && !LineTransferMode) ? BlockPage(app_, StrapH) : BlockLine(app_, m.CurCol, terminatorCol);
    } else if (block && LineTransferMode) {
        m.BlockBuffer = BlockLine(app_, StrapH ? 0 : m.CurCol, terminatorCol);
        if (terminatorCol >= 0)
            m.CurCol = terminatorCol;
    } else if (block) {
        m.BlockBuffer = BlockPage(app_, false);
    } else {
        if (XmitMode & 1) {
            XmitMode &= ~1;
            SetCaption(2, 3, 0, " Modify");
            prefix = false;
        }
        if (XmitMode & 2)
            prefix = false;
        m.BlockBuffer = BlockLine(app_, 0, terminatorCol);
        if (terminatorCol >= 0)
            m.CurCol = terminatorCol;
    }
    if (prefix)
        m.BlockBuffer = address + m.BlockBuffer;
    UserKeysMenu = false;
}

std::string FunctionKeys::BuildBlockLine(int StartLoc, int TerminatorCol)
{
    return BlockLine(app_, StartLoc, TerminatorCol);
}

void FunctionKeys::BuildBlockEnter1()
{
    PendingCalls.push_back("BuildBlockEnter1()");
    int terminatorCol = -1;
    app_.mem.BlockBuffer = LineTransferMode ? BlockLine(app_, app_.mem.CurCol, terminatorCol) : BlockPage(app_, true);
    if (XmitCursorAddress)
        app_.mem.BlockBuffer = BuildAbsAddr() + app_.mem.BlockBuffer;
}

void FunctionKeys::BuildBlockEnter2()
{
    PendingCalls.push_back("BuildBlockEnter2()");
    int terminatorCol = -1;
    app_.mem.BlockBuffer = BlockLine(app_, app_.mem.CurCol, terminatorCol);
    if (XmitCursorAddress)
        app_.mem.BlockBuffer = BuildAbsAddr() + app_.mem.BlockBuffer;
}

void FunctionKeys::BuildBlockEnter3()
{
    int terminatorCol = -1;
    if (LineTransferMode)
        app_.mem.BlockBuffer = BlockLine(app_, StrapH ? 0 : app_.mem.CurCol, terminatorCol);
    else
        app_.mem.BlockBuffer = BlockPage(app_, true);
    if (XmitCursorAddress)
        app_.mem.BlockBuffer = BuildAbsAddr() + app_.mem.BlockBuffer;
}

void FunctionKeys::BuildBlockEnter4()
{
    DisplayMemory& m = app_.mem;
    if (XmitMode & 1) {
        XmitMode &= ~1;
        SetCaption(2, 3, 0, " Modify");
    }
    const int row = CursorRingRow(m);
    const int start = std::max(m.TextBufLen[row], m.TextBufLen[-1]);
    int terminatorCol = -1;
    m.BlockBuffer = BlockLine(app_, start, terminatorCol);
    if (!m.CursorPastEnd) {
        m.CurMemRow = row;
        m.AbsCurRow = -1;
        m.CursorPastEnd = false;
        m.CurCol = start;
    }
    app_.comm.xmitchar(m.BlockBuffer, true);
    if (app_.comm.LocalEchoRule())
        app_.host.ReceiveBuffer += m.BlockBuffer;
    m.BlockBuffer.clear();
    app_.platform.ProcessEvents();
}

void FunctionKeys::ExecEnterKey()
{
    DisplayMemory& m = app_.mem;
    Comm& comm = app_.comm;
    app_.render.KeyBoardStatus.Visible = true;
    const bool block = (XmitMode & 4) != 0;
    // A negative answer: DC2 (and CR for line transfers) goes to the host and
    // the request type turns positive.
    auto sendDC2 = [&] {
        std::string dc2(1, ctl::DC2);
        if (LineTransferMode) {
            dc2 += ctl::CR;
            comm.xmitchar(dc2, true);
        } else {
            comm.xmitchar(dc2, false);
        }
        m.BlockDataType = -m.BlockDataType;
    };
    // Outside the format/block case the DC2 goes only while the host is known
    // to be ready.
    auto owedDC2 = [&] {
        if (!m.DC1Received)
            return;
        sendDC2();
        m.BlockBuffer.clear();
        m.DC1Received = false;
    };
    if (FormatMode) {
        if (!comm.RemoteMode)
            return;
        int kind = block ? 20 : 17;
        m.BlockDataType = GetDataRequestType(kind, block ? 5 : 4);
        if (m.BlockDataType == 0) {
            if (block) {
                BuildBlockEnter1();
                comm.xmitchar(m.BlockBuffer, false);
            } else {
                BuildBlockEnter2();
                comm.xmitchar(m.BlockBuffer, true);
            }
            m.BlockBuffer.clear();
        } else if (m.BlockDataType < 0) {
            if (block) {
                sendDC2();
            } else {
                owedDC2();
            }
        }
        return;
    }
    if (block) {
        if (!comm.RemoteMode)
            return;
        int kind = 18;
        m.BlockDataType = GetDataRequestType(kind, 5);
        if (m.BlockDataType == 0) {
            BuildBlockEnter3();
            comm.xmitchar(m.BlockBuffer, true);
            m.BlockBuffer.clear();
        } else if (m.BlockDataType < 0) {
            owedDC2();
        }
        return;
    }
    if (comm.RemoteMode) {
        int kind = 19;
        m.BlockDataType = GetDataRequestType(kind, 5);
        if (m.BlockDataType == 0) {
            BuildBlockEnter4();
            comm.xmitchar(m.BlockBuffer, false);
        } else if (m.BlockDataType < 0) {
            owedDC2();
        }
        return;
    }
    if (XmitMode & 1) {
        XmitMode &= ~1;
        SetCaption(2, 3, 0, " Modify");
    }
    m.CurCol = 0;
}

void FunctionKeys::ExecFuncKey(int FuncPath, int Index, int Shift)
{
    if (FuncPath == UserKeySet && Index >= 0 && Index <= 7) {
        FuncKeyXmit(UserKeyString[static_cast<size_t>(Index)], UserKeyAttr[static_cast<size_t>(Index)]);
        return;
    }
    if (Index == 11) {
        ExecEnterKey();
        return;
    }
    if (Index == 8) {
        // F9, the extended-character entry, in every key set; not in record mode.
        if (app_.output.RecordModeState == 0) app_.keyboard.ExtendCharKey();
        return;
    }
    if (FuncPath == 0 && Index == 1) {
        // "Margins/Tabs/Col": opens or closes the tab-stop panel; not in record mode.
        if (app_.output.RecordModeState != 0) return;
        Edit& ed = app_.edit;
        ed.TabPanelVisible = !ed.TabPanelVisible;
        if (ed.TabPanelVisible) ed.ShowTabPanel();
        else ed.TabCancel_Click();
        return;
    }
    PendingCalls.push_back("ExecFuncKey(" + std::to_string(FuncPath) + "," + std::to_string(Index) + ","
                           + std::to_string(Shift) + ")");
}

} // namespace mv
