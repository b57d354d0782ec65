#include "forms/Forms.h"

#include "shell/App.h"

namespace mv {

Forms::Forms(App& app)
    : DebugLog(app.shell, app.platform), Life(*this, app.platform), Desktop(app.platform), Link(*this, app.platform),
      app_(app)
{
    Script.Model = &Model;
    // Drawing the form lets no events run.
    Script.platform = &app.platform;
    Redraw.platform = &app.platform;
    Commands.DisplayCursor = [this] { Redraw.DisplayCursor(); };
    Script.DownloadResources = [this] { Link.DownloadResources(); };
    // The interpreter's lines go to the forms debug log, each under its
    // switch; its runs are timed by the program's clock.
    Script.Debug = [this](forms::DebugCategory c, const std::string& type, const std::string& text) {
        const bool on = c == forms::DebugCategory::Bitmaps ? DebugLog.DebugBitmaps : DebugLog.DebugRoutines;
        if (DebugLog.DebugActive && on) DebugLog.WriteToDebugFile(type, text);
    };
    Script.Clock = [this] { return app_.platform.MonotonicSeconds(); };
    Script.Beep = [this] { app_.platform.beep(); };
    // The redraw engine's sections, and the replies and wait of the input.
    Marks.Install();
    Input.XmitOneValue = [this](int a, int b, float x, float y) { XmitOneValue(a, b, x, y); };
    Input.XmitFunctionKey = [this](const std::string& action) { XmitFunctionKey(action); };
    Input.WaitWithEvents = [this](double seconds) { app_.platform.WaitWithEvents(seconds); };
    Input.Clock = [this] { return app_.platform.MonotonicSeconds(); };
}

bool Forms::LinkClosed(const std::string& notice)
{
    if (!PlexaWindowActive) return false;
    // A host application cannot run on a link that is gone: the window may
    // be closed, and the warning no longer holds the user in it.
    app_.host.download.SetHostFormsAppActive(false);
    linkNotices_ += notice;
    Life.ShowLinkClosed(notice);
    return true;
}

void Forms::HandBackLinkNotices()
{
    if (linkNotices_.empty()) return;
    app_.host.input.AppendLocal(linkNotices_);
    linkNotices_.clear();
    app_.host.PollSoon();
}

} // namespace mv
