// National characters: the cycles and the F9 entry.

#include "KeyboardFixture.h"
#include "keyboard/ExtendCharCycles.h"

#include <gtest/gtest.h>
#include <set>

using namespace kbtest;

namespace {

// The table maps a character code to the next one in its cycle, with 0 for a code that has no
// variants. Repeated presses of a key follow this chain, so one that ran into 0 or into a loop
// without its start would not bring the user back to the base character.
TEST(ExtendCharTable, EveryCycleClosesForEveryLanguageAndHostSet)
{
    // Klingon is the odd one out: the table built for such a name must close its cycles as well.
    const char* languages[] = {"English", "Spanish", "Dutch", "Finnish", "German", "Norwegian",
                               "Danish",  "Hungarian", "Swedish", "Portugese", "Klingon"};
    for (const char* host : {"Roman8", "Latin1"}) {
        for (const char* lang : languages) {
            SCOPED_TRACE(std::string(lang) + " " + host);
            const auto table = mv::BuildExtendCharTable(lang, host);
            EXPECT_EQ(table[256], 0);
            std::set<int> targets;
            for (int c = 0; c < 256; ++c) {
                if (table[static_cast<std::size_t>(c)] == 0) continue;
                // No two codes lead to the same next code, and every walk comes back.
                EXPECT_TRUE(targets.insert(table[static_cast<std::size_t>(c)]).second) << c;
                // The walk starts on c itself, so a step has to come before the comparison. If it
                // reaches 0 the chain is broken, and the check after the loop fails.
                int v = c, steps = 0;
                do {
                    v = table[static_cast<std::size_t>(v)];
                    // There are 256 codes, so a closed cycle is back at c within 256 steps.
                    // Reaching 300 means the walk is caught in a loop that misses c.
                    ++steps;
                } while (v != c && v != 0 && steps < 300);
                EXPECT_EQ(v, c) << "cycle of " << c;
                if (std::string(host) == "Roman8") {
                    EXPECT_NE(table[static_cast<std::size_t>(c)], 140);
                    EXPECT_NE(table[static_cast<std::size_t>(c)], 156);
                }
            }
        }
    }
    const auto roman = mv::BuildExtendCharTable("English", "Roman8");
    EXPECT_EQ(roman['%'], 0);
    EXPECT_EQ(roman[216], 'O');  // Ø closes the cycle without Œ
    // The language is in small letters here and in capitals or mixed case in the entry tests, with
    // the same s cycle: s, 223, 154, s.
    const auto german = mv::BuildExtendCharTable("german", "Latin1");
    EXPECT_EQ(german['s'], 223);
    EXPECT_EQ(german[223], 154);
    EXPECT_EQ(german[154], 's');
    EXPECT_EQ(german['a'], 228);
}

// One typing scenario and what must hold after its last key. The state is 0 when no entry is
// running, 1 when F9 is armed or a variant is on show, and 2 when a sent variant awaits its echo.
struct Step {
    const char* name;
    const char* language;
    bool online;
    std::vector<KeyInput> keys;
    std::string shown;  // window line 0
    // Stays on a pending variant; in local mode accepting the variant moves it one column on.
    int col;            // cursor column
    int state;          // entry state afterwards
    std::string sent;
};

void RunSteps(const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // A new terminal for each scenario, so no armed state, text or sent bytes carry over.
        KeyTerm t;
        t.app().settings.SetHostCharacterSet("Latin1");
        t.app().settings.SetLanguage(s.language);
        // The cycles depend on the language and the host character set, so both are set before
        // this call.
        t.app().keyboard.InitExtendChar();
        t.app().comm.SetRemoteMode(s.online);
        t.type(s.keys);
        EXPECT_EQ(t.line(0), s.shown);
        EXPECT_EQ(t.app().mem.CurCol(), s.col);
        EXPECT_EQ(t.app().keyboard.ExtendCharState(), s.state);
        EXPECT_EQ(t.sent(), s.sent);
        // Index 8 is the F9 label. It has its normal colour in state 0 and is blue, 0xFF0000, in
        // states 1 and 2.
        if (s.state == 0) EXPECT_EQ(t.app().render.CntlLabel1()[8].ForeColor, t.app().keyboard.ExtendKeyLabelColor());
        else EXPECT_EQ(t.app().render.CntlLabel1()[8].ForeColor, 0xFF0000);
    }
}

KeyInput Right() { return Key(mv::vk::Right); }

TEST(ExtendCharEntry, EnglishLocal)
{
    const KeyInput a = Char('a'), e = Char('e');
    // In "F9 e e x" the two presses show E9 and then E8 in column 0; x accepts E8 and lands in
    // column 1, which leaves the cursor at 2. Ten presses of a show the same code as one, since
    // the cycle has come round.
    RunSteps({
        {"F9 a shows the first variant in place", "English", false, {F(9), a}, "\xE1", 0, 1, ""},
        {"the same key steps on", "English", false, {F(9), a, a}, "\xE0", 0, 1, ""},
        {"after the last variant the base character, then round again", "English", false,
         {F(9), a, a, a, a, a, a, a, a, a, a}, "\xE1", 0, 1, ""},
        {"another key accepts and is typed", "English", false, {F(9), e, e, Char('x')}, "\xE8x", 2, 0, ""},
        {"F9 accepts and stays armed", "English", false, {F(9), e, F(9)}, "\xE9", 1, 1, ""},
        {"Right accepts and ends", "English", false, {F(9), e, Right()}, "\xE9", 1, 0, ""},
        {"Esc accepts and is eaten", "English", false, {F(9), e, EscKey()}, "\xE9", 1, 0, ""},
        {"a key without variants is typed and ends", "English", false, {F(9), Char('x')}, "x", 1, 0, ""},
        {"F9 twice ends without a character", "English", false, {F(9), F(9)}, "", 0, 0, ""},
        {"Return with nothing pending ends and moves to the next line", "English", false, {F(9), Return()}, "", 0,
         0, ""},
    });
}

TEST(ExtendCharEntry, EnglishCharacterMode)
{
    const KeyInput e = Char('e');
    // The host echoes nothing in these scenarios, so the cursor stays at column 0 and x is sent
    // without appearing. Codes stepped over on the way are not sent: "e e x" sends E8 and x,
    // without E9.
    RunSteps({
        {"variant then another key: both go out", "English", true, {F(9), e, e, Char('x')}, "\xE8", 0, 0,
         "\xE8x"},
        {"F9 sends the variant and waits for the host's echo", "English", true, {F(9), e, F(9)}, "\xE9", 0, 2,
         "\xE9"},
        {"Esc sends only the variant", "English", true, {F(9), e, EscKey()}, "\xE9", 0, 0, "\xE9"},
        {"Return with nothing pending sends CR", "English", true, {F(9), Return()}, "", 0, 0, "\r"},
        {"Right sends the variant and ends", "English", true, {F(9), e, Right()}, "\xE9", 0, 0, "\xE9"},
    });
}

TEST(ExtendCharEntry, GermanAndPortugueseCycles)
{
    const KeyInput s = Char('s'), a = Char('a');
    RunSteps({
        {"s gives sharp s first", "GERMAN", false, {F(9), s}, "\xDF", 0, 1, ""},
        {"then s caron", "German", false, {F(9), s, s}, "\x9A", 0, 1, ""},
        {"then s itself", "German", false, {F(9), s, s, s}, "s", 0, 1, ""},
        {"a umlaut first in German", "German", false, {F(9), a}, "\xE4", 0, 1, ""},
        {"Portuguese a: tilde before ring", "Portugese", false, {F(9), a, a, a, a, a}, "\xE3", 0, 1, ""},
    });
}

TEST(ExtendCharEntry, EchoedHostShowsTheVariantOnceWritten)
{
    // With local echo the accepted variant is echoed, which moves the entry on.
    KeyTerm t;
    t.app().settings.SetHostCharacterSet("Latin1");
    t.app().keyboard.InitExtendChar();
    t.telnetEcho();
    // The first e shows E9 and the second F9 sends it. The echo writes it in column 0 and takes
    // the state from 2 back to 1, so the second e shows its own E9 in column 1, still pending and
    // therefore not in the sent bytes.
    t.type({F(9), Char('e'), F(9), Char('e')});
    EXPECT_EQ(t.sent(), "\xE9");
    EXPECT_EQ(t.line(0), "\xE9\xE9");
    EXPECT_EQ(t.app().keyboard.ExtendCharState(), 1);
    EXPECT_EQ(t.app().keyboard.ExtendCharCode(), 0xE9);
}

} // namespace
