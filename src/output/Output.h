#pragma once
// Printing, logging, record mode and file dialogs.

#include <functional>
#include <string>
#include <vector>

namespace mv {

class App;

class Output {
public:
    explicit Output(App& app) : app_(app) {}

    // ---- Communications trace (temp/mvdebug.txt, file 3; TraceLog.cpp) -------
    bool TraceMode = false;         // the trace is on; writers test it before TraceLogLine
    double TraceStartTime = 0;      // app.platform.MonotonicSeconds() when the trace was switched on
    static constexpr int TraceFileNumber = 3;
    // Writes one entry (elapsed seconds, label, data with non-printable bytes
    // as an apostrophe and their code); nothing when label or data is empty.
    void TraceLogLine(const std::string& Label, const std::string& Data);
    // Starts a new trace when TraceMode is set, else ends it and opens the file.
    void DebugLogMode();
    // The "&Debug Trace" menu command: starts the trace (TraceStartTime taken
    // now) when its item has no check mark, else stops it.
    void UpdateDebugMode_Click();
    std::string TraceFilePath() const;
    // The trace indicator (status panel colour, menu check mark), set by the main window.
    std::function<void(bool on)> ShowTraceIndicator;
    // Sets the indicator's model (panel colour, menu check) and tells the window.
    void SetTraceIndicator(bool on);
    // The trace's entry lines, as TraceLogLine writes them (for tests and tools).
    static std::vector<std::string> TraceEntryLines(double Elapsed, const std::string& Label,
                                                    const std::string& Data);
    static std::string TraceElapsedText(double Elapsed);

    // ---- Log to file (spool file temp/mvlog.txt) -----------------------------
    int LogState = 0;                  // 0 off, 1 log bottom, 2 log top
    void TurnOnLogging(int LogType);   // 1 bottom, other top
    void TurnOffLogging(int LogType);  // writes the cursor line for bottom, closes, prints
    void SwitchLogType(int LogType);
    // Writes one logged line (ended by CR LF) to the open spool file.
    void WriteLogLine(const std::string& text);

    // ---- Record mode (captures temp/mvprnt.txt and temp/mvrec.txt) -----------
    int RecordModeState = 0;     // 0 off, 1 on (waiting for the operator's CR), 2 on, keyboard locked
    int RecordDestinations = 2;  // bits: 1 display, 2 printer capture, 4 disk capture
    int RecordTerminator = 0;    // character code 1..127 that ends a host record, 0 none
    void TurnOnRecordMode();
    void TurnOffRecordMode();
    void SaveRecordFile();
    // Writes one capture line (ended by CR LF) to the disk (bit 4) then the
    // printer capture (bit 2), as RecordDestinations asks.
    void WriteRecordLine(const std::string& line);
    // Asks for the file to save the disk capture in; "" = cancelled. The
    // windowed program installs its file dialog; headless it cancels.
    std::function<std::string()> chooseRecordFile = [] { return std::string(); };
    // Asks whether an existing file may be replaced.
    std::function<bool(const std::string& path)> confirmReplace = [](const std::string&) { return false; };

    // ---- Printing (requests; the printing itself comes with its own issue) ----
    std::string PrinterStatus = "S";  // "S" completed, "F" failed, "U" other end
    std::string PrintFileName;        // file the Print command prints, "" none
    bool PrintMemoryFlag = true;      // the Print command prints display memory
    // (PrintFontHeight, the printer font size, is held by app.settings.)
    bool PrintHeaderFlag = false;
    int PrintCopies = 1;
    void PrintTermFile(const std::string& FileName, int FileNumber);
    void PrintTerminalMemory(bool flag);
    void PrintRecordModeFile(const std::string& FileName, int FileNumber);
    // What was asked of the printer, in order ("file <path>", "memory <flag>").
    std::vector<std::string> PrintRequests;

    // ---- Files of logging and record mode (numbered files of app.shell) -------
    static constexpr int LogFileNumber = 6;
    static constexpr int PrinterCaptureNumber = 9;
    static constexpr int DiskCaptureNumber = 10;
    std::string LogFilePath() const;          // temp/mvlog.txt
    std::string PrinterCapturePath() const;   // temp/mvprnt.txt
    std::string DiskCapturePath() const;      // temp/mvrec.txt

private:
    App& app_;
};

} // namespace mv
