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
// Deletes a capture file and opens it afresh for appending.
void OpenCapture(Shell& files, int number, const std::string& path)
{
    files.Files().CloseFileNumber(number);
    std::remove(path.c_str());
    if (int err = files.Files().OpenFileNumber(number, path, FileMode::Append, 0600); err != 0)
        files.Errors().ReportError("TurnOnRecordMode", err, path);
}
} // namespace

void Output::TurnOnRecordMode()
{
    recordModeState_ = 1;
    links_.shell->Files().MakeProgramFolders();
    links_.mem->ClearRecordLines();
    links_.keyLabels->SetCaption(2, RecordKeySet, RecordKey, "  Mode *");
    if (recordDestinations_ & 2)
        OpenCapture(*links_.shell, PrinterCaptureNumber, PrinterCapturePath());
    if (recordDestinations_ & 4)
        OpenCapture(*links_.shell, DiskCaptureNumber, DiskCapturePath());
}

void Output::WriteRecordLine(const std::string& line)
{
    Shell& shell = *links_.shell;
    if ((recordDestinations_ & 4) && shell.Files().FileNumberOpen(DiskCaptureNumber))
        shell.Files().WriteFileText(DiskCaptureNumber, line + "\r\n");
    if ((recordDestinations_ & 2) && shell.Files().FileNumberOpen(PrinterCaptureNumber))
        shell.Files().WriteFileText(PrinterCaptureNumber, line + "\r\n");
}

void Output::TurnOffRecordMode()
{
    if (recordDestinations_ & 2) {
        links_.shell->Files().CloseFileNumber(PrinterCaptureNumber);
        // The capture is deleted only once it has printed: a printer that
        // fails (or a cancel) leaves it in the temp folder. While another job
        // prints, the capture waits under a name of its own, so that a new
        // record cannot overwrite it.
        const std::string capture = printJobRunning_ ? HoldForQueue(PrinterCapturePath(), true) : PrinterCapturePath();
        printRequests_.push_back("record " + capture);
        RunPrintJob([this, capture] {
            if (PrintRecordModeFileNow(capture) == PrintOutcome::Printed)
                std::remove(capture.c_str());
        });
    }
    if (recordDestinations_ & 4) {
        links_.shell->Files().CloseFileNumber(DiskCaptureNumber);
        SaveRecordFile();
        std::remove(DiskCapturePath().c_str());
    }
    // A capture file left open by a destination switched off meanwhile is
    // closed without being used.
    links_.shell->Files().CloseFileNumber(PrinterCaptureNumber);
    links_.shell->Files().CloseFileNumber(DiskCaptureNumber);

    links_.keyboard->SetKeyboardLocked(false);
    links_.keyLabels->SetCaption(2, RecordKeySet, RecordKey, "  Mode");
    const std::string reply = std::string("S") + '\r';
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
