// The terminal preferences dialog driven as a person would, and the menu
// command that applies it to the running terminal and the settings file.
#include "settings/SettingsTestUtil.h"
#include "display/DisplayMemoryTestAccess.h"
#include "forms_inline/FormsInlineTestAccess.h"
#include "keyboard/KeyboardTestAccess.h"
#include "settings/gui/TermSetupForm.h"
#include "support/TestApp.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

// Clicks an option or check box on its indicator (a click beside its text
// does not hit it).
void Tick(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Gives each test its own application with a settings file already on disk. The order of the
// members matters: s and m refer into app, so app must be constructed before them.
struct TermSetupFixture : ::testing::Test {
    mvtest::TestApp app{60};
    mv::Settings& s = app->settings;
    mv::DisplayMemory& m = app->mem;
    std::string path;
    // The file's bytes as first written, against which later tests check that nothing, or nothing
    // different, was stored.
    std::string before;

    void SetUp() override
    {
        std::filesystem::create_directories(app.home() + "/config");
        path = app.home() + "/config/default.mvd";
        s.SetSettingsFileName(path);
        // The display buffer has to exist before Mark() can write a row into it.
        m.InitDisplayBuf();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its file.
        ASSERT_EQ(s.CreateSettingsFile(path), 0);
        before = mvtest::ReadFileBytes(path);
    }

    // Runs the menu command; act drives the shown dialog.
    void Run(const std::function<void(mv::TermSetupForm&)>& act)
    {
        // The zero timer puts act off until events are processed, when the dialog is up. The form
        // is the timer's context, so the call is dropped if the form is destroyed first. Each act
        // must end by closing the dialog, or Run would not return.
        mv::TermSetup_Click(*app, nullptr, [&](mv::TermSetupForm& f) {
            QTimer::singleShot(0, &f, [&f, act] {
                // Keyboard focus is given only to widgets in the active window, and several tests
                // rely on setFocus().
                QApplication::setActiveWindow(&f);
                act(f);
            });
        });
    }

    // Puts a marker row into display memory; true while it is still there.
    void Mark() { mv::RawMemory(m).TextBuf1[std::size_t(m.FirstRow())] = "marker"; }
    bool Marked() const { return m.TextBuf1()[std::size_t(m.FirstRow())] == "marker"; }
};

TEST_F(TermSetupFixture, LoadShowsTheCurrentSettings)
{
    // Options 7, 6 and 5 stand for 80, 132 and 200 columns, options 0 and 1 for the keyboard's
    // Enter codes, and options 2 to 4 for the numeric pad's codes 0 to 2. In the third row the
    // codes 7 and 9 are out of range, so the first option of each group is shown. Language names
    // match in any letter case, but only the exact "Roman8" selects host index 0.
    struct Case {
        int width;
        int kbEnter, numEnter, cursor, layout;
        std::string language, hostSet;
        int widthOption;  // -1 none
        int kbShown, numShown, languageIndex, hostIndex;
    } cases[] = {
        {80, 0, 0, 1, 0, "English", "Roman8", 7, 0, 2, 2, 0},
        {132, 1, 2, 2, 2, "danish", "roman8", 6, 1, 4, 0, 1},
        {200, 7, 9, 2, 1, "Klingon", "Latin1", 5, 0, 2, -1, 1},
        {100, 0, 1, 1, 1, "PORTUGESE", "Roman8", -1, 0, 3, 9, 0},
    };
    for (const Case& c : cases) {
        m.SetDisplayWidth(c.width);
        s.SetKeyboardEnterKey(c.kbEnter);
        s.SetNumpadEnterKey(c.numEnter);
        s.SetCursorStyle(c.cursor);
        s.SetFunctionKeyLayout(c.layout);
        s.SetLanguage(c.language);
        s.SetHostCharacterSet(c.hostSet);
        // Built anew for each row, after the setters, because the controls take their values when
        // the form is created.
        mv::TermSetupForm f(*app);
        EXPECT_EQ(f.windowTitle(), "Terminal Preferences");
        // For a width of 100 the expected option is -1, which equals no i, so all three must be
        // unchecked.
        for (int i : {5, 6, 7}) EXPECT_EQ(f.KeyDefnOption[std::size_t(i)]->isChecked(), i == c.widthOption) << c.width;
        EXPECT_TRUE(f.KeyDefnOption[std::size_t(c.kbShown)]->isChecked()) << c.width;
        EXPECT_TRUE(f.KeyDefnOption[std::size_t(c.numShown)]->isChecked()) << c.width;
        EXPECT_EQ(f.TermModeButton[1]->isChecked(), c.cursor != 1);
        EXPECT_EQ(f.KeybrdStyleBox->currentIndex(), c.layout);
        EXPECT_EQ(f.LanguageBox->currentIndex(), c.languageIndex) << c.language;
        EXPECT_EQ(f.HostCodeSet->currentIndex(), c.hostIndex) << c.hostSet;
    }
    EXPECT_EQ(s.KeyboardEnterKey(), 0) << "an Enter-key code out of range is repaired at load";
    EXPECT_EQ(s.NumpadEnterKey(), 1);
}

TEST_F(TermSetupFixture, OkWithNoChangeRewritesTheGroupAndResetsTheCursor)
{
    // The drawn shape 0 and the saved shape 2 both differ from the 1 expected below, so the two
    // checks pass only if OK resets both.
    s.SetDrawnCursorShape(0);  // hidden by the host
    mv::RawSettings(s).SavedCursorShape = 2;
    // The new font index exists in memory only. If the dialog wrote more than its own group, this
    // value would reach the file and the byte comparison at the end would fail.
    s.SetFontIndex(3);    // changed since the file was written
    Mark();
    Run([](mv::TermSetupForm& f) { QTest::mouseClick(f.OK, Qt::LeftButton); });
    EXPECT_FALSE(s.DialogCancelled());
    EXPECT_EQ(s.CursorShape(), 1);
    EXPECT_EQ(s.SavedCursorShape(), 1);
    EXPECT_TRUE(Marked()) << "display memory untouched";
    EXPECT_EQ(m.MaxDisplayWidth(), 80);
    const std::string after = mvtest::ReadFileBytes(path);
    EXPECT_EQ(after, before) << "the same values, the same bytes; Font Index as the file held it";
}

TEST_F(TermSetupFixture, WidthEightyToOneThirtyTwoRebuildsMemoryAndLayout)
{
    Mark();
    // Margins that differ from the full width make the reset to 0 and 131 visible.
    m.SetMargins(5, 70);
    const int windowWidthBefore = int(app->render.Window().Width);
    Run([](mv::TermSetupForm& f) {
        // In order: 132 columns, block cursor, Enter code 1 for the keyboard and code 2 for the
        // numeric pad.
        Tick(f.KeyDefnOption[6]);
        Tick(f.TermModeButton[1]);
        Tick(f.KeyDefnOption[1]);
        Tick(f.KeyDefnOption[4]);
        QTest::mouseClick(f.OK, Qt::LeftButton);
    });
    EXPECT_EQ(m.MaxDisplayWidth(), 132);
    EXPECT_FALSE(Marked()) << "display memory emptied and re-created";
    EXPECT_EQ(m.LeftMargin(), 0);
    EXPECT_EQ(m.RightMargin(), 131);
    EXPECT_GT(int(app->render.Window().Width), windowWidthBefore) << "the window is laid out for 132 columns";
    EXPECT_EQ(s.CursorStyle(), 2);
    EXPECT_EQ(s.CursorShape(), 2);
    EXPECT_EQ(s.KeyboardEnterKey(), 1);
    EXPECT_EQ(s.NumpadEnterKey(), 2);
    // Checks the file as well as memory. The file holds words where the settings hold codes, such
    // as "Tab" for the numeric pad's code 2.
    const auto values = settingstest::KeyValues(mvtest::ReadFileBytes(path));
    EXPECT_EQ(values.at("Max Display Width = "), "132");
    EXPECT_EQ(values.at("Cursor Style = "), "Block");
    EXPECT_EQ(values.at("Keyboard Enter Key = "), "Enter");
    EXPECT_EQ(values.at("Numpad Enter Key = "), "Tab");

    // Choosing the width in force again leaves memory alone.
    Mark();
    Run([](mv::TermSetupForm& f) { QTest::mouseClick(f.OK, Qt::LeftButton); });
    EXPECT_TRUE(Marked());
}

TEST_F(TermSetupFixture, WidthOptionsDisabledWhileFormsAreDrawnInTheWindow)
{
    // Sets the mode directly, so no form has to be drawn first.
    mv::RawFormsInline(app->formsInline).InTerminalFormsMode = true;
    Mark();
    Run([](mv::TermSetupForm& f) {
        EXPECT_FALSE(f.KeyDefnOption[5]->isEnabled());
        // A disabled button ignores clicks, but setChecked() still works on it. OK therefore finds
        // the 200-column option checked and must leave the width at 80 all the same.
        f.KeyDefnOption[5]->setChecked(true);
        QTest::mouseClick(f.OK, Qt::LeftButton);
    });
    mv::RawFormsInline(app->formsInline).InTerminalFormsMode = false;
    EXPECT_EQ(m.MaxDisplayWidth(), 80);
    EXPECT_TRUE(Marked());
}

TEST_F(TermSetupFixture, LanguageAndHostCharacterSetChanges)
{
    // A marker in the extended-character table shows whether it was rebuilt.
    auto& table = mv::RawKeyboard(app->keyboard).ExtendCharTable;
    // Call this before each Run whose effect on the table is checked; otherwise an earlier rebuild
    // would be taken for a new one.
    auto markTable = [&] { table.fill(7777); };
    // Looks at slot 0 only, which is enough because the marker fills the whole table and a rebuild
    // overwrites that slot.
    auto rebuilt = [&] { return table[0] != 7777; };
    markTable();
    Run([](mv::TermSetupForm& f) { QTest::mouseClick(f.OK, Qt::LeftButton); });
    EXPECT_FALSE(rebuilt()) << "nothing changed";

    s.SetLanguage("DANISH");
    s.SetHostCharacterSet("roman8");  // not exactly Roman8: shown as ISO Latin-1
    markTable();
    Run([](mv::TermSetupForm& f) {
        // The list shows its entries with a leading blank, which must not get into the stored
        // name: the setting checked below is "Danish".
        EXPECT_EQ(f.LanguageBox->currentText(), " Danish");
        QTest::mouseClick(f.OK, Qt::LeftButton);
    });
    EXPECT_EQ(s.Language(), "Danish") << "a change of letter case only counts as a change";
    EXPECT_TRUE(rebuilt());
    EXPECT_EQ(s.HostCharacterSet(), "Latin1");
    // The file has its own names for the character sets: "Latin1" is written as "ISO Latin-1" and
    // "Roman8" as "Roman 8/9".
    auto values = settingstest::KeyValues(mvtest::ReadFileBytes(path));
    EXPECT_EQ(values.at("Language = "), "Danish");
    EXPECT_EQ(values.at("Host Character Set = "), "ISO Latin-1");

    // The host character set alone also rebuilds the table.
    markTable();
    Run([](mv::TermSetupForm& f) {
        // The language stays Danish here, so a rebuild can come only from the character set.
        f.HostCodeSet->setCurrentIndex(0);
        QTest::mouseClick(f.OK, Qt::LeftButton);
    });
    EXPECT_EQ(s.HostCharacterSet(), "Roman8");
    EXPECT_TRUE(rebuilt());

    Run([](mv::TermSetupForm& f) {
        // Entry 11 is Swedish, and layout 2 is written to the file as "Natural Elite".
        f.LanguageBox->setCurrentIndex(11);
        f.KeybrdStyleBox->setCurrentIndex(2);
        QTest::mouseClick(f.OK, Qt::LeftButton);
    });
    EXPECT_EQ(s.Language(), "Swedish");
    EXPECT_EQ(s.HostCharacterSet(), "Roman8");
    EXPECT_EQ(s.FunctionKeyLayout(), 2);
    values = settingstest::KeyValues(mvtest::ReadFileBytes(path));
    EXPECT_EQ(values.at("Host Character Set = "), "Roman 8/9");
    EXPECT_EQ(values.at("Function Key Layout = "), "Natural Elite");

    // A stored language the list does not hold is kept.
    s.SetLanguage("Klingon");
    // No entry is selected for such a language, so OK has no list text to store and must not blank
    // the setting.
    Run([](mv::TermSetupForm& f) { QTest::mouseClick(f.OK, Qt::LeftButton); });
    EXPECT_EQ(s.Language(), "Klingon");
}

// The dialog lets events run while it is up, so the host's reading goes on:
// what the host changes meanwhile stays where the user left the dialog's
// controls as they opened.
TEST_F(TermSetupFixture, OkKeepsWhatTheHostChangedWhileTheDialogWasUp)
{
    const std::string ESC = "\x1b";
    app->shell.Form_Load();  // the terminal reads the link once it is loaded
    mvtest::GoOnlineOverRecordingLink(*app);
    // Both settings must start out different from what the host sends, or the checks at the end
    // could pass without anything having been read.
    ASSERT_FALSE(s.CapsLockMode());
    ASSERT_EQ(s.NumpadEnterKey(), 0);
    bool read = false;
    Run([&](mv::TermSetupForm& f) {
        // Caps lock on, and the numeric pad's Enter key made Tab.
        app->comm.ReceiveFromLink(ESC + "&k1C" + ESC + "&f211P<!150>");
        // qWaitFor processes events until the setting changes or five seconds pass. The result is
        // carried out of the lambda because an ASSERT in here would leave only the lambda, without
        // clicking OK, and the dialog would stay open.
        read = QTest::qWaitFor([&] { return s.NumpadEnterKey() == 2; }, 5000);
        Tick(f.TermModeButton[1]);  // the user: a block cursor
        Tick(f.KeyDefnOption[1]);   // and the keyboard's Enter key = Enter
        QTest::mouseClick(f.OK, Qt::LeftButton);
    });
    app->host.reading.TickTerminal(false);
    ASSERT_TRUE(read) << "the host's sequences were not read while the dialog was up";
    EXPECT_FALSE(s.DialogCancelled());
    EXPECT_TRUE(s.CapsLockMode());
    // The numeric pad's options still showed code 0 when OK was clicked. Writing back every
    // control would have undone the host's 2, so an option the user did not touch must not be
    // stored over it.
    EXPECT_EQ(s.NumpadEnterKey(), 2);
    EXPECT_EQ(s.CursorStyle(), 2);
    EXPECT_EQ(s.KeyboardEnterKey(), 1);
    const auto values = settingstest::KeyValues(mvtest::ReadFileBytes(path));
    EXPECT_EQ(values.at("Numpad Enter Key = "), "Tab");
    EXPECT_EQ(values.at("Keyboard Enter Key = "), "Enter");
}

TEST_F(TermSetupFixture, CancelEscAndCloseBoxApplyNothing)
{
    // Unscoped, so that the value can be streamed into the failure messages as a number.
    enum How { Button, EscInList, CloseBox };
    for (How how : {Button, EscInList, CloseBox}) {
        // An invalid code for the load to repair, set again on each pass because the pass before
        // left 0 behind.
        s.SetKeyboardEnterKey(7);
        Mark();
        Run([how](mv::TermSetupForm& f) {
            // Changes the width, caps lock, smart return and the host character set; each is
            // checked below to have kept its old value.
            Tick(f.KeyDefnOption[6]);
            Tick(f.TermModeButton[0]);
            Tick(f.SmartReturnBox);
            f.HostCodeSet->setCurrentIndex(1);
            if (how == Button) QTest::mouseClick(f.Cancel, Qt::LeftButton);
            else if (how == EscInList) {
                f.LanguageBox->setFocus();
                // The list is closed here, so Esc must pass through the combo box and cancel the
                // dialog.
                QTest::keyClick(f.LanguageBox, Qt::Key_Escape);
            } else f.close();
        });
        EXPECT_TRUE(s.DialogCancelled()) << how;
        EXPECT_EQ(m.MaxDisplayWidth(), 80) << how;
        EXPECT_TRUE(Marked()) << how;
        EXPECT_FALSE(s.CapsLockMode()) << how;
        EXPECT_TRUE(s.SmartReturnMode()) << how;
        EXPECT_EQ(s.HostCharacterSet(), "Roman8") << how;
        EXPECT_EQ(s.KeyboardEnterKey(), 0) << how << ": the load's repair stays";
        // The repaired Enter-key code lives in memory only; cancelling writes nothing to the file.
        EXPECT_EQ(mvtest::ReadFileBytes(path), before) << how;
    }
}

TEST_F(TermSetupFixture, EscOnAnOpenListClosesOnlyTheList)
{
    for (int which = 0; which < 3; ++which) {
        // Restores both settings, because the OK at the end of the previous pass stored the
        // opposite values.
        s.SetHostCharacterSet("Roman8");
        s.SetSmartReturnMode(true);
        // Both start as false, so they report a failure if the lambda leaves early.
        bool listClosed = false, dialogStayed = false;
        Run([&, which](mv::TermSetupForm& f) {
            Tick(f.SmartReturnBox);
            f.HostCodeSet->setCurrentIndex(1);
            QComboBox* list = which == 0 ? f.LanguageBox : which == 1 ? f.HostCodeSet : f.KeybrdStyleBox;
            list->setFocus();
            list->showPopup();
            QWidget* popup = list->view();
            // Without an open list the test cannot go on. Cancelling lets Run return, and the
            // flags, still false, then fail the checks instead of leaving the test hanging.
            if (!popup->isVisible()) {
                f.Cancel_Click();
                return;
            }
            QTest::keyClick(popup, Qt::Key_Escape);
            listClosed = !popup->isVisible();
            dialogStayed = f.isVisible();
            // Ends Run and stores the two changes made before the list was opened, which shows
            // that Esc did not discard them.
            if (dialogStayed) QTest::mouseClick(f.OK, Qt::LeftButton);
        });
        EXPECT_TRUE(listClosed) << which;
        EXPECT_TRUE(dialogStayed) << which;
        EXPECT_FALSE(s.DialogCancelled()) << which;
        EXPECT_FALSE(s.SmartReturnMode()) << which << ": the changes made before stay";
        EXPECT_EQ(s.HostCharacterSet(), "Latin1") << which;
    }
}

TEST_F(TermSetupFixture, TypedCharactersAreDiscardedAndEnterDoesNothing)
{
    // The form is created and shown directly, without the menu command, so the keys can be sent
    // line by line with no timer.
    mv::TermSetupForm f(*app);
    f.show();
    QApplication::setActiveWindow(&f);
    f.LanguageBox->setFocus();
    const int language = f.LanguageBox->currentIndex();
    // A plain QComboBox searches its entries for typed letters; this one has to ignore them.
    QTest::keyClicks(f.LanguageBox, "sw");
    EXPECT_EQ(f.LanguageBox->currentIndex(), language) << "letters do not pick an entry";
    // The casts give the braced list one element type, which a range-for needs. Return must not
    // close the form even when OK has the focus.
    for (QWidget* w : {static_cast<QWidget*>(f.LanguageBox), static_cast<QWidget*>(f.OK)}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
    }
    // The keyboard still moves between controls and ticks a check box.
    f.OK->setFocus();
    QTest::keyClick(f.OK, Qt::Key_Tab);
    EXPECT_TRUE(f.Cancel->hasFocus());
    // This box shows caps lock, which is off here, so one press of Space has to tick it.
    f.TermModeButton[0]->setFocus();
    QTest::keyClick(f.TermModeButton[0], Qt::Key_Space);
    EXPECT_TRUE(f.TermModeButton[0]->isChecked());
}

} // namespace

namespace {

// Tests the dialog's logic without a window: LoadTermSetup makes the choices from the settings,
// the test alters them as a user would, and TermSetupOK applies them and reports what really
// changed.
TEST(TermSetupValues, OkHandsOverOnlyRealChanges)
{
    mvtest::TestApp app(40);
    mv::Settings& s = app->settings;
    // A chosen width of 0 stands for no option checked and leaves an odd width such as 100 in
    // force. In the last row 132 is chosen but the options are disabled, so 80 stays and no change
    // is reported.
    struct Case {
        const char* what;
        int widthInForce;
        int chosen;
        bool enabled;
        bool widthChanged;
        int widthAfter;
    } widths[] = {
        {"new width", 80, 200, true, true, 200},
        {"width in force", 132, 132, true, false, 132},
        {"odd width, no option", 100, 0, true, false, 100},
        {"options disabled", 80, 132, false, false, 80},
    };
    for (const Case& c : widths) {
        app->mem.SetDisplayWidth(c.widthInForce);
        mv::TermSetupChoices choices = mv::LoadTermSetup(app->settings);
        choices.Width = c.chosen;
        choices.WidthEnabled = c.enabled;
        const mv::TermSetupResult r = mv::TermSetupOK(app->settings, choices);
        EXPECT_FALSE(r.DialogCancelled) << c.what;
        EXPECT_EQ(r.DisplayWidthChanged, c.widthChanged) << c.what;
        EXPECT_EQ(app->mem.MaxDisplayWidth(), c.widthAfter) << c.what;
    }

    // The host character set: only a real change asks for the table rebuild.
    struct {
        std::string stored;
        int index;
        bool changed;
        std::string after;
    } sets[] = {{"Roman8", 0, false, "Roman8"}, {"Roman8", 1, true, "Latin1"}, {"Latin1", 1, false, "Latin1"},
                {"roman8", 1, true, "Latin1"}};
    for (const auto& c : sets) {
        s.SetHostCharacterSet(c.stored);
        mv::TermSetupChoices choices = mv::LoadTermSetup(app->settings);
        choices.HostCodeIndex = c.index;
        const mv::TermSetupResult r = mv::TermSetupOK(app->settings, choices);
        EXPECT_EQ(r.HostCharacterSetChanged, c.changed) << c.stored << " " << c.index;
        EXPECT_EQ(s.HostCharacterSet(), c.after);
    }

    // The Block Cursor box and the numeric-pad options.
    mv::TermSetupChoices choices = mv::LoadTermSetup(app->settings);
    choices.BlockCursor = false;
    // With no option checked in the group, OK falls back to code 0.
    choices.NumpadEnter = -1;
    mv::TermSetupOK(app->settings, choices);
    EXPECT_EQ(s.CursorStyle(), 1);
    EXPECT_EQ(s.NumpadEnterKey(), 0);
}

TEST(TermSetupValues, TabOrderStartsAtOk)
{
    mvtest::TestApp app(40);
    mv::TermSetupForm f(*app);
    // The order follows the groups and not the option numbers: widths 5 to 7, numeric pad 2 to 4,
    // then keyboard 0 and 1.
    QWidget* expected[] = {f.OK,
                           f.Cancel,
                           f.KeyDefnOption[5],
                           f.KeyDefnOption[6],
                           f.KeyDefnOption[7],
                           f.KeyDefnOption[2],
                           f.KeyDefnOption[3],
                           f.KeyDefnOption[4],
                           f.KeyDefnOption[0],
                           f.KeyDefnOption[1],
                           f.TermModeButton[0],
                           f.TermModeButton[1],
                           f.SmartReturnBox,
                           f.KeybrdStyleBox,
                           f.LanguageBox,
                           f.HostCodeSet};
    // Compares each control with its successor, fifteen pairs for sixteen controls; what comes
    // after the last one is not checked.
    for (std::size_t i = 0; i + 1 < std::size(expected); ++i) {
        // Widgets that take no focus by Tab (frames, labels) are passed over.
        QWidget* next = expected[i]->nextInFocusChain();
        while (next && next != expected[i + 1] && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
        // The walk stops at the expected control or at the first other one that accepts Tab, so an
        // extra or misplaced control is reported together with its position.
        EXPECT_EQ(next, expected[i + 1]) << "after control " << i;
    }
}

} // namespace
