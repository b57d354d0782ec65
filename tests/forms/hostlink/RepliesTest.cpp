// The forms replies: the records of every kind, the wait for the host's DC1,
// and the forms transmit rules (reload button, pieces, Telnet echo option,
// serial restart, Roman-8, automatic line feed).

#include "HostLinkFixture.h"
#include "comm/CommTestAccess.h"

#include "host/HostInputTestAccess.h"
#include "host/Roman8.h"

#include <vector>

namespace hostlinktest {
namespace {

class RepliesTest : public HostLinkTest {
protected:
    void SetUp() override
    {
        HostLinkTest::SetUp();
        Form(kObjectsForm);
        ASSERT_GT(Obj("map"), 0);
    }
    // Sets values as the host's command lines do.
    void Host(std::string line) { forms().Commands.ExecuteHostCmd(line); }
};

TEST_F(RepliesTest, RecordsOfEveryKind)
{
    struct Case {
        const char* what;
        std::vector<std::string> hostLines;  // values set first
        std::string object;
        std::string second;                  // the button's second object
        float x, y;
        std::string record;                  // "" : nothing is sent
    };
    const std::vector<Case> cases = {
        {"a button with an entry box as second object", {}, "ok", "name", 0, 0, "OK:NAME\r"},
        {"a button with a click map as second object", {}, "ok", "map", 0, 0, "OK:\r"},
        {"a button without a second object", {}, "ok", "", 0, 0, "OK:\r"},
        {"a check box set", {"agree:T"}, "agree", "", 0, 0, "AGREE:True\r"},
        {"a check box cleared", {"agree:F"}, "agree", "", 0, 0, "AGREE:False\r"},
        {"an entry box: | escaped, CR LF as |", {"name:a\\|b|c"}, "name", "", 0, 0, "NAME:a\\|b|c\r"},
        {"an entry box: a lone CR stays", {}, "name", "", 0, 0, ""},
        {"a multi-choice list", {"colours:|a|b|c|*|a|c|"}, "colours", "", 0, 0, "COLOURS:|a|b|c|*|a|c|\r"},
        {"a single-choice list without a selection", {"colour:|a|b|*|"}, "colour", "", 0, 0, "COLOUR:|a|b|*|\r"},
        {"a single-choice list with one", {"colour:| a |b|*|b|"}, "colour", "", 0, 0, "COLOUR:|a|b|*|b|\r"},
        {"a list without items", {"colour:"}, "colour", "", 0, 0, "COLOUR:\r"},
        {"a radio group", {"size:2"}, "size", "", 0, 0, "SIZE:2\r"},
        {"a click map", {}, "map", "", 10, 20, "MAP:10|20\r"},
        // A point between script units (a size step other than 2) goes out
        // whole: the nearest unit, an exact half to the even one.
        {"a click map, negative and a half", {}, "map", "", -3, 4.5f, "MAP:-3|4\r"},
        {"a click map at scale 0.8", {}, "map", "", 101.25f, 51.25f, "MAP:101|51\r"},
        {"a click map at scale 1.25", {}, "map", "", 100, 49.6f, "MAP:100|50\r"},
        {"a click map, halves to even", {}, "map", "", 5.5f, -2.5f, "MAP:6|-2\r"},
        {"a display field", {"note:hi"}, "note", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form(kObjectsForm);
        for (const std::string& l : c.hostLines) Host(l);
        if (std::string(c.what) == "an entry box: a lone CR stays") {
            forms().Model.CursorAt(1)->Text = "a\rb\nc";
            forms().XmitOneValue(Obj("name"), 0, 0, 0);
            EXPECT_EQ(Sent(), "NAME:a\rb\nc\r");
            continue;
        }
        const int second = c.second.empty() ? 0 : Obj(c.second);
        forms().XmitOneValue(Obj(c.object), second, c.x, c.y);
        EXPECT_EQ(Sent(), c.record);
        EXPECT_EQ(app->host.Replies.BlockDataType(), 0);
    }
}

TEST_F(RepliesTest, FunctionKeysAndNoObject)
{
    forms().XmitFunctionKey("Help");
    EXPECT_EQ(Sent(), "HELP:Help\r");
    forms().XmitOneValue(0, 0, 0, 0);
    EXPECT_EQ(Sent(), "");
    // A radio group with no member selected sends nothing.
    for (auto& r : forms().Model.Radio()) r.Value = 0;
    forms().XmitOneValue(Obj("size"), 0, 0, 0);
    EXPECT_EQ(Sent(), "");
}

TEST_F(RepliesTest, RecordsWaitForTheHostsDC1)
{
    mv::ReplyGate& gate = app->host.Replies;
    gate.MarkHostBusy();
    Host("agree:T");
    forms().XmitOneValue(Obj("agree"), 0, 0, 0);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(gate.BlockDataType(), 21);
    // A second record joins the first; an empty one changes nothing.
    forms().XmitFunctionKey("Help");
    for (auto& r : forms().Model.Radio()) r.Value = 0;
    forms().XmitOneValue(Obj("size"), 0, 0, 0);
    EXPECT_EQ(gate.BlockBuffer(), "AGREE:True\rHELP:Help\r");
    EXPECT_EQ(gate.BlockDataType(), 21);

    // The host's DC1 in the forms window's data sends them and counts as ready.
    Receive("\x11");
    EXPECT_EQ(Sent(), "AGREE:True\rHELP:Help\r");
    EXPECT_EQ(gate.BlockDataType(), 0);
    EXPECT_TRUE(gate.DC1Received());
    forms().XmitFunctionKey("F2");
    EXPECT_EQ(Sent(), "F2:F2\r");

    // A DC1 with nothing waiting makes the host ready too.
    gate.MarkHostBusy();
    Receive("\x11");
    EXPECT_TRUE(gate.DC1Received());
    forms().XmitFunctionKey("F3");
    EXPECT_EQ(Sent(), "F3:F3\r");

    // The terminal's DC1 step sends a waiting forms record as it is.
    gate.MarkHostBusy();
    forms().XmitFunctionKey("Next");
    EXPECT_EQ(Sent(), "");
    gate.OnDC1();
    EXPECT_EQ(Sent(), "NEXT:Next\r");
    EXPECT_EQ(gate.BlockDataType(), 0);
}

TEST_F(RepliesTest, NothingGoesOutWhileTheReloadButtonShows)
{
    app->host.download.ShowCachedForm();  // the terminal's ESC %kX
    forms().Life.BuildLayout();
    ASSERT_TRUE(forms().ReloadButtonVisible());
    ASSERT_TRUE(forms().Model.Layout().ReloadVisible);
    forms().XmitFunctionKey("Help");
    mv::RawComm(app->comm).connection.RespondToEnqFlag = true;
    Receive("\x05");
    EXPECT_EQ(Sent(), "");
    // A finished download is no cached form.
    Receive(ESC + "%kF/A" + ESC + "%kC");
    EXPECT_FALSE(forms().ReloadButtonVisible());
    EXPECT_FALSE(forms().Model.Layout().ReloadVisible) << "the reload button goes with the cached form";
    forms().XmitFunctionKey("Help");
    EXPECT_EQ(Sent(), "HELP:Help\r");
}

TEST_F(RepliesTest, TransmitRules)
{
    mv::Comm& comm = app->comm;
    const std::string long_record = std::string(119, 'a') + "\r";

    // A network link: one piece of up to 500.
    forms().xmitchar(long_record, true);
    EXPECT_EQ(link->chunks, (std::vector<std::string>{long_record}));
    Sent();

    // The serial line: pieces of 50, a wait for the output after each but
    // the last, and a DC1 first when our DC3 holds the host.
    mv::RawComm(comm).connection.ConnectType = 0;
    link->serial = true;
    mv::RawInput(app->host.input).SetXoffSent(true);
    forms().xmitchar(long_record, true);
    EXPECT_EQ(link->chunks, (std::vector<std::string>{"\x11", long_record.substr(0, 50), long_record.substr(50, 50),
                                                      long_record.substr(100)}));
    EXPECT_EQ(link->drainWaits, 2);
    EXPECT_FALSE(app->host.input.XoffSent());
    Sent();

    // The automatic line feed is LF after every CR of a record (not of ACK).
    comm.SetAutoLF(true);
    forms().xmitchar("A\rB\r", true);
    forms().xmitchar("\r", false);
    EXPECT_EQ(Sent(), "A\r\nB\r\n\r");
    comm.SetAutoLF(false);

    // Roman-8 hosts get Roman-8.
    app->settings.SetHostCharacterSet("Roman8");
    forms().xmitchar("\xe9", true);
    EXPECT_EQ(Sent(), mv::Latin1toRoman8("\xe9"));
    app->settings.SetHostCharacterSet("Latin1");

    // No link, or local mode: nothing.
    comm.SetRemoteMode(false);
    forms().xmitchar("x", true);
    comm.SetRemoteMode(true);
    link->open = false;
    forms().xmitchar("x", true);
    EXPECT_EQ(Sent(), "");
    link->open = true;
}

TEST_F(RepliesTest, TelnetEchoOption)
{
    mv::Comm& comm = app->comm;
    link->telnet = true;
    mv::RawComm(comm).connection.NetworkType = 1;  // advanced: DONT ECHO once
    mv::RawComm(comm).DontEchoSent = false;
    forms().xmitchar("a", true);
    forms().xmitchar("b", true);
    EXPECT_EQ(Sent(), "\xff\xfe\x01" "ab");
    EXPECT_TRUE(comm.DontEchoSent());
    mv::RawComm(comm).connection.NetworkType = 0;  // standard: DO ECHO takes it back
    forms().xmitchar("c", true);
    EXPECT_EQ(Sent(), "\xff\xfd\x01" "c");
    EXPECT_FALSE(comm.DontEchoSent());
    // SSH links carry records too.
    link->telnet = false;
    mv::RawComm(comm).connection.NetworkType = 3;
    forms().xmitchar("d", true);
    EXPECT_EQ(Sent(), "d");
}

} // namespace
} // namespace hostlinktest
