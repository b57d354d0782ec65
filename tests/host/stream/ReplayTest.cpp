// The replay path that morvex-replay runs: the program may replace its link
// while the host output is interpreted (a hard reset reconnects, a serial
// line change reopens the port); the replies of every link are kept.

#include "harness/Replay.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

namespace {

const std::string ESC = "\x1b";

TEST(Replay, RepliesSurviveLinkReplacement)
{
    struct Case {
        const char* name;
        std::string between;  // what replaces the link between the two requests
        std::string text;     // text after it that must reach the window
    };
    const Case cases[] = {
        {"hard reset", ESC + "E", "after reset"},
        {"serial data bits", ESC + "&k1I", "after data bits"},
        {"nothing", "", "no change"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mvtest::TestApp t;
        // The host releases a reply with DC1.
        const std::string request = ESC + "*s^" + "\x11";
        // A reset discards the text of its own reception: what follows it
        // comes in the next receptions.
        std::string head = request + c.between;
        head.insert(request.size(), 12 - head.size(), 'x');
        const mv::ReplayOutput out = mv::ReplayHostBytes(*t, head + request + c.text, head.size(), true);
        // Both identity replies, the one before and the one after.
        const std::size_t first = out.replies.find("70092");
        ASSERT_NE(first, std::string::npos) << out.replies;
        EXPECT_NE(out.replies.find("70092", first + 1), std::string::npos) << out.replies;
        EXPECT_NE(out.dump.find(c.text), std::string::npos);
        ASSERT_TRUE(t->comm.link());
        EXPECT_TRUE(t->comm.link()->IsOpen());
    }
}

TEST(Replay, StartsFromTheProgramsStartUpState)
{
    mvtest::TestApp t;
    const std::string DC1 = "\x11";
    // The status request released by DC1, then user key f1 run by the host.
    const std::string bytes = DC1 + ESC + "^" + DC1 + ESC + "&f1E" + DC1;
    const mv::ReplayOutput out = mv::ReplayHostBytes(*t, bytes, 0, true, mv::ReplayStart::ProgramStartUp);
    EXPECT_EQ(t->shell.LoadCount(), 1);
    // Strap B is on at start-up, and the user keys have their default texts.
    EXPECT_EQ(out.replies.substr(0, 4), ESC + "\\?2") << out.replies;
    EXPECT_NE(out.replies.find(ESC + "p"), std::string::npos) << out.replies;
    ASSERT_TRUE(t->comm.link());
    EXPECT_TRUE(t->comm.link()->IsOpen());

    // The host counts as ready, as when the program starts: with the DC2
    // handshake on, the first request's DC2 goes out at once.
    mvtest::TestApp ready;
    const std::string handshake = ESC + "&s1G" + ESC + "^";
    EXPECT_EQ(mv::ReplayHostBytes(*ready, handshake, 0, true, mv::ReplayStart::ProgramStartUp).replies, "\x12");
}

} // namespace
