// Rendering's working state as the main window's load starts it.
#include "display/Rendering.h"

namespace mv {

void Rendering::ResetWorkingState()
{
    blinkCycle_ = 1;
    FontScale = 1.0;
    blinkRequest_ = false;
}

void Rendering::SoftReset()
{
    // The message panel goes, the scroll bars work again (the keyboard
    // lock and insert mode are the keyboard's).
    TermMsgPanel.Visible = false;
    TermHScroll.Enabled = true;
    termVScroll_.Enabled = true;
}

void Rendering::LoadDefaults(bool firstLoad)
{
    // The window keeps its size on a hard reset, and with it its line
    // count; the first load starts from 24 lines.
    if (firstLoad) ScreenRows = 24;
    CellWidth = 8;
    CellHeight = 16;
    TermFontName = TermFontTable[1];
    LineFontName = TermFontTable[5];
    FontScale = 1.0;
    TextOriginX = 8;
    TextOriginY = 8;
}

} // namespace mv
