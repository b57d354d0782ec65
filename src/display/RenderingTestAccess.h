#pragma once
// Direct access to the window geometry, blink phase and scroll-bar fields of
// the renderer for test and benchmark fixtures that set up a window state in
// one step. The program itself changes them only through Rendering's
// operations.

#include "display/Rendering.h"

namespace mv {

struct RenderingTestAccess {
    explicit RenderingTestAccess(Rendering& r)
        : Window(r.window_), BlinkPhase(r.blinkPhase_), TermVScroll(r.termVScroll_), HScrollValue(r.hScrollValue_)
    {
    }
    MainWindowGeometry& Window;
    bool& BlinkPhase;
    ScrollBarState& TermVScroll;
    int16_t& HScrollValue;
};

inline RenderingTestAccess RawRendering(Rendering& r) { return RenderingTestAccess(r); }

} // namespace mv
