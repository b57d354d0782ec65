// The command-line script: its work copy temp/mvscript.txt (file 11), the
// command reader and the runner that the receive poll gives one turn per
// pass. Commands that wait (IDLE, LOCL, XMIT) are timer-driven: the runner
// notes when the wait ends and holds the received text until then, while
// the event loop runs on.

#include "host/HostStream.h"
#include "platform/Platform.h"
#include "host/ControlChars.h"
#include "comm/Comm.h"
#include "display/DisplayMemory.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mv {

namespace {

// The file number the script file itself is read through (the work copy has
// its own, ScriptFileNumber).
constexpr int kScriptSourceFile = 14;

// The pieces of one line of a script file as its work copy holds them: the
// line is cut at every control character, and \ddd (three decimal digits)
// stands for the byte ddd. Empty pieces go.
template <typename Take>
void ForEachScriptPiece(const std::string& line, Take&& take)
{
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 32) {
            if (!out.empty())
                take(out);
            out.clear();
        } else if (c == '\\' && i + 3 < line.size() && std::isdigit((unsigned char)line[i + 1]) &&
                   std::isdigit((unsigned char)line[i + 2]) && std::isdigit((unsigned char)line[i + 3])) {
            int code = (line[i + 1] - '0') * 100 + (line[i + 2] - '0') * 10 + (line[i + 3] - '0');
            if (code <= 255)
                out.push_back(static_cast<char>(code));
            i += 3;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    if (!out.empty())
        take(out);
}

// A command line's keyword (trimmed, in capitals); the text after its first
// blank goes to Argument.
std::string CommandKeyword(const std::string& line, std::string& Argument)
{
    std::string keyword;
    auto blank = line.find(' ');
    if (blank == std::string::npos) {
        keyword = line;
        Argument.clear();
    } else {
        keyword = line.substr(0, blank);
        Argument = line.substr(blank + 1);
    }
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    keyword.erase(keyword.begin(), std::find_if(keyword.begin(), keyword.end(), notSpace));
    keyword.erase(std::find_if(keyword.rbegin(), keyword.rend(), notSpace).base(), keyword.end());
    for (char& c : keyword)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return keyword;
}

} // namespace

int HostDialogue::PrepareScriptFile(std::string& failedFile)
{
    host_needs::CommandScript& shell = *links_.script;
    links_.files->MakeProgramFolders();
    const int work = host_needs::CommandScript::ScriptFileNumber;
    const int source = kScriptSourceFile;
    const std::string workPath = links_.files->ProgramPath("temp/mvscript.txt");
    // The file that failed, and the system's word for why.
    auto failed = [&](const std::string& path, int err, int why) {
        failedFile = path;
        if (why != 0) failedFile += " (" + std::string(std::strerror(why)) + ")";
        return err;
    };
    links_.files->CloseFileNumber(work);
    errno = 0;
    if (int err = links_.files->OpenFileNumber(work, workPath, FileMode::Output, 0600))
        return failed(workPath, err, errno);
    if (int err = links_.files->OpenFileNumber(source, shell.ScriptFile(), FileMode::Input)) {
        links_.files->CloseFileNumber(work);
        return failed(shell.ScriptFile(), err, 0);
    }
    std::string line;
    int read = 0;
    int written = 0;
    while (written == 0 && (read = links_.files->LineInput(source, line)) == 0)
        ForEachScriptPiece(line, [&](const std::string& piece) {
            if (written == 0) {
                errno = 0;
                if ((written = links_.files->WriteFileText(work, piece + "\r\n")) != 0)
                    written = failed(workPath, written, errno);
            }
        });
    links_.files->CloseFileNumber(source);
    if (const int closed = links_.files->CloseFileNumber(work); closed != 0 && written == 0)
        written = failed(workPath, closed, 0);
    if (written != 0) return written;
    if (read == 62) return 0;
    return failed(shell.ScriptFile(), read, 0);
}

std::string HostDialogue::PeekScriptCommand(const std::string& path, std::string& Argument)
{
    // The first piece that PrepareScriptFile would write is the command that
    // ReadScriptCommand would read first; nothing is written here.
    const int source = kScriptSourceFile;
    std::string first;
    bool found = false;
    links_.files->CloseFileNumber(source);
    if (links_.files->OpenFileNumber(source, path, FileMode::Input) == 0) {
        std::string line;
        while (!found && links_.files->LineInput(source, line) == 0)
            ForEachScriptPiece(line, [&](const std::string& piece) {
                if (!found) first = piece;
                found = true;
            });
        links_.files->CloseFileNumber(source);
    }
    if (!found) {
        Argument.clear();
        return std::string();
    }
    return CommandKeyword(first, Argument);
}

std::string HostDialogue::ReadScriptCommand(std::string& Argument)
{
    host_needs::ProgramFiles& shell = *links_.files;
    const int work = host_needs::CommandScript::ScriptFileNumber;
    std::string line;
    if (shell.EndOfFile(work) || shell.LineInput(work, line) != 0) {
        Argument.clear();
        return "EXIT";
    }
    return CommandKeyword(line, Argument);
}

namespace {

// A decimal number of seconds; false when the text is not a number.
bool ParseSeconds(const std::string& text, double& value)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    const std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
    char* end = nullptr;
    value = std::strtod(trimmed.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

std::string DecimalText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.7g", value);
    return buffer;
}

std::string UpperTrimmed(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

} // namespace

void HostDialogue::RunScriptTurn()
{
    host_needs::CommandScript& shell = *links_.script;
    if (!shell.ScriptActive())
        return;
    shell.ShowSplash(true);
    shell.EnablePictureInterval(true);
    while (shell.ScriptActive()) {
        while (shell.PendingScriptCommand().empty()) {
            std::string argument;
            std::string command = ReadScriptCommand(argument);
            shell.SetScriptCommand(std::move(command), std::move(argument));
            ScriptWaitStarted = false;
            ScriptWaitSearched_ = false;
        }
        if (!shell.ScriptActive())
            return;
        if (!ExecScriptCommand())
            return;  // the command waits: tried again in the next pass
        if (!shell.ScriptActive())
            return;
        shell.ClearScriptCommand();
    }
}

std::size_t HostDialogue::FindScriptWaitText(const std::string& text)
{
    // The text waits in ReceiveBuffer while the poll interprets it line by
    // line; searching all of it at every pass would cost the square of its
    // length. Text searched before is passed over, but for the last
    // text.size() - 1 bytes before what is new, where the pattern may begin;
    // text given back at the front since the last search is searched too.
    const ReceiveQueue& received = host().input.ReceiveBuffer;
    const std::string_view waiting = received.view();
    const std::size_t overlap = text.empty() ? 0 : text.size() - 1;
    std::size_t newFrom = 0;       // where the text after the last search begins
    std::size_t returnedTo = 0;    // the end of the text given back at the front
    if (ScriptWaitSearched_) {
        const std::uint64_t fresh = received.appendedTotal() - ScriptWaitSearchedTo_;
        newFrom = fresh < waiting.size() ? waiting.size() - static_cast<std::size_t>(fresh) : 0;
        const std::uint64_t front = received.frontNumber();
        if (front < ScriptWaitSearchedFront_)
            returnedTo = static_cast<std::size_t>(
                std::min<std::uint64_t>(ScriptWaitSearchedFront_ - front, waiting.size()));
    }
    ScriptWaitSearched_ = true;
    ScriptWaitSearchedTo_ = received.appendedTotal();
    ScriptWaitSearchedFront_ = received.frontNumber();

    const std::size_t from = newFrom > overlap ? newFrom - overlap : 0;
    if (returnedTo > 0 && returnedTo + overlap < from) {
        const std::size_t at = waiting.substr(0, returnedTo + overlap).find(text);
        if (at != std::string_view::npos)
            return at;
    } else if (returnedTo > 0) {
        return waiting.find(text);
    }
    return waiting.find(text, from);
}

bool HostDialogue::ExecScriptCommand()
{
    host_needs::CommandScript& shell = *links_.script;
    host_needs::TraceLog& out = *links_.trace;
    const std::string& command = shell.PendingScriptCommand();
    const std::string& argument = shell.ScriptArgument();
    const double now = platform_.MonotonicSeconds();
    auto trace = [&](const std::string& label, const std::string& data) {
        if (out.TraceMode())
            out.TraceLogLine(label, data);
    };
    // Starts a wait of the given length; true once it is over.
    auto waited = [&](double seconds) {
        if (!ScriptWaitStarted) {
            ScriptWaitStarted = true;
            ScriptWaitUntil = now + seconds;
            host().HoldAtLeastUntil(ScriptWaitUntil);
            return false;
        }
        if (now <= ScriptWaitUntil) {
            host().HoldAtLeastUntil(ScriptWaitUntil);
            return false;
        }
        ScriptWaitStarted = false;
        ScriptWaitUntil = 0;
        return true;
    };

    if (command == "DBUG") {
        // Compared in upper case as written: "ON " or " ON" is another
        // argument and does nothing.
        std::string mode = argument;
        for (char& c : mode)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (mode == "ON") {
            out.StartTrace(now);
        } else if (mode == "OFF") {
            out.StopTrace();
        }
        return true;
    }
    if (command == "WAIT") {
        const ReceiveQueue& received = host().input.ReceiveBuffer;
        if (received.empty())
            return false;
        const std::size_t at = FindScriptWaitText(argument);
        if (at == std::string_view::npos)
            return false;
        trace("Script WAIT:", ctl::Quote + argument + ctl::Quote + " found at position " + std::to_string(at + 1) + ".");
        return true;
    }
    if (command == "IDLE") {
        double seconds = 0;
        if (!ParseSeconds(argument, seconds))
            return true;
        if (!ScriptWaitStarted)
            trace("Script IDLE:", DecimalText(seconds) + " sec");
        if (seconds > 0 && seconds < 1000)
            return waited(seconds);
        return true;
    }
    if (command == "HEAD") {
        trace("Script HEAD:", argument);
        shell.SetTerminalCaption(argument + "  | Morvex");
        return true;
    }
    if (command == "LOCL") {
        if (!ScriptWaitStarted)
            trace("Script LOCL:", argument);
        if (!waited(0.1))
            return false;
        host().input.AppendLocal(argument);
        return true;
    }
    if (command == "XMIT") {
        if (!ScriptWaitStarted) {
            if (!host().input.ReceiveBuffer.empty())
                return false;
            trace("Script XMIT:", argument);
        }
        if (!waited(0.1))
            return false;
        const std::string line = argument + ctl::CR;
        links_.linkOut->xmitchar(line, true);
        if (links_.linkOut->LocalEchoRule())
            host().input.AppendLocal(line);
        shell.SetScriptLabel("Connecting to " + shell.ScriptConnectAddress());
        return true;
    }
    if (command == "EXIT") {
        if (!host().input.ReceiveBuffer.empty())
            return false;
        trace("Script EXIT:", argument);
        links_.files->CloseFileNumber(host_needs::CommandScript::ScriptFileNumber);
        shell.EndScript();
        shell.EnablePictureInterval(false);
        if (UpperTrimmed(argument).find("PLXA") == std::string::npos)
            shell.DisplayTerminal();
        links_.mem->MarkScreenChanged();
        std::remove(links_.files->ProgramPath("temp/mvscript.txt").c_str());
        shell.ClearScriptCommand();
        return true;
    }
    return true;  // any other keyword, ADDR and DIAL included, is ignored
}

} // namespace mv
