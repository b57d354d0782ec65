// The waiting-text queue: bytes consumed (a sequence carried out in place)
// keep their storage until the queue changes, and are given up before the
// next append, so a stream of such sequences never grows the queue's storage.

#include "host/ReceiveQueue.h"

#include <gtest/gtest.h>

namespace {

TEST(ReceiveQueue, ConsumedBytesStayReadableThenAreGivenUp)
{
    mv::ReceiveQueue q;
    q.append("\x1b&a5C");
    const std::string_view seq = q.view();
    q.consume(5);
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(seq, "\x1b&a5C");  // still readable until the next change

    q.append("de");
    EXPECT_EQ(q.view(), "de");
    q += 'f';
    EXPECT_EQ(q.view(), "def");

    // Consuming part of the text, then a put-back.
    q.consume(1);
    EXPECT_EQ(q.view(), "ef");
    q.prepend("XY");
    EXPECT_EQ(q.view(), "XYef");
    q.consume(3);
    EXPECT_EQ(q.view(), "f");
    q.consume(10);  // beyond the end: all of it
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.find('f'), std::string_view::npos);

    // Many consumed sequences between appends: the queue keeps only what waits.
    for (int k = 0; k < 100000; ++k) {
        q.append("\x1b&dB");
        q.consume(4);
    }
    q.append("z");
    EXPECT_EQ(q.view(), "z");
    EXPECT_EQ(q.size(), 1u);
}

TEST(ReceiveQueue, AppendTakingKeepsOrderAndEmptiesTheSource)
{
    mv::ReceiveQueue q;
    std::string in = "first";
    q.appendTaking(in);  // nothing waits: the storage is taken over
    EXPECT_EQ(q.view(), "first");
    EXPECT_TRUE(in.empty());
    in = "+second";
    q.appendTaking(in);  // text waits: appended behind it
    EXPECT_EQ(q.view(), "first+second");
    EXPECT_TRUE(in.empty());

    // A long burst consumed past its middle, then more appended: the waiting
    // text is unchanged by the storage being given up, and the ENQ mark
    // still counts from the front.
    std::string burst(200000, 'a');
    burst[150000] = 'b';
    q.clear();
    q.append(burst);
    q.setScanned(160000);
    q.consume(149999);
    q.append("tail");
    EXPECT_EQ(q.size(), 200000u - 149999u + 4u);
    EXPECT_EQ(q[1], 'b');
    EXPECT_EQ(q.scanned(), 160000u - 149999u);
    EXPECT_EQ(q.view().substr(q.size() - 4), "tail");
}

// A burst grows the storage; once it has all been read the storage beyond
// the kept amount is given back, never while text still waits. A source
// taken whole keeps no more than the kept amount either.
TEST(ReceiveQueue, StorageABurstGrewIsGivenBackOnceNothingWaits)
{
    const std::size_t kept = mv::ReceiveQueue::KeptCapacity;
    const std::string burst(4 * kept, 'x');

    mv::ReceiveQueue q;
    q.append(burst);
    q.consume(burst.size() - 1);
    q.releaseSpare();  // one byte still waits
    EXPECT_GT(q.capacity(), kept);
    EXPECT_EQ(q.view(), "x");
    q.consume(1);
    q.releaseSpare();
    EXPECT_TRUE(q.empty());
    EXPECT_LE(q.capacity(), kept);
    q.append("after");
    EXPECT_EQ(q.view(), "after");

    // A small queue keeps its storage for the next burst.
    mv::ReceiveQueue small;
    small.append(std::string(kept / 2, 'y'));
    const std::size_t before = small.capacity();
    small.consume(kept / 2);
    small.releaseSpare();
    EXPECT_EQ(small.capacity(), before);

    // appendTaking: the source is left small whether its storage was taken
    // over (nothing waited, the queue's old storage handed back) or copied.
    for (bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "text waits" : "nothing waits");
        mv::ReceiveQueue r;
        r.append(burst);
        r.consume(burst.size() - (waiting ? 1 : 0));
        std::string in = burst;
        r.appendTaking(in);
        EXPECT_TRUE(in.empty());
        EXPECT_LE(in.capacity(), kept);
        EXPECT_EQ(r.size(), burst.size() + (waiting ? 1 : 0));
    }
}

} // namespace
