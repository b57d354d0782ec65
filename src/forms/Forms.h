#pragma once
// The forms window: object model, drawing, host link and form scripts, life and input.

#include "comm/CommNeeds.h"
#include "forms/DebugLog.h"
#include "forms/FormMarks.h"
#include "forms/FormScript.h"
#include "forms/FormsInput.h"
#include "forms/FormsModel.h"
#include "forms/HostCommands.h"
#include "forms/HostLink.h"
#include "forms/RedrawEngine.h"
#include "forms/WindowLife.h"
#include "host/HostNeeds.h"

#include <string>
#include <utility>

namespace mv {

class FormCapture;
class HostInput;
class LinkReading;
class Shell;

class Forms : public host_needs::FormsWindow,
              public host_needs::FormsWindowUpkeep {
public:
    Forms(Shell& shell, Platform& platform);
    // The host's parts the window's own steps use: the receive queue the
    // closed links' notices go to, the download whose host application a
    // closed link ends, and the reading that polls the terminal for them.
    void ConnectHost(HostInput& input, FormCapture& download, LinkReading& reading);

    // The forms window's parts are public members: each keeps its state
    // private behind its operations, and the window's widgets, the host
    // stream and the tests work on them as the window's parts.

    // ---- The object model and its debug log (forms/FormsModel.h) ------------
    forms::FormsDebugLog DebugLog;
    forms::FormsModel Model{&DebugLog};
    // ---- The form's picture and its script interpreter ----------------------
    forms::FormScript Script;
    // ---- The redraw engine over the model and the picture -------------------
    forms::RedrawEngine Redraw{Model, Script};
    // ---- Keys and mouse of the forms window (forms/FormsInput.h) -------------
    forms::FormsInput Input{Model, Script, Redraw};
    // ---- The marks, the scrolling to the focus and the live boxes ------------
    forms::FormMarks Marks{Model, Script, Redraw};

    // ---- The forms window's life (forms/WindowLife.h) ------------------------
    // The forms window is up (its life marks it), and the host has asked
    // for it to close (ESC %kR, ESC %kE).
    bool PlexaWindowActive() const { return windowActive_; }
    void MarkWindowUp(bool up) { windowActive_ = up; }
    bool PlexaExitRequest() const { return exitRequest_; }
    void RequestExit() { exitRequest_ = true; }
    void ForgetExitRequest() { exitRequest_ = false; }
    bool TakeExitRequest() { return std::exchange(exitRequest_, false); }
    // The heartbeat's upkeep of the window (host_needs::FormsWindowUpkeep).
    void CloseForHost();
    bool FormBuildRunning() const { return Life.ResizeInProgress() || Script.Running(); }
    void KeepMarksCurrent() { Redraw.DisplayCursor(); }
    // Shows the forms window (with LocalFormMode: the cached form, nothing
    // transmitted); the first show loads it.
    void PlexaShow();
    int PlexaShowCount() const { return showCount_; }  // shows so far
    WindowLife Life;

    // ---- The host link (least forms in HostLink_least.cpp) -------------------
    // One forms poll: reads the link, captures a download, carries out the
    // host's escape sequences and command lines.
    void PlexaPolling();
    // Replies to the host: the record of a bound function key; the value
    // record of an object (ObjectList indexes; a click map's point).
    void XmitFunctionKey(const std::string& KeyAction);
    void XmitOneValue(int ObjIndex, int SecondObjIndex, float X, float Y);
    // The forms window's transmit routine.
    void xmitchar(const std::string& text, bool AllowAutoLF);
    // The host's command lines (on the platform's desktop of the moment),
    // the poll's own state and the replies' rules (HostLink.h).
    CurrentDesktop Desktop;
    forms::HostCommands Commands{Model, Script, Desktop};
    FormsLink Link;
    // The reload button shows (the cached form without a host application);
    // the forms window shows it, and nothing is transmitted meanwhile.
    bool ReloadButtonVisible() const { return Link.ReloadButtonVisible(); }

    // ---- The end of the link -------------------------------------------------
    // The link closed on its own; notice is what the terminal shows for it.
    // While the window is up, the host application counts as ended, the
    // window says so in the same words, and the notice is kept for the
    // terminal, which shows it once it is back (its poll is idle until
    // then). False while the window is not up: the terminal shows the notice
    // itself.
    bool LinkClosed(const std::string& notice);
    // A notice the window leaves for the terminal as it goes (a form that
    // cannot be served): kept with the link's, and handed back with them.
    void KeepNoticeForTerminal(const std::string& notice) { linkNotices_ += notice; }
    // The kept notices, handed to the terminal's input (at the hand-back).
    // Not while the waiting bytes are a form's (a download being captured,
    // or one that waits for the window): a notice among them would cut
    // the form or the lines behind it, which are that form's. They wait for
    // the hand-back after it.
    void HandBackLinkNotices();

private:
    bool windowActive_ = false;
    bool exitRequest_ = false;
    int showCount_ = 0;
    Platform& platform_;
    HostInput* input_ = nullptr;
    FormCapture* download_ = nullptr;
    LinkReading* reading_ = nullptr;
    std::string linkNotices_;  // for the terminal, in the order they came
};

} // namespace mv
