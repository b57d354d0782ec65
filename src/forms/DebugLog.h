#pragma once
// The forms debug log (temp/pxdebug.txt, file 15): enter, exit and status
// lines indented by call depth, and the switches that decide which lines the
// forms window's procedures write. Callers test the switches before they
// build a message; WriteToDebugFile itself only writes while the file is open.
//
// The log is readable by its owner only. Callers write the length of host
// lines, replies and entry values, never their text. A window load's log
// stops growing at MaxLogBytes.

#include <cstdint>
#include <string>
#include "forms/ScriptText.h"

namespace mv {
class Shell;
class Platform;
}

namespace mv::forms {

class FormsDebugLog {
public:
    FormsDebugLog(Shell& shell, Platform& platform) : shell_(shell), platform_(platform) {}

    static constexpr int DebugFileNumber = 15;
    static constexpr std::int64_t MaxLogBytes = 16 * 1024 * 1024;

    bool DebugActive() const { return debugActive_; }
    void SetDebugActive(bool v) { debugActive_ = v; }
    bool DebugFileOpen() const { return debugFileOpen_; }
    void SetDebugFileOpen(bool v) { debugFileOpen_ = v; }
    bool DebugToFile() const { return debugToFile_; }
    void SetDebugToFile(bool v) { debugToFile_ = v; }
    bool DebugToWindow() const { return debugToWindow_; }
    void SetDebugToWindow(bool v) { debugToWindow_ = v; }
    bool DebugRoutines() const { return debugRoutines_; }
    void SetDebugRoutines(bool v) { debugRoutines_ = v; }
    bool DebugBitmaps() const { return debugBitmaps_; }
    void SetDebugBitmaps(bool v) { debugBitmaps_ = v; }
    bool DebugKeyboard() const { return debugKeyboard_; }
    void SetDebugKeyboard(bool v) { debugKeyboard_ = v; }
    bool DebugErrors() const { return debugErrors_; }
    void SetDebugErrors(bool v) { debugErrors_ = v; }
    bool DebugDownloads() const { return debugDownloads_; }
    void SetDebugDownloads(bool v) { debugDownloads_ = v; }

    // Never negative; kept for the life of the process.
    int DebugIndent() const { return debugIndent_; }
    void SetDebugIndent(int v) { debugIndent_ = v; }

    // The log's path (temp/pxdebug.txt under the program folder).
    std::string LogPath() const;

    // The window's load step: all switches cleared, the log started afresh;
    // with the file open, routine and bitmap lines are on.
    void StartForWindowLoad();
    // The window's unload step: the file is closed and logging stops.
    void StopForWindowUnload();
    // Closes file 15, deletes the log and opens it anew (owner-only); sets
    // DebugFileOpen from the outcome.
    bool RestartFile();
    void CloseFile();

    // Types "enter", "exit", "status", "error" (any case, blanks trimmed).
    void WriteToDebugFile(std::string DebugMsgType, std::string debugmsg);

    // Waits the given seconds while window events run.
    void MVPause(double seconds);

    // Bytes written to the file since it was opened.
    std::int64_t BytesWritten() const { return bytesWritten_; }

    Shell& shell() { return shell_; }
    Platform& platform() { return platform_; }

private:
    bool debugActive_ = false;
    bool debugFileOpen_ = false;
    bool debugToFile_ = false;
    bool debugToWindow_ = false;
    bool debugRoutines_ = false;
    bool debugBitmaps_ = false;
    bool debugKeyboard_ = false;
    bool debugErrors_ = false;
    bool debugDownloads_ = false;
    int debugIndent_ = 0;
    Shell& shell_;
    Platform& platform_;
    std::int64_t bytesWritten_ = 0;
};

// TrimBlanks: see forms/ScriptText.h.
// Upper-cased (ASCII letters; bytes above 127 stay as they are).
std::string Upper(const std::string& s);
// Upper(s) == upper, without making the upper-cased copy.
bool SameUpper(const std::string& s, const std::string& upper);

} // namespace mv::forms
