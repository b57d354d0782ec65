// Record mode: its start and end, the printer capture temp/mvprnt.txt
// (file 9) and the disk capture temp/mvrec.txt (file 10), and saving the
// disk capture under a name of the user's choice.

#include "output/Output.h"
#include "display/DisplayMemory.h"
#include "shell/Shell.h"
#include "comm/Comm.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "settings/Settings.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace mv {

namespace {
constexpr int RecordKeySet = 2;
constexpr int RecordKey = 1;  // f2
}

namespace {
// Deletes a capture file and opens it afresh for appending: 0, or the
// error of the open (reported).
int OpenCapture(Shell& files, int number, const std::string& path)
{
    files.Files().CloseFileNumber(number);
    std::remove(path.c_str());
    const int err = files.Files().OpenFileNumber(number, path, FileMode::Append, 0600);
    if (err != 0)
        files.Errors().ReportError("TurnOnRecordMode", err, path);
    return err;
}

// Writes one line to a capture that has lost nothing yet. The first write
// that fails is reported (naming the file) and ends the capture: it keeps
// the whole lines written before, with no gap in them.
void WriteCaptureLine(Shell& shell, int number, const std::string& line, Output::CaptureLoss& loss)
{
    if (loss.error != 0 || !shell.Files().FileNumberOpen(number))
        return;
    if (int err = shell.Files().MVFileWrite(line, number); err != 0)
        loss = {err, false};
}

// Closes a capture; a close that fails (data the system could not write
// after all) makes it incomplete too.
void CloseCapture(Shell& shell, int number, const std::string& path, Output::CaptureLoss& loss)
{
    const int err = shell.Files().CloseFileNumber(number);
    if (err != 0 && loss.error == 0) {
        loss = {err, false};
        shell.Errors().ReportError("TurnOffRecordMode", err, path);
    }
}
} // namespace

void Output::TurnOnRecordMode()
{
    recordModeState_ = 1;
    links_.shell->Files().MakeProgramFolders();
    links_.mem->ClearRecordLines();
    links_.keyLabels->SetCaption(2, RecordKeySet, RecordKey, "  Mode *");
    printerCaptureLoss_ = {};
    diskCaptureLoss_ = {};
    if (recordDestinations_ & 2)
        if (int err = OpenCapture(*links_.shell, PrinterCaptureNumber, PrinterCapturePath()); err != 0)
            printerCaptureLoss_ = {err, true};
    if (recordDestinations_ & 4)
        if (int err = OpenCapture(*links_.shell, DiskCaptureNumber, DiskCapturePath()); err != 0)
            diskCaptureLoss_ = {err, true};
}

void Output::WriteRecordLine(const std::string& line)
{
    Shell& shell = *links_.shell;
    if (recordDestinations_ & 4)
        WriteCaptureLine(shell, DiskCaptureNumber, line, diskCaptureLoss_);
    if (recordDestinations_ & 2)
        WriteCaptureLine(shell, PrinterCaptureNumber, line, printerCaptureLoss_);
}

std::string Output::RecordIncompleteText(const CaptureLoss& loss, const std::string& path) const
{
    const std::string message = FileErrorText(loss.error);
    if (loss.notOpened)
        return "The record was not captured: " + path + " could not be opened (" + message + ").";
    return "The record is incomplete: writing " + path + " failed (" + message +
           "). Only the lines recorded before the failure are saved.";
}

void Output::TurnOffRecordMode()
{
    // The host hears of a capture that lost lines (one that could not be
    // opened, or whose write failed): "F" in place of "S".
    bool lost = false;
    if (recordDestinations_ & 2) {
        CloseCapture(*links_.shell, PrinterCaptureNumber, PrinterCapturePath(), printerCaptureLoss_);
        const bool incomplete = printerCaptureLoss_.error != 0;
        lost = lost || incomplete;
        // The capture is deleted only once it has printed: a printer that
        // fails (or a cancel) leaves it in the temp folder. While another job
        // prints, the capture waits under a name of its own, so that a new
        // record cannot overwrite it.
        const std::string capture = printJobRunning_ ? HoldForQueue(PrinterCapturePath(), true) : PrinterCapturePath();
        printRequests_.push_back("record " + capture);
        RunPrintJob([this, capture, incomplete] {
            if (PrintRecordModeFileNow(capture) == PrintOutcome::Printed)
                std::remove(capture.c_str());
            // What printed of an incomplete capture is not the whole record:
            // the printer's status says the file failed.
            if (incomplete && lastPrintOutcome_ != PrintOutcome::PrinterFailed)
                printerStatus_ = "F";
        });
    }
    if (recordDestinations_ & 4) {
        CloseCapture(*links_.shell, DiskCaptureNumber, DiskCapturePath(), diskCaptureLoss_);
        lost = lost || diskCaptureLoss_.error != 0;
        // The save step says what the capture lacks; one that never opened
        // holds nothing to save.
        if (diskCaptureLoss_.error != 0)
            Windows().TellRecordIncomplete(RecordIncompleteText(diskCaptureLoss_, DiskCapturePath()));
        if (!diskCaptureLoss_.notOpened)
            SaveRecordFile();
        std::remove(DiskCapturePath().c_str());
    }
    // A capture file left open by a destination switched off meanwhile is
    // closed without being used.
    links_.shell->Files().CloseFileNumber(PrinterCaptureNumber);
    links_.shell->Files().CloseFileNumber(DiskCaptureNumber);

    links_.keyboard->SetKeyboardLocked(false);
    links_.keyLabels->SetCaption(2, RecordKeySet, RecordKey, "  Mode");
    const std::string reply = std::string(lost ? "F" : "S") + '\r';
    if (links_.transmit->LocalEchoRule())
        links_.local->AppendLocal(reply);
    links_.transmit->xmitchar(reply, false);
    recordTerminator_ = 0;
    recordModeState_ = 0;
}

bool Output::ShowFileList()
{
    const bool chosen = Windows().ShowFileList(fileList_);
    if (chosen) links_.choices->ClearDialogCancelled();
    else links_.choices->MarkDialogCancelled();
    return chosen;
}

void Output::SaveRecordFile()
{
    namespace fs = std::filesystem;
    const std::string capture = DiskCapturePath();
    for (;;) {
        std::string target;
        if (!Windows().ChooseRecordFile(target)) {
            fileList_.InitFileList(fileList_.CurrentFolder(), 1, "Save Record File As");
            if (ShowFileList())
                target = fileList_.FileListPath;
        }
        if (target.empty())
            return;  // cancelled: the recording is discarded by the caller
        std::error_code ec;
        if (fs::exists(target, ec)) {
            if (!Windows().ConfirmReplace(target))
                continue;  // No: choose again
        }
        // The target is replaced in one step once the whole capture is
        // written, so a failed save leaves an existing file as it was.
        QFile in(QString::fromLocal8Bit(capture.c_str()));
        QSaveFile out(QString::fromLocal8Bit(target.c_str()));
        int err = 0;
        if (!in.open(QIODevice::ReadOnly))
            err = ErrorReports::ErrorNumberFromFileError(in.error(), errno, capture);
        else if (!out.open(QIODevice::WriteOnly))
            err = ErrorReports::ErrorNumberFromFileError(out.error(), errno, target);
        else if (out.write(in.readAll()) < 0 || !out.commit())
            err = ErrorReports::ErrorNumberFromFileError(out.error(), errno, target);
        if (err == 0)
            return;
        // A copy that fails would lose the recording once the capture is
        // deleted: say so and let the user choose another place (or cancel).
        links_.shell->Errors().ReportError("SaveRecordFile", err, target);
    }
}

} // namespace mv
