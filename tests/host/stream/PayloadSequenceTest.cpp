// Sequences that carry a payload after their terminator (a label message, an
// Enter-key data form, a remapped key's string): the payload is taken with
// the sequence, whole or split over receptions, and never shown as text;
// a length that cannot be right is refused before anything is taken.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

using hosttest::Term;

namespace {

const std::string ESC = "\x1b";

struct PayloadCase {
    const char* name;
    std::string bytes;
    std::string line0;  // window line 0 afterwards
};

std::vector<PayloadCase> PayloadCases()
{
    const std::string longString(1024, 'a');
    return {
        {"label message", ESC + "&j5Lhello" + "X", "X"},
        {"label state then message", ESC + "&j2d5Lhello" + "X", "X"},
        {"label message lower-case l", ESC + "&j3lC" + "abc" + "X", "X"},
        {"label length with leading zeros", ESC + "&j00000000005Lhello" + "X", "X"},
        {"label without message", ESC + "&jB" + "label", "label"},
        {"label length above 255 refused", ESC + "&j300L" + "abc", "abc"},
        {"label length beyond 32 bits refused", ESC + "&j99999999999L" + "abc", "abc"},
        {"enter key empty form", ESC + "&f211P<>" + "X", "X"},
        {"enter key coded form", ESC + "&f1m149P<!154>" + "X", "X"},
        {"enter key reset", ESC + "&fR" + "X", "X"},
        {"smart enter", ESC + "&f0S" + "X", "X"},
        {"remap with CR", ESC + "%f36k5Lhello" + "X", "X"},
        {"remap without CR", ESC + "%f36k1s5Lhello" + "X", "X"},
        {"remap parameters in any order", ESC + "%f1s5l36Khello" + "X", "X"},
        {"remap clear", ESC + "%f36k0L" + "X", "X"},
        {"remap unknown key", ESC + "%f12k5Lhello" + "X", "X"},
        {"remap longest string", ESC + "%f36k1024L" + longString + "X", "X"},
        {"remap length above 1024 refused", ESC + "%f36k2000L" + "abc", "abc"},
        {"remap length beyond 32 bits refused", ESC + "%f36k4294967301L" + "abc", "abc"},
        {"remap malformed parameters refused", ESC + "%f36k5x5L" + "hello", "hello"},
    };
}

TEST(PayloadSequences, PayloadTakenWholeOrSplitAndNeverShown)
{
    for (const PayloadCase& c : PayloadCases()) {
        for (std::size_t chunk : {std::size_t(0), std::size_t(1), std::size_t(4)}) {
            SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
            Term t;
            t.feed(c.bytes, chunk);
            EXPECT_EQ(t.line(0), c.line0);
            EXPECT_FALSE(t.app().host.InEscSequence());
        }
    }
}

} // namespace
