#include "forms/Forms.h"

#include "shell/App.h"

namespace mv {

Forms::Forms(App& app)
    : DebugLog(app.shell, app.platform), Life(app), Desktop(app.platform), Link(app), app_(app)
{
    Script.Model = &Model;
    Commands.DisplayCursor = [this] { Redraw.DisplayCursor(); };
    Script.DownloadResources = [this] { Link.DownloadResources(); };
}

} // namespace mv
