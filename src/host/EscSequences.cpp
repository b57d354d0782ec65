// ESC and one character: cursor and editing moves (through the very
// procedures the keys use), tab stops and margins, keyboard lock, cursor
// sense and block read, field marks, modes and the user-keys menu.

#include "host/HostStream.h"
#include "display/DisplayMemory.h"
#include "platform/Platform.h"
#include "host/ControlChars.h"
#include "display/Rendering.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "settings/Settings.h"

#include <cstdio>

namespace mv {

// ---- Replies ---------------------------------------------------------------------

namespace {
// Pads with zeros to at least three characters and never cuts: 7 gives "007", 1234 stays "1234". A
// minus sign counts towards the width, so -5 gives "-05".
std::string ThreeDigits(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", v);
    return buf;
}
} // namespace

// Answers ESC a (ReplyCode 4) and ESC ` (ReplyCode 5). Replies.Offer comes first: when it returns
// nonzero, nothing is built or sent by this call. Otherwise the reply is put together in order:
// address, closing character, send.
void HostStream::SendCursorSense(int ReplyCode)
{
    DisplayMemory& m = *links_.mem;
    // The call below gets this copy; the choice of address form further down tests ReplyCode
    // itself, so it holds whatever happens to code.
    int code = ReplyCode;
    // Held for the host's DC1 (after a DC2 when the straps ask for one), or sent now.
    if (Replies.Offer(links_.blockReplies->GetDataRequestType(code, 2)) != 0) return;
    if (ReplyCode == 4) {
        Replies.SetReply(links_.blockReplies->BuildAbsAddr());
    } else {
        // Column before row: column 5, row 12 gives ESC &a005c012Y.
        Replies.SetReply(std::string(1, ctl::ESC) + "&a" + ThreeDigits(m.CurCol()) + "c" + ThreeDigits(m.CurRow()) +
                         "Y");
    }
    // RS closes the reply only when bit 4 of XmitMode is set and strap D is off. XmitMode 6
    // without strap D ends in RS; XmitMode 3, or any mode with strap D, ends in CR.
    Replies.AppendReply(std::string(1, ((links_.modes->XmitMode() & 4) && !links_.modes->StrapD()) ? ctl::RS : ctl::CR));
    Replies.SendNow(true);
}

// Passes the same Offer gate as the cursor sense, with code 3. On the early return the read is not
// built and the keyboard lock stays as it was.
void HostStream::SendBlockRead()
{
    int code = 3;
    if (Replies.Offer(links_.blockReplies->GetDataRequestType(code, 2)) != 0) return;
    links_.blockReplies->ExecEscd();  // builds the read into the waiting reply
    // Here any nonzero XmitMode counts, not just bit 4: the argument is false for a nonzero mode
    // with strap D off, and true otherwise.
    Replies.SendNow(!(links_.modes->XmitMode() != 0 && !links_.modes->StrapD()));
    links_.keys->SetKeyboardLocked(false);
}

// ---- ESC and one character ---------------------------------------------------------

void HostStream::ExecEscChar(unsigned char c)
{
    DisplayMemory& m = *links_.memState;
    host_needs::HostTabStops& ed = *links_.tabs;
    // Read once, before the switch. While the menu is up, A, B, F, H and h move its row and the
    // other cursor and editing moves do nothing, except G. Insert mode, modes, field marks, tab
    // stops and margins ignore the menu.
    const bool menu = links_.userKeys->UserKeysMenu();

    switch (c) {
    case 'A':
        if (menu) links_.userKeys->UserKeysMenuRowUp();
        else links_.editKeys->ExecUpArrow(0, true);
        break;
    case 'B':
        if (menu) links_.userKeys->UserKeysMenuRowDown();
        else links_.editKeys->ExecDownArrow(0, true);
        break;
    case 'C': if (!menu) links_.editKeys->ExecRightArrow(0, true); break;
    case 'D': if (!menu) links_.editKeys->ExecLeftArrow(0, true); break;
    case 'E':
        // The reload lets events run: it is the outbox's, before the next byte.
        outbox.Post({.kind = Effect::Kind::HardReset});
        break;
    case 'F':
        if (menu) links_.userKeys->MoveUserKeysMenuRow(16);
        else links_.editKeys->ExecEndKey(0);
        break;
    // Returns to the left margin, which need not be column 0.
    case 'G': m.SetCurCol(m.LeftMargin()); break;
    case 'H':
    case 'h':
        if (menu) links_.userKeys->MoveUserKeysMenuRow(0);
        else links_.editKeys->ExecHomeKey(0);
        break;
    case 'I': if (!menu) links_.editKeys->ExecTabKey(0); break;
    case 'i': if (!menu) links_.editKeys->ExecTabKey(1); break;
    case 'J': if (!menu) m.ExecEscJ(); break;
    case 'K': if (!menu) m.ClearLine_Click(); break;
    case 'L': if (!menu) links_.editKeys->ExecInsertKey(2); break;
    case 'M': if (!menu) links_.editKeys->ExecDeleteKey(2); break;
    case 'N':
    case 'Q':
        // Q and R make the same call, so the InsertMode test gives each its direction; a repeated
        // ESC Q changes nothing.
        if (!links_.keys->InsertMode()) links_.keys->SetInsertStatus();
        break;
    case 'R':
        if (links_.keys->InsertMode()) links_.keys->SetInsertStatus();
        break;
    case 'O':
    case 'P': if (!menu) links_.editKeys->ExecDeleteKey(0); break;
    case 'S': if (!menu) links_.editKeys->ExecDownArrow(4, true); break;
    case 'T': if (!menu) links_.editKeys->ExecUpArrow(4, true); break;
    case 'U': if (!menu) links_.editKeys->ExecPageDown(0); break;
    case 'V': if (!menu) links_.editKeys->ExecPageUp(0); break;
    case 'W': links_.modes->SetFormatMode(true); break;
    case 'X': links_.modes->SetFormatMode(false); break;
    case 'Y': links_.modes->SetDisplayFunctions(true); break;
    case 'Z': links_.modes->SetDisplayFunctions(false); break;
    case '[':
    case ']':
    case '{':
        // The pending row is settled before the mark is written, because the write depends on
        // where the cursor stands.
        m.ResolvePendingCurRow();
        m.UpdateFormBuf(std::string(1, static_cast<char>(c)));
        break;
    case '0': outbox.Post({.kind = Effect::Kind::PrintMemory}); break;
    case '1':
        // Columns 0 to 199 can hold a stop; at 200 the request is ignored. The test for a negative
        // column must precede the cast, which would turn -1 into a huge index.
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
        holdUntil_ = platform_.MonotonicSeconds() + 1.0;
        break;
    case 'a': SendCursorSense(4); break;
    case '`': SendCursorSense(5); break;
    case 'b':
        // The lock and the scroll bars change together: ESC b frees both, ESC c blocks both.
        links_.keys->SetKeyboardLocked(false);
        links_.painter->SetScrollBarsEnabled(true);
        break;
    case 'c':
        links_.keys->SetKeyboardLocked(true);
        links_.painter->SetScrollBarsEnabled(false);
        break;
    case 'd': SendBlockRead(); break;
    case 'g': links_.steps->ResetSoft_Click(); break;
    case 'j': links_.userKeys->SetUserKeysMenu(true); break;
    case 'k':
        links_.settings->UpdateNewSetting("NewFuncKeyConfig", 0);
        links_.userKeys->SetUserKeysMenu(false);
        break;
    case 'l': m.MemLock("on"); break;
    // Unlocking is skipped when no memory lock is on, whereas ESC l calls MemLock every time.
    case 'm': if (m.MemoryLock()) m.MemLock("off"); break;
    case '^': SendOrDeferStatus(7, 0, 0); break;
    case '~': SendOrDeferStatus(8, 1, 0); break;
    default: break;  // accepted or unknown: no effect
    }
}

} // namespace mv
