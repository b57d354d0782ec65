#pragma once
// The forms window: object model, drawing, host link and form scripts, life and input.

#include "forms/DebugLog.h"
#include "forms/FormMarks.h"
#include "forms/FormScript.h"
#include "forms/FormsInput.h"
#include "forms/FormsModel.h"
#include "forms/RedrawEngine.h"

#include <string>

namespace mv {

class App;

class Forms {
public:
    explicit Forms(App& app);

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

    // ---- The forms window's life (least forms in Plexa_least.cpp) ------------
    bool PlexaWindowActive = false;  // the forms window is up
    bool PlexaExitRequest = false;   // the host asked for the window to close
    // Shows the forms window (with LocalFormMode: the cached form, nothing
    // transmitted). The least form records the request.
    void PlexaShow();
    int PlexaShowCount = 0;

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

private:
    App& app_;
};

} // namespace mv
