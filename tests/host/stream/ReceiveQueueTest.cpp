// The waiting-text queue: bytes skipped for a sequence carried out in place
// keep their storage until the queue changes, and are given up once nothing
// else waits, so a stream of such sequences never grows the queue's storage.

#include "host/ReceiveQueue.h"

#include <gtest/gtest.h>

namespace {

TEST(ReceiveQueue, SkippedBytesStayReadableThenAreGivenUp)
{
    mv::ReceiveQueue q;
    q.append("\x1b&a5C");
    const std::string_view seq = q.view();
    q.skip(5);
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(seq, "\x1b&a5C");  // still readable until the next change

    q.append("de");
    EXPECT_EQ(q.view(), "de");
    q += 'f';
    EXPECT_EQ(q.view(), "def");

    // Skipping part of the text, then the usual consume and put-back.
    q.skip(1);
    EXPECT_EQ(q.view(), "ef");
    q.prepend("XY");
    EXPECT_EQ(q.view(), "XYef");
    q.consume(3);
    EXPECT_EQ(q.view(), "f");
    q.skip(10);  // beyond the end: all of it
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.find('f'), std::string_view::npos);

    // Many skipped sequences between appends: the queue keeps only what waits.
    for (int k = 0; k < 100000; ++k) {
        q.append("\x1b&dB");
        q.skip(4);
    }
    q.append("z");
    EXPECT_EQ(q.view(), "z");
    EXPECT_EQ(q.size(), 1u);
}

} // namespace
