#include "forms/Forms.h"

#include "host/FormCapture.h"
#include "host/HostInput.h"
#include "host/LinkReading.h"

namespace mv {

Forms::Forms(Shell& shell, Platform& platform)
    : DebugLog(shell, platform), Life(*this, platform), Desktop(platform), Link(*this, platform),
      platform_(platform)
{
    Script.SetModel(&Model);
    // Drawing the form lets no events run.
    Script.SetPlatform(&platform);
    Redraw.SetPlatform(&platform);
    Commands.SetDisplayCursor([this] { Redraw.DisplayCursor(); });
    Script.Calls().DownloadResources = [this] { Link.DownloadResources(); };
    // The interpreter's lines go to the forms debug log, each under its
    // switch; its runs are timed by the program's clock.
    Script.Calls().Debug = [this](forms::DebugCategory c, const std::string& type, const std::string& text) {
        const bool on = c == forms::DebugCategory::Bitmaps ? DebugLog.DebugBitmaps() : DebugLog.DebugRoutines();
        if (DebugLog.DebugActive() && on) DebugLog.WriteToDebugFile(type, text);
    };
    Script.Calls().Clock = [this] { return platform_.MonotonicSeconds(); };
    Script.Calls().Beep = [this] { platform_.beep(); };
    // The redraw engine's sections, and the replies and wait of the input.
    Marks.Install();
    Input.Calls().XmitOneValue = [this](int a, int b, float x, float y) { XmitOneValue(a, b, x, y); };
    Input.Calls().XmitFunctionKey = [this](const std::string& action) { XmitFunctionKey(action); };
    Input.Calls().WaitWithEvents = [this](double seconds) { platform_.WaitWithEvents(seconds); };
    Input.Calls().Clock = [this] { return platform_.MonotonicSeconds(); };
}

void Forms::ConnectHost(HostInput& input, FormCapture& download, LinkReading& reading)
{
    input_ = &input;
    download_ = &download;
    reading_ = &reading;
}

void Forms::CloseForHost()
{
    Life.Close();
}

bool Forms::LinkClosed(const std::string& notice)
{
    if (!windowActive_) return false;
    // A host application cannot run on a link that is gone: the window may
    // be closed, and the warning no longer holds the user in it.
    download_->SetHostFormsAppActive(false);
    linkNotices_ += notice;
    Life.ShowLinkClosed(notice);
    return true;
}

void Forms::HandBackLinkNotices()
{
    if (linkNotices_.empty() || download_->Active() || download_->ShowRequested()) return;
    input_->AppendLocal(linkNotices_);
    linkNotices_.clear();
    reading_->ReadSoon();  // the terminal's poll shows them once the event loop is free
}

} // namespace mv
