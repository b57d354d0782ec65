// A screen that a real full-screen program (vim, TERM=hp70092, 80x24) drew is
// replayed from its captured output; the key cells are those vim showed.
// The capture was made by tests/data/host/capture_vim.py.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

using hosttest::Term;

namespace {

void CheckVimScreen(Term& t)
{
    EXPECT_EQ(t.line(0), "alpha line");
    EXPECT_EQ(t.line(1), "beta line");
    EXPECT_EQ(t.line(2), "gamma line");
    EXPECT_EQ(t.line(3).substr(0, 16), "inserted by test");
    for (int L = 4; L <= 22; ++L) {
        EXPECT_EQ(t.line(L).substr(0, 1), "~") << "line " << L;
        EXPECT_EQ(t.enh(L, 0), 'B') << "line " << L;  // the filler is drawn highlighted
    }
    const std::string status = t.line(23);
    EXPECT_EQ(status.substr(0, 10), ":set ruler");
    ASSERT_GE(status.size(), 79u);
    EXPECT_EQ(status.substr(62, 4), "4,16");
    EXPECT_EQ(status.substr(76, 3), "All");
    EXPECT_NE(t.enh(23, 62), 'B');  // the ruler is plain text
    // Vim leaves the cursor after the inserted text.
    EXPECT_EQ(t.mem().CurRow(), 3);
    EXPECT_EQ(t.mem().CurCol(), 15);
    EXPECT_TRUE(t.link->sent.empty());
}

TEST(CaptureReplay, VimScreenWholeAndInSmallReceptions)
{
    const std::string bytes = mvtest::ReadFileBytes(std::string(MORVEX_TEST_DATA) + "/host/vim_hp70092.bin");
    ASSERT_FALSE(bytes.empty());
    for (std::size_t chunk : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(64)}) {
        SCOPED_TRACE(chunk);
        Term t;
        t.feed(bytes, chunk);
        CheckVimScreen(t);
    }
}

} // namespace
