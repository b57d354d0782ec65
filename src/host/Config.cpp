// Terminal configuration sequences: ESC &k (modes), ESC &s (straps),
// ESC &x (cursor address before block transfers) and ESC %p (print options).

#include "host/ConfigParams.h"
#include "host/HostStream.h"
#include "shell/App.h"

#include <algorithm>
#include <cstdio>

namespace mv {

using config_params::ForEachParameter;
using config_params::Upper;

int HostStream::EscTermModes(const std::string& NewEscSeq, int i)
{
    FunctionKeys& fk = app_.fkeys;
    Comm& comm = app_.comm;
    ForEachParameter(NewEscSeq, i, [&](char c, long long n) {
        if (c == 'd')
            return false;  // only an upper-case D is the bell
        switch (Upper(c)) {
        case 'A':
            if (n == 0 || n == 1)
                comm.AutoLF = n == 1;
            fk.UpdateAutoLFKey();
            return true;
        case 'B':
            if (n == 0 && (fk.XmitMode & 4))
                fk.XmitMode = std::max(fk.XmitMode - 4, 0);
            else if (n == 1 && !(fk.XmitMode & 4))
                fk.XmitMode += 4;
            fk.UpdateBlockModeKey();
            return true;
        case 'C':
            if (n == 0 || n == 1)
                app_.settings.CapsLockMode = n == 1;
            return true;
        case 'D':
            if (n == 0 || n == 1)
                BellEnabled = n == 1;
            return true;
        case 'I': {
            ConnectionSettings& cs = comm.connection;
            if (n == 0) {
                cs.DataBits = "7";
                if (cs.Parity == "None")
                    cs.Parity = "Even";
            } else {
                cs.DataBits = "8";
                cs.Parity = "None";
            }
            if (cs.ConnectType == 0)
                comm.Connect_Click();
            return true;
        }
        case 'L':
            comm.connection.EchoMode = n != 0;
            return true;
        case 'M':
            if (n == 0 && (fk.XmitMode & 2))
                fk.XmitMode = std::max(fk.XmitMode - 2, 0);
            else if (n == 1 && !(fk.XmitMode & 2))
                fk.XmitMode += 2;
            fk.UpdateModifyAllKey();
            return true;
        case 'P':
            // The Caps Lock key: the program's own caps-lock mode; the
            // desktop's keyboard state is left alone.
            if (n == 0 || n == 1)
                app_.settings.CapsLockMode = n == 1;
            return true;
        case 'R':
            if (n == 0 || n == 1)
                comm.RemoteMode = n == 1;
            fk.UpdateRemoteModeKey();
            return true;
        default:
            return false;
        }
    });
    return 0;
}

std::string HostStream::EscTraceFilePath() const
{
    return app_.shell.ProgramPath("temp/mvesc.txt");
}

int HostStream::EscTermStraps(const std::string& NewEscSeq, int i)
{
    FunctionKeys& fk = app_.fkeys;
    ForEachParameter(NewEscSeq, i, [&](char c, long long n) {
        bool* strap = nullptr;
        switch (Upper(c)) {
        case 'A': strap = &app_.keyboard.StrapA; break;
        case 'B': strap = &StrapB; break;
        case 'C': strap = &StrapC; break;
        case 'G': strap = &fk.StrapG; break;
        case 'H': strap = &fk.StrapH; break;
        case 'N': strap = &EscLogStrap; break;
        case 'D':
            if (n == 0 || n == 1)
                fk.StrapD = n == 0;
            return true;
        default:
            return false;
        }
        if (n == 0 || n == 1)
            *strap = n == 1;
        if (Upper(c) == 'N')
            SwitchEscTrace();
        return true;
    });
    return 0;
}

void HostStream::SwitchEscTrace()
{
    Shell& shell = app_.shell;
    const std::string path = EscTraceFilePath();
    if (EscLogStrap) {
        // An open trace is never unlinked under itself: the second request
        // fails to open the file again and the trace goes on in it.
        if (!shell.FileNumberOpen(EscTraceFileNumber))
            std::remove(path.c_str());
        shell.MakeProgramFolders();
        if (int err = shell.OpenFileNumber(EscTraceFileNumber, path, FileMode::Output); err != 0)
            shell.ReportError("PollingCommBuffer", err, path);
    } else {
        shell.CloseFileNumber(EscTraceFileNumber);
        app_.output.PrintTermFile(path, EscTraceFileNumber);
    }
}

int HostStream::EscTermConfig(const std::string& NewEscSeq, int i)
{
    std::string number;
    const int last = std::min(i, static_cast<int>(NewEscSeq.size()));
    for (int pos = 4; pos <= last; ++pos) {
        const char c = NewEscSeq[static_cast<size_t>(pos - 1)];
        if (c >= '0' && c <= '9') {
            number += c;
        } else if (c == 'C' || c == 'c') {
            const long long n = config_params::NumberValue(number);
            if (n == 0 || n == 1)
                app_.fkeys.XmitCursorAddress = n == 1;
        } else if (c != ' ') {
            return -2;
        }
    }
    return 0;
}

int HostStream::EscPrintOptions(const std::string& NewEscSeq, int i)
{
    Output& out = app_.output;
    ForEachParameter(NewEscSeq, i, [&](char c, long long n) {
        switch (Upper(c)) {
        case 'F':
            app_.settings.PrintFontHeight = static_cast<int>(std::clamp(n, 4LL, 24LL));
            return true;
        case 'H':
            if (n == 0 || n == 1)
                out.PrintHeaderFlag = n == 1;
            return true;
        case 'N':
            out.PrintCopies = static_cast<int>(std::clamp(n, 1LL, 99LL));
            return true;
        default:
            return false;
        }
    });
    return 0;
}

} // namespace mv
