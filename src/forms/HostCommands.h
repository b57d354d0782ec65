#pragma once
// The host's command lines while a form is up: NAME:VALUE sets the value of
// the objects of that name and redraws them, GOTO moves the focus, ONERROR
// shows the host's error text.

#include <functional>
#include <utility>
#include <string>

namespace mv {
class DesktopPort;
}

namespace mv::forms {

class FormsModel;
class FormScript;

inline constexpr const char* kHostErrorTitle = "Forms Mode Error";

class HostCommands {
public:
    HostCommands(FormsModel& model, FormScript& picture, DesktopPort& desktop)
        : m_(model), picture_(picture), desktop_(desktop)
    {
    }

    // The redraw engine: serves the redraw requests and moves the focus mark.
    void SetDisplayCursor(std::function<void()> displayCursor) { displayCursor_ = std::move(displayCursor); }

    // Carries out one command line (control characters already removed).
    void ExecuteHostCmd(std::string& HostCmdLine);

    // An ONERROR box is up: the forms polling holds until it is closed. A
    // further ONERROR meanwhile only beeps.
    bool ErrorBoxUp() const { return errorBoxUp_; }

    // "|" as a line break (CR LF), backslash "|" as a plain "|", a leading "|"
    // kept as it is.
    static std::string DecodeLineBreaks(const std::string& value);

private:
    std::function<void()> displayCursor_;
    void Redraw();

    FormsModel& m_;
    FormScript& picture_;
    DesktopPort& desktop_;
    bool errorBoxUp_ = false;
};

} // namespace mv::forms
