// The Roman-8 tables against the system's own HP-ROMAN8 conversion, with the
// terminal's deliberate substitutes pinned one by one.
#include "host/Roman8.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <map>
#include <string>

using namespace mv;

namespace {

// Converts one byte with iconv; -1 when the target set lacks the character.
int IconvByte(const char* to, const char* from, int code)
{
    // iconv_open() takes the target set before the source. A pair it does not know gives -2, kept
    // apart from the -1 of a character that cannot be converted, so that a test can tell a missing
    // converter from a missing character.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return -2;
    char in[1] = {static_cast<char>(code)};
    char out[8] = {};
    char* ip = in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    const size_t rc = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // Eight bytes of room let a conversion to several bytes finish. It then counts as no match,
    // because a table entry is a single code.
    if (rc == static_cast<size_t>(-1) || op - out != 1) return -1;
    // Without the cast a code of 128 or more would come back negative where char is signed.
    return static_cast<unsigned char>(out[0]);
}

} // namespace

TEST(Roman8, ReceivingTableFollowsTheSystemConversion)
{
    ASSERT_NE(IconvByte("WINDOWS-1252", "HP-ROMAN8", 'A'), -2) << "iconv lacks HP-ROMAN8";
    const std::map<int, int> exceptions = {
        {169, 96}, {175, 163}, {186, 128}, {239, 121}, {246, 173}, {252, 149}, {255, 32},
    };
    for (int c = 0; c < 256; ++c) {
        const int got = Roman8ToLatin1Table[c];
        if (auto it = exceptions.find(c); it != exceptions.end()) {
            EXPECT_EQ(got, it->second) << "Roman-8 code " << c;
        } else if (c <= 160) {
            // Codes up to 160 that are not exceptions must map to themselves; iconv is not asked
            // about them.
            EXPECT_EQ(got, c) << "Roman-8 code " << c;
        } else {
            EXPECT_EQ(got, IconvByte("WINDOWS-1252", "HP-ROMAN8", c)) << "Roman-8 code " << c;
        }
    }
    EXPECT_EQ(Roman8ToLatin1Table[256], 0);
}

TEST(Roman8, SendingTableFollowsTheSystemConversion)
{
    const std::map<int, int> substitutes = {
        {128, 186}, {129, 32}, {141, 32}, {143, 32}, {144, 32}, {157, 32}, {130, 39}, {132, 34},
        {133, 46}, {134, 43}, {135, 43}, {136, 94}, {137, 37}, {139, 60}, {140, 79}, {142, 90},
        {145, 39}, {146, 39}, {147, 34}, {148, 34}, {149, 242}, {150, 45}, {151, 45}, {152, 126},
        {153, 32}, {155, 62}, {156, 111}, {158, 122}, {160, 32}, {166, 124}, {169, 32}, {172, 45},
        {173, 45}, {174, 32}, {178, 50}, {179, 51}, {185, 49}, {184, 32}, {215, 42}, {247, 47},
        {255, 121},
    };
    for (int c = 0; c < 256; ++c) {
        const int got = Latin1ToRoman8Table[c];
        if (auto it = substitutes.find(c); it != substitutes.end()) {
            EXPECT_EQ(got, it->second) << "internal code " << c;
        } else if (c < 128) {
            EXPECT_EQ(got, c);
        } else {
            const int want = IconvByte("HP-ROMAN8", "WINDOWS-1252", c);
            // A code that neither iconv nor the substitutes can place arrives here as -1 and is
            // reported as a gap, not just as a wrong value.
            EXPECT_GE(want, 128) << "internal code " << c << " has no Roman-8 character and no substitute";
            EXPECT_EQ(got, want) << "internal code " << c;
        }
    }
}

TEST(Roman8, ConversionsKeepLengthAndLowHalf)
{
    // The string begins with a zero byte, so a size of 256 also shows that the conversions do not
    // stop at one.
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    const std::string in = Roman8toLatin1(all);
    const std::string out = Latin1toRoman8(all);
    ASSERT_EQ(in.size(), 256u);
    ASSERT_EQ(out.size(), 256u);
    EXPECT_EQ(in.substr(0, 128), all.substr(0, 128));
    EXPECT_EQ(out.substr(0, 128), all.substr(0, 128));
    EXPECT_EQ(Roman8toLatin1(""), "");
    // Examples: euro both ways, y with diaeresis, Y acute.
    EXPECT_EQ(Roman8toLatin1("\xBA\xEF\xB1\xFF"), "\x80y\xDD ");
    // Two codes can share a target: 0x80 and 0xA4 both go to 0xBA, which comes back as 0x80.
    EXPECT_EQ(Latin1toRoman8("\x80\xA4\xFF\xDD\xA0"), "\xBA\xBAy\xB1 ");
}
