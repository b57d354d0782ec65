#pragma once
// The terminal's layout as one value: what a form drawn in the terminal
// window changes and puts back when it ends (Rendering::TakeLayout and
// Rendering::RestoreLayout).

namespace mv {

// Each member keeps the value of what it copies as its owner holds it
// (inverse video as the settings' -1 or 0).
struct TerminalLayout {
    int VisibleCols = 0, ColorIndex = 0, CursorState = 0, FontIndex = 0;
    int InverseVideo = 0;
    int LeftMargin = 0, RightMargin = 0, TextOriginX = 0, TextOriginY = 0;
    int SavedFontIndex = 0, ScreenRows = 0;
    bool WindowMaximized = false;
    int MaxDisplayWidth = 0;
    int MousePointer = 0;
};

} // namespace mv
