// The in-terminal forms log and the object statistics dump.

#include "OverlayFixture.h"

#include "forms_inline/InlineLog.h"
#include "forms_inline/InlineStats.h"
#include "support/TestApp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mv;
using namespace mv::forms;

namespace {

// Checks the forms log and the object statistics by comparing their text byte for byte with
// expected strings. The log tests write into a temporary folder, read the file back after closing,
// and pass a fixed time where the heading is compared. The statistics tests fill an InlineObjects
// through the fixture's InlineForm and look at the built text first. The file test then takes
// those same text builders as its expected value, so it leans on the tests before it.
TEST(InlineLog, StampLine)
{
    const QDateTime evening(QDate(2026, 12, 14), QTime(21, 41));
    const std::string a = InlineLog::StampLine(evening);
    EXPECT_EQ(a, "09:41 PM" + std::string(44, ' ') + "Dec 14 2026");
    EXPECT_EQ(a.size(), 63u);
    // A one-digit day is not padded itself; the gap grows instead, so 8 + 45 + 10 characters make
    // 63 again, as 8 + 44 + 11 do above.
    const std::string b = InlineLog::StampLine(QDateTime(QDate(2026, 12, 4), QTime(9, 5)));
    EXPECT_EQ(b, "09:05 AM" + std::string(45, ' ') + "Dec 4 2026");
}

TEST(InlineLog, SectionsOwnerOnlyAndClosedWritesSkipped)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/pxdebug.txt";
    const QDateTime now(QDate(2026, 12, 14), QTime(21, 41));
    const std::string rule(63, '=');
    const std::string head = InlineLog::StampLine(now) + "\r\n" + rule + "\r\n" + std::string(23, ' ') +
                             "Plexa Log File\r\n" + rule + "\r\n";
    const std::string tail = " \r\n" + rule + "\r\n";

    InlineLog log;
    // Closing a log that was not opened must be harmless: no closing section is written and the
    // log stays closed.
    log.ClosePXLogFile();
    EXPECT_FALSE(log.FormsLogOpen());
    log.Write("never");  // closed: skipped
    EXPECT_EQ(mvtest::ReadFileBytes(path), "");

    log.OpenPXLogFile(path, now);
    ASSERT_TRUE(log.FormsLogOpen());
    // Lifts the counter above zero, so the 0 read after the second opening shows a reset and not
    // just the starting value.
    for (int i = 0; i < 4; ++i) log.CountSyntaxCheck();
    log.Write("finding");
    log.OpenPXLogFile(path, now);  // again without closing: a second heading
    EXPECT_EQ(log.SyntaxCheckNumber(), 0);
    log.ClosePXLogFile();
    log.Write("after");
    log.OpenPXLogFile(path, now);
    log.ClosePXLogFile();
    // The second opening adds a heading without a closing section, so two headings stand before
    // the first tail. The line written after the close is absent, and the last opening appends to
    // the file instead of replacing it.
    EXPECT_EQ(mvtest::ReadFileBytes(path), head + "finding\r\n" + head + tail + head + tail);

    struct stat st {};
    // The path must exist here, since the mode bits below are read from the structure that stat
    // fills.
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(InlineLog, AnOlderLogIsNarrowedToItsOwner)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/pxdebug.txt";
    mvtest::WriteFileBytes(path, "old\r\n");
    ::chmod(path.c_str(), 0644);
    InlineLog log;
    log.OpenPXLogFile(path, QDateTime::currentDateTime());
    log.ClosePXLogFile();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Narrowing the rights must not cost the old content: the new section goes after these five
    // bytes.
    EXPECT_EQ(mvtest::ReadFileBytes(path).substr(0, 5), "old\r\n");
}

TEST(InlineStats, TableAndDistances)
{
    InlineObjects o;
    mvtest::InlineForm f(o);
    f.Check("A", 0, 0);
    f.Button("GO", 30, 40, 90, 60);
    f.Pick("P", 7, 0, 20, {"x"}, {});  // x1 0, y1 96
    // Distances run between top left corners and are rounded: from (0,0) to (30,40) is 50, and
    // from (30,40) to (0,96) is the root of 4036, about 63.5, shown as 64. Just the upper half of
    // the table is filled.
    EXPECT_EQ(inline_stats::DistanceText(o),
              "      1   2   3   4   5   6   7   8   9  10  11  12  13  14  15"
              "  16  17  18  19  20  21  22  23  24  25  26  27  28\r\n\r\n"
              " 1    0  50  96\r\n"
              " 2        0  64\r\n"
              " 3            0\r\n");
    const std::string stats = inline_stats::StatsText(o);
    EXPECT_EQ(stats.substr(0, 48), "  Index   Type      x1    y1    x2    y2    Name");
    EXPECT_NE(stats.find("\r\n\r\n   1     check      0     0     12    12    A\r\n"), std::string::npos) << stats;
    EXPECT_NE(stats.find("   3     picklist   0     96    160   112   P\r\n"), std::string::npos) << stats;

    // Labels and distances keep their last characters.
    InlineObjects far;
    mvtest::InlineForm g(far);
    g.Check("A", 0, 0);
    g.Check("B", 2560, 0);
    // The distance 2560 is wider than its column and shows as 560.
    EXPECT_NE(inline_stats::DistanceText(far).find(" 1    0 560\r\n"), std::string::npos);
}

// Each kind's row: the buttons' and click maps' own rectangles, the check
// boxes' and radio buttons' squares, the entry boxes' and pick lists' cells.
TEST(InlineStats, EachKindsRectangle)
{
    InlineObjects o;
    mvtest::InlineForm f(o);
    f.Button("GO", 30, 40, 90, 60);
    f.ClickMap("MAP", 100, 200, 300, 400);
    f.Check("A", 0, 0);
    f.Radio("G", 1, 20, 30);
    f.Entry("E", 3, 5, 10);
    f.Pick("P", 7, 0, 20, {"x"}, {});
    // A multiple choice list covers its full height: x from 1 * 8 to 8 + 4 * 8 = 40, y from (2 -
    // 1) * 16 = 16 to 16 + 3 * 16 = 64.
    f.Pick("M", 2, 1, 4, {"x"}, {}, 1, 3);
    const std::string stats = inline_stats::StatsText(o);
    for (const char* row : {
             "button     30    40    90    60    GO\r\n",
             "clickmap   100   200   300   400   MAP\r\n",
             "check      0     0     12    12    A\r\n",
             "radio      20    30    32    42    G\r\n",
             "entrybox   40    32    120   48    E\r\n",
             "picklist   0     96    160   112   P\r\n",
             "multipick  8     16    40    64    M\r\n",
         })
        EXPECT_NE(stats.find(row), std::string::npos) << row << stats;
}

TEST(InlineStats, FilesOnlyWithObjects)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    InlineObjects o;
    o.Clear();
    mvtest::WriteFileBytes(folder + "/pxstats.txt", "old");
    // Without objects the call returns before touching the folder, so a file from an earlier run
    // survives.
    inline_stats::CalPXDistances(o, folder);
    EXPECT_EQ(mvtest::ReadFileBytes(folder + "/pxstats.txt"), "old") << "nothing made or removed";
    mvtest::InlineForm f(o);
    f.Check("A", 0, 0);
    inline_stats::CalPXDistances(o, folder);
    // The second call shows that the files are replaced: appending would leave the text in them
    // twice.
    inline_stats::CalPXDistances(o, folder);
    EXPECT_EQ(mvtest::ReadFileBytes(folder + "/pxstats.txt"), inline_stats::StatsText(o));
    EXPECT_EQ(mvtest::ReadFileBytes(folder + "/pxdist1.txt"), inline_stats::DistanceText(o));
}

} // namespace
