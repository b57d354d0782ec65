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

// Keeps the layout in snapshot_ until RestoreTerminalAfterForm puts it back and empties it; a
// second call replaces the one already held.
void FormsInline::TakeTermSnapshot()
{
    snapshot_ = links_.render->TakeLayout();
}

void FormsInline::EnterPlexaMode()
{
    // Each step has its own try block, so a step that throws is reported and the ones after it
    // still run.
    const auto step = [this](auto&& f) {
        try {
            f();
        } catch (...) {
            links_.errors->ReportException("EnterPlexaMode", std::current_exception(), "");
        }
    };
    step([&] {
        links_.files->MakeProgramFolders();
        inTerminalFormLayout_ = 0;
        script_->ClearFormHeight();
    });
    // Taken before the panel colours, the colour button and the screen size are changed below; a
    // later snapshot would hold the form's settings instead of the terminal's.
    step([&] { TakeTermSnapshot(); });
    step([&] {
        DisplayMemory& m = *links_.mem;
        if (m.MemoryLock()) links_.mem->MemLock("off");
        links_.mem->InitDisplayBuf();
        links_.selection->InitSelect();
        links_.selection->ClearSelectActive();
        links_.selection->ResetFindStart();
    });
    step([&] { LayOutMessagePanel(*links_.render, 0xC0C0C0, 0); });
    step([&] { links_.render->SetColorButtonEnabled(false); });
    step([&] {
        InitPlexaObjects();
        inTerminalFormsMode_ = true;
    });
    // A display narrower than 200 columns may be widened at the form's end.
    step([&] { script_->SetWidthAtEntry(links_.mem->MaxDisplayWidth() == 200 ? 0 : 1); });
    step([&] { links_.render->SetTerminalPointer(1); });
    step([&] {
        InlineObjects& o = *objects_;
        o.ClearFocus();
        o.SetCellMode(0);
    });
    // Starts the log with a fresh heading and sets its syntax check number back to 0. A file that
    // cannot be opened does not stop the entry, as later writes are then skipped.
    step([&] { OpenPXLogFile(); });
    step([&] {
        saved_ = InlineSavedValues{};
        savedFocusObj_ = 0;
        objects_->SetListSeparator("|");
    });
    step([&] { links_.menu->AdjustSystemMenu(2); });
    step([&] { links_.render->ChangeScreenSize(-1); });
    step([&] { links_.render->CentreWindow(); });
    step([&] {
        if (objects_->ObjectCount() >= 1 && inTerminalFormLayout_ == 1) MoveCurFocus("home");
    });
    step([&] { RepaintAll(*links_.render); });
}

// Unlike the entry, this runs under one try block: the first failure abandons the rest, including
// the repaint. stepName is set before each of the named calls so that the report can say which one
// failed.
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
        links_.render->copybacktosource(links_.render->TermBackColor());
        stepName = "BitBlt";
        links_.mem->MarkScreenChanged();
        // From here on a failure is reported with an empty step name.
        stepName.clear();
        const InlineObjects& o = *objects_;
        // A focus already set while the form was built is kept; "home" is used when there are
        // objects, none has the focus and the layout is 1.
        if (o.ObjectCount() >= 1 && o.CurFocusObj() <= 0 && inTerminalFormLayout_ == 1) MoveCurFocus("home");
        RepaintAll(*links_.render);
    } catch (...) {
        links_.errors->ReportException("ExecPlexaForm", std::current_exception(), stepName);
    }
}

// Undoes the entry: closes the log, clears the mode's flags and pending work, puts the layout back
// and then redraws with the colours in force after that. The steps that read the terminal's
// colours therefore have to stay behind the one that restores the layout.
void FormsInline::RestoreTerminalAfterForm()
{
    // Each step runs even when one before it failed.
    const auto step = [this](auto&& f) { links_.errors->RunStep("RestoreTerminalAfterForm", f); };
    step([&] { ClosePXLogFile(); });
    step([&] {
        inTerminalFormsMode_ = false;
        inTerminalFormLayout_ = 0;
        script_->SetWidthAtEntry(0);
        rebuildDue_ = false;
        script_->CancelWait();
        links_.download->Stop();
    });
    step([&] { links_.menu->AdjustSystemMenu(2); });
    step([&] {
        if (links_.fkeys->FormatMode()) links_.fkeys->SetFormatMode(false);
    });
    step([&] { Overlay().Reset(); });
    // Without a snapshot the layout is left as it is. The step works on a copy, and the member is
    // emptied afterwards so that a later ExecPlexaForm takes a new snapshot rather than reusing
    // this one.
    if (snapshot_) {
        const TerminalLayout snap = *snapshot_;
        step([&] { links_.render->RestoreLayout(snap); });
        snapshot_.reset();
    }
    step([&] {
        links_.render->SetColorButtonEnabled(true);
        links_.render->ChangeColorButton(0);
    });
    step([&] {
        links_.mem->ClearDisplay_Click();
        links_.render->UpdateHScroll();
    });
    step([&] { links_.render->copybacktosource(links_.render->TermBackColor()); });
    // The same panel the entry coloured 0xC0C0C0 and 0 is laid out again, now in the terminal's
    // own background and text colours.
    step([&] { LayOutMessagePanel(*links_.render, links_.render->TermBackColor(), links_.render->TermTextColor()); });
    step([&] { RepaintAll(*links_.render); });
}

void FormsInline::OpenPXLogFile()
{
    // Opening the log can create the file but not its folder, so the folders are made first.
    links_.files->MakeProgramFolders();
    log_.OpenPXLogFile(links_.files->ProgramPath("temp/pxdebug.txt"), QDateTime::currentDateTime());
}

void FormsInline::ClosePXLogFile()
{
    log_.ClosePXLogFile();
}

void FormsInline::CalPXDistances()
{
    inline_stats::CalPXDistances(*objects_, links_.files->ProgramPath("temp"));
}

void FormsInline::ApplCmd_Click(int Index)
{
    // Index 0 leaves the mode; other values do nothing.
    if (Index == 0) ExitPlexaMode();
}

} // namespace mv

namespace mv {

// Runs the syntax checker over the text in cache/form.txt and writes its findings to the log, one
// line each, under a numbered heading. If the file cannot be opened, nothing is written and the
// check is not counted.
void FormsInline::CheckPXSyntax()
{
    std::ifstream in(links_.files->ProgramPath("cache/form.txt"), std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    // Counted before the heading is written: opening the log sets the number to 0, so the first
    // check after it is headed 1.
    log_.CountSyntaxCheck();
    log_.Write(" ");
    log_.Write(inline_syntax::Heading(log_.SyntaxCheckNumber()));
    inline_syntax::Limits lim;
    lim.FormMode = inTerminalFormLayout_;
    // Keeps the cell sizes handed to the checker at 1 or more, even if the display reports 0.
    lim.CellHeight = std::max(1, links_.render->CellHeight());
    lim.CellWidth = std::max(1, links_.render->CellWidth());
    lim.BackBitmapRows = links_.render->BackBitmapRows();
    for (const std::string& line : inline_syntax::Check(text.str(), lim)) log_.Write(line);
}

} // namespace mv
