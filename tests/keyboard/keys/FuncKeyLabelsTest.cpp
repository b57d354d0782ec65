// The host's control of the key row with ESC &j: label sets, the message in
// place of the labels, its behaviour and the user-key definition command.

#include "KeyboardFixture.h"

#include <gtest/gtest.h>

using namespace kbtest;

namespace {

const std::string ESC = "\x1b";

// Starts from label set 0, so a case that expects set 3 or 5 proves that the sequence switched it.
struct LabelTerm : KeyTerm {
    LabelTerm()
    {
        app().fkeys.InitFunctionKeys();
        app().fkeys.SetFunctionKeys(0);
    }
};

TEST(FuncKeyLabels, HostSequences)
{
    // One run of host input and the state it must leave. A small letter carries out its command
    // and keeps the sequence open, while a capital ends it: "b2D" selects the user keys and then
    // sets state 2.
    struct Case {
        const char* name;
        std::vector<std::string> feeds;  // host receptions, in order
        bool labels;                     // FuncKeysVisible
        bool message;                    // the message panel is shown
        // Outlives the panel: after C has removed the message the text is still "hello".
        std::string text;                // TermMessageText
        // Set by D from 0 to 3; other parameters give 0. The value 4294967298 is 2 to the power 32
        // plus 2, so a parameter that wrapped at 32 bits would wrongly give state 2. States 1 and
        // 3 ring the bell with a message, and a state of 2 keeps C from showing the labels.
        int state;                       // FuncKeyLabelState
        // 0 is the starting set, 3 the modes and 5 the user keys.
        int set;                         // CurFuncPath
        int bells;
        bool defnEnabled;
    } cases[] = {
        {"@ removes the labels and selects the user keys", {ESC + "&j@"}, false, false, "", 0, 5, 0, true},
        {"@ then C with state 0 shows the user keys", {ESC + "&j@", ESC + "&jC"}, true, false, "", 0, 5, 0, true},
        {"@ then C with state 2 leaves them hidden", {ESC + "&j2D", ESC + "&j@", ESC + "&jC"}, false, false, "", 2, 5, 0,
         true},
        {"state 2, a five-letter message without bell", {ESC + "&j2D", ESC + "&j5Lhello"}, false, true, "hello", 2, 0, 0,
         true},
        {"state 2: C removes the message, the labels stay hidden", {ESC + "&j2D", ESC + "&j5Lhello", ESC + "&jC"}, false,
         false, "hello", 2, 0, 0, true},
        {"state 0: C brings the labels back and removes the message", {ESC + "&j5Lhello", ESC + "&jC"}, true, false,
         "hello", 0, 0, 0, true},
        {"1d3L: state 1 and the message with the bell", {ESC + "&j1d3Labc"}, false, true, "abc", 1, 0, 1, true},
        {"state 3 rings too", {ESC + "&j3d2Lxy"}, false, true, "xy", 3, 0, 1, true},
        {"the message is trimmed of blanks", {ESC + "&j8L  hi    "}, false, true, "hi", 0, 0, 0, true},
        {"a message split over receptions waits for its length", {ESC + "&j10Labcd", "efghij"}, false, true,
         "abcdefghij", 0, 0, 0, true},
        {"300L is out of range: nothing shown", {ESC + "&j300L"}, true, false, "", 0, 0, 0, true},
        {"a digit run past 32 bits is out of range", {ESC + "&j99999999999L"}, true, false, "", 0, 0, 0, true},
        {"7D sets state 0", {ESC + "&j2D", ESC + "&j7D"}, true, false, "", 0, 0, 0, true},
        {"D with too long a digit run sets state 0", {ESC + "&j2D", ESC + "&j4294967298D"}, true, false, "", 0, 0, 0,
         true},
        {"A shows the modes", {ESC + "&j@", ESC + "&jA"}, true, false, "", 0, 3, 0, true},
        {"small letters act inside a sequence: b shows the user keys", {ESC + "&jb2D"}, true, false, "", 2, 5, 0, true},
        {"several commands left to right: 2d then C", {ESC + "&j@", ESC + "&j2dC"}, false, false, "", 2, 5, 0, true},
        {"S forbids the definition command", {ESC + "&jS"}, true, false, "", 0, 0, 0, false},
        {"R allows it again", {ESC + "&jS", ESC + "&jR"}, true, false, "", 0, 0, 0, true},
        {"another character clears the parameter", {ESC + "&j2x1D"}, true, false, "", 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelTerm t;
        auto& fk = t.app().fkeys;
        // Each string is a reception of its own, so a message may be cut anywhere: 10L with "abcd"
        // still waits for six characters, which the next feed brings.
        for (const std::string& f : c.feeds) t.feed(f);
        EXPECT_EQ(fk.FuncKeysVisible(), c.labels);
        EXPECT_EQ(t.app().render.TermMsgPanel().Visible, c.message);
        EXPECT_EQ(t.app().render.TermMessageText(), c.text);
        EXPECT_EQ(fk.FuncKeyLabelState(), c.state);
        EXPECT_EQ(fk.CurFuncPath(), c.set);
        EXPECT_EQ(t.bells(), c.bells);
        EXPECT_EQ(t.app().shell.DefnFuncKeysEnabled(), c.defnEnabled);
        // Refused parameters must end the sequence too, or the host's following text would be
        // taken as part of it.
        EXPECT_FALSE(t.app().host.InEscSequence());
    }
}

TEST(FuncKeyLabels, SplitInputs)
{
    LabelTerm t;
    auto& fk = t.app().fkeys;
    // A value that none of the calls below should leave, so the first check shows that FuncKeyCntl
    // wrote to it.
    int pending = -5;
    // The sequence as the collector hands it over: parameters through the
    // letter, then the payload collected so far.
    auto cntl = [&](const std::string& params, const std::string& payload) {
        const std::string text = ESC + "&j" + params + payload;
        mv::EscSequence seq;
        // ESC, & and j take three characters, so the second argument is the position just after
        // the command letter: 6 for "10L". The payload begins there.
        seq.Parse(text, static_cast<int>(3 + params.size()));
        return fk.FuncKeyCntl(seq, pending);
    };
    // The result -1 asks for more input, and pending tells how many characters are lacking. The
    // payload is passed whole each time, not just its new part: 10 with nothing collected, then 10
    // - 4 = 6 with "abcd".
    EXPECT_EQ(cntl("10L", ""), -1);
    EXPECT_EQ(pending, 10);
    EXPECT_EQ(cntl("10L", "abcd"), -1);
    EXPECT_EQ(pending, 6);
    // The result -2 refuses the length, and pending goes to 0 so that nothing more is collected.
    EXPECT_EQ(cntl("256L", ""), -2);
    EXPECT_EQ(pending, 0);
    EXPECT_EQ(cntl("0L", ""), 0);  // an empty message
    // A length of 0 is complete at once and still puts up the panel, unlike a refused length.
    EXPECT_TRUE(t.app().render.TermMsgPanel().Visible);
    // Text after an out-of-range message is ordinary text.
    LabelTerm u;
    // The refused 300L must not swallow what follows, so "ok" is printed on the first line.
    u.feed(ESC + "&j300Lok");
    EXPECT_EQ(u.line(0), "ok");
}

} // namespace
