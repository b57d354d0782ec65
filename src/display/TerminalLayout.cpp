// The terminal's layout taken as one value and put back, and the message
// panel laid over the text area.
#include "display/Rendering.h"
#include "display/DisplayMemory.h"
#include "shell/WindowPorts.h"
#include "settings/Settings.h"
#include "shell/Shell.h"

#include <algorithm>

namespace mv {

// Collects what Rendering, the settings and display memory each hold, and changes none of it.
// ScreenRows and VisibleCols are recorded too, but RestoreLayout counts them afresh from the
// window instead of copying them back.
TerminalLayout Rendering::TakeLayout() const
{
    const Settings& s = *links_.settings;
    const DisplayMemory& m = *links_.mem;
    TerminalLayout l;
    l.MousePointer = TerminalPointer();
    l.ColorIndex = s.ColorIndex();
    l.InverseVideo = s.InverseVideo();
    l.CursorState = s.CursorShape();
    l.FontIndex = s.FontIndex();
    l.SavedFontIndex = s.SavedFontIndex();
    l.LeftMargin = m.LeftMargin();
    l.RightMargin = m.RightMargin();
    l.WindowMaximized = s.WindowMaximized();
    l.TextOriginX = textOriginX_;
    l.TextOriginY = textOriginY_;
    l.MaxDisplayWidth = m.MaxDisplayWidth();
    l.ScreenRows = screenRows_;
    l.VisibleCols = visibleCols_;
    return l;
}

// The order matters: the display width is set before the buffers are made again, and the font and
// window state come before the last part, which counts rows and columns from both.
void Rendering::RestoreLayout(const TerminalLayout& l)
{
    // Each part is put back even when one before it failed.
    const auto part = [this](auto&& f) { links_.runStep("RestoreLayout", f); };
    Settings& s = *links_.settings;
    DisplayMemory& m = *links_.mem;
    part([&] {
        s.SetDrawnCursorShape(l.CursorState);
        s.RestoreColorScheme(l.ColorIndex, l.InverseVideo);
        textOriginX_ = l.TextOriginX;
        textOriginY_ = l.TextOriginY;
        SetTerminalPointer(l.MousePointer);
        m.SetDisplayWidth(l.MaxDisplayWidth);
        m.SetMargins(l.LeftMargin, l.RightMargin);
    });
    part([&] { SetScrollBarsEnabled(true); });
    part([&] {
        m.ResetBufferWidths();
        m.InitDisplayBuf();
    });
    part([&] {
        s.SetFontIndices(l.FontIndex, l.SavedFontIndex);
        if (!AdjustFontIndex()) SetFontValues();
    });
    part([&] {
        // The maximised state as the settings kept it, the window with it.
        s.SetWindowMaximized(l.WindowMaximized);
        links_.shellWindow->Window().SetMenuCheck("ChangeSizeMax", l.WindowMaximized);
        const int state = l.WindowMaximized ? 2 : 0;
        // A minimised window stays minimised; only the setting and the menu check are put back.
        // SetMainWindowState holds off Form_Resize, so the counts are left to the part below.
        if (window_.WindowState != 1 && window_.WindowState != state) SetMainWindowState(state);
    });
    part([&] {
        int rows = 0, cols = 0;
        GetTermDimensions(rows, cols);
        screenRows_ = rows;
        visibleCols_ = std::min(cols, m.MaxDisplayWidth());
    });
}

// The panel runs from the text origin to one pixel past the window's width: a width of 648 with
// origin 8 gives Left 8 and Width 641. A visible panel is cleared and drawn again, because its
// text was laid out for the old width and colours; a hidden one only takes the values.
void Rendering::LayOutMessagePanel(int back, int fore)
{
    termMsgPanel_.Width = terminalWindow_.Width - textOriginX_ + 1;
    termMsgPanel_.Left = textOriginX_;
    termMsgBackColor_ = back;
    termMsgPanel_.ForeColor = fore;
    termMsgForeColor_ = fore;
    if (termMsgPanel_.Visible) {
        ClearTermMsgPanel();
        DisplayTermMsg();
    }
}

} // namespace mv
