// Parameters of ESC &, ESC * and ESC % sequences are read once, by one rule:
// leading zeros never overflow, a value beyond 32 bits is out of range, the
// last sign before a letter counts and blanks are skipped.

#include "HostTestSupport.h"
#include "host/EscSequence.h"

#include <gtest/gtest.h>

using hosttest::Term;

namespace {

const std::string ESC = "\x1b";

TEST(EscNumbers, ParametersReadByOneRule)
{
    struct Case {
        std::string body;  // after ESC and the family and group characters
        char sign;
        std::int32_t value;
        bool digits, fits;
        char letter;
    };
    const Case cases[] = {
        {"C", 0, 0, false, true, 'C'},
        {"0000000000000000000001C", 0, 1, true, true, 'C'},
        {"2147483647C", 0, 2147483647, true, true, 'C'},
        {"2147483648C", 0, INT32_MAX, true, false, 'C'},
        {"99999999999999999999C", 0, INT32_MAX, true, false, 'C'},
        {"-5C", '-', 5, true, true, 'C'},
        {"+-5C", '-', 5, true, true, 'C'},
        {" 1 2 C", 0, 12, true, true, 'C'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string text = ESC + "&a" + c.body;
        mv::EscSequence seq;
        seq.Parse(text, static_cast<int>(text.size()));
        EXPECT_EQ(seq.family, '&');
        EXPECT_EQ(seq.group, 'a');
        ASSERT_EQ(seq.params.size(), 1u);
        const mv::EscParameter& p = seq.params[0];
        EXPECT_EQ(p.sign, c.sign);
        EXPECT_EQ(p.value(), c.value);
        EXPECT_EQ(p.hasDigits(), c.digits);
        EXPECT_EQ(p.fits(), c.fits);
        EXPECT_EQ(p.letter, c.letter);
        EXPECT_EQ(seq.terminator(), c.letter);
    }

    // Several parameters, and the payload after the terminator.
    const std::string text = ESC + "&f2a1k5d3LcaptionABC";
    mv::EscSequence seq;
    seq.Parse(text, 11);
    ASSERT_EQ(seq.params.size(), 4u);
    EXPECT_EQ(seq.params[2].value(), 5);
    EXPECT_EQ(seq.params[2].letter, 'd');
    EXPECT_EQ(seq.text, ESC + "&f2a1k5d3L");
    EXPECT_EQ(seq.payload, "captionABC");
}

TEST(EscNumbers, LeadingZerosAndHugeNumbersInSequences)
{
    {
        Term t;
        t.feed(ESC + "*d0000000001E");
        EXPECT_EQ(t.app().settings.InverseVideo(), -1);
        t.feed(ESC + "*d00000000000E");
        EXPECT_EQ(t.app().settings.InverseVideo(), 0);
    }
    struct Move {
        std::string seq;
        int col, line;
    };
    const Move moves[] = {
        {ESC + "&a00000000005c000000000000003Y", 5, 3},
        {ESC + "&a99999999999c99999999999Y", 79, 23},
        {ESC + "&a10c5Y" + ESC + "&a-99999999999c+99999999999Y", 0, 23},
        {ESC + "%a0000000000007c0000000002R", 7, 2},
    };
    for (const Move& mv : moves) {
        SCOPED_TRACE(mv.seq.substr(1));
        Term t(40);
        t.feed(mv.seq);
        EXPECT_EQ(t.mem().CurCol(), mv.col);
        EXPECT_EQ(t.mem().CurRow(), mv.line);
    }
}

} // namespace
