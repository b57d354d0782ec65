#pragma once
// Our own thin layer in place of the desktop services the terminal calls on:
// the clock, the event loop, the bell, opening files and addresses, and the
// modal windows. The windowed program installs real handlers; headless use
// (tests, tools) keeps the defaults, which record what was asked.

#include <functional>
#include <string>
#include <vector>

namespace mv {

class Platform {
public:
    Platform();

    // Seconds on a monotonic clock (never jumps, never wraps at midnight).
    double MonotonicSeconds() const;

    // Let pending events run once (QCoreApplication::processEvents when an
    // application object exists, nothing otherwise).
    void ProcessEvents();

    // Hooks. Each has a headless default.
    std::function<void()> beep;                                   // the system bell
    std::function<bool(const std::string& path)> openFile;        // open in the desktop's viewer
    std::function<bool(const std::string& url)> openUrl;          // open an address
    std::function<void(const std::string& title, const std::string& text)> messageBox;
    // The modal error window: caption, message and the report line below it
    // (empty when the message stands alone). Returns when it has been closed.
    std::function<void(const std::string& caption, const std::string& message,
                       const std::string& line)>
        errorWindow;

    // A message's lines as the desktop's widgets break them: CR LF and a lone
    // CR (how the program's messages separate their lines) become LF.
    static std::string DisplayLines(const std::string& text);

    // Waits the given seconds while pending events run (a local event loop
    // ended by a timer; with 0 or less, events run once). A re-entry point.
    void WaitWithEvents(double seconds);

    // What the headless defaults recorded.
    int beepCount = 0;
    std::vector<std::string> openedFiles;
    std::vector<std::string> openedUrls;
    std::vector<std::string> messages;
    struct ErrorWindowRecord {
        std::string caption, message, line;
    };
    std::vector<ErrorWindowRecord> errorWindows;
};

} // namespace mv
