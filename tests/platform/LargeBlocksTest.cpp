// Large blocks have pages of their own however large the blocks freed before
// them were: a picture's memory goes back to the system when it is freed, and
// a new blank layer takes no room until something is drawn on it. (AddressSanitizer's allocator keeps freed blocks for a while on purpose:
// there the checks say nothing.)
#include "platform/LargeBlocks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr std::size_t MB = std::size_t(1) << 20;

// Keeps the compiler from taking a block that is only written and freed away.
void Used(void* p) { asm volatile("" : : "r"(p) : "memory"); }

// Frees a block larger than any picture below: left to itself, the allocator
// takes its size as the one from which blocks get pages of their own.
void FreeOneLargeBlock()
{
    void* big = std::malloc(24 * MB);
    ASSERT_NE(big, nullptr);
    std::memset(big, 1, 24 * MB);
    Used(big);
    std::free(big);
}

long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

TEST(LargeBlocks, AfterALargeBlockIsFreedTheNextOnesStillHavePagesOfTheirOwn)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the C library has no such size";
#else
    if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks";
    mv::GiveLargeBlocksOwnPages();
    FreeOneLargeBlock();
    // From 1 MB on a block has pages of its own; a smaller one is cut from
    // the heap.
    for (std::size_t size : {MB, 3 * MB, 16 * MB}) {
        SCOPED_TRACE(size);
        const std::size_t before = mallinfo2().hblkhd;
        void* p = std::calloc(size, 1);
        ASSERT_NE(p, nullptr);
        Used(p);
        EXPECT_GE(mallinfo2().hblkhd, before + size) << "the block was cut from the heap";
        std::free(p);
        EXPECT_EQ(mallinfo2().hblkhd, before) << "the block's pages stayed";
    }
    const std::size_t before = mallinfo2().hblkhd;
    void* small = std::calloc(MB - 64 * 1024, 1);
    ASSERT_NE(small, nullptr);
    Used(small);
    EXPECT_EQ(mallinfo2().hblkhd, before) << "a block below 1 MB had pages of its own";
    std::free(small);
#endif
}

TEST(LargeBlocks, AFreedLayerLeavesNoRoomAndTheNextTakesNoneUntilDrawnOn)
{
    if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks";
    mv::GiveLargeBlocksOwnPages();
    FreeOneLargeBlock();
    // One form's layer, drawn whole and let go; then the next form's, blank.
    constexpr std::size_t size = 12 * MB;
    constexpr long slack = static_cast<long>(2 * MB);
    const long before = ResidentBytes();
    void* drawn = std::calloc(size, 1);
    ASSERT_NE(drawn, nullptr);
    std::memset(drawn, 0x55, size);
    Used(drawn);
    std::free(drawn);
    EXPECT_LT(ResidentBytes() - before, slack) << "the freed layer stayed resident";
    void* blank = std::calloc(size, 1);
    ASSERT_NE(blank, nullptr);
    Used(blank);
    EXPECT_LT(ResidentBytes() - before, slack) << "the blank layer took room before it was drawn on";
    std::free(blank);
}

} // namespace
