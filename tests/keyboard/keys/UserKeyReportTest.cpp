// The user-key report the host reads: each field byte for byte, the line
// reply that walks the user-keys menu, and the page reply.

#include "keyboard/FunctionKeysTestAccess.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

namespace {

// Checks the user-key report at three levels: the record of one key, the line reply that takes the
// key at the menu row and moves on, and the page reply that joins all eight. The first test
// compares whole literal records; the other two build their expectations from UserKeyReport, so
// they check only the walking and the separators.
const std::string ESC = "\x1b";

TEST(UserKeyReport, FieldsByteForByte)
{
    struct Row {
        const char* name;
        int attr;
        std::string top, bottom, text;
        // Both captions are padded to eight characters, the key number counts from 1, and the
        // digits after d give the text's length: ESC p is two bytes, hence d002. A length of 1234
        // is written d234, yet all 1234 characters follow.
        std::string expected;
    } rows[] = {
        {"default f1", 2, "   f1", "", ESC + "p", ESC + "&f1k2a16d002L   f1           " + ESC + "p"},
        {"attribute -1 reads as a minus sign and 1", -1, "A", "B", "x", ESC + "&f1k-1a16d001LA       B       x"},
        {"long captions are cut to eight", 0, "123456789", "abcdefghij", "", ESC + "&f1k0a16d000L12345678abcdefgh"},
        {"a long string keeps the last three digits of its length", 1, "", "", std::string(1234, 'z'),
         ESC + "&f1k1a16d234L" + std::string(16, ' ') + std::string(1234, 'z')},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        mvtest::TestApp app;
        auto& fk = app->fkeys;
        fk.InitFunctionKeys();
        fk.SetUserKeyAttr(0, r.attr);
        mv::RawFunctionKeys(fk).FuncKeyLabel1[5][0] = r.top;
        mv::RawFunctionKeys(fk).FuncKeyLabel2[5][0] = r.bottom;
        fk.SetUserKeyString(0, r.text);
        EXPECT_EQ(fk.UserKeyReport(0), r.expected);
    }
}

TEST(UserKeyReport, LineWalksTheMenuAndStopsPastTheLastKey)
{
    mvtest::TestApp app;
    auto& fk = app->fkeys;
    fk.InitFunctionKeys();
    // A key takes two menu rows, so 13 / 2 = 6 picks the key, and the row moves on to 14, where
    // the next key starts.
    fk.MoveUserKeysMenuRow(13);  // the second row of f7
    EXPECT_EQ(fk.BuildUserKeyLine(), fk.UserKeyReport(6) + "\r");
    EXPECT_EQ(fk.UserKeysMenuRow(), 14);
    fk.MoveUserKeysMenuRow(15);
    EXPECT_EQ(fk.BuildUserKeyLine(), fk.UserKeyReport(7) + "\r");
    EXPECT_EQ(fk.UserKeysMenuRow(), 16);
    // Row 16 would be key 8, one past the last index, so only the end mark and CR come back.
    // Asking twice shows that the row no longer moves.
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(fk.BuildUserKeyLine(), "\x1e\r");
        EXPECT_EQ(fk.UserKeysMenuRow(), 16);
    }
    fk.MoveUserKeysMenuRow(23);
    EXPECT_EQ(fk.BuildUserKeyLine(), "\x1e\r");
    EXPECT_EQ(fk.UserKeysMenuRow(), 23);
}

TEST(UserKeyReport, PageSeparatorsByTransferMode)
{
    mvtest::TestApp app;
    auto& fk = app->fkeys;
    fk.InitFunctionKeys();
    std::string all;
    for (int k = 0; k < 8; ++k) all += fk.UserKeyReport(k) + "\r";
    mv::RawFunctionKeys(fk).XmitMode = 0;
    EXPECT_EQ(fk.BuildUserKeyPage(), all + "\x1e");
    mv::RawFunctionKeys(fk).XmitMode = 4;
    fk.SetLineTransferMode(false);
    std::string page;
    for (int k = 0; k < 8; ++k) page += fk.UserKeyReport(k) + "\r\n";
    // Records end in CR LF here instead of CR, but the closing mark stands bare in both modes,
    // unlike in the line reply.
    EXPECT_EQ(fk.BuildUserKeyPage(), page + "\x1e");
    EXPECT_EQ(fk.UserKeysMenuRow(), 0);
}

} // namespace
