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
#include "display/DisplayMemory.h"
#include "display/Rendering.h"
#include "edit/Edit.h"
#include "host/FormCapture.h"
#include "keyboard/FunctionKeys.h"
#include "shell/ErrorReports.h"
#include "shell/ProgramFiles.h"
#include "shell/Shell.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <sstream>

namespace mv {

namespace {

// The message panel laid over the form's text area in the given colours.
void LayOutMessagePanel(Rendering& layout, int back, int fore)
{
    layout.LayOutMessagePanel(back, fore);
}

void RepaintAll(Rendering& paint)
{
    paint.RequestFullRepaint();
    paint.CarryOutRepaint();
}

} // namespace

void FormsInline::TakeTermSnapshot()
{
    snapshot_ = layout_->TakeLayout();
}

void FormsInline::EnterPlexaMode()
{
    const auto step = [this](auto&& f) {
        try {
            f();
        } catch (...) {
            errors_->ReportException("EnterPlexaMode", std::current_exception(), "");
        }
    };
    step([&] {
        files_->MakeProgramFolders();
        inTerminalFormLayout_ = 0;
        script_->ClearFormHeight();
    });
    step([&] { TakeTermSnapshot(); });
    step([&] {
        DisplayMemory& m = *memState_;
        if (m.MemoryLock()) memReset_->MemLock("off");
        memReset_->InitDisplayBuf();
        selection_->InitSelect();
        selection_->ClearSelectActive();
        selection_->ResetFindStart();
    });
    step([&] { LayOutMessagePanel(*layout_, 0xC0C0C0, 0); });
    step([&] { layout_->SetColorButtonEnabled(false); });
    step([&] {
        InitPlexaObjects();
        inTerminalFormsMode_ = true;
    });
    // A display narrower than 200 columns may be widened at the form's end.
    step([&] { script_->SetWidthAtEntry(memState_->MaxDisplayWidth() == 200 ? 0 : 1); });
    step([&] { layout_->SetTerminalPointer(1); });
    step([&] {
        InlineObjects& o = *objects_;
        o.ClearFocus();
        o.SetCellMode(0);
    });
    step([&] { OpenPXLogFile(); });
    step([&] {
        saved_ = InlineSavedValues{};
        savedFocusObj_ = 0;
        objects_->SetListSeparator("|");
    });
    step([&] { menu_->AdjustSystemMenu(2); });
    step([&] { layout_->ChangeScreenSize(-1); });
    step([&] { layout_->CentreWindow(); });
    step([&] {
        if (objects_->ObjectCount() >= 1 && inTerminalFormLayout_ == 1) MoveCurFocus("home");
    });
    step([&] { RepaintAll(*paint_); });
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
        picture_->copybacktosource(layout_->TermBackColor());
        stepName = "BitBlt";
        text_->MarkScreenChanged();
        stepName.clear();
        const InlineObjects& o = *objects_;
        if (o.ObjectCount() >= 1 && o.CurFocusObj() <= 0 && inTerminalFormLayout_ == 1) MoveCurFocus("home");
        RepaintAll(*paint_);
    } catch (...) {
        errors_->ReportException("ExecPlexaForm", std::current_exception(), stepName);
    }
}

void FormsInline::RestoreTerminalAfterForm()
{
    // Each step runs even when one before it failed.
    const auto step = [this](auto&& f) { errors_->RunStep("RestoreTerminalAfterForm", f); };
    step([&] { ClosePXLogFile(); });
    step([&] {
        inTerminalFormsMode_ = false;
        inTerminalFormLayout_ = 0;
        script_->SetWidthAtEntry(0);
        rebuildDue_ = false;
        script_->CancelWait();
        download_->Stop();
    });
    step([&] { menu_->AdjustSystemMenu(2); });
    step([&] {
        if (fkeys_->FormatMode()) fkeys_->SetFormatMode(false);
    });
    step([&] { Overlay().Reset(); });
    if (snapshot_) {
        const TerminalLayout snap = *snapshot_;
        step([&] { layout_->RestoreLayout(snap); });
        snapshot_.reset();
    }
    step([&] {
        layout_->SetColorButtonEnabled(true);
        layout_->ChangeColorButton(0);
    });
    step([&] {
        memReset_->ClearDisplay_Click();
        layout_->UpdateHScroll();
    });
    step([&] { picture_->copybacktosource(layout_->TermBackColor()); });
    step([&] { LayOutMessagePanel(*layout_, layout_->TermBackColor(), layout_->TermTextColor()); });
    step([&] { RepaintAll(*paint_); });
}

void FormsInline::OpenPXLogFile()
{
    files_->MakeProgramFolders();
    log_.OpenPXLogFile(files_->ProgramPath("temp/pxdebug.txt"), QDateTime::currentDateTime());
}

void FormsInline::ClosePXLogFile()
{
    log_.ClosePXLogFile();
}

void FormsInline::CalPXDistances()
{
    inline_stats::CalPXDistances(*objects_, files_->ProgramPath("temp"));
}

void FormsInline::ApplCmd_Click(int Index)
{
    if (Index == 0) ExitPlexaMode();
}

} // namespace mv

namespace mv {

void FormsInline::CheckPXSyntax()
{
    std::ifstream in(files_->ProgramPath("cache/form.txt"), std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    log_.CountSyntaxCheck();
    log_.Write(" ");
    log_.Write(inline_syntax::Heading(log_.SyntaxCheckNumber()));
    inline_syntax::Limits lim;
    lim.FormMode = inTerminalFormLayout_;
    lim.CellHeight = std::max(1, geometry_->CellHeight());
    lim.CellWidth = std::max(1, geometry_->CellWidth());
    lim.BackBitmapRows = geometry_->BackBitmapRows();
    for (const std::string& line : inline_syntax::Check(text.str(), lim)) log_.Write(line);
}

} // namespace mv
