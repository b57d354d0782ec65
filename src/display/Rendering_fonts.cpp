// Fonts and cell metrics: the four sizes, the cap by screen width and the
// font-size commands.
#include "display/Rendering.h"
#include "keyboard/Keyboard.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

// Keeps the font at one of four sizes, index 0 to 3, under a cap that rises with screen width, and
// turns that index into the font names and cell metrics used for drawing. The index lives in
// Settings, and SetFontValues copies its table row into the renderer's fields, so it must run
// after the index changes and before the display is laid out again. The size commands step the
// index in a circle, rebuild the display only if it changed, then pull the window back onto the
// screen.
struct FontRow { int cellH, cellW; double scale; };
const FontRow kFontRows[4] = {{12, 6, 0.75}, {16, 8, 1.0}, {20, 10, 1.25}, {26, 13, 1.625}};

} // namespace

void Rendering::FitFontToScreen()
{
    Settings& st = *links_.settings;
    st.SetFontIndex(std::min(st.FontIndex(), FontIndexCap(screenWidth_)));
    SetFontValues();
    st.KeepFontIndex();
}

int Rendering::FontIndexCap(int screenWidth)
{
    if (screenWidth < 800) return 0;
    if (screenWidth < 1024) return 1;
    if (screenWidth < 1280) return 2;
    return 3;
}

void Rendering::SetFontValues()
{
    const int fi = links_.settings->FontIndex();
    // An index outside 0 to 3 keeps the previous names and metrics, while the lines after this
    // block still run. Line fonts sit four entries after the terminal fonts, so index 2 takes
    // entries 2 and 6.
    if (fi >= 0 && fi <= 3) {
        termFontName_ = termFontTable_[fi];
        lineFontName_ = termFontTable_[4 + fi];
        cellHeight_ = kFontRows[fi].cellH;
        cellWidth_ = kFontRows[fi].cellW;
        fontScale_ = kFontRows[fi].scale;
    }
    terminalWindow_.FontName = termFontName_;
    termMsgPanel_.FontName = termFontName_;
    cursorBarHeight_ = cellHeight_ <= 12 ? 1 : 2;
    cursorBarWidth_ = cellWidth_;
    underlineHeight_ = 1;
    changefont(termFontName_);
}

bool Rendering::AdjustFontIndex()
{
    Settings& st = *links_.settings;
    const int cap = FontIndexCap(screenWidth_);
    if (st.FontIndex() <= cap) return false;
    st.LowerFontIndex(cap);
    SetFontValues();
    ChangeScreenSize(0);
    return true;
}

void Rendering::KeepWindowOnScreen()
{
    if (window_.WindowState != 0) return;
    const double sw = static_cast<double>(screenWidth_) * twipsPerPixelX_;
    const double sh = static_cast<double>(screenHeight_) * twipsPerPixelY_;
    bool moved = false;
    // Positions are in twips. A screen of 1024 pixels at 15 twips is 15360 wide, so a 12000 wide
    // window at 5000 moves to 3360; one wider than the screen goes to 0, which keeps its left edge
    // in view.
    if (window_.Left + window_.Width > sw) {
        window_.Left = std::max(0, RoundHalfEven(sw - window_.Width));
        moved = true;
    }
    if (window_.Top + window_.Height > sh) {
        window_.Top = std::max(0, RoundHalfEven(sh - window_.Height));
        moved = true;
    }
    if (moved) View().ApplyWindowGeometry();
}

void Rendering::CentreWindow()
{
    if (window_.WindowState != 0) return;
    window_.Left = (static_cast<double>(screenWidth_) * twipsPerPixelX_ - window_.Width) / 2;
    window_.Top = (static_cast<double>(screenHeight_) * twipsPerPixelY_ - window_.Height) / 2;
    View().ApplyWindowGeometry();
}

// Wraps at both ends: with a cap of 2, a step up from 2 gives 0 and a step down from 0 gives 2.
static int NextFontIndex(int fi, int cap, int step)
{
    if (cap == 0) return 0;
    fi += step;
    if (fi > cap) return 0;
    if (fi < 0) return cap;
    return fi;
}

void Rendering::StepFontSize(int step)
{
    if (links_.keys->ExtendCharState() > 0) links_.keys->TurnOffExtendCharMode();
    Settings& st = *links_.settings;
    const int old = st.FontIndex();
    st.SetFontIndex(NextFontIndex(st.FontIndex(), FontIndexCap(screenWidth_), step));
    // Under a cap of 0 an index of 0 stays put, so the costly rebuild is skipped.
    if (st.FontIndex() != old) {
        SetFontValues();
        // A form drawn in the terminal window keeps its values and is built anew.
        const bool form = links_.keepFormValues();
        ChangeScreenSize(form ? 1 : 0);
        KeepWindowOnScreen();
    }
    st.KeepFontIndex();
    st.UpdateNewSetting("", 9);
    FocusTerminal();
    links_.clicks->ClearIgnoreNextClick();
}

void Rendering::ChangeFontSize_Click()
{
    StepFontSize(1);
}

void Rendering::DecreaseFontSize_Click()
{
    StepFontSize(-1);
}

void Rendering::ScreenSizeButton_MouseUp()
{
    if (links_.keys->ExtendCharState() > 0) links_.keys->TurnOffExtendCharMode();
    ChangeFontSize_Click();
    FocusTerminal();
    links_.clicks->ClearIgnoreNextClick();
}

void Rendering::FontButton_Click()
{
    if (links_.keys->ExtendCharState() > 0) links_.keys->TurnOffExtendCharMode();
    FocusTerminal();
    links_.clicks->ClearIgnoreNextClick();
}

} // namespace mv
