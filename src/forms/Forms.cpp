#include "forms/Forms.h"

#include "shell/App.h"

namespace mv {

Forms::Forms(App& app) : DebugLog(app.shell, app.platform), app_(app)
{
    Script.Model = &Model;
}

} // namespace mv
