// The settings file writer and reader.

#include "SettingsTestUtil.h"

#include "shell/App.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using namespace settingstest;
using mvtest::ReadFileBytes;
using mvtest::WriteFileBytes;

namespace {

// Both suites below are aliases of this one fixture, so a writer test may read and a reader test
// may write. The tests work on the same settings through s and its connection part through c, and
// on the same file through path.
struct Fixture : SettingsFileFixture {
    std::string Write()
    {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one. After a failed write the helper still returns whatever
        // the file holds.
        EXPECT_EQ(s.CreateSettingsFile(path), 0);
        return ReadFileBytes(path);
    }
    // Hands back the reader's own result instead of checking it, so each test decides whether 0 is
    // what it wants. The file at path is replaced on each call, but the settings are not reset: a
    // key the lines leave out keeps the value it had before.
    int Read(const std::vector<std::string>& lines)
    {
        WriteFileBytes(path, KeyFile(lines));
        return s.ReadSettingsFile(path);
    }
};

using SettingsWriter = Fixture;
using SettingsReader = Fixture;

} // namespace

TEST_F(SettingsWriter, DefaultFileMatchesTheGoldenFileByteForByte)
{
    const std::string golden = ReadFileBytes(std::string(MORVEX_TEST_DATA) + "/settings/default.mvd");
    // The size is pinned apart from the comparison, so a golden file that was swapped or had its
    // line ends converted is noticed here and not taken for a fault in the writer.
    ASSERT_EQ(golden.size(), 2736u);
    const std::string bytes = Write();
    // This has to stop the test when it fails: the substr calls below use fixed positions and
    // throw when a position lies past the end.
    ASSERT_EQ(bytes.size(), golden.size());
    // The name line (bytes 257-338) names the file written; the rest is fixed.
    EXPECT_EQ(bytes.substr(256, 82), NameLine(path));
    // Together with the name line the two ranges cover the whole file: bytes 0-255 here, 256-337
    // for the name (80 characters and CR LF), and 338 to the end on the next line.
    EXPECT_EQ(bytes.substr(0, 256), golden.substr(0, 256));
    EXPECT_EQ(bytes.substr(338), golden.substr(338));
    // Offset 490 is where the header ends. The first key line is 21 blanks, 21 characters of text
    // and CR LF, which makes the 44 bytes. The blanks matter to the reader, which starts ten bytes
    // into them.
    EXPECT_EQ(bytes.substr(490, 44), std::string(21, ' ') + "Window Maximized = No\r\n");
    EXPECT_EQ(KeyLines(bytes).size(), 43u);

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the owner may read or write the file; group and others get nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsWriter, HeaderStays490BytesForEveryNameLength)
{
    struct Case { size_t length; size_t blanks; };
    // 35 and 37 characters centre on x.5 blanks: the even count wins.
    // Names of every length, made in a folder of the test's own so that no
    // case depends on how long the temporary folder's path is: the names are
    // relative to it (the working folder while the cases run).
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(app.home());
    // The blanks before the name are 39 - length / 2, with halves rounded to the even number: 35
    // gives 21.5 and so 22, 37 gives 20.5 and so 20, 60 gives 9, 1 gives 38.5 and so 38. At 79 the
    // result is -0.5, which becomes 0.
    for (Case k : {Case{35, 22}, Case{37, 20}, Case{60, 9}, Case{79, 0}, Case{1, 38}}) {
        const std::string name(k.length, 'n');
        ASSERT_EQ(s.CreateSettingsFile(name), 0) << k.length;
        // Written by its bare name but read by its full path, so this also shows that the name was
        // taken relative to the working folder.
        const std::string bytes = ReadFileBytes(app.home() + "/" + name);
        // The name line is filled up to 80 characters whatever the length: for 35 that is 22
        // blanks, the name, 23 blanks and CR LF. This fixed width is what keeps the first key line
        // at offset 490.
        EXPECT_EQ(bytes.substr(256, 82), std::string(k.blanks, ' ') + name + std::string(80 - k.blanks - k.length, ' ') + "\r\n") << k.length;
        EXPECT_EQ(bytes.substr(490, 21), std::string(21, ' ')) << k.length;
    }
    std::filesystem::current_path(before);
    for (size_t length : {35u, 37u}) EXPECT_EQ(mv::Settings::BuildHeader(std::string(length, 'x')).substr(256, 82), NameLine(std::string(length, 'x')));
    // A name of 80 characters or more keeps the header's size, so the reader
    // still starts inside the first key line.
    const std::string longName = app.home() + "/" + std::string(120, 'L') + ".mvd";
    ASSERT_EQ(s.CreateSettingsFile(longName), 0);
    const std::string bytes = ReadFileBytes(longName);
    EXPECT_EQ(mv::Settings::BuildHeader(longName).size(), 490u);
    EXPECT_EQ(bytes.substr(490, 44), std::string(21, ' ') + "Window Maximized = No\r\n");
    // The file already says No, so setting the value to true first makes the read show itself: it
    // turns false only if the reader picked up the first key line behind the long name.
    s.SetWindowMaximized(true);
    EXPECT_EQ(s.ReadSettingsFile(longName), 0);
    EXPECT_FALSE(s.WindowMaximized());
}

TEST_F(SettingsWriter, EncodesValuesAsTheKeyTableSays)
{
    // Entries are filled with a gap at index 2. Keys count from 1, so index 3 becomes TelnetAddr4,
    // and the empty entry gets no line at all instead of an empty one.
    c.TelnetAddr[0] = "alpha";
    c.TelnetAddr[1] = "beta:2023";
    c.TelnetAddr[3] = "delta 24 [lab]";
    c.TelnetAddr[29] = "last";
    c.PhoneNumbers[0].clear();
    c.PhoneNumbers[9] = "555-0199";
    c.DialPrefix = "  9,  ";
    c.SSHUser = "  operator ";
    // The key for the password is still written, but with an empty value, so the secret does not
    // reach the disk.
    c.SSHPassword = "secret";
    c.RespondToEnqFlag = false;
    c.EchoMode = true;
    // Code 0 has no word of its own and is written as Standard, the word for code 3. The keyboard
    // Enter key's 7 below ends the same way, as Enter.
    s.SetFunctionKeyLayout(0);
    s.SetHostCharacterSet("Latin1");
    s.SetNumpadEnterKey(2);
    s.SetKeyboardEnterKey(7);
    s.SetCursorStyle(2);
    s.SetInverseVideo(true);
    s.SetWindowPlace(0.5, 1234.5);
    // A user key's value is one letter for the attribute, two labels of 8 characters each, then
    // the string. Here that gives T, the first label filled up with 3 blanks, 01234567, and the
    // string from the 18th character on. Row 5 of the label tables holds the user keys' labels.
    mv::RawSettings(s).UserKeyAttr[2] = 2;
    mv::RawSettings(s).FuncKeyLabel1[5][2] = "   f3";
    mv::RawSettings(s).FuncKeyLabel2[5][2] = "0123456789";  // cut to 8
    // Control characters and the backslash are written as a backslash and three decimal digits:
    // ESC is 027, CR is 013 and the backslash itself 092. Escaping the backslash is what lets the
    // reader tell a typed one from the start of a code.
    mv::RawSettings(s).UserKeyString[2] = std::string("\x1bp\r\\x", 5);
    mv::RawSettings(s).UserKeyAttr[3] = 9;                   // any other value is Normal
    mv::RawSettings(s).FuncKeyLabel1[5][3] = "a\rb\nc";      // host text: control characters become blanks

    // The map's keys include the blanks and the equals sign, so each lookup also checks how the
    // key is spelled in the file. A missing key makes at() throw, which fails the test.
    const auto v = KeyValues(Write());
    EXPECT_EQ(v.at("TelnetAddr1 = "), "alpha");
    EXPECT_EQ(v.at("TelnetAddr2 = "), "beta:2023");
    EXPECT_EQ(v.count("TelnetAddr3 = "), 0u);
    EXPECT_EQ(v.at("TelnetAddr4 = "), "delta 24 [lab]");
    EXPECT_EQ(v.at("TelnetAddr30 = "), "last");
    EXPECT_EQ(v.count("Phone Number1 = "), 0u);
    EXPECT_EQ(v.at("Phone Number10 = "), "555-0199");
    EXPECT_EQ(v.at("Dial-out prefix = "), "9,");
    EXPECT_EQ(v.at("SSH User Login = "), "operator");
    EXPECT_EQ(v.at("SSH Login Password = "), "");
    EXPECT_EQ(v.at("Respond to ENQ = "), "No");
    EXPECT_EQ(v.at("Echo = "), "On");
    EXPECT_EQ(v.at("Function Key Layout = "), "Standard");
    EXPECT_EQ(v.at("Host Character Set = "), "ISO Latin-1");
    EXPECT_EQ(v.at("Numpad Enter Key = "), "Tab");
    EXPECT_EQ(v.at("Keyboard Enter Key = "), "Enter");
    EXPECT_EQ(v.at("Cursor Style = "), "Block");
    EXPECT_EQ(v.at("InverseVideo = "), "-1");
    EXPECT_EQ(v.at("Left Position = "), ".5");
    EXPECT_EQ(v.at("Top Position = "), "1234.5");
    EXPECT_EQ(v.at("F3 = "), "T   f3   01234567\\027p\\013\\092x");
    EXPECT_EQ(v.at("F4 = "), "Na b c           ");
    // MaxRow is a key the reader still understands, as the width table further down shows, but the
    // writer does not produce it.
    for (const char* key : {"Size Index = ", "AutoSave = ", "MaxRow = "}) EXPECT_EQ(v.count(key), 0u);

    struct Layout { int code; const char* word; };
    for (Layout l : {Layout{1, "Natural"}, Layout{2, "Natural Elite"}, Layout{3, "Standard"}}) {
        s.SetFunctionKeyLayout(l.code);
        EXPECT_EQ(KeyValues(Write()).at("Function Key Layout = "), l.word);
    }
}

TEST(SettingsNumbers, FormatSingleAndReadNumber)
{
    struct F { double v; const char* text; };
    // Numbers carry at most seven significant digits and no zero before the point. One third
    // therefore ends after seven 3s, and 12345678, with its eight digits, goes over to the
    // exponent form and is rounded to 1.234568.
    for (F f : {F{-999, "-999"}, F{0, "0"}, F{0.25, ".25"}, F{-0.5, "-.5"}, F{1234.5, "1234.5"},
                F{1.0 / 3.0, ".3333333"}, F{12345678, "1.234568E+07"}})
        EXPECT_EQ(mv::Settings::FormatSingle(f.v), f.text) << f.v;

    struct R { const char* text; double v; };
    // Reading takes the longest start that makes a number and ignores the rest. Blanks are passed
    // over even between digits, so "1 2" is 12; an exponent letter without digits is dropped, so
    // "2E" is 2; text with no number at its start gives 0, and "0x10" stops after its 0.
    for (R r : {R{"9600", 9600}, R{"  12abc", 12}, R{"1 2", 12}, R{"-3.5", -3.5}, R{"+7", 7}, R{".5", 0.5},
                R{"1e3", 1000}, R{"2E", 2}, R{"abc", 0}, R{"", 0}, R{"-", 0}, R{"0x10", 0}})
        EXPECT_DOUBLE_EQ(mv::Settings::ReadNumber(r.text), r.v) << r.text;

    struct N { double v; std::optional<int> n; };
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, 0.5 to 0. A value outside the 32-bit
    // range gives no number instead of wrapping: 2147483647 is the last that fits, one more does
    // not, nor does infinity.
    for (N n : {N{2.5, 2}, N{3.5, 4}, N{-2.5, -2}, N{0.5, 0}, N{1.5, 2}, N{2147483647.0, 2147483647},
                N{2147483648.0, std::nullopt}, N{-3e10, std::nullopt}, N{HUGE_VAL, std::nullopt}})
        EXPECT_EQ(mv::Settings::RoundToLong(n.v), n.n) << n.v;
}

TEST_F(SettingsReader, WrittenFileReadsBackToTheSameSettings)
{
    // All 30 addresses and all 10 phone numbers are filled, so a key with a two-digit number that
    // was mistaken for a one-digit one (TelnetAddr1 and TelnetAddr10) would show up in the
    // comparison.
    for (int i = 0; i < 30; ++i) c.TelnetAddr[size_t(i)] = "host" + std::to_string(i + 1);
    for (int i = 0; i < 10; ++i) c.PhoneNumbers[size_t(i)] = "phone" + std::to_string(i + 1);
    c.ConnectType = 0; c.NetworkType = 3; c.TelnetPort = 2323; c.TelnetTerminalType = "hp700";
    c.NSVTPort = 1571; c.DialPrefix = "9,"; c.CommPort = "Com 3"; c.BaudRate = "9600"; c.Parity = "Even";
    c.DataBits = "7"; c.StopBits = "2"; c.HandShakeProtocol = "RTS/CTS"; c.EchoMode = true;
    c.RespondToEnqFlag = false; c.SSHUser = "op";
    s.SetFontIndex(3); s.SetColorScheme(12, true); s.SetPrintFontHeight(25);
    s.SetWindowPlace(1500.25, -120); s.SetWindowMaximized(true);
    s.SetKeyboardEnterKey(1); s.SetNumpadEnterKey(1); s.SetSmartReturnMode(false); s.SetCapsLockMode(true);
    s.SetCursorStyle(2); s.SetFunctionKeyLayout(2); s.SetLanguage("Danish"); s.SetHostCharacterSet("Latin1");
    app->mem.SetDisplayWidth(132);
    mv::RawSettings(s).UserKeyAttr[0] = 1; mv::RawSettings(s).FuncKeyLabel1[5][0] = "  top"; mv::RawSettings(s).FuncKeyLabel2[5][0] = "bottom";
    // The length is given because the string holds a NUL, at which the constructor would otherwise
    // stop. The ten characters take in an ESC, a backslash, a blank inside the text, DEL, a byte
    // above 127 and the NUL, and all must come back.
    mv::RawSettings(s).UserKeyString[0] = std::string("\x1b&dB\\ \x7f\xe9\0z", 10);
    mv::RawSettings(s).UserKeyAttr[7] = 2; mv::RawSettings(s).UserKeyString[7] = "LOGON  ";  // trailing blanks are lost
    ASSERT_EQ(s.CreateSettingsFile(path), 0);
    // A copy, taken before SetDefaults below changes c; a reference would compare the settings
    // with themselves.
    const mv::ConnectionSettings written = c;

    // Both resets come before the read, so that a value found afterwards must come from the file.
    // Without them a key the reader skipped would still hold its old value and pass.
    s.SetDefaults();
    ClearUserKeys(s);
    ASSERT_EQ(s.ReadSettingsFile(path), 0);
    EXPECT_EQ(c.TelnetAddr, written.TelnetAddr);
    EXPECT_EQ(c.PhoneNumbers, written.PhoneNumbers);
    EXPECT_EQ(c.ConnectType, 0); EXPECT_EQ(c.NetworkType, 3); EXPECT_EQ(c.TelnetPort, 2323);
    EXPECT_EQ(c.TelnetTerminalType, "hp700"); EXPECT_EQ(c.NSVTPort, 1571); EXPECT_EQ(c.DialPrefix, "9,");
    EXPECT_EQ(c.CommPort, "Com 3"); EXPECT_EQ(c.BaudRate, "9600"); EXPECT_EQ(c.Parity, "Even");
    EXPECT_EQ(c.DataBits, "7"); EXPECT_EQ(c.StopBits, "2"); EXPECT_EQ(c.HandShakeProtocol, "RTS/CTS");
    EXPECT_TRUE(c.EchoMode); EXPECT_FALSE(c.RespondToEnqFlag); EXPECT_EQ(c.SSHUser, "op");
    EXPECT_EQ(s.FontIndex(), 3); EXPECT_EQ(s.ColorIndex(), 12); EXPECT_EQ(s.InverseVideo(), -1);
    // Compared as a float, since the file's text is written with single precision.
    EXPECT_EQ(s.PrintFontHeight(), 25); EXPECT_FLOAT_EQ(float(s.LeftPosition()), 1500.25f);
    EXPECT_EQ(s.TopPosition(), -120); EXPECT_TRUE(s.WindowMaximized());
    EXPECT_EQ(s.KeyboardEnterKey(), 1); EXPECT_EQ(s.NumpadEnterKey(), 1); EXPECT_FALSE(s.SmartReturnMode());
    // Only the cursor style was set before the write, but after the read the shape in use and the
    // saved shape must both agree with it.
    EXPECT_TRUE(s.CapsLockMode()); EXPECT_EQ(s.CursorStyle(), 2); EXPECT_EQ(s.CursorShape(), 2);
    EXPECT_EQ(s.SavedCursorShape(), 2); EXPECT_EQ(s.FunctionKeyLayout(), 2); EXPECT_EQ(s.Language(), "Danish");
    EXPECT_EQ(s.HostCharacterSet(), "Latin1");
    // The right margin is a column counted from 0, hence one less than the width.
    EXPECT_EQ(app->mem.MaxDisplayWidth(), 132); EXPECT_EQ(app->mem.RightMargin(), 131);
    EXPECT_EQ(s.UserKeyAttr()[0], 1); EXPECT_EQ(s.FuncKeyLabel1()[5][0], "  top");
    EXPECT_EQ(s.FuncKeyLabel2()[5][0], "bottom");
    EXPECT_EQ(s.UserKeyString()[0], std::string("\x1b&dB\\ \x7f\xe9\0z", 10));
    EXPECT_EQ(s.UserKeyAttr()[7], 2); EXPECT_EQ(s.UserKeyString()[7], "LOGON");
}

// A file the program wrote, saved again by an editor with Unix line ends,
// with some lines so, without the last line end or with a byte-order mark,
// gives the settings of the file as written, and is written back as it was.
TEST_F(SettingsReader, LineEndsAndAByteOrderMarkAsEditorsWriteThemReadAsTheWrittenFile)
{
    for (int i = 0; i < 30; ++i) c.TelnetAddr[size_t(i)] = "host" + std::to_string(i + 1);
    c.TelnetAddr[0] = "build.example:2023";
    c.PhoneNumbers[4] = "555-0123";
    c.TelnetPort = 2323; c.ConnectType = 0; c.NetworkType = 0; c.BaudRate = "9600"; c.Parity = "Even";
    c.SSHUser = "op"; c.DialPrefix = "9,";
    s.SetFontIndex(3); mv::RawSettings(s).ColorIndex = 12; s.SetWindowMaximized(true); s.SetLanguage("Danish");
    mv::RawSettings(s).UserKeyAttr[0] = 1; mv::RawSettings(s).FuncKeyLabel1[5][0] = "  top"; mv::RawSettings(s).UserKeyString[0] = "\x1b&dB";
    const std::string written = Write();
    const auto writtenValues = KeyValues(written);
    // The cases below edit these two lines by searching for their exact text. Were they written
    // differently, the search would find nothing and the mixed line-end case would quietly test an
    // unedited file.
    ASSERT_EQ(writtenValues.at("Telnet Port = "), "2323");
    ASSERT_EQ(writtenValues.at("TelnetAddr1 = "), "build.example:2023");

    // Replaces each occurrence and goes on behind the inserted text, so a replacement that
    // contains the searched text is not replaced again. The searched text must not be empty, or
    // the loop would not end.
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
            text.replace(p, from.size(), to);
        return text;
    };
    const std::string lf = replaced(written, "\r\n", "\n");
    const std::string bom = "\xEF\xBB\xBF";
    // Up to the end of the last key with a value, without its line end (the
    // password's line after it is always empty).
    const std::string lastKey = "SSH User Login = op";
    const size_t cut = written.find(lastKey) + lastKey.size();
    // The cut position means nothing if the key was not found, so this stops the test before the
    // position is used.
    ASSERT_NE(written.find(lastKey), std::string::npos);
    struct Case {
        const char* what;
        std::string bytes;
        size_t end = std::string::npos;  // the written file's bytes it holds: all
    } cases[] = {
        {"LF", lf},
        {"CR LF but the edited lines LF",
         replaced(replaced(written, "Telnet Port = 2323\r\n", "Telnet Port = 2323\n"),
                  "TelnetAddr1 = build.example:2023\r\n", "TelnetAddr1 = build.example:2023\n")},
        {"the header LF, the keys CR LF", replaced(written.substr(0, 490), "\r\n", "\n") + written.substr(490)},
        {"CR LF, the last line without its end", written.substr(0, cut), cut},
        {"LF, the last line without its end", replaced(written.substr(0, cut), "\r\n", "\n"), cut},
        {"a byte-order mark, CR LF", bom + written},
        {"a byte-order mark, LF", bom + lf},
    };
    // A second file, so that the settings just read can be written out while path keeps the edited
    // bytes for the check that follows.
    const std::string twin = app.home() + "/config/twin.mvd";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WriteFileBytes(path, k.bytes);
        // The key text is what stands from byte 501 of the file as the
        // program wrote it: a mark or a line end counted as it stands would
        // move the place where the first key line is cut.
        std::string keyText;
        ASSERT_EQ(mv::Settings::ReadKeyText(path, keyText), 0);
        // The end is an offset in the file as written, not in the case's own bytes: with LF ends
        // those are fewer. The key text must come out with CR LF from offset 500 on, so its length
        // is the end minus 500, or everything when no end is given.
        EXPECT_EQ(keyText, written.substr(500, k.end == std::string::npos ? k.end : k.end - 500));
        s.SetDefaults();
        ClearUserKeys(s);
        ASSERT_EQ(s.ReadSettingsFile(path), 0);
        EXPECT_EQ(c.TelnetPort, 2323);
        EXPECT_EQ(c.TelnetAddr[0], "build.example:2023");
        // Every value: what the settings read write is what was written.
        ASSERT_EQ(s.CreateSettingsFile(twin), 0);
        // Compared key by key and not as bytes, because the twin's header carries its own name.
        EXPECT_EQ(KeyValues(ReadFileBytes(twin)), writtenValues);

        // Written back with CR LF, whether whole or by a group's update.
        EXPECT_EQ(s.CreateSettingsFile(path), 0);
        // The file overwritten here still held the edited bytes, so the mark and the LF ends must
        // both be gone and the missing last lines be back.
        EXPECT_EQ(ReadFileBytes(path), written);
        // The write above has already mended the file, so the edited bytes are put back before the
        // update gets its turn.
        WriteFileBytes(path, k.bytes);
        s.SetSettingsFileName(path);
        s.UpdateNewSetting("", 16);
        EXPECT_EQ(ReadFileBytes(path), written);
    }
}

TEST_F(SettingsReader, HandEditedFileFollowsTheReadingRules)
{
    // A port that is neither the default 23 nor the 0 in the file, so the check below can tell
    // "left unchanged" from "set back to the default".
    c.TelnetPort = 4000;
    ASSERT_EQ(Read({
        "baud rate=9600",                         // any case, no blanks around "="
        "BAUD RATE = 1200",                       // a second line for a key is ignored
        "a line without an equals sign",
        "  Respond to ENQ =   yes  ",             // words are case-sensitive
        "Echo = On",
        "Host Character Set = rOmAn 8/9",         // except the host character set
        "Font Index = 2.5",                       // halves to even
        "Color Index = 3.5",
        "PrintFontHeight = 26",
        "Telnet Port = 0",                        // not above 0: unchanged
        "Telnet Terminal Type = hp = 700",        // further "=" belong to the value
        "Phone Number3 = [direct connect]",
        "F1 = T",
        "F2 = Nabc     de      \\065\\256\\",      // \256 adds nothing; a short escape at the end
        "Number of Data Bits =   ",               // empty value: skipped, default kept
        "Unknown Key = 1",
        "SSH Login Password = 41424344",          // a stored password is ignored
        "Keyboard Enter Key = Enter",
        "Numpad Enter Key = Tab",
        "Cursor Style = underline",               // not "Underline": block
    }), 0);
    EXPECT_EQ(c.BaudRate, "9600");
    EXPECT_FALSE(c.RespondToEnqFlag);
    EXPECT_TRUE(c.EchoMode);
    EXPECT_EQ(s.HostCharacterSet(), "Roman8");
    EXPECT_EQ(s.FontIndex(), 2);
    EXPECT_EQ(s.ColorIndex(), 4);
    // 26 is out of range and falls back to 9; it does not leave the height that was set before.
    EXPECT_EQ(s.PrintFontHeight(), 9);
    EXPECT_EQ(c.TelnetPort, 4000);
    EXPECT_EQ(c.TelnetTerminalType, "hp = 700");
    // The bracketed entry is a fixed word that the reader replaces with its longer text.
    EXPECT_EQ(c.PhoneNumbers[2], "no modem/direct connect to host");
    // The value is the attribute letter alone. Labels and string that the value is too short to
    // hold come out empty, and the key is still accepted.
    EXPECT_EQ(s.UserKeyAttr()[0], 2);
    EXPECT_EQ(s.FuncKeyLabel1()[5][0], "");
    EXPECT_EQ(s.UserKeyString()[0], "");
    EXPECT_EQ(s.UserKeyAttr()[1], 0);
    // The value splits by position: N, eight characters "abc" with blanks, eight characters "de"
    // with blanks, and the string after them. The labels lose their trailing blanks. In the string
    // \065 is the letter A.
    EXPECT_EQ(s.FuncKeyLabel1()[5][1], "abc");
    EXPECT_EQ(s.FuncKeyLabel2()[5][1], "de");
    EXPECT_EQ(s.UserKeyString()[1], std::string("A\0", 2));  // "\" alone reads as code 0
    EXPECT_EQ(c.DataBits, "8");
    EXPECT_EQ(c.SSHPassword, "");
    EXPECT_EQ(s.KeyboardEnterKey(), 1);
    EXPECT_EQ(s.NumpadEnterKey(), 2);
    EXPECT_EQ(s.CursorStyle(), 2);
}

TEST_F(SettingsReader, NumericKeysTable)
{
    // Each row names the getter to ask, so settings of different names share one loop; all of them
    // return an int.
    struct Case { const char* line; int (mv::Settings::*field)() const; int expected; };
    // Out-of-range values keep the default; the print height falls back to 9.
    const Case cases[] = {
        {"PrintFontHeight = -1", &mv::Settings::PrintFontHeight, 9},
        {"PrintFontHeight = 25", &mv::Settings::PrintFontHeight, 25},
        {"PrintFontHeight = 0", &mv::Settings::PrintFontHeight, 0},
        {"Font Index = 3.5", &mv::Settings::FontIndex, 1},
        {"Font Index = 7", &mv::Settings::FontIndex, 1},
        {"Font Index = 0", &mv::Settings::FontIndex, 0},
        {"Color Index = 13", &mv::Settings::ColorIndex, 9},
        {"Color Index = -1", &mv::Settings::ColorIndex, 9},
        {"Color Index = 12abc", &mv::Settings::ColorIndex, 12},
        {"InverseVideo = -1", &mv::Settings::InverseVideo, -1},
        {"InverseVideo = 99999999999", &mv::Settings::InverseVideo, 0},
        // Any other number is inverse video too, kept as -1.
        {"InverseVideo = 1", &mv::Settings::InverseVideo, -1},
        {"InverseVideo = -2", &mv::Settings::InverseVideo, -1},
        {"InverseVideo = 0", &mv::Settings::InverseVideo, 0},
    };
    // Defaults are restored for each row, since a refused value leaves the old one standing and
    // would otherwise show the row before. Rounding comes ahead of the range check: Font Index 3.5
    // becomes 4, which is refused although 3 is allowed, and the default 1 stays.
    for (const Case& k : cases) {
        s.SetDefaults();
        ASSERT_EQ(Read({k.line}), 0);
        EXPECT_EQ((s.*(k.field))(), k.expected) << k.line;
    }

    // The same check for plain members of the connection settings, which are reached by a pointer
    // to the field and not through a getter. A port must be above 0 and fit a port number: "abc"
    // reads as 0 and 70000 is too large, so both leave 23.
    struct ConnCase { const char* line; int mv::ConnectionSettings::*field; int expected; };
    const ConnCase conn[] = {
        {"Connect Type = 0", &mv::ConnectionSettings::ConnectType, 0},
        {"Connect Type = 2", &mv::ConnectionSettings::ConnectType, 1},
        {"Network Type = 3", &mv::ConnectionSettings::NetworkType, 3},
        {"Network Type = 4", &mv::ConnectionSettings::NetworkType, 1},
        {"Telnet Port = abc", &mv::ConnectionSettings::TelnetPort, 23},
        {"Telnet Port = 70000", &mv::ConnectionSettings::TelnetPort, 23},
        {"Telnet Port = 2023", &mv::ConnectionSettings::TelnetPort, 2023},
        {"NSVT port = 1600", &mv::ConnectionSettings::NSVTPort, 1600},
    };
    for (const ConnCase& k : conn) {
        s.SetDefaults();
        ASSERT_EQ(Read({k.line}), 0);
        EXPECT_EQ(c.*(k.field), k.expected) << k.line;
    }

    struct Width { std::vector<std::string> lines; int width; };
    // MaxRow is an indirect way to give the width: 599 stands for 200 columns, 600 for 80 and 899
    // for 132. It and Max Display Width set the same thing, so their order in the file counts. A
    // width of 100 is not accepted and leaves 80.
    const Width widths[] = {
        {{"MaxRow = 599"}, 200},
        {{"MaxRow = 600"}, 80},
        {{"MaxRow = 899"}, 132},
        {{"Max Display Width = 132", "MaxRow = 599"}, 200},  // the later line decides
        {{"MaxRow = 599", "Max Display Width = 132"}, 132},
        {{"Max Display Width = 100"}, 80},
    };
    for (const Width& w : widths) {
        s.SetDefaults();
        ASSERT_EQ(Read(w.lines), 0);
        EXPECT_EQ(app->mem.MaxDisplayWidth(), w.width) << w.lines[0];
        EXPECT_EQ(app->mem.RightMargin(), w.width - 1) << w.lines[0];
    }

    s.SetDefaults();
    // The two positions are judged separately: the one far too large stays at -999 while the other
    // is taken from the same file.
    ASSERT_EQ(Read({"Left Position = 1e30", "Top Position = 250.5"}), 0);
    EXPECT_EQ(s.LeftPosition(), -999);
    EXPECT_EQ(s.TopPosition(), 250.5);
}

TEST_F(SettingsReader, StopsAtTheFirstEmptyLineAndReadsFromByte501)
{
    // The first line parsed starts ten blanks into the first key line.
    std::string bytes = std::string(490, '#') + std::string(21, ' ') + "Window Maximized = Yes\r\n" +
                        "Echo = On\r\n\r\nParity = Odd\r\n";
    WriteFileBytes(path, bytes);
    // The header here is nothing but # signs, so the reader goes by position and does not look at
    // the header's text.
    ASSERT_EQ(s.ReadSettingsFile(path), 0);
    EXPECT_TRUE(s.WindowMaximized());
    EXPECT_TRUE(c.EchoMode);
    // The Parity line stands behind the empty line and must not be reached.
    EXPECT_EQ(c.Parity, "None");

    // A file that breaks off mid-line is read up to the break; the missing
    // end of the last 100-byte step adds nothing to the value.
    WriteFileBytes(path, std::string(498, '#') + "\r\nBaud Rate = 2400\r\nParity = Ev");
    ASSERT_EQ(s.ReadSettingsFile(path), 0);
    EXPECT_EQ(c.BaudRate, "2400");
    EXPECT_EQ(c.Parity, "Ev");
}

TEST_F(SettingsReader, ResultsForMissingShortAndEmptyFiles)
{
    // A marker value: 0 is returned for a missing file as well as for a good read, so only an
    // unchanged baud rate shows that nothing was taken in.
    c.BaudRate = "300";
    EXPECT_EQ(s.ReadSettingsFile(app.home() + "/config/none.mvd"), 0);
    EXPECT_EQ(s.ReadSettingsFile(app.home() + "/config"), 0);  // a folder cannot be read
    // Exactly 500 bytes leave nothing from byte 501 on, and the bare header below is shorter still
    // at 490. Both exist but hold no key text, which is -1 and not the 0 of a missing file.
    WriteFileBytes(path, std::string(500, ' '));
    EXPECT_EQ(s.ReadSettingsFile(path), -1);
    WriteFileBytes(path, mv::Settings::BuildHeader(path));
    EXPECT_EQ(s.ReadSettingsFile(path), -1);
    // A NUL at byte 501 counts as no key text either, and the good line behind it is not read.
    WriteFileBytes(path, std::string(500, ' ') + std::string(1, '\0') + "Baud Rate = 9600\r\n");
    EXPECT_EQ(s.ReadSettingsFile(path), -1);
    EXPECT_EQ(c.BaudRate, "300");

    // A device is not a settings file: it is not read (as a missing file),
    // and the rewrite leaves it alone.
    if (std::filesystem::exists("/dev/zero")) {
        // This device gives zeros without end, so a reader that waited for the end of the file
        // would not come back.
        EXPECT_EQ(s.ReadSettingsFile("/dev/zero"), 0);
        s.SetSettingsFileName("/dev/zero");
        s.UpdateNewSetting("NewCommConfig", 0);
    }
    EXPECT_EQ(c.BaudRate, "300");
}

// ---------------------------------------------------------------------------
// What may be overwritten with settings

TEST_F(SettingsWriter, OnlyAFileThatReadsAsSettingsIsOverwritten)
{
    const std::string written = Write();
    // The flag is used for the text check, the write's result and what the file holds afterwards.
    // An equals sign alone does not make settings, as the notes show, and one line of prose is
    // enough to refuse a file that begins with a good key. Empty files and bare headers pass,
    // since there is nothing in them to lose.
    struct Case {
        const char* what;
        std::string bytes;
        bool settings;
    } cases[] = {
        {"as written", written, true},
        {"empty", "", true},
        {"the header alone", mv::Settings::BuildHeader(path), true},
        {"hand-edited, LF line ends", "baud rate=9600\nEcho = On\n", true},
        {"an older file's key", "Baud Rate = 9600\r\nScreen Saver = Off\r\n", true},
        {"broken off in its last line", written.substr(0, 700), true},
        {"notes", "Shopping\nmilk\nCall Anna = tomorrow\n", false},
        {"a settings line, then prose", "Baud Rate = 9600\r\nhello there\r\n", false},
        {"a value without a key", " = 9600\r\n", false},
        {"star lines only", "*****\r\n*****\r\n", false},
        {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\n\x03\0>\0\n", 16), false},
        {"a byte-order mark, then the file as written", "\xEF\xBB\xBF" + written, true},
        {"a byte-order mark, then notes", "\xEF\xBB\xBFShopping\nmilk\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mv::Settings::IsSettingsText(c.bytes), c.settings);
        WriteFileBytes(path, c.bytes);
        // 75 is the result for a file that is not settings; a read-only file gives 70, as the next
        // test shows.
        EXPECT_EQ(s.CreateSettingsFile(path), c.settings ? 0 : 75);
        if (c.settings)
            EXPECT_EQ(ReadFileBytes(path), written);
        else
            EXPECT_EQ(ReadFileBytes(path), c.bytes) << "left as it was";
    }
}

TEST_F(SettingsWriter, AFileItsOwnerMadeReadOnlyIsNotOverwrittenEvenByTheSuperuser)
{
    const std::string old = Write();
    // The superuser may open a file for writing in spite of its mode, so a failing open is not
    // enough here: the result must come from the mode bits.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Changes a setting, so that a write which did go through would alter the file's bytes.
    c.BaudRate = "110";
    EXPECT_EQ(s.CreateSettingsFile(path), 70);
    s.SetSettingsFileName(path);
    // The update is called without a result to look at, so the file's bytes and mode are checked
    // instead.
    s.UpdateNewSetting("NewCommConfig", 0);
    EXPECT_EQ(ReadFileBytes(path), old);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);

    // With its owner's write bit back it is written again.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(s.CreateSettingsFile(path), 0);
    EXPECT_NE(ReadFileBytes(path), old);

    // The pointer file the same way.
    ASSERT_EQ(s.MakeDefaultFile(), 0);
    const std::string pointer = s.PointerFilePath();
    const std::string held = ReadFileBytes(pointer);
    ASSERT_EQ(::chmod(pointer.c_str(), 0444), 0);
    EXPECT_EQ(s.UpdateDefaultFile(app.home() + "/config/other.mvd"), 70);
    EXPECT_EQ(s.MakeDefaultFile(), 70);
    EXPECT_EQ(ReadFileBytes(pointer), held);
}

TEST_F(SettingsReader, ValuesAreCutToTheLongestASettingTakes)
{
    // Ten megabytes, 10 * 1048576 characters, on a single line. The language beside it is one
    // character over the limit of 1024, which checks the edge itself.
    const std::string huge(10 << 20, 'h');
    ASSERT_EQ(Read({"TelnetAddr1 = " + huge, "Language = " + std::string(1025, 'L'),
                    "F1 = T" + std::string(3000, 'k')}),
              0);
    EXPECT_EQ(c.TelnetAddr[0], std::string(1024, 'h'));
    EXPECT_EQ(s.Language(), std::string(1024, 'L'));
    // The cut applies to the whole value before it is split up. The letter T and the two labels of
    // 8 take 17 of the 1024 characters, which leaves 1007 for the string.
    EXPECT_EQ(s.UserKeyString()[0].size(), 1024u - 17u);

    // The rewrite carries a long value over cut the same way.
    s.SetSettingsFileName(path);
    WriteFileBytes(path, KeyFile({"TelnetAddr1 = " + huge, "Echo = On"}));
    s.UpdateNewSetting("NewTerminalPref", 0);
    // A loose bound that only has to tell a cut value from the ten megabytes; the exact length is
    // checked after the file is read again.
    EXPECT_LT(ReadFileBytes(path).size(), 20000u);
    EXPECT_EQ(s.ReadSettingsFile(path), 0);
    EXPECT_EQ(c.TelnetAddr[0], std::string(1024, 'h'));
}
