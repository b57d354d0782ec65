#pragma once
// The error reports: the program's error numbers and their messages, the
// error window and the errors waiting for it, the steps of the program's own
// work whose failures are reported once while they last, and the faults.
// One of the shell's components; the rest of the program is handed it on
// its own.

#include "output/TraceLog.h"
#include "host/StepFailure.h"

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace mv {

class Platform;
class ProgramFiles;

namespace forms {
class FormsDebugLog;
}

class ErrorReports {
public:
    ErrorReports(Platform& platform, const ProgramFiles& files);
    // The trace that failures and faults are written to, and the forms
    // debug log that faults go to as well.
    void Connect(TraceLog& trace, forms::FormsDebugLog& formsLog)
    {
        trace_ = &trace;
        formsLog_ = &formsLog;
    }

    const std::string& LastErrorDescription() const { return lastErrorDescription_; }
    const std::string& LastErrorSource() const { return lastErrorSource_; }
    // A failure reported with its own text and source.
    void NoteLastError(std::string description, std::string source)
    {
        lastErrorDescription_ = std::move(description);
        lastErrorSource_ = std::move(source);
    }
    // The program's error number of an exception, and its text in Description
    // (out of memory 7, a system error by its errno, a range error 9, an
    // overflow 6; anything else 51, which has no fixed message).
    static int ExceptionErrorNumber(std::exception_ptr error, std::string& Description);
    // Stores the exception's text in LastErrorDescription and LastErrorSource
    // and reports its number under ProcName.
    void ReportException(const std::string& ProcName, std::exception_ptr error,
                         const std::string& Detail = {});
    // Runs one step of the program's own work (a tick's poll, a step of a
    // window's release, of the exit): an exception it throws ends that step
    // only. Its failure is written to the trace and, unless TraceOnly, reported
    // as errors are, once while it lasts: a step that fails again on every
    // tick is reported the first time, and again once it has run through and
    // then failed anew. True when the step ran through.
    using StepFailure = mv::StepFailure;
    bool RunStep(const char* name, const std::function<void()>& step,
                 StepFailure failure = StepFailure::Reported);
    // A state the program must never reach (Platform::ReportFault): written
    // to the trace and to the forms debug log while they are on, and to
    // standard error. The program's start points the fault sink here.
    void ReportProgramFault(const std::string& what);
    // The font file that could not be registered at start-up (error 5998).
    const std::string& MissingFontFile() const { return missingFontFile_; }
    void NoteMissingFontFile(std::string path) { missingFontFile_ = std::move(path); }
    // Where the missing fonts' message sends the reader (the program's
    // documentation, as the shell found it).
    void NoteDocumentationAddress(std::string address) { documentationAddress_ = std::move(address); }
    // The error window's state while it is shown; it is unloaded when closed.
    struct ErrorFormState {
        std::string Caption;
        std::string MsgLabel;
        std::string NumLabel;
        int Repeats = 0;  // the same error reported again while it is up
    };
    // Shows the message for ErrNumber in the modal error window "Morvex Error".
    // One window is up at a time and the reporter does not wait for it: the
    // same error reported again while it is up is counted in it, another one
    // waits (counted the same way) and is shown when the window has been
    // closed. May change its arguments (numbers that clear the line empty
    // ProcName and Detail and set ErrNumber to 0; a number without a message
    // takes LastErrorSource as its detail).
    void ReportError(std::string& ProcName, int& ErrNumber, std::string& Detail);
    void ReportError(const std::string& ProcName, int ErrNumber, const std::string& Detail);
    bool ErrorWindowUp() const { return errorWindowUp_; }
    // Lets events run until no error window is up (and none waits): for the
    // ways out of the program, so that the last errors are read first.
    void WaitForErrorWindow();
    // Set when the program ends on a termination signal (SIGTERM, SIGHUP, SIGINT):
    // errors are then written to standard error and the system log, and no
    // window is shown or waited for.
    bool ReportToConsole() const { return reportToConsole_; }
    void ReportErrorsToConsole() { reportToConsole_ = true; }
    // The text an error is written as on standard error and in the system log.
    static std::string ConsoleErrorText(const std::string& Caption, const std::string& Message,
                                        const std::string& Line);
    // The fixed message of a number ("" and false when the table has none).
    bool ErrorMessage(int ErrNumber, std::string& Message) const;
    static bool ErrorClearsLine(int ErrNumber);
    static std::string ErrorReportLine(int ErrNumber, const std::string& ProcName,
                                       const std::string& Detail);
    // Operating-system errors as the program's error numbers (53 file not
    // found, 76 path not found, 70 permission denied, 61 disk full ...).
    // path lets ENOENT tell a missing file from a missing folder.
    static int ErrorNumberFromErrno(int err, const std::string& path = {});
    static int ErrorNumberFromFileError(int qFileDeviceError, int err, const std::string& path = {});
    static std::string ErrnoDescription(int err);
    // Runs one step of a load sequence: a failure is reported under ProcName
    // (7 for lack of memory, 57 for any other, its text kept in
    // LastErrorDescription) and the sequence goes on.
    void RunReportedStep(const std::string& ProcName, const std::function<void()>& action);

private:
    // RunStep's steps whose last run failed.
    std::set<std::string, std::less<>> failingSteps_;
    // The error window: the one up, and the other errors waiting for it.
    void ShowErrorWindow(const ErrorFormState& form);
    void ErrorWindowClosed();
    bool errorWindowUp_ = false;
    std::deque<ErrorFormState> waitingErrors_;
    // Lives as long as the shell: a window closed after that calls nothing.
    std::shared_ptr<int> errorWindowToken_ = std::make_shared<int>(0);
    ErrorFormState errorForm_;     // the error window's state while it is shown
    std::string missingFontFile_;
    std::string documentationAddress_;
    std::string lastErrorDescription_;
    std::string lastErrorSource_;
    bool reportToConsole_ = false;
    Platform& platform_;
    const ProgramFiles& files_;
    TraceLog* trace_ = nullptr;
    forms::FormsDebugLog* formsLog_ = nullptr;
};

} // namespace mv
