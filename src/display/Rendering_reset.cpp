// Rendering's working state as the main window's load starts it.
#include "display/Rendering.h"

namespace mv {

void Rendering::ResetWorkingState()
{
    blinkCycle_ = 1;
    fontScale_ = 1.0;
    blinkRequest_ = false;
}

void Rendering::SoftReset()
{
    // The message panel goes, the scroll bars work again (the keyboard
    // lock and insert mode are the keyboard's).
    termMsgPanel_.Visible = false;
    termHScroll_.Enabled = true;
    termVScroll_.Enabled = true;
}

void Rendering::LoadDefaults(bool firstLoad)
{
    // The window keeps its size on a hard reset, and with it its line
    // count; the first load starts from 24 lines.
    if (firstLoad) screenRows_ = 24;
    cellWidth_ = 8;
    cellHeight_ = 16;
    termFontName_ = termFontTable_[1];
    lineFontName_ = termFontTable_[5];
    fontScale_ = 1.0;
    textOriginX_ = 8;
    textOriginY_ = 8;
}

} // namespace mv
