// The user-key definition dialog, driven offscreen: display form of control
// characters, typing in both states of the check box, Reset Defaults and
// Cancel, the settings group rewritten on OK, and OK over keys the host
// defined while the dialog was up.

#include "keyboard/FunctionKeysTestAccess.h"
#include "keyboard/gui/FuncKeyDefn.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using mv::FuncKeyDefn;
const std::string ESC = "\x1b";

std::vector<int> Codes(const QString& s)
{
    std::vector<int> out;
    for (QChar c : s) out.push_back(c.unicode());
    return out;
}

TEST(FuncKeyDefn, DisplayFormOfControlCharacters)
{
    struct Row {
        std::string stored;
        std::vector<int> shown;
    } rows[] = {
        {ESC + "p", {251, 'p'}},
        {"\r", {237}},
        {std::string(1, '\0'), {224}},
        {std::string(1, '\x1f'), {255}},
        {" A~", {' ', 'A', '~'}},
        {"", {}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Codes(FuncKeyDefn::DisplayForm(r.stored)), r.shown);
        EXPECT_EQ(FuncKeyDefn::StoredForm(FuncKeyDefn::DisplayForm(r.stored)), r.stored);
    }
    // A character of 224 to 255 in the box is stored as the control code.
    EXPECT_EQ(FuncKeyDefn::StoredForm(QString(QChar(0xE9))), std::string(1, '\x09'));
    EXPECT_EQ(FuncKeyDefn::StoredForm(QString(QChar(0xDF))), std::string(1, '\xDF'));
}

struct DialogFixture : ::testing::Test {
    mvtest::TestApp app;
    void SetUp() override { app->fkeys.InitFunctionKeys(); }
};

TEST_F(DialogFixture, TypingControlCharactersInBothStates)
{
    FuncKeyDefn d(*app);
    d.show();
    QApplication::setActiveWindow(&d);
    QApplication::processEvents();
    QLineEdit* box = d.KeyValue[0];
    EXPECT_TRUE(d.DspFuncBox->isChecked());
    EXPECT_EQ(box->font().family(), "Morvex Large");
    box->setFocus();
    box->setText("");
    // Ticked: every control key becomes a visible character.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Escape);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_BracketLeft, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_1, Qt::ControlModifier);  // dropped
    QTest::keyClick(box, Qt::Key_X);
    EXPECT_EQ(Codes(box->text()), (std::vector<int>{232, 237, 251, 225, 251, 'x'}));
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Delete);  // Delete still deletes
    EXPECT_EQ(Codes(box->text()), (std::vector<int>{232, 237, 251, 225, 251}));
    EXPECT_TRUE(d.isVisible());  // Esc did not close the dialog

    // Clear: Backspace edits, Enter moves on without pressing anything.
    d.DspFuncBox->setChecked(false);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, "ab");
    EXPECT_EQ(Codes(box->text()), (std::vector<int>{232, 237, 251, 225, 'a', 'b'}));
    QLineEdit* last = d.KeyValue[7];
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.FuncCmd[0]);
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(d.KeyValue[2], Qt::Key_Return);
    EXPECT_TRUE(d.KeyAttr[3]->hasFocus() || d.KeyAttr[3]->isAncestorOf(QApplication::focusWidget()));

    // The input limits.
    d.KeyLine1[0]->setFocus();
    d.KeyLine1[0]->setText("12345678");
    d.KeyLine1[0]->setCursorPosition(8);
    QTest::keyClick(d.KeyLine1[0], Qt::Key_9);
    EXPECT_EQ(d.KeyLine1[0]->text(), "12345678");
    EXPECT_EQ(d.KeyValue[1]->maxLength(), 255);
}

TEST_F(DialogFixture, CheckBoxClickPutsTheCaretBack)
{
    FuncKeyDefn d(*app);
    d.show();
    QApplication::setActiveWindow(&d);
    QLineEdit* box = d.KeyValue[4];
    box->setFocus();
    QApplication::processEvents();
    box->setText("abcdef");
    box->setCursorPosition(3);
    EXPECT_EQ(d.LastFocusBox, 4 + 17);
    QTest::mouseClick(d.DspFuncBox, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(d.DspFuncBox->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->cursorPosition(), 3);
}

TEST_F(DialogFixture, ResetDefaultsThenCancelChangesNothing)
{
    auto& fk = app->fkeys;
    fk.SetUserKeyString(3, "custom\r");
    fk.SetUserKeyAttr(3, 0);
    mv::RawFunctionKeys(fk).FuncKeyLabel1[5][3] = "MINE";
    fk.SetKeyPath(0);
    app->settings.SetSettingsFileName(app.home() + "/config/keys.mvd");
    app->shell.Files().MakeProgramFolders();
    ASSERT_EQ(app->settings.CreateSettingsFile(app->settings.SettingsFileName()), 0);
    const std::string before = mvtest::ReadFileBytes(app->settings.SettingsFileName());
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<FuncKeyDefn*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->FuncCmd_Click(2);
        EXPECT_EQ(d->KeyLine1[3]->text(), "   f4");
        EXPECT_EQ(Codes(d->KeyValue[3]->text()), (std::vector<int>{251, 's'}));
        EXPECT_EQ(d->KeyAttr[3]->currentIndex(), 2);
        d->FuncCmd[1]->click();
    });
    mv::DefnFuncKeys_Click(*app, nullptr);
    EXPECT_TRUE(app->settings.DialogCancelled());
    EXPECT_EQ(fk.UserKeyString[3], "custom\r");
    EXPECT_EQ(fk.UserKeyAttr()[3], 0);
    EXPECT_EQ(fk.FuncKeyLabel1()[5][3], "MINE");
    EXPECT_EQ(fk.CurFuncPath(), 0);
    EXPECT_EQ(mvtest::ReadFileBytes(app->settings.SettingsFileName()), before);
}

TEST_F(DialogFixture, OkStoresTheKeysAndRewritesTheirSettings)
{
    auto& fk = app->fkeys;
    auto& st = app->settings;
    st.SetSettingsFileName(app.home() + "/config/keys.mvd");
    app->shell.Files().MakeProgramFolders();
    ASSERT_EQ(st.CreateSettingsFile(st.SettingsFileName()), 0);
    mv::RawFunctionKeys(fk).FuncKeysVisible = true;
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<FuncKeyDefn*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->KeyLine1[0]->setText(" LIST");
        d->KeyLine2[0]->setText("files");
        d->KeyValue[0]->setFocus();
        d->KeyValue[0]->setText("ls");
        d->KeyValue[0]->setCursorPosition(2);
        QTest::keyClick(d->KeyValue[0], Qt::Key_Return);  // ticked: CR as 237
        d->KeyAttr[0]->setCurrentIndex(1);
        // Typing over an attribute leaves no entry selected.
        d->KeyAttr[1]->setFocus();
        d->KeyAttr[1]->lineEdit()->selectAll();
        QTest::keyClicks(d->KeyAttr[1]->lineEdit(), "Nor");
        d->FuncCmd[0]->click();
    });
    DefnFuncKeys_Click(*app, nullptr);
    EXPECT_FALSE(st.DialogCancelled());
    EXPECT_EQ(fk.UserKeyString[0], "ls\r");
    EXPECT_EQ(fk.UserKeyAttr()[0], 1);
    EXPECT_EQ(fk.UserKeyAttr()[1], -1);
    EXPECT_EQ(fk.FuncKeyLabel1()[5][0], " LIST");
    EXPECT_EQ(fk.FuncKeyLabel2()[5][0], "files");
    EXPECT_EQ(fk.UserKeyString[2], ESC + "r");  // untouched keys store the same values
    EXPECT_EQ(fk.CurFuncPath(), 5);
    EXPECT_EQ(fk.CntlLabel1()[0], " LIST");
    const std::string file = mvtest::ReadFileBytes(st.SettingsFileName());
    EXPECT_NE(file.find(st.SettingsKeys()[73] + st.UserKeySetting(0)), std::string::npos);
    EXPECT_NE(file.find(st.SettingsKeys()[74] + st.UserKeySetting(1)), std::string::npos);

    // A new start reads them back.
    mvtest::TestApp again;
    again->fkeys.InitFunctionKeys();
    ASSERT_GT(again->settings.ReadSettingsFile(st.SettingsFileName()), -1);
    EXPECT_EQ(again->fkeys.UserKeyString[0], "ls\r");
    EXPECT_EQ(again->fkeys.UserKeyAttr()[0], 1);
    EXPECT_EQ(again->fkeys.FuncKeyLabel2()[5][0], "files");
}

TEST_F(DialogFixture, OkWithTheRowHiddenOnlySelectsTheUserKeys)
{
    auto& fk = app->fkeys;
    mv::RawFunctionKeys(fk).FuncKeysVisible = false;
    fk.SetKeyPath(0);
    fk.SetFunctionKeys(0);
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<FuncKeyDefn*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->close();  // the window's own close stores as OK does
    });
    DefnFuncKeys_Click(*app, nullptr);
    EXPECT_EQ(fk.CurFuncPath(), 5);
    EXPECT_FALSE(fk.FuncKeysVisible());
    EXPECT_EQ(fk.CntlLabel1()[0], "Device");
}

// The dialog lets events run while it is up, so the host's reading goes on:
// a key it defines meanwhile keeps the host's definition where the user left
// the dialog's boxes as they opened, field by field.
TEST_F(DialogFixture, OkKeepsWhatTheHostDefinedWhileTheDialogWasUp)
{
    auto& fk = app->fkeys;
    app->shell.Form_Load();  // the terminal reads the link once it is loaded
    mvtest::GoOnlineOverRecordingLink(*app);
    bool defined = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<FuncKeyDefn*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // f2: attribute Local, caption "HOST", string "h" and a byte the
        // box shows as a control code's glyph; f3: its string only.
        app->comm.ReceiveFromLink(ESC + "&f1a2k4d2LHOSTh\xE9" + ESC + "&f3k0d3Lxyz");
        defined = QTest::qWaitFor([&] { return fk.UserKeyString[2] == "xyz"; }, 5000);
        d->KeyLine1[0]->setText("MINE");  // f1: the user's own change
        d->KeyLine2[1]->setText("low");   // f2: another field of a key the host defined
        d->KeyAttr[2]->setCurrentIndex(0);  // f3: the attribute, not the string
        d->FuncCmd[0]->click();
    });
    mv::DefnFuncKeys_Click(*app, nullptr);
    app->host.reading.TickTerminal(false);
    ASSERT_TRUE(defined) << "the host's definitions were not read while the dialog was up";
    struct Row {
        int key;
        std::string label1, label2;
        int attr;
        std::string text;
    } rows[] = {
        {0, "MINE", "", 2, ESC + "p"},
        {1, "HOST", "low", 1, "h\xE9"},
        {2, "   f3", "", 0, "xyz"},
        {3, "   f4", "", 2, ESC + "s"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(fk.FuncKeyLabel1()[5][r.key], r.label1);
        EXPECT_EQ(fk.FuncKeyLabel2()[5][r.key], r.label2);
        EXPECT_EQ(fk.UserKeyAttr()[r.key], r.attr);
        EXPECT_EQ(fk.UserKeyString[r.key], r.text);
    }
}

} // namespace
