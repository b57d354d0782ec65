// Paste: the clipboard's text goes to the host line by line, each line after
// the host's DC1 (or a second without one), or, when the terminal is local or
// in block or modify mode, into display memory at the cursor.
//
// The online wait is a state driven by the pacing timer (PasteTick), not a
// loop: the event loop keeps running, and the heartbeat's receive poll is what
// sets DC1Received. The text belongs to the session it was pasted into:
// closing the window, the link's end and a reset end a waiting paste
// (PasteAbort), and its rest is dropped.
#include "edit/Edit.h"

#include "display/DisplayMemory.h"
#include "host/Roman8.h"
#include "platform/Platform.h"
#include "comm/Comm.h"
#include "display/Rendering.h"
#include "host/ReplyGate.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "host/HostInput.h"
#include "settings/Settings.h"

#include <cmath>

namespace mv {

void Edit::PasteSelection_Click()
{
    Keyboard& kb = *links_.keyboard;
    if (kb.ExtendCharState() > 0) kb.TurnOffExtendCharMode();
    if (pasteInProgress_) return;
    pasteInProgress_ = true;
    if (!port().ClipboardHasText()) {
        pasteInProgress_ = false;
        return;
    }
    pasteInsertWas_ = links_.keyboard->InsertMode();
    links_.keyboard->SetInsertMode(true);
    if (selectActive_) {
        ClipCut();
        InitSelect();
        selectActive_ = false;
    }
    std::string text = port().ClipboardText();
    const double now = clock_ ? clock_() : platform_.MonotonicSeconds();
    pasteClock_ = now;
    if (links_.link->RemoteMode() && (links_.fields->XmitMode() & (1 | 2 | 4)) == 0) {
        pasteText_ = std::move(text);
        pasteOnline_ = true;
        port().SetPasteTimer(true);
        PasteTick(now);
        return;
    }
    PasteOfflineText(std::move(text));
    PasteFinish();
}

void Edit::PasteTick(double now)
{
    if (!pasteOnline_) return;
    Comm& comm = *links_.link;
    if (!pasteText_.empty() && (links_.handshake->DC1Received() || std::fabs(now - pasteClock_) > 1.0)) {
        std::string line;
        const std::size_t cr = pasteText_.find('\r');
        if (cr != std::string::npos) {
            line = pasteText_.substr(0, cr + 1);
            pasteText_.erase(0, cr + 1);
            if (!pasteText_.empty() && pasteText_[0] == '\n') pasteText_.erase(0, 1);
            links_.handshake->MarkHostBusy();
        } else {
            line.swap(pasteText_);
            links_.handshake->MarkHostReady();
        }
        comm.xmitchar(line, true);
        // A link that ended while the line went out has ended the paste.
        if (!pasteOnline_) return;
        if (comm.LocalEchoRule())
            links_.local->AppendLocal(links_.settings->HostCharacterSet() == "Roman8" ? Latin1toRoman8(line) : line);
        pasteClock_ = now;
    }
    if (pasteText_.empty()) PasteFinish();
}

void Edit::PasteAbort()
{
    if (!pasteOnline_) return;
    pasteText_.clear();
    PasteFinish();
}

void Edit::PasteFinish()
{
    if (pasteOnline_) port().SetPasteTimer(false);
    pasteOnline_ = false;
    links_.keyboard->SetInsertMode(pasteInsertWas_);
    pasteInProgress_ = false;
    port().EditStateChanged();
}

void Edit::PasteOfflineText(std::string text)
{
    DisplayMemory& m = *links_.mem;
    Keyboard& kb = *links_.keyboard;
    InitSelect();
    if (m.AbsCurRow() >= 0) m.ResolvePendingCurRow();
    PlaceCursor(m.CurMemRow(), m.CurCol());

    int savedRow = m.CurMemRow(), savedCol = m.CurCol();
    auto resolve = [&] {
        if (m.AbsCurRow() >= 0) m.ResolvePendingCurRow();
    };
    auto showCursor = [&] {
        PlaceCursor(savedRow, savedCol);
        links_.picture->RequestFullRepaint();
    };
    auto save = [&] {
        resolve();
        savedRow = m.CurMemRow();
        savedCol = m.CurCol();
    };
    // The tail: the cursor row from the cursor on, written after the text.
    std::string tail;
    {
        const std::string& row = m.TextBuf1()[static_cast<std::size_t>(m.CurMemRow())];
        if (m.CurCol() < static_cast<int>(row.size())) tail = row.substr(static_cast<std::size_t>(m.CurCol()));
        m.ClearLine_Click();
        resolve();
    }
    auto wrapRoom = [&](const std::string& line) {
        // A line that will wrap gets a blank row below the cursor row first.
        const int before = std::min(m.CurCol(), static_cast<int>(m.TextBuf1()[static_cast<std::size_t>(m.CurMemRow())].size()));
        if (before + static_cast<int>(line.size()) > m.RightMargin() + 1 && m.CurMemRow() != m.LastRow()) {
            RunLocal("\r\n");
            resolve();
            kb.ExecInsertKey(2);
            showCursor();
        }
    };
    std::size_t pos = 0;
    for (;;) {
        const std::size_t cr = text.find('\r', pos);
        if (cr == std::string::npos) break;
        const std::string line = text.substr(pos, cr - pos);
        pos = cr + 1;
        if (pos < text.size() && text[pos] == '\n') ++pos;
        wrapRoom(line);
        const int before = m.CurCol();
        const bool exact = before + static_cast<int>(line.size()) == m.RightMargin() + 1;
        // The line break lands on a row of its own unless it made a new one.
        const bool onLast = m.CurMemRow() == m.LastRow();
        RunLocal(exact ? line : line + "\r\n");
        resolve();
        if (!onLast) {
            kb.ExecInsertKey(2);
            resolve();
        }
        save();
    }
    const std::string rest = text.substr(pos);
    wrapRoom(rest);
    if (!rest.empty()) RunLocal(rest);
    save();
    if (!tail.empty()) RunLocal(tail);
    showCursor();
}

} // namespace mv
