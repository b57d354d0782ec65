// The connection dialog's values without its window: list lookups, the
// host list and phone book edits, and the copy into the connection settings.
#include "comm/CommTestAccess.h"
#include "comm/SetTerminalValues.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
// Held as a std::string so that it can stand in the Strings braces of the tables below.
const std::string DC = mv::kDirectConnectEntry;

// Turns a fixed-size array into a list of its filled slots, so a table row needs to name only the
// entries it expects. N is deduced, which lets arrays of different lengths share this helper.
template <std::size_t N>
Strings NonEmptyPrefix(const std::array<std::string, N>& a)
{
    Strings out;
    for (const std::string& s : a) {
        // Stops at the gap instead of skipping it: {"a", "", "b"} gives {"a"}, and the loop below
        // then reports slot 2.
        if (s.empty()) break;
        out.push_back(s);
    }
    // Nothing may follow the first empty slot.
    for (std::size_t i = out.size(); i < N; ++i) EXPECT_EQ(a[i], "") << "slot " << i;
    return out;
}

TEST(SetTerminalLookups, BaudHandshakePortAndPrefix)
{
    // Text that is not in the list falls back to index 6, which is also where "19200" stands. The
    // " 9600" row shows that blanks are not trimmed before the comparison: it gets 6, while "9600"
    // gets 5.
    struct {
        std::string baud;
        int index;
    } bauds[] = {{"300", 0}, {"19200", 6}, {"256000", 11}, {"115200", 6}, {"", 6}, {" 9600", 6}, {"9600", 5}};
    for (const auto& b : bauds) EXPECT_EQ(mv::GetBaudIndex(b.baud), b.index) << "'" << b.baud << "'";

    EXPECT_EQ(mv::HandShakeListIndex("RTS/CTS"), 2);
    EXPECT_EQ(mv::HandShakeListIndex("Xon/RTS"), 3);
    EXPECT_EQ(mv::HandShakeListIndex("xon/xoff"), 0) << "exact comparison";

    const Strings ports{"COM 1", "COM 2", "COM 3"};
    EXPECT_EQ(mv::CommPortListIndex(ports, "Com 2"), 1) << "letter case ignored";
    EXPECT_EQ(mv::CommPortListIndex(ports, "COM 3"), 2);
    EXPECT_EQ(mv::CommPortListIndex(ports, "Com 9"), 0) << "unknown port: the first";

    // The prefix is right-aligned in four columns, so "12" gets two blanks in front. A longer one
    // keeps its last four characters, "12345" becoming "2345", and an empty one is shown as a
    // single blank.
    struct {
        std::string prefix, shown;
    } prefixes[] = {{"", " "}, {"9", "   9"}, {"12", "  12"}, {"1234", "1234"}, {"12345", "2345"}};
    for (const auto& p : prefixes) EXPECT_EQ(mv::DialPrefixShown(p.prefix), p.shown) << "'" << p.prefix << "'";
}

TEST(SetTerminalLookups, PortTextMustBeWholeNumberInRange)
{
    // Blanks around the number are accepted, but the rest must be digits with a value from 1 to
    // 65535. The last row is too large for a 32-bit int, so it must be refused and not wrap round
    // to some valid port.
    struct {
        std::string text;
        std::optional<int> port;
    } cases[] = {{"23", 23},        {" 2323 ", 2323},      {"1", 1},          {"65535", 65535},
                 {"0", std::nullopt}, {"65536", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt},
                 {"23x", std::nullopt}, {"-23", std::nullopt}, {"2.5", std::nullopt},
                 {"99999999999", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(mv::TelnetPortFromText(c.text), c.port) << "'" << c.text << "'";
}

TEST(SetTerminalLists, TypedEntryGoesFirstOnceAndTheOldestFallsOff)
{
    // Thirty entries, host0 to host29, exactly fill the limit of 30 that is passed below.
    Strings full;
    for (int i = 0; i < 30; ++i) full.push_back("host" + std::to_string(i));
    struct Case {
        const char* what;
        Strings before;
        std::string text;
        bool changed;
        Strings after;
    } cases[] = {
        {"new entry", {"a", "b"}, "c", true, {"c", "a", "b"}},
        {"listed entry stays where it is", {"a", "b"}, "b", false, {"a", "b"}},
        {"letter case makes a new entry", {"alpha"}, "ALPHA", true, {"ALPHA", "alpha"}},
        {"empty text", {"a"}, "", false, {"a"}},
    };
    // The reference is not const because AddTypedEntry edits the list in place; its return value
    // tells whether the list changed.
    for (Case& c : cases) {
        EXPECT_EQ(mv::AddTypedEntry(c.before, c.text, 30), c.changed) << c.what;
        EXPECT_EQ(c.before, c.after) << c.what;
    }
    Strings hosts = full;
    EXPECT_TRUE(mv::AddTypedEntry(hosts, "newhost", 30));
    // Has to be an ASSERT, since front() and back() on an empty vector are undefined.
    ASSERT_EQ(hosts.size(), 30u);
    EXPECT_EQ(hosts.front(), "newhost");
    EXPECT_EQ(hosts.back(), "host28") << "the former 30th entry is dropped";

    // The limit comes from the caller: with 10 instead of 30, adding "11" pushes out "10".
    Strings phones{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    EXPECT_TRUE(mv::AddTypedEntry(phones, "11", 10));
    EXPECT_EQ(phones, (Strings{"11", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

TEST(SetTerminalLists, DropRemovesOnlyTheSelectedEntry)
{
    // An index of -1 means that nothing is selected, and the list then stays as it is. After a
    // removal the selection moves to the first entry, or to -1 once the list is empty: dropping
    // index 1 of three leaves 0 selected, not 1.
    struct Case {
        Strings before;
        int selected;
        Strings after;
        int selectedAfter;
    } cases[] = {
        {{"a", "b", "c"}, 1, {"a", "c"}, 0},
        {{"a"}, 0, {}, -1},
        {{"a", "b"}, -1, {"a", "b"}, -1},
        {{}, -1, {}, -1},
    };
    for (Case& c : cases) {
        mv::DropSelectedEntry(c.before, c.selected);
        EXPECT_EQ(c.before, c.after);
        EXPECT_EQ(c.selected, c.selectedAfter);
    }
}

TEST(SetTerminalStore, PhoneBookOrderAndDirectConnectEntry)
{
    // The expected book starts with the typed text, followed by the listed entries in their order
    // without repeats. The direct connect entry comes last unless the text or the list already
    // placed it. "Local" and "LOCAL line" are both stored as that entry and not as a number.
    struct Case {
        const char* what;
        Strings entries;
        std::string text;
        Strings book;
    } cases[] = {
        {"empty list, typed number", {}, "5551234", {"5551234", DC}},
        {"empty list, empty text", {}, "", {DC}},
        {"empty list, local in capitals", {}, "LOCAL line", {DC}},
        {"second of two chosen", {"111", "222"}, "222", {"222", "111", DC}},
        {"direct connect already listed", {"111", DC}, "111", {"111", DC}},
        {"local text becomes the entry, first", {"111", DC}, "Local", {DC, "111"}},
        {"listed bracket form becomes the entry", {"[Direct Connect]", "111"}, "111", {"111", DC}},
        {"duplicates dropped", {"111", "111", "222"}, "333", {"333", "111", "222", DC}},
        {"blanks stay part of a number", {" 111"}, "111 ", {"111 ", " 111", DC}},
    };
    for (const Case& c : cases) EXPECT_EQ(NonEmptyPrefix(mv::StorePhoneBook(c.entries, c.text)), c.book) << c.what;

    // A full book without the entry gives up its last slot for it.
    Strings ten;
    // With the typed text there are eleven candidates for ten slots. "typed" takes slot 0 and n0
    // to n7 take slots 1 to 8, so n8 and n9 are lost to make room for the direct connect entry in
    // slot 9.
    for (int i = 0; i < 10; ++i) ten.push_back("n" + std::to_string(i));
    const auto book = mv::StorePhoneBook(ten, "typed");
    EXPECT_EQ(book[0], "typed");
    EXPECT_EQ(book[8], "n7");
    EXPECT_EQ(book[9], DC);
}

TEST(SetTerminalStore, HostListOrderTrimAndDuplicates)
{
    // Unlike the phone book, the host list trims blanks from the text and the entries, and it gets
    // no fixed entry at the end. An empty field adds nothing, but the stored list still loses its
    // duplicates: {"a", "a", "c"} becomes {"a", "c"}.
    struct Case {
        const char* what;
        Strings entries;
        std::string text;
        Strings hosts;
    } cases[] = {
        {"second of three chosen", {"a", "b", "c"}, "b", {"b", "a", "c"}},
        {"blanks trimmed", {" a ", "b"}, "  c  ", {"c", "a", "b"}},
        {"empty field and list", {}, "", {}},
        {"empty field, first two equal", {"a", "a", "c"}, "", {"a", "c"}},
        {"typed host not in the list", {"a"}, "new:2323 [box]", {"new:2323 [box]", "a"}},
        {"letter case counts", {"Host"}, "host", {"host", "Host"}},
    };
    for (const Case& c : cases) EXPECT_EQ(NonEmptyPrefix(mv::StoreHostList(c.entries, c.text)), c.hosts) << c.what;
}

// SerialButton decides which group is copied. Both calls work on the same settings object, so the
// second one also shows that the serial values stored by the first survive a network store.
TEST(GetSetTermValues, WritesOnlyTheGroupOfTheChosenPage)
{
    mvtest::TestApp app(50);
    mv::ConnectionSettings& s = mv::RawComm(app->comm).connection;
    // These starting values differ from what the controls carry below, so a write to the wrong
    // group cannot go unnoticed.
    s.TelnetAddr[0] = "keep.host";
    s.TelnetPort = 2000;
    s.NetworkType = 0;
    s.TelnetTerminalType = "hp700";
    s.PhoneNumbers[0] = "999";
    s.DialPrefix = "9";
    s.BaudRate = "1200";

    mv::SetTerminalControls serial;
    serial.SerialButton = true;
    serial.EchoOn = true;
    serial.RespondToEnq = false;
    serial.BaudText = "9600";
    serial.CommPortText = "COM 2 ";
    serial.HandShakeText = "RTS/CTS";
    serial.SevenDataBits = true;
    serial.EvenParity = true;
    serial.DialOutPrefix = "  8 ";
    serial.PhoneEntries = {"111", "222"};
    serial.PhoneText = "222";
    // The network fields are filled in as well, although the serial page is chosen; none of them
    // may reach the settings.
    serial.NetworkIndex = 3;
    serial.NetPortText = "22";
    serial.HostEntries = {"other"};
    serial.HostText = "other";
    mv::GetSetTermValues(app->comm, serial);
    EXPECT_EQ(s.ConnectType, 0);
    EXPECT_TRUE(s.EchoMode);
    EXPECT_FALSE(s.RespondToEnqFlag);
    // One string covers four fields. Of the parity only the first letter is compared.
    EXPECT_EQ(s.BaudRate + "," + s.Parity.substr(0, 1) + "," + s.DataBits + "," + s.StopBits, "9600,E,7,1");
    EXPECT_EQ(s.CommPort, "COM 2");
    EXPECT_EQ(s.HandShakeProtocol, "RTS/CTS");
    EXPECT_EQ(s.DialPrefix, "8");
    EXPECT_EQ(s.PhoneNumbers[0], "222");
    EXPECT_EQ(s.PhoneNumbers[1], "111");
    EXPECT_EQ(s.PhoneNumbers[2], DC);
    EXPECT_EQ(s.TelnetAddr[0], "keep.host") << "network group untouched";
    EXPECT_EQ(s.TelnetPort, 2000);
    EXPECT_EQ(s.NetworkType, 0);
    EXPECT_EQ(s.TelnetTerminalType, "hp700");

    // A fresh set of controls for the network page. Its baud rate of 300 must be ignored in favour
    // of the stored 9600.
    mv::SetTerminalControls net;
    net.SerialButton = false;
    net.EchoOn = false;
    net.BaudText = "300";
    net.NetworkIndex = 3;
    net.NetPortText = "2222";
    net.NetTermType = " hp ";
    net.HostEntries = {"a", "b"};
    net.HostText = " b";
    // Set beforehand so that the check below can see the store clear it.
    mv::RawComm(app->comm).DontEchoSent = true;
    mv::GetSetTermValues(app->comm, net);
    EXPECT_EQ(s.ConnectType, 1);
    EXPECT_FALSE(s.EchoMode);
    EXPECT_FALSE(app->comm.DontEchoSent());
    EXPECT_EQ(s.NetworkType, 3);
    EXPECT_EQ(s.TelnetPort, 2222);
    EXPECT_EQ(s.TelnetTerminalType, " hp ") << "the terminal type is kept as typed";
    // The typed " b" is trimmed first, so it matches the listed "b" and moves it to the front
    // instead of adding a second copy.
    EXPECT_EQ(s.TelnetAddr[0], "b");
    EXPECT_EQ(s.TelnetAddr[1], "a");
    EXPECT_EQ(s.TelnetAddr[2], "");
    EXPECT_EQ(s.BaudRate, "9600") << "serial group untouched";
    EXPECT_EQ(s.PhoneNumbers[0], "222");
}

} // namespace
