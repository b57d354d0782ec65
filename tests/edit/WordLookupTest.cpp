// The double click's lookup: table entries and addresses in the word, opened
// only as http or https addresses with the screen text percent-encoded.

#include "EditFixture.h"
#include "display/DisplayMemoryTestAccess.h"

#include "support/TestApp.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using edittest::EditTerm;

// Drives the double-click lookup through a table of cases: each gives one screen row, a clicked
// column and an optional lookup table, and names the single thing that must be opened, if any. A
// second test covers the right button, where a double click must paste twice.
struct LookupCase {
    const char* name;
    const char* row;
    // Zero-based: in "see PR12345 now", column 4 is the P and column 7 the digit 2.
    int col;
    const char* table;  // "" = no pointer file
    // A document opened as a file, not as an address, is written with "file:" in front.
    const char* opened; // "" = nothing
};

TEST(WordLookup, TableAndAddresses)
{
    const LookupCase cases[] = {
        {"key prefix on the digits", "see PR12345 now", 7, "PR|https://bugs.example/?id=\n", "https://bugs.example/?id=12345"},
        {"click on the key itself", "see PR12345 now", 4, "PR|https://bugs.example/?id=\n", "https://bugs.example/?id=12345"},
        {"key in any letter case, first match wins", "ticket pr9 x", 8, "XX|https://a/\npr|http://b/\nPR|http://c/\n", "http://b/9"},
        {"appended text is percent-encoded", "id:a&b=c", 4, "ID:|https://q/?x=\n", "https://q/?x=a%26b%3Dc"},
        {"a target that is not a web address with text after the key", "PR1", 1, "PR|/usr/bin/xterm -e\n", ""},
        {"another scheme with text after the key", "PR1", 1, "PR|mailto:desk@example\n", ""},
        {"another scheme with nothing after the key", "MAIL", 1, "MAIL|mailto:desk@example\n", "mailto:desk@example"},
        {"a document opens as it stands when nothing follows the key", "MANUAL", 2, "MANUAL|/tmp/manual.pdf\n", "file:/tmp/manual.pdf"},
        {"no table: the address in the word", "go to HTTP://host/page now", 10, "", "HTTP://host/page"},
        {"an https address in the word", "x=https://h/p", 3, "", "https://h/p"},
        {"no table, no address", "plain words", 2, "", ""},
        {"click on a blank opens nothing", "PR1 PR2", 3, "PR|https://a/\n", ""},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new terminal for each case, so nothing opened by an earlier one is counted.
        EditTerm t;
        t.rows({c.row});
        if (*c.table) {
            const std::string config = t.t.home() + "/config";
            QDir().mkpath(QString::fromStdString(config));
            const std::string table = t.t.home() + "/lookup.txt";
            mvtest::WriteFileBytes(table, c.table);
            // The table is reached in two steps: this file in the config folder holds only the
            // path of the table.
            mvtest::WriteFileBytes(config + "/searchvaluesfile.txt", table + "\r\n");
        }
        // TerminalWindow_DblClick takes no position, so the press and release before it must
        // supply the cell.
        t.press(c.col, 0);
        t.release(c.col, 0);
        t.ed().TerminalWindow_DblClick();
        std::vector<std::string> urls = t.app().platform.openedUrls;
        // Merging both lists lets one size check also catch an address and a file opened together.
        for (const std::string& f : t.app().platform.openedFiles) urls.push_back("file:" + f);
        if (*c.opened) {
            // Must stop the test on failure, since urls[0] is read next.
            ASSERT_EQ(urls.size(), 1u);
            EXPECT_EQ(urls[0], c.opened);
            EXPECT_FALSE(t.ed().SelectActive());
        } else {
            EXPECT_TRUE(urls.empty());
        }
    }
}

TEST(WordLookup, RightDoubleClickPastesAgain)
{
    EditTerm t;
    t.rows({"ab"});
    // Puts the cursor just after "ab", where the pasted text is to land.
    mv::RawMemory(t.mem()).CurCol = 2;
    t.port().SetClipboardText("x");
    t.ed().TerminalWindow_MouseDown(2, 0, 20, 20);
    t.ed().TerminalWindow_MouseUp(2, 0, 20, 20);
    // The second click arrives as a double click in place of another mouse down; if it pasted
    // nothing, the row would end as "abx".
    t.ed().TerminalWindow_DblClick();
    t.ed().TerminalWindow_MouseUp(2, 0, 20, 20);
    EXPECT_EQ(t.row(0), "abxx");
}

} // namespace
