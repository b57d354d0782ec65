// The configuration snapshot and its restore.

#include "comm/CommTestAccess.h"
#include "display/RenderingTestAccess.h"
#include "settings/SettingsTestAccess.h"
#include "shell/App.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The app is declared before the reference to its settings because members are built in order, and
// s binds to an object inside app.
struct TermConfig : ::testing::Test {
    mvtest::TestApp app{100};
    mv::Settings& s = app->settings;

    // The tests never set a width or font before their first snapshot, so the 80 columns and font
    // index 1 expected after a restore are the state left here.
    void SetUp() override { s.SetDefaults(); }
};

} // namespace

// SaveTermConfig(0) asks for a restore. With no snapshot held it must leave colour 4 and width 132
// alone and report no error.
TEST_F(TermConfig, RestoreWithoutSnapshotChangesNothing)
{
    mv::RawSettings(s).ColorIndex = 4;
    app->mem.SetDisplayWidth(132);
    s.SaveTermConfig(0);
    EXPECT_EQ(s.ColorIndex(), 4);
    EXPECT_EQ(app->mem.MaxDisplayWidth(), 132);
    EXPECT_TRUE(s.ReportedErrors().empty());
}

TEST_F(TermConfig, RestoreBringsBackTheSnapshotOnce)
{
    app->fkeys.SetKeyPath(5);
    mv::RawSettings(s).FuncKeyLabel1[5][1] = "  save";
    mv::RawSettings(s).UserKeyString[1] = "KEEP";
    mv::RawSettings(s).UserKeyAttr[1] = 2;
    s.SetKeyboardEnterKey(1);
    s.SetCapsLockMode(true);
    mv::RawComm(app->comm).connection.EchoMode = true;
    app->host.SetStrap('C', true);
    app->fkeys.SetStrapG(true);
    app->edit.SetHostTabStop(10, true);
    app->edit.SetHostTabStop(100, true);  // beyond the width of 80: not kept
    app->mem.SetMargins(2, 70);
    s.SaveTermConfig(1);
    EXPECT_TRUE(s.TermConfigSaved());

    // The host changes things, and takes a second snapshot after some of them.
    mv::RawSettings(s).ColorIndex = 2;
    // The argument -1 takes a snapshot while one is already held. Only the colour has changed
    // since the first, so the restore must bring back 2, neither the defaults' colour nor the
    // later 7.
    s.SaveTermConfig(-1);
    app->mem.SetDisplayWidth(132);
    s.SetFontIndex(3);
    mv::RawSettings(s).ColorIndex = 7;
    mv::RawSettings(s).FuncKeyLabel1[5][1] = "changed";
    mv::RawSettings(s).UserKeyString[1] = "NEW";
    mv::RawSettings(s).UserKeyAttr[1] = 0;
    s.SetKeyboardEnterKey(0);
    s.SetCapsLockMode(false);
    mv::RawComm(app->comm).connection.EchoMode = false;
    app->host.SetStrap('C', false);
    app->fkeys.SetStrapG(false);
    app->edit.SetHostTabStop(10, false);
    app->edit.SetHostTabStop(100, false);
    // Moving to key set 0 makes the later check for set 5 prove a restore, not a value that never
    // changed.
    app->fkeys.SetKeyPath(0);
    // Text is put into display memory so that the empty last row checked below results from the
    // restore.
    app->mem.UpdateTextBuf("host text");

    s.SaveTermConfig(0);
    // A restore uses the snapshot up, which is why the colour 11 set at the end survives another
    // SaveTermConfig(0).
    EXPECT_FALSE(s.TermConfigSaved());
    EXPECT_EQ(app->mem.MaxDisplayWidth(), 80);
    EXPECT_EQ(s.ColorIndex(), 2);  // the second snapshot's
    EXPECT_EQ(s.FontIndex(), 1);
    // Display memory is emptied and the cursor is home.
    EXPECT_EQ(app->mem.TextBuf1()[size_t(app->mem.LastRow())], "");
    EXPECT_EQ(app->mem.CurCol(), 0);
    EXPECT_EQ(s.FuncKeyLabel1()[5][1], "  save");
    EXPECT_EQ(s.UserKeyString()[1], "KEEP");
    EXPECT_EQ(s.UserKeyAttr()[1], 2);
    EXPECT_EQ(s.KeyboardEnterKey(), 1);
    EXPECT_TRUE(s.CapsLockMode());
    EXPECT_TRUE(app->comm.connection().EchoMode);
    EXPECT_TRUE(app->host.StrapC());
    EXPECT_TRUE(app->fkeys.StrapG());
    EXPECT_TRUE(app->edit.HostTabStops()[10]);
    EXPECT_FALSE(app->edit.HostTabStops()[100]);
    EXPECT_EQ(app->mem.LeftMargin(), 2);
    EXPECT_EQ(app->mem.RightMargin(), 70);
    // The key row shows the captions of the key set shown at the snapshot.
    EXPECT_EQ(app->fkeys.CurFuncPath(), 5);
    EXPECT_EQ(app->fkeys.CntlLabel1()[1], "  save");

    // A second restore does nothing.
    mv::RawSettings(s).ColorIndex = 11;
    s.SaveTermConfig(0);
    EXPECT_EQ(s.ColorIndex(), 11);
}

TEST_F(TermConfig, ASnapshotTakenMaximisedRestoresMaximised)
{
    std::vector<int>& states = mv::RawRendering(app->render).HeadlessView.states;
    // Cleared so that the last recorded state can only come from the calls below.
    states.clear();
    s.SetWindowMaximized(true);
    s.SaveTermConfig(1);
    s.SetWindowMaximized(false);
    // Only the first coordinate changes; the second is passed back as it was. The restore must
    // still end in window state 2.
    s.SetWindowPlace(300, s.TopPosition());
    s.SaveTermConfig(0);
    EXPECT_TRUE(s.WindowMaximized());
    EXPECT_EQ(app->render.Window().WindowState, 2);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), 2);
}

TEST_F(TermConfig, ClosingWithASnapshotSavesTheSnapshotsUserKeys)
{
    const std::string path = app.home() + "/config/default.mvd";
    s.SetSettingsFileName(path);
    mv::RawSettings(s).UserKeyString[1] = "ORIGINAL";
    s.SaveTermConfig(1);
    mv::RawSettings(s).UserKeyString[1] = "HOSTS";
    // What closing the main window does: restore, then save.
    if (s.TermConfigSaved()) s.SaveTermConfig(0);
    // The save has to follow the restore: the other way round, the file would hold HOSTS instead
    // of ORIGINAL.
    s.SaveFile_Click();
    const std::string bytes = mvtest::ReadFileBytes(path);
    EXPECT_NE(bytes.find("ORIGINAL"), std::string::npos);
    EXPECT_EQ(bytes.find("HOSTS"), std::string::npos);
}
