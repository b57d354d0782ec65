#pragma once
// Direct access to the renderer's window geometry, blink, paint and view
// fields for test and benchmark fixtures that set up a window state in one
// step. The program itself changes them only through Rendering's operations.

#include "display/Rendering.h"

namespace mv {

struct RenderingTestAccess {
    explicit RenderingTestAccess(Rendering& r)
        : Window(r.window_), BlinkPhase(r.blinkPhase_), BlinkRequest(r.blinkRequest_), BlinkCycle(r.blinkCycle_),
          LastPaintTime(r.lastPaintTime_), TermVScroll(r.termVScroll_), HScrollValue(r.hScrollValue_),
          HeadlessView(r.headlessView_)
    {
    }
    MainWindowGeometry& Window;
    bool& BlinkPhase;
    bool& BlinkRequest;
    int& BlinkCycle;
    double& LastPaintTime;
    ScrollBarState& TermVScroll;
    int16_t& HScrollValue;
    RecordingTerminalView& HeadlessView;
};

inline RenderingTestAccess RawRendering(Rendering& r) { return RenderingTestAccess(r); }

} // namespace mv
