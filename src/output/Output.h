#pragma once
// Printing, logging, record mode and file dialogs.

#include "output/TraceLog.h"
#include "comm/CommNeeds.h"
#include "display/DisplayNeeds.h"
#include "forms_inline/FormsInlineNeeds.h"
#include "host/HostNeeds.h"
#include "keyboard/KeyboardNeeds.h"
#include "output/FileList.h"
#include "output/OutputNeeds.h"
#include "output/OutputPort.h"
#include "output/PrintSurface.h"
#include "shell/ShellNeeds.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mv {

class DisplayMemory;
class Platform;
class Shell;
struct OutputTestAccess;

class Output : public display_needs::LogAndRecord,
               public host_needs::TraceLog,
               public host_needs::RecordModes,
               public host_needs::Printer {
public:
    explicit Output(Platform& platform);

    // The collaborators, handed over once the program has made them all.
    // Some state of theirs is still read as fields: the main window's
    // caption, the trace's menu check and its menus-changed call (shell),
    // the rows and the record line buffers (display memory).
    struct Links {
        Shell* shell = nullptr;
        FunctionKeys* keyLabels = nullptr;
        Settings* choices = nullptr;
        Rendering* picture = nullptr;
        DisplayMemory* mem = nullptr;
        Edit* selection = nullptr;
        Keyboard* keyboard = nullptr;
        Comm* transmit = nullptr;
        HostInput* local = nullptr;
    };
    void Connect(const Links& links) { links_ = links; }

    // ---- Resets (Output_reset.cpp) --------------------------------------------
    // The load's working state: record mode off, no terminator, printer status "S".
    void ResetWorkingState();
    // The load's record destinations (the printer), logging off, printing display memory.
    void LoadRecordDefaults();
    // The load's defaults: the printouts' header on.
    void LoadDefaults();
    // The soft reset: a running record mode ends, its captures discarded.
    void SoftReset();

    // ---- Communications trace (temp/mvdebug.txt, file 3; TraceLog.cpp) -------
    bool TraceMode() const { return traceMode_; }             // the trace is on; writers test it before TraceLogLine
    double TraceStartTime() const { return traceStartTime_; }  // the platform's MonotonicSeconds() when the trace was switched on
    static constexpr int TraceFileNumber = 3;
    // Writes one entry (elapsed seconds, label, data with non-printable bytes
    // as an apostrophe and their code); nothing when label or data is empty.
    void TraceLogLine(const std::string& Label, const std::string& Data);
    // Starts a new trace when TraceMode is set, else ends it and opens the file.
    void DebugLogMode();
    // The trace switched on (its start time given) or off, the file started
    // or ended by DebugLogMode.
    void StartTrace(double startTime)
    {
        traceStartTime_ = startTime;
        traceMode_ = true;
        DebugLogMode();
    }
    void StopTrace()
    {
        traceMode_ = false;
        DebugLogMode();
    }
    // The "&Debug Trace" menu command: starts the trace (TraceStartTime taken
    // now) when its item has no check mark, else stops it.
    void UpdateDebugMode_Click();
    std::string TraceFilePath() const;
    // Sets the indicator's model (panel colour, menu check) and tells the window.
    void SetTraceIndicator(bool on);
    // The trace's entry lines, as TraceLogLine writes them (for tests and tools).
    static std::vector<std::string> TraceEntryLines(double Elapsed, const std::string& Label,
                                                    const std::string& Data);
    static std::string TraceElapsedText(double Elapsed);

    // ---- Log to file (spool file temp/mvlog.txt) -----------------------------
    int LogState() const { return logState_; }  // 0 off, 1 log bottom, 2 log top
    void TurnOnLogging(int LogType);   // 1 bottom, other top
    void TurnOffLogging(int LogType);  // writes the cursor line for bottom, closes, prints
    void SwitchLogType(int LogType);
    // Writes one logged line (ended by CR LF) to the open spool file.
    void WriteLogLine(const std::string& text);

    // ---- Record mode (captures temp/mvprnt.txt and temp/mvrec.txt) -----------
    int RecordModeState() const { return recordModeState_; }        // 0 off, 1 on (waiting for the operator's CR), 2 on, keyboard locked
    int RecordDestinations() const { return recordDestinations_; }  // bits: 1 display, 2 printer capture, 4 disk capture
    int RecordTerminator() const { return recordTerminator_; }      // character code 1..127 that ends a host record, 0 none
    // The record destinations as the host or the device keys set them (a
    // bit switched by its key), the host's record terminator, and the state
    // in which the keyboard is locked until the record ends.
    void SetRecordDestinations(int bits) { recordDestinations_ = std::max(0, bits); }
    void ToggleRecordDestination(int bit) { SetRecordDestinations(recordDestinations_ ^ bit); }
    void SetRecordTerminator(int code) { recordTerminator_ = code; }
    void LockRecordMode() { recordModeState_ = 2; }
    void TurnOnRecordMode();
    void TurnOffRecordMode();
    void SaveRecordFile();
    // Writes one capture line (ended by CR LF) to the disk (bit 4) then the
    // printer capture (bit 2), as RecordDestinations asks.
    void WriteRecordLine(const std::string& line);
    // What a capture lost while the record ran: the error of its first
    // failed write (or of its open, notOpened), 0 while it is whole. A
    // capture stops at its first loss.
    struct CaptureLoss {
        int error = 0;
        bool notOpened = false;
    };
    const CaptureLoss& DiskCaptureLoss() const { return diskCaptureLoss_; }
    const CaptureLoss& PrinterCaptureLoss() const { return printerCaptureLoss_; }

    // ---- Printing (Printing.cpp, PrintSurface.h) ------------------------------
    // The last print: "S" printed or cancelled, "U" printer failed, "F" file failed.
    const std::string& PrinterStatus() const { return printerStatus_; }
    const std::string& PrintFileName() const { return printFileName_; }  // file the Print command prints, "" none
    bool PrintMemoryFlag() const { return printMemoryFlag_; }            // the Print command prints display memory
    // (PrintFontHeight, the printer font size, is held by the settings, and
    // the shared cancel flag DialogCancelled() too.)
    bool PrintHeaderFlag() const { return printHeaderFlag_; }
    int PrintCopies() const { return printCopies_; }  // 0 until the print dialog's OK or the host sets it
    void SetPrintHeader(bool on) { printHeaderFlag_ = on; }
    void SetPrintCopies(int copies) { printCopies_ = copies; }
    int PrintRange() const { return printRange_; }  // 1 all of display memory, 2 the window's rows, 3 the selection
    // Prints display memory: from the print dialog with its settings, else
    // (the host's request) all of it, one copy, no header.
    void PrintTerminalMemory(bool FromDialog);
    // Prints a text file with the page layout of the display printouts.
    void PrintFile(const std::string& FileName, int FileNumber);
    // PrintFile after clearing the cancel flag; the focus then goes back to the terminal.
    void PrintTermFile(const std::string& FileName, int FileNumber);
    // A copy of a finished file for a print that runs later, and its print
    // (the copy goes once it has printed; one that did not print stays with
    // the program's other temporary files).
    std::string HoldForPrint(const std::string& FileName);
    void PrintHeldFile(const std::string& HeldName, int FileNumber);
    // Prints the record capture: plain bold pages, a form feed starts a page.
    void PrintRecordModeFile(const std::string& FileName, int FileNumber);
    // How the last job ended (PrinterStatus says it to the host).
    enum class PrintOutcome { Printed, Cancelled, PrinterFailed, FileFailed };
    PrintOutcome LastPrintOutcome() const { return lastPrintOutcome_; }
    // What was asked of the printer, in order ("memory dialog|all", "file <path>", "record <path>").
    const std::vector<std::string>& PrintRequests() const { return printRequests_; }

    // Jobs run one at a time: a job asked for while another prints (a job
    // lets window events run) waits and runs when the running one ends.
    bool PrintJobRunning() const { return printJobRunning_; }
    void RunPrintJob(std::function<void()> job);
    size_t PrintJobsWaiting() const { return printQueue_.size(); }

    // The print dialog and the printer set-up (File menu).
    void Print1_Click();
    void PrinterSetup_Click();
    // The dialog boxes' limits: the number at the start of the text, kept to lo..hi.
    static std::string LimitBoxText(const std::string& text, int lo, int hi);
    // The dialog's OK: takes the settings from the boxes and prints.
    void PrintOK_Click(const std::string& copiesText, const std::string& fontText, int range, bool header);

    // Helpers of the printed page (tests and tools use them too).
    static std::string PrintDateText(int year, int month, int day);
    static std::string PrintTimeText(int hour, int minute);
    static int LinesPerPage(double height, int fontHeight, int reserved);
    // A row's text with its masked runs turned into asterisks.
    static std::string MaskRow(const std::string& text, const std::string& runs);
    // A selection's columns of one row: Left and right cuts as the selection asks.
    static std::string CutSelection(const std::string& text, bool block, bool firstRow, bool lastRow,
                                    int startCol, int endCol);

    // ---- The program's own file dialog (FileList.cpp) -------------------------
    // The dialog's model, which the dialog's window and tests work on.
    FileList& fileList() { return fileList_; }
    const FileList& fileList() const { return fileList_; }
    // Shows the dialog; true when closed with OK (FileListPath chosen).
    bool ShowFileList();

    // ---- The windows (the print dialog, the file dialog, the printer) ---------
    // Without windows the recording twin stands in; tests script it.
    RecordingOutputWindows& HeadlessWindows() { return headlessWindows_; }
    OutputPort& Windows() { return *windows_; }
    // nullptr goes back to the twin.
    void SetWindows(OutputPort* port) { windows_ = port ? port : &headlessWindows_; }
    // Takes the windows over for the rest of the program's life.
    void SetWindows(std::unique_ptr<OutputPort> port)
    {
        ownedWindows_ = std::move(port);
        SetWindows(ownedWindows_.get());
    }

    // ---- Files of logging and record mode (numbered files of the shell) -------
    static constexpr int LogFileNumber = 6;
    static constexpr int PrinterCaptureNumber = 9;
    static constexpr int DiskCaptureNumber = 10;
    std::string LogFilePath() const;          // temp/mvlog.txt
    std::string PrinterCapturePath() const;   // temp/mvprnt.txt
    std::string DiskCapturePath() const;      // temp/mvrec.txt

private:
    void PrintTerminalMemoryNow(bool FromDialog);
    void PrintFileNow(const std::string& FileName);
    PrintOutcome PrintRecordModeFileNow(const std::string& FileName);
    // Lets the window's events run between two pages of a job (the page
    // started has no line yet); true when the job was cancelled meanwhile.
    bool BetweenPages();
    void PrinterFailed(const std::string& ProcName, const PrintSurface* printer);
    std::string HoldForQueue(const std::string& path, bool move);
    // An error number's message ("Disk is full."), for the texts that say what a file lost.
    std::string FileErrorText(int err) const;
    // Writes the line that marks the log's missing lines; true when it went in.
    bool MarkLogGap();
    // The save step's word on a capture that lost lines.
    std::string RecordIncompleteText(const CaptureLoss& loss, const std::string& path) const;
    friend struct OutputTestAccess;

    bool traceMode_ = false;
    double traceStartTime_ = 0;
    int logState_ = 0;
    int logLinesLost_ = 0;  // lines not logged since the last line that went in
    int logLossError_ = 0;  // the error that lost them
    int recordModeState_ = 0;
    int recordDestinations_ = 2;
    int recordTerminator_ = 0;
    CaptureLoss diskCaptureLoss_;
    CaptureLoss printerCaptureLoss_;
    std::string printerStatus_ = "S";
    std::string printFileName_;
    bool printMemoryFlag_ = true;
    bool printHeaderFlag_ = false;
    int printCopies_ = 0;
    int printRange_ = 1;
    PrintOutcome lastPrintOutcome_ = PrintOutcome::Printed;
    std::vector<std::string> printRequests_;
    bool printJobRunning_ = false;
    FileList fileList_;
    RecordingOutputWindows headlessWindows_;

    std::deque<std::function<void()>> printQueue_;
    std::unique_ptr<OutputPort> ownedWindows_;
    OutputPort* windows_ = &headlessWindows_;
    Platform& platform_;
    Links links_;
};

} // namespace mv
