// The configuration snapshot the host takes and restores (ESC &f ... B), and
// that closing the main window restores before the settings are saved.

#include "settings/Settings.h"

#include "comm/ConnectionSettings.h"
#include "display/DisplayMemory.h"
#include "display/ViewPort.h"
#include "shell/WindowPorts.h"
#include "comm/Comm.h"
#include "display/Rendering.h"
#include "shell/ErrorReports.h"
#include "shell/Shell.h"

#include <algorithm>
#include <exception>
#include <new>

namespace mv {

// One call does both halves of the snapshot: a nonzero SaveFlag copies the settings' own fields
// and the state of the display, connection and keyboard objects into snapshot_, and zero puts them
// back. termConfigSaved_ joins the two, so a restore without a save before it does nothing, and a
// second save simply overwrites the first. The restore puts sizes, positions and fonts back first,
// then rebuilds the buffer, colours and window from them, and ends with margins, tabs, key tables
// and the parts other objects keep themselves.
void Settings::SaveTermConfig(int SaveFlag)
{
    Rendering& render = *links_.screen;
    DisplayMemory& mem = *links_.mem;
    const DisplayMemory& memState = *links_.mem;
    FunctionKeys& fkeys = *links_.fkeys;
    TermConfigSnapshot& s = snapshot_;

    // Each step of the restore goes on after a failure of the one before.
    auto step = [this](auto&& work) {
        // Only work passed through step is caught and reported here; an exception from a plain
        // statement of the restore goes on to the caller.
        try {
            work();
        } catch (...) {
            links_.errors->ReportException("SaveTermConfig", std::current_exception());
        }
    };
    // Worked out anew at each call: the save uses the width then in force, the restore the width
    // it has just put back. The clamp keeps a negative width from turning into a huge size_t.
    const auto tabColumns = [&]() { return size_t(std::clamp(memState.MaxDisplayWidth(), 0, 200)); };

    if (SaveFlag != 0) {
        termConfigSaved_ = true;
        s.CurFuncPath = fkeys.CurFuncPath();
        s.WindowMaximized = windowMaximized_;
        s.MaxDisplayWidth = memState.MaxDisplayWidth();
        s.VisibleCols = render.VisibleCols();
        s.ScreenRows = render.ScreenRows();
        s.TopPosition = topPosition_;
        s.LeftPosition = leftPosition_;
        s.FontIndex = fontIndex_;
        s.SavedFontIndex = savedFontIndex_;
        s.ColorIndex = colorIndex_;
        s.InverseVideo = inverseVideo_;
        s.CursorShape = cursorShape_;
        s.InsertStatusVisible = links_.keyboard->InsertMode();
        s.EchoMode = links_.connection->connection().EchoMode;
        s.CapsLockMode = capsLockMode_;
        s.LeftMargin = memState.LeftMargin();
        s.RightMargin = memState.RightMargin();
        // Only the tab columns of the width in force are kept.
        s.edit = links_.tabConfig->TakeTermConfig(tabColumns());
        // Row 5 of both label tables belongs to the user keys, the same row DecodeUserKey fills
        // from the settings file.
        for (size_t i = 0; i < size_t(kUserKeys); ++i) {
            s.Label1[i] = funcKeyLabel1_[5][i];
            s.Label2[i] = funcKeyLabel2_[5][i];
            s.String[i] = userKeyString_[i];
            s.Attr[i] = userKeyAttr_[i];
        }
        s.KeyboardEnterKey = keyboardEnterKey_;
        s.NumpadEnterKey = numpadEnterKey_;
        s.host = links_.hostConfig->TakeTermConfig();
        s.keyboard = links_.keyboard->TakeTermConfig();
        s.fkeys = links_.fkeys->TakeTermConfig();
        return;
    }

    if (!termConfigSaved_) return;
    // Cleared before anything is put back, so a restore that ends early has still used up the
    // snapshot.
    termConfigSaved_ = false;

    fkeys.SetKeyPath(s.CurFuncPath);
    render.SetScreenSize(s.ScreenRows, s.VisibleCols);
    mem.SetDisplayWidth(s.MaxDisplayWidth);
    leftPosition_ = s.LeftPosition;
    topPosition_ = s.TopPosition;
    fontIndex_ = s.FontIndex;
    savedFontIndex_ = s.SavedFontIndex;

    // AdjustFontIndex applies a font it lowers itself.
    step([&] { if (!render.AdjustFontIndex()) render.SetFontValues(); });

    // The colour, inverse-video and maximized values must be back before the steps below, which
    // build the screen and window from them.
    colorIndex_ = s.ColorIndex;
    inverseVideo_ = s.InverseVideo;
    windowMaximized_ = s.WindowMaximized;

    step([&] { mem.InitDisplayBuf(); });
    step([&] { render.ChangeColorButton(0); });
    // The window state goes to both the rendering and its view. A maximized window skips the
    // stored origin, which stays in leftPosition_ and topPosition_; a normal one is given its
    // origin before its geometry is applied.
    step([&] {
        if (windowMaximized_) {
            render.SetWindowState(2);
            render.View().ApplyWindowState(2);
            render.ChangeScreenSize(0);
        } else {
            render.SetWindowState(0);
            render.View().ApplyWindowState(0);
            render.SetWindowOrigin(leftPosition_, topPosition_);
            render.View().ApplyWindowGeometry();
            render.SetScreenDimensions(render.ScreenRows(), render.VisibleCols());
            render.BuildTermForm();
        }
    });
    // A step of its own, so the menu's check mark follows windowMaximized_ even when rebuilding
    // the window failed.
    step([&] { links_.mainWindow->Window().SetMenuCheck("ChangeSizeMax", windowMaximized_); });
    step([&] { render.UpdateHScroll(); });

    cursorShape_ = s.CursorShape;
    links_.keyboard->SetInsertMode(s.InsertStatusVisible);
    links_.connection->SetEchoMode(s.EchoMode);
    capsLockMode_ = s.CapsLockMode;
    mem.SetMargins(s.LeftMargin, s.RightMargin);
    // The tab columns of the restored width.
    links_.tabConfig->RestoreTermConfig(s.edit, tabColumns());

    for (size_t i = 0; i < size_t(kUserKeys); ++i) {
        funcKeyLabel1_[5][i] = s.Label1[i];
        funcKeyLabel2_[5][i] = s.Label2[i];
        userKeyString_[i] = s.String[i];
        userKeyAttr_[i] = s.Attr[i];
    }
    keyboardEnterKey_ = s.KeyboardEnterKey;
    numpadEnterKey_ = s.NumpadEnterKey;

    // Comes after the loop above, once the label tables hold the saved captions again.
    fkeys.TakeKeySetCaptions();

    links_.hostConfig->RestoreTermConfig(s.host);
    links_.keyboard->RestoreTermConfig(s.keyboard);
    links_.fkeys->RestoreTermConfig(s.fkeys);
}

} // namespace mv
