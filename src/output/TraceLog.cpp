// The communications trace: temp/mvdebug.txt, written as file 3.
#include "output/Output.h"
#include "platform/Platform.h"
#include "shell/Shell.h"
#include "display/Rendering.h"

#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unistd.h>

namespace mv {

std::string Output::TraceFilePath() const
{
    return links_.shell->Files().ProgramPath("temp/mvdebug.txt");
}

std::string Output::TraceElapsedText(double Elapsed)
{
    // Whole milliseconds (halves to even), then seconds printed with up to 15
    // significant digits, no trailing zeros and no zero before the point.
    double msd = std::nearbyint(Elapsed * 1000.0);
    msd = std::max(-2147483648.0, std::min(2147483647.0, msd));
    const int32_t ms = static_cast<int32_t>(msd);
    const double s = ms / 1000.0;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, s, std::chars_format::general, 15);
    std::string text(buf, res.ptr);
    std::string sign = " ";
    if (!text.empty() && text[0] == '-') {
        sign = "-";
        text.erase(0, 1);
    }
    if (text.size() > 1 && text[0] == '0' && text[1] == '.')
        text.erase(0, 1);
    return sign + text;
}

std::vector<std::string> Output::TraceEntryLines(double Elapsed, const std::string& Label,
                                                 const std::string& Data)
{
    std::vector<std::string> lines;
    if (Label.empty() || Data.empty())
        return lines;
    std::string entry = (TraceElapsedText(Elapsed) + std::string(10, ' ')).substr(0, 10);
    std::string label = Label.size() > 13 ? Label.substr(Label.size() - 13) : Label;
    label += ' ';
    entry += std::string(14 - label.size(), ' ') + label;
    entry.reserve(entry.size() + Data.size());
    char code[4];
    for (unsigned char c : Data) {
        if (c < 32 || c > 126) {
            entry += '\'';
            const auto end = std::to_chars(code, code + sizeof code, static_cast<unsigned>(c)).ptr;
            entry.append(code, end);
        } else {
            entry += static_cast<char>(c);
        }
    }
    // The first line holds 74 characters of the entry; each further line an
    // indent of 24 blanks and the next 50, so that no line reaches 75. The
    // entry is cut in one walk along it.
    constexpr std::size_t kFirst = 74, kIndent = 24, kMore = kFirst - kIndent;
    if (entry.size() <= kFirst) {
        lines.push_back(std::move(entry));
        return lines;
    }
    lines.reserve(2 + (entry.size() - kFirst) / kMore);
    lines.push_back(entry.substr(0, kFirst));
    std::size_t at = kFirst;
    while (entry.size() - at > kMore) {
        std::string line(kIndent, ' ');
        line.append(entry, at, kMore);
        lines.push_back(std::move(line));
        at += kMore;
    }
    std::string last(kIndent, ' ');
    last.append(entry, at, std::string::npos);
    lines.push_back(std::move(last));
    return lines;
}

void Output::TraceLogLine(const std::string& Label, const std::string& Data)
{
    const double elapsed = platform_.MonotonicSeconds() - traceStartTime_;
    for (const std::string& line : TraceEntryLines(elapsed, Label, Data))
        if (links_.shell->Files().MVFileWrite(line, TraceFileNumber) != 0)
            return;
}

void Output::DebugLogMode()
{
    Shell& shell = *links_.shell;
    const std::string path = TraceFilePath();
    if (traceMode_) {
        shell.Files().CloseFileNumber(TraceFileNumber);
        ::unlink(path.c_str());
        shell.Files().MakeProgramFolders();
        // The trace records everything typed at a host prompt, passwords
        // included: the file is created afresh, readable by its owner only.
        int err = shell.Files().OpenFileNumber(TraceFileNumber, path, FileMode::OutputNew, 0600);
        if (err != 0) {
            shell.Errors().NoteLastError(ErrorReports::ErrnoDescription(errno), "DebugLogMode");
            shell.Errors().ReportError("DebugLogMode", err, path);
        }
        static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const QDateTime now = QDateTime::currentDateTime();
        const QDate d = now.date();
        const QTime t = now.time();
        int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        char when[64];
        std::snprintf(when, sizeof when, "%s %d %d %02d:%02d %s", kMonths[d.month() - 1], d.day(),
                      d.year(), hour12, t.minute(), t.hour() < 12 ? "AM" : "PM");
        const std::string header[] = {
            when,
            std::string(74, '='),
            " ",
            "Morvex-V3.1 Communications Log File",
            " ",
            "All data received or transmitted while in trace mode is logged in this file. ",
            "Non-printable characters are marked with a leading apostrophe and their",
            "decimal equivalent. A carriage return, for example, is written as '13.",
            " ",
            std::string(75, '='),
        };
        for (const std::string& line : header)
            if (shell.Files().MVFileWrite(line, TraceFileNumber) != 0)
                break;
        SetTraceIndicator(true);
    } else {
        shell.Files().MVFileWrite(std::string(75, '='), TraceFileNumber);
        shell.Files().CloseFileNumber(TraceFileNumber);
        SetTraceIndicator(false);
        platform_.openFile(path);
    }
}

// The connection-status panel's text is red while the trace runs, and
// after it the colour of the control-character mode in force; the menu item
// carries a check mark while it runs.
void Output::SetTraceIndicator(bool on)
{
    links_.picture->ShowTraceRunning(on);
    links_.shell->SetDebugModeChecked(on);
    links_.shell->Window().MenusChanged();
    Windows().TraceIndicatorChanged(on);
}

void Output::UpdateDebugMode_Click()
{
    if (!links_.shell->UpdateDebugModeChecked()) StartTrace(platform_.MonotonicSeconds());
    else StopTrace();
}

} // namespace mv
