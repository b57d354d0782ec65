/*
 * Converts text between Roman-8 and code page 1252, one byte at a time. Both lookup tables are
 * derived from a single character list and then patched with substitutes. The substitutes lose
 * information, so converting there and back need not restore the original byte.
 */
#include "host/Roman8.h"

namespace mv {

namespace {

// The internal code (code page 1252) of Roman-8 codes 161 to 254, where the
// internal set has the character; 0 where it has not.
constexpr int kRoman8Chars[94] = {
    192, 194, 200, 202, 203, 206, 207, 180, 0,   136, 168, 152, 217, 219, 0,   175,  // 161-176
    221, 253, 176, 199, 231, 209, 241, 161, 191, 164, 163, 165, 167, 131, 162, 226,  // 177-192
    234, 244, 251, 225, 233, 243, 250, 224, 232, 242, 249, 228, 235, 246, 252, 197,  // 193-208
    238, 216, 198, 229, 237, 248, 230, 196, 236, 214, 220, 201, 239, 223, 212, 193,  // 209-224
    195, 227, 208, 240, 205, 204, 211, 210, 213, 245, 138, 154, 218, 159, 255, 222,  // 225-240
    254, 183, 181, 182, 190, 151, 188, 189, 170, 186, 171, 0,   187, 177,            // 241-254
};

constexpr std::array<int, 257> MakeRoman8ToLatin1()
{
    std::array<int, 257> t{};
    for (int c = 0; c < 256; ++c) t[c] = c;
    // Code 161 reads element 0 and becomes 192; a 0 element leaves the code as it is.
    for (int c = 161; c <= 254; ++c)
        if (kRoman8Chars[c - 161] != 0) t[c] = kRoman8Chars[c - 161];
    // These follow the loop because they replace some of its results: entry 186 held 164, entry
    // 239 held 255.
    t[169] = 96;   // grave accent (modifier)
    t[175] = 163;  // lira sign -> pound sign
    t[186] = 128;  // euro sign, as this code reads in the newer set
    t[239] = 121;  // y with diaeresis -> y
    t[246] = 173;  // em dash -> soft hyphen
    t[252] = 149;  // black square -> bullet
    t[255] = 32;   // undefined -> blank
    t[256] = 0;
    return t;
}

constexpr std::array<int, 257> MakeLatin1ToRoman8()
{
    std::array<int, 257> t{};
    for (int c = 0; c < 256; ++c) t[c] = c;
    // The same list inverted: entry 192 becomes 161. Skipping zeros keeps entry 0 intact.
    for (int c = 161; c <= 254; ++c)
        if (kRoman8Chars[c - 161] != 0) t[kRoman8Chars[c - 161]] = c;
    struct Sub { int from, to; };
    constexpr Sub subs[] = {
        {128, 186}, {129, 32}, {141, 32}, {143, 32}, {144, 32}, {157, 32},
        {130, 39}, {132, 34}, {133, 46}, {134, 43}, {135, 43}, {136, 94}, {137, 37},
        {139, 60}, {140, 79}, {142, 90}, {145, 39}, {146, 39}, {147, 34}, {148, 34},
        {149, 242}, {150, 45}, {151, 45}, {152, 126}, {153, 32}, {155, 62}, {156, 111},
        {158, 122}, {160, 32}, {166, 124}, {169, 32}, {172, 45}, {173, 45}, {174, 32},
        {178, 50}, {179, 51}, {185, 49}, {184, 32}, {215, 42}, {247, 47}, {255, 121},
    };
    // Applied last so that substitutes win: entry 151 held 246 and ends as 45.
    for (const Sub& s : subs) t[s.from] = s.to;
    t[256] = 0;
    return t;
}

std::string Convert(const std::string& text, const std::array<int, 257>& table)
{
    std::string out = text;
    for (char& ch : out) {
        // Where plain char is signed, codes from 128 up would be negative and fail the test below.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 128) ch = static_cast<char>(table[c]);
    }
    return out;
}

} // namespace

const std::array<int, 257> Roman8ToLatin1Table = MakeRoman8ToLatin1();
const std::array<int, 257> Latin1ToRoman8Table = MakeLatin1ToRoman8();

std::string Roman8toLatin1(const std::string& romanstring) { return Convert(romanstring, Roman8ToLatin1Table); }

// Run once per text: 161 becomes 192, which a second pass would turn into 226.
void Roman8toLatin1InPlace(std::string& text)
{
    for (char& ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 128) ch = static_cast<char>(Roman8ToLatin1Table[c]);
    }
}
std::string Latin1toRoman8(const std::string& latinstring) { return Convert(latinstring, Latin1ToRoman8Table); }

} // namespace mv
