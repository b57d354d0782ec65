// The group and key rewrite of the settings file, and rewrites that fail.

#include "SettingsTestUtil.h"

#include "shell/App.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <vector>
#include <functional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace settingstest;
using mvtest::ReadFileBytes;
using mvtest::WriteFileBytes;

namespace {

struct SettingsUpdate : SettingsFileFixture {
    void SetUp() override
    {
        SettingsFileFixture::SetUp();
        s.SetSettingsFileName(path);
    }

    // The files beside the settings file that a save writes first.
    int Replacements()
    {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(app.home() + "/config"))
            n += entry.path().filename().string().rfind(".default.mvd.new", 0) == 0;
        return n;
    }

    // A second set of values for every stored setting.
    void ChangeEverything()
    {
        c.BaudRate = "2400"; c.CommPort = "Com 2"; c.HandShakeProtocol = "None"; c.RespondToEnqFlag = false;
        c.Parity = "Odd"; c.DataBits = "7"; c.StopBits = "2"; c.EchoMode = true; c.ConnectType = 0;
        c.TelnetPort = 992; c.TelnetTerminalType = "hp2392"; c.NSVTPort = 1600; c.NetworkType = 3;
        c.TelnetAddr[0] = "changed"; c.TelnetAddr[2] = "third"; c.TelnetAddr[10] = "eleventh";
        c.PhoneNumbers[0] = "555"; c.PhoneNumbers[4] = "556"; c.DialPrefix = " 8 "; c.SSHUser = "me";
        c.SSHPassword = "hunter2";
        s.SetFontIndex(0); s.SetColorScheme(3, true); s.SetPrintFontHeight(12);
        s.SetWindowPlace(10, 20); s.SetKeyboardEnterKey(1); s.SetNumpadEnterKey(2);
        s.SetControlCodesTransmitted(true); s.SetWindowMaximized(true); s.SetCapsLockMode(true); s.SetCursorStyle(2);
        s.SetFunctionKeyLayout(1); s.SetLanguage("German"); s.SetHostCharacterSet("Latin1");
        app->mem.SetDisplayWidth(200); s.SetSmartReturnMode(false);
        for (int i = 0; i < 8; ++i) {
            mv::RawSettings(s).UserKeyAttr[size_t(i)] = 1;
            mv::RawSettings(s).FuncKeyLabel1[5][size_t(i)] = "k" + std::to_string(i);
            mv::RawSettings(s).UserKeyString[size_t(i)] = "x\r";
        }
    }

    // The file as the writer makes it for the running values (its key lines).
    std::map<std::string, std::string> WrittenNow()
    {
        const std::string other = app.home() + "/other.mvd";
        EXPECT_EQ(s.CreateSettingsFile(other), 0);
        return KeyValues(ReadFileBytes(other));
    }
};

std::set<int> Range(int a, int b)
{
    std::set<int> r;
    for (int k = a; k <= b; ++k) r.insert(k);
    return r;
}

std::set<int> Join(std::initializer_list<std::set<int>> parts)
{
    std::set<int> r;
    for (const auto& p : parts) r.insert(p.begin(), p.end());
    return r;
}

} // namespace

TEST_F(SettingsUpdate, EachGroupReplacesItsKeysAndKeepsEveryOtherLine)
{
    struct Group { const char* name; std::set<int> keys; };
    const Group groups[] = {
        {"NewCommConfig", Join({Range(1, 8), Range(15, 24), Range(35, 70), {83, 84}})},
        {"newfunckeyconfig", Range(73, 80)},
        {"NewTerminalPref", {27, 28, 32, 33, 34, 71, 72, 81, 82}},
        {"NEWPRINTCONFIG", {13}},
        {"NoSuchGroup", {}},
    };
    for (const Group& g : groups) {
        SetUp();
        ASSERT_EQ(s.CreateSettingsFile(path), 0);
        const std::string before = ReadFileBytes(path);
        const auto oldValues = KeyValues(before);
        ChangeEverything();
        const auto newValues = WrittenNow();

        s.UpdateNewSetting(g.name, 0);
        const std::string after = ReadFileBytes(path);
        EXPECT_EQ(after.substr(0, 490), before.substr(0, 490)) << g.name;
        EXPECT_EQ(after.substr(after.size() - 148), before.substr(before.size() - 148)) << g.name;

        // Expected: each key from the new values when in the group, else the old.
        std::map<std::string, std::string> expected;
        for (int k = 1; k <= 84; ++k) {
            const std::string& key = s.SettingsKeys()[size_t(k)];
            const auto& from = g.keys.count(k) ? newValues : oldValues;
            if (auto it = from.find(key); it != from.end()) expected[key] = it->second;
        }
        EXPECT_EQ(KeyValues(after), expected) << g.name;
    }
}

TEST_F(SettingsUpdate, RewriteWithoutReplacementIsByteForByte)
{
    ChangeEverything();
    ASSERT_EQ(s.CreateSettingsFile(path), 0);
    const std::string written = ReadFileBytes(path);
    SetUp();
    for (int key : {12, 83, 84, 85}) {
        s.UpdateNewSetting("", key);
        EXPECT_EQ(ReadFileBytes(path), written) << key;
    }
}

TEST_F(SettingsUpdate, SingleKeysReplaceOnlyTheirLine)
{
    struct Single { int key; const char* keyText; std::function<void()> change; const char* value; };
    const Single cases[] = {
        {9, "Font Index = ", [&] { s.SetFontIndex(2); }, "2"},
        {11, "Color Index = ", [&] { mv::RawSettings(s).ColorIndex = 0; }, "0"},
        {14, "InverseVideo = ", [&] { s.SetInverseVideo(true); }, "-1"},
        {25, "Left Position = ", [&] { s.SetWindowPlace(0.75, s.TopPosition()); }, ".75"},
        {29, "Control Code Flag = ", [&] { s.SetControlCodesTransmitted(true); }, "True"},
        {31, "Window Maximized = ", [&] { s.SetWindowMaximized(true); }, "Yes"},
        {82, "Smart Return Mode = ", [&] { s.SetSmartReturnMode(false); }, "False"},
        {75, "F3 = ", [&] {
             mv::RawSettings(s).UserKeyAttr[2] = 1; mv::RawSettings(s).FuncKeyLabel1[5][2] = "abc"; mv::RawSettings(s).FuncKeyLabel2[5][2] = "de";
             mv::RawSettings(s).UserKeyString[2] = "\x1bxy\\z";
         }, "Labc     de      \\027xy\\092z"},
        {28, "Numpad Enter Key = ", [&] { s.SetNumpadEnterKey(1); }, "Enter"},
        {28, "Numpad Enter Key = ", [&] { s.SetNumpadEnterKey(5); }, "Return"},  // not replaced alone
    };
    for (const Single& k : cases) {
        SetUp();
        ASSERT_EQ(s.CreateSettingsFile(path), 0);
        auto expected = KeyValues(ReadFileBytes(path));
        k.change();
        c.BaudRate = "110";  // not the key asked for: stays as the file held it
        s.UpdateNewSetting("", k.key);
        expected[k.keyText] = k.value;
        EXPECT_EQ(KeyValues(ReadFileBytes(path)), expected) << k.key;
    }
}

TEST_F(SettingsUpdate, RewriteKeepsWhatTheFileHeldAndDropsWhatNoKeyTakes)
{
    WriteFileBytes(path, KeyFile({
        "Baud Rate =    9600   ",       // leading blanks go, trailing blanks are carried
        "Echo = On",
        "Echo = Off",                   // second line of a key: dropped
        "Size Index = 3",               // never written
        "AutoSave = Yes",
        "MaxRow = 599",
        "Stranger = here",              // names no key
        "TelnetAddr1 = one",
        "SSH Login Password = 4142",    // a stored password is dropped
    }));
    s.UpdateNewSetting("NewTerminalPref", 0);
    const auto v = KeyValues(ReadFileBytes(path));
    EXPECT_EQ(v.at("Baud Rate = "), "9600   ");
    EXPECT_EQ(v.at("Echo = "), "On");
    EXPECT_EQ(v.at("TelnetAddr1 = "), "one");
    EXPECT_EQ(v.count("TelnetAddr3 = "), 0u);     // missing host lines stay missing
    EXPECT_EQ(v.at("SSH User Login = "), "");     // missing other keys get an empty value
    EXPECT_EQ(v.at("SSH Login Password = "), "");
    EXPECT_EQ(v.at("Language = "), "English");   // the group's keys
    for (const char* gone : {"Size Index = ", "AutoSave = ", "MaxRow = ", "Stranger = "})
        EXPECT_EQ(v.count(gone), 0u) << gone;
    EXPECT_EQ(KeyLines(ReadFileBytes(path)).size(), 42u);  // the 41 keys always written and host 1
}

TEST_F(SettingsUpdate, DoesNothingWithoutAFileOrAGroupOrKey)
{
    s.UpdateNewSetting("NewCommConfig", 0);
    EXPECT_FALSE(std::filesystem::exists(path));

    const std::string odd = KeyFile({"Stranger = here", "Echo = On"});
    WriteFileBytes(path, odd);
    s.UpdateNewSetting("", 0);
    s.UpdateNewSetting("", -3);
    EXPECT_EQ(ReadFileBytes(path), odd);

    WriteFileBytes(path, std::string(500, ' '));  // nothing from byte 501 on
    s.UpdateNewSetting("NewCommConfig", 0);
    EXPECT_EQ(ReadFileBytes(path), std::string(500, ' '));
}

// While rewrites are held, a key goes to the file it was noted for, though
// another settings file is taken meanwhile, and a file that is read holds
// the keys noted for it first.
TEST_F(SettingsUpdate, HeldRewritesGoToTheirOwnFileAndAreInItBeforeItIsRead)
{
    const std::string other = app.home() + "/config/other.mvd";
    ASSERT_EQ(s.CreateSettingsFile(path), 0);
    ASSERT_EQ(s.CreateSettingsFile(other), 0);
    const auto colour = [](const std::string& file) { return KeyValues(ReadFileBytes(file)).at("Color Index = "); };
    {
        const mv::Settings::HeldWrites hold(s);
        mv::RawSettings(s).ColorIndex = 3;
        s.UpdateNewSetting("", 11);
        s.SetSettingsFileName(other);
        mv::RawSettings(s).ColorIndex = 5;
        s.UpdateNewSetting("", 11);
    }
    EXPECT_EQ(colour(path), "3");
    EXPECT_EQ(colour(other), "5");

    {
        const mv::Settings::HeldWrites hold(s);
        mv::RawSettings(s).ColorIndex = 7;
        s.UpdateNewSetting("", 11);
        EXPECT_EQ(s.ReadSettingsFile(other), 0);
        EXPECT_EQ(s.ColorIndex(), 7) << "the file was read without the key noted for it";
        EXPECT_EQ(colour(other), "7");
    }
    EXPECT_EQ(colour(other), "7");
    EXPECT_EQ(colour(path), "3");
}

TEST_F(SettingsUpdate, TheSessionPasswordIsNeverWritten)
{
    c.SSHPassword = "hunter2";
    c.SSHUser = "me";
    ASSERT_EQ(s.CreateSettingsFile(path), 0);
    s.UpdateNewSetting("NewCommConfig", 0);
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
    EXPECT_EQ(KeyValues(bytes).at("SSH Login Password = "), "");
    EXPECT_EQ(KeyValues(bytes).at("SSH User Login = "), "me");
    EXPECT_EQ(c.SSHPassword, "hunter2");  // kept for the session
}

// ---------------------------------------------------------------------------
// Failures leave the old file as it was.

// Two runs of the program may save the same file at once: each writes its
// replacement under a name of its own, and neither removes or renames the
// other's (here a half-written one, under the name earlier versions used
// and under one of the names used now).
TEST_F(SettingsUpdate, AnotherRunsReplacementIsNeitherRemovedNorTakenForItsOwn)
{
    ASSERT_EQ(s.CreateSettingsFile(path), 0);
    const std::vector<std::string> others = {app.home() + "/config/.default.mvd.new",
                                             app.home() + "/config/.default.mvd.new.Ab12Cd"};
    for (const std::string& other : others) WriteFileBytes(other, "another run's half");

    c.BaudRate = "110";
    s.UpdateNewSetting("NewCommConfig", 0);
    EXPECT_EQ(KeyValues(ReadFileBytes(path)).at("Baud Rate = "), "110");
    for (const std::string& other : others) EXPECT_EQ(ReadFileBytes(other), "another run's half") << other;
    EXPECT_EQ(Replacements(), 2) << "nothing of this save is left beside the file";
}

TEST_F(SettingsUpdate, NoRoomHalfWayLeavesTheOldFileAndNoTemporaryFile)
{
    ChangeEverything();
    ASSERT_EQ(s.CreateSettingsFile(path), 0);
    const std::string old = ReadFileBytes(path);
    ASSERT_GT(old.size(), 1500u);

    // Files may grow to 1000 bytes only: the write stops half way with
    // "disk full" (the signal is ignored so that the write reports it).
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    s.SetDefaults();
    s.SetSettingsFileName(path);
    const int r = s.CreateSettingsFile(path);
    s.UpdateNewSetting("NewCommConfig", 0);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(r, 61);
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(Replacements(), 0);
}

// ---------------------------------------------------------------------------
// A save of what the file already holds

TEST_F(SettingsUpdate, ASaveOfWhatTheFileAlreadyHoldsLeavesItUntouched)
{
    namespace fs = std::filesystem;
    // A file of long ago: a replacement is a file of now.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    const auto replaced = [&] { return fs::last_write_time(path) != longAgo; };
    ASSERT_EQ(s.CreateSettingsFile(path), 0);

    // The same bytes, the access a save gives: the file is not replaced.
    fs::last_write_time(path, longAgo);
    ASSERT_EQ(s.CreateSettingsFile(path), 0);
    s.UpdateNewSetting("NewCommConfig", 0);
    EXPECT_FALSE(replaced());

    // Other bytes replace it.
    c.BaudRate = "110";
    ASSERT_EQ(s.CreateSettingsFile(path), 0);
    EXPECT_TRUE(replaced());
    EXPECT_EQ(KeyValues(ReadFileBytes(path)).at("Baud Rate = "), "110");

    // The same bytes readable by others: replaced, with the save's access.
    fs::last_write_time(path, longAgo);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(s.CreateSettingsFile(path), 0);
    EXPECT_TRUE(replaced());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}
