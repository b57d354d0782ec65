// What a full-screen program sends through the hp70092 terminfo description
// (bytes generated once into tests/data/host by make_fixtures.sh) leaves the
// cells, the cursor and the runs that the capability stands for.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

using hosttest::Term;

namespace {

// Loads the capability strings afresh for each test and hands them out by name, so the tests spell
// their input as capabilities and check only what the terminal shows afterwards.
class Terminfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        caps = hosttest::Terminfo();
        // A fatal failure in SetUp keeps the test body from running, so no test looks up names in
        // an empty map.
        ASSERT_FALSE(caps.empty()) << "terminfo fixture missing";
    }
    const std::string& cap(const std::string& name)
    {
        auto it = caps.find(name);
        EXPECT_NE(it, caps.end()) << name;
        return it->second;
    }
    std::map<std::string, std::string> caps;
};

TEST_F(Terminfo, CursorAddressingPlacesTheCursor)
{
    struct Row { const char* cap; int col; int line; };
    const Row rows[] = {{"cup_5_10", 10, 5}, {"cup_0_0", 0, 0}, {"cup_23_79", 79, 23}};
    for (const Row& r : rows) {
        Term t;
        // The text before it moves the cursor away from home; without it cup_0_0 would pass even
        // if it did nothing.
        t.feed("junk\r\n" + cap(r.cap));
        EXPECT_EQ(t.mem().CurCol(), r.col) << r.cap;
        EXPECT_EQ(t.mem().CurRow(), r.line) << r.cap;
        if (r.col < 79) {
            t.feed("*");
            EXPECT_EQ(t.line(r.line)[static_cast<std::size_t>(r.col)], '*') << r.cap;
        }
    }
    Term t;
    t.feed(cap("cup_5_10") + cap("hpa_7") + "h" + cap("vpa_3") + "v");
    EXPECT_EQ(t.line(5), "       h   ");  // padded through column 10 by the addressing
    // vpa changes the line alone: h was written at column 7, so v follows at column 8.
    EXPECT_EQ(t.line(3), "        v");
}

TEST_F(Terminfo, ClearAndEraseLine)
{
    Term t;
    t.feed("first\r\nsecond line\r\nthird");
    t.feed(cap("cup_0_0") + "\r\n" + cap("hpa_7") + cap("el"));
    EXPECT_EQ(t.line(0), "first");
    EXPECT_EQ(t.line(1).substr(0, 7), "second ");
    // Accepts both a row cut short at column 7 and one filled with blanks, since the two look the
    // same on the screen.
    EXPECT_EQ(t.line(1).find_first_not_of(' ', 7), std::string::npos);
    EXPECT_EQ(t.line(2), "third");
    t.feed(cap("clear") + "x");
    EXPECT_EQ(t.line(0), "x");
    for (int L = 1; L < 24; ++L) EXPECT_EQ(t.line(L).find_first_not_of(' '), std::string::npos) << L;
}

TEST_F(Terminfo, InsertAndDeleteLinesAndCharacters)
{
    Term t;
    t.feed("aaa\r\nbbb\r\nccc" + cap("cup_0_0") + "\r\n");
    t.feed(cap("il1") + "new");
    EXPECT_EQ(t.line(1), "new");
    EXPECT_EQ(t.line(2), "bbb");
    EXPECT_EQ(t.line(3), "ccc");
    t.feed(cap("cup_0_0") + cap("dl1"));
    EXPECT_EQ(t.line(0), "new");
    EXPECT_EQ(t.line(2), "ccc");
    t.feed(cap("cup_0_0") + cap("dch1"));
    EXPECT_EQ(t.line(0), "ew");
    t.feed(cap("cup_0_0") + cap("smir") + "XY" + cap("rmir") + "Z");
    EXPECT_EQ(t.line(0), "XYZw");  // inserted before "ew"; Z overwrites once insert mode ends
    EXPECT_FALSE(t.app().keyboard.InsertMode());
}

TEST_F(Terminfo, EnhancementsStoreTheirCodes)
{
    struct Row { const char* on; char code; };
    // bold and rev share code B, so the stored run cannot tell them apart.
    const Row rows[] = {{"smso", 'J'}, {"smul", 'D'}, {"blink", 'A'}, {"bold", 'B'},
                        {"dim", 'H'},  {"rev", 'B'}};
    for (const Row& r : rows) {
        Term t;
        t.feed("ab" + cap(r.on) + "cd" + cap("sgr0") + "ef");
        EXPECT_EQ(t.line(0), "abcdef") << r.on;
        EXPECT_EQ(t.enh(0, 2), r.code) << r.on;
        EXPECT_EQ(t.enh(0, 3), r.code) << r.on;
        EXPECT_EQ(t.enh(0, 4), '@') << r.on;
    }
    Term t;
    t.feed("ab" + cap("smso") + "cd" + cap("rmso") + "e" + cap("smul") + "f" + cap("rmul") + "g");
    EXPECT_EQ(t.enh(0, 2), 'J');
    EXPECT_EQ(t.enh(0, 4), '@');
    EXPECT_EQ(t.enh(0, 5), 'D');
    EXPECT_EQ(t.enh(0, 6), '@');
}

TEST_F(Terminfo, AlternateCharacterSet)
{
    Term t;
    t.feed("a" + cap("smacs") + "lqk" + cap("rmacs") + "b");
    EXPECT_EQ(t.line(0), "alqkb");
    EXPECT_EQ(t.set(0, 1), 'O');
    EXPECT_EQ(t.set(0, 3), 'O');
    EXPECT_EQ(t.set(0, 4), 'I');
}

TEST_F(Terminfo, TabStopsBackTabAndReverseMoves)
{
    Term t;
    // tbc first removes the stops already set, so the tab from column 0 can reach column 7 only
    // through the stop that hts put there.
    t.feed(cap("tbc") + cap("hpa_7") + cap("hts") + cap("cup_0_0") + cap("ht") + "T");
    EXPECT_EQ(t.line(0), "       T");
    // The digits leave the cursor at 10; the back tab returns to the same stop at 7, where B
    // replaces the 7.
    t.feed(cap("cup_0_0") + "0123456789" + cap("cbt") + "B");
    EXPECT_EQ(t.line(0), "0123456B89");
    t.feed(cap("cup_5_10") + cap("cuu1") + "u" + cap("cud1") + cap("cud1") + "d" + cap("cub1") + cap("cub1") +
           cap("cuf1") + "f");
    EXPECT_EQ(t.line(4), std::string(10, ' ') + "u");
    EXPECT_EQ(t.line(6), std::string(11, ' ') + "f");  // f overwrites d after two BS and a right move
}

} // namespace
