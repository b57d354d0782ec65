// Tokens, numbers, scaling and colours of the form script.
#include "forms/ScriptText.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mv::forms;

namespace {

// Feeds short script fragments to the parsing functions and compares the results with tables.
// NextToken takes a token off the front of the string it is given, so Tokens can call it until
// nothing is left, and a caller can stop early and use the rest as it stands. NumberOf turns a
// token into a double; WholeOf and ScaledOf then round it to 32 bits or return no value. Colours
// and the stripping of a parameter's enclosing characters are checked on their own.
std::vector<std::string> Tokens(std::string text)
{
    std::vector<std::string> out;
    while (!text.empty()) out.push_back(NextToken(text));
    return out;
}

} // namespace

TEST(ScriptTextTest, TokensTakeBlanksQuotesAndMissingClosingQuotes)
{
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    // A quote without its partner takes everything to the end of the text. Blanks inside quotes
    // stay, and a pair of quotes with nothing between is a token too, so an empty token does not
    // by itself mean the end.
    const Case cases[] = {
        {"FACE \"TIMES NEW ROMAN\" SIZE 14", {"FACE", "TIMES NEW ROMAN", "SIZE", "14"}},
        {"FACE \"COURIER NEW", {"FACE", "COURIER NEW"}},
        {"\"OK\"", {"OK"}},
        {"A \"OK\"", {"A", "OK"}},
        {"\"  two  blanks \" x", {"  two  blanks ", "x"}},
        {"  10    20  ", {"10", "20"}},
        {"last", {"last"}},
        {"\"\"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
    std::string nothing;
    EXPECT_EQ(NextToken(nothing), "");
    // Asking again at the end is allowed and goes on giving an empty token.
    EXPECT_EQ(NextToken(nothing), "");
}

TEST(ScriptTextTest, TheTextAfterATokenKeepsItsInnerBlanks)
{
    std::string rest = "100 100 CJ Hello  World";
    // Called only to move rest past the first number.
    NextToken(rest);
    NextToken(rest);
    EXPECT_EQ(NextToken(rest), "CJ");
    // Only the blank after the token is gone; the two inside the text remain.
    EXPECT_EQ(rest, "Hello  World");
}

TEST(ScriptTextTest, NumbersAreLeadingDecimalsRoundedHalfToEven)
{
    struct Case {
        const char* token;
        double number;
        std::int32_t whole;
    };
    // Reading stops at the first character that does not fit, so "1.5.5" is 1.5 and "abc" is 0.
    // Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14.
    const Case cases[] = {
        {"12.5", 12.5, 12}, {"13.5", 13.5, 14}, {"7px", 7, 7},  {"abc", 0, 0},    {"auto", 0, 0},
        {"-2.5", -2.5, -2}, {"+3", 3, 3},       {".5", 0.5, 0}, {"1.5.5", 1.5, 2}, {"-", 0, 0},
        {"", 0, 0},         {"2147483647", 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(NumberOf(c.token), c.number) << c.token;
        // Ends the test when there is no value, before the next line takes it out of the optional.
        ASSERT_TRUE(WholeOf(NumberOf(c.token)).has_value()) << c.token;
        EXPECT_EQ(*WholeOf(NumberOf(c.token)), c.whole) << c.token;
    }
}

TEST(ScriptTextTest, NumbersOutside32BitsFailTheirAssignment)
{
    EXPECT_FALSE(WholeOf(NumberOf("2147483648")).has_value());
    EXPECT_FALSE(WholeOf(NumberOf("-2147483649")).has_value());
    EXPECT_TRUE(WholeOf(NumberOf("-2147483648")).has_value());
    // A one with 400 zeros is beyond even a double, and must still end as no value.
    EXPECT_FALSE(WholeOf(NumberOf("1" + std::string(400, '0'))).has_value());
    // In range before scaling, out of range after it.
    EXPECT_FALSE(ScaledOf(2000000000, 1.25f).has_value());
    EXPECT_TRUE(ScaledOf(2000000000, 1.0f).has_value());
}

TEST(ScriptTextTest, ScaledValuesRoundHalfToEven)
{
    struct Case {
        double value;
        float scale;
        std::int32_t want;
    };
    // 101 x 1.25 is 126.25 and gives 126; 102 x 1.25 is 127.5 and gives the even 128.
    const Case cases[] = {
        {101, 1.25f, 126}, {102, 1.25f, 128}, {10, 0.8f, 8},   {5, 0.8f, 4},
        {3, 1.25f, 4},     {10, 1.6f, 16},    {-102, 1.25f, -128}, {1, 1.0f, 1},
    };
    for (const Case& c : cases) {
        const auto got = ScaledOf(c.value, c.scale);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.want) << c.value << " x " << c.scale;
    }
}

TEST(ScriptTextTest, PercentagesGiveColourValues)
{
    struct Case {
        std::int32_t r, g, b;
        Colour want;
    };
    // Red is the lowest byte: 100, 50, 0 gives 0xFF, then 127.5 rounded to 0x80, so 0x0080FF.
    // Halves go to even, so 30 per cent (76.5) is 76 but 90 per cent (229.5) is 230. Above 100 the
    // byte stays at 255.
    const Case cases[] = {
        {100, 50, 0, 0x0080FF}, {150, 150, 150, 0xFFFFFF}, {0, 0, 0, 0},     {10, 0, 0, 26},
        {30, 0, 0, 76},         {70, 0, 0, 178},           {90, 0, 0, 230}, {0, 0, 100, 0xFF0000},
        {50, 50, 50, 0x808080}, {101, 0, 0, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertToHEXColor(c.r, c.g, c.b), c.want) << c.r << " " << c.g << " " << c.b;
    // A negative percentage is added unchanged and borrows from the next byte.
    EXPECT_EQ(ConvertToHEXColor(-1, 100, 0), 0xFF00 - 3);
}

TEST(ScriptTextTest, TheParameterPartLosesItsEnclosingCharacters)
{
    EXPECT_EQ(StripEnclosing("  (10 10 50 50)  "), "10 10 50 50");
    EXPECT_EQ(StripEnclosing("[x]"), "x");
    EXPECT_EQ(StripEnclosing("()"), "");
    // Here only the blanks go; a lone character is not taken for an enclosing one.
    EXPECT_EQ(StripEnclosing(" x "), "x");
    EXPECT_EQ(StripEnclosing(""), "");
}
