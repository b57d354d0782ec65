// Record mode from the host's device-control sequence to its terminator:
// capture files written line by line, the display text, the end with "S" CR.

#include "DialogueFixture.h"
#include "output/OutputTestAccess.h"
#include "output/gui/FileListDialog.h"
#include "output/gui/OutputWindows.h"
#include "support/FileSizeLimit.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

namespace mvtest {
namespace {

class RecordModeTest : public DialogueTest {
protected:
    std::string printed;  // the printer capture as it was when printed
    std::string saved;    // where the disk capture was saved

    void SetUp() override
    {
        DialogueTest::SetUp();
        // Keep a copy of the printer capture before it is deleted, and save
        // the disk capture into the test's folder.
        saved = app.home() + "/saved.txt";
        app->output.HeadlessWindows().chooseRecordFile = [this] { return saved; };
    }

    std::string PrinterCapture() { return ReadFileBytes(app->output.PrinterCapturePath()); }
    std::string DiskCapture() { return ReadFileBytes(app->output.DiskCapturePath()); }

    // ESC &p with the device marks, function 20 and terminator EOT (4).
    void StartRecord(const std::string& devices)
    {
        Receive(ESC + "&p" + devices + "20c4P");
        ASSERT_EQ(app->output.RecordModeState(), 2);
    }

    // The record's file is being chosen when the program is told to end, and
    // the host's form comes while it is chosen or came right behind the
    // record's end (the last tests of this file).
    enum class FormComes { WhileTheFileIsChosen, BehindTheRecordsEnd };
    void SignalWhileTheFileIsChosen(FormComes when)
    {
        const std::string secret = "s3cret-pw";
        const std::string form = ESC + "%k1U" + ESC + "%k0F/RESOURCES (logo.gif)\r\n" +
                                 "/RESOURCESERVER (ftp://127.0.0.1/ USER clerk PASSWORD " + secret + ")\r\n" +
                                 ESC + "%kC";
        std::string late;
        app->output.HeadlessWindows().chooseRecordFile = [&] {
            if (when == FormComes::WhileTheFileIsChosen) app->comm.ReceiveFromLink(form);
            app->shell.Errors().ReportErrorsToConsole();
            app->shell.StartUpWindow().UnloadStartUpWindow();
            EXPECT_TRUE(app->shell.ShutDownDone());
            app->shell.Files().MakeTempFileName("prn", late);
            return std::string();
        };
        StartRecord("5d");
        Receive("AB\r\n\x04" + (when == FormComes::BehindTheRecordsEnd ? form : std::string()));
        EXPECT_EQ(app->output.RecordModeState(), 0);
        if (when == FormComes::WhileTheFileIsChosen) {
            EXPECT_EQ(app->comm.NetInBuf(), form) << "the host's form was read after the exit began";
        }
        EXPECT_FALSE(std::filesystem::exists(app->host.download.FormFilePath()))
            << "the host's form was written after the exit began";
        EXPECT_FALSE(app->host.download.Active());
        const auto holdingTheSecret = [&] {
            std::vector<std::string> found;
            for (const auto& e : std::filesystem::recursive_directory_iterator(app.home()))
                if (e.is_regular_file() && ReadFileBytes(e.path().string()).find(secret) != std::string::npos)
                    found.push_back(e.path().string());
            return found;
        };
        EXPECT_EQ(holdingTheSecret(), std::vector<std::string>{});

        ASSERT_FALSE(late.empty());
        ASSERT_TRUE(std::filesystem::exists(late));
        app.app.reset();
        EXPECT_EQ(holdingTheSecret(), std::vector<std::string>{});
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(app.home() + "/temp"))
            left.push_back(e.path().string());
        EXPECT_EQ(left, std::vector<std::string>{}) << "temporary files left behind";
    }
};

TEST_F(RecordModeTest, PrinterAndDiskCapturesWithoutDisplay)
{
    StartRecord("4d5d");
    Receive("AB\r\nCD\r\n");
    EXPECT_EQ(DiskCapture(), "AB\r\nCD\r\n");
    EXPECT_EQ(PrinterCapture(), "AB\r\nCD\r\n");
    EXPECT_EQ(app->mem.TextBuf1()[app->mem.CurMemRow()], "");  // nothing shown

    Receive("EF");
    Receive("GH");
    Receive("IJ\r\n\x04" "after");  // the terminator right after the LF
    EXPECT_EQ(app->output.RecordModeState(), 0);
    EXPECT_EQ(ReadFileBytes(saved), "AB\r\nCD\r\nEFGHIJ\r\n");
    EXPECT_FALSE(std::filesystem::exists(app->output.DiskCapturePath()));
    EXPECT_FALSE(std::filesystem::exists(app->output.PrinterCapturePath()));
    EXPECT_EQ(app->output.PrintRequests().back(), "record " + app->output.PrinterCapturePath());
    EXPECT_EQ(Sent(), "S" + CR);
    EXPECT_FALSE(app->keyboard.KeyboardLocked());
    EXPECT_EQ(app->mem.TextBuf1()[app->mem.CurMemRow()], "after");  // interpreted again after the record
}

TEST_F(RecordModeTest, DisplayShowsControlsByNameAndLinesKeepTheirShape)
{
    StartRecord("3d5d");
    Receive("x\x07y\r\n\n\r\r\n");
    EXPECT_EQ(DiskCapture(), std::string("x\x07y\r\n\r\n\r\n"));  // an LF alone adds no line; CR CR adds one
    EXPECT_NE(app->mem.TextBuf1()[app->mem.FirstRow()].find("x<bell>y"), std::string::npos);
}

TEST_F(RecordModeTest, TerminatorWithNothingBeforeItWritesNothing)
{
    StartRecord("5d");
    Receive("\n");
    Receive("\x04");
    EXPECT_EQ(app->output.RecordModeState(), 0);
    EXPECT_EQ(ReadFileBytes(saved), "");
    EXPECT_EQ(Sent(), "S" + CR);
}

TEST_F(RecordModeTest, RomanEightLinesAreWrittenInTheInternalSet)
{
    app->settings.SetHostCharacterSet("Roman8");
    StartRecord("5d");
    Receive("caf\xc5\r\n");  // Roman-8 e acute
    EXPECT_EQ(DiskCapture(), "caf\xe9\r\n");
}

TEST_F(RecordModeTest, CancelledSaveDiscardsAndAFailedCopyAsksAgain)
{
    std::vector<std::string> offered = {app.home() + "/no/such/folder/x.txt", ""};
    app->output.HeadlessWindows().chooseRecordFile = [&] {
        std::string next = offered.front();
        offered.erase(offered.begin());
        return next;
    };
    StartRecord("5d");
    Receive("data\r\n\n\x04");
    EXPECT_TRUE(offered.empty());  // the failed copy was reported and the dialog shown again
    EXPECT_FALSE(app->platform.errorWindows.empty());
    EXPECT_FALSE(std::filesystem::exists(app->output.DiskCapturePath()));
}

TEST_F(RecordModeTest, APrinterThatFailsKeepsTheCaptureAndSaysSo)
{
    // No printer, or one that stops after its first page: the capture stays
    // in the temp folder, the status is the failure's, and the host still
    // gets its "S" CR.
    for (int failNewPage : {-1, 1}) {
        SCOPED_TRACE(failNewPage);
        auto doc = std::make_shared<mv::PrintedDocument>();
        app->output.HeadlessWindows().openPrinter = [&] {
            auto p = std::make_unique<mv::RecordingPrintSurface>(doc);
            p->failBegin = failNewPage < 0;
            p->failNewPage = failNewPage;
            return p;
        };
        app->platform.errorWindows.clear();
        Sent();
        StartRecord("4d");
        Receive("page one\x0c" "page two\r\n\x04");
        EXPECT_EQ(app->output.RecordModeState(), 0);
        EXPECT_EQ(app->output.PrinterStatus(), "U");
        EXPECT_EQ(PrinterCapture(), "page one\x0cpage two\r\n");
        EXPECT_EQ(app->platform.errorWindows.size(), 1u);
        EXPECT_EQ(Sent(), "S" + CR);
    }
    // A printer that works prints it, and then it goes.
    app->output.HeadlessWindows().openPrinter = nullptr;
    StartRecord("4d");
    Receive("again\r\n\x04");
    EXPECT_EQ(app->output.PrinterStatus(), "S");
    EXPECT_FALSE(std::filesystem::exists(app->output.PrinterCapturePath()));
    ASSERT_FALSE(app->output.HeadlessWindows().PrintedDocuments.empty());
    EXPECT_EQ(app->output.HeadlessWindows().PrintedDocuments.back()->pages[0].Lines(), std::vector<std::string>{"again"});
}

// A record to the disk and the printer on a disk that fills up half way
// (and has room again before the record ends): each capture's first failed
// write is reported once, naming its file; each keeps the whole lines it
// had and takes nothing after its loss; the save step says the record is
// incomplete and saves what there is; the printed capture leaves the
// printer's status at "F", and the host is told "F" CR, not "S" CR.
TEST_F(RecordModeTest, ACaptureOnAFullDiskIsSaidToBeIncompleteAndTheHostHearsF)
{
    StartRecord("4d5d");
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += "record line " + std::to_string(10 + i) + "\r\n";  // 16 bytes a line
    {
        FileSizeLimit disk(100);  // room for 6 lines
        Receive(lines);
    }
    Receive("after the room came back\r\n");
    std::string kept;
    for (int i = 0; i < 6; ++i) kept += "record line " + std::to_string(10 + i) + "\r\n";
    EXPECT_EQ(DiskCapture(), kept);
    EXPECT_EQ(PrinterCapture(), kept);
    ASSERT_EQ(app->platform.errorWindows.size(), 2u);
    EXPECT_EQ(app->platform.errorWindows[0].message, "Disk is full.");
    EXPECT_EQ(app->platform.errorWindows[0].line, "[  61:   MVFileWrite,  " + app->output.DiskCapturePath() + " ]");
    EXPECT_EQ(app->platform.errorWindows[1].line,
              "[  61:   MVFileWrite,  " + app->output.PrinterCapturePath() + " ]");

    Receive("\x04");
    EXPECT_EQ(app->output.RecordModeState(), 0);
    EXPECT_EQ(app->output.HeadlessWindows().recordIncomplete,
              std::vector<std::string>{"The record is incomplete: writing " + app->output.DiskCapturePath() +
                                       " failed (Disk is full.). Only the lines recorded before the failure are saved."});
    EXPECT_EQ(ReadFileBytes(saved), kept);
    ASSERT_EQ(app->output.HeadlessWindows().PrintedDocuments.size(), 1u);
    EXPECT_EQ(app->output.HeadlessWindows().PrintedDocuments[0]->pages[0].Lines().size(), 6u);
    EXPECT_EQ(app->output.PrinterStatus(), "F");
    EXPECT_EQ(Sent(), "F" + CR);

    // The next record starts whole again.
    app->platform.errorWindows.clear();
    app->output.HeadlessWindows().confirmReplace = [](const std::string&) { return true; };
    StartRecord("4d5d");
    Receive("whole\r\n\n\x04");
    EXPECT_EQ(ReadFileBytes(saved), "whole\r\n");
    EXPECT_EQ(app->output.HeadlessWindows().recordIncomplete.size(), 1u);
    EXPECT_EQ(app->output.PrinterStatus(), "S");
    EXPECT_EQ(Sent(), "S" + CR);
    EXPECT_TRUE(app->platform.errorWindows.empty());
}

// A disk capture that cannot be made at all: reported at the start; at the
// end there is nothing to save (no file dialog), the save step says so, and
// the host is told "F" CR.
TEST_F(RecordModeTest, ADiskCaptureThatCannotBeMadeIsNotSavedAndTheHostHearsF)
{
    std::filesystem::create_directories(app->output.DiskCapturePath() + "/in the way");
    int asked = 0;
    app->output.HeadlessWindows().chooseRecordFile = [&] { return ++asked == 1 ? saved : std::string(); };
    StartRecord("5d");
    ASSERT_EQ(app->platform.errorWindows.size(), 1u);
    EXPECT_NE(app->platform.errorWindows[0].line.find("TurnOnRecordMode"), std::string::npos);
    Receive("lost\r\n\n\x04");
    EXPECT_EQ(app->output.RecordModeState(), 0);
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(app->output.HeadlessWindows().recordIncomplete.size(), 1u);
    EXPECT_EQ(app->output.HeadlessWindows().recordIncomplete[0].rfind("The record was not captured: ", 0), 0u);
    EXPECT_EQ(Sent(), "F" + CR);
}

TEST_F(RecordModeTest, ACaptureEndedWhileAnotherJobPrintsWaitsUnderItsOwnName)
{
    StartRecord("4d");
    Receive("first\r\n");
    mv::RawOutput(app->output).PrintJobRunning = true;  // as inside another job's event loop
    Receive("\n\x04");
    EXPECT_EQ(app->output.PrintJobsWaiting(), 1u);
    EXPECT_FALSE(std::filesystem::exists(app->output.PrinterCapturePath()));
    StartRecord("4d");  // a new record starts with an empty capture
    Receive("second\r\n");
    mv::RawOutput(app->output).PrintJobRunning = false;
    app->output.RunPrintJob([] {});  // the running job ends: the waiting one prints
    ASSERT_EQ(app->output.HeadlessWindows().PrintedDocuments.size(), 1u);
    EXPECT_EQ(app->output.HeadlessWindows().PrintedDocuments[0]->pages[0].Lines(), std::vector<std::string>{"first"});
    EXPECT_EQ(PrinterCapture(), "second\r\n");
}

TEST_F(RecordModeTest, SavedThroughTheProgramsFileDialog)
{
    const std::string cwd = std::filesystem::current_path();
    app->output.HeadlessWindows().chooseRecordFile = nullptr;
    app->output.fileList().Folder = app.home();
    std::vector<std::string> names = {"keep.txt", "keep.txt", "new.txt"};
    std::vector<std::string> captions;
    app->output.HeadlessWindows().answerFileList = [&](mv::FileList& f) {
        captions.push_back(f.Caption);
        EXPECT_EQ(f.Pattern, "*.txt");
        f.Name = names.front();
        names.erase(names.begin());
        return true;
    };
    WriteFileBytes(app.home() + "/keep.txt", "old");
    std::vector<bool> answers = {false, true};  // No: the dialog again; then Yes
    app->output.HeadlessWindows().confirmReplace = [&](const std::string& path) {
        EXPECT_EQ(path, app.home() + "/keep.txt");
        bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    StartRecord("5d");
    Receive("rec\r\n\n\x04");
    EXPECT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0], "Save Record File As");
    EXPECT_EQ(ReadFileBytes(app.home() + "/keep.txt"), "rec\r\n");  // replaced
    EXPECT_EQ(std::filesystem::current_path(), cwd);  // the process's folder stays

    // Cancel discards the recording; the next save starts in the same folder.
    app->output.HeadlessWindows().answerFileList = [&](mv::FileList& f) {
        EXPECT_EQ(f.Folder, app.home());
        return false;
    };
    StartRecord("5d");
    Receive("gone\r\n\n\x04");
    EXPECT_TRUE(app->settings.DialogCancelled());
    EXPECT_FALSE(std::filesystem::exists(app->output.DiskCapturePath()));
}

TEST_F(RecordModeTest, PrintsToThePrinterAndSavesThroughTheFileDialogWindow)
{
    // The program's windows, with a PDF file in place of the system's queue.
    struct PdfWindows : mv::OutputWindows {
        using OutputWindows::OutputWindows;
        std::string pdf;
        std::unique_ptr<mv::PrintSurface> OpenPrinter() override { return mv::OpenSystemPrinter({}, pdf); }
    };
    const std::string pdf = app.home() + "/capture.pdf";
    auto windows = std::make_unique<PdfWindows>(*app);
    windows->pdf = pdf;
    app->output.SetWindows(std::move(windows));
    app->output.fileList().Folder = app.home();
    // The user types a name into the dialog and presses OK.
    std::string title;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<mv::FileListDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            title = dialog->windowTitle().toStdString();
            dialog->CurrentFile->setEditText("saved by dialog.txt");
            dialog->FileListOK->click();
        }
    });
    answer.start(20);
    StartRecord("4d5d");
    Receive("hello printer\r\n\n\x04");
    answer.stop();
    EXPECT_EQ(title, "Save Record File As");
    EXPECT_EQ(ReadFileBytes(app.home() + "/saved by dialog.txt"), "hello printer\r\n");
    EXPECT_EQ(app->output.PrinterStatus(), "S");
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    EXPECT_FALSE(std::filesystem::exists(app->output.PrinterCapturePath()));
    EXPECT_EQ(Sent(), "S" + CR);
}

// The record's file is being chosen when the program is told to end (SIGTERM
// at a logout), and the host has sent a form that names its resource
// server's login: while the file is chosen, or right behind the record's
// end, in the pass that ends the record. The shutdown takes nothing more
// from the host: a form that arrives meanwhile stays unread, one already
// waiting in the pass is not written (no cached form and no copy of it),
// nothing on disk holds the password, and a temporary file made after the
// shutdown by a step still under way goes when the program ends.
TEST_F(RecordModeTest, ASignalWhileTheRecordFileIsChosenTakesNothingMoreFromTheHost)
{
    SignalWhileTheFileIsChosen(FormComes::WhileTheFileIsChosen);
}

TEST_F(RecordModeTest, ASignalWhileTheRecordFileIsChosenWritesNoFormThatCameBehindTheRecord)
{
    SignalWhileTheFileIsChosen(FormComes::BehindTheRecordsEnd);
}

} // namespace
} // namespace mvtest
