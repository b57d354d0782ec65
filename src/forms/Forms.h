#pragma once
// The forms window: object model, drawing, host link and form scripts, life and input.

#include "forms/DebugLog.h"
#include "forms/FormsModel.h"

namespace mv {

class App;

class Forms {
public:
    explicit Forms(App& app);

    // ---- The object model and its debug log (forms/FormsModel.h) ------------
    forms::FormsDebugLog DebugLog;
    forms::FormsModel Model{&DebugLog};

    // ---- The forms window's life (least forms in Plexa_least.cpp) ------------
    bool PlexaWindowActive = false;  // the forms window is up
    bool PlexaExitRequest = false;   // the host asked for the window to close
    // Shows the forms window (with LocalFormMode: the cached form, nothing
    // transmitted). The least form records the request.
    void PlexaShow();
    int PlexaShowCount = 0;

private:
    App& app_;
};

} // namespace mv
