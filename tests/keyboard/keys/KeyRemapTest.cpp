// The host's key remapping sequence, ESC % f.

#include "KeyboardFixture.h"
#include "keyboard/KeyRemap.h"
#include "keyboard/KeyboardTestAccess.h"

#include <gtest/gtest.h>

using namespace kbtest;

namespace {

const std::string ESC = "\x1b";

TEST(KeyRemap, SequencesThroughTheReceivePoll)
{
    struct Row {
        const char* name;
        std::string before;     // a Home entry already stored ("" none)
        std::string input;      // host bytes
        std::size_t chunk;      // delivered in pieces of this size (0 = at once)
        int key;
        std::string entry;      // the entry of key afterwards
        std::string shown;      // text that reached the screen
    };
    const Row rows[] = {
        {"complete: five characters and CR", "", ESC + "%f36k5LHELLOok", 0, 36, "HELLO\r", "ok"},
        {"partial, then completed", "", ESC + "%f36k5LHELLOok", 3, 36, "HELLO\r", "ok"},
        {"flag 1: no CR", "", ESC + "%f36k1s5LHELLO", 0, 36, "HELLO", ""},
        {"flag 0 or 2: CR", "", ESC + "%f36k2s5LHELLO", 0, 36, "HELLO\r", ""},
        {"parameters in any order", "", ESC + "%f1s5l36KHELLO", 0, 36, "HELLO", ""},
        {"0L clears the entry", "X\r", ESC + "%f36k0Lok", 0, 36, "", "ok"},
        {"a key outside the ten is refused once its string is in", "", ESC + "%f12k5LHELLOok", 0, 12, "", "ok"},
        {"a stray letter refuses the sequence", "X\r", ESC + "%f36k5x5LHELLO", 0, 36, "X\r", "HELLO"},
        {"a number too long for 32 bits is refused", "X\r", ESC + "%f99999999999k5LHELLO", 0, 36, "X\r", "HELLO"},
        {"a length above 1024 is refused; host text is not swallowed", "X\r", ESC + "%f36k5000Lhost text", 0, 36,
         "X\r", "host text"},
        {"a long string is taken", "", ESC + "%f35k1s1000L" + std::string(1000, 'w') + "ok", 0, 35,
         std::string(1000, 'w'), "ok"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        KeyTerm t;
        mv::RawKeyboard(t.app().keyboard).KeyRemap[36] = r.before;
        t.feed(r.input, r.chunk);
        EXPECT_EQ(t.app().keyboard.KeyRemap()[static_cast<std::size_t>(r.key)], r.entry);
        EXPECT_EQ(t.line(0), r.shown);
        EXPECT_FALSE(t.app().host.InEscSequence());
    }
}

TEST(KeyRemap, SplitInputsGiveTheResultCodes)
{
    struct Row {
        const char* params;
        const char* payload;
        int result;
        long long missing;
    };
    const Row rows[] = {
        {"36k5L", "HELLO", 0, 0},
        {"36k5L", "HEL", -1, 2},
        {"36k5x5L", "HELLO", -2, 0},
        {"12k5L", "HELLO", -2, 0},
        {"36k5l", "", 0, 0},   // no upper-case end: ignored
        {"36k 5L", "HELLO", -2, 0},  // a blank is a stray character here
        {"+36k5L", "HELLO", -2, 0},  // so is a sign
        {"4294967296k5L", "HELLO", -2, 0},
        {"36k1025L", "", -2, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.params);
        std::array<std::string, 257> remap;
        const std::string params = r.params;
        const std::string text = ESC + "%f" + params + r.payload;
        mv::EscSequence seq;
        seq.Parse(text, static_cast<int>(3 + params.size()));
        const mv::KeyRemapParams p = mv::ReadKeyRemapParams(seq);
        long long missing = 0;
        EXPECT_EQ(mv::ApplyKeyRemap(remap, p, seq.payload, &missing), r.result);
        EXPECT_EQ(missing, r.missing);
    }
}

} // namespace
