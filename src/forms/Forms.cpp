#include "forms/Forms.h"

#include "shell/App.h"

namespace mv {

Forms::Forms(App& app) : DebugLog(app.shell, app.platform), Life(app), app_(app)
{
    Script.Model = &Model;
}

} // namespace mv
