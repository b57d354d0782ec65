// The forms debug log, the object dumps and the debug panel's commands.

#include "forms/FormBuilder.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace mv::forms;

namespace {

std::string Golden(const std::string& name)
{
    // The name is taken relative to the forms folder of the test data, and the file comes back as
    // raw bytes, so a golden file has to hold plain LF to match text passed through Lf.
    return mvtest::ReadFileBytes(std::string(MORVEX_TEST_DATA) + "/forms/" + name);
}

// Lines of a file written with CR LF, joined with LF.
std::string Lf(std::string s)
{
    // Every CR is dropped, even one that no LF follows, so a comparison made through this function
    // says nothing about line ends. EveryWindowLoadStartsAFreshOwnerOnlyLog compares raw bytes for
    // that reason.
    std::string out;
    for (char c : s)
        if (c != '\r')
            out += c;
    return out;
}

unsigned Mode(const std::string& path)
{
    // A file that can't be examined gives 0, which never equals the 0600 the tests expect, so a
    // missing file fails the check. The mask drops the file type bits and keeps the permissions.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

// A form with every kind, values typed and set by the host.
void BuildSample(FormsModel& m)
{
    FormBuilder b(m);
    b.Button("SUBMIT", 20, 300, 120, 330);
    b.CheckBox("agree", 20, 250);
    CursorRecord e;
    e.Name = "password";
    e.Xcoord1 = 20;
    e.Ycoord1 = 40;
    e.Length = 12;
    e.MaxChars = 12;
    e.Border = kTrue;
    e.BorderWidth = 1;
    e.BorderColor = 0x0000FF;
    e.FillColor = 0xFFFFFF;
    e.EntryColor = 0x808080;
    e.textalign = 1;
    b.AddEntryBox(e);
    b.EntryBox("notes", 20, 80, 30, 3);
    b.PickList("colour", 300, 40, 10, 1);
    b.PickList("extras", 300, 80, 10, 4, true);
    b.RadioButton("size", 20, 200, 2);
    b.RadioButton("size", 80, 200, 1);
    b.Map("logo", 500, 300, 600, 350);
    b.Display("message", 20, 400, 40);
    b.TabOrder("|password|notes|colour|extras|size|agree|SUBMIT|");
    b.Finish(false);
    // These texts are set after Finish and carry the marker words "secret" and "hunter2". The
    // golden tests search their output for both words, so a new entry or display text here should
    // carry one too.
    m.CursorAt(1)->Text = "hunter2-secret";
    m.CursorAt(2)->Text = "multi\nline secret";
    m.DisplayFieldAt(1)->Text = "Welcome secret agent";
    m.SetPickListValue(1, "|Red|Green|Blue|*|Green|");
    m.SetPickListValue(2, "|Wax|Polish|*|");
}

} // namespace

// The indent moves by 2. An enter is written at the old depth and then indents; an exit steps back
// first and is then written, so A and B each line up with their own exit. Traced: A at 0, B at 2,
// the lines inside at 4, then exit B at 2 and exit A at 0.
TEST(FormsDebugLog, LinesAreIndentedByCallDepth)
{
    mvtest::TestApp app;
    FormsDebugLog log(app->shell, app->platform);
    log.StartForWindowLoad();
    ASSERT_TRUE(log.DebugFileOpen());
    EXPECT_TRUE(log.DebugActive() && log.DebugRoutines() && log.DebugBitmaps() && log.DebugToFile() &&
                log.DebugToWindow());
    EXPECT_FALSE(log.DebugKeyboard() || log.DebugErrors() || log.DebugDownloads());
    log.WriteToDebugFile("exit", "early");         // at 0 it stays at 0
    // Case and surrounding blanks in the kind do not matter, and the message is trimmed as well:
    // this gives "Enter : A".
    log.WriteToDebugFile("  ENTER ", " A ");
    log.WriteToDebugFile("enter", "B");
    log.WriteToDebugFile("Status", "inside");
    // An error is written under the Status label, even with DebugErrors off, while the unknown
    // kind on the next line leaves no trace in the file.
    log.WriteToDebugFile("error", "failed");
    log.WriteToDebugFile("warning", "ignored");
    log.WriteToDebugFile("exit", "B");
    log.WriteToDebugFile("exit", "A");
    // An empty name still writes its line and still indents, so the depth is 2 before the file is
    // closed and 4 after the unseen enter.
    log.WriteToDebugFile("enter", "");
    log.SetDebugFileOpen(false);  // closed: nothing written, the indent still moves
    log.WriteToDebugFile("enter", "unseen");
    EXPECT_EQ(log.DebugIndent(), 4);
    log.SetDebugFileOpen(true);
    log.WriteToDebugFile("status", "seen");
    log.StopForWindowUnload();
    EXPECT_FALSE(log.DebugActive());
    EXPECT_EQ(Lf(mvtest::ReadFileBytes(log.LogPath())),
              "Exit  : early\n"
              "Enter : A\n"
              "  Enter : B\n"
              "    Status: inside\n"
              "    Status: failed\n"
              "  Exit  : B\n"
              "Exit  : A\n"
              "Enter : \n"
              "    Status: seen\n");
    EXPECT_EQ(Mode(log.LogPath()), 0600u);
}

TEST(FormsDebugLog, EveryWindowLoadStartsAFreshOwnerOnlyLog)
{
    mvtest::TestApp app;
    FormsDebugLog log(app->shell, app->platform);
    const std::string path = log.LogPath();
    // The old file is written before the log is started, so its folder has to be made here.
    app->shell.Files().MakeProgramFolders();
    mvtest::WriteFileBytes(path, "old contents\r\n");
    ::chmod(path.c_str(), 0644);
    // The file already exists with mode 0644, and a mode passed when opening applies just to newly
    // created files. Starting the log must therefore tighten the permissions itself as well as
    // empty the file.
    log.StartForWindowLoad();
    log.WriteToDebugFile("status", "new");
    log.StopForWindowUnload();
    EXPECT_EQ(mvtest::ReadFileBytes(path), "Status: new\r\n");
    EXPECT_EQ(Mode(path), 0600u);
}

TEST(FormsDebugLog, LogStopsGrowingAtSixteenMegabytesPerLoad)
{
    mvtest::TestApp app;
    FormsDebugLog log(app->shell, app->platform);
    log.StartForWindowLoad();
    const std::string text(1000, 'x');
    // At indent 0 a line takes 1010 bytes: 8 for "Status: ", 1000 of text and 2 for CR LF. The 50
    // extra lines push about 50,000 bytes past the limit.
    const int lines = static_cast<int>(FormsDebugLog::MaxLogBytes / 1010) + 50;
    for (int i = 0; i < lines; ++i)
        log.WriteToDebugFile("status", text);
    log.CloseFile();
    struct stat st {};
    ASSERT_EQ(::stat(log.LogPath().c_str(), &st), 0);
    EXPECT_LE(st.st_size, FormsDebugLog::MaxLogBytes);
    // The lower bound shows that the log really filled up: it may end less than two whole lines
    // short of the limit.
    EXPECT_GT(st.st_size, FormsDebugLog::MaxLogBytes - 2000);
    // Indenting goes on while the log is full.
    log.StartForWindowLoad();
    // The indent is read, not assumed to be 0, and the expected line is built from it, so the test
    // does not depend on whether a new load resets the depth.
    const int indent = log.DebugIndent();
    log.WriteToDebugFile("enter", "again");
    EXPECT_EQ(log.DebugIndent(), indent + 2);
    log.CloseFile();
    // The whole file is this one line, so the second load began with an empty file and could write
    // again after the first had reached the limit.
    EXPECT_EQ(mvtest::ReadFileBytes(log.LogPath()), std::string(indent, ' ') + "Enter : again\r\n");
}

TEST(FormsDebugLog, PauseLetsEventsRunAndLogsItsCall)
{
    mvtest::TestApp app;
    FormsDebugLog log(app->shell, app->platform);
    log.StartForWindowLoad();
    // The exact comparison below also shows that the pause logs nothing besides its own enter and
    // exit.
    log.MVPause(0.01);
    log.CloseFile();
    EXPECT_EQ(Lf(mvtest::ReadFileBytes(log.LogPath())), "Enter : MVPause\nExit  : MVPause\n");
}

TEST(FormsDebugLog, GoldenLogOfAFormHoldsNoEntryText)
{
    mvtest::TestApp app;
    FormsDebugLog log(app->shell, app->platform);
    log.StartForWindowLoad();
    FormsModel m(&log);
    m.InitializeObjects();
    BuildSample(m);
    m.MoveCurFocus("next");
    m.MoveCurFocus("nextcr");
    m.MoveCurFocus("down");
    m.SaveRadioValue(1);
    m.Headless().controls[LiveControl::EntryBox0].visible = true;
    // This text sits in the live control and differs from the record's own, so the search below
    // also covers what a user has typed but the host never set.
    m.Headless().controls[LiveControl::EntryBox0].text = "typed secret";
    m.SavePlexaState(0, 0);
    // The state saved above has to outlive the clearing and rebuilding of the objects, so that
    // RestorePlexaState runs against a newly built form.
    m.InitializeObjects();
    BuildSample(m);
    m.RestorePlexaState();
    m.GetDisplayFldIndex("message");
    m.BuildPlexaForm(817, 623, 15, 2);
    log.StopForWindowUnload();
    const std::string written = Lf(mvtest::ReadFileBytes(log.LogPath()));
    // These searches stand apart from the golden comparison: if the golden file were regenerated
    // with entry text in it, the comparison would pass but these would still fail.
    EXPECT_EQ(written.find("secret"), std::string::npos);
    EXPECT_EQ(written.find("hunter2"), std::string::npos);
    EXPECT_EQ(written, Golden("model_debug_log.txt")) << written;
}

TEST(FormsDebugLog, ObjectListDumpWritesNothingWithoutObjects)
{
    mvtest::TestApp app;
    FormsDebugLog log(app->shell, app->platform);
    log.StartForWindowLoad();
    FormsModel m(&log);
    m.DebugObjectList();
    FormBuilder b(m);
    b.Map("only", 0, 0, 10, 10);  // listed, but no tab stop
    m.DebugObjectList();
    // A tab entry whose object is gone is written without a name.
    m.SetTabCount(1);
    // The tab array is used from 1, and 7 lies past the single object in the list.
    m.TabArray()[1] = 7;
    m.DebugObjectList();
    log.CloseFile();
    EXPECT_EQ(Lf(mvtest::ReadFileBytes(log.LogPath())),
              "Status: Contents of the Object List\n"
              "Status: ObjectList(1) -> Click Map with name = only\n"
              "Status: Contents of the Object List\n"
              "Status: ObjectList(1) -> Click Map with name = only\n"
              "Status: Contents of the Tab Array\n"
              "Status: TabArray(1) ->\n");  // messages are trimmed
}

TEST(FormsDumps, GoldenObjectArraysHoldNoEntryText)
{
    mvtest::TestApp app;
    FormsDebugLog log(app->shell, app->platform);
    // The log is never started here, so the dumps must work without active debugging.
    FormsModel m(&log);
    BuildSample(m);
    // A fixed time keeps the output the same on every run, as the golden comparison needs.
    const QDateTime when(QDate(2026, 3, 7), QTime(15, 4));
    std::string text;
    for (const std::string& line : m.ObjectArraysText(when))
        text += line + "\n";
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text, Golden("print_list.txt")) << text;
    EXPECT_EQ(m.ObjectArraysText(when)[0].size(), 63u);

    m.PrintObjectArrays(when);
    const std::string path = app->shell.Files().ProgramPath("temp/PrintList.txt");
    EXPECT_EQ(Lf(mvtest::ReadFileBytes(path)), text);
    EXPECT_EQ(Mode(path), 0600u);
    // Comparing the whole list shows that the dump was opened exactly once and nothing else was.
    EXPECT_EQ(app->platform.openedFiles, std::vector<std::string>{path});
    // The dump took only a file number: no empty file of that number's name
    // stays beside it, holding the number.
    for (const auto& e : std::filesystem::directory_iterator(app->shell.Files().ProgramPath("temp")))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST(FormsDumps, TabOrderLinesBreakAfterEveryFifthEntry)
{
    // 5 and 10 are the edge cases: a full line must not be followed by an empty one. The expected
    // count rounds up, (entries + 4) / 5, giving 1, 2 and 2 lines.
    for (int entries : {5, 6, 10}) {
        FormsModel m;
        FormBuilder b(m);
        std::string order = "|";
        for (int i = 1; i <= entries; ++i) {
            // x grows with i on one row, so screen order and tab order agree and the printed
            // numbers run 1, 2, 3 and so on.
            b.CheckBox("c" + std::to_string(i), 10 * i, 10);
            order += "c" + std::to_string(i) + "|";
        }
        b.TabOrder(order);
        b.Finish(false);
        std::vector<std::string> tab;
        for (const std::string& line : m.ObjectArraysText(QDateTime::currentDateTime()))
            if (line.rfind(" Tab Order | ", 0) == 0 || line.rfind("           | ", 0) == 0)
                tab.push_back(line);
        ASSERT_EQ(tab.size(), static_cast<size_t>((entries + 4) / 5)) << entries;
        EXPECT_EQ(tab[0], " Tab Order | 1 | 2 | 3 | 4 | 5 | ");
        if (entries == 6) {
            EXPECT_EQ(tab[1], "           | 6 | ");
        }
    }
}

TEST(FormsDumps, NothingIsWrittenWithoutObjects)
{
    mvtest::TestApp app;
    FormsDebugLog log(app->shell, app->platform);
    FormsModel m(&log);
    m.PrintObjectArrays();
    // A result other than 0 means the file could not be opened, here because no dump was written.
    EXPECT_EQ(app->shell.Files().FileOpenError(app->shell.Files().ProgramPath("temp/PrintList.txt")) == 0, false);
    EXPECT_TRUE(app->platform.openedFiles.empty());
}

// Red is in the low byte and blue in the high one, so 0xFF0000 is pure blue. Each byte becomes
// byte * 100 / 255 rounded to nearest; cutting off the fraction would turn the 0.78 of the last
// case into 0.
TEST(FormsDumps, ColoursAsPercentages)
{
    struct {
        int colour;
        int r, g, b;
    } cases[] = {
        {0xFFFFFF, 100, 100, 100},
        {0x0000FF, 100, 0, 0},
        {0x808080, 50, 50, 50},
        {0xFF0000, 0, 0, 100},
        {0x00FF00, 0, 100, 0},
        {0, 0, 0, 0},
        {0x8080, 50, 50, 0},   // 128 * 100 / 255 = 50.2
        {0x000001, 0, 0, 0},   // 0.39 to nearest
        {0x000002, 1, 0, 0},   // 0.78
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that all three results are written, even where the answer is 0.
        int r = -1, g = -1, b = -1;
        FormsModel::ConvertToRGBColors(c.colour, r, g, b);
        EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({c.r, c.g, c.b})) << c.colour;
    }
}

TEST(FormsDebugPanel, ApplyWithEveryBoxClearKeepsErrorsAndWindow)
{
    mvtest::TestApp app;
    FormsDebugLog log(app->shell, app->platform);
    log.StartForWindowLoad();
    FormsModel m(&log);
    m.MenuModifyDebug();
    EXPECT_TRUE(m.DebugPanelShown());
    EXPECT_TRUE(m.Headless().panelShown);
    EXPECT_EQ(m.Headless().panelTitle, "Modify Debug");
    // The panel is centred in an 800 by 600 area; whole-number division gives 261 and 217.
    EXPECT_EQ(m.Headless().panelLeft, (800 - 277) / 2);
    EXPECT_EQ(m.Headless().panelTop, (600 - 166) / 2);
    EXPECT_TRUE(m.Headless().options[0]);  // Routines, as switched on at load
    for (int i = 0; i <= 5; ++i)
        m.Headless().options[i] = false;
    // Button 1 applies the boxes. With all of them clear, errors and the window are switched on
    // regardless, which is why DebugActive holds below although the log file has been closed.
    m.DebugCmd_Click(1);
    EXPECT_FALSE(m.DebugPanelShown());
    EXPECT_FALSE(m.Headless().panelShown);
    EXPECT_TRUE(log.DebugErrors());
    EXPECT_TRUE(log.DebugToWindow());
    EXPECT_FALSE(log.DebugToFile());
    EXPECT_FALSE(log.DebugFileOpen());
    EXPECT_TRUE(log.DebugActive());
    // The closed log is shown through the desktop, never a command line.
    EXPECT_EQ(app->platform.openedFiles, std::vector<std::string>{log.LogPath()});
    // Once the panel is gone, the tab order starts at the form window again; while it is up, it
    // starts at DebugCmd(0).
    EXPECT_EQ(m.Headless().tabOrder.front().Control, "PlexaWindow");
}

// Stopping closes the file but leaves DebugToFile set, so its box is still ticked when the panel
// returns. Applying an unchanged tick opens nothing, which leaves DebugToFile true with
// DebugFileOpen false.
TEST(FormsDebugPanel, StopStartApplyWithTheFileStillTickedDoesNotReopen)
{
    mvtest::TestApp app;
    FormsDebugLog log(app->shell, app->platform);
    log.StartForWindowLoad();
    FormsModel m(&log);
    m.MenuStopDebug();
    EXPECT_FALSE(log.DebugActive());
    EXPECT_FALSE(log.DebugFileOpen());
    EXPECT_EQ(app->platform.openedFiles.size(), 1u);
    m.MenuStartDebug();
    EXPECT_EQ(m.Headless().panelTitle, "Initialize Debug");
    EXPECT_EQ(m.Headless().tabOrder.front().Control, "DebugCmd(0)");
    EXPECT_TRUE(m.Headless().options[4]);  // Debug File still ticked
    m.DebugCmd_Click(1);
    EXPECT_FALSE(log.DebugFileOpen());
    EXPECT_TRUE(log.DebugToFile());
    EXPECT_TRUE(log.DebugActive());  // through Debug Window
    // Cancel only hides the panel.
    m.MenuModifyDebug();
    m.Headless().options[4] = false;
    // Button 0 cancels without reading the boxes, so the cleared Debug File box has no effect.
    m.DebugCmd_Click(0);
    EXPECT_TRUE(log.DebugToFile());
}

TEST(FormsDebugPanel, TickingTheFileReopensTheLog)
{
    mvtest::TestApp app;
    FormsDebugLog log(app->shell, app->platform);
    FormsModel m(&log);
    m.MenuStartDebug();  // nothing active yet: start
    EXPECT_TRUE(log.DebugErrors());
    EXPECT_TRUE(log.DebugToWindow());
    // Here the box goes from clear to ticked, and that change is what opens the file, unlike the
    // tick left standing in the test before.
    m.Headless().options[4] = true;
    m.DebugCmd_Click(1);
    EXPECT_TRUE(log.DebugFileOpen());
    EXPECT_TRUE(log.DebugActive());
    EXPECT_EQ(Mode(log.LogPath()), 0600u);
}
