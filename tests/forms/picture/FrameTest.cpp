// The frame of a run: script lines from a file, the debug lines it writes.
#include "PictureFixture.h"

#include <QTemporaryDir>

#include <fstream>

using namespace mv::forms;
using namespace picturetest;

TEST(FileScriptLinesTest, LinesEndAtCrOrCrLfAndALoneLfStays)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("form.txt").toStdString();
    {
        std::ofstream out(path, std::ios::binary);
        out << "one\r\ntwo\rthree\nstill three\r\r\n" << std::string(70000, 'x') << "\r\nlast";
    }
    FileScriptLines lines(path);
    ASSERT_TRUE(lines.Open());
    std::vector<std::string> got;
    std::string line;
    while (lines.ReadLine(line)) got.push_back(line);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], "one");
    EXPECT_EQ(got[1], "two");
    EXPECT_EQ(got[2], "three\nstill three");
    EXPECT_EQ(got[3], "");
    EXPECT_EQ(got[4].size(), FileScriptLines::kMaxScriptLine);  // cut, and the rest passed over
    EXPECT_EQ(got[5], "last");
    FileScriptLines missing(dir.filePath("none").toStdString());
    EXPECT_FALSE(missing.Open());
}

class FrameDebugTest : public PictureTest {
protected:
    std::vector<std::string> log;
    void SetUp() override
    {
        PictureTest::SetUp();
        auto sink = [this](DebugCategory c, const std::string& type, const std::string& text) {
            log.push_back(std::string(c == DebugCategory::Bitmaps ? "B " : "R ") + type + " " + text);
        };
        script.Calls().Debug = sink;
        layers.debug = sink;
    }
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

TEST_F(FrameDebugTest, ARunWritesItsEnterExitAndLayerLines)
{
    layers.BackgroundWidth = 40;
    layers.BackgroundHeight = 30;
    Run("/GRID");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "R enter InterpretScript");
    EXPECT_EQ(log.back(), "R exit InterpretScript");
    EXPECT_TRUE(Logged("B status BackgroundWidth = 40; BackgroundHeight = 30"));
    EXPECT_TRUE(Logged("R status  "));  // the grid's one status line
    log.clear();
    layers.DeletePXBitmaps();
    EXPECT_TRUE(Logged("B status CursorDC = 0"));
    EXPECT_TRUE(Logged("B status DataDC = 0"));
    EXPECT_TRUE(Logged("B status BackGroundDC = 0"));
}

TEST_F(FrameDebugTest, ScriptCredentialsNeverReachTheLog)
{
    layers.BackgroundWidth = 40;
    layers.BackgroundHeight = 30;
    Run("/RESOURCESERVER (http://host USER alice PASSWORD s3cret)\r/RESOURCES (a.bmp)\r/BOX (1 1 2 2)");
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("alice"), std::string::npos) << line;
    }
}

// A form sent with Unix line ends is one line to the interpreter: the run
// draws nothing of it after its first command, and the log says why; a form
// with CR line ends, alone or with LF, says nothing of it.
TEST_F(FrameDebugTest, AScriptWhoseLinesEndInLfAloneIsNamedInTheLog)
{
    const std::string said =
        "R status InterpretScript: the script's lines end in LF alone; lines end at CR, so the script was read as "
        "one line";
    const std::string first = "/BOX (1 1 5 5 FILL 100 0 0 PENWIDTH 0)";
    const std::string second = "/BOX (10 10 20 20 FILL 100 0 0 PENWIDTH 0)";
    struct Case {
        const char* name;
        std::string text;
        bool logged;
        bool secondDrawn;
    };
    const Case cases[] = {
        {"LF", first + "\n" + second + "\n", true, false},
        {"LF, no last line end", first + "\n" + second, true, false},
        {"LF, longer than a line", first + "\n" + std::string(70000, 'x') + "\n" + second + "\n", true, false},
        {"CR LF", first + "\r\n" + second + "\r\n", false, true},
        {"CR", first + "\r" + second + "\r", false, true},
        {"CR, one LF inside a line", first + "\r" + second + "\n\r", false, true},
        {"one line, no line end", first, false, false},
        {"empty", "", false, false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeLayers(40, 30);
        log.clear();
        const std::string path = dir.filePath("form.txt").toStdString();
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << c.text;
        }
        FileScriptLines lines(path);
        script.SetNewFormLoaded(true);
        script.InterpretScript(lines);
        EXPECT_EQ(std::count(log.begin(), log.end(), said), c.logged ? 1 : 0);
        // How the lines are read is as before: the second box stands only
        // where a CR ends the first line.
        EXPECT_EQ(Px(15, 15) == Red, c.secondDrawn);
    }
}

namespace {

// Lines whose opening lets a nested run be asked for, as window events
// running during the open's wait could.
class ReenteringLines : public TextScriptLines {
public:
    ReenteringLines(std::string text, std::function<void()> during) : TextScriptLines(std::move(text)), during_(std::move(during)) {}
    bool Open() override
    {
        during_();
        return TextScriptLines::Open();
    }

private:
    std::function<void()> during_;
};

} // namespace

TEST_F(FrameDebugTest, ARunAskedForDuringARunDoesNothing)
{
    layers.BackgroundWidth = 40;
    layers.BackgroundHeight = 30;
    int nested = -1;
    ReenteringLines lines("/BOX (1 1 5 5 FILL 100 0 0 PENWIDTH 0)", [&] {
        TextScriptLines inner("/BOX (10 10 20 20 FILL 0 0 100 PENWIDTH 0)");
        EXPECT_TRUE(script.Running());
        nested = script.InterpretScript(inner);
    });
    script.SetNewFormLoaded(true);
    script.InterpretScript(lines);
    EXPECT_EQ(nested, 0);
    EXPECT_FALSE(script.Running());
    EXPECT_EQ(Px(3, 3), Red);
    EXPECT_EQ(Px(15, 15), White);
    EXPECT_EQ(std::count(log.begin(), log.end(), "R enter InterpretScript"), 1);
}
