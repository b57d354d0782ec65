// The progress window's headless part: sizes from the servers, progress
// text, rate and bars, completion and overrun, the refused close, placing.

#include "forms/ResourceLoader.h"

#include <gtest/gtest.h>

using namespace mv::forms;

// Each reply goes through ProtocolLine, which takes a size only from a line whose code is exactly
// 213, so "2134 99" and "550 123" leave it at 0. Words before the number are skipped: "213 x 77"
// gives 77. The label counts thousands of bytes, so 77 shows as " 0 Kbytes", while a reply with no
// number leaves the label empty.
TEST(ResourceLoader, SizeFromFtpReplyLines)
{
    struct Case {
        const char* line;
        std::int64_t size;
        const char* length;  // "" : untouched
    };
    const Case cases[] = {
        {"213 123456", 123456, " 123 Kbytes"},
        {"213   4999", 4999, " 5 Kbytes"},
        {"213 2500", 2500, " 2 Kbytes"},  // half to even
        {"213 3500", 3500, " 4 Kbytes"},
        {"213 x 77", 77, " 0 Kbytes"},
        {"213 ", 0, ""},
        {"213 none", 0, ""},
        {"550 123", 0, ""},
        {"2134 99", 0, ""},
    };
    for (const Case& c : cases) {
        // A fresh loader for each case keeps a size read from one line from passing for the result
        // of the next.
        RecordingResourceLoader twin;
        ResourceLoader loader(twin);
        loader.Load({});
        loader.ProtocolLine(c.line);
        EXPECT_EQ(loader.TransferTotalSize(), c.size) << c.line;
        EXPECT_EQ(loader.View().Length, c.length) << c.line;
    }
}

// The value must be a whole number, blanks around it allowed. "12.5" is refused, not cut to 12,
// and a number too large for 64 bits gives 0, the same as no size at all.
TEST(ResourceLoader, SizeFromContentLengthInAnyCase)
{
    const std::tuple<const char*, const char*, std::int64_t> cases[] = {
        {"CONTENT-LENGTH", "1000", 1000}, {"content-length", " 42 ", 42}, {"Content-Length", "12.5", 0},
        {"Content-Length", "-3", 0},      {"Content-Type", "7", 0},        {"Content-Length", "", 0},
        {"Content-Length", "99999999999999999999999", 0},
    };
    for (const auto& [name, value, size] : cases) {
        RecordingResourceLoader twin;
        ResourceLoader loader(twin);
        loader.Header(name, value);
        EXPECT_EQ(loader.TransferTotalSize(), size) << name << ": " << value;
    }
}

// KbpsText takes bytes per second, multiplies by 8 / 1000 and rounds to one decimal, dropping a
// zero decimal: 12345 gives 98.76, shown as "98.8", and 6 gives 0.048, shown as "0".
TEST(ResourceLoader, RatesInKilobits)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        {12345, "98.8"}, {1000, "8"}, {1250, "10"}, {12, "0.1"}, {0, "0"}, {6, "0"}, {19, "0.2"},
    };
    for (const auto& [rate, text] : cases) EXPECT_EQ(ResourceLoader::KbpsText(rate), text) << rate;
    // Rate takes bytes and milliseconds: 1 * 1000 / 2 = 500 bytes per second.
    EXPECT_EQ(ResourceLoader::Rate(1, 2), 500);
    EXPECT_EQ(ResourceLoader::Rate(3, 2), 1500);
    EXPECT_EQ(ResourceLoader::Rate(0xFFFFFFFFLL, 1), 0xFFFFFFFFLL * 1000);  // no overflow
    // Zero milliseconds counts as one, which avoids a division by zero.
    EXPECT_EQ(ResourceLoader::Rate(5, 0), 5000);
}

TEST(ResourceLoader, ProgressTextBarCompletionAndOverrun)
{
    RecordingResourceLoader twin;
    ResourceLoader loader(twin);
    loader.Load({});
    loader.StartFile(1, 4, "pic.gif");
    EXPECT_EQ(twin.Current.Text, "File: pic.gif");
    EXPECT_DOUBLE_EQ(twin.Current.FilesBarX2, 120 + 4200 / 4.0);
    loader.Header("Content-Length", "2000");
    loader.StartTransfer(1000);
    // The ticks differ by 999 and the elapsed time counts one more. 500 bytes in 1000 ms is 500
    // bytes per second, or 4 Kbps, and 500 of 2000 fills a quarter of the bar's 4215.
    EXPECT_EQ(loader.Transfer(500, 1999), ResourceLoader::Progress::Going);  // 1000 ms
    EXPECT_EQ(twin.Current.Bytes, "caching 500 of 2000 bytes at 4 Kbps");
    EXPECT_DOUBLE_EQ(twin.Current.ProgressWidth, 4215 / 4.0);
    EXPECT_EQ(twin.Current.Length, " 2 Kbytes");
    // Reaching the announced size exactly is Complete; a single byte more is Overrun.
    EXPECT_EQ(loader.Transfer(2000, 2999), ResourceLoader::Progress::Complete);
    EXPECT_EQ(loader.Transfer(2001, 3000), ResourceLoader::Progress::Overrun);

    // The tick count wraps around.
    loader.StartTransfer(0xFFFFFF00u);
    // In unsigned 32-bit arithmetic 0x2E7 - 0xFFFFFF00 is 0x3E7, or 999, plus one. Without the
    // added one the rate would come out as 1001.
    loader.Transfer(1000, 0x000002E7u);  // 1000 ms later
    EXPECT_EQ(loader.TransferRate(), 1000);
}

TEST(ResourceLoader, UnknownSizeShowsNothingAndNeverStops)
{
    RecordingResourceLoader twin;
    ResourceLoader loader(twin);
    loader.StartFile(2, 2, "a");
    // Counted after StartFile, so that only a view pushed by Transfer could change it.
    const auto views = twin.Views.size();
    EXPECT_EQ(loader.Transfer(1'000'000, 10), ResourceLoader::Progress::Going);
    EXPECT_EQ(twin.Views.size(), views);
    EXPECT_EQ(twin.Current.Bytes, "");
}

TEST(ResourceLoader, NextFileClearsSizeAndTexts)
{
    RecordingResourceLoader twin;
    ResourceLoader loader(twin);
    loader.StartFile(1, 2, "a");
    loader.ProtocolLine("213 5000");
    loader.Failed("Couldn't connect to server");
    loader.StartFile(2, 2, "b");
    // A size kept from the first file would give the second a false total, and with it a false
    // Complete or Overrun.
    EXPECT_EQ(loader.TransferTotalSize(), 0);
    EXPECT_EQ(twin.Current.Bytes, "");
    EXPECT_EQ(twin.Current.Text, "File: b");
    EXPECT_DOUBLE_EQ(twin.Current.FilesBarX2, 4320);
}

TEST(ResourceLoader, CloseIsRefusedDuringADownload)
{
    RecordingResourceLoader twin;
    ResourceLoader loader(twin);
    loader.Load({});
    loader.ShowIfHidden();
    loader.SetResourceDownloadDone(false);
    EXPECT_FALSE(loader.CloseRequested());
    // Stops the test here if no warning came, since the next check reads the first entry.
    ASSERT_EQ(twin.Warnings.size(), 1u);
    EXPECT_EQ(twin.Warnings[0],
              "Improper Exit Warning|Please allow all the files to download;\rthen, you can exit MVForms gracefully.\r");
    // Refused: the window stays up, shown once.
    EXPECT_TRUE(twin.Visible);
    loader.ShowIfHidden();
    EXPECT_TRUE(twin.Visible);
    EXPECT_EQ(twin.Shows, 1);
    loader.SetResourceDownloadDone(true);
    EXPECT_TRUE(loader.CloseRequested());
    EXPECT_EQ(twin.Warnings.size(), 1u);
}

TEST(ResourceLoader, PlacedOverTheFormsWindow)
{
    struct Case {
        WindowPlace forms;
        int left, top;
    };
    // The last field picks the vertical share of the spare height: half gives 50 + 235 = 285, a
    // third gives 50 + 156 = 206. Integer division cuts toward zero, so the narrow case's -149 / 2
    // is -74, not -75.
    const Case cases[] = {
        {{100, 50, 800, 600, true}, 100 + (800 - 350) / 2, 50 + (600 - 130) / 2},
        {{100, 50, 800, 600, false}, 100 + (800 - 350) / 2, 50 + (600 - 130) / 3},
        // Narrower than this window: still centred, left of the forms window.
        {{100, 50, 201, 100, true}, 100 - 74, 50 - 15},
    };
    for (const Case& c : cases) {
        int left = 0, top = 0;
        PlaceOver(c.forms, 350, 130, left, top);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(top, c.top);
    }
}
