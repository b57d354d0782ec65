// Entering and leaving the in-terminal forms mode: the terminal's settings
// kept at the entry and put back at the exit, the form built and shown, the
// overlays and objects emptied. Nothing in the running program calls the
// entry procedures.

#include "forms_inline/FormsInline.h"

#include "forms_inline/InlineFocus.h"
#include "forms_inline/InlineObjects.h"
#include "forms_inline/InlineOverlay.h"
#include "forms_inline/InlineScript.h"
#include "forms_inline/InlineStats.h"
#include "forms_inline/InlineSyntax.h"
#include "shell/App.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <sstream>

namespace mv {

namespace {

// The message panel laid over the form's text area in the given colours.
void LayOutMessagePanel(App& app, int back, int fore)
{
    app.render.LayOutMessagePanel(back, fore);
}

void RepaintAll(App& app)
{
    app.render.RequestFullRepaint();
    app.render.CarryOutRepaint();
}

} // namespace

void FormsInline::TakeTermSnapshot()
{
    snapshot_ = app_.render.TakeLayout();
}

void FormsInline::EnterPlexaMode()
{
    const auto step = [this](auto&& f) {
        try {
            f();
        } catch (...) {
            app_.shell.ReportException("EnterPlexaMode", std::current_exception(), "");
        }
    };
    step([&] {
        app_.shell.MakeProgramFolders();
        inTerminalFormLayout_ = 0;
        script_->FormHeight = 0;
    });
    step([&] { TakeTermSnapshot(); });
    step([&] {
        DisplayMemory& m = app_.mem;
        if (m.MemoryLock()) m.MemLock("off");
        m.InitDisplayBuf();
        app_.edit.InitSelect();
        app_.edit.ClearSelectActive();
        app_.edit.ResetFindStart();
    });
    step([&] { LayOutMessagePanel(app_, 0xC0C0C0, 0); });
    step([&] { app_.render.SetColorButtonEnabled(false); });
    step([&] {
        InitPlexaObjects();
        inTerminalFormsMode_ = true;
    });
    // A display narrower than 200 columns may be widened at the form's end.
    step([&] { script_->WidthAtEntry = app_.mem.MaxDisplayWidth() == 200 ? 0 : 1; });
    step([&] { app_.render.SetTerminalPointer(1); });
    step([&] {
        InlineObjects& o = *objects_;
        o.CurMouseObj = o.OldMouseObj = o.CurFocusObj = o.OldFocusObj = 0;
        o.FocusValueChanged = 0;
        o.CellMode = 0;
    });
    step([&] { OpenPXLogFile(); });
    step([&] {
        saved_ = InlineSavedValues{};
        savedFocusObj_ = 0;
        objects_->ListSeparator = "|";
    });
    step([&] { app_.shell.AdjustSystemMenu(2); });
    step([&] { app_.render.ChangeScreenSize(-1); });
    step([&] { app_.render.CentreWindow(); });
    step([&] {
        if (objects_->ObjectCount >= 1 && inTerminalFormLayout_ == 1) MoveCurFocus("home");
    });
    step([&] { RepaintAll(app_); });
}

void FormsInline::ExecPlexaForm()
{
    std::string stepName;
    try {
        // Without an entry before it the terminal's settings are taken now, so
        // that leaving the mode has them to put back.
        if (!snapshot_) TakeTermSnapshot();
        inTerminalFormsMode_ = true;
        saved_.ClearFlags();
        stepName = "buildbackform";
        buildbackform();
        stepName = "copybacktosource";
        app_.render.copybacktosource(app_.render.TermBackColor());
        stepName = "BitBlt";
        app_.mem.MarkScreenChanged();
        stepName.clear();
        const InlineObjects& o = *objects_;
        if (o.ObjectCount >= 1 && o.CurFocusObj <= 0 && inTerminalFormLayout_ == 1) MoveCurFocus("home");
        RepaintAll(app_);
    } catch (...) {
        app_.shell.ReportException("ExecPlexaForm", std::current_exception(), stepName);
    }
}

void FormsInline::RestoreTerminalAfterForm()
{
    // Each step runs even when one before it failed.
    const auto step = [this](auto&& f) { app_.shell.RunStep("RestoreTerminalAfterForm", f); };
    step([&] { ClosePXLogFile(); });
    step([&] {
        inTerminalFormsMode_ = false;
        inTerminalFormLayout_ = 0;
        script_->WidthAtEntry = 0;
        rebuildDue_ = false;
        script_->CancelWait();
        app_.host.download.Stop();
    });
    step([&] { app_.shell.AdjustSystemMenu(2); });
    step([&] {
        if (app_.fkeys.FormatMode()) app_.fkeys.SetFormatMode(false);
    });
    step([&] { Overlay().Reset(); });
    if (snapshot_) {
        const TerminalLayout snap = *snapshot_;
        step([&] { app_.render.RestoreLayout(snap); });
        snapshot_.reset();
    }
    step([&] {
        app_.render.SetColorButtonEnabled(true);
        app_.render.ChangeColorButton(0);
    });
    step([&] {
        app_.mem.ClearDisplay_Click();
        app_.render.UpdateHScroll();
    });
    step([&] { app_.render.copybacktosource(app_.render.TermBackColor()); });
    step([&] { LayOutMessagePanel(app_, app_.render.TermBackColor(), app_.render.TermTextColor()); });
    step([&] { RepaintAll(app_); });
}

void FormsInline::OpenPXLogFile()
{
    app_.shell.MakeProgramFolders();
    log_.OpenPXLogFile(app_.shell.ProgramPath("temp/pxdebug.txt"), QDateTime::currentDateTime());
}

void FormsInline::ClosePXLogFile()
{
    log_.ClosePXLogFile();
}

void FormsInline::CalPXDistances()
{
    inline_stats::CalPXDistances(*objects_, app_.shell.ProgramPath("temp"));
}

void FormsInline::ApplCmd_Click(int Index)
{
    if (Index == 0) ExitPlexaMode();
}

} // namespace mv

namespace mv {

void FormsInline::CheckPXSyntax()
{
    std::ifstream in(app_.shell.ProgramPath("cache/form.txt"), std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    ++log_.SyntaxCheckNumber;
    log_.Write(" ");
    log_.Write(inline_syntax::Heading(log_.SyntaxCheckNumber));
    inline_syntax::Limits lim;
    lim.FormMode = inTerminalFormLayout_;
    lim.CellHeight = std::max(1, app_.render.CellHeight());
    lim.CellWidth = std::max(1, app_.render.CellWidth());
    lim.BackBitmapRows = app_.render.BackBitmapRows();
    for (const std::string& line : inline_syntax::Check(text.str(), lim)) log_.Write(line);
}

} // namespace mv
