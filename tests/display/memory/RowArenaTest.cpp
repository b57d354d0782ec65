// Display memory's rows in one block: a ring of the program's size keeps its
// four row vectors together, what does not fit goes to the heap, and a
// block given back whole is used again from its start.
#include "MemoryFixture.h"
#include "display/RowArena.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool Inside(const mv::RowArena& arena, const mv::RowBuffer& rows)
{
    return arena.Owns(rows.data()) && arena.Owns(rows.data() + rows.size() - 1);
}

// Under AddressSanitizer the arena serves nothing: the rows are the heap's.
bool HeapOnly()
{
    mv::RowArena probe(mv::RowArena::MinimumBytes);
    return probe.Take(16) == nullptr;
}

} // namespace

TEST(RowArena, TheProgramsRingKeepsItsFourVectorsInOneBlock)
{
    if (HeapOnly()) GTEST_SKIP() << "a build with AddressSanitizer keeps the rows on the heap";
    dmtest::Mem x(15000);
    auto raw = mv::RawMemory(x.m());
    const mv::RowArena* arena = raw.TextBuf1.get_allocator().arena;
    ASSERT_NE(arena, nullptr);
    for (const mv::RowBuffer* rows : {&raw.TextBuf1, &raw.CntlBuf, &raw.FormBuf, &raw.ShiftBuf}) {
        EXPECT_EQ(rows->size(), 15001u);
        EXPECT_TRUE(Inside(*arena, *rows));
    }
    // The rows work as before, and a copy of a buffer is the heap's.
    x.put("hello");
    EXPECT_EQ(x.row(0), "hello");
    const mv::RowBuffer copy = raw.TextBuf1;
    EXPECT_EQ(copy[0], "hello");
    EXPECT_FALSE(arena->Owns(copy.data()));

    // A load of the main window empties the rows in place.
    x.m().CreateBuffers();
    EXPECT_EQ(x.row(0), "");
    EXPECT_TRUE(Inside(*arena, raw.TextBuf1));
}

TEST(RowArena, ASmallRingNeedsNoBlock)
{
    dmtest::Mem x(200);
    EXPECT_EQ(mv::RawMemory(x.m()).TextBuf1.get_allocator().arena, nullptr);
}

TEST(RowArena, PiecesTheBlockCannotHoldComeFromTheHeap)
{
    if (HeapOnly()) GTEST_SKIP() << "a build with AddressSanitizer keeps the rows on the heap";
    mv::RowArena arena(mv::RowArena::MinimumBytes);
    const mv::RowAllocator<std::string> in(&arena);
    const std::size_t quarter = (std::size_t(2) << 20) / 4 / sizeof(std::string);  // the block is 2 MB
    {
        std::vector<mv::RowBuffer> held;
        for (int i = 0; i < 5; ++i) {
            held.emplace_back(in);
            held.back().reserve(quarter);
            held.back().resize(quarter, "x");
        }
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(Inside(arena, held[static_cast<size_t>(i)])) << i;
        EXPECT_FALSE(arena.Owns(held[4].data())) << "the fifth";
        EXPECT_EQ(held[4].back(), "x");
        // A piece given back while others are held is not handed out again.
        held[0] = mv::RowBuffer(in);
        mv::RowBuffer more(in);
        more.reserve(quarter);
        EXPECT_FALSE(arena.Owns(more.data()));
    }
    // Every piece back: the block serves from its start again.
    mv::RowBuffer again(in);
    again.reserve(quarter);
    EXPECT_TRUE(arena.Owns(again.data()));
    again.resize(quarter, "y");
    EXPECT_EQ(again.front(), "y");
}
