// The terminal's layout taken as one value and put back, and the message
// panel laid over the text area.
#include "display/Rendering.h"
#include "shell/App.h"

#include <algorithm>

namespace mv {

TerminalLayout Rendering::TakeLayout() const
{
    const Settings& s = app_.settings;
    const DisplayMemory& m = app_.mem;
    TerminalLayout l;
    l.MousePointer = TerminalPointer();
    l.ColorIndex = s.ColorIndex;
    l.InverseVideo = s.InverseVideo;
    l.CursorState = s.CursorShape;
    l.FontIndex = s.FontIndex;
    l.SavedFontIndex = s.SavedFontIndex;
    l.LeftMargin = m.LeftMargin;
    l.RightMargin = m.RightMargin;
    l.WindowMaximized = s.WindowMaximized;
    l.TextOriginX = TextOriginX;
    l.TextOriginY = TextOriginY;
    l.MaxDisplayWidth = m.MaxDisplayWidth;
    l.ScreenRows = ScreenRows;
    l.VisibleCols = VisibleCols;
    return l;
}

void Rendering::RestoreLayout(const TerminalLayout& l)
{
    // Each part is put back even when one before it failed.
    const auto part = [this](auto&& f) { app_.shell.RunStep("RestoreLayout", f); };
    Settings& s = app_.settings;
    DisplayMemory& m = app_.mem;
    part([&] {
        s.SetDrawnCursorShape(l.CursorState);
        s.RestoreColorScheme(l.ColorIndex, l.InverseVideo);
        TextOriginX = l.TextOriginX;
        TextOriginY = l.TextOriginY;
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
        app_.shell.Window().SetMenuCheck("ChangeSizeMax", l.WindowMaximized);
        const int state = l.WindowMaximized ? 2 : 0;
        if (window_.WindowState != 1 && window_.WindowState != state) SetMainWindowState(state);
    });
    part([&] {
        int rows = 0, cols = 0;
        GetTermDimensions(rows, cols);
        ScreenRows = rows;
        VisibleCols = std::min(cols, m.MaxDisplayWidth);
    });
}

void Rendering::LayOutMessagePanel(int back, int fore)
{
    TermMsgPanel.Width = TerminalWindow.Width - TextOriginX + 1;
    TermMsgPanel.Left = TextOriginX;
    TermMsgBackColor = back;
    TermMsgPanel.ForeColor = fore;
    TermMsgForeColor = fore;
    if (TermMsgPanel.Visible) {
        ClearTermMsgPanel();
        DisplayTermMsg();
    }
}

} // namespace mv
