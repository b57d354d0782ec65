// The program's own ESC % sequences: ESC %k (the forms-window link),
// ESC %x (colour scheme), ESC %c (Telnet option handling) and ESC %d
// (display-memory dump).

#include "host/ConfigParams.h"
#include "host/HostStream.h"
#include "shell/App.h"

#include <filesystem>

namespace mv {

using config_params::ForEachParameter;
using config_params::Upper;

namespace {

// ESC %k0F / 1F: the forms copy file before the download starts.
void PrepareCopyFile(App& app, long long n)
{
    Shell& shell = app.shell;
    HostStream& host = app.host;
    if (n == 0 || n == 1)
        shell.MakeProgramFolders();  // the temp folder of the copy file
    if (n == 0) {
        if (shell.PXTempFileNumber == 0) {
            shell.PXTempFileNumber = shell.MakeTempFileName("px", shell.PXTempFileName);
            host.PXLogOpen = false;
        } else {
            shell.CloseFileNumber(shell.PXTempFileNumber);
            host.PXLogOpen = false;
            std::error_code ec;
            std::filesystem::remove(shell.PXTempFileName, ec);
        }
        host.OpenFormFile();
        app.formsInline.InitPlexaObjects();
    } else if (n == 1) {
        if (shell.PXTempFileNumber == 0) {
            shell.PXTempFileNumber = shell.MakeTempFileName("px", shell.PXTempFileName);
            host.PXLogOpen = false;
            app.formsInline.InitPlexaObjects();
        }
        host.OpenFormFile();
    }
}

// ESC %kX: the forms window shows the form of the cache.
void ShowCachedForm(App& app)
{
    Shell& shell = app.shell;
    HostStream& host = app.host;
    host.FormDownloadStart = 0;
    host.FormFileDownload = false;
    const std::string form = host.FormFilePath();
    if (shell.FileOpenError(form) == 0 && !shell.PXTempFileName.empty()) {
        if (host.PXLogOpen) {
            shell.CloseFileNumber(shell.PXTempFileNumber);
            host.PXLogOpen = false;
        }
        std::error_code ec;
        std::filesystem::copy_file(form, shell.PXTempFileName,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    host.LocalFormMode = true;
    app.forms.PlexaShow();
    host.ExitPoll = true;
}

} // namespace

std::string HostDialogue::FormFilePath() const
{
    return app_.shell.ProgramPath("cache/form.txt");
}

void HostDialogue::OpenFormFile()
{
    Shell& shell = app_.shell;
    const std::string path = FormFilePath();
    if (shell.FileOpenError(path) != 0)
        shell.MakeProgramFolders();  // the cache folder, when it is missing
    int err = shell.OpenFileNumber(FormFileNumber, path, FileMode::Output);
    if (err == 55) {
        // Still open from an earlier download: one more try after 0.1 s.
        shell.MVPause(0.1);
        err = shell.OpenFileNumber(FormFileNumber, path, FileMode::Output);
        if (err == 55) {
            FormFileDownload = false;
            FormDownloadStart = 0;
            return;
        }
    }
    if (err != 0) {
        shell.ReportError("PollingCommBuffer(ExecPlexa)", err, path);
        FormFileDownload = false;
        FormDownloadStart = 0;
        return;
    }
    if (PXLogOpen) {
        shell.CloseFileNumber(shell.PXTempFileNumber);
        PXLogOpen = false;
    }
    if (shell.PXTempFileNumber != 0)
        PXLogOpen = shell.OpenFileNumber(shell.PXTempFileNumber, shell.PXTempFileName, FileMode::Append, 0600) == 0;
    FormDownloadBytes_ = 0;
    PXCopyStartSize_ = 0;
    if (PXLogOpen) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(shell.PXTempFileName, ec);
        if (!ec)
            PXCopyStartSize_ = size;
    }
    FormFileDownload = true;
    FormDownloadStart = app_.platform.MonotonicSeconds();
}

EscResult HostDialogue::EscFormsLink(const EscSequence& seq)
{
    // Only F, C, D and U take the number: over the other letters (and
    // blanks) the digits run on into the next parameter's.
    EscNumber number;
    for (const EscParameter& p : seq.params) {
        number.append(p.number);
        const long long n = number.value();
        switch (p.letter) {
        case 'F':
            PrepareCopyFile(app_, n);
            number.clear();
            break;
        case 'C':
        case 'D':
            number.clear();
            break;
        case 'E': {
            HostFormsAppActive = false;
            int cancel = 0;
            app_.shell.Form_Unload(cancel);
            break;
        }
        case 'U':
            if (n == 0 || n == 1)
                HostFormsAppActive = n == 1;
            number.clear();
            break;
        case 'X':
            ShowCachedForm(app_);
            break;
        case 'R':
            if (app_.formsInline.InTerminalFormsMode)
                app_.formsInline.ExitPlexaMode();
            break;
        default:
            break;  // lower-case letters and the rest are passed over
        }
    }
    return EscResult::Done;
}

EscResult HostDialogue::EscColorScheme(const EscSequence& seq)
{
    if (seq.end < 4)
        return EscResult::Done;
    const char terminator = seq.terminator();
    std::string name;
    for (char c : seq.body()) {
        if (c == ' ')
            continue;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        name += c;
    }
    for (int index = 0; index < static_cast<int>(Rendering::ColorSchemeNames.size()); ++index) {
        if (name == Rendering::ColorSchemeNames[static_cast<size_t>(index)]) {
            app_.settings.ColorIndex = index;
            app_.settings.InverseVideo = terminator == 'I' ? -1 : 0;
            app_.render.UpdateColorScheme();
            app_.settings.UpdateNewSetting("", 11);
            break;
        }
    }
    return EscResult::Done;
}

EscResult HostDialogue::EscNetworkType(const EscSequence& seq)
{
    ForEachParameter(seq, [&](char c, long long n) {
        if (Upper(c) != 'N')
            return false;
        const bool advanced = n == 1;
        app_.comm.connection.NetworkType = advanced ? 1 : 0;
        app_.render.CommStatusPanel.Caption = advanced ? "Telnet (advanced)" : "Telnet (standard)";
        return true;
    });
    return EscResult::Done;
}

EscResult HostDialogue::EscDisplayDump(const EscSequence& seq)
{
    long long start = 0;
    long long end = 0;
    for (const EscParameter& p : seq.params) {
        const char c = p.letter;
        const char u = Upper(c);
        if (p.sign != 0 || (u != 'S' && u != 'E' && u != 'D'))
            return EscResult::Refused;
        if (u == 'S')
            start = p.value();
        else if (u == 'E')
            end = p.value();
        if (c == u)
            break;  // an upper-case letter ends the parameters
    }
    if (end < start)
        end = start;
    const int maxRow = app_.mem.MaxRow;
    app_.mem.DisplayTextBuffers(static_cast<int>(std::min<long long>(start, maxRow)),
                                static_cast<int>(std::min<long long>(end, maxRow)), 2);
    return EscResult::Done;
}

} // namespace mv
