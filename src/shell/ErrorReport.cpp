// The central error reporter and its message table.
#include "shell/ErrorReports.h"

#include "output/TraceLog.h"
#include "shell/ProgramFiles.h"

#include "forms/DebugLog.h"
#include "platform/Platform.h"

#include <QFileDevice>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <system_error>
#include <sys/stat.h>
#include <syslog.h>

namespace mv {

// The trace and the forms log are not passed in here. Both must point at live objects before
// RunStep meets a failure or ReportProgramFault is called.
ErrorReports::ErrorReports(Platform& platform, const ProgramFiles& files) : platform_(platform), files_(files) {}

namespace {

// message points at a string literal, so entries own nothing and their texts live as long as the
// program.
struct ErrorEntry {
    int number;
    const char* message;
};

// ErrorMessage searches from the top and takes the first match, so a duplicate number further down
// would never be seen. 5998 is absent because its text is put together at run time. 51, the number
// for an unclassified exception, is absent too, which makes ReportError show the exception's own
// description.
constexpr ErrorEntry kErrorMessageTable[] = {
    {6, "Overflow error."},
    {7, "Out of memory."},
    {9, "Subscript out of range."},
    {11, "Cannot divide by zero."},
    {14, "Out of string space."},
    {28, "Out of stack space."},
    {52, "Bad file number."},
    {53, "File not found."},
    {54, "File cannot be used in current mode."},
    {55, "File already open."},
    {57, "Device I/O Error."},
    {58, "File already exists."},
    {59, "Bad file record length."},
    {61, "Disk is full."},
    {62, "Attempt to read past the end of the file."},
    {63, "Bad file record number."},
    {64, "Bad file name or number."},
    {67, "Attempting to open too many files."},
    {68, "Device is not available."},
    {70, "Cannot open file; permission denied."},
    {71, "Disk is not ready."},
    {74, "Cannot rename with different drive."},
    {75, "Cannot access path or file."},
    {76, "Path not found."},
    {460, "Clipboard format is invalid."},
    {482, "Printer error."},
    {520, "Cannot empty the clipboard."},
    {521, "Cannot open the clipboard."},
    {5995, "The configuration file name is too long.  The name, including the path designation "
           "cannot be longer than 60 characters."},
    {5996, "Morvex.ini file is corrupted.  Please re-install Morvex."},
    {5997, "Morvex.ini file was not found.  Please re-install Morvex."},
    {5999, "Too many Marbolite objects defined."},
    {8000, "Operation not valid while the port is opened."},
    {8001, "Time out value must be greater than zero."},
    {8002, "Invalid port number."},
    {8003, "Property available only at run time."},
    {8004, "Property is read-only at run time."},
    {8005, "Port already open."},
    {8006, "The device identifier is invalid or upsupported."},
    {8007, "The device baud rate is unsupported."},
    {8008, "The specified byte size is invalid."},
    {8010, "The hardware is not available.  It is locked by another device."},
    {8011, "The function cannot allocate the queues."},
    {8012, "The device is not open."},
    {8013, "The device is already open."},
    {8014, "Could not enable comm notification."},
    {8015, "Could not set comm state."},
    {8016, "Could not set comm event mask."},
    {8018, "Operation valid only when the port is open."},
    {8019, "Device busy."},
    {8020, "Error reading comm device."},
    {8021, "Internal error retrieving device control block for port."},
};

// Lets ErrorNumberFromErrno tell a missing file from a missing folder. For "/data/a.txt" it checks
// "/data".
bool parentFolderExists(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return true;  // relative to the working folder, which exists
    // For "/a.txt" the slash is at 0 and substr would give an empty name, so the root is named
    // outright.
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st{};
    // stat follows symbolic links, so a link to a folder counts as a folder. A stat that fails for
    // whatever reason counts as no folder.
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// Returns false and empties Message for a number without a text; the caller then has to find its
// own wording.
bool ErrorReports::ErrorMessage(int ErrNumber, std::string& Message) const
{
    // Handled before the table because the text names the current folders. An unset documentation
    // address or font file is replaced by general words, so the sentence stays complete.
    if (ErrNumber == 5998) {
        const std::string fonts = files_.ProgramPath("fonts");
        Message = "Morvex fonts are not installed.  Please see loading instructions at " +
                  (documentationAddress_.empty() ? std::string("the README file of Morvex")
                                                : documentationAddress_) +
                  ". The font file " +
                  (missingFontFile_.empty() ? std::string("of the terminal") : missingFontFile_) +
                  " could not be loaded. The program folder is " + files_.ProgramFolder() +
                  "; its folder " + fonts + " must hold the ten font files of Morvex.";
        return true;
    }
    for (const auto& e : kErrorMessageTable) {
        if (e.number == ErrNumber) {
            Message = e.message;
            return true;
        }
    }
    Message.clear();
    return false;
}

// 5999 lies just outside the range, so its report keeps the line with number and procedure.
bool ErrorReports::ErrorClearsLine(int ErrNumber)
{
    return ErrNumber >= 5995 && ErrNumber <= 5998;
}

// With 53, "LoadFile" and "a.txt" the result is "[  53:   LoadFile,  a.txt ]": one blank belongs
// to the bracket, the other to the number. Without a detail the comma is left out as well.
std::string ErrorReports::ErrorReportLine(int ErrNumber, const std::string& ProcName,
                                   const std::string& Detail)
{
    // A number prints with a leading blank when it is not negative.
    std::string number = (ErrNumber >= 0 ? " " : "") + std::to_string(ErrNumber);
    std::string line = "[ " + number + ":   " + ProcName;
    if (!Detail.empty())
        line += ",  " + Detail;
    return line + " ]";
}

// Changes the caller's variables: 5995 to 5998 clear all three, and a number without a text gets
// its Detail replaced. The report then goes to the console, to a new window, into a repeat count
// or into the queue.
void ErrorReports::ReportError(std::string& ProcName, int& ErrNumber, std::string& Detail)
{
    // A failure while filling or showing the window is written to the trace
    // (reporting it would report an error of the report).
    RunStep("ReportError", [&] {
        std::string message;
        if (ErrorMessage(ErrNumber, message)) {
            if (ErrorClearsLine(ErrNumber)) {
                // Clearing all three makes the test for NumLabel below fail, so that label stays
                // empty.
                ProcName.clear();
                Detail.clear();
                ErrNumber = 0;
            }
        } else {
            // ReportException stores these two just before it calls in. A caller that passes an
            // unlisted number directly gets whatever the latest exception left there.
            message = lastErrorDescription_;
            Detail = lastErrorSource_;
        }
        // The window is loaded afresh for every report (closing it unloads it),
        // so a report that clears the line shows the message alone.
        ErrorFormState form;
        form.Caption = "Morvex Error";
        form.MsgLabel = message;
        if (ErrNumber != 0 || !Detail.empty() || !ProcName.empty())
            form.NumLabel = ErrorReportLine(ErrNumber, ProcName, Detail);

        if (reportToConsole_) {
            // Nobody is there to close a window: the program is ending.
            const std::string text = ConsoleErrorText(form.Caption, form.MsgLabel, form.NumLabel);
            // The text is passed as an argument, not as the format, so a percent sign in a message
            // is printed as it stands.
            std::fprintf(stderr, "%s\n", text.c_str());
            std::fflush(stderr);
            ::syslog(LOG_ERR, "%s", text.c_str());
            return;
        }
        if (!errorWindowUp_) {
            ShowErrorWindow(form);
            return;
        }
        // One window at a time: a repeat is counted, not shown again.
        const auto same = [&form](const ErrorFormState& f) {
            return f.MsgLabel == form.MsgLabel && f.NumLabel == form.NumLabel;
        };
        // Suppose A is on display and B, B and A are reported. A's count becomes 1, and the queue
        // holds a single B whose count is also 1.
        if (same(errorForm_)) {
            ++errorForm_.Repeats;
            platform_.errorWindowRepeated(errorForm_.Repeats);
            return;
        }
        for (ErrorFormState& waiting : waitingErrors_) {
            if (same(waiting)) {
                // The platform is not told yet, since this error has no window; ShowErrorWindow
                // passes the count on when its turn comes.
                ++waiting.Repeats;
                return;
            }
        }
        waitingErrors_.push_back(form);
    }, StepFailure::TraceOnly);
}

void ErrorReports::ShowErrorWindow(const ErrorFormState& form)
{
    // Flag and form are set before the window is opened, so an error reported during the opening
    // is counted or queued instead of opening a second window.
    errorWindowUp_ = true;
    errorForm_ = form;
    // The close callback may outlive this object. It holds a weak pointer to the token, so once
    // the token is gone it does nothing and does not touch this.
    std::weak_ptr<int> alive = errorWindowToken_;
    try {
        platform_.openErrorWindow(form.Caption, form.MsgLabel, form.NumLabel, [this, alive] {
            if (!alive.expired()) ErrorWindowClosed();
        });
        // The count can come from the time in the queue or from repeats during the opening. The
        // flag is tested again because the window may already have been closed by then.
        if (errorWindowUp_ && errorForm_.Repeats > 0)
            platform_.errorWindowRepeated(errorForm_.Repeats);
    } catch (...) {
        // A window that cannot be shown counts as closed.
        if (errorWindowUp_) ErrorWindowClosed();
        // Passed on so that the RunStep around ReportError can write the failure to the trace.
        throw;
    }
}

// Also called when a window could not be shown. A second call for the same closing finds the flag
// down and returns, so it cannot take another error off the queue.
void ErrorReports::ErrorWindowClosed()
{
    if (!errorWindowUp_) return;
    errorWindowUp_ = false;
    errorForm_ = ErrorFormState{};
    if (waitingErrors_.empty()) return;
    // Copied before pop_front, which destroys the queued entry. Errors are shown in the order they
    // were first reported.
    ErrorFormState next = waitingErrors_.front();
    waitingErrors_.pop_front();
    ShowErrorWindow(next);
}

void ErrorReports::WaitForErrorWindow()
{
    // Closing a window with others waiting shows the next one and raises the flag again, so this
    // loop ends only when the queue has been worked off too.
    while (errorWindowUp_)
        platform_.WaitWithEvents(0.05);
}

// Gives, for example, "Morvex Error: File not found. [  53:   LoadFile ]". A carriage return
// followed by a line feed turns into two blanks.
std::string ErrorReports::ConsoleErrorText(const std::string& Caption, const std::string& Message,
                                    const std::string& Line)
{
    std::string text = Caption;
    text.append(": ").append(Message);
    if (!Line.empty()) text.append(" ").append(Line);
    // One line, whatever the message holds.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

void ErrorReports::ReportError(const std::string& ProcName, int ErrNumber, const std::string& Detail)
{
    // The copies keep the caller's values unchanged. They must also be modifiable variables:
    // passing the const parameters on would select this same overload again and never end.
    std::string proc = ProcName;
    std::string detail = Detail;
    ReportError(proc, ErrNumber, detail);
}

// Throws the stored exception again to sort it by type. The specific handlers stand before
// std::exception, their common base, which would otherwise catch them all.
int ErrorReports::ExceptionErrorNumber(std::exception_ptr error, std::string& Description)
{
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so null is answered as an
        // unknown error.
        if (error)
            std::rethrow_exception(error);
        Description = "Unknown error.";
        return 51;
    } catch (const std::bad_alloc&) {
        Description = "Out of memory.";
        return 7;
    } catch (const std::system_error& e) {
        Description = e.what();
        const std::error_category& cat = e.code().category();
        // Just these two categories carry errno values; the same number in another category means
        // something else. ENOSPC, for example, becomes 61, while a code of 0 falls through to 51.
        if (cat == std::generic_category() || cat == std::system_category()) {
            if (int n = ErrorNumberFromErrno(e.code().value()); n != 0)
                return n;
        }
        return 51;
    } catch (const std::out_of_range& e) {
        Description = e.what();
        return 9;
    } catch (const std::overflow_error& e) {
        Description = e.what();
        return 6;
    } catch (const std::exception& e) {
        Description = e.what();
        return 51;
    } catch (...) {
        Description = "Unknown error.";
        return 51;
    }
}

// Takes a std::runtime_error("bad header") from "LoadForm" as 51, which has no table text. The
// window then shows "bad header" and "[  51:   LoadForm,  Morvex ]", and the Detail given here is
// lost. For a number in the table the table's text is shown instead of the description.
void ErrorReports::ReportException(const std::string& ProcName, std::exception_ptr error,
                            const std::string& Detail)
{
    std::string description;
    const int number = ExceptionErrorNumber(error, description);
    lastErrorDescription_ = description;
    lastErrorSource_ = "Morvex";
    ReportError(ProcName, number, Detail);
}

// Reports every failure, also when the same step fails time after time; RunStep stays quiet about
// repeats.
void ErrorReports::RunReportedStep(const std::string& ProcName, const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        ReportException(ProcName, std::current_exception());
    }
}

// Returns whether the step ran to its end. A name stays in failingSteps_ from its first failure
// until its next success, and further failures in between are silent. For fail, fail, succeed,
// fail, the first and the last are reported.
bool ErrorReports::RunStep(const char* name, const std::function<void()>& step, StepFailure failure)
{
    try {
        step();
    } catch (...) {
        // The step is left where it failed and the work goes on without it.
        if (!failingSteps_.emplace(name).second) return false;
        // The name is already in the set at this point, so if the same step fails again while this
        // failure is being reported, it is not reported in turn.
        const std::exception_ptr error = std::current_exception();
        std::string description;
        ExceptionErrorNumber(error, description);
        if (trace_->TraceMode()) trace_->TraceLogLine("Error:", std::string(name) + ": " + description);
        // With TraceOnly the failure ends at the trace. ReportError relies on this, as it would
        // otherwise call itself about its own failure.
        if (failure == StepFailure::Reported) ReportException(name, error);
        return false;
    }
    // A success makes the step's next failure count as new. The empty test spares the usual case,
    // where nothing is failing, the search.
    if (!failingSteps_.empty()) {
        const auto it = failingSteps_.find(std::string_view(name));
        if (it != failingSteps_.end()) failingSteps_.erase(it);
    }
    return true;
}

// Opens no window. The trace and the forms log get the text only while they are switched on;
// stderr gets it in either case.
void ErrorReports::ReportProgramFault(const std::string& what)
{
    if (trace_->TraceMode()) trace_->TraceLogLine("Fault:", what);
    forms::FormsDebugLog& log = *formsLog_;
    if (log.DebugActive()) log.WriteToDebugFile("error", "Program fault: " + what);
    std::fprintf(stderr, "morvex: program fault: %s\n", what.c_str());
    std::fflush(stderr);
}

// A nonzero err never gives 0, so callers can read 0 as no error.
int ErrorReports::ErrorNumberFromErrno(int err, const std::string& path)
{
    switch (err) {
    case 0:
        return 0;
    case ENOENT:
        // ENOENT is the same for a missing file and a missing folder, so the path decides. For
        // "/data/a.txt" the result is 53 if "/data" exists and 76 if not; a bare file name gives
        // 53.
        return parentFolderExists(path) ? 53 : 76;
    case ENOTDIR:
        return 76;
    case EACCES:
    case EPERM:
    case EROFS:
        return 70;
    case EEXIST:
        return 58;
    case ENOSPC:
#ifdef EDQUOT
    // Not every system defines this code. A used-up quota and a file over the size limit are both
    // reported as a full disk.
    case EDQUOT:
#endif
    case EFBIG:
        return 61;
    case EMFILE:
    case ENFILE:
        return 67;
    case ENOMEM:
        return 7;
    case ENAMETOOLONG:
    case EINVAL:
        return 64;
    case EBADF:
        return 52;
    case ENXIO:
    case ENODEV:
        return 68;
    case EIO:
        return 57;
    // These named cases give the same result as the default, the general message for a path or
    // file that cannot be accessed.
    case EISDIR:
    case ELOOP:
    case EBUSY:
    case ETXTBSY:
    default:
        return 75;
    }
}

// err should be the errno saved right after the failed call, because later calls may overwrite it.
// It refines the read, write, open, copy, rename, remove and resource errors and is ignored for
// the others.
int ErrorReports::ErrorNumberFromFileError(int qFileDeviceError, int err, const std::string& path)
{
    switch (static_cast<QFileDevice::FileError>(qFileDeviceError)) {
    case QFileDevice::NoError:
        return 0;
    case QFileDevice::ReadError:
    case QFileDevice::WriteError:
        return err ? ErrorNumberFromErrno(err, path) : 57;
    case QFileDevice::PermissionsError:
        return 70;
    case QFileDevice::ResourceError:
        // Qt uses one code for several exhausted resources. Here ENOSPC means a full disk, and
        // anything else is taken as too many open files.
        return err == ENOSPC ? 61 : 67;
    case QFileDevice::OpenError:
    case QFileDevice::CopyError:
    case QFileDevice::RenameError:
    case QFileDevice::RemoveError:
        // With err at 0 the general 75 is used, since ErrorNumberFromErrno would turn 0 into no
        // error and hide the failure.
        return err ? ErrorNumberFromErrno(err, path) : 75;
    case QFileDevice::PositionError:
    case QFileDevice::ResizeError:
    case QFileDevice::TimeOutError:
    case QFileDevice::AbortError:
    case QFileDevice::FatalError:
    case QFileDevice::UnspecifiedError:
    default:
        return 57;
    }
}

std::string ErrorReports::ErrnoDescription(int err)
{
    // strerror may reuse its buffer at the next call; the returned string holds its own copy.
    return std::strerror(err);
}

} // namespace mv
