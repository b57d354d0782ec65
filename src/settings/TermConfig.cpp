// The configuration snapshot the host takes and restores (ESC &f ... B), and
// that closing the main window restores before the settings are saved.

#include "settings/Settings.h"

#include "shell/App.h"

#include <algorithm>
#include <exception>
#include <new>

namespace mv {

void Settings::SaveTermConfig(int SaveFlag)
{
    Rendering& render = app_.render;
    DisplayMemory& mem = app_.mem;
    FunctionKeys& fkeys = app_.fkeys;
    TermConfigSnapshot& s = snapshot_;

    // Each step of the restore goes on after a failure of the one before.
    auto step = [this](auto&& work) {
        try {
            work();
        } catch (...) {
            app_.shell.ReportException("SaveTermConfig", std::current_exception());
        }
    };
    const auto tabColumns = [&]() { return size_t(std::clamp(mem.MaxDisplayWidth, 0, 200)); };

    if (SaveFlag != 0) {
        TermConfigSaved = true;
        s.CurFuncPath = fkeys.CurFuncPath();
        s.WindowMaximized = WindowMaximized;
        s.MaxDisplayWidth = mem.MaxDisplayWidth;
        s.VisibleCols = render.VisibleCols;
        s.ScreenRows = render.ScreenRows;
        s.TopPosition = TopPosition;
        s.LeftPosition = LeftPosition;
        s.FontIndex = FontIndex;
        s.SavedFontIndex = SavedFontIndex;
        s.ColorIndex = ColorIndex;
        s.InverseVideo = InverseVideo;
        s.CursorShape = CursorShape;
        s.InsertStatusVisible = app_.keyboard.InsertMode();
        s.EchoMode = app_.comm.connection.EchoMode;
        s.CapsLockMode = CapsLockMode;
        s.LeftMargin = mem.LeftMargin;
        s.RightMargin = mem.RightMargin;
        // Only the tab columns of the width in force are kept.
        s.edit = app_.edit.TakeTermConfig(tabColumns());
        for (size_t i = 0; i < size_t(kUserKeys); ++i) {
            s.Label1[i] = FuncKeyLabel1[5][i];
            s.Label2[i] = FuncKeyLabel2[5][i];
            s.String[i] = UserKeyString[i];
            s.Attr[i] = UserKeyAttr[i];
        }
        s.KeyboardEnterKey = KeyboardEnterKey;
        s.NumpadEnterKey = NumpadEnterKey;
        s.host = app_.host.TakeTermConfig();
        s.keyboard = app_.keyboard.TakeTermConfig();
        s.fkeys = fkeys.TakeTermConfig();
        return;
    }

    if (!TermConfigSaved) return;
    TermConfigSaved = false;

    fkeys.SetKeyPath(s.CurFuncPath);
    render.SetScreenSize(s.ScreenRows, s.VisibleCols);
    mem.SetDisplayWidth(s.MaxDisplayWidth);
    LeftPosition = s.LeftPosition;
    TopPosition = s.TopPosition;
    FontIndex = s.FontIndex;
    SavedFontIndex = s.SavedFontIndex;

    // AdjustFontIndex applies a font it lowers itself.
    step([&] { if (!render.AdjustFontIndex()) render.SetFontValues(); });

    ColorIndex = s.ColorIndex;
    InverseVideo = s.InverseVideo;
    WindowMaximized = s.WindowMaximized;

    step([&] { mem.InitDisplayBuf(); });
    step([&] { render.ChangeColorButton(0); });
    step([&] {
        if (WindowMaximized) {
            render.SetWindowState(2);
            render.View().ApplyWindowState(2);
            render.ChangeScreenSize(0);
        } else {
            render.SetWindowState(0);
            render.View().ApplyWindowState(0);
            render.SetWindowOrigin(LeftPosition, TopPosition);
            render.View().ApplyWindowGeometry();
            render.SetScreenDimensions(render.ScreenRows, render.VisibleCols);
            render.BuildTermForm();
        }
    });
    step([&] { app_.shell.Window().SetMenuCheck("ChangeSizeMax", WindowMaximized); });
    step([&] { render.UpdateHScroll(); });

    CursorShape = s.CursorShape;
    app_.keyboard.SetInsertMode(s.InsertStatusVisible);
    app_.comm.SetEchoMode(s.EchoMode);
    CapsLockMode = s.CapsLockMode;
    mem.SetMargins(s.LeftMargin, s.RightMargin);
    // The tab columns of the restored width.
    app_.edit.RestoreTermConfig(s.edit, tabColumns());

    for (size_t i = 0; i < size_t(kUserKeys); ++i) {
        FuncKeyLabel1[5][i] = s.Label1[i];
        FuncKeyLabel2[5][i] = s.Label2[i];
        UserKeyString[i] = s.String[i];
        UserKeyAttr[i] = s.Attr[i];
    }
    KeyboardEnterKey = s.KeyboardEnterKey;
    NumpadEnterKey = s.NumpadEnterKey;

    fkeys.TakeKeySetCaptions();

    app_.host.RestoreTermConfig(s.host);
    app_.keyboard.RestoreTermConfig(s.keyboard);
    fkeys.RestoreTermConfig(s.fkeys);
}

} // namespace mv
