// The forms window's life, its end: the close, the unload step that the
// host's running application refuses, the release that frees the form and
// hands the terminal back, and the ways out that do not wait for the host:
// the end of the link under the form, and the hard reset offered to a user
// whom a host application that ended without handing the form back holds
// in it.

#include "forms/WindowLife.h"

#include "forms/FormScript.h"
#include "forms/Forms.h"
#include "host/FormCapture.h"
#include "host/LinkReading.h"
#include "platform/Platform.h"
#include "shell/WindowPorts.h"
#include "host/HostStream.h"
#include "shell/Shell.h"

namespace mv {

namespace {

const char* const kHardResetTitle = "Hard Reset";
const char* const kHardResetQuestion =
    "The host application has not handed this form back.\r"
    "\r"
    "Hard reset the terminal now? The form closes and\r"
    "the terminal window comes back; over Telnet the host\r"
    "session ends and the terminal connects again.";

// A notice's words without the line ends around them.
std::string Words(const std::string& notice)
{
    const std::size_t first = notice.find_first_not_of("\r\n");
    if (first == std::string::npos) return std::string();
    const std::size_t last = notice.find_last_not_of("\r\n");
    return notice.substr(first, last - first + 1);
}

} // namespace

using forms::LiveControl;

// ---- Close ---------------------------------------------------------------------------

bool WindowLife::Close()
{
    if (!loaded_) return true;
    int cancel = 0;
    Form_Unload(cancel);
    if (cancel) {
        // A refused close never leaves the user without a window.
        if (!window_->WindowVisible()) window_->ShowWindow();
        return false;
    }
    window_->HideWindow();
    loaded_ = false;
    // The host's request to close the window is met.
    forms_.ForgetExitRequest();
    return true;
}

// ---- Unload and hand-back --------------------------------------------------------

void WindowLife::Form_Unload(int& Cancel)
{
    Log("enter", "Form_Unload");
    if (links_.download->HostFormsAppActive()) {
        Cancel = -1;
        // The warning is about this form: it goes with the window.
        links_.shell->ShowImproperExitWarning([this] { warningConfirmedAt_ = platform_.MonotonicSeconds(); },
                                              ImproperExitOver::FormsWindow);
        return;
    }
    Release();
}

void WindowLife::FatalClose(const std::string& why)
{
    // The form cannot be served: the window goes whatever the host
    // application's state (the application's next form opens it afresh),
    // and the terminal it hands back to says why (after the next form, when
    // one waits for the window with what followed it).
    Log("status", why);
    forms_.KeepNoticeForTerminal("\r\n<" + why + ">\r\n");
    Release();
    window_->HideWindow();
    loaded_ = false;
    links_.poll->PollSoon();
}

void WindowLife::Release()
{
    Forms& f = forms_;
    if (unloading_) return;
    unloading_ = true;
    ++windowTurns_;
    struct Guard {
        bool& b;
        ~Guard() { b = false; }
    } guard{unloading_};
    // A failing step is left and the release goes on.
    Shell& shell = *links_.shell;
    // A form script at work (or waiting for its files) ends first: its
    // fetches are dropped and it builds nothing into the released window.
    if (f.Script.Running()) {
        shell.Errors().RunStep("Form_Unload: CancelResources", [&] { f.Link.CancelResources(); });
        f.Script.Halt();
    }
    forms::FormsModel& m = f.Model;
    shell.Errors().RunStep("Form_Unload: DeletePXBitmaps", [&] { f.Script.Layers().DeletePXBitmaps(); });
    bitmapWidth_ = bitmapHeight_ = 0;
    shell.Errors().RunStep("Form_Unload: live controls", [&] {
        Log("status", "IgnorePaintEvent = True");
        m.SetIgnorePaintEvent(true);
        forms::FormsWindowPort& w = m.Window();
        for (LiveControl c : {LiveControl::MultiPickBox, LiveControl::SinglePickBox}) {
            w.HideLiveControl(c);
            w.EmptyLiveControl(c);
        }
        for (LiveControl c : {LiveControl::EntryBox0, LiveControl::EntryBox1}) {
            w.EmptyLiveControl(c);
            w.HideLiveControl(c);
        }
        Log("status", "IgnorePaintEvent = False");
        m.SetIgnorePaintEvent(false);
    });
    shell.Errors().RunStep("Form_Unload: InitializeObjects", [&] {
        m.InitializeObjects();
        m.DiscardPlexaState();
    });
    // The form script and the form copy are closed; the cached form stays
    // for the host's request to show it again.
    shell.Errors().RunStep("Form_Unload: CloseFileNumber", [&] { shell.Files().CloseFileNumber(FormCapture::FormFileNumber); });
    shell.Errors().RunStep("Form_Unload: DeleteCopyFile", [&] {
        if (links_.download->HasCopyFile()) links_.download->DeleteCopyFile();
    });
    Log("exit", "Form_Unload");
    shell.Errors().RunStep("Form_Unload: StopForWindowUnload", [&] { f.DebugLog.StopForWindowUnload(); });
    // The terminal reads the link from here on. No events run here: the
    // release may come inside the window's own tick (a form that cannot be
    // served), whose turn the terminal's poll waits for.
    f.MarkWindowUp(false);
    links_.reading->LeaveForms();
    HandBack();
}

void WindowLife::HandBack()
{
    Shell& shell = *links_.shell;
    TerminalWindowPort& t = shell.Window();
    t.SetVisible(true);
    t.SetEnabled(true);
    // The boxes about the form go with its window; the others stay up,
    // over the terminal.
    shell.Session().FormsHandedBack();
    links_.reading->SetTerminalHeartbeat(true);
    // A link that closed under the form: the terminal shows its notice.
    forms_.HandBackLinkNotices();
}

// ---- The ways out that do not wait for the host ---------------------------------------

void WindowLife::ShowLinkClosed(const std::string& notice)
{
    Log("status", "Link closed: " + Words(notice));
    platform_.Desktop().OpenPlainMessage(kCaption, Words(notice), nullptr);
}

bool WindowLife::CloseBox()
{
    const double now = platform_.MonotonicSeconds();
    const bool stuck = loaded_ && links_.download->HostFormsAppActive() && warningConfirmedAt_ >= 0 &&
                       now - warningConfirmedAt_ <= HardResetOfferSeconds;
    if (!stuck) return Close();
    warningConfirmedAt_ = -1;
    OfferHardReset();
    return false;
}

WindowLife::FormMark WindowLife::Mark() const
{
    return {windowTurns_, forms_.Link.FormsStarted(), forms_.Link.HandBackRequests()};
}

void WindowLife::OfferHardReset()
{
    if (hardResetAsked_) return;
    hardResetAsked_ = true;
    // The question does not hold the window's poll: by the answer the host
    // may have taken the form down, ended, or sent another. The answer counts
    // only for the form it was asked about, still up and still held by the
    // host application.
    const FormMark asked = Mark();
    platform_.Desktop().OpenQuestion(kHardResetTitle, kHardResetQuestion, [this, asked](bool yes) {
        hardResetAsked_ = false;
        if (!yes) return;
        const bool same = loaded_ && forms_.PlexaWindowActive() && links_.download->HostFormsAppActive() &&
                          Mark() == asked;
        if (!same) {
            Log("status", "Hard reset answered after its form had gone: nothing done");
            return;
        }
        HardResetFromForm();
    });
}

void WindowLife::HardResetFromForm()
{
    // The host application no longer holds the window: it hands the terminal
    // back, and the terminal's hard reset runs there as from its menu.
    links_.download->SetHostFormsAppActive(false);
    if (loaded_) Close();
    links_.shell->ResetHard_Click();
}

} // namespace mv
