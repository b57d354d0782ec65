// The program's own ESC % sequences: ESC %k (the forms-window link),
// ESC %x (colour scheme), ESC %c (Telnet option handling) and ESC %d
// (display-memory dump).

#include "host/ConfigParams.h"
#include "host/HostStream.h"
#include "display/DisplayMemory.h"
#include "display/Rendering.h"
#include "comm/Comm.h"
#include "forms_inline/FormsInline.h"
#include "settings/Settings.h"

#include <filesystem>

namespace mv {

using config_params::ForEachParameter;
using config_params::Upper;

namespace {

// ESC %k0F / 1F: the forms copy file before the download starts.
void PrepareCopyFile(FormCapture& download, const HostDialogue::Links& links, long long n)
{
    if (n == 0 || n == 1)
        links.files->MakeProgramFolders();  // the temp folder of the copy file
    if (n == 0) {
        if (!download.HasCopyFile())
            download.MakeCopyFile();
        else
            download.DeleteCopyFile();
        download.Open();
        links.inlineForms->InitPlexaObjects();
    } else if (n == 1) {
        if (!download.HasCopyFile()) {
            download.MakeCopyFile();
            links.inlineForms->InitPlexaObjects();
        }
        download.Open();
    }
}

} // namespace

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
            PrepareCopyFile(host().download, links_, n);
            number.clear();
            break;
        case 'C':
        case 'D':
            number.clear();
            break;
        case 'E':
            // The host ends the program: the main window's unload (the
            // settings saved, the shutdown, a wait for the error window)
            // runs once the pass has returned, and with the exit begun
            // nothing after the sequence is read. The application flag goes
            // first, so the unload is not refused.
            host().download.SetHostFormsAppActive(false);
            host().outbox.Post({.kind = Effect::Kind::UnloadMainWindow});
            break;
        case 'U':
            if (n == 0 || n == 1)
                host().download.SetHostFormsAppActive(n == 1);
            number.clear();
            break;
        case 'X':
            host().download.ShowCachedForm();
            host().AskForFormsWindow();
            break;
        case 'R':
            if (links_.inlineForms->InTerminalFormsMode())
                links_.inlineForms->ExitPlexaMode();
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
            links_.settings->SetColorScheme(index, terminator == 'I');
            links_.painter->UpdateColorScheme();
            links_.settings->UpdateNewSetting("", 11);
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
        links_.line->SetNetworkType(advanced ? 1 : 0);
        links_.painter->SetCommStatusCaption(advanced ? "Telnet (advanced)" : "Telnet (standard)");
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
    const int maxRow = links_.memState->MaxRow();
    links_.memState->DisplayTextBuffers(static_cast<int>(std::min<long long>(start, maxRow)),
                                        static_cast<int>(std::min<long long>(end, maxRow)), 2);
    return EscResult::Done;
}

} // namespace mv
