#pragma once
// The terminal's layout as one value: what a form drawn in the terminal
// window changes and puts back when it ends (Rendering::TakeLayout and
// Rendering::RestoreLayout).

namespace mv {

struct TerminalLayout {
    int VisibleCols = 0, ColorIndex = 0, CursorState = 0, FontIndex = 0;
    bool InverseVideo = false;
    int LeftMargin = 0, RightMargin = 0, TextOriginX = 0, TextOriginY = 0;
    int SavedFontIndex = 0, ScreenRows = 0;
    bool WindowMaximized = false;
    int MaxDisplayWidth = 0;
    int MousePointer = 0;
};

} // namespace mv
