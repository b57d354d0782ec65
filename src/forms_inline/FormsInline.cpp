// Entry to and exit from the forms drawn in the terminal window. Nothing in
// the running program switches the mode on.

#include "forms_inline/FormsInline.h"

#include "forms_inline/InlineObjects.h"
#include "forms_inline/InlineScript.h"
#include "forms_inline/ResourceFetch.h"
#include "forms_inline/SoundPort.h"
#include "shell/App.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace mv {

// /TERM and /TEXTFONTCOLOR on the terminal window's rendering values.
class RenderingTerminal : public InlineTerminal {
public:
    explicit RenderingTerminal(App& app) : app_(app) {}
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

FormsInline::FormsInline(App& app)
    : app_(app),
      objects_(std::make_unique<InlineObjects>()),
      sound_(std::make_unique<RecordingSoundPort>()),
      fetch_(std::make_unique<UnavailableResourceFetch>()),
      term_(std::make_unique<RenderingTerminal>(app))
{
    script_ = std::make_unique<InlineScript>(*objects_, InTerminalFormLayout);
    objects_->Clear();
}

FormsInline::~FormsInline() = default;

void FormsInline::SetSoundPort(std::unique_ptr<SoundPort> port)
{
    if (port) sound_ = std::move(port);
}

void FormsInline::SetResourceFetch(std::unique_ptr<ResourceFetch> fetch)
{
    if (fetch) fetch_ = std::move(fetch);
}

void FormsInline::InitPlexaObjects()
{
    objects_->Clear();
}

void FormsInline::ExitPlexaMode()
{
    InTerminalFormsMode = false;
    InTerminalFormLayout = 0;
    script_->CancelWait();
}

int FormsInline::buildbackform()
{
    if (!InTerminalFormsMode || script_->ScriptWaitActive) return 0;
    std::ifstream in(app_.shell.ProgramPath("cache/form.txt"), std::ios::binary);
    if (!in) return 0;
    std::ostringstream text;
    text << in.rdbuf();
    Rendering& r = app_.render;
    InlineCanvas c;
    c.Back = &r.BackDC;
    c.FontScale = r.FontScale;
    c.InnerWidth = r.SourceDC.isNull() ? r.BackDC.width() : r.SourceDC.width();
    c.CellHeight = r.CellHeight;
    c.FormBitmapHeight = r.FormBitmapHeight;
    c.MaxRow = app_.mem.MaxRow;
    c.CacheFolder = app_.shell.ProgramPath("cache");
    c.Term = term_.get();
    script_->Sound = sound_.get();
    script_->Fetch = fetch_.get();
    return script_->Run(text.str(), c);
}

} // namespace mv
