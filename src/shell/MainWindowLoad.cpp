// The main window's load step, headless: the first load at start-up and the
// hard reset's second run. The window reaches it through the shell's window
// port (shell/WindowPorts.h); without a window the recording twin stands in,
// so tests drive the whole sequence without one.
//
// Each subsystem resets its own state; what each reset starts afresh
// (everything else it keeps):
//
// | subsystem      | load: ResetWorkingState, LoadDefaults (and the named step)     | soft reset: SoftReset (MainWindowExit.cpp)              |
// |----------------|-----------------------------------------------------------------|---------------------------------------------------------|
// | keyboard       | busy flags, extended-character entry, display running, strap A  | key-press busy flag                                     |
// | host stream    | blink count, XOFF released by a DC1, escape collector, bell,    | received text, XOFF released by a DC1, escape collector |
// |                | SO set, straps B C N;                                           |                                                         |
// |                | received text; download.Reset: the form download, local mode  |                                                         |
// | rendering      | blink cycle and request, font scale, keyboard-lock indicator;   | indicators, message panel, scroll bars enabled          |
// |                | cell metrics and faces of size 1, text origin, 24 lines (first) |                                                         |
// | function keys  | user-key run state, modes, straps D G H, key set 0; separator;  | pending key, user-key wait and menu, display functions  |
// |                | ResetKeyPath, ShowKeyRow: no pending key, system set, row shown |                                                         |
// | edit           | cut and selection state; tab stops, find mode and position;     | nothing                                                 |
// |                | HideTabPanel, ResetFindMode (the load's last steps)             |                                                         |
// | display memory | memory lock; ring size                                           | nothing                                                 |
// | reply gate     | Replies.LoadDefaults: the waiting reply                         | Replies.SoftReset: the waiting reply, host counts ready |
// | settings       | SetDefaults; dialog, caps, control-code flag, saved config,     | SoftResetCursorShape: insert mode's cursor ends         |
// |                | position -999                                                   |                                                         |
// | forms inline   | ResetForLoad: mode off, objects emptied                         | nothing                                                 |
// | comm           | echo, auto line feed, flow control, remote mode, transmit       | the text being sent                                     |
// |                | conversion; received network text                               |                                                         |
// | output         | record mode and terminator, printer status; LoadRecordDefaults: | a running record mode: its captures discarded, key      |
// |                | destinations, logging, print file and range; the header flag    | caption back, no terminator                             |
//
// The load keeps across a hard reset only what its first-load steps build
// (system colours, measurements, control layout, the Roman-8 tables).
#include "shell/App.h"
#include "host/ControlChars.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>

namespace mv {

namespace {

// The name a failing step of the load is reported under.
constexpr const char* kLoadProc = "Terminal.Form_Load";

} // namespace

int Shell::LightenColor(int face)
{
    int result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int c = (face >> shift) & 0xFF;
        const int lighter = std::min(255, Rendering::RoundHalfEven(c + (255 - c) / 3.0));
        result |= lighter << shift;
    }
    return result;
}

void Shell::HeartbeatTick()
{
    // Ticks that arrive while the first load is still preparing (an error
    // window of its early steps lets them run) leave display memory alone
    // until it exists.
    if (!displayMemoryReady_) return;
    app_.host.CurBlinkTimer_Timer();
}

void Shell::Form_Load()
{
    if (loadRunning_) {
        // A hard reset asked for while the load lets events run: the running
        // load finishes, then the reset runs it once more.
        hardResetRequested_ = hardResetInProgress_ || hardResetRequested_;
        return;
    }
    loadRunning_ = true;
    for (;;) {
        hardResetRequested_ = false;

        // A hard reset keeps the window's place and size; the tables are
        // built once, by whichever load runs first.
        const bool reset = hardResetInProgress_;
        const bool buildTables = !firstLoadDone_;
        App& a = app_;
        Settings& st = a.settings;

        // Step 1: a failing operation is reported and skipped; the load goes on.
        LoadStep([&] {
            errors_.NoteLastError({}, {});
        });

        // Step 2: the place a hard reset keeps.
        int keptLeft = 0, keptTop = 0;
        if (reset)
            LoadStep([&] {
                keptLeft = Rendering::RoundHalfEven(st.LeftPosition());
                keptTop = Rendering::RoundHalfEven(st.TopPosition());
            });

        LoadWorkingState();
        if (buildTables) LoadFirstTables();
        LoadDefaultsAndSettingsFile(buildTables);
        LoadDisplayMemory(reset);
        LoadWindowPlacement(reset, keptLeft, keptTop);
        LoadKeyRowAndConnection(buildTables);

        // Step 34: the in-window forms' sound devices do not exist here.

        firstLoadDone_ = true;
        ++loadCount_;

        // Step 35: pending events run once (ticks, and perhaps a nested reset).
        LoadStep([&] { a.platform.LetEventsRun(); });

        // Step 36.
        hardResetInProgress_ = false;
        if (!hardResetRequested_) break;
        hardResetInProgress_ = true;
    }
    loadRunning_ = false;
}

void Shell::LoadStep(const std::function<void()>& action) { errors_.RunReportedStep(kLoadProc, action); }

void Shell::LoadWorkingState()
{
    App& a = app_;
    HostStream& h = a.host;

    // Step 3: working state. Each subsystem puts its own fields to their
    // start values (both groups of the load's working state: nothing runs
    // between them and the heartbeat's start).
    LoadStep([&] {
        a.keyboard.ResetWorkingState();
        h.ResetWorkingState();
        a.render.ResetWorkingState();
        a.fkeys.ResetWorkingState();
        a.edit.ResetWorkingState();
        a.mem.ResetWorkingState();
        a.settings.ResetWorkingState();
        a.comm.ResetWorkingState();
        a.output.ResetWorkingState();
    });

    // Step 4: the heartbeat runs from here on (its ticks wait for display
    // memory on the first load, see HeartbeatTick).
    LoadStep([&] { a.host.reading.Start(); });

    // Step 5: the window enabled, the debug item (the printer's status
    // was reset with the working state).
    LoadStep([&] {
        Window().SetEnabled(true);
        updateDebugModeChecked_ = false;
    });

    // Step 6: the SSH objects are joined by the connection code when it
    // opens an SSH link; nothing is held between links.

    // Step 7: the forms download's scratch file.
    LoadStep([&] {
        if (!h.download.HasCopyFile()) h.download.MakeCopyFile();
    });

    // Steps 8 and 9: forms state; the in-window forms' controls emptied.
    LoadStep([&] {
        h.download.Reset();
        a.formsInline.ResetForLoad();
    });
}

void Shell::LoadFirstTables()
{
    App& a = app_;
    Rendering& r = a.render;

    // Step 10: the key row's system colours.
    LoadStep([&] {
        auto color = [this](int index) { return Window().SystemColor(index); };
        menuTextColor_ = color(7);
        buttonLightColor_ = color(22);
        buttonFaceColor_ = color(15);
        if (buttonLightColor_ == buttonFaceColor_) buttonLightColor_ = LightenColor(buttonFaceColor_);
    });
    // Step 11: the picture cleared.
    LoadStep([&] {
        Window().ClearPicture();
    });
    // Step 12: the font table is the one the painter was built with
    // (app.render.TermFontTable()); step 13: the control layout.
    LoadStep([&] {
        r.InitControls();
        // The panels the layout starts hidden show modes that start off.
        a.keyboard.SetInsertMode(false);
        a.keyboard.SetKeyboardLocked(false);
    });
}

void Shell::LoadDefaultsAndSettingsFile(bool buildTables)
{
    App& a = app_;
    DisplayMemory& m = a.mem;
    Rendering& r = a.render;
    Settings& st = a.settings;
    FunctionKeys& fk = a.fkeys;
    HostStream& h = a.host;

    // Step 14: record destinations and printing.
    LoadStep([&] {
        a.output.LoadRecordDefaults();
        fk.UpdateToPrinterKey();
    });

    // Step 15.
    LoadStep([&] { st.SetSettingsFileName(st.DefaultSettingsFilePath()); });

    // Step 16: settings defaults, fixed sizes and the cleared buffers.
    LoadStep([&] {
        st.SetDefaults();
        m.LoadDefaults(a.options.memoryRows);
        h.Replies.LoadDefaults();
        r.LoadDefaults(buildTables);
        h.LoadDefaults();
        fk.LoadDefaults();
        a.edit.LoadDefaults();
        a.comm.LoadDefaults();
        a.output.LoadDefaults();
    });

    // Step 17: the settings key texts are built with the settings (app.settings.SettingsKeys).

    // Step 18: the escape collector (with the host's defaults above), the
    // selection and the find position.
    LoadStep([&] { a.edit.ResetSelectionAndFind(); });

    // Step 19: a serial line's waiting input is dropped.
    LoadStep([&] { a.comm.DropSerialInput(); });

    // Step 20: display measurements and the off-screen bitmap's limit.
    if (buildTables)
        LoadStep([&] {
            int width = r.ScreenWidth(), height = r.ScreenHeight(), depth = r.ColorDepth();
            Window().MeasureDisplay(width, height, depth);
            r.SetDisplayMetrics(width, height, depth);
            lastScreenWidthPixels_ = width;
            lastColorDepth_ = depth;
            r.SetBitmapLimits();
        });

    // Step 21: the key captions and user keys exist before the file is read.
    LoadStep([&] { fk.InitFunctionKeys(); });

    // Step 22: the settings file read and written back.
    LoadStep([&] {
        st.SetSettingsFileName(st.GetDefaultFile());
        const int read = st.ReadSettingsFile(st.SettingsFileName());
        // A file that exists but could not be read is not overwritten
        // with the defaults: the user's settings would be lost.
        if (read > 0) return;
        const int r2 = st.CreateSettingsFile(st.SettingsFileName());
        if (r2 != 0) errors_.ReportError("CreateSettingsFile", r2, st.SettingsFileName());
    });

    // Step 23.
    LoadStep([&] {
        if (st.FunctionKeyLayout() != 0) fk.SetFuncKeyColor();
    });
}

void Shell::LoadDisplayMemory(bool reset)
{
    App& a = app_;
    DisplayMemory& m = a.mem;
    Rendering& r = a.render;

    // Steps 24 and 25: display memory created empty, cursor home.
    LoadStep([&] {
        displayMemoryReady_ = false;
        m.CreateBuffers();
        if (reset) {
            m.InitDisplayBuf();
        } else {
            m.ResetCursorAndRing();
            r.ResetLeftCol();
        }
        displayMemoryReady_ = true;
    });

    // Step 26.
    LoadStep([&] {
        a.keyboard.ClearKeyRemap();
    });

    // Steps 27 and 28: the font size suits the screen width.
    LoadStep([&] { r.FitFontToScreen(); });
}

void Shell::LoadWindowPlacement(bool reset, int keptLeft, int keptTop)
{
    App& a = app_;
    DisplayMemory& m = a.mem;
    Rendering& r = a.render;
    Settings& st = a.settings;

    // Step 29: window placement.
    LoadStep([&] {
        const MainWindowGeometry& w = r.Window();
        if (reset) {
            st.SetWindowPlace(keptLeft, keptTop);
            st.SetWindowMaximized(w.WindowState == 2);
            return;
        }
        if (st.WindowMaximized()) {
            r.SetScreenDimensions(24, m.MaxDisplayWidth());
            r.SetMainWindowState(2);
            r.Form_Resize();
            return;
        }
        if (w.WindowState == 2) r.SetMainWindowState(0);
        r.ChangeScreenSize(0);
        if (w.WindowState != 0) return;
        if (st.LeftPosition() == -999 && st.TopPosition() == -999) {
            const double screenW = static_cast<double>(r.ScreenWidth()) * r.TwipsPerPixelX();
            const double screenH = static_cast<double>(r.ScreenHeight()) * r.TwipsPerPixelY();
            st.SetWindowPlace((screenW - w.Width) / 2, (screenH - w.Height) / 2);
            const std::string name = st.DefaultSettingsFilePath();
            const int e = st.UpdateDefaultFile(name);
            if (e != 0) errors_.ReportError("UpdateDefaultFile", e, name);
        }
        r.SetWindowOrigin(st.LeftPosition(), st.TopPosition());
        Window().MoveWindow(w.Left, w.Top);
    });
}

void Shell::LoadKeyRowAndConnection(bool buildTables)
{
    App& a = app_;
    DisplayMemory& m = a.mem;
    Rendering& r = a.render;
    FunctionKeys& fk = a.fkeys;

    // Step 30: status bar and keys.
    LoadStep([&] {
        undoCommandEnabled_ = false;
        r.ShowLoadCursorPosition();
    });
    LoadStep([&] { r.ChangeColorButton(0); });
    LoadStep([&] {
        fk.ResetKeyPath();
        defnFuncKeysEnabled_ = true;
        Window().MenusChanged();
        fk.SetFunctionKeys(fk.CurFuncPath());
    });
    LoadStep([&] {
        fk.ShowKeyRow();
    });
    LoadStep([&] {
        a.keyboard.SetInsertMode(false);
        a.edit.HideTabPanel();
        m.ClearMemoryLock();
    });

    // Step 31: the extended-character cycles (the Roman-8 tables are
    // built into the program, host/Roman8.h). A hard reset keeps them.
    if (buildTables) LoadStep([&] { a.keyboard.InitExtendChar(); });

    // Step 32: the connection, unless it is the script's, still open.
    LoadStep([&] {
        // A script that could not run connects nowhere (once: a hard reset
        // connects as ever).
        if (std::exchange(noConnectionAtLoad_, false)) return;
        if (ScriptConnectAddr.empty() || ScriptConnectAddr != a.comm.RemoteHost()) a.comm.Connect_Click();
    });

    // Step 33.
    LoadStep([&] {
        a.edit.ResetFindMode();
        r.CancelBlinkRequest();
        a.host.reading.Start();
    });
}

} // namespace mv
