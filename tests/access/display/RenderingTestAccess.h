#pragma once
// Direct access to the renderer's state for test and benchmark fixtures that
// set up a window, its display or its controls in one step. The program
// itself changes them only through Rendering's operations.

#include "display/Rendering.h"

namespace mv {

struct RenderingTestAccess {
    explicit RenderingTestAccess(Rendering& rendering) : r(rendering) {}
    Rendering& r;
    MainWindowGeometry& Window = r.window_;
    bool& BlinkPhase = r.blinkPhase_;
    bool& BlinkRequest = r.blinkRequest_;
    int& BlinkCycle = r.blinkCycle_;
    double& LastPaintTime = r.lastPaintTime_;
    ScrollBarState& TermVScroll = r.termVScroll_;
    int16_t& HScrollValue = r.hScrollValue_;
    RecordingTerminalView& HeadlessView = r.headlessView_;
    int& ScreenWidth = r.screenWidth_;
    int& ScreenHeight = r.screenHeight_;
    int& ColorDepth = r.colorDepth_;
    int& TwipsPerPixelX = r.twipsPerPixelX_;
    int& TwipsPerPixelY = r.twipsPerPixelY_;
    int& CellWidth = r.cellWidth_;
    int& CellHeight = r.cellHeight_;
    double& FontScale = r.fontScale_;
    int& TextOriginX = r.textOriginX_;
    int& TextOriginY = r.textOriginY_;
    QImage& SourceDC = r.sourceDC_;
    QImage& BackDC = r.backDC_;
    ScrollBarState& TermHScroll = r.termHScroll_;
    bool& TwelveKeyRow = r.twelveKeyRow_;
    ControlRect& TerminalWindow = r.terminalWindow_;
    ControlRect& EmptyPanel = r.emptyPanel_;
    ControlRect& CornerPanel = r.cornerPanel_;
    ControlRect& FontButton = r.fontButton_;
    ControlRect& TermMsgPanel = r.termMsgPanel_;
    std::string& TermMessageText = r.termMessageText_;
    std::array<ControlRect, 12>& ControlButton = r.controlButton_;
    std::array<ControlRect, 12>& CntlLabel1 = r.cntlLabel1_;
};

inline RenderingTestAccess RawRendering(Rendering& r) { return RenderingTestAccess(r); }

} // namespace mv
