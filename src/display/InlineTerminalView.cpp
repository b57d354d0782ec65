#include "display/InlineTerminalView.h"

#include "forms_inline/InlineScript.h"
#include "shell/App.h"

#include <algorithm>

namespace mv {

// /TERM and /TEXTFONTCOLOR on the terminal window's rendering values.
namespace {

class TerminalViewValues : public InlineTerminal {
public:
    explicit TerminalViewValues(App& app) : app_(app) {}
    void SetTextColor(int c) override { app_.render.TermTextColor = c; }
    void SetHalfBrightColor(int c) override { app_.render.HalfBrightColor = c; }
    void SetBackColor(int c) override { app_.render.TermBackColor = c; }
    void SetCurTextColor(int c) override { app_.render.CurTextColor = c; }
    // The display is never wider than its memory rows (200 columns).
    void SetVisibleCols(int n) override { app_.render.VisibleCols = std::clamp(n, 1, 200); }
    void SetTextOrigin(int x, int y) override
    {
        app_.render.TextOriginX = x;
        app_.render.TextOriginY = y;
    }
    int TextOriginX() const override { return app_.render.TextOriginX; }
    int TextOriginY() const override { return app_.render.TextOriginY; }
    void SetCursorStyle(int style) override { app_.settings.CursorShape = style; }

    bool ModeOn() const override { return app_.formsInline.InTerminalFormsMode; }

    void ShowBackPicture() override
    {
        Rendering& r = app_.render;
        r.copybacktosource(r.BrushColor);
        app_.mem.MarkScreenChanged();
        app_.mem.MarkAllRowsChanged();
        r.RequestRepaint();
    }

    void LayOutWallpaper(int rowsOverride) override
    {
        Rendering& r = app_.render;
        app_.shell.AdjustSystemMenu(1);
        r.SetScrollBarsEnabled(true);
        int rows = rowsOverride;
        if (rows == 0) {
            const int cell = std::max(1, r.CellHeight);
            rows = Rendering::RoundHalfEven((r.TerminalWindow.Height - r.TextOriginY - 0.8 * cell) / cell);
        }
        SetScreenRows(rows);
    }

    void LayOutForm(int formRows, int& widthAtEntry) override
    {
        Rendering& r = app_.render;
        DisplayMemory& m = app_.mem;
        if (app_.fkeys.FuncKeysVisible) {
            app_.fkeys.FuncKeysVisible = false;
            app_.fkeys.FuncKeyVisibility();
        }
        r.TextOriginX = 0;
        r.TextOriginY = 0;
        r.TermHScroll.Enabled = false;
        SetScreenRows(Rendering::RoundHalfEven(static_cast<double>(r.TerminalWindow.Height) / std::max(1, r.CellHeight)));
        if (widthAtEntry == 1) {
            app_.shell.AdjustSystemMenu(2);
            if (m.MaxDisplayWidth != 200) {
                widthAtEntry = 2;
                m.SetDisplayWidth(200);
                m.SetMargins(0, 199);
                m.ResetBufferWidths();
            } else {
                m.InitDisplayBuf();
            }
            app_.shell.AdjustSystemMenu(1);
        }
        if (formRows > r.ScreenRows) {
            r.SetVScrollEnabled(true);
            r.ChangeVScrollValue(0, true, true);
            // One row less than the difference, as the form's scrolling has it.
            r.VScrollValue = std::max(0, formRows - r.ScreenRows - 1);
            r.SetVScrollMax(r.VScrollValue);
            if (m.TopRow() != 0) {
                r.ChangeVScrollValue(m.TopRow(), true, true);
                m.SetNewCurRow();
            }
        } else {
            r.ChangeVScrollValue(0, true, true);
            r.SetVScrollMax(0);
            r.SetVScrollEnabled(false);
        }
        m.FitRowsToForm(formRows);
        if (m.MaxDisplayWidth > r.VisibleCols) r.VisibleCols = m.MaxDisplayWidth;
    }

private:
    // The window's text rows: at least one, and no more than memory holds.
    void SetScreenRows(int rows)
    {
        Rendering& r = app_.render;
        r.ScreenRows = std::clamp(rows, 1, app_.mem.MaxRow + 1);
        app_.mem.ResizeRowChanged(r.ScreenRows);
        app_.mem.MarkAllRowsChanged();
    }


    App& app_;
};

} // namespace

std::unique_ptr<InlineTerminal> MakeInlineTerminalView(App& app)
{
    return std::make_unique<TerminalViewValues>(app);
}

} // namespace mv
