// The forms window's life: load, first activation, the polling timer, the
// resize step and its size steps, scrolling and repaint, unload and the
// hand-back to the terminal window.

#include "forms/WindowLife.h"

#include "forms/FormScript.h"
#include "forms/Forms.h"
#include "forms/SizeTable.h"
#include "host/FormCapture.h"
#include "host/LinkReading.h"
#include "platform/Platform.h"
#include "shell/WindowPorts.h"

#include <algorithm>
#include <cmath>

namespace mv {

using forms::LiveControl;

namespace {

// The window's outer size at load: 12,390 by 10,035 twips, less 19 pixels
// of height.
constexpr int kLoadWidthTwips = 12390;
constexpr int kLoadHeightTwips = 10035;
constexpr int kLoadHeightLess = 19;
// The allowance for the caption and the frame in the size of a step.
constexpr int kCaptionAllowance = 27;
constexpr int kFrameAllowance = 9;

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
    s.SetCaption = [this](const std::string& caption) { window_->SetCaption(caption); };
    s.Fatal = [this](const std::string& title, const std::string& text) {
        platform_.messageBox(title, text);
        FatalClose(kFatalBitmapsLine);
        return true;
    };
    // A long form's run lets the window's events run between its lines,
    // unless its caller holds parts of the form (events are barred then).
    s.BetweenLines = [this] {
        if (!platform_.EventsBarred()) platform_.LetEventsRun();
    };
    s.ShowDrawnSoFar = [this] {
        SyncView();
        forms_.Redraw.CopyVisibleArea();
    };
    s.AfterRun = [this] {
        forms_.Input.FormBuilt();
        SetScrollAttributes();
        // A rebuilt form marks the object under the pointer as it lies
        // now, none while the pointer is off the form (on the Size button).
        if (forms_.Script.RebuildForm) forms_.Input.FollowPointer();
        forms_.Redraw.SetInitializeCursor(true);
        forms_.Redraw.DisplayCursor();
        // A change of the window's size or state that came while the form
        // was read is followed up now.
        if (resizeMissed_ && !resizeInProgress_) {
            resizeMissed_ = false;
            ArmFollowUp();
        }
    };
    f.Redraw.ToWindow = [this](const forms::WindowCopy& c) {
        window_->CopyToPicture(c, forms_.Script.layers.cursor.image);
    };
    // Scrolling to the focus moved the bars: the window shows them.
    f.Marks.SetScrollBarsWritten([this] {
        window_->ApplyScrollBar(true, forms_.Marks.VerticalScroll());
        window_->ApplyScrollBar(false, forms_.Marks.HorizontalScroll());
    });
}

WindowLife::~WindowLife() = default;

void WindowLife::Connect(const Links& links)
{
    twips_ = links.twips;
    shell_ = links.shell;
    download_ = links.download;
    reading_ = links.reading;
    notice_ = links.notice;
    poll_ = links.poll;
    link_ = links.link;
}

bool WindowLife::Routines() const
{
    const forms::FormsDebugLog& d = forms_.DebugLog;
    return d.DebugActive && d.DebugRoutines;
}

void WindowLife::Log(const char* type, const std::string& text)
{
    if (Routines()) forms_.DebugLog.WriteToDebugFile(type, text);
}

int WindowLife::Twips() const { return std::max(1, twips_->TwipsPerPixelX()); }

bool WindowLife::FormFileExists()
{
    return shell_->FileOpenError(download_->FormFilePath()) == 0;
}

void WindowLife::SyncView()
{
    Forms& f = forms_;
    forms::VisibleArea& v = f.Redraw.View;
    v.CharWidth = f.Script.CharWidth;
    v.CharHeight = f.Script.CharHeight;
    v.DisplayWidth = f.Model.DisplayWidth;
    v.DisplayHeight = f.Model.DisplayHeight;
    f.Script.DisplayWidth = f.Model.DisplayWidth;
    f.Script.DisplayHeight = f.Model.DisplayHeight;
    f.Model.BackgroundWidth = f.Script.layers.BackgroundWidth;
    f.Model.BackgroundHeight = f.Script.layers.BackgroundHeight;
}

// ---- Show and close ----------------------------------------------------------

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
    Form_Activate();
}

bool WindowLife::Close()
{
    if (!loaded_) return true;
    int cancel = 0;
    Form_Unload(cancel);
    if (cancel) {
        // A refused close never leaves the user without a window.
        if (!window_->WindowVisible()) window_->ShowWindow();
        return false;
    }
    window_->HideWindow();
    loaded_ = false;
    // The host's request to close the window is met.
    forms_.ForgetExitRequest();
    return true;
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
    if (f.DebugLog.DebugActive && f.DebugLog.DebugBitmaps)
        f.DebugLog.WriteToDebugFile("status", "PlexaInitialized = False");

    f.Redraw.SetInitializeCursor(false);
    f.Redraw.SetRefreshDisplay(false);
    f.Redraw.SetShowButtonDown(false);
    m.IgnorePaintEvent = false;
    m.DebugPanelShown = false;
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
    if (!smallFonts_) platform_.messageBox("Changing Large-Font Setting", kLargeFontWarning);

    // Size step 2 with its metrics (and its scale, so that a form built
    // before the first resize is not built at scale 0).
    sizeIndex_ = 2;
    oldSizeIndex_ = 0;
    prevWindowState_ = 0;
    s.SetSizeStep(sizeIndex_);
    s.state.FontFace = forms::SizeRow(sizeIndex_).FontName;
    s.state.FontSize = forms::SizeRow(sizeIndex_).CharHeight;
    s.state.FontWeight = 100;
    f.Link.StartAfresh();
    m.TabIndex = 0;
    m.ButtonIndex = m.CheckIndex = m.CursorIndex = m.DisplayFieldIndex = m.PickIndex = 0;
    m.TrueRadioIndex = m.FalseRadioIndex = 0;
    m.ResourceServer.clear();
    m.ResourceUser.clear();
    m.ResourcePassword.clear();
    m.ResourcePassive = false;

    resizeInProgress_ = true;
    f.Redraw.View.Xoffset = f.Redraw.View.Yoffset = 0;
    s.layers.BackgroundWidth = 800;
    s.layers.BackgroundHeight = 600;
    bitmapWidth_ = bitmapHeight_ = 0;
    m.DisplayWidth = 800;
    m.DisplayHeight = 600;
    s.DesignWidth = 800;
    s.DesignHeight = 600;
    m.LocalFormMode = download_->LocalFormMode();
    const int ty = std::max(1, twips_->TwipsPerPixelY());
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
    f.Model.IgnorePaintEvent = true;
    // The forms window takes the terminal's place.
    forms::needs::WindowShell& shell = *shell_;
    reading_->SetTerminalHeartbeat(false);
    shell.Window().SetVisible(false);

    if (!s.layers.CreatePXBitmaps()) {
        s.layers.DeletePXBitmaps();
        platform_.messageBox(forms::kFatalTitle, kFatalBitmapMessage);
        FatalClose(kFatalBitmapsLine);
        Log("exit", "Form_Activate");
        return;
    }
    BuildLayout();
    BlankLayers();
    // From here on the window reads the link, its first tick at once.
    reading_->JoinForms();
    f.MarkWindowUp(true);
    Log("status", "IgnorePaintEvent = False");
    f.Model.IgnorePaintEvent = false;
    s.NewFormLoaded = true;
    Log("exit", "Form_Activate");
}

void WindowLife::BuildLayout()
{
    Forms& f = forms_;
    f.Model.LocalFormMode = download_->LocalFormMode();
    laidOutWidth_ = window_->ClientWidth();
    laidOutHeight_ = window_->ClientHeight();
    f.Model.BuildPlexaForm(laidOutWidth_, laidOutHeight_, Twips(), sizeIndex_);
    SyncView();
}

bool WindowLife::LayoutStale()
{
    const int state = window_->WindowState();
    if (state != prevWindowState_) return true;
    return state != 1 && (window_->ClientWidth() != laidOutWidth_ || window_->ClientHeight() != laidOutHeight_);
}

void WindowLife::FollowUpResize()
{
    // The window system finishes a maximise or a restore in its own time:
    // the size it gives the window arrives as events, and those that came
    // while a resize ran were ended by its guard. Once the window differs
    // from what that resize left, the resize runs again for it.
    if (!plexaInitialized_ || !forms_.PlexaWindowActive()) return;
    if (resizeInProgress_ || forms_.Script.Running()) {
        resizeMissed_ = true;
        return;
    }
    // The link is read between two builds: while the window reads the
    // link, a follow-up waits for the window's next poll after the build
    // that armed it (a few ticks at most), so that a window whose size keeps
    // changing during long builds does not hold the host from one build to
    // the next.
    if (reading_ && reading_->FormsReads() && pollCount_ == pollsAtFollowUp_ && followUpWaits_ < kFollowUpMaxWaits) {
        ++followUpWaits_;
        followUp_.start(LinkReading::TickInterval);
        return;
    }
    if (LayoutStale()) Form_Resize();
}

void WindowLife::ArmFollowUp()
{
    pollsAtFollowUp_ = pollCount_;
    followUpWaits_ = 0;
    followUp_.start(0);
}

void WindowLife::BlankLayers()
{
    forms::PictureLayers& l = forms_.Script.layers;
    if (!l.background.Exists()) return;
    l.background.hasBrush = true;
    l.background.brushColour = kWhite;
    l.background.hasPen = true;
    l.background.penStyle = forms::PenSolid;
    l.background.penWidth = 1;
    l.background.penColour = kWhite;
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
    // One turn at a time: a tick that arrives while a reader works, or
    // while the form is rebuilt (events let through by their steps), is
    // dropped; the next one comes 25 ms later. Only while the window reads
    // the link.
    LinkReading& reading = *reading_;
    const LinkReading::Turn turn(reading);
    if (!turn || !reading.FormsReads() || resizeInProgress_ || forms_.Script.Running()) return;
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
        const bool hide = !download_->HostFormsAppActive();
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
    if (!link_->LinkOpen()) download_->SetHostFormsAppActive(false);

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
    shell_->RunStep("PlexaPolling", [&] { f.PlexaPolling(); });
    // The link's upkeep, which the terminal's heartbeat leaves alone while
    // this window reads the link.
    link_->WatchLink();
}

// ---- Unload and hand-back --------------------------------------------------------

void WindowLife::Form_Unload(int& Cancel)
{
    Log("enter", "Form_Unload");
    if (download_->HostFormsAppActive()) {
        Cancel = -1;
        shell_->ShowImproperExitWarning([this] { warningConfirmedAt_ = platform_.MonotonicSeconds(); });
        return;
    }
    Release();
}

void WindowLife::FatalClose(const std::string& why)
{
    // The form cannot be served: the window goes whatever the host
    // application's state (the application's next form opens it afresh),
    // and the terminal it hands back to says why.
    Log("status", why);
    Release();
    window_->HideWindow();
    loaded_ = false;
    notice_->AppendLocal("\r\n<" + why + ">\r\n");
    poll_->PollSoon();
}

void WindowLife::Release()
{
    Forms& f = forms_;
    if (unloading_) return;
    unloading_ = true;
    ++windowTurns_;
    struct Guard {
        bool& b;
        ~Guard() { b = false; }
    } guard{unloading_};
    // A failing step is left and the release goes on.
    forms::needs::WindowShell& shell = *shell_;
    // A form script at work (or waiting for its files) ends first: its
    // fetches are dropped and it builds nothing into the released window.
    if (f.Script.Running()) {
        shell.RunStep("Form_Unload: CancelResources", [&] { f.Link.CancelResources(); });
        f.Script.Halt();
    }
    forms::FormsModel& m = f.Model;
    shell.RunStep("Form_Unload: DeletePXBitmaps", [&] { f.Script.layers.DeletePXBitmaps(); });
    bitmapWidth_ = bitmapHeight_ = 0;
    shell.RunStep("Form_Unload: live controls", [&] {
        Log("status", "IgnorePaintEvent = True");
        m.IgnorePaintEvent = true;
        forms::FormsWindowPort& w = m.Window();
        for (LiveControl c : {LiveControl::MultiPickBox, LiveControl::SinglePickBox}) {
            w.HideLiveControl(c);
            w.EmptyLiveControl(c);
        }
        for (LiveControl c : {LiveControl::EntryBox0, LiveControl::EntryBox1}) {
            w.EmptyLiveControl(c);
            w.HideLiveControl(c);
        }
        Log("status", "IgnorePaintEvent = False");
        m.IgnorePaintEvent = false;
    });
    shell.RunStep("Form_Unload: InitializeObjects", [&] {
        m.InitializeObjects();
        m.DiscardPlexaState();
    });
    // The form script and the form copy are closed; the cached form stays
    // for the host's request to show it again.
    shell.RunStep("Form_Unload: CloseFileNumber", [&] { shell.CloseFileNumber(FormCapture::FormFileNumber); });
    shell.RunStep("Form_Unload: DeleteCopyFile", [&] {
        if (download_->HasCopyFile()) download_->DeleteCopyFile();
    });
    Log("exit", "Form_Unload");
    shell.RunStep("Form_Unload: StopForWindowUnload", [&] { f.DebugLog.StopForWindowUnload(); });
    // The terminal reads the link from here on. No events run here: the
    // release may come inside the window's own tick (a form that cannot be
    // served), whose turn the terminal's poll waits for.
    f.MarkWindowUp(false);
    reading_->LeaveForms();
    HandBack();
}

void WindowLife::HandBack()
{
    forms::needs::WindowShell& shell = *shell_;
    TerminalWindowPort& t = shell.Window();
    t.SetVisible(true);
    t.SetEnabled(true);
    reading_->SetTerminalHeartbeat(true);
    // A link that closed under the form: the terminal shows its notice.
    forms_.HandBackLinkNotices();
}

// ---- Resize and size steps ----------------------------------------------------

void WindowLife::MetricsStep()
{
    forms_.Script.SetSizeStep(sizeIndex_);
    SyncView();
}

bool WindowLife::FitWindow(int W)
{
    const forms::FormsLayout& l = forms_.Model.Layout;
    if (W == 2 && !maximizedByProgram_) return false;
    const double scale = forms::SizeRow(sizeIndex_).ScaleFactor;
    const int H = Nearest(l.Status0Height + 600.0 * scale + kCaptionAllowance);
    const int Wd = Nearest(800.0 * scale + l.VScrollWidth + kFrameAllowance);
    const bool managed = window_->WindowManaged();
    if (window_->ScreenHeight() <= H || window_->ScreenWidth() <= Wd) {
        // Without a window manager nothing carries out a maximise: the
        // window takes the screen's free area itself.
        if (managed) window_->SetWindowState(2);
        else window_->SetWindowArea(window_->AvailableArea());
        maximizedByProgram_ = true;
        return false;
    }
    bool restored = false;
    if (window_->WindowState() == 2) {
        window_->SetWindowState(0);
        restored = true;
    }
    maximizedByProgram_ = false;
    window_->SetWindowSize(Wd, H, false);
    if (!managed) KeepOnScreen();
    return restored;
}

void WindowLife::KeepOnScreen()
{
    if (window_->WindowManaged()) return;
    const forms::ScreenArea free = window_->AvailableArea();
    forms::ScreenArea a = window_->WindowArea();
    // Its top-left corner stays on the screen even when it is larger.
    const auto within = [](int at, int size, int from, int room) {
        return std::max(from, std::min(at, from + room - size));
    };
    const forms::ScreenArea placed{within(a.Left, a.Width, free.Left, free.Width),
                                   within(a.Top, a.Height, free.Top, free.Height), a.Width, a.Height};
    if (!(placed == a)) window_->SetWindowArea(placed);
}

bool WindowLife::SizeLayers()
{
    forms::FormScript& s = forms_.Script;
    s.SizeLayerSize();
    bool ok = true;
    if (bitmapHeight_ != s.layers.BackgroundHeight || bitmapWidth_ != s.layers.BackgroundWidth) {
        bitmapHeight_ = s.layers.BackgroundHeight;
        bitmapWidth_ = s.layers.BackgroundWidth;
        s.layers.DeletePXBitmaps();
        ok = s.layers.CreatePXBitmaps();
        if (ok) s.layers.SetResources("all");
    }
    SyncView();
    return ok;
}

void WindowLife::InterpretHeld()
{
    Forms& f = forms_;
    focusRestoreRequest_ = true;
    forms_.Redraw.SetFocusRedrawHold(true);
    Log("status", "IgnorePaintEvent = True");
    f.Model.IgnorePaintEvent = true;
    InterpretFormFile();
    Log("status", "IgnorePaintEvent = False");
    f.Model.IgnorePaintEvent = false;
    forms_.Redraw.SetFocusRedrawHold(false);
}

void WindowLife::Rebuild(bool reset)
{
    Forms& f = forms_;
    f.Model.SavePlexaState(f.Redraw.View.Xoffset, f.Redraw.View.Yoffset);
    f.Model.InitializeObjects();
    if (reset) f.Script.NewFormLoaded = true;
    f.Script.RebuildForm = true;
    InterpretHeld();
}

void WindowLife::ResizeFatal()
{
    Log("exit", "Form_Resize with fatal resource error");
    // The resize ends before the message box, which lets events run: the
    // window's ticks, which wait while a resize runs, read meanwhile. The
    // window then goes whatever the host application's state, and the
    // terminal reads the link.
    resizeInProgress_ = false;
    forms_.Model.IgnorePaintEvent = false;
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

void WindowLife::Form_Resize()
{
    if (!plexaInitialized_) return;
    // A change that comes while a resize runs, or while a form is read (a
    // rebuild now would empty the objects under the run), is followed up
    // once that has ended.
    if (resizeInProgress_ || forms_.Script.Running()) {
        resizeMissed_ = true;
        return;
    }
    // A window whose layers could not be made goes once its fatal message
    // is read: nothing is laid out for it again meanwhile.
    if (servingFailed_) return;
    Forms& f = forms_;
    forms::FormsModel& m = f.Model;
    Log("enter", "Form_Resize: SizeIndex = " + std::to_string(sizeIndex_) +
                     ", OldSizeIndex = " + std::to_string(oldSizeIndex_));
    resizeInProgress_ = true;
    ++resizeCount_;
    const int W = window_->WindowState();
    // The screen width the steps are measured against; a screen narrower
    // than the smallest step takes the smallest step.
    const int screen = window_->ScreenWidth();
    const bool formFile = FormFileExists();

    if (W == 1) {
        LogSizeBranch(", Minimizing the px form.");
        m.SavePlexaState(f.Redraw.View.Xoffset, f.Redraw.View.Yoffset);
    } else {
        Log("status", "IgnorePaintEvent = True");
        m.IgnorePaintEvent = true;
        const bool done = oldSizeIndex_ == 0 ? ResizeFirstTime(screen, formFile)
                                            : ResizeToNewState(W, screen, formFile);
        if (!done) {
            ResizeFatal();
            return;
        }
    }
    EndResize();
}

void WindowLife::LogSizeBranch(const char* text)
{
    Log("status", "SizeIndex = " + std::to_string(sizeIndex_) + text);
}

bool WindowLife::LayOutMaximised(bool& layersRemade)
{
    // A maximised window laid out again. Its inner area changes when the
    // window system's size for the maximise arrives after the resize that
    // asked for it: the layers then grow to the new area and the form is
    // built on them afresh.
    forms::FormsModel& m = forms_.Model;
    const int oldWidth = m.DisplayWidth, oldHeight = m.DisplayHeight;
    BuildLayout();
    forms_.Script.layers.SetResources("data");
    if (m.DisplayWidth == oldWidth && m.DisplayHeight == oldHeight) return true;
    const int bitmapWidth = bitmapWidth_, bitmapHeight = bitmapHeight_;
    if (!SizeLayers()) return false;
    layersRemade = bitmapWidth_ != bitmapWidth || bitmapHeight_ != bitmapHeight;
    return true;
}

void WindowLife::BlankForm(const char* paintText)
{
    BlankLayers();
    SetScrollAttributes();
    Log("status", paintText);
    PaintWindow();
}

bool WindowLife::ResizeFirstTime(int screen, bool formFile)
{
    Forms& f = forms_;
    LogSizeBranch(", Initializing the px form.");
    while (sizeIndex_ > 1 && forms::SizeRow(sizeIndex_).ScreenWidth > screen) --sizeIndex_;
    MetricsStep();
    FitWindow(window_->WindowState());
    BuildLayout();
    if (formFile) {
        f.Script.NewFormLoaded = true;
        f.Redraw.SetInitializeCursor(true);
        // The layers are made for the form's own size before it is drawn.
        if (!SizeLayers()) return false;
        InterpretFormFile();
    } else {
        if (!SizeLayers()) return false;
        BlankForm("Form_Resize calling PaintWindow");
    }
    return true;
}

bool WindowLife::ResizeToNewState(int W, int screen, bool formFile)
{
    Forms& f = forms_;
    forms::FormsModel& m = f.Model;
    const int P = prevWindowState_;
    bool layersRemade = false;
    bool decided = false;
    int state = W;
    for (int pass = 0; pass < 2 && !decided; ++pass) {
        decided = true;
        if (P == 1) {
            LogSizeBranch(", Restoring the px form from minimize.");
            m.InitializeObjects();
            if (formFile) {
                f.Script.RebuildForm = true;
                focusRestoreRequest_ = true;
                f.Redraw.SetFocusRedrawHold(true);
                m.IgnorePaintEvent = true;
                InterpretFormFile();
                m.IgnorePaintEvent = false;
                f.Redraw.SetFocusRedrawHold(false);
                FocusFirstVisible(true, true);
            }
        } else if (state == 2 && maximizedByProgram_) {
            f.Script.ScaleFactor = forms::SizeRow(sizeIndex_).ScaleFactor;
            if (FitWindow(state)) {
                LogSizeBranch(", Restoring a form to normal that was programmically maximized.");
                state = window_->WindowState();
                decided = false;
                continue;
            }
            LogSizeBranch(", Changing the fontsize of a form that was programmically maximized.");
            MetricsStep();
            if (!LayOutMaximised(layersRemade)) return false;
            if (formFile) Rebuild(layersRemade);
            else BlankForm("Form_Resize calling PaintWindow");
        } else if (state == 2 && P == 2) {
            LogSizeBranch(", Changing the font size on a maximized form");
            MetricsStep();
            if (!LayOutMaximised(layersRemade)) return false;
            if (formFile) Rebuild(layersRemade);
            else if (layersRemade) BlankForm("Form_Resize calling PaintWindow");
        } else if (state == 2) {
            while (sizeIndex_ < forms::kSizeSteps && forms::SizeRow(sizeIndex_ + 1).ScreenWidth <= screen)
                ++sizeIndex_;
            LogSizeBranch(", Maximizing the px form via maximize button.");
            MetricsStep();
            BuildLayout();
            if (!SizeLayers()) return false;
            if (formFile) Rebuild(true);
            else BlankForm("Form_Resize calling PaintWindow");
        } else {
            if (P == 2 && forms::SizeRow(sizeIndex_).ScreenWidth >= screen) sizeIndex_ = 1;
            LogSizeBranch(", Changing the fontsize on a normal form.");
            MetricsStep();
            FitWindow(state);
            BuildLayout();
            if (!SizeLayers()) return false;
            if (formFile) Rebuild(true);
            else BlankForm("Form_Resize calling PaintWindow7");
        }
    }
    return true;
}

void WindowLife::EndResize()
{
    Log("status", "IgnorePaintEvent = False");
    forms_.Model.IgnorePaintEvent = false;
    prevWindowState_ = window_->WindowState();
    oldSizeIndex_ = sizeIndex_;
    resizeInProgress_ = false;
    window_->BringToFront();
    Log("exit", "Form_Resize");
    // A change of the window that this resize's guard ended is followed up
    // once the event loop has delivered what the resize raised.
    if (resizeMissed_) {
        resizeMissed_ = false;
        ArmFollowUp();
    }
}

void WindowLife::InterpretFormFile()
{
    Forms& f = forms_;
    // The download's file is closed before the form is read.
    shell_->CloseFileNumber(FormCapture::FormFileNumber);
    f.Script.CacheFolder = shell_->ProgramPath("cache");
    forms::FileScriptLines lines(download_->FormFilePath());
    shell_->RunStep("InterpretScript", [&] { f.Script.InterpretScript(lines); });
}

void WindowLife::PXcmd_MouseUp(int Index, int Shift)
{
    Forms& f = forms_;
    if (f.Script.Running() || resizeInProgress_) {
        // The form is being read: the button acts once it has been (a
        // reload or a new size now would empty the objects under the run).
        QTimer::singleShot(LinkReading::TickInterval, &followUp_, [this, Index, Shift, turn = windowTurns_] {
            if (loaded_ && windowTurns_ == turn) PXcmd_MouseUp(Index, Shift);
        });
        return;
    }
    if (Index == 0) {
        Log("enter", "PXcmd_Click: Refresh Display");
        f.Redraw.SetRefreshDisplay(true);
        f.Redraw.DisplayCursor();
        Log("exit", "PXcmd_Click");
    } else if (Index == 1) {
        Log("enter", "PXcmd_Click: Resize Display");
        const int before = sizeIndex_;
        // The steps that fit the screen; the smallest one when none does.
        int top = 1;
        for (int i = 1; i <= forms::kSizeSteps; ++i)
            if (forms::SizeRow(i).ScreenWidth <= window_->ScreenWidth()) top = i;
        if (Shift != 0) {
            sizeIndex_ = sizeIndex_ - 1;
            if (sizeIndex_ < 1) sizeIndex_ = top;
        } else {
            sizeIndex_ = sizeIndex_ + 1;
            if (sizeIndex_ > top) sizeIndex_ = 1;
        }
        if (sizeIndex_ != before) Form_Resize();
        Log("exit", "PXcmd_Click");
    } else if (Index == 2) {
        Log("enter", "PXcmd_Click: Reload Form");
        if (FormFileExists()) {
            f.Model.InitializeObjects();
            f.Model.DiscardPlexaState();
            f.Script.NewFormLoaded = true;
            f.Redraw.SetInitializeCursor(true);
            InterpretHeld();
        }
        Log("exit", "PXcmd_Click");
    }
    FocusFirstVisible(true, true);
}

// ---- Scrolling, repaint and focus ------------------------------------------------

void WindowLife::ScrollBar_Change(bool vertical, int value)
{
    Forms& f = forms_;
    if (!f.Marks.ScrollBarMoved(vertical, value)) return;
    f.Marks.SetIgnoreScrollEvent(true);
    int& offset = vertical ? f.Redraw.View.Yoffset : f.Redraw.View.Xoffset;
    offset = value;
    const char* name = vertical ? "VerticalScroll_Change" : "HorizontalScroll_Change";
    const forms::FormsDebugLog& d = f.DebugLog;
    const bool log = d.DebugActive && (d.DebugBitmaps || d.DebugRoutines);
    if (log) {
        f.DebugLog.WriteToDebugFile("enter", name);
        f.DebugLog.WriteToDebugFile("status", std::string(vertical ? "Yoffset = " : "Xoffset = ") +
                                                  std::to_string(offset));
    }
    f.Redraw.SetRefreshDisplay(true);
    f.Redraw.DisplayCursor();
    if (log) f.DebugLog.WriteToDebugFile("exit", name);
    f.Marks.SetIgnoreScrollEvent(false);
}

void WindowLife::FocusReturn() { FocusFirstVisible(true, false); }

void WindowLife::FocusFirstVisible(bool pictureFallback, bool multiFirst)
{
    forms::FormsWindowPort& w = forms_.Model.Window();
    const LiveControl singleFirst[] = {LiveControl::EntryBox0, LiveControl::EntryBox1,
                                       LiveControl::SinglePickBox, LiveControl::MultiPickBox};
    const LiveControl multiPickFirst[] = {LiveControl::EntryBox0, LiveControl::EntryBox1,
                                          LiveControl::MultiPickBox, LiveControl::SinglePickBox};
    for (LiveControl c : multiFirst ? multiPickFirst : singleFirst) {
        if (w.LiveControlVisible(c)) {
            window_->FocusLiveControl(c);
            return;
        }
    }
    if (pictureFallback) window_->FocusPicture();
}

void WindowLife::PlexaWindow_Paint()
{
    Forms& f = forms_;
    if (!plexaInitialized_ || f.Model.IgnorePaintEvent) return;
    Log("enter", "PlexaWindow_Paint");
    f.Redraw.SetRefreshDisplay(true);
    f.Redraw.DisplayCursor();
    Log("exit", "PlexaWindow_Paint");
}

void WindowLife::PaintWindow()
{
    if (!plexaInitialized_) return;
    forms_.Redraw.SetRefreshDisplay(true);
    forms_.Redraw.DisplayCursor();
}

void WindowLife::SetScrollAttributes()
{
    Forms& f = forms_;
    SyncView();
    Log("enter", "SetScrollAttributes");
    forms::FormMarks& marks = f.Marks;
    marks.SetIgnoreScrollEvent(true);
    const forms::VisibleArea& v = f.Redraw.View;
    const forms::PictureLayers& l = f.Script.layers;
    marks.SetScrollBars(l.BackgroundWidth, l.BackgroundHeight, f.Model.SavedXoffset, f.Model.SavedYoffset);
    const forms::ScrollBarValues& vertical = marks.VerticalScroll();
    const forms::ScrollBarValues& horizontal = marks.HorizontalScroll();
    window_->ApplyScrollBar(true, vertical);
    window_->ApplyScrollBar(false, horizontal);
    if (vertical.Enabled)
        Log("status", "VerticalScroll.Enabled = True; VerticalScroll.Max = " + std::to_string(vertical.Max) +
                          "; Yoffset = " + std::to_string(v.Yoffset));
    if (horizontal.Enabled)
        Log("status", "HorizontalScroll.Enabled = True; HorizontalScroll.Max = " +
                          std::to_string(horizontal.Max) + "; xoffset = " + std::to_string(v.Xoffset));
    marks.SetIgnoreScrollEvent(false);
    Log("exit", "SetScrollAttributes");
}

} // namespace mv
