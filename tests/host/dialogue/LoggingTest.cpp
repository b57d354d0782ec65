// Log to file (bottom and top logging, their captions and the spool file)
// and the handshake decision for every class of transmission.

#include "DialogueFixture.h"
#include "keyboard/FunctionKeysTestAccess.h"
#include "support/FileSizeLimit.h"

#include <cstdio>

namespace mvtest {
namespace {

TEST_F(DialogueTest, LoggingStartSwitchAndStop)
{
    auto& out = app->output;
    auto& fk = app->fkeys;
    fk.SetKeyPath(2);
    fk.SetFunctionKeys(fk.CurFuncPath());
    Receive("first line");
    out.TurnOnLogging(1);
    EXPECT_EQ(out.LogState(), 1);
    EXPECT_EQ(fk.CntlLabel2()[2], " Bottom*");  // shown at once on the key row
    out.SwitchLogType(2);  // the cursor's line is logged once
    EXPECT_EQ(out.LogState(), 2);
    EXPECT_EQ(fk.CntlLabel2()[2], " Bottom");
    EXPECT_EQ(fk.CntlLabel2()[3], "  Top*");
    out.SwitchLogType(1);  // top to bottom logs nothing
    EXPECT_EQ(fk.CntlLabel2()[3], "  Top");
    out.TurnOffLogging(1);  // bottom: the partial cursor line is logged
    EXPECT_EQ(out.LogState(), 0);
    EXPECT_EQ(fk.CntlLabel2()[2], " Bottom");
    EXPECT_EQ(ReadFileBytes(out.LogFilePath()), "first line\r\nfirst line\r\n");
    EXPECT_EQ(out.PrintRequests().back(), "file " + out.LogFilePath());

    out.TurnOnLogging(2);  // a new start empties the file
    EXPECT_EQ(fk.CntlLabel2()[3], "  Top *");
    out.TurnOffLogging(2);
    EXPECT_EQ(ReadFileBytes(out.LogFilePath()), "");
}

TEST_F(DialogueTest, LogFileThatCannotBeCreatedIsReportedAndLoggingStaysOff)
{
    WriteFileBytes(app.home() + "/blocker", "x");
    mv::AppOptions options;
    options.programFolder = app.home() + "/blocker";  // a file where the folder should be
    options.memoryRows = 50;
    mv::App broken(options);
    broken.output.TurnOnLogging(1);
    EXPECT_EQ(broken.output.LogState(), 0);
    ASSERT_FALSE(broken.platform.errorWindows.empty());
}

// A flood logged to a disk that fills up, which then has room again: one
// box, naming the log's file; the file keeps whole lines, and the first
// line after the room came back starts on a line of its own, after a line
// that says how many were lost and why.
TEST_F(DialogueTest, ALogOnAFullDiskKeepsWholeLinesAndMarksTheGap)
{
    auto& out = app->output;
    out.TurnOnLogging(1);
    const auto logLine = [](int i) {
        char text[32];
        std::snprintf(text, sizeof text, "log line %03d", i);
        return std::string(text);
    };
    std::string flood;
    for (int i = 0; i < 40; ++i) flood += logLine(i) + "\r\n";
    {
        FileSizeLimit disk(200);  // room for 14 lines of 14 bytes
        Receive(flood);
    }
    Receive("AFTER-FREE line A\r\n");
    out.TurnOffLogging(1);

    std::string expected;
    for (int i = 0; i < 14; ++i) expected += logLine(i) + "\r\n";
    expected += "*** 26 lines not logged: Disk is full. ***\r\nAFTER-FREE line A\r\n\r\n";
    EXPECT_EQ(ReadFileBytes(out.LogFilePath()), expected);
    ASSERT_EQ(app->platform.errorWindows.size(), 1u);
    EXPECT_EQ(app->platform.errorWindows[0].message, "Disk is full.");
    EXPECT_EQ(app->platform.errorWindows[0].line, "[  61:   MVFileWrite,  " + out.LogFilePath() + " ]");
}

TEST_F(DialogueTest, HandshakeDecisionForEveryClass)
{
    struct Case {
        bool g, h, block, line;
        int class1, class2, class3, class4, class5;  // the sign of the answer: 0, +1, -1
    };
    const Case cases[] = {
        {true, true, true, false, 0, 0, 0, 0, 0},
        {true, false, false, true, -1, -1, -1, -1, -1},
        {false, true, true, false, 0, 1, 0, 0, 0},
        {false, false, false, true, 0, 1, 0, 0, 0},
        {false, false, true, true, -1, 1, 1, 0, -1},
        {false, false, true, false, -1, 1, -1, 0, -1},
    };
    auto& fk = app->fkeys;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("G") + (c.g ? "1" : "0") + " H" + (c.h ? "1" : "0") + (c.block ? " block" : "")
                     + (c.line ? " line" : " page"));
        fk.SetStrapG(c.g);
        fk.SetStrapH(c.h);
        mv::RawFunctionKeys(fk).XmitMode = c.block ? 4 : 0;
        fk.SetLineTransferMode(c.line);
        const int expected[] = {c.class1, c.class2, c.class3, c.class4, c.class5};
        for (int cls = 1; cls <= 5; ++cls) {
            int kind = -7;  // the sign of the kind passed in does not matter
            const int result = fk.GetDataRequestType(kind, cls);
            EXPECT_EQ(result, expected[cls - 1] * 7) << "class " << cls;
            EXPECT_EQ(kind, result);
        }
        int kind = 7;
        EXPECT_EQ(fk.GetDataRequestType(kind, 6), 0);
    }
}

} // namespace
} // namespace mvtest
