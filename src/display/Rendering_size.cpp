// Screen size and window resize: lines and columns <-> window size, the
// recomputation after a font, width or screen change, and the resize handler.
#include "display/Rendering.h"
#include "display/DisplayMemory.h"
#include "shell/WindowPorts.h"
#include "keyboard/Keyboard.h"
#include "settings/Settings.h"
#include "shell/Shell.h"

#include <algorithm>

namespace mv {

namespace {

// "whole (x) divided by n": x rounded (halves to even), then divided without remainder.
int WholeDiv(double x, int n)
{
    // A zero divisor gives 0 rather than a division fault. Otherwise the quotient is cut: 7064.5
    // rounds to 7064, and divided by 15 gives 470.
    return n == 0 ? 0 : Rendering::RoundHalfEven(x) / n;
}

} // namespace

// Only stores the values. The limits made from them stay as they were until SetBitmapLimits and
// ApplyBackBitmapBudget run again.
void Rendering::SetDisplayMetrics(int width, int height, int depth)
{
    screenWidth_ = width;
    screenHeight_ = height;
    colorDepth_ = depth;
}

void Rendering::SetBitmapLimits()
{
    // 2432 pixels at most, less when the screen's width and depth would make
    // the bitmap larger than 128,000,000 bits per row of pixels.
    maxBitmapHeight_ = 2432;
    maxBitmapRows_ = RoundHalfEven(2432.0 / cellHeight_);
    if (screenWidth_ > 0 && colorDepth_ > 0) {
        // The height at which width times depth times height reaches 128,000,000: a screen 1920
        // wide at 32 bits gives 2083, which is below 2432, and with 16-pixel cells 130 rows.
        const int limit = RoundHalfEven(128000000.0 / screenWidth_ / colorDepth_);
        if (limit < maxBitmapHeight_) {
            maxBitmapHeight_ = limit;
            maxBitmapRows_ = RoundHalfEven(static_cast<double>(limit) / cellHeight_);
        }
    }
}

// Returns false and leaves height and rows untouched when the screen's width or depth is not
// known. 1024 by 24 bits allows the full 2432 pixels and 150 rows, which is 152 less the two in
// reserve; 1920 by 32 bits gives 2083 pixels and 128 rows.
bool Rendering::BackBitmapBudget(int screenWidth, int colorDepth, int& height, int& rows)
{
    if (screenWidth <= 0 || colorDepth <= 0) return false;
    const int h = RoundHalfEven(128000000.0 / screenWidth / colorDepth);
    if (h >= 2432) {
        height = 2432;
        rows = 150;
    } else {
        height = h;
        // Rows of the default 16-pixel cell, two kept in reserve.
        rows = std::max(0, RoundHalfEven(h / 16.0) - 2);
    }
    return true;
}

void Rendering::ApplyBackBitmapBudget()
{
    int height = formBitmapHeight_, rows = backBitmapRows_;
    if (!BackBitmapBudget(screenWidth_, colorDepth_, height, rows)) return;
    formBitmapHeight_ = height;
    backBitmapRows_ = rows;
}

// While the flag is up, a size reported back through WindowResized is recorded but does not start
// Form_Resize. The flag is a plain bool, not a count, so an inner call that ends lowers it for the
// outer one as well.
void Rendering::SetMainWindowState(int state)
{
    resizeInProgress_ = true;
    window_.WindowState = state;
    View().ApplyWindowState(state);
    resizeInProgress_ = false;
}

// The inverse of SetScreenDimensions. With 15 twips per pixel, origins of 8, an 8 by 16 cell and a
// status panel 20 high, a window of 10155 by 7665 twips gives 465 - 16 - 40 - 25 = 384 pixels, or
// 24 rows, and 669 - 8 - 17 = 644 pixels, or 80 columns. A zero cell size gives 0, and a very
// small window can give a negative count.
void Rendering::GetTermDimensions(int& rows, int& columns)
{
    const int heightPx = WholeDiv(window_.Height, twipsPerPixelY_);
    const int cls = heightPx < 740 ? 40 : (heightPx < 1024 ? 50 : 60);
    const int available = WholeDiv(window_.Height - 690, twipsPerPixelY_) - 2 * textOriginY_ - cls;
    rows = cellHeight_ > 0 ? (available - termStatusPanel_.Height - 5) / cellHeight_ : 0;
    columns = cellWidth_ > 0
        ? (WholeDiv(window_.Width - 120, twipsPerPixelX_) - textOriginX_ - 17) / cellWidth_
        : 0;
}

void Rendering::SetScreenDimensions(int rows, int columns)
{
    resizeInProgress_ = true;
    const double tppY = twipsPerPixelY_, tppX = twipsPerPixelX_;
    const double base = RoundHalfEven(
        (cellHeight_ * rows + 2 * textOriginY_ + termStatusPanel_.Height + 40 + 5) * tppY + 690);
    double height;
    // The added 10 or 20 pixels match the larger allowances, 50 and 60 instead of 40, that
    // GetTermDimensions takes off taller windows. Change the two together, or the rows asked for
    // will not be the rows read back.
    if (base < 740 * tppY)
        height = base;
    else if (base + 10 * tppY < 1024 * tppY)
        height = base + 10 * tppY;
    else
        height = base + 20 * tppY;
    const double screenH = static_cast<double>(screenHeight_) * tppY;
    // The window is held to the screen, so fewer rows or columns may fit than were asked for;
    // callers that need the real counts read them back with GetTermDimensions.
    window_.Height = screenH <= height ? screenH : height;
    const double width = (cellWidth_ * columns + textOriginX_ + cellWidth_ / 2.0 + 17) * tppX + 120;
    const double screenW = static_cast<double>(screenWidth_) * tppX;
    window_.Width = width > screenW ? screenW : width;
    // Noted after the limits are applied and before the view is told, so that WindowResized knows
    // the report as the program's own even when it comes after the flag is down.
    ownChangePending_ = true;
    ownWidth_ = window_.Width;
    ownHeight_ = window_.Height;
    ownState_ = window_.WindowState;
    View().ApplyWindowGeometry();
    resizeInProgress_ = false;
}

void Rendering::SizeMemoryRepaintHints()
{
    // One change mark per window line, however many lines the window shows.
    links_.mem->ResizeRowChanged(screenRows_);
}

// A minimised window is left alone and a maximised one keeps its size; otherwise the window is
// made anew for 24 lines and the full display width. Rows and columns are then counted from the
// window as it really is.
void Rendering::ChangeScreenSize(int Flag)
{
    if (window_.WindowState == 1) return;
    DisplayMemory& m = *links_.mem;
    // A form drawn in the terminal window is drawn again by the rebuild:
    // its file loses the commands that act once per download first.
    if (Flag && Forms().ModeOn()) links_.resizeForm();
    if (window_.WindowState != 2) {
        SetScreenDimensions(24, m.MaxDisplayWidth());
        BuildTermForm();
    }
    int rows = 0, cols = 0;
    GetTermDimensions(rows, cols);
    // Kept because SetRelCurRow is given the former line count after screenRows_ has changed.
    const int oldRows = screenRows_;
    screenRows_ = std::max(rows, 1);
    visibleCols_ = std::min(cols, m.MaxDisplayWidth());
    SizeMemoryRepaintHints();
    m.SetRelCurRow(oldRows);

    // Holds the new maximum for a moment, and the bar is moved back before Max shrinks: 132
    // columns with 100 visible give 32, so a bar at 40 goes to 32. UpdateHScroll then sets
    // hScrollValue_ to the real position.
    hScrollValue_ = static_cast<int16_t>(std::max(1, m.MaxDisplayWidth() - visibleCols_));
    if (termHScroll_.Value > hScrollValue_) ChangeHScrollValue(hScrollValue_, true, false);
    termHScroll_.Max = hScrollValue_;
    UpdateHScroll();

    CopyPictureToWindow();
    m.MarkScreenChanged();
    m.MarkAllRowsChanged();
    DisplayTermScreen();
    View().BringToFront();
}

// While a form is on, the click only gives the focus back. The setting itself is not written here;
// Form_Resize does that when it finds the window's state and the setting different.
void Rendering::ChangeSizeMax_Click()
{
    if (links_.keys->ExtendCharState() > 0) links_.keys->TurnOffExtendCharMode();
    if (!Forms().ModeOn()) {
        const bool maximise = window_.WindowState != 2;
        links_.shellWindow->Window().SetMenuCheck("ChangeSizeMax", maximise);
        const int state = maximise ? 2 : 0;
        View().ApplyWindowState(state);
        if (view_ == &headlessView_) {
            // Headless: the window takes the state at once and reports it.
            window_.WindowState = state;
            if (maximise) {
                window_.Left = 0;
                window_.Top = 0;
                window_.Width = static_cast<double>(screenWidth_) * twipsPerPixelX_;
                window_.Height = static_cast<double>(screenHeight_) * twipsPerPixelY_;
            }
            Form_Resize();
        }
    }
    FocusTerminal();
    links_.clicks->ClearIgnoreNextClick();
}

// Takes the reported geometry in every case, but runs Form_Resize only for a change the program
// did not make. A match must be exact in both sizes and the state, and it uses up the mark, so the
// same report a second time counts as a new resize.
void Rendering::WindowResized(double widthTwips, double heightTwips, int state)
{
    const bool echo = ownChangePending_ && state == ownState_ && widthTwips == ownWidth_
        && heightTwips == ownHeight_;
    window_.Width = widthTwips;
    window_.Height = heightTwips;
    window_.WindowState = state;
    if (echo) {
        // The window system reports the size the program gave it itself.
        ownChangePending_ = false;
        return;
    }
    if (resizeInProgress_) return;
    ownChangePending_ = false;
    Form_Resize();
}

// Settles the window's own size first, then the font, and only then the rows, columns and bar,
// since each step reads what the one before it left. A minimised window keeps its layout.
void Rendering::Form_Resize()
{
    if (window_.WindowState == 1) {
        links_.keepFormValues();  // a form drawn in the window keeps its values
        return;
    }
    if (resizeInProgress_) return;
    DisplayMemory& m = *links_.mem;
    Settings& st = *links_.settings;
    int rows = 0, cols = 0;

    if (window_.WindowState == 0) {
        const double tpp = twipsPerPixelX_;
        const bool narrowScreen = screenWidth_ <= 800;
        const int innerLimit = narrowScreen ? 564 : 466;
        const int snapWidth = narrowScreen ? 593 : 495;
        const int innerWidth = WholeDiv(window_.Width, twipsPerPixelX_) - 8;
        // Example: on a screen wider than 800, a window of 480 pixels leaves 480 - 8 - 17 = 455,
        // under 466, and is widened to 495. That leaves 470, so the next resize does not widen it
        // again.
        if (innerWidth - 17 < innerLimit) {
            resizeInProgress_ = true;
            window_.Width = snapWidth * tpp;
            ownChangePending_ = true;
            ownWidth_ = window_.Width;
            ownHeight_ = window_.Height;
            ownState_ = 0;
            View().ApplyWindowGeometry();
        }
        GetTermDimensions(rows, cols);
        // Saved counts other than zero mean the window comes back from maximised, and it gets its
        // former lines and columns again. If it then nearly fills the screen's height, the font
        // goes down one step and the window starts from 24 lines.
        if (savedScreenRows_ != 0) {
            if (rows != savedScreenRows_) {
                SetScreenDimensions(savedScreenRows_, savedVisibleCols_);
                const int margin = twipsPerPixelX_ < 15 ? 25 : 20;
                if (window_.Height > static_cast<double>(screenHeight_ - margin) * twipsPerPixelX_) {
                    st.SetFontIndex(std::max(0, st.FontIndex() - 1));
                    SetFontValues();
                    SetScreenDimensions(24, m.MaxDisplayWidth());
                }
            }
            GetTermDimensions(rows, cols);
        }
        if (rows < 24) {
            // Steps down through the fonts until 24 rows fit or index 0 is reached. If they still
            // do not fit, the window is sized for 24 rows below.
            while (st.FontIndex() > 0 && rows < 24) {
                st.SetFontIndex(st.FontIndex() - 1);
                st.KeepFontIndex();
                SetFontValues();
                GetTermDimensions(rows, cols);
            }
            SetScreenDimensions(rows <= 24 ? 24 : rows, cols);
        }
        savedScreenRows_ = 0;
        savedVisibleCols_ = 0;
        // Either coordinate at -999 leaves the window where it is.
        if (st.LeftPosition() != -999 && st.TopPosition() != -999) {
            window_.Left = st.LeftPosition();
            window_.Top = st.TopPosition();
            View().ApplyWindowGeometry();
        }
    } else {
        // Taken before the counts are worked out again below, for the way back to the normal
        // state.
        savedScreenRows_ = screenRows_;
        savedVisibleCols_ = visibleCols_;
    }

    const bool maximised = window_.WindowState == 2;
    // Written only on a change of state, so plain resizes do not touch the setting.
    if (maximised != st.WindowMaximized()) {
        st.SetWindowMaximized(maximised);
        links_.shellWindow->Window().SetMenuCheck("ChangeSizeMax", maximised);
        st.UpdateNewSetting("", 31);
    }

    GetTermDimensions(rows, cols);
    visibleCols_ = std::min(cols, m.MaxDisplayWidth());
    if (visibleCols_ == m.MaxDisplayWidth()) {
        // The bar goes to 0 while its old range still holds; then the range closes, as the whole
        // width is in view.
        if (termHScroll_.Value > 0) ChangeHScrollValue(0, true, false);
        leftCol_ = 0;
        termHScroll_.Max = 0;
    } else {
        hScrollValue_ = static_cast<int16_t>(m.MaxDisplayWidth() - visibleCols_);
        if (termHScroll_.Value > hScrollValue_) ChangeHScrollValue(hScrollValue_, true, false);
        termHScroll_.Max = hScrollValue_;
        if (m.CurCol() >= leftCol_ + visibleCols_) {
            leftCol_ = m.CurCol() - visibleCols_ + 1;
            ChangeHScrollValue(leftCol_, true, false);
        }
    }
    const int oldRows = screenRows_;
    screenRows_ = std::max(rows, 1);
    SizeMemoryRepaintHints();
    m.SetRelCurRow(oldRows);
    // The form is prepared before BuildTermForm draws the window anew.
    if (Forms().ModeOn()) links_.resizeForm();
    BuildTermForm();
    m.MarkScreenChanged();
    m.MarkAllRowsChanged();
    View().BringToFront();
    resizeInProgress_ = false;
}

} // namespace mv
