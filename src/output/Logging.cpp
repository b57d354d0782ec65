// Log to file: the spool file temp/mvlog.txt (file 6), the logging state and
// the captions of the log keys (key set 2, f3 and f4).

#include "output/Output.h"
#include "display/DisplayMemory.h"
#include "shell/Shell.h"
#include "keyboard/FunctionKeys.h"

#include <cstdio>

namespace mv {

namespace {
constexpr int LogKeySet = 2;
constexpr int BottomKey = 2;  // f3
constexpr int TopKey = 3;     // f4

// The text of the row under the cursor, the ring wrapped where needed.
std::string CursorLineText(DisplayMemory& m)
{
    int row = m.TopRow() + m.CurRow();
    if (row > m.MaxRow())
        row -= m.MaxRow() + 1;
    if (row < 0 || row >= static_cast<int>(m.TextBuf1().size()))
        return std::string();
    return m.TextBuf1()[static_cast<size_t>(row)];
}
} // namespace

std::string Output::LogFilePath() const { return links_.shell->Files().ProgramPath("temp/mvlog.txt"); }
std::string Output::PrinterCapturePath() const { return links_.shell->Files().ProgramPath("temp/mvprnt.txt"); }
std::string Output::DiskCapturePath() const { return links_.shell->Files().ProgramPath("temp/mvrec.txt"); }

void Output::TurnOnLogging(int LogType)
{
    Shell& shell = *links_.shell;
    const std::string path = LogFilePath();
    shell.Files().CloseFileNumber(LogFileNumber);
    std::remove(path.c_str());
    shell.Files().MakeProgramFolders();
    if (int err = shell.Files().OpenFileNumber(LogFileNumber, path, FileMode::Output, 0600); err != 0) {
        shell.Errors().ReportError("TurnOnLogging", err, path);
        return;  // logging stays as it was
    }
    logLinesLost_ = 0;
    if (LogType == 1) {
        logState_ = 1;
        links_.keyLabels->SetCaption(2, LogKeySet, BottomKey, " Bottom*");
    } else {
        logState_ = 2;
        links_.keyLabels->SetCaption(2, LogKeySet, TopKey, "  Top *");
    }
}

void Output::TurnOffLogging(int LogType)
{
    logState_ = 0;
    if (LogType != 1) {
        links_.keyLabels->SetCaption(2, LogKeySet, TopKey, "  Top");
    } else {
        WriteLogLine(CursorLineText(*links_.mem));
        links_.keyLabels->SetCaption(2, LogKeySet, BottomKey, " Bottom");
    }
    // Lines lost at the end are marked too, when there is room for it now.
    if (logLinesLost_ > 0 && links_.shell->Files().FileNumberOpen(LogFileNumber))
        MarkLogGap();
    links_.shell->Files().CloseFileNumber(LogFileNumber);
    PrintTermFile(LogFilePath(), LogFileNumber);
}

void Output::SwitchLogType(int LogType)
{
    if (LogType == 1) {
        logState_ = 1;
        links_.keyLabels->SetCaption(2, LogKeySet, BottomKey, " Bottom*");
        links_.keyLabels->SetCaption(2, LogKeySet, TopKey, "  Top");
    } else {
        logState_ = 2;
        WriteLogLine(CursorLineText(*links_.mem));
        links_.keyLabels->SetCaption(2, LogKeySet, BottomKey, " Bottom");
        links_.keyLabels->SetCaption(2, LogKeySet, TopKey, "  Top*");
    }
}

void Output::WriteLogLine(const std::string& text)
{
    ProgramFiles& files = links_.shell->Files();
    if (!files.FileNumberOpen(LogFileNumber))
        return;
    // A failed write leaves the file with whole lines (MVFileWrite reports
    // the first); once writes go in again, a line of its own says how many
    // lines are missing there, before the next one.
    if (logLinesLost_ > 0 && !MarkLogGap()) {
        ++logLinesLost_;
        return;
    }
    if (int err = files.MVFileWrite(text, LogFileNumber); err != 0) {
        ++logLinesLost_;
        logLossError_ = err;
    }
}

std::string Output::FileErrorText(int err) const
{
    std::string message;
    if (!links_.shell->Errors().ErrorMessage(err, message))
        message = "error " + std::to_string(err);
    return message;
}

bool Output::MarkLogGap()
{
    const std::string mark = "*** " + std::to_string(logLinesLost_) + (logLinesLost_ == 1 ? " line" : " lines") +
                             " not logged: " + FileErrorText(logLossError_) + " ***";
    if (links_.shell->Files().MVFileWrite(mark, LogFileNumber) != 0)
        return false;
    logLinesLost_ = 0;
    return true;
}

} // namespace mv
