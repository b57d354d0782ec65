#include "forms/Forms.h"

#include "shell/App.h"

namespace mv {

Forms::Forms(App& app)
    : DebugLog(app.shell, app.platform), Life(app), Desktop(app.platform), Link(app), app_(app)
{
    Script.Model = &Model;
    Commands.DisplayCursor = [this] { Redraw.DisplayCursor(); };
    Script.DownloadResources = [this] { Link.DownloadResources(); };
    // The redraw engine's sections, and the replies and wait of the input.
    Marks.Install();
    Input.XmitOneValue = [this](int a, int b, float x, float y) { XmitOneValue(a, b, x, y); };
    Input.XmitFunctionKey = [this](const std::string& action) { XmitFunctionKey(action); };
    Input.WaitWithEvents = [this](double seconds) { app_.platform.WaitWithEvents(seconds); };
}

} // namespace mv
