// Exit, unload and the two resets of the main window, headless.
#include "shell/App.h"
#include "host/ControlChars.h"
#include "shell/ImproperExit.h"

#include <cctype>
#include <memory>

#include <unistd.h>

namespace mv {

void Shell::ExitTerminal_Click()
{
    if (app_.host.download.HostFormsAppActive()) {
        // The unload step refuses with its warning.
        Window().UnloadWindow();
        return;
    }
    ::unlink(files_.ProgramPath("temp/mvdebug.txt").c_str());
    ::unlink(files_.ProgramPath("temp/response.txt").c_str());
    if (app_.keyboard.ExtendCharState() > 0) app_.keyboard.TurnOffExtendCharMode();
    // The start-up window's unload is the program's shutdown; it unloads the
    // main window, whose unload step ends the process.
    StartUpWindow().UnloadStartUpWindow();
}

void Shell::UnloadMainWindow()
{
    if (mainUnloadStarted_) return;
    int cancel = 0;
    Form_Unload(cancel);
}

void Shell::ShowImproperExitWarning(std::function<void()> confirmed, ImproperExitOver over)
{
    if (*improperExitUp_) return;
    *improperExitUp_ = true;
    std::weak_ptr<bool> up = improperExitUp_;
    auto closed = [up, confirmed = std::move(confirmed)] {
        auto flag = up.lock();
        if (!flag) return;  // the program is gone
        *flag = false;
        if (confirmed) confirmed();
    };
    DesktopPort& desktop = app_.platform.Desktop();
    if (over == ImproperExitOver::FormsWindow)
        desktop.OpenFormMessage(kImproperExitTitle, kImproperExitWarning, std::move(closed));
    else
        desktop.OpenPlainMessage(kImproperExitTitle, kImproperExitWarning, std::move(closed));
}

bool Shell::ExitRefused() const
{
    // A termination signal (a logout, a shutdown, Ctrl+C) is no user to
    // warn: the program ends the normal way.
    return app_.host.download.HostFormsAppActive() && !errors_.ReportToConsole();
}

void Shell::Form_Unload(int& Cancel)
{
    if (mainUnloadStarted_) return;  // the settings are saved once
    if (ExitRefused()) {
        Cancel = -1;
        ShowImproperExitWarning();
        return;
    }
    mainUnloadStarted_ = true;
    // Menu commands still waiting for work to return are not carried out.
    Commands.Clear();
    // Each step may fail without stopping the exit.
    const auto step = [this](auto&& action) { errors_.RunStep("Form_Unload", action); };
    step([&] {
        if (app_.formsInline.InTerminalFormsMode()) app_.formsInline.ExitPlexaMode();
    });
    step([&] {
        if (app_.settings.TermConfigSaved()) app_.settings.SaveTermConfig(0);
    });
    step([&] { app_.settings.SaveFile_Click(); });
    step([&] {
        ::unlink(files_.ProgramPath("temp/mvdebug.txt").c_str());
        ::unlink(files_.ProgramPath("temp/response.txt").c_str());
    });
    step([&] { app_.render.killbitmap(); });
    step([&] { app_.formsInline.CloseSoundDevices(); });
    ++unloadCount_;
    step([&] {
        StartUpWindow().UnloadStartUpWindow();
    });
    StartUpWindow().Quit();
}

void Shell::ResetHard_Click()
{
    // A paste under way ends: its rest is not sent to the terminal that
    // comes back from the reset.
    app_.edit.PasteAbort();
    app_.host.download.SetHostFormsAppActive(false);
    AdjustSystemMenu(2);
    if (app_.formsInline.InTerminalFormsMode()) app_.formsInline.ExitPlexaMode();
    hardResetInProgress_ = true;
    Form_Load();
}

void Shell::ResetSoft_Click()
{
    App& a = app_;
    Rendering& r = a.render;
    Settings& st = a.settings;
    FunctionKeys& fk = a.fkeys;
    // Each step runs even when one before it failed.
    const auto step = [this](auto&& action) { errors_.RunStep("ResetSoft_Click", action); };
    step([&] { a.host.MVBell(); });
    step([&] {
        if (a.keyboard.ExtendCharState() > 0) a.keyboard.TurnOffExtendCharMode();
    });
    step([&] { a.host.Replies.SoftReset(); });
    // A paste under way is text waiting to be sent: it is dropped, insert
    // mode as it was before the paste (the steps below then end it).
    step([&] { a.edit.PasteAbort(); });
    // The in-window forms' sound devices do not exist: nothing to close.
    step([&] { st.SoftResetCursorShape(app_.keyboard.InsertMode()); });
    step([&] {
        a.keyboard.SoftReset();
        r.SoftReset();
    });
    step([&] { fk.SoftReset(); });
    step([&] { a.comm.SoftReset(); });
    step([&] { a.host.SoftReset(); });
    step([&] { a.output.SoftReset(); });
}

std::vector<std::string> Shell::ReduceSystemMenu(const std::vector<std::string>& items)
{
    std::vector<std::string> kept;
    for (const std::string& item : items) {
        std::string text = item.substr(0, 256);
        const size_t b = text.find_first_not_of(' ');
        const size_t e = text.find_last_not_of(' ');
        text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
        if (size_t blank = text.find(' '); blank != std::string::npos) text.erase(blank);
        if (size_t tab = text.find('\t'); tab != std::string::npos) text.erase(tab);
        std::string letters;
        for (char c : text)
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letters += c;
        if (letters == "Restore" || letters == "Size" || letters == "Maximize") continue;
        kept.push_back(item);
    }
    return kept;
}

void Shell::AdjustSystemMenu(int Action)
{
    if (Action != 1 && Action != 2) return;
    // The window system's menu cannot be edited here; what the removed items
    // do (restore, resize, maximise) is taken from the window instead.
    systemMenuReduced_ = Action == 1;
    Window().SystemMenuChanged();
}

} // namespace mv
