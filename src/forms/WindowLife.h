#pragma once
// The forms window's life, headless, in three roles: its start (the show,
// the load and first activation, the polling tick that builds the form and
// then polls the host link: the link's reading ticks it from the first
// activation to the release), its size (the resize step with its four size
// steps, scrolling and repaint), and its end (the unload that hands the
// terminal back, the release, the ways out). The window itself is reached through
// PlexaWindowPort (its picture, bars and size) and the object model's
// FormsWindowPort (live controls, layout); without a window the recording
// twins stand in.

#include "forms/FormsNeeds.h"
#include "forms/PlexaPort.h"
#include "forms/WindowCopy.h"
#include "host/HostNeeds.h"

#include <QTimer>

#include <cstdint>
#include <string>

namespace mv {

class Forms;
class LinkReading;
class Platform;

class WindowLife : public host_needs::FormsWindowTick {
public:
    WindowLife(Forms& forms, Platform& platform);
    ~WindowLife();
    WindowLife(const WindowLife&) = delete;
    WindowLife& operator=(const WindowLife&) = delete;

    // What the window's life uses of the other subsystems, handed over once
    // everything is made.
    struct Links {
        Rendering* twips = nullptr;
        Shell* shell = nullptr;
        FormCapture* download = nullptr;
        // Who reads the link: its turns are guards made on the class itself.
        LinkReading* reading = nullptr;
        HostStream* poll = nullptr;
        Comm* link = nullptr;
    };
    void Connect(const Links& links);

    // ---- The window ----------------------------------------------------------
    void SetWindow(forms::PlexaWindowPort* port) { window_ = port ? port : &headless_; }
    forms::PlexaWindowPort& Window() { return *window_; }
    // The recording twin that stands in until the window installs itself;
    // headless runs and tests drive and read it.
    forms::RecordingPlexaWindow& Headless() { return headless_; }

    // The window's caption until the form's /CAPTION sets one.
    static constexpr const char* kCaption = "Morvex Forms";

    // ==== Start: show, load, first activation, the tick (WindowLife.cpp) ====
    // Shows the window; the first show after an unload loads it (load step,
    // then the first activation).
    void Show();
    void Form_Load();
    // The first activation after a load takes the terminal's place and makes
    // the layers; a later one repaints.
    void Form_Activate();
    // The window system made the window the active one. The keyboard goes
    // to the open live control, else to the form picture: a box shown while
    // the window was not yet in front (a reopened window is activated only
    // after its form is built) was given no focus, and the control the
    // window held last (the picture of an earlier opening) must not take it.
    void WindowActivated();
    void PollingTimer_Timer();
    // Runs the cached form script (the download's file closed first).
    void InterpretFormFile();
    bool FormFileExists();
    bool Loaded() const { return loaded_; }  // the window's load step has run and it was not unloaded since
    // The first activation after the load has made the layers.
    bool PlexaInitialized() const { return plexaInitialized_; }
    // Link polls made by the window's tick (for tests and the heartbeat's view).
    int PollCount() const { return pollCount_; }
    // A live control is to take the focus back after the rebuild.
    bool FocusRestoreRequest() const { return focusRestoreRequest_; }

    // ==== Size: layout, size steps, scrolling and repaint (WindowLifeSize.cpp) ====
    void Form_Resize();
    // Lays the window's controls out in its current inner area at the
    // current size step, the reload button shown while the cached form is
    // shown without a download.
    void BuildLayout();
    // The form interpreted again with the focus restored afterwards and the
    // focus mark and paints held meanwhile.
    void InterpretHeld();
    // The tool buttons: 0 refresh, 1 size, 2 reload; Shift is the mask 1
    // Shift, 2 Ctrl, 4 Alt.
    void PXcmd_MouseUp(int Index, int Shift);
    // A scroll bar's value changed (a click, page or drag).
    void ScrollBar_Change(bool vertical, int value);
    // A scroll bar or the status panel took the focus: it goes back to the
    // open live control, else to the form picture.
    void FocusReturn();
    void PlexaWindow_Paint();
    void SetScrollAttributes();
    void PaintWindow();
    // A build for the window's size runs (events it lets run see it).
    bool ResizeInProgress() const { return resizeInProgress_; }
    // The layers of the window's size step could not be made and the fatal
    // message is up; the window goes once it is read. A form the host sends
    // meanwhile is not drawn in this window: it is left to open the window
    // afresh.
    bool ServingFailed() const { return servingFailed_; }
    // The size step made the window fill the screen (it did not fit).
    bool MaximizedByProgram() const { return maximizedByProgram_; }
    // The size step (1 .. 4) the form is laid out and built at, and the one
    // the last completed resize built at (0 before the first).
    int SizeIndex() const { return sizeIndex_; }
    int OldSizeIndex() const { return oldSizeIndex_; }
    // The screen width the last resize saw.
    int OldHorzRes() const { return oldHorzRes_; }
    // Resizes completed (for tests and the heartbeat's view).
    int ResizeCount() const { return resizeCount_; }

    // ==== Release and close (WindowLifeClose.cpp) ====
    // The window's close (its close command, or the heartbeat after an exit
    // request): the unload step, and unless it refused, the window goes.
    // True when the window went.
    bool Close();
    // Refuses (Cancel = -1, the improper-exit warning) while the host's forms
    // application runs; else releases the window and hands back.
    void Form_Unload(int& Cancel);
    // The user's close box. While the host application runs it is refused
    // with the improper-exit warning; a close that follows the warning's OK
    // within HardResetOfferSeconds asks instead whether to hard reset the
    // terminal, the way out that the warning names. True when the window went.
    bool CloseBox();
    static constexpr double HardResetOfferSeconds = 30.0;
    // A form was loaded (downloaded, shown again from the cache, or the
    // window loaded afresh): a warning given over an earlier form no longer
    // leads to the hard-reset question.
    void FormLoaded() { warningConfirmedAt_ = -1; }
    // The link closed under the form: its notice, in the forms window.
    void ShowLinkClosed(const std::string& notice);

private:
    friend struct WindowLifeTestAccess;  // test fixtures that start from a window state directly

    // ---- Shared by the roles ------------------------------------------------
    void Log(const char* type, const std::string& text);
    bool Routines() const;
    int Twips() const;
    // The redraw engine's view and the model's sizes follow the picture's.
    void SyncView();

    Forms& forms_;
    Platform& platform_;
    Links links_;  // the collaborators, as Connect hands them over
    forms::RecordingPlexaWindow headless_;
    forms::PlexaWindowPort* window_ = &headless_;
    // Each load and release counts a turn of the window (see FormMark).
    std::uint64_t windowTurns_ = 0;

    // ---- Start ------------------------------------------------------------------
    void BlankLayers();

    bool loaded_ = false;
    bool plexaInitialized_ = false;
    int horzRes_ = 0, oldHorzRes_ = 0;
    int bitsPerPixel_ = 0, oldBitsPerPixel_ = 0;
    bool smallFonts_ = true;
    bool largeFontWarningDue_ = false;  // the load found large fonts: the show warns
    bool focusRestoreRequest_ = false;
    int pollCount_ = 0;

    // ---- Size ---------------------------------------------------------------------
    void MetricsStep();
    bool FitWindow(int W);
    // Without a window manager: the window moved back onto the screen's
    // free area where it lies partly off it.
    void KeepOnScreen();
    bool SizeLayers();
    void Rebuild(bool reset);
    void FocusFirstVisible(bool pictureFallback, bool multiFirst);
    // The layers of a size step cannot be made: the fatal message, then the
    // window goes (kept beside the start's steps, with the other message
    // boxes of the window's life).
    void ResizeFatal();
    // Form_Resize's steps: the first layout of the window, a layout for the
    // window's new state or size step (each false when the layers cannot be
    // made), and the end that every resize but a fatal one takes.
    bool ResizeFirstTime(int screen, bool formFile);
    bool ResizeToNewState(int W, int screen, bool formFile);
    void EndResize();
    void LogSizeBranch(const char* text);
    bool LayOutMaximised(bool& layersRemade);
    void BlankForm(const char* paintText);
    bool LayoutStale();
    void FollowUpResize();
    // The follow-up waits for a poll of the link after the build that armed
    // it: the poll count then, and the ticks waited so far.
    void ArmFollowUp();

    bool resizeInProgress_ = false;
    bool servingFailed_ = false;
    bool maximizedByProgram_ = false;
    int prevWindowState_ = 0;
    int sizeIndex_ = 2;
    int oldSizeIndex_ = 0;
    int bitmapWidth_ = 0, bitmapHeight_ = 0;
    int resizeCount_ = 0;
    // The inner area the controls were last laid out in; a change of size
    // or state that arrived while a resize ran, and the resize that follows
    // it up once the running one has ended.
    int laidOutWidth_ = -1, laidOutHeight_ = -1;
    bool resizeMissed_ = false;
    QTimer followUp_;
    int pollsAtFollowUp_ = 0;
    int followUpWaits_ = 0;
    static constexpr int kFollowUpMaxWaits = 8;

    // ---- Release and close ----------------------------------------------------------
    // The window's release after the unload step let it go: a running form
    // script ended, the layers and objects freed, the terminal handed back.
    void Release();
    // A form that cannot be served (its layers cannot be made): the window
    // is released and hidden whatever the host application's state, and
    // the terminal shows why on a line of its own.
    void FatalClose(const std::string& why);
    void HandBack();
    void OfferHardReset();
    void HardResetFromForm();

    bool unloading_ = false;
    // When the user last confirmed the improper-exit warning (-1: not since
    // the last offer); the hard-reset question is up.
    double warningConfirmedAt_ = -1;
    bool hardResetAsked_ = false;
    // The form the window shows, as a question remembers it: the window's
    // loads and releases, the forms the host began and its requests to take
    // the form down, each counted.
    struct FormMark {
        std::uint64_t window = 0, started = 0, handBacks = 0;
        bool operator==(const FormMark&) const = default;
    };
    FormMark Mark() const;
};

} // namespace mv
