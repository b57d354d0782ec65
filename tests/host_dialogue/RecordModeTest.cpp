// Record mode from the host's device-control sequence to its terminator:
// capture files written line by line, the display text, the end with "S" CR.

#include "DialogueFixture.h"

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
        app->output.chooseRecordFile = [this] { return saved; };
    }

    std::string PrinterCapture() { return ReadFileBytes(app->output.PrinterCapturePath()); }
    std::string DiskCapture() { return ReadFileBytes(app->output.DiskCapturePath()); }

    // ESC &p with the device marks, function 20 and terminator EOT (4).
    void StartRecord(const std::string& devices)
    {
        Receive(ESC + "&p" + devices + "20c4P");
        ASSERT_EQ(app->output.RecordModeState, 2);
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
    EXPECT_EQ(app->output.RecordModeState, 0);
    EXPECT_EQ(ReadFileBytes(saved), "AB\r\nCD\r\nEFGHIJ\r\n");
    EXPECT_FALSE(std::filesystem::exists(app->output.DiskCapturePath()));
    EXPECT_FALSE(std::filesystem::exists(app->output.PrinterCapturePath()));
    EXPECT_EQ(app->output.PrintRequests.back(), "record " + app->output.PrinterCapturePath());
    EXPECT_EQ(Sent(), "S" + CR);
    EXPECT_FALSE(app->render.KeyBoardStatus.Visible);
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
    EXPECT_EQ(app->output.RecordModeState, 0);
    EXPECT_EQ(ReadFileBytes(saved), "");
    EXPECT_EQ(Sent(), "S" + CR);
}

TEST_F(RecordModeTest, RomanEightLinesAreWrittenInTheInternalSet)
{
    app->settings.HostCharacterSet = "Roman8";
    StartRecord("5d");
    Receive("caf\xc5\r\n");  // Roman-8 e acute
    EXPECT_EQ(DiskCapture(), "caf\xe9\r\n");
}

TEST_F(RecordModeTest, CancelledSaveDiscardsAndAFailedCopyAsksAgain)
{
    std::vector<std::string> offered = {app.home() + "/no/such/folder/x.txt", ""};
    app->output.chooseRecordFile = [&] {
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

} // namespace
} // namespace mvtest
