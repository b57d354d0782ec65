// Terminal configuration sequences: ESC &k (modes), ESC &s (straps),
// ESC &x (cursor address before block transfers) and ESC %p (print options).

#include "host/ConfigParams.h"
#include "host/HostStream.h"
#include "comm/Comm.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cstdio>

namespace mv {

using config_params::ForEachParameter;
using config_params::Upper;

EscResult HostDialogue::EscTermModes(const EscSequence& seq)
{
    FunctionKeys& fk = *links_.modes;
    Comm& comm = *links_.line;
    ForEachParameter(seq, [&](char c, long long n) {
        if (c == 'd')
            return false;  // only an upper-case D is the bell
        switch (Upper(c)) {
        case 'A':
            if (n == 0 || n == 1)
                comm.SetAutoLF(n == 1);
            fk.UpdateAutoLFKey();
            return true;
        case 'B':
            if (n == 0 || n == 1) fk.SetBlockMode(n == 1);
            else fk.UpdateBlockModeKey();
            return true;
        case 'C':
        case 'P':
            // Caps lock and the Caps Lock key both set the program's own
            // caps-lock mode; the desktop's keyboard state is left alone.
            if (n == 0 || n == 1)
                links_.settings->SetCapsLockMode(n == 1);
            return true;
        case 'D':
            if (n == 0 || n == 1)
                host().SetBellEnabled(n == 1);
            return true;
        case 'I':
            comm.SetHostDataBits(n != 0);
            return true;
        case 'L':
            comm.SetEchoMode(n != 0);
            return true;
        case 'M':
            if (n == 0 || n == 1) fk.SetModifyAll(n == 1);
            else fk.UpdateModifyAllKey();
            return true;
        case 'R':
            if (n == 0 || n == 1)
                comm.SetRemoteMode(n == 1);
            fk.UpdateRemoteModeKey();
            return true;
        default:
            return false;
        }
    });
    return EscResult::Done;
}

std::string HostDialogue::EscTraceFilePath() const
{
    return links_.files->ProgramPath("temp/mvesc.txt");
}

EscResult HostDialogue::EscTermStraps(const EscSequence& seq)
{
    FunctionKeys& fk = *links_.modes;
    ForEachParameter(seq, [&](char c, long long n) {
        switch (Upper(c)) {
        case 'A':
            if (n == 0 || n == 1)
                links_.keys->SetStrapA(n == 1);
            return true;
        case 'B':
        case 'C':
        case 'N':
            break;
        case 'G':
            if (n == 0 || n == 1)
                fk.SetStrapG(n == 1);
            return true;
        case 'H':
            if (n == 0 || n == 1)
                fk.SetStrapH(n == 1);
            return true;
        case 'D':
            if (n == 0 || n == 1)
                fk.SetLineTransferMode(n == 0);
            return true;
        default:
            return false;
        }
        if (n == 0 || n == 1)
            host().SetStrap(Upper(c), n == 1);
        if (Upper(c) == 'N')
            SwitchEscTrace();
        return true;
    });
    return EscResult::Done;
}

void HostDialogue::SwitchEscTrace()
{
    host_needs::ProgramFiles& shell = *links_.files;
    const std::string path = EscTraceFilePath();
    if (host().EscLogStrap()) {
        // An open trace is never unlinked under itself: the second request
        // fails to open the file again and the trace goes on in it.
        if (!shell.FileNumberOpen(EscTraceFileNumber))
            std::remove(path.c_str());
        shell.MakeProgramFolders();
        if (int err = shell.OpenFileNumber(EscTraceFileNumber, path, FileMode::Output, 0600); err != 0)
            shell.ReportError("PollingCommBuffer", err, path);
    } else {
        shell.CloseFileNumber(EscTraceFileNumber);
        // The print runs once the pass has returned: it takes the trace as
        // it ends here, under a name of its own, so a trace started again
        // by the same sequence (ESC &s0n1N) leaves it as it was.
        const std::string held = links_.printer->HoldForPrint(path);
        host().outbox.Post({.kind = Effect::Kind::PrintFile,
                            .path = held.empty() ? path : held,
                            .fileNumber = EscTraceFileNumber,
                            .held = !held.empty()});
    }
}

EscResult HostDialogue::EscTermConfig(const EscSequence& seq)
{
    for (const EscParameter& p : seq.params) {
        if (p.sign != 0 || (p.letter != 'C' && p.letter != 'c'))
            return EscResult::Refused;
        if (p.value() == 0 || p.value() == 1)
            links_.modes->SetXmitCursorAddress(p.value() == 1);
    }
    return EscResult::Done;
}

EscResult HostDialogue::EscPrintOptions(const EscSequence& seq)
{
    host_needs::Printer& out = *links_.printer;
    ForEachParameter(seq, [&](char c, long long n) {
        switch (Upper(c)) {
        case 'F':
            links_.settings->SetPrintFontHeight(static_cast<int>(std::clamp(n, 4LL, 24LL)));
            return true;
        case 'H':
            if (n == 0 || n == 1)
                out.SetPrintHeader(n == 1);
            return true;
        case 'N':
            out.SetPrintCopies(static_cast<int>(std::clamp(n, 1LL, 99LL)));
            return true;
        default:
            return false;
        }
    });
    return EscResult::Done;
}

} // namespace mv
