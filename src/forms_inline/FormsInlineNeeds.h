#pragma once
// What the forms drawn in the terminal window use of the rest of the
// program: each interface names one thing offered, with only the operations
// this folder calls. The providers implement them by inheritance; the
// application object hands them over once everything is made.

#include "output/TraceLog.h"
#include "shell/StepFailure.h"

#include <array>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

class QImage;

namespace mv {

class Comm;
class DisplayMemory;
class Edit;
class FormCapture;
class FunctionKeys;
class Keyboard;
class Rendering;
class ReplyGate;
class Settings;

class Transport;
struct ControlRect;
struct ScrollBarState;
struct TerminalLayout;

namespace inline_needs {

// The program folder: paths under it and its folders made (the shell).
class ProgramFiles {
public:
    virtual std::string ProgramPath(const std::string& relative) const = 0;
    virtual void MakeProgramFolders() = 0;

protected:
    ~ProgramFiles() = default;
};

// Errors of the mode's steps reported as the program reports them (the shell).
class ErrorReports {
public:
    virtual void ReportException(const std::string& ProcName, std::exception_ptr error,
                                 const std::string& Detail = {}) = 0;
    virtual bool RunStep(const char* name, const std::function<void()>& step,
                         StepFailure failure = StepFailure::Reported) = 0;

protected:
    ~ErrorReports() = default;
};

// The main window's system menu while the mode is entered or left (the shell).
class SystemMenu {
public:
    virtual void AdjustSystemMenu(int Action) = 0;

protected:
    ~SystemMenu() = default;
};

// The trace the echo options are written to (the output).
using TraceLog = ::mv::TraceLog;

} // namespace inline_needs

} // namespace mv
