// Record mode: its start and end, the printer capture temp/mvprnt.txt
// (file 9) and the disk capture temp/mvrec.txt (file 10), and saving the
// disk capture under a name of the user's choice.

#include "output/Output.h"
#include "shell/App.h"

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
void OpenCapture(App& app, int number, const std::string& path)
{
    app.shell.CloseFileNumber(number);
    std::remove(path.c_str());
    if (int err = app.shell.OpenFileNumber(number, path, FileMode::Append, 0600); err != 0)
        app.shell.ReportError("TurnOnRecordMode", err, path);
}
} // namespace

void Output::TurnOnRecordMode()
{
    recordModeState_ = 1;
    app_.shell.MakeProgramFolders();
    app_.mem.ClearRecordLines();
    app_.fkeys.SetCaption(2, RecordKeySet, RecordKey, "  Mode *");
    if (recordDestinations_ & 2)
        OpenCapture(app_, PrinterCaptureNumber, PrinterCapturePath());
    if (recordDestinations_ & 4)
        OpenCapture(app_, DiskCaptureNumber, DiskCapturePath());
}

void Output::WriteRecordLine(const std::string& line)
{
    Shell& shell = app_.shell;
    if ((recordDestinations_ & 4) && shell.FileNumberOpen(DiskCaptureNumber))
        shell.WriteFileText(DiskCaptureNumber, line + "\r\n");
    if ((recordDestinations_ & 2) && shell.FileNumberOpen(PrinterCaptureNumber))
        shell.WriteFileText(PrinterCaptureNumber, line + "\r\n");
}

void Output::TurnOffRecordMode()
{
    if (recordDestinations_ & 2) {
        app_.shell.CloseFileNumber(PrinterCaptureNumber);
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
        app_.shell.CloseFileNumber(DiskCaptureNumber);
        SaveRecordFile();
        std::remove(DiskCapturePath().c_str());
    }
    // A capture file left open by a destination switched off meanwhile is
    // closed without being used.
    app_.shell.CloseFileNumber(PrinterCaptureNumber);
    app_.shell.CloseFileNumber(DiskCaptureNumber);

    app_.keyboard.SetKeyboardLocked(false);
    app_.fkeys.SetCaption(2, RecordKeySet, RecordKey, "  Mode");
    const std::string reply = std::string("S") + '\r';
    if (app_.comm.LocalEchoRule())
        app_.host.input.AppendLocal(reply);
    app_.comm.xmitchar(reply, false);
    recordTerminator_ = 0;
    recordModeState_ = 0;
}

bool Output::ShowFileList()
{
    const bool chosen = Windows().ShowFileList(fileList_);
    if (chosen) app_.settings.ClearDialogCancelled();
    else app_.settings.MarkDialogCancelled();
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
            err = Shell::ErrorNumberFromFileError(in.error(), errno, capture);
        else if (!out.open(QIODevice::WriteOnly))
            err = Shell::ErrorNumberFromFileError(out.error(), errno, target);
        else if (out.write(in.readAll()) < 0 || !out.commit())
            err = Shell::ErrorNumberFromFileError(out.error(), errno, target);
        if (err == 0)
            return;
        // A copy that fails would lose the recording once the capture is
        // deleted: say so and let the user choose another place (or cancel).
        app_.shell.ReportError("SaveRecordFile", err, target);
    }
}

} // namespace mv
