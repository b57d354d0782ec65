// Every sequence leaves the same terminal whether it arrives whole, byte by
// byte, or split in two at any point; and each leaves the effect it stands for.

#include "HostTestSupport.h"
#include "host/Roman8.h"

#include <gtest/gtest.h>

#include <functional>

using hosttest::Term;

namespace {

// Kept apart from the text after it because a hex escape takes in every hex digit that follows:
// "\x1bC" would be read as one long code, not as ESC and C.
const std::string E = "\x1b";

// One row of the table. Only the terminal fed in one piece goes through check; the cut feeds are
// compared with that terminal's state. So check pins down what the sequence does, and the
// comparison shows that cuts change nothing.
struct Case {
    const char* name;
    std::string bytes;
    std::function<void(Term&)> check;
    // Runs on each new terminal before any byte arrives, since straps and the character set change
    // how the bytes are taken. Rows that leave it out get null, which is tested before the call.
    std::function<void(Term&)> setup = nullptr;
};

// n numbered lines: "line0" CR LF ... "line<n-1>" (no line end after the last).
std::string Lines(int n)
{
    std::string s;
    for (int k = 0; k < n; ++k) s += "line" + std::to_string(k) + (k + 1 < n ? "\r\n" : "");
    return s;
}

// Built anew on each call. The test body, the parameter range and the name generator all rely on
// an index meaning the same row each time.
std::vector<Case> Cases()
{
    return {
        {"absolute addressing", "ab" + E + "&a5c3YXY",
         [](Term& t) {
             // The lower-case c closes the column parameter but not the sequence; the upper-case Y
             // ends it. Five blanks pad row 3, X and Y take columns 5 and 6, and the cursor stops
             // at 7.
             EXPECT_EQ(t.line(3), "     XY");
             EXPECT_EQ(t.mem().CurCol(), 7);
             EXPECT_EQ(t.mem().CurRow(), 3);
         }},
        {"relative column and later row parameter wins", "abcdef" + E + "&a-2C" + "X" + E + "&a12r2Y" + "Z",
         [](Term& t) {
             // The cursor stands at 6 after the text, -2 takes it to 4, and X replaces e. Then 2Y
             // overrides 12r, and Z lands at column 5, where X left the cursor.
             EXPECT_EQ(t.line(0), "abcdXf");
             EXPECT_EQ(t.line(2), "     Z");
         }},
        {"column clamped to the line", E + "&a200C" + "Q",
         [](Term& t) { EXPECT_EQ(t.line(0), std::string(79, ' ') + "Q"); }},
        {"padding to the cursor column", "ab" + E + "&a5C",
         [](Term& t) { EXPECT_EQ(t.line(0), "ab    "); }},
        {"unknown letter drops the addressing", "ab" + E + "&a5q3C" + "Z" + E + "&a5Z" + "Y",
         [](Term& t) { EXPECT_EQ(t.line(0), "abZY"); }},
        {"second ESC inside parameters drops both", "abc" + E + "&a12" + E + "H" + "Z",
         [](Term& t) {
             // Were the second ESC to start a sequence of its own, H would home the cursor and the
             // line would read "Zbc".
             EXPECT_EQ(t.line(0), "abcZ");
             EXPECT_FALSE(t.app().host.InEscSequence());
         }},
        {"enhancement runs", "AB" + E + "&dBCD" + E + "&d@EF" + E + "&dsB" + "g",
         [](Term& t) {
             EXPECT_EQ(t.line(0), "ABCDEFg");
             EXPECT_EQ(t.enh(0, 1), ' ');
             EXPECT_EQ(t.enh(0, 2), 'B');
             EXPECT_EQ(t.enh(0, 3), 'B');
             EXPECT_EQ(t.enh(0, 4), '@');
             // The s before the letter is kept as lower case in the stored code.
             EXPECT_EQ(t.enh(0, 6), 'b');
         }},
        {"enhancement with a digit is dropped", "A" + E + "&d1B" + "B" + E + "&dxB" + "C",
         [](Term& t) {
             EXPECT_EQ(t.line(0), "ABC");
             EXPECT_EQ(t.mem().CntlBuf()[t.mem().RowOfLine(0)], "");
         }},
        {"normal enhancement at column 0 of an empty row stores nothing", E + "&d@",
         [](Term& t) { EXPECT_EQ(t.mem().CntlBuf()[t.mem().RowOfLine(0)], ""); }},
        {"delete, insert characters and insert mode", "abcdef" + E + "&a1C" + E + "P" + E + "QXY" + E + "R" + "z",
         [](Term& t) {
             // ESC P removes b, X and Y are inserted before c, and z replaces c because ESC R has
             // ended insert mode.
             EXPECT_EQ(t.line(0), "aXYzdef");
             EXPECT_FALSE(t.app().keyboard.InsertMode());
         }},
        {"clear line from the cursor", "abcdef" + E + "&a2C" + E + "K",
         [](Term& t) { EXPECT_EQ(t.line(0).find_last_not_of(' ') + 1, 2u); }},
        {"insert and delete line", "one\r\ntwo\r\nthree" + E + "&a1y0C" + E + "L" + "new" + E + "&a0y0C" + E + "M",
         [](Term& t) {
             // ESC L opens an empty row 1 for "new" and pushes "two" down; ESC M then removes
             // "one" from row 0.
             EXPECT_EQ(t.line(0), "new");
             EXPECT_EQ(t.line(1), "two");
             EXPECT_EQ(t.line(2), "three");
         }},
        {"host cursor moves wrap without scrolling", E + "A" + "u" + E + "&a23y79C" + E + "C" + "r",
         [](Term& t) {
             // ESC A from row 0 wraps up to row 23, and ESC C from the last column of row 23 wraps
             // to row 0, column 0.
             EXPECT_EQ(t.line(23).substr(0, 2), "u ");  // padded through column 79 by the addressing
             EXPECT_EQ(t.line(0), "r");
             EXPECT_EQ(t.mem().TopRow(), 0);
         }},
        {"home and cursor left", "abc\r\ndef" + E + "H" + E + "C" + E + "C" + "X" + E + "D" + E + "D" + "Y",
         [](Term& t) { EXPECT_EQ(t.line(0), "aYX"); }},
        {"tab stops and back tab", E + "&a10C" + E + "1" + E + "&a20C" + E + "1\r\tA\tB" + E + "i" + E + "i" + "C",
         [](Term& t) { EXPECT_EQ(t.line(0), "          C         B"); }},
        {"margins never cross", E + "&a30C" + E + "5" + E + "&a40C" + E + "4",
         [](Term& t) {
             // The right margin is set first, at 30. A left margin asked for at 40 would pass it,
             // so it stops one column short, at 29.
             EXPECT_EQ(t.mem().RightMargin(), 30);
             EXPECT_EQ(t.mem().LeftMargin(), 29);
         }},
        {"line-drawing set chosen by ESC ) and shifted by SO", E + ")Ba\x0eqq\x0f" + "b" + E + ")@\x0ex",
         [](Term& t) {
             EXPECT_EQ(t.line(0), "aqqbx");
             EXPECT_EQ(t.set(0, 1), 'O');
             EXPECT_EQ(t.set(0, 3), 'I');
             EXPECT_EQ(t.set(0, 4), 'A');
         }},
        {"lone ESC completed later", "a" + E + "&a5C" + "b",
         [](Term& t) { EXPECT_EQ(t.line(0), "a    b"); }},
        {"accepted and dropped sequences leave no trace", "a" + E + "e" + E + "&q5Z" + E + "*y5^" + E + "&z1A" + E + "f" + "b",
         [](Term& t) {
             EXPECT_EQ(t.line(0), "ab");
             EXPECT_TRUE(t.link->sent.empty());  // the straps would send a reply at once
             EXPECT_EQ(t.app().host.Replies.BlockDataType(), 0);
         },
         [](Term& t) {
             t.app().fkeys.SetStrapG(true);
             t.app().fkeys.SetStrapH(true);
         }},
        {"control characters the terminal ignores are removed", std::string("a\x01\x02\x0b\x0c\x10\x1c") + "b\x07",
         [](Term& t) {
             EXPECT_EQ(t.line(0), "ab");
             EXPECT_EQ(t.app().platform.beepCount, 1);
         }},
        {"Roman-8 text around sequences, with and without codes above 127",
         "ab\xE9" + E + "&dB" + "cd" + E + "&d@" + "\xC8x" + E + "&a1c1Y" + "q" + E + "&a0y7C" + "\xB3",
         [](Term& t) {
             // The columns count converted characters, not bytes received: the B run starts at 3,
             // after a, b and one accented letter, and the @ run at 5.
             EXPECT_EQ(t.line(0), "ab" + mv::Roman8toLatin1("\xE9") + "cd" + mv::Roman8toLatin1("\xC8") + "x" +
                                      mv::Roman8toLatin1("\xB3"));
             EXPECT_EQ(t.line(1), " q");
             EXPECT_EQ(t.enh(0, 3), 'B');
             EXPECT_EQ(t.enh(0, 5), '@');
         },
         [](Term& t) { t.app().settings.SetHostCharacterSet("Roman8"); }},
        {"Roman-8 lines: codes above 127 before and after a removed control character",
         std::string("a\x01\xE9" "b\r\n" "\xC8\r\n" "pq\x02r\r\n"),
         [](Term& t) {
             EXPECT_EQ(t.line(0), "a" + mv::Roman8toLatin1("\xE9") + "b");
             EXPECT_EQ(t.line(1), mv::Roman8toLatin1("\xC8"));
             EXPECT_EQ(t.line(2), "pqr");
         },
         [](Term& t) { t.app().settings.SetHostCharacterSet("Roman8"); }},
        {"relative cursor sense", E + "&a10c3Y" + E + "`",
         [](Term& t) { EXPECT_EQ(t.link->sent, E + "&a010c003Y\r"); },
         [](Term& t) {
             // With both straps on, the report goes out during the feed itself; the bytes hold no
             // DC1 to prompt for it.
             t.app().fkeys.SetStrapG(true);
             t.app().fkeys.SetStrapH(true);
         }},
        {"display-functions mode shows ESC and ends at ESC Z", E + "Ya" + E + "&bc" + E + "Zd" + E + "&a0C" + "e",
         [](Term& t) {
             // While the mode is on, ESC &b is stored as text. That the later addressing moves the
             // cursor, so that e replaces a, shows the mode has ended.
             EXPECT_FALSE(t.app().fkeys.DisplayFunctions());
             EXPECT_EQ(t.line(0).substr(0, 5), "e\x1b&bc");
         }},
        {"memory-row addressing scrolls back to the oldest row", Lines(40) + E + "&a0c0R" + "X",
         [](Term& t) {
             // Forty lines in a 24-line window leave row 16 at the top, so reaching row 0 has to
             // move the window.
             EXPECT_EQ(t.mem().TopRow(), t.mem().FirstRow());
             EXPECT_EQ(t.mem().CurRow(), 0);
             EXPECT_EQ(t.line(0), "Xine0");
         }},
        {"relative window line above the window scrolls back", Lines(40) + E + "&a0c2Y" + E + "&a-5Y" + "Y",
         [](Term& t) {
             // Window line 2 shows line18; five rows up is line13, three rows above the window.
             EXPECT_EQ(t.mem().CurRow(), 0);
             EXPECT_EQ(t.line(0), "Yine13");
             EXPECT_EQ(t.line(1), "line14");
         }},
        {"relative window line below stays on the last line", E + "&a23Y" + E + "&a+5Y" + "b",
         [](Term& t) {
             // 23 + 5 would be 28; a move down is held at the last line and does not scroll,
             // unlike the move up in the case before.
             EXPECT_EQ(t.mem().CurRow(), 23);
             EXPECT_EQ(t.mem().TopRow(), 0);
         }},
        {"ring-row addressing", Lines(40) + E + "%a3c4R" + "Q",
         [](Term& t) {
             EXPECT_EQ(t.mem().TopRow(), 4);
             EXPECT_EQ(t.line(0), "linQ4");
         }},
        {"an over-long sequence is dropped and what follows is text",
         E + "&" + std::string(1100, 'a') + "X" + "tail",
         [](Term& t) {
             EXPECT_FALSE(t.app().host.InEscSequence());
             EXPECT_LE(t.app().host.EscSeqBuffer().size(), mv::HostStream::MaxEscSequenceLength);
             // The letters left over after the drop are shown ahead of "tail", so the word may
             // straddle the wrap; joining both lines finds it there too.
             const std::string all = t.line(0) + t.line(1);
             EXPECT_NE(all.find("tail"), std::string::npos);
         }},
    };
}

class SequenceFeed : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SequenceFeed, SameResultWholeByteByByteAndSplit)
{
    const Case c = Cases()[GetParam()];
    SCOPED_TRACE(c.name);
    auto fresh = [&c]() {
        auto t = std::make_unique<Term>(100);
        if (c.setup) c.setup(*t);
        return t;
    };

    auto whole = fresh();
    whole->feed(c.bytes);
    c.check(*whole);
    // Taken after check has run, so a check must leave the terminal as it found it, or every cut
    // feed would differ from this reference.
    const std::string expected = whole->state();

    auto bytewise = fresh();
    bytewise->feed(c.bytes, 1);
    const std::string got = bytewise->state();
    EXPECT_TRUE(got == expected) << "fed byte by byte\n" << got << "\nexpected\n" << expected;

    // The long case is checked at a spread of split points.
    const std::size_t n = c.bytes.size();
    // Applies to every case over 200 bytes, so also to those built on Lines(40), which is 308
    // bytes by itself. The 1107-byte case gets 12 split points.
    const std::size_t step = n > 200 ? 97 : 1;
    for (std::size_t k = 1; k < n; k += step) {
        auto split = fresh();
        split->feed(c.bytes.substr(0, k));
        split->feed(c.bytes.substr(k));
        const std::string got = split->state();
        EXPECT_TRUE(got == expected) << "split at " << k << "\n" << got << "\nexpected\n" << expected;
        if (got != expected) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Host, SequenceFeed, ::testing::Range<std::size_t>(0, Cases().size()),
                         [](const auto& info) {
                             std::string n = Cases()[info.param].name;
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants each name once, so two case names must differ in more than
                             // punctuation.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

} // namespace
