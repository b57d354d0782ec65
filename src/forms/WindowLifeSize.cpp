// The forms window's life, its size: the layout of the window's controls,
// the resize step with its four size steps and the follow-up of a change
// that came while one ran, the tool buttons, scrolling, repaint and the
// focus's way back from the bars.

#include "forms/WindowLife.h"

#include "forms/FormScript.h"
#include "forms/Forms.h"
#include "forms/SizeTable.h"
#include "host/LinkReading.h"
#include "platform/Platform.h"
#include "host/FormCapture.h"
#include "shell/Shell.h"

#include <algorithm>
#include <cmath>

namespace mv {

using forms::LiveControl;

namespace {

// The allowance for the caption and the frame in the size of a step.
constexpr int kCaptionAllowance = 27;
constexpr int kFrameAllowance = 9;

int Nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace

void WindowLife::BuildLayout()
{
    Forms& f = forms_;
    f.Model.SetLocalFormMode(links_.download->LocalFormMode());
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
    if (links_.reading && links_.reading->FormsReads() && pollCount_ == pollsAtFollowUp_ && followUpWaits_ < kFollowUpMaxWaits) {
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

// ---- Resize and size steps ----------------------------------------------------

void WindowLife::MetricsStep()
{
    forms_.Script.SetSizeStep(sizeIndex_);
    SyncView();
}

bool WindowLife::FitWindow(int W)
{
    const forms::FormsLayout& l = forms_.Model.Layout();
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
    // Back from maximised, a window still at the size it was laid out at
    // has not yet had the window manager's restore: the window system still
    // has it at its maximised place, and a size asked for now would carry
    // that place with it. The window manager gives the window back its own
    // place, and the resize that comes with it fits the window to the step.
    if (managed && W == 0 && prevWindowState_ == 2 && window_->ClientWidth() == laidOutWidth_ &&
        window_->ClientHeight() == laidOutHeight_)
        return restored;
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
    if (bitmapHeight_ != s.Layers().BackgroundHeight || bitmapWidth_ != s.Layers().BackgroundWidth) {
        bitmapHeight_ = s.Layers().BackgroundHeight;
        bitmapWidth_ = s.Layers().BackgroundWidth;
        s.Layers().DeletePXBitmaps();
        ok = s.Layers().CreatePXBitmaps();
        if (ok) s.Layers().SetResources("all");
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
    f.Model.SetIgnorePaintEvent(true);
    InterpretFormFile();
    Log("status", "IgnorePaintEvent = False");
    f.Model.SetIgnorePaintEvent(false);
    forms_.Redraw.SetFocusRedrawHold(false);
}

void WindowLife::Rebuild(bool reset)
{
    Forms& f = forms_;
    f.Model.SavePlexaState(f.Redraw.View.Xoffset, f.Redraw.View.Yoffset);
    f.Model.InitializeObjects();
    if (reset) f.Script.SetNewFormLoaded(true);
    f.Script.SetRebuildForm(true);
    InterpretHeld();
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
        m.SetIgnorePaintEvent(true);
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
    const int oldWidth = m.DisplayWidth(), oldHeight = m.DisplayHeight();
    BuildLayout();
    forms_.Script.Layers().SetResources("data");
    if (m.DisplayWidth() == oldWidth && m.DisplayHeight() == oldHeight) return true;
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
        f.Script.SetNewFormLoaded(true);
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
                f.Script.SetRebuildForm(true);
                focusRestoreRequest_ = true;
                f.Redraw.SetFocusRedrawHold(true);
                m.SetIgnorePaintEvent(true);
                InterpretFormFile();
                m.SetIgnorePaintEvent(false);
                f.Redraw.SetFocusRedrawHold(false);
                FocusFirstVisible(true, true);
            }
        } else if (state == 2 && maximizedByProgram_) {
            f.Script.SetScaleFactor(forms::SizeRow(sizeIndex_).ScaleFactor);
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
            links_.shell->Session().FormsMaximised(sizeIndex_);
            while (sizeIndex_ < forms::kSizeSteps && forms::SizeRow(sizeIndex_ + 1).ScreenWidth <= screen)
                ++sizeIndex_;
            LogSizeBranch(", Maximizing the px form via maximize button.");
            MetricsStep();
            BuildLayout();
            if (!SizeLayers()) return false;
            if (formFile) Rebuild(true);
            else BlankForm("Form_Resize calling PaintWindow");
        } else {
            // Back from a maximise of the user's, the window takes the step
            // it had before it; back from any other, a step too large for a
            // normal window gives way to the largest that still fits the
            // screen.
            if (P == 2) {
                if (const int before = links_.shell->Session().FormsRestored(); before > 0) sizeIndex_ = before;
                else
                    while (sizeIndex_ > 1 && forms::SizeRow(sizeIndex_).ScreenWidth >= screen) --sizeIndex_;
            }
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
    forms_.Model.SetIgnorePaintEvent(false);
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
            f.Script.SetNewFormLoaded(true);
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
    const bool log = d.DebugActive() && (d.DebugBitmaps() || d.DebugRoutines());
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
    if (!plexaInitialized_ || f.Model.IgnorePaintEvent()) return;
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
    const forms::PictureLayers& l = f.Script.Layers();
    int savedX = f.Model.SavedXoffset(), savedY = f.Model.SavedYoffset();
    marks.SetScrollBars(l.BackgroundWidth, l.BackgroundHeight, savedX, savedY);
    f.Model.SetSavedXoffset(savedX);
    f.Model.SetSavedYoffset(savedY);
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
