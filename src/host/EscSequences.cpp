// ESC and one character: cursor and editing moves (through the very
// procedures the keys use), tab stops and margins, keyboard lock, cursor
// sense and block read, field marks, modes and the user-keys menu.

#include "host/HostStream.h"
#include "shell/App.h"
#include "shell/ControlChars.h"

#include <cstdio>

namespace mv {

// ---- Replies ---------------------------------------------------------------------

namespace {
std::string ThreeDigits(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", v);
    return buf;
}
} // namespace

void HostStream::SendCursorSense(int ReplyCode)
{
    DisplayMemory& m = app_.mem;
    FunctionKeys& fk = app_.fkeys;
    int code = ReplyCode;
    // Held for the host's DC1 (after a DC2 when the straps ask for one), or sent now.
    if (Replies.Offer(fk.GetDataRequestType(code, 2)) != 0) return;
    if (ReplyCode == 4) {
        Replies.SetReply(fk.BuildAbsAddr());
    } else {
        Replies.SetReply(std::string(1, ctl::ESC) + "&a" + ThreeDigits(m.CurCol()) + "c" + ThreeDigits(m.CurRow()) +
                         "Y");
    }
    Replies.AppendReply(std::string(1, ((fk.XmitMode() & 4) && !fk.StrapD()) ? ctl::RS : ctl::CR));
    Replies.SendNow(true);
}

void HostStream::SendBlockRead()
{
    FunctionKeys& fk = app_.fkeys;
    int code = 3;
    if (Replies.Offer(fk.GetDataRequestType(code, 2)) != 0) return;
    fk.ExecEscd();  // builds the read into the waiting reply
    Replies.SendNow(!(fk.XmitMode() != 0 && !fk.StrapD()));
    app_.keyboard.SetKeyboardLocked(false);
}

// ---- ESC and one character ---------------------------------------------------------

void HostStream::ExecEscChar(unsigned char c)
{
    DisplayMemory& m = app_.mem;
    FunctionKeys& fk = app_.fkeys;
    Keyboard& kb = app_.keyboard;
    Edit& ed = app_.edit;
    const bool menu = fk.UserKeysMenu();

    switch (c) {
    case 'A':
        if (menu) fk.UserKeysMenuRowUp();
        else kb.ExecUpArrow(0, true);
        break;
    case 'B':
        if (menu) fk.UserKeysMenuRowDown();
        else kb.ExecDownArrow(0, true);
        break;
    case 'C': if (!menu) kb.ExecRightArrow(0, true); break;
    case 'D': if (!menu) kb.ExecLeftArrow(0, true); break;
    case 'E':
        app_.shell.ResetHard_Click();
        fk.InitFunctionKeys();
        app_.settings.UpdateNewSetting("NewFuncKeyConfig", 0);
        break;
    case 'F':
        if (menu) fk.MoveUserKeysMenuRow(16);
        else kb.ExecEndKey(0);
        break;
    case 'G': m.SetCurCol(m.LeftMargin()); break;
    case 'H':
    case 'h':
        if (menu) fk.MoveUserKeysMenuRow(0);
        else kb.ExecHomeKey(0);
        break;
    case 'I': if (!menu) kb.ExecTabKey(0); break;
    case 'i': if (!menu) kb.ExecTabKey(1); break;
    case 'J': if (!menu) m.ExecEscJ(); break;
    case 'K': if (!menu) m.ClearLine_Click(); break;
    case 'L': if (!menu) kb.ExecInsertKey(2); break;
    case 'M': if (!menu) kb.ExecDeleteKey(2); break;
    case 'N':
    case 'Q':
        if (!kb.InsertMode()) kb.SetInsertStatus();
        break;
    case 'R':
        if (kb.InsertMode()) kb.SetInsertStatus();
        break;
    case 'O':
    case 'P': if (!menu) kb.ExecDeleteKey(0); break;
    case 'S': if (!menu) kb.ExecDownArrow(4, true); break;
    case 'T': if (!menu) kb.ExecUpArrow(4, true); break;
    case 'U': if (!menu) kb.ExecPageDown(0); break;
    case 'V': if (!menu) kb.ExecPageUp(0); break;
    case 'W': fk.SetFormatMode(true); break;
    case 'X': fk.SetFormatMode(false); break;
    case 'Y': fk.SetDisplayFunctions(true); break;
    case 'Z': fk.SetDisplayFunctions(false); break;
    case '[':
    case ']':
    case '{':
        m.ResolvePendingCurRow();
        m.UpdateFormBuf(std::string(1, static_cast<char>(c)));
        break;
    case '0': app_.output.PrintTerminalMemory(false); break;
    case '1':
        if (m.CurCol() >= 0 && m.CurCol() < 200) ed.SetHostTabStop(static_cast<std::size_t>(m.CurCol()), true);
        break;
    case '2':
        if (m.CurCol() >= 0 && m.CurCol() < 200) ed.SetHostTabStop(static_cast<std::size_t>(m.CurCol()), false);
        break;
    case '3': ed.ClearHostTabStops(); break;
    case '4': m.SetLeftMarginAtCursor(); break;
    case '5': m.SetRightMarginAtCursor(); break;
    case '9': m.ClearMargins(); break;
    case '@':
        // Every later character waits a second; the poll ends now and the
        // heartbeat resumes it, so the window stays alive meanwhile.
        HoldUntil = app_.platform.MonotonicSeconds() + 1.0;
        break;
    case 'a': SendCursorSense(4); break;
    case '`': SendCursorSense(5); break;
    case 'b':
        app_.keyboard.SetKeyboardLocked(false);
        app_.render.SetScrollBarsEnabled(true);
        break;
    case 'c':
        app_.keyboard.SetKeyboardLocked(true);
        app_.render.SetScrollBarsEnabled(false);
        break;
    case 'd': SendBlockRead(); break;
    case 'g': app_.shell.ResetSoft_Click(); break;
    case 'j': fk.SetUserKeysMenu(true); break;
    case 'k':
        app_.settings.UpdateNewSetting("NewFuncKeyConfig", 0);
        fk.SetUserKeysMenu(false);
        break;
    case 'l': m.MemLock("on"); break;
    case 'm': if (m.MemoryLock()) m.MemLock("off"); break;
    case '^': SendOrDeferStatus(7, 0, 0); break;
    case '~': SendOrDeferStatus(8, 1, 0); break;
    default: break;  // accepted or unknown: no effect
    }
}

} // namespace mv
