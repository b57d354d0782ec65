// Screen size and window resize: lines and columns <-> window size, the
// recomputation after a font, width or screen change, and the resize handler.
#include "display/Rendering.h"
#include "forms/FormCacheFile.h"
#include "forms_inline/InlineGates.h"
#include "shell/App.h"

#include <algorithm>

namespace mv {

namespace {

// "whole (x) divided by n": x rounded (halves to even), then divided without remainder.
int WholeDiv(double x, int n)
{
    return n == 0 ? 0 : Rendering::RoundHalfEven(x) / n;
}

} // namespace

void Rendering::SetDisplayMetrics(int width, int height, int depth)
{
    ScreenWidth = width;
    ScreenHeight = height;
    ColorDepth = depth;
}

void Rendering::SetBitmapLimits()
{
    // 2432 pixels at most, less when the screen's width and depth would make
    // the bitmap larger than 128,000,000 bits per row of pixels.
    MaxBitmapHeight = 2432;
    MaxBitmapRows = RoundHalfEven(2432.0 / CellHeight);
    if (ScreenWidth > 0 && ColorDepth > 0) {
        const int limit = RoundHalfEven(128000000.0 / ScreenWidth / ColorDepth);
        if (limit < MaxBitmapHeight) {
            MaxBitmapHeight = limit;
            MaxBitmapRows = RoundHalfEven(static_cast<double>(limit) / CellHeight);
        }
    }
}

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
    int height = FormBitmapHeight, rows = BackBitmapRows;
    if (!BackBitmapBudget(ScreenWidth, ColorDepth, height, rows)) return;
    FormBitmapHeight = height;
    BackBitmapRows = rows;
}

void Rendering::SetMainWindowState(int state)
{
    ResizeInProgress = true;
    window_.WindowState = state;
    View().ApplyWindowState(state);
    ResizeInProgress = false;
}

void Rendering::GetTermDimensions(int& rows, int& columns)
{
    const int heightPx = WholeDiv(window_.Height, TwipsPerPixelY);
    const int cls = heightPx < 740 ? 40 : (heightPx < 1024 ? 50 : 60);
    const int available = WholeDiv(window_.Height - 690, TwipsPerPixelY) - 2 * TextOriginY - cls;
    rows = CellHeight > 0 ? (available - TermStatusPanel.Height - 5) / CellHeight : 0;
    columns = CellWidth > 0
        ? (WholeDiv(window_.Width - 120, TwipsPerPixelX) - TextOriginX - 17) / CellWidth
        : 0;
}

void Rendering::SetScreenDimensions(int rows, int columns)
{
    ResizeInProgress = true;
    const double tppY = TwipsPerPixelY, tppX = TwipsPerPixelX;
    const double base = RoundHalfEven(
        (CellHeight * rows + 2 * TextOriginY + TermStatusPanel.Height + 40 + 5) * tppY + 690);
    double height;
    if (base < 740 * tppY)
        height = base;
    else if (base + 10 * tppY < 1024 * tppY)
        height = base + 10 * tppY;
    else
        height = base + 20 * tppY;
    const double screenH = static_cast<double>(ScreenHeight) * tppY;
    window_.Height = screenH <= height ? screenH : height;
    const double width = (CellWidth * columns + TextOriginX + CellWidth / 2.0 + 17) * tppX + 120;
    const double screenW = static_cast<double>(ScreenWidth) * tppX;
    window_.Width = width > screenW ? screenW : width;
    ownChangePending_ = true;
    ownWidth_ = window_.Width;
    ownHeight_ = window_.Height;
    ownState_ = window_.WindowState;
    View().ApplyWindowGeometry();
    ResizeInProgress = false;
}

void Rendering::SizeMemoryRepaintHints()
{
    // One change mark per window line, however many lines the window shows.
    app_.mem.ResizeRowChanged(ScreenRows);
}

void Rendering::ChangeScreenSize(int Flag)
{
    if (window_.WindowState == 1) return;
    DisplayMemory& m = app_.mem;
    // A form drawn in the terminal window is drawn again by the rebuild:
    // its file loses the commands that act once per download first.
    if (Flag && Forms().ModeOn()) forms::PlexaResize(app_);
    if (window_.WindowState != 2) {
        SetScreenDimensions(24, m.MaxDisplayWidth);
        BuildTermForm();
    }
    int rows = 0, cols = 0;
    GetTermDimensions(rows, cols);
    const int oldRows = ScreenRows;
    ScreenRows = std::max(rows, 1);
    VisibleCols = std::min(cols, m.MaxDisplayWidth);
    SizeMemoryRepaintHints();
    m.SetRelCurRow(oldRows);

    hScrollValue_ = static_cast<int16_t>(std::max(1, m.MaxDisplayWidth - VisibleCols));
    if (TermHScroll.Value > hScrollValue_) ChangeHScrollValue(hScrollValue_, true, false);
    TermHScroll.Max = hScrollValue_;
    UpdateHScroll();

    CopyPictureToWindow();
    m.MarkScreenChanged();
    m.MarkAllRowsChanged();
    DisplayTermScreen();
    View().BringToFront();
}

void Rendering::ChangeSizeMax_Click()
{
    if (app_.keyboard.ExtendCharState() > 0) app_.keyboard.TurnOffExtendCharMode();
    if (!Forms().ModeOn()) {
        const bool maximise = window_.WindowState != 2;
        app_.shell.Window().SetMenuCheck("ChangeSizeMax", maximise);
        const int state = maximise ? 2 : 0;
        View().ApplyWindowState(state);
        if (view_ == &HeadlessView) {
            // Headless: the window takes the state at once and reports it.
            window_.WindowState = state;
            if (maximise) {
                window_.Left = 0;
                window_.Top = 0;
                window_.Width = static_cast<double>(ScreenWidth) * TwipsPerPixelX;
                window_.Height = static_cast<double>(ScreenHeight) * TwipsPerPixelY;
            }
            Form_Resize();
        }
    }
    FocusTerminal();
    app_.edit.ClearIgnoreNextClick();
}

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
    if (ResizeInProgress) return;
    ownChangePending_ = false;
    Form_Resize();
}

void Rendering::Form_Resize()
{
    if (window_.WindowState == 1) {
        inline_gates::KeepValuesForRebuild(app_);  // a form drawn in the window keeps its values
        return;
    }
    if (ResizeInProgress) return;
    DisplayMemory& m = app_.mem;
    Settings& st = app_.settings;
    int rows = 0, cols = 0;

    if (window_.WindowState == 0) {
        const double tpp = TwipsPerPixelX;
        const bool narrowScreen = ScreenWidth <= 800;
        const int innerLimit = narrowScreen ? 564 : 466;
        const int snapWidth = narrowScreen ? 593 : 495;
        const int innerWidth = WholeDiv(window_.Width, TwipsPerPixelX) - 8;
        if (innerWidth - 17 < innerLimit) {
            ResizeInProgress = true;
            window_.Width = snapWidth * tpp;
            ownChangePending_ = true;
            ownWidth_ = window_.Width;
            ownHeight_ = window_.Height;
            ownState_ = 0;
            View().ApplyWindowGeometry();
        }
        GetTermDimensions(rows, cols);
        if (SavedScreenRows != 0) {
            if (rows != SavedScreenRows) {
                SetScreenDimensions(SavedScreenRows, SavedVisibleCols);
                const int margin = TwipsPerPixelX < 15 ? 25 : 20;
                if (window_.Height > static_cast<double>(ScreenHeight - margin) * TwipsPerPixelX) {
                    st.SetFontIndex(std::max(0, st.FontIndex - 1));
                    SetFontValues();
                    SetScreenDimensions(24, m.MaxDisplayWidth);
                }
            }
            GetTermDimensions(rows, cols);
        }
        if (rows < 24) {
            while (st.FontIndex > 0 && rows < 24) {
                st.SetFontIndex(st.FontIndex - 1);
                st.KeepFontIndex();
                SetFontValues();
                GetTermDimensions(rows, cols);
            }
            SetScreenDimensions(rows <= 24 ? 24 : rows, cols);
        }
        SavedScreenRows = 0;
        SavedVisibleCols = 0;
        if (st.LeftPosition != -999 && st.TopPosition != -999) {
            window_.Left = st.LeftPosition;
            window_.Top = st.TopPosition;
            View().ApplyWindowGeometry();
        }
    } else {
        SavedScreenRows = ScreenRows;
        SavedVisibleCols = VisibleCols;
    }

    const bool maximised = window_.WindowState == 2;
    if (maximised != st.WindowMaximized) {
        st.SetWindowMaximized(maximised);
        app_.shell.Window().SetMenuCheck("ChangeSizeMax", maximised);
        st.UpdateNewSetting("", 31);
    }

    GetTermDimensions(rows, cols);
    VisibleCols = std::min(cols, m.MaxDisplayWidth);
    if (VisibleCols == m.MaxDisplayWidth) {
        if (TermHScroll.Value > 0) ChangeHScrollValue(0, true, false);
        leftCol_ = 0;
        TermHScroll.Max = 0;
    } else {
        hScrollValue_ = static_cast<int16_t>(m.MaxDisplayWidth - VisibleCols);
        if (TermHScroll.Value > hScrollValue_) ChangeHScrollValue(hScrollValue_, true, false);
        TermHScroll.Max = hScrollValue_;
        if (m.CurCol() >= leftCol_ + VisibleCols) {
            leftCol_ = m.CurCol() - VisibleCols + 1;
            ChangeHScrollValue(leftCol_, true, false);
        }
    }
    const int oldRows = ScreenRows;
    ScreenRows = std::max(rows, 1);
    SizeMemoryRepaintHints();
    m.SetRelCurRow(oldRows);
    if (Forms().ModeOn()) forms::PlexaResize(app_);
    BuildTermForm();
    m.MarkScreenChanged();
    m.MarkAllRowsChanged();
    View().BringToFront();
    ResizeInProgress = false;
}

} // namespace mv
