// The forms window's life, its start: the window made and linked, its show,
// load and first activation, the polling timer, and the form's run. The
// size steps, scrolling and repaint are in WindowLifeSize.cpp, the release
// and the ways out in WindowLifeClose.cpp.

#include "forms/WindowLife.h"

#include "forms/FormScript.h"
#include "forms/Forms.h"
#include "forms/SizeTable.h"
#include "host/FormCapture.h"
#include "host/LinkReading.h"
#include "platform/Platform.h"
#include "shell/WindowPorts.h"
#include "comm/Comm.h"
#include "display/Rendering.h"
#include "shell/Shell.h"

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

// The window's outer size at load: 12,390 by 10,035 twips, less 19 pixels
// of height.
constexpr int kLoadWidthTwips = 12390;
constexpr int kLoadHeightTwips = 10035;
constexpr int kLoadHeightLess = 19;
const char* const kLargeFontTitle = "Changing Large-Font Setting";
const char* const kLargeFontWarning =
    "MVShow is best viewed using small fonts.\r"
    "If you wish the change the setting, you can\r"
    "do so via the taskbar by selecting Settings,\r"
    "Control Panel, and Display. The font size\r"
    "is accessed by pressing the Advanced button.\r";

const char* const kFatalBitmapMessage =
    "Forms mode cannot be run because its \r"
    "bitmaps could not be created. \r"
    "Please exit Morvex and try to run it again.";

const char* const kFatalResourceMessage =
    "There are not enough resources to run MVForms.\r"
    "Please close any unnecessary applications that\r"
    "are currently running and try again.";

// What the terminal says when a form could not be served.
const char* const kFatalBitmapsLine = "Fatal Forms Mode Error: the form's bitmaps could not be created";
const char* const kFatalResourceLine = "Fatal Forms Mode Error: not enough resources to show the form";

constexpr forms::Colour kWhite = 0xFFFFFF;

int Nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace

WindowLife::WindowLife(Forms& forms, Platform& platform)
    : forms_(forms),
      platform_(platform)
{
    followUp_.setSingleShot(true);
    followUp_.setInterval(0);
    QObject::connect(&followUp_, &QTimer::timeout, [this] { FollowUpResize(); });

    Forms& f = forms_;
    forms::FormScript& s = f.Script;
    s.Calls().SetCaption = [this](const std::string& caption) { window_->SetCaption(caption); };
    s.Calls().Fatal = [this](const std::string& title, const std::string& text) {
        platform_.messageBox(title, text);
        FatalClose(kFatalBitmapsLine);
        return true;
    };
    // A long form's run lets the window's events run between its lines,
    // unless its caller holds parts of the form (events are barred then).
    s.Calls().BetweenLines = [this] {
        if (!platform_.EventsBarred()) platform_.LetEventsRun();
    };
    s.Calls().ShowDrawnSoFar = [this] {
        SyncView();
        forms_.Redraw.CopyVisibleArea();
    };
    s.Calls().AfterRun = [this] {
        forms_.Input.FormBuilt();
        SetScrollAttributes();
        // A rebuilt form marks the object under the pointer as it lies
        // now, none while the pointer is off the form (on the Size button).
        if (forms_.Script.RebuildForm()) forms_.Input.FollowPointer();
        forms_.Redraw.SetInitializeCursor(true);
        forms_.Redraw.DisplayCursor();
        // A change of the window's size or state that came while the form
        // was read is followed up now.
        if (resizeMissed_ && !resizeInProgress_) {
            resizeMissed_ = false;
            ArmFollowUp();
        }
    };
    f.Redraw.SetToWindow([this](const forms::WindowCopy& c) {
        window_->CopyToPicture(c, forms_.Script.Layers().cursor.image);
    });
    // Scrolling to the focus moved the bars: the window shows them.
    f.Marks.SetScrollBarsWritten([this] {
        window_->ApplyScrollBar(true, forms_.Marks.VerticalScroll());
        window_->ApplyScrollBar(false, forms_.Marks.HorizontalScroll());
    });
}

WindowLife::~WindowLife() = default;

void WindowLife::Connect(const Links& links)
{
    links_ = links;
}

bool WindowLife::Routines() const
{
    const forms::FormsDebugLog& d = forms_.DebugLog;
    return d.DebugActive() && d.DebugRoutines();
}

void WindowLife::Log(const char* type, const std::string& text)
{
    if (Routines()) forms_.DebugLog.WriteToDebugFile(type, text);
}

int WindowLife::Twips() const { return std::max(1, links_.twips->TwipsPerPixelX()); }

bool WindowLife::FormFileExists()
{
    return links_.shell->Files().FileOpenError(links_.download->FormFilePath()) == 0;
}

void WindowLife::SyncView()
{
    Forms& f = forms_;
    forms::VisibleArea& v = f.Redraw.View;
    v.CharWidth = f.Script.CharWidth();
    v.CharHeight = f.Script.CharHeight();
    v.DisplayWidth = f.Model.DisplayWidth();
    v.DisplayHeight = f.Model.DisplayHeight();
    f.Script.SetDisplayWidth(f.Model.DisplayWidth());
    f.Script.SetDisplayHeight(f.Model.DisplayHeight());
    f.Model.SetBackgroundWidth(f.Script.Layers().BackgroundWidth);
    f.Model.SetBackgroundHeight(f.Script.Layers().BackgroundHeight);
}

// ---- Show ------------------------------------------------------------------------

void Forms::PlexaShow()
{
    ++showCount_;
    Life.Show();
}

void WindowLife::Show()
{
    // A window released by an exit request and not yet unloaded by the
    // heartbeat is loaded afresh as well.
    const bool released = loaded_ && plexaInitialized_ && !forms_.PlexaWindowActive();
    if (!loaded_ || released) {
        loaded_ = true;
        Form_Load();
    }
    window_->ShowWindow();
    // The large-font warning the load found due opens over the window, as
    // the window's other boxes do: without waiting for its OK, so that the
    // host is read, and the form drawn, while it is up.
    if (largeFontWarningDue_) {
        largeFontWarningDue_ = false;
        platform_.Desktop().OpenPlainMessage(kLargeFontTitle, kLargeFontWarning, nullptr);
    }
    Form_Activate();
}

// ---- Load and activation -------------------------------------------------------

void WindowLife::Form_Load()
{
    Forms& f = forms_;
    forms::FormsModel& m = f.Model;
    forms::FormScript& s = f.Script;
    // Key preview, the debug switches and the log started afresh.
    m.Window().SetKeyPreview(true);
    f.DebugLog.StartForWindowLoad();
    Log("enter", "Form_Load");
    Log("status", "IgnorePaintEvent = False");
    if (f.DebugLog.DebugActive() && f.DebugLog.DebugBitmaps())
        f.DebugLog.WriteToDebugFile("status", "PlexaInitialized = False");

    f.Redraw.SetInitializeCursor(false);
    f.Redraw.SetRefreshDisplay(false);
    f.Redraw.SetShowButtonDown(false);
    m.SetIgnorePaintEvent(false);
    m.SetDebugPanelShown(false);
    m.SetSuspendDisplayCursor(false);
    f.Redraw.SetFocusRedrawHold(false);
    maximizedByProgram_ = false;
    resizeInProgress_ = false;
    f.Marks.SetIgnoreScrollEvent(false);
    focusRestoreRequest_ = false;
    plexaInitialized_ = false;
    FormLoaded();
    f.ForgetExitRequest();
    ++windowTurns_;
    resizeMissed_ = false;
    followUp_.stop();

    // The display metrics.
    horzRes_ = oldHorzRes_ = window_->ScreenWidth();
    bitsPerPixel_ = oldBitsPerPixel_ = window_->BitsPerPixel();
    smallFonts_ = window_->LogicalDpiY() == 96;
    largeFontWarningDue_ = !smallFonts_;

    // Size step 2 with its metrics (and its scale, so that a form built
    // before the first resize is not built at scale 0).
    sizeIndex_ = 2;
    oldSizeIndex_ = 0;
    links_.shell->Session().FormsLoaded();
    prevWindowState_ = 0;
    s.SetSizeStep(sizeIndex_);
    s.State().FontFace = forms::SizeRow(sizeIndex_).FontName;
    s.State().FontSize = forms::SizeRow(sizeIndex_).CharHeight;
    s.State().FontWeight = 100;
    f.Link.StartAfresh();
    m.SetTabIndex(0);
    m.SetButtonIndex(0);
    m.SetCheckIndex(0);
    m.SetCursorIndex(0);
    m.SetDisplayFieldIndex(0);
    m.SetPickIndex(0);
    m.SetTrueRadioIndex(0);
    m.SetFalseRadioIndex(0);
    m.SetResourceServer("");
    m.SetResourceUser("");
    m.SetResourcePassword("");
    m.SetResourcePassive(false);

    resizeInProgress_ = true;
    f.Redraw.View.Xoffset = f.Redraw.View.Yoffset = 0;
    s.Layers().BackgroundWidth = 800;
    s.Layers().BackgroundHeight = 600;
    bitmapWidth_ = bitmapHeight_ = 0;
    m.SetDisplayWidth(800);
    m.SetDisplayHeight(600);
    s.SetDesignWidth(800);
    s.SetDesignHeight(600);
    m.SetLocalFormMode(links_.download->LocalFormMode());
    const int ty = std::max(1, links_.twips->TwipsPerPixelY());
    window_->SetWindowSize(Nearest(double(kLoadWidthTwips) / Twips()),
                           Nearest(double(kLoadHeightTwips) / ty) - kLoadHeightLess, true);
    KeepOnScreen();
    m.SetFormTabOrder();
    resizeInProgress_ = false;
    window_->SetCaption(kCaption);
    m.SetFormTabOrder();
    resizeInProgress_ = false;
    f.Marks.SetIgnoreScrollEvent(false);
    m.InitializeObjects();
    m.DiscardPlexaState();
    SyncView();
    Log("exit", "Form_Load");
}

void WindowLife::Form_Activate()
{
    Forms& f = forms_;
    Log("enter", "Form_Activate");
    if (plexaInitialized_ || f.PlexaWindowActive()) {
        Log("status", "Form_Activate calling PaintWindow");
        PaintWindow();
        Log("exit", "Form_Activate");
        return;
    }
    forms::FormScript& s = f.Script;
    Log("status", "IgnorePaintEvent = True");
    f.Model.SetIgnorePaintEvent(true);
    // The forms window takes the terminal's place, and the start-up
    // window's when the host greets with a form: the splash goes, and its
    // timer does not show the terminal over the form (the hand-back does).
    Shell& shell = *links_.shell;
    shell.Session().FormsShown();
    links_.reading->SetTerminalHeartbeat(false);
    shell.Window().SetVisible(false);
    if (shell.SplashVisible()) shell.ShowSplash(false);
    shell.EnablePictureInterval(false);

    if (!s.Layers().CreatePXBitmaps()) {
        s.Layers().DeletePXBitmaps();
        platform_.messageBox(forms::kFatalTitle, kFatalBitmapMessage);
        FatalClose(kFatalBitmapsLine);
        Log("exit", "Form_Activate");
        return;
    }
    BuildLayout();
    BlankLayers();
    // From here on the window reads the link, its first tick at once.
    links_.reading->JoinForms();
    f.MarkWindowUp(true);
    Log("status", "IgnorePaintEvent = False");
    f.Model.SetIgnorePaintEvent(false);
    s.SetNewFormLoaded(true);
    Log("exit", "Form_Activate");
}

void WindowLife::WindowActivated()
{
    if (!loaded_) return;
    Log("status", "Window activated: the keyboard to the open live control");
    FocusReturn();
}

void WindowLife::BlankLayers()
{
    forms::PictureLayers& l = forms_.Script.Layers();
    if (!l.background.Exists()) return;
    forms::SelectSolid(l.background, kWhite);
    forms::DrawRectangle(l.background.image, 0, 0, l.BackgroundWidth, l.BackgroundHeight, kWhite,
                         forms::PenSolid, 1, kWhite);
    if (l.data.Exists()) l.data.image = l.background.image.copy();
    if (l.cursor.Exists()) {
        l.cursor.image = l.data.Exists() ? l.data.image.copy() : l.background.image.copy();
        forms::WindowCopy all;
        all.Width = l.BackgroundWidth;
        all.Height = l.BackgroundHeight;
        window_->CopyToPicture(all, l.cursor.image);
    }
}

// ---- The polling timer ---------------------------------------------------------

void WindowLife::PollingTimer_Timer()
{
    // One turn at a time, and only while the window reads the link: a tick
    // that arrives while a reader works, or while the form is rebuilt
    // (events let through by their steps), is dropped; the next one comes
    // 25 ms later.
    LinkReading& reading = *links_.reading;
    const LinkReading::Turn turn(reading, LinkReading::Reader::Forms);
    if (!turn || resizeInProgress_ || forms_.Script.Running()) return;
    Forms& f = forms_;

    if (!plexaInitialized_) {
        plexaInitialized_ = true;
        if (FormFileExists()) Form_Resize();
        if (!f.PlexaWindowActive()) return;  // the build failed and the window was released
        reading.FormsBuilt();
        return;
    }
    if (f.PlexaExitRequest()) {
        // While the host's forms application runs the unload refuses: the
        // window stays up, and the warning box it holds with it.
        const bool hide = !links_.download->HostFormsAppActive();
        if (hide) window_->HideWindow();
        int cancel = 0;
        Form_Unload(cancel);
        if (cancel) {
            // Refused: the request is dropped so that the warning is not
            // repeated on every tick, and the window is back.
            f.ForgetExitRequest();
            if (hide) window_->ShowWindow();
        }
        return;
    }
    // A host forms application ends with the link it ran over.
    if (!links_.link->LinkOpen()) links_.download->SetHostFormsAppActive(false);

    horzRes_ = window_->ScreenWidth();
    bitsPerPixel_ = window_->BitsPerPixel();
    if (horzRes_ != oldHorzRes_ || bitsPerPixel_ != oldBitsPerPixel_) {
        oldBitsPerPixel_ = bitsPerPixel_;
        oldHorzRes_ = horzRes_;
        Form_Resize();
    }
    // A change of the window's state that waits for its follow-up is not
    // yet the state the form was laid out for.
    if (!followUp_.isActive()) prevWindowState_ = window_->WindowState();
    if (focusRestoreRequest_) {
        FocusFirstVisible(false, false);
        focusRestoreRequest_ = false;
    }
    ++pollCount_;
    links_.shell->Errors().RunStep("PlexaPolling", [&] { f.PlexaPolling(); });
    // The link's upkeep, which the terminal's heartbeat leaves alone while
    // this window reads the link.
    links_.link->WatchLink();
}

// ---- A size step whose layers cannot be made -------------------------------------

void WindowLife::ResizeFatal()
{
    Log("exit", "Form_Resize with fatal resource error");
    // The resize ends before the message box, which lets events run: the
    // window's ticks, which wait while a resize runs, read meanwhile. The
    // window then goes whatever the host application's state, and the
    // terminal reads the link.
    resizeInProgress_ = false;
    forms_.Model.SetIgnorePaintEvent(false);
    // Meanwhile the window has no layers to draw a form on: the host's next
    // form, should it come, waits for the window afresh.
    const FormMark failed = Mark();
    servingFailed_ = true;
    platform_.messageBox("Fatal Forms Mode Error", kFatalResourceMessage);
    servingFailed_ = false;
    // The box let events run: the window may have gone meanwhile (the host
    // took the form down, a hard reset), and what went is not closed again.
    if (Mark().window != failed.window) {
        Log("status", "Form_Resize: the window had gone while its fatal message was up");
        return;
    }
    // The terminal reads from here on; a form that came meanwhile opens the
    // window afresh once the terminal's poll has run.
    FatalClose(kFatalResourceLine);
}

// ---- The form's run ----------------------------------------------------------------

void WindowLife::InterpretFormFile()
{
    Forms& f = forms_;
    // The download's file is closed before the form is read.
    links_.shell->Files().CloseFileNumber(FormCapture::FormFileNumber);
    f.Script.SetCacheFolder(links_.shell->Files().ProgramPath("cache"));
    forms::FileScriptLines lines(links_.download->FormFilePath());
    links_.shell->Errors().RunStep("InterpretScript", [&] { f.Script.InterpretScript(lines); });
}

} // namespace mv
