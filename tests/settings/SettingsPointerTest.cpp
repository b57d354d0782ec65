// The default-file pointer and the File menu's commands.

#include "SettingsTestUtil.h"
#include "comm/CommTestAccess.h"

#include "shell/App.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace settingstest;
using mvtest::ReadFileBytes;
using mvtest::WriteFileBytes;

namespace {

// Fixture for the tests of the pointer, the small text file that names the settings file to load.
// Each test starts with default settings and a program folder in which the pointer does not exist
// yet. The members initialise in order: the reference and the path both use the app, so it has to
// stay first.
struct SettingsPointer : ::testing::Test {
    mvtest::TestApp app{100};
    mv::Settings& s = app->settings;
    std::string pointer = app.home() + "/config/default.mvx";

    void SetUp() override { s.SetDefaults(); }

    // Returns the 60 bytes at offsets 427 to 486, where the name stands behind a header with CR LF
    // line ends. The padding to 487 bytes keeps substr from throwing on a shorter file; missing
    // bytes show as NULs, which differ from the blanks a rewrite leaves.
    std::string Field() const
    {
        std::string b = ReadFileBytes(pointer);
        b.resize(std::max<size_t>(b.size(), 487), '\0');
        return b.substr(427, 60);
    }
};

} // namespace

TEST_F(SettingsPointer, FirstStartCreatesThePointerFile)
{
    // Has to come before the first GetDefaultFile, because that call creates the file.
    ASSERT_FALSE(std::filesystem::exists(pointer));
    EXPECT_EQ(s.GetDefaultFile(), app.home() + "/config/default.mvd");
    const std::string b = ReadFileBytes(pointer);
    // The expected header adds up to the field's offset: 76 bytes here, 72 for the second line of
    // stars, 50 and 49 for the two titles, 144 for both star lines again, then 4 + 12 + 20 up to
    // the name, which makes 427.
    std::string expected = "\r\n\r\n" + std::string(12, ' ') + std::string(58, '*') + "\r\n";
    expected += expected.substr(4);
    expected += std::string(30, ' ') + "Marbolite Terminal\r\n" + std::string(30, ' ') + "Default File Name\r\n";
    expected += expected.substr(4, 144) + "\r\n\r\n" + std::string(12, ' ') + "Default File Name = ";
    ASSERT_EQ(expected.size(), 427u);
    // Inside the program folder the name is kept relative to it.
    EXPECT_EQ(b, expected + "config/default.mvd\r\n");
    // This second call finds the file in place, so it shows that the relative name is turned back
    // into a full path.
    EXPECT_EQ(s.GetDefaultFile(), app.home() + "/config/default.mvd");
}

TEST_F(SettingsPointer, NamesReadBackExactly)
{
    // 60 is the widest name the field holds, so the last round leaves no blank behind the name.
    for (size_t length : {40u, 58u, 59u, 60u}) {
        // The folder and the extension take 9 characters, and the letters fill up the rest.
        const std::string name = "/srv/" + std::string(length - 9, 'a') + ".mvd";
        ASSERT_EQ(name.size(), length);
        s.SetSettingsFileName(name);
        // Without the old file, the name read back can only be the one MakeDefaultFile writes in
        // this round.
        std::filesystem::remove(pointer);
        ASSERT_EQ(s.MakeDefaultFile(), 0);
        EXPECT_EQ(s.GetDefaultFile(), name) << length;
    }
    // A shorter name blanks the rest of the longer one.
    ASSERT_EQ(s.UpdateDefaultFile("/srv/b.mvd"), 0);
    // The field still held the 60-character name of the last round; 10 new characters leave 50 to
    // be blanked, or the tail of the old name would be read as part of the new one.
    EXPECT_EQ(Field(), "/srv/b.mvd" + std::string(50, ' '));
    EXPECT_EQ(s.GetDefaultFile(), "/srv/b.mvd");
    EXPECT_GE(ReadFileBytes(pointer).size(), 487u);
}

// A pointer file an editor saved with Unix line ends or a byte-order mark
// names the same file, and a new name goes where the reader looks for it;
// the lines before the field stay as the editor left them.
TEST_F(SettingsPointer, LineEndsAndAByteOrderMarkKeepTheName)
{
    // Three bytes in front move the name from offset 427 to 430. Dropping the header's ten
    // carriage returns moves it to 417, and both edits together to 420, so a fixed offset would
    // miss it.
    const std::string bom = "\xEF\xBB\xBF";
    auto unixEnds = [](std::string b) {
        std::string out;
        for (char ch : b)
            if (ch != '\r') out += ch;
        return out;
    };
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> edit;
    } cases[] = {
        {"line feeds only", unixEnds},
        {"a byte-order mark", [&](const std::string& b) { return bom + b; }},
        {"a byte-order mark and line feeds", [&](const std::string& b) { return bom + unixEnds(b); }},
        {"line feeds in the header, CR LF after the name",
         [&](const std::string& b) {
             // The last "= " ends the label before the name, so the name starts two bytes further
             // on. This holds as long as the name itself contains no "= ".
             const size_t name = b.rfind("= ") + 2;
             return unixEnds(b.substr(0, name)) + b.substr(name);
         }},
    };
    s.SetSettingsFileName(app.home() + "/config/work.mvd");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::filesystem::remove(pointer);
        ASSERT_EQ(s.MakeDefaultFile(), 0);
        const std::string edited = k.edit(ReadFileBytes(pointer));
        WriteFileBytes(pointer, edited);
        EXPECT_EQ(s.GetDefaultFile(), app.home() + "/config/work.mvd");
        // Emptied here so that the check below covers just this round's update and the read after
        // it.
        mv::RawSettings(s).reportedErrors.clear();
        ASSERT_EQ(s.UpdateDefaultFile("/srv/other.mvd"), 0);
        EXPECT_EQ(s.GetDefaultFile(), "/srv/other.mvd");
        EXPECT_TRUE(s.ReportedErrors().empty());
        const size_t header = edited.rfind("= ") + 2;
        // Compares everything before the name with the edited file, so a header rebuilt with CR LF
        // or without the mark would fail.
        EXPECT_EQ(ReadFileBytes(pointer).substr(0, header), edited.substr(0, header));
        // Read back as the file is now (not made anew).
        EXPECT_EQ(s.GetDefaultFile(), "/srv/other.mvd");
        EXPECT_EQ(ReadFileBytes(pointer).substr(0, header), edited.substr(0, header));
    }
    // A bare line feed whose line end would reach into the field: a name
    // written after it still reads back.
    WriteFileBytes(pointer, std::string(426, 'x') + "\n");
    // The file is 427 bytes long with its line feed at offset 426. Counted as a two-byte line end
    // it would reach offset 428, one byte into the field.
    ASSERT_EQ(s.UpdateDefaultFile("/srv/edge.mvd"), 0);
    EXPECT_EQ(s.GetDefaultFile(), "/srv/edge.mvd");
}

TEST_F(SettingsPointer, ALongProgramFolderDoesNotCutTheName)
{
    // With 70 characters in the last folder alone, no full path below it fits the 60-byte field.
    // The name survives only because it is stored relative to the program folder, here as the 15
    // characters of config/mine.mvd.
    const std::string deep = app.home() + "/" + std::string(70, 'd');
    mv::AppOptions options;
    options.programFolder = deep;
    options.memoryRows = 100;
    mv::App other(options);
    mv::Settings& o = other.settings;
    o.SetDefaults();
    const std::string file = deep + "/config/mine.mvd";
    ASSERT_GT(file.size(), 60u);
    // This read also creates the pointer, which UpdateDefaultFile needs, since it does not create
    // one itself.
    EXPECT_EQ(o.GetDefaultFile(), deep + "/config/default.mvd");
    ASSERT_EQ(o.UpdateDefaultFile(file), 0);
    EXPECT_EQ(o.GetDefaultFile(), file);
}

TEST_F(SettingsPointer, AMissingOrDamagedPointerFileGivesTheDefaultFile)
{
    std::filesystem::create_directories(app.home() + "/config");
    WriteFileBytes(pointer, "short");
    EXPECT_EQ(s.GetDefaultFile(), app.home() + "/config/default.mvd");
    // The read above has already replaced the five damaged bytes with a whole pointer file, so
    // there is a field to write into.
    EXPECT_EQ(s.UpdateDefaultFile("/x/y.mvd"), 0);
    EXPECT_EQ(s.GetDefaultFile(), "/x/y.mvd");

    std::filesystem::remove(pointer);
    EXPECT_NE(s.UpdateDefaultFile("/x/y.mvd"), 0);  // it is not created here
    EXPECT_FALSE(std::filesystem::exists(pointer));
}

// A pointer that cannot be made anew is reported; the default file is still
// the one used, and whatever stands in the pointer's place stays.
TEST_F(SettingsPointer, APointerFileThatCannotBeWrittenIsReported)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        int error;
    } cases[] = {
        {"a damaged pointer its owner made read-only",
         [&] {
             WriteFileBytes(pointer, "short");
             std::filesystem::permissions(pointer, std::filesystem::perms::owner_read);
         },
         70},
        {"a folder in its place", [&] { std::filesystem::create_directories(pointer); }, 75},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The fixture does not make this folder, and both cases put something into it.
        std::filesystem::create_directories(app.home() + "/config");
        k.make();
        mv::RawSettings(s).reportedErrors.clear();
        EXPECT_EQ(s.GetDefaultFile(), app.home() + "/config/default.mvd");
        // One failed write must give exactly one report, with the error number depending on what
        // stands in the way: 70 for the read-only file, 75 for the folder.
        ASSERT_EQ(s.ReportedErrors().size(), 1u);
        EXPECT_EQ(s.ReportedErrors()[0].procedure, "MakeDefaultFile");
        EXPECT_EQ(s.ReportedErrors()[0].number, k.error);
        EXPECT_EQ(s.ReportedErrors()[0].detail, pointer);
        // Only the first case leaves a file whose bytes can be compared; in the second a folder
        // stands there.
        if (std::filesystem::is_regular_file(pointer)) {
            EXPECT_EQ(ReadFileBytes(pointer), "short");
        }
        // Clears the place for the next case, and after the last one for the check that an
        // unhindered pointer is made without a report.
        std::filesystem::permissions(pointer, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(pointer);
    }
    // Made: nothing to report.
    mv::RawSettings(s).reportedErrors.clear();
    EXPECT_EQ(s.GetDefaultFile(), app.home() + "/config/default.mvd");
    EXPECT_TRUE(s.ReportedErrors().empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(pointer));
}

TEST_F(SettingsPointer, SaveWritesTheSettingsAndThePointer)
{
    s.SetSettingsFileName(app.home() + "/config/work.mvd");
    ASSERT_EQ(s.MakeDefaultFile(), 0);
    // Changes the running value only, so finding 1200 in the file proves that the save wrote it.
    mv::RawComm(app->comm).connection.BaudRate = "1200";
    s.SaveFile_Click();
    EXPECT_TRUE(s.ReportedErrors().empty());
    EXPECT_EQ(KeyValues(ReadFileBytes(s.SettingsFileName())).at("Baud Rate = "), "1200");
    EXPECT_EQ(s.GetDefaultFile(), s.SettingsFileName());

    // The save does not create missing folders; it reports the settings file's path with error 76.
    s.SetSettingsFileName(app.home() + "/no/such/folder/x.mvd");
    s.SaveFile_Click();
    ASSERT_EQ(s.ReportedErrors().size(), 1u);
    EXPECT_EQ(s.ReportedErrors()[0].procedure, "CreateSettingsFile");
    EXPECT_EQ(s.ReportedErrors()[0].number, 76);
    EXPECT_EQ(s.ReportedErrors()[0].detail, s.SettingsFileName());
}

TEST_F(SettingsPointer, SaveAsForcesTheExtensionAndRefusesLongNames)
{
    const std::string dir = app.home() + "/config/";
    ASSERT_EQ(s.MakeDefaultFile(), 0);
    // The extension is cut at the first dot of the file name, so a.b.c becomes a.mvd, while a dot
    // in a folder's name is left alone.
    struct Case { std::string chosen, result; };
    const Case cases[] = {
        {dir + "mine.txt", dir + "mine.mvd"},
        {dir + "mine", dir + "mine.mvd"},
        {dir + "a.b.c", dir + "a.mvd"},
        {app.home() + "/dot.dir/plain", app.home() + "/dot.dir/plain.mvd"},
    };
    std::filesystem::create_directories(app.home() + "/dot.dir");
    for (const Case& k : cases) {
        s.SaveFileAs_Click(k.chosen);
        EXPECT_EQ(s.SettingsFileName(), k.result);
        EXPECT_TRUE(std::filesystem::exists(k.result)) << k.result;
        EXPECT_EQ(s.GetDefaultFile(), k.result);
    }
    EXPECT_TRUE(s.ReportedErrors().empty());

    // 61 characters as stored are refused and nothing is written.
    const std::string before = s.SettingsFileName();
    // Fifty letters plus 7 for the folder and 4 for the extension make 61, one more than the field
    // holds. The length that counts is that of the relative name with its extension, not of the
    // path chosen.
    const std::string tooLong = dir + std::string(61 - 7 - 4, 'z');  // "config/" + name + ".mvd"
    s.SaveFileAs_Click(tooLong);
    ASSERT_EQ(s.ReportedErrors().size(), 1u);
    EXPECT_EQ(s.ReportedErrors()[0].number, 5995);
    // The refusal must come before the name in use changes; otherwise later saves would go to a
    // file the pointer cannot name.
    EXPECT_EQ(s.SettingsFileName(), before);
    EXPECT_FALSE(std::filesystem::exists(tooLong + ".mvd"));

    s.SaveFileAs_Click(std::nullopt);
    EXPECT_TRUE(s.DialogCancelled());
    EXPECT_EQ(s.SettingsFileName(), before);
}

TEST_F(SettingsPointer, OpenTakesAFileAndRunsTheHardReset)
{
    ASSERT_EQ(s.MakeDefaultFile(), 0);
    const std::string original = s.SettingsFileName();
    const std::string chosen = app.home() + "/config/host2.mvd";
    mv::RawComm(app->comm).connection.BaudRate = "4800";
    ASSERT_EQ(s.CreateSettingsFile(chosen), 0);
    // Differs from the 4800 just saved, so the 4800 expected after opening can only come from the
    // file.
    mv::RawComm(app->comm).connection.BaudRate = "19200";

    s.OpenFile_Click(chosen);
    EXPECT_TRUE(s.ReportedErrors().empty());
    EXPECT_EQ(s.SettingsFileName(), chosen);
    EXPECT_EQ(s.GetDefaultFile(), chosen);
    EXPECT_EQ(app->comm.connection().BaudRate, "4800");

    // A missing file is refused and the previous name comes back.
    s.OpenFile_Click(app.home() + "/config/none.mvd");
    // The error list is not emptied between the calls in this test, so the later checks for a size
    // of 1 mean that no further error was added.
    ASSERT_EQ(s.ReportedErrors().size(), 1u);
    EXPECT_EQ(s.ReportedErrors()[0].procedure, "OpenFile");
    EXPECT_EQ(s.ReportedErrors()[0].number, 53);
    EXPECT_EQ(s.SettingsFileName(), chosen);

    // A file too short to hold settings counts as read: start-up writes it anew.
    const std::string empty = app.home() + "/config/empty.mvd";
    WriteFileBytes(empty, "Baud Rate = 9600\r\n");
    s.OpenFile_Click(empty);
    EXPECT_EQ(s.ReportedErrors().size(), 1u);
    EXPECT_EQ(s.SettingsFileName(), empty);
    // The value is neither the 9600 of the short file nor the 4800 loaded before it, which shows
    // that the file was written anew and not patched.
    EXPECT_EQ(KeyValues(ReadFileBytes(empty)).at("Baud Rate = "), "19200");

    s.OpenFile_Click(std::nullopt);  // cancelled
    // A path ending in a slash is treated like a cancelled dialog: the name stays and no error is
    // reported.
    s.OpenFile_Click(app.home() + "/config/");  // no file name
    EXPECT_EQ(s.SettingsFileName(), empty);
    EXPECT_EQ(s.ReportedErrors().size(), 1u);
    (void)original;
}

TEST_F(SettingsPointer, StoredConnectionIsReadFromTheNamedFileWithoutAChange)
{
    // Nothing stored: the defaults, and nothing is made in the program folder.
    const mv::ConnectionSettings none = s.StoredConnection();
    EXPECT_EQ(none.TelnetAddr[0], mv::ConnectionSettings().TelnetAddr[0]);
    EXPECT_EQ(none.NetworkType, mv::ConnectionSettings().NetworkType);
    EXPECT_TRUE(std::filesystem::is_empty(app.home())) << "a folder or file was made";

    // The file the pointer names, read as the load reads it; the settings in
    // use stay as they are.
    const std::string other = app.home() + "/elsewhere.mvd";
    WriteFileBytes(other, KeyFile({"Network Type = 0", "TelnetAddr1 = host.example:2323 [lab]", "Telnet Port = 99",
                                   "Network Type = 3", "Font Index = 2"}));
    s.SetSettingsFileName(other);
    ASSERT_EQ(s.MakeDefaultFile(), 0);
    // A decoy: its address would turn up if the pointer were ignored. The damaged pointer below
    // then makes this the right file to read.
    WriteFileBytes(app.home() + "/config/default.mvd", KeyFile({"TelnetAddr1 = not this one"}));
    // With no name in use, the file can be found only through the pointer.
    s.SetSettingsFileName("");
    const std::string pointerBefore = ReadFileBytes(pointer);
    const mv::ConnectionSettings stored = s.StoredConnection();
    EXPECT_EQ(stored.TelnetAddr[0], "host.example:2323 [lab]");
    EXPECT_EQ(stored.TelnetPort, 99);
    EXPECT_EQ(stored.NetworkType, 0) << "a key's second line is not taken";
    EXPECT_EQ(app->comm.connection().TelnetAddr[0], mv::ConnectionSettings().TelnetAddr[0]);
    EXPECT_EQ(s.SettingsFileName(), "");
    EXPECT_EQ(ReadFileBytes(pointer), pointerBefore);

    // A damaged pointer: the default settings file, and the pointer is left as it is.
    WriteFileBytes(pointer, "damaged");
    EXPECT_EQ(s.StoredConnection().TelnetAddr[0], "not this one");
    // GetDefaultFile would have made this pointer anew; the read-only lookup falls back to the
    // default file and leaves the seven bytes alone.
    EXPECT_EQ(ReadFileBytes(pointer), "damaged");
}
