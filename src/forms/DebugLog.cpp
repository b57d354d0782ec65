/*
 * Writes an indented text trace of the forms window's work and holds two ASCII upper-casing
 * helpers. A window load clears the switches and restarts the log, WriteToDebugFile then appends
 * lines under one shell file number, and the unload closes it. The indent depth is shared by all
 * calls, so each "enter" needs its "exit". A line reaches the file only while the number is open
 * and the byte budget lasts.
 */
#include "forms/DebugLog.h"

#include "platform/Platform.h"
#include "shell/Shell.h"

#include <unistd.h>

namespace mv::forms {

std::string Upper(const std::string& s)
{
    std::string u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return u;
}

// The second argument must already be in upper case: "Ab" matches "AB", but "AB" does not match
// "ab".
bool SameUpper(const std::string& s, const std::string& upper)
{
    if (s.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[i])
            return false;
    }
    return true;
}

std::string FormsDebugLog::LogPath() const
{
    return shell_.Files().ProgramPath("temp/pxdebug.txt");
}

void FormsDebugLog::CloseFile()
{
    shell_.Files().CloseFileNumber(DebugFileNumber);
}

bool FormsDebugLog::RestartFile()
{
    CloseFile();
    // The number is closed before the file is deleted and opened again. The result of the deletion
    // is ignored, so a first run without a log is no error.
    const std::string path = LogPath();
    ::unlink(path.c_str());
    shell_.Files().MakeProgramFolders();
    // The log shows how the form was worked; it is nobody else's business.
    debugFileOpen_ = shell_.Files().OpenFileNumber(DebugFileNumber, path, FileMode::OutputNew, 0600) == 0;
    bytesWritten_ = 0;
    return debugFileOpen_;
}

void FormsDebugLog::StartForWindowLoad()
{
    // Clearing first means that a failed open leaves every switch off.
    debugActive_ = debugFileOpen_ = debugToFile_ = debugToWindow_ = false;
    debugRoutines_ = debugBitmaps_ = debugKeyboard_ = debugErrors_ = debugDownloads_ = false;
    if (RestartFile()) {
        debugActive_ = true;
        debugRoutines_ = true;
        debugBitmaps_ = true;
        debugToFile_ = true;
        debugToWindow_ = true;
    }
}

void FormsDebugLog::StopForWindowUnload()
{
    CloseFile();
    // debugFileOpen_ keeps its value here; the FileNumberOpen test in WriteToDebugFile is what
    // stops later lines.
    debugActive_ = false;
}

void FormsDebugLog::WriteToDebugFile(std::string DebugMsgType, std::string debugmsg)
{
    DebugMsgType = TrimBlanks(DebugMsgType);
    for (char& c : DebugMsgType)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    debugmsg = TrimBlanks(debugmsg);

    std::string line;
    // The depth changes even when nothing can be written, so it stays right if the file opens
    // later. At depth 4 an "enter" is written with 4 blanks and sets 6; its "exit" goes back to 4
    // first, so the two line up.
    if (DebugMsgType == "enter") {
        line = "Enter : " + debugmsg;
        line.insert(0, static_cast<size_t>(debugIndent_), ' ');
        debugIndent_ += 2;
    } else if (DebugMsgType == "exit") {
        debugIndent_ -= 2;
        // A negative depth cast to size_t would ask for a huge insert.
        if (debugIndent_ < 0)
            debugIndent_ = 0;
        line = "Exit  : " + debugmsg;
        line.insert(0, static_cast<size_t>(debugIndent_), ' ');
    } else if (DebugMsgType == "status" || DebugMsgType == "error") {
        line = "Status: " + debugmsg;
        line.insert(0, static_cast<size_t>(debugIndent_), ' ');
    } else {
        return;
    }
    if (!debugFileOpen_ || !shell_.Files().FileNumberOpen(DebugFileNumber))
        return;
    const std::int64_t size = static_cast<std::int64_t>(line.size()) + 2;
    if (bytesWritten_ + size > MaxLogBytes)
        return;  // the log of this window load is full
    // Only lines that were written count against the limit.
    if (shell_.Files().MVFileWrite(line, DebugFileNumber) == 0)
        bytesWritten_ += size;
}

void FormsDebugLog::MVPause(double seconds)
{
    // Events run during the wait and may flip the switches, so the exit line needs both the
    // earlier and the present state.
    const bool routines = debugActive_ && debugRoutines_;
    if (routines)
        WriteToDebugFile("enter", "MVPause");
    platform_.WaitWithEvents(seconds);
    if (routines && debugActive_ && debugRoutines_)
        WriteToDebugFile("exit", "MVPause");
}

} // namespace mv::forms
