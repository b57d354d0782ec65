// The cache limit: the files a form does not need stay below 25,000 KB.

#include "forms/CacheLimit.h"
#include "ResourceFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using namespace mv::forms;

namespace {

// A file of the given length (sparse) modified at the given second.
void MakeFile(const std::string& dir, const std::string& name, std::int64_t bytes, std::time_t mtime)
{
    const std::string path = dir + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed ASSERT in this helper leaves only the helper, so the test that called it carries
    // on.
    ASSERT_GE(fd, 0);
    // Sets the length without writing data, so files of many megabytes are made quickly.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes)), 0);
    ::close(fd);
    // The time is set last, since changing the length would set the modification time to now. The
    // two entries are access and modification time.
    timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

bool Has(const std::string& dir, const std::string& name) { return restest::Exists(dir + "/" + name); }

class CacheLimitTest : public restest::ResourceTest {};

} // namespace

TEST(CacheSizeKB, RoundsUpWithHalvesToEven)
{
    // The values fit bytes / 1000 + 0.5 with halves to even. A part of a KB counts whole, so 2001
    // gives 3; an exact odd number goes up, 3000 to 4 (3.5); an exact even one stays, 4000 at 4
    // (4.5).
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 0},    {1, 1},    {999, 1},  {1000, 2}, {1001, 2}, {1500, 2},         {2000, 2},
        {2001, 3}, {3000, 4}, {4000, 4}, {4999, 5}, {12'500'000, 12'500}, {12'501'000, 12'502},
        // Far beyond a 16-bit count: 3 GB.
        {3'000'000'001LL, 3'000'001},
    };
    for (const auto& [bytes, kb] : cases) EXPECT_EQ(CacheSizeKB(bytes), kb) << bytes;
}

TEST_F(CacheLimitTest, SingleFileIsNeverDeletedAndFormScriptNeverCounts)
{
    // Had this been counted, there would be two candidates and it would go first as the older.
    MakeFile(cache, "form.txt", 30'000'000, 1000);
    MakeFile(cache, "big.bin", 40'000'000, 2000);
    // big.bin alone is far over the limit, yet it stays because it is the only candidate.
    EXPECT_TRUE(TrimCache(cache, "").empty());
    EXPECT_TRUE(Has(cache, "form.txt"));
    EXPECT_TRUE(Has(cache, "big.bin"));
}

TEST_F(CacheLimitTest, ExactlyTheLimitDeletesTheOlder)
{
    MakeFile(cache, "new.gif", 12'500'000, 2'000'000);
    MakeFile(cache, "old.gif", 12'500'000, 1'000'000);
    // Two files of 12,500 KB make exactly 25,000, which is already too much: the total has to be
    // below the limit. The name passed in protects neither file. Age decides, not the order in
    // which the files were made.
    EXPECT_EQ(TrimCache(cache, "other.gif "), std::vector<std::string>{"old.gif"});
    EXPECT_FALSE(Has(cache, "old.gif"));
    EXPECT_TRUE(Has(cache, "new.gif"));
}

TEST_F(CacheLimitTest, BelowTheLimitNothingGoes)
{
    // 12,498 KB each; 12,499,000 bytes would count 12,500 (halves to even).
    MakeFile(cache, "a.gif", 12'498'000, 1000);
    // Together 24,996 KB, just under the limit.
    MakeFile(cache, "b.gif", 12'498'000, 2000);
    EXPECT_TRUE(TrimCache(cache, "").empty());
}

TEST_F(CacheLimitTest, OldestFirstTiesByNameUntilBelow)
{
    // Made before b.gif, so the order of making cannot explain why b.gif goes first.
    MakeFile(cache, "c.gif", 10'000'001, 500);  // same second as b: name order
    MakeFile(cache, "b.gif", 10'000'001, 500);
    MakeFile(cache, "a.gif", 10'000'001, 900);
    MakeFile(cache, "z.gif", 10'000'001, 100);
    // 4 x 10,001 KB: z (oldest), then b, leave 20,002 KB.
    EXPECT_EQ(TrimCache(cache, ""), (std::vector<std::string>{"z.gif", "b.gif"}));
    // As old as b.gif, but the total was below the limit before its turn came.
    EXPECT_TRUE(Has(cache, "c.gif"));
    EXPECT_TRUE(Has(cache, "a.gif"));
}

TEST_F(CacheLimitTest, NamesOfTheFormAreProtectedAsExactSubstrings)
{
    MakeFile(cache, "a.gif", 20'000'000, 100);     // inside "ba.gif": kept
    MakeFile(cache, "Logo.gif", 20'000'000, 200);  // "logo.gif" differs in case: counted
    MakeFile(cache, "x.gif", 20'000'000, 300);
    MakeFile(cache, "FORM.TXT", 20'000'000, 50);
    MakeFile(cache, "Form.Txt", 20'000'000, 60);
    // Logo.gif and x.gif are the only files that count, 40,000 KB together. Removing the older one
    // leaves 20,000, so x.gif stays. The script's name is spared in any mix of case, although
    // those two files are the oldest here.
    const auto gone = TrimCache(cache, "ba.gif logo.gif ");
    EXPECT_EQ(gone, std::vector<std::string>{"Logo.gif"});
    for (const char* kept : {"a.gif", "x.gif", "FORM.TXT", "Form.Txt"}) EXPECT_TRUE(Has(cache, kept)) << kept;
}

TEST_F(CacheLimitTest, FilesBeyondSixteenBitsCountWhole)
{
    // 40,000 KB: a 16-bit count would wrap below the limit and delete nothing.
    MakeFile(cache, "huge.bin", 40'000'000, 100);
    // Counts as 6 KB and makes a second candidate; without it huge.bin would be spared as the only
    // one.
    MakeFile(cache, "small.bin", 5'000, 200);
    EXPECT_EQ(TrimCache(cache, ""), std::vector<std::string>{"huge.bin"});
    EXPECT_TRUE(Has(cache, "small.bin"));
}

TEST_F(CacheLimitTest, LinksFoldersAndDotFilesAreLeftAlone)
{
    // Lies outside the cache and is reached only through the link made next.
    MakeFile(restest::ResourceTest::root, "outside.bin", 30'000'000, 100);
    ASSERT_EQ(::symlink((root + "/outside.bin").c_str(), (cache + "/link.bin").c_str()), 0);
    ASSERT_EQ(::mkdir((cache + "/sub").c_str(), 0755), 0);
    MakeFile(cache, ".hidden", 30'000'000, 100);
    MakeFile(cache, "one.bin", 30'000'000, 200);
    const auto candidates = CacheCandidates(cache, "");
    // Stops here if the count is wrong, since the next line reads the first entry.
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].Name, "one.bin");
    // With the link, the folder and the dot file left out, one.bin is the only candidate and so
    // stays at 30,000 KB.
    EXPECT_TRUE(TrimCache(cache, "").empty());
    EXPECT_TRUE(restest::Exists(root + "/outside.bin"));
    EXPECT_TRUE(Has(cache, ".hidden"));
}

TEST_F(CacheLimitTest, StampIsLocalTimeDigits)
{
    // 365 days after the start of 1970 in UTC. The local zone can move this into the year before,
    // so only the length and the kind of characters are checked, not the digits.
    MakeFile(cache, "a.bin", 1, 86400 * 365);
    const auto c = CacheCandidates(cache, "");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].Stamp.size(), 14u);
    EXPECT_TRUE(std::all_of(c[0].Stamp.begin(), c[0].Stamp.end(), ::isdigit));
    EXPECT_EQ(c[0].SizeKB, 1);
}

TEST_F(CacheLimitTest, MissingFolderDoesNothing)
{
    // A folder that does not exist, like an empty path, gives an empty list rather than an error.
    EXPECT_TRUE(TrimCache(root + "/nowhere", "").empty());
    EXPECT_TRUE(TrimCache("", "").empty());
}
