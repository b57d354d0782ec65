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

private:
    App& app_;
};

} // namespace

std::unique_ptr<InlineTerminal> MakeInlineTerminalView(App& app)
{
    return std::make_unique<TerminalViewValues>(app);
}

} // namespace mv
