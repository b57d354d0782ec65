// The connection dialog driven as a person would: keys and clicks on its
// controls, OK and Cancel, and the menu command that applies it.
#include "comm/CommTestAccess.h"
#include "comm/gui/SetTerminal.h"
#include "settings/SettingsTestUtil.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
// Taken from the program's own constant, so the serial case at the end compares the second phone
// slot with whatever text the program defines for this entry.
const std::string DC = mv::kDirectConnectEntry;

// Reads the entries of the list and not the text in the edit field, so text that was typed but
// never added does not show up here.
Strings Items(const QComboBox* list)
{
    Strings out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
    return out;
}

// A link that notes in a shared log when it is closed.
struct LoggingLink : mv::RecordingTransport {
    // Points to the test's own vector and is not owned. It must be set before the link is
    // attached, because Close() writes through it without a check.
    std::vector<std::string>* log = nullptr;
    // Called at the moment of closing, so the log entry holds the settings as they stood then.
    // Comparing it with later entries proves the order of closing and storing.
    std::function<std::string()> state;
    void Close() override
    {
        open = false;
        log->push_back("close " + state());
    }
};

// The reference c leads into the running program's live connection settings, so it must be
// declared after app, which has to exist first. Cases write c before they build a dialog and read
// it again afterwards to see what was stored.
struct SetTerminalFixture : ::testing::Test {
    mvtest::TestApp app{60};
    mv::ConnectionSettings& c = mv::RawComm(app->comm).connection;

    void SetUp() override
    {
        // The cases find these three ports under COM names. List index 2, for example, is stored
        // as "COM 3", and a name such as "Com 7" matches none of them.
        app->shell.BuildSerialPortList({"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2"});
    }

    // Types text into a widget as keys.
    static void Type(QWidget* w, const std::string& text)
    {
        QTest::keyClicks(w, QString::fromStdString(text));
    }
    // Works on editable lists only, because lineEdit() is null for any other. The old text is
    // selected and deleted before typing, so passing an empty text leaves an empty field.
    static void ReplaceText(QComboBox* list, const std::string& text)
    {
        list->setFocus();
        list->lineEdit()->selectAll();
        QTest::keyClick(list, Qt::Key_Backspace);
        Type(list, text);
    }
};

// The stored values mix ones the dialog knows with ones it does not, so the case shows both the
// matching and the fallback. They are set before the dialog is built.
TEST_F(SetTerminalFixture, LoadShowsTheStoredSettings)
{
    c.ConnectType = 0;
    c.CommPort = "com 2";
    c.BaudRate = "115200";
    c.HandShakeProtocol = "RTS/CTS";
    c.Parity = "odd";  // not one of the three words: no option
    c.DataBits = "7";
    // Neither one nor two, so both stop-bit options must stay unchecked.
    c.StopBits = "3";
    c.EchoMode = true;
    c.DialPrefix = "9";
    // The slots left over become empty strings, and the list check further down expects them to be
    // skipped.
    c.PhoneNumbers = {"111", "222", "333"};
    c.RespondToEnqFlag = false;
    c.NetworkType = 3;
    c.TelnetPort = 2222;
    c.TelnetAddr[0] = "first";
    // Slots 1 and 2 stay empty between the two hosts. The list must close that gap and show
    // "first" and "second" as neighbours.
    c.TelnetAddr[3] = "second";

    mv::SetTerminal d(*app);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Connection Settings");
    EXPECT_EQ(d.CommPortSelect->currentText(), "COM 2") << "port matched ignoring case";
    EXPECT_EQ(d.BaudSelect->currentText(), "19200") << "unknown speed";
    EXPECT_EQ(d.HandShakeSelect->currentText(), "RTS/CTS");
    EXPECT_FALSE(d.NoParityButton->isChecked() || d.EvenParityButton->isChecked() || d.OddParityButton->isChecked());
    EXPECT_TRUE(d.SevenDataBits->isChecked());
    EXPECT_FALSE(d.OneStopBit->isChecked() || d.TwoStopBits->isChecked());
    EXPECT_TRUE(d.EchoOn->isChecked());
    // A one-digit prefix is shown behind three blanks, four characters in all. An empty prefix
    // shows as a single blank, as the next case checks.
    EXPECT_EQ(d.DialOutPrefix->text(), "   9");
    EXPECT_FALSE(d.RespondToEnq->isChecked());
    EXPECT_EQ(d.NetworkList->currentText(), "SSH2");
    EXPECT_EQ(d.NetPortList->text(), "2222");
    EXPECT_EQ(Items(d.HostList), (Strings{"first", "second"}));

    // The serial page on the phone book, the field showing phone number 1.
    EXPECT_TRUE(d.SerialButton->isChecked());
    EXPECT_TRUE(d.PhoneBookView);
    EXPECT_TRUE(d.PhoneFrame->isVisible());
    EXPECT_FALSE(d.ParityFrame->isVisible());
    EXPECT_FALSE(d.HostFrame->isVisible());
    EXPECT_EQ(Items(d.PhoneList), (Strings{"111", "222", "333"}));
    EXPECT_EQ(d.PhoneList->currentText(), "111");
    EXPECT_EQ(d.focusWidget(), d.SettingsOK) << "OK holds the focus, so Enter confirms";

    // The properties view, then the network page, by mouse.
    QTest::mouseClick(d.ShowProperties, Qt::LeftButton);
    EXPECT_FALSE(d.PhoneFrame->isVisible());
    EXPECT_TRUE(d.ParityFrame->isVisible());
    QTest::mouseClick(d.NetworkButton, Qt::LeftButton);
    EXPECT_TRUE(d.HostFrame->isVisible());
    EXPECT_FALSE(d.SerialPortFrame->isVisible());
    EXPECT_FALSE(d.SerialDisplayFrame->isVisible());
    EXPECT_EQ(d.HostList->currentText(), "first");
}

TEST_F(SetTerminalFixture, LoadWithoutPhoneNumbersOpensOnThePortProperties)
{
    c.ConnectType = 0;
    // With no number stored, the serial page must open on the port properties, where the case
    // before, with three numbers, opened on the phone book.
    c.PhoneNumbers.fill("");
    c.CommPort = "Com 7";
    mv::SetTerminal d(*app);
    d.show();
    EXPECT_FALSE(d.PhoneBookView);
    EXPECT_TRUE(d.ParityFrame->isVisible());
    EXPECT_EQ(d.CommPortSelect->currentIndex(), 0) << "a port not in the list selects the first";
    EXPECT_EQ(d.DialOutPrefix->text(), " ");
}

TEST_F(SetTerminalFixture, TabOrderStartsAtOkAndFollowsTheControls)
{
    c.ConnectType = 0;
    mv::SetTerminal d(*app);
    QWidget* expected[] = {d.SettingsOK, d.CancelSettings, d.SerialButton, d.NetworkButton, d.ShowPhoneBook,
                           d.ShowProperties, d.CommPortSelect, d.BaudSelect, d.HandShakeSelect,
                           d.NoParityButton, d.EvenParityButton, d.OddParityButton, d.SevenDataBits,
                           d.EightDataBits, d.OneStopBit, d.TwoStopBits, d.EchoOn, d.EchoOff, d.NetworkList,
                           d.NetPortList, d.NetTermTypeList, d.HostList, d.DropAddressButton, d.DialOutPrefix,
                           d.PhoneList, d.DropPhoneButton};
    // Checks neighbours in pairs, so the bound stops one short of the end and the last control has
    // no successor to check.
    for (std::size_t i = 0; i + 1 < std::size(expected); ++i) {
        QWidget* next = expected[i]->nextInFocusChain();
        // Children of a control (a combo's field) may sit between two controls.
        while (next && next != expected[i + 1] && expected[i]->isAncestorOf(next)) next = next->nextInFocusChain();
        EXPECT_EQ(next, expected[i + 1]) << "after control " << i;
    }
}

TEST_F(SetTerminalFixture, PageOptionsGiveTheFocusBackToOkAndThePrefixFieldPutsTheCaretLast)
{
    c.ConnectType = 0;
    c.DialPrefix = "9";
    c.PhoneNumbers[0] = "111";
    mv::SetTerminal d(*app);
    d.show();
    // A widget has the keyboard focus only in the active window, so the dialog is made active
    // before the focus is moved about.
    QApplication::setActiveWindow(&d);
    // The order makes each click choose an option that is not yet checked. The dialog opens on the
    // serial page with the phone book shown, because one number is stored, so the properties come
    // first and the serial button last, after the network button.
    for (QRadioButton* option : {d.ShowProperties, d.ShowPhoneBook, d.NetworkButton, d.SerialButton}) {
        // The focus is first moved away from OK, so finding it there afterwards must be the effect
        // of the click.
        d.CancelSettings->setFocus();
        // A radio button reacts only over its indicator and label, so the click goes near the left
        // edge at mid height. The centre of a wide button could lie outside that area.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_TRUE(option->isChecked()) << option->text().toStdString();
        EXPECT_EQ(d.focusWidget(), d.SettingsOK) << option->text().toStdString();
    }
    d.DialOutPrefix->setFocus(Qt::TabFocusReason);
    // The caret is set to 0 after the focus has arrived, and the check follows once waiting events
    // have run. The dialog must therefore still move the caret after this line, to 4 for the text
    // "   9".
    d.DialOutPrefix->setCursorPosition(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.DialOutPrefix->cursorPosition(), 4);
    // A line edit reached by Tab normally selects its whole text, and the next key would then
    // replace the prefix.
    EXPECT_FALSE(d.DialOutPrefix->hasSelectedText());
}

// Types 0 and 1 share port 23, and types 2 and 3 share port 22. A change across the two pairs sets
// the port, while a change within a pair leaves the field alone.
TEST_F(SetTerminalFixture, NetworkTypeSwitchesThePortBetweenFamilies)
{
    c.ConnectType = 1;
    c.NetworkType = 0;
    c.TelnetPort = 23;
    mv::SetTerminal d(*app);
    d.show();
    struct Step {
        int type;
        // Starting from type 0 with port 23, the steps cross to the other family (22), stay inside
        // it (22) and cross back (23).
        std::string port;
    } steps[] = {{3, "22"}, {2, "22"}, {1, "23"}};
    for (const Step& s : steps) {
        d.NetworkList->setCurrentIndex(s.type);
        EXPECT_EQ(d.NetPortList->text().toStdString(), s.port) << "type " << s.type;
        // The type reaches the live settings as soon as the list changes, not at OK, which is why
        // Cancel has something to put back.
        EXPECT_EQ(c.NetworkType, s.type);
    }
    // A port typed by the user survives a change within the family.
    d.NetPortList->clear();
    Type(d.NetPortList, "2300");
    // Goes from type 1 to type 0, which is inside one family, so the typed 2300 must stay.
    d.NetworkList->setCurrentIndex(0);
    EXPECT_EQ(d.NetPortList->text(), "2300");

    // Cancel puts the stored type back.
    d.NetworkList->setCurrentIndex(3);
    QTest::keyClick(d.NetworkList, Qt::Key_Escape);
    EXPECT_TRUE(app->settings.DialogCancelled());
    // The type returns to the 0 stored before the dialog was built, not to one of the types chosen
    // on the way.
    EXPECT_EQ(c.NetworkType, 0);
    EXPECT_EQ(c.TelnetPort, 23);
    EXPECT_FALSE(d.isVisible());
}

// Enter in the host field puts a new name first, and a full list of 30 loses its last entry, here
// "h29". Names are compared by exact case, so "ALPHA" is added beside "alpha". A listed name keeps
// its place and an empty field adds nothing.
TEST_F(SetTerminalFixture, HostListEnterAddsAndConfirms)
{
    Strings thirty;
    for (int i = 0; i < 30; ++i) thirty.push_back("h" + std::to_string(i));
    struct Case {
        const char* what;
        Strings list;
        std::string typed;
        Strings after;
    } cases[] = {
        {"new host into a full list", thirty, "newhost",
         [&] { Strings s{"newhost"}; s.insert(s.end(), thirty.begin(), thirty.end() - 1); return s; }()},
        {"letter case only", {"alpha", "beta"}, "ALPHA", {"ALPHA", "alpha", "beta"}},
        {"already listed", {"alpha", "beta", "gamma"}, "beta", {"alpha", "beta", "gamma"}},
        {"empty field", {"alpha", "beta"}, "", {"alpha", "beta"}},
    };
    for (const Case& k : cases) {
        c.ConnectType = 1;
        // The settings live on from case to case, so hosts left over from a longer list have to be
        // cleared first.
        c.TelnetAddr.fill("");
        for (std::size_t i = 0; i < k.list.size(); ++i) c.TelnetAddr[i] = k.list[i];
        mv::SetTerminal d(*app);
        d.show();
        ReplaceText(d.HostList, k.typed);
        QTest::keyClick(d.HostList, Qt::Key_Return);
        EXPECT_EQ(Items(d.HostList), k.after) << k.what;
        EXPECT_FALSE(d.isVisible()) << k.what << ": Enter confirms";
        EXPECT_EQ(d.result(), QDialog::Accepted) << k.what;
        EXPECT_FALSE(app->settings.DialogCancelled());
    }
}

TEST_F(SetTerminalFixture, PhoneListEnterAddsAndConfirms)
{
    c.ConnectType = 0;
    // Ten numbers fill the phone list, so adding one at the front pushes out "10".
    c.PhoneNumbers = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    mv::SetTerminal d(*app);
    d.show();
    ReplaceText(d.PhoneList, "5550000");
    QTest::keyClick(d.PhoneList, Qt::Key_Return);
    EXPECT_EQ(Items(d.PhoneList), (Strings{"5550000", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_FALSE(d.isVisible());
}

// An editable combo box completes typed text inline by default, which would turn "host" into
// "hostname.example". Here the field must hold exactly what was typed, and Enter must make it an
// entry of its own at the top.
TEST_F(SetTerminalFixture, TypedHostsAndNumbersAreTakenAsTypedNotCompletedFromTheList)
{
    struct Case {
        const char* what;
        int connectType;
        Strings list;
        std::string typed;
    } cases[] = {
        {"host with a port", 1, {"127.0.0.1:42323 [loopback]"}, "127.0.0.1"},
        {"host name prefix", 1, {"hostname.example", "other"}, "host"},
        {"phone number prefix", 0, {"5551234"}, "555"},
    };
    for (const Case& k : cases) {
        c.ConnectType = k.connectType;
        c.TelnetAddr.fill("");
        c.PhoneNumbers.fill("");
        for (std::size_t i = 0; i < k.list.size(); ++i) {
            if (k.connectType == 1) c.TelnetAddr[i] = k.list[i];
            else c.PhoneNumbers[i] = k.list[i];
        }
        mv::SetTerminal d(*app);
        d.show();
        d.activateWindow();  // completion, where there is any, works in the active window
        (void)QTest::qWaitForWindowActive(&d);
        QComboBox* list = k.connectType == 1 ? d.HostList : d.PhoneList;
        // Real key events are needed here, because setting the text directly would not trigger
        // completion and the check would prove nothing.
        ReplaceText(list, k.typed);
        EXPECT_EQ(list->currentText().toStdString(), k.typed) << k.what;
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted) << k.what;
        ASSERT_FALSE(Items(list).empty()) << k.what;
        EXPECT_EQ(Items(list).front(), k.typed) << k.what;
    }
}

TEST_F(SetTerminalFixture, DropButtonsRemoveTheSelectedEntryAndFocusOk)
{
    struct Case {
        const char* what;
        Strings list;
        std::string shown;  // "" = the field as loaded
        Strings after;
    } cases[] = {
        {"last remaining entry", {"only"}, "", {}},
        {"typed text not in the list", {"a", "b"}, "zzz", {"a", "b"}},
        {"entry shown in the field", {"a", "b", "c"}, "b", {"a", "c"}},
    };
    for (const Case& k : cases) {
        c.ConnectType = 1;
        c.TelnetAddr.fill("");
        for (std::size_t i = 0; i < k.list.size(); ++i) c.TelnetAddr[i] = k.list[i];
        mv::SetTerminal d(*app);
        d.show();
        QApplication::setActiveWindow(&d);
        // With no text given, the field keeps what loading put there, which is the first entry.
        if (!k.shown.empty()) ReplaceText(d.HostList, k.shown);
        QTest::mouseClick(d.DropAddressButton, Qt::LeftButton);
        // Dropping goes by the text in the field. "zzz" matches no entry, so nothing is removed
        // and both hosts stay.
        EXPECT_EQ(Items(d.HostList), k.after) << k.what;
        EXPECT_TRUE(d.SettingsOK->hasFocus()) << k.what;
        EXPECT_TRUE(d.isVisible()) << k.what;
    }

    c.ConnectType = 0;
    c.PhoneNumbers = {"111", "222"};
    mv::SetTerminal d(*app);
    d.show();
    QTest::mouseClick(d.DropPhoneButton, Qt::LeftButton);
    EXPECT_EQ(Items(d.PhoneList), (Strings{"222"})) << "the shown number 1 is dropped";
}

// Enter in these two plain fields only moves the focus to OK, unlike Enter in the host and phone
// lists, which confirms at once.
TEST_F(SetTerminalFixture, EnterInPortAndTerminalTypeMovesToOk)
{
    c.ConnectType = 1;
    mv::SetTerminal d(*app);
    d.show();
    QApplication::setActiveWindow(&d);
    for (QLineEdit* field : {d.NetPortList, d.NetTermTypeList}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.SettingsOK->hasFocus());
    }
    QTest::keyClick(d.SettingsOK, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible()) << "a second Enter confirms";
}

TEST_F(SetTerminalFixture, OkClosesTheLinkThenStoresKindTypeAndPortThenAsksForTheSshLogin)
{
    std::vector<std::string> log;
    // Gives the script address a value that the closing link can log. The address must still be
    // set at that moment and empty once OK is done.
    app->shell.ScriptConnectAddr = "script.host";
    c.ConnectType = 0;
    c.NetworkType = 1;
    c.TelnetPort = 23;
    auto link = std::make_unique<LoggingLink>();
    link->log = &log;
    // Captures by reference, so the text is built from the settings as they are when the link
    // closes, not as they are now.
    link->state = [&] { return "script=" + app->shell.ScriptConnectAddr + " type=" + std::to_string(c.ConnectType); };
    app->comm.AttachLink(std::move(link));

    mv::SetTerminal d(*app);
    d.show();
    // Stands in for the login box and logs what is already in place when the dialog asks for it:
    // the window hidden, and the kind, type and port stored.
    d.SSHLogin = [&](mv::SetTerminal& self) {
        log.push_back(std::string("login hidden=") + (self.isVisible() ? "no" : "yes") +
                      " type=" + std::to_string(c.ConnectType) + "/" + std::to_string(c.NetworkType) +
                      " port=" + std::to_string(c.TelnetPort));
        return false;  // the login was cancelled
    };
    QTest::mouseClick(d.NetworkButton, Qt::LeftButton);
    d.NetworkList->setCurrentIndex(2);
    d.NetPortList->setText("2022");
    QTest::mouseClick(d.SettingsOK, Qt::LeftButton);
    // The first entry still shows the script address and type 0, so the link closes before
    // anything is stored. The second shows kind 1, type 2 and port 2022, so the login can rely on
    // the new values.
    EXPECT_EQ(log, (Strings{"close script=script.host type=0", "login hidden=yes type=1/2 port=2022"}));
    EXPECT_EQ(app->shell.ScriptConnectAddr, "");
    EXPECT_EQ(app->comm.link(), nullptr);
    // A login that returns false makes the whole dialog count as cancelled, although OK was
    // clicked.
    EXPECT_TRUE(d.Cancelled());

    // A Telnet type asks for no login.
    log.clear();
    c.NetworkType = 1;
    mv::SetTerminal t(*app);
    t.show();
    t.SSHLogin = [&](mv::SetTerminal&) {
        log.push_back("login");
        return true;
    };
    QTest::mouseClick(t.SettingsOK, Qt::LeftButton);
    EXPECT_TRUE(log.empty());
}

TEST_F(SetTerminalFixture, PortOutsideOneTo65535IsRefusedAndTheOldValueStays)
{
    // Covers text, a value below the range, one above it, an empty field and digits followed by a
    // letter, so a parser that stops at the first bad character fails on "23x".
    for (const char* typed : {"abc", "0", "70000", "", "23x"}) {
        c.ConnectType = 1;
        c.TelnetPort = 2323;
        QString shown;
        mv::SetTerminal d(*app);
        // Takes the refusal message in place of the dialog's own display, so the case can check
        // that the user was told.
        d.ShowRefusal = [&](const QString& m) { shown = m; };
        d.show();
        d.NetPortList->setText(typed);
        QTest::mouseClick(d.SettingsOK, Qt::LeftButton);
        EXPECT_FALSE(shown.isEmpty()) << typed;
        EXPECT_TRUE(d.isVisible()) << typed << ": the dialog stays open";
        EXPECT_EQ(d.NetPortList->text(), "2323") << typed;
        EXPECT_EQ(c.TelnetPort, 2323) << typed;
    }
    // The serial page does not use the port.
    c.ConnectType = 0;
    // The same unusable text is accepted here, because the port is checked only when the network
    // page is in use.
    mv::SetTerminal d(*app);
    bool refused = false;
    d.ShowRefusal = [&](const QString&) { refused = true; };
    d.show();
    d.NetPortList->setText("abc");
    QTest::mouseClick(d.SettingsOK, Qt::LeftButton);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(SetTerminalFixture, CancelEscAndCloseBoxRestoreTheThreeValues)
{
    enum How { Button, Esc, CloseBox };
    for (How how : {Button, Esc, CloseBox}) {
        c.ConnectType = 1;
        c.NetworkType = 0;
        c.TelnetPort = 4000;
        // The flag from the round before would still be set, and the check below would then pass
        // without this round's cancel doing anything.
        app->settings.ClearDialogCancelled();
        mv::SetTerminal d(*app);
        d.show();
        // Type 3 belongs to the other port family, so this changes the port field as well.
        // Together with the click on the serial button, it gives Cancel something to undo in each
        // of the three values.
        d.NetworkList->setCurrentIndex(3);
        QTest::mouseClick(d.SerialButton, Qt::LeftButton);
        if (how == Button) QTest::mouseClick(d.CancelSettings, Qt::LeftButton);
        else if (how == Esc) QTest::keyClick(d.HostList, Qt::Key_Escape);
        else d.close();
        EXPECT_TRUE(app->settings.DialogCancelled()) << how;
        EXPECT_EQ(c.ConnectType, 1) << how;
        EXPECT_EQ(c.NetworkType, 0) << how;
        EXPECT_EQ(c.TelnetPort, 4000) << how;
        EXPECT_FALSE(d.isVisible()) << how;
    }
}

// The menu command, with the settings file on disk.
struct ConnectSettingsCommand : SetTerminalFixture {
    std::string path;
    // The file's bytes as first written, used both to tell whether it has been rewritten and to
    // check which lines were kept.
    std::string before;
    std::vector<std::string> opened;  // the settings each Connect_Click saw

    void SetUp() override
    {
        SetTerminalFixture::SetUp();
        mv::Settings& s = app->settings;
        std::filesystem::create_directories(app.home() + "/config");
        path = app.home() + "/config/default.mvd";
        s.SetSettingsFileName(path);
        c.TelnetAddr[0] = "first.host";
        c.TelnetAddr[1] = "second.host";
        c.TelnetAddr[2] = "third.host";
        ASSERT_EQ(s.CreateSettingsFile(path), 0);
        before = mvtest::ReadFileBytes(path);
        // Values changed since the file was written: a group rewrite keeps
        // what the file holds for them.
        s.SetFontIndex(3);
        app->mem.SetDisplayWidth(132);
        // Runs at each attempt to connect and notes the first host, the connection kind and
        // whether the file has changed yet. "second.host 1 file=old" means the link was opened
        // before the file was rewritten.
        app->comm.SetLinkOpener([this]() -> std::unique_ptr<mv::Transport> {
            opened.push_back(c.TelnetAddr[0] + " " + std::to_string(c.ConnectType) + " file=" +
                             (mvtest::ReadFileBytes(path) == before ? "old" : "new"));
            return std::make_unique<mv::RecordingTransport>();
        });
    }

    // Runs the command; act drives the shown dialog.
    void Run(const std::function<void(mv::SetTerminal&)>& act)
    {
        mv::ConnectSettings_Click(*app, nullptr, [&](mv::SetTerminal& d) {
            // The command does not return while the modal dialog is up, so act is queued with a
            // zero timer and runs inside the dialog's own event loop. With d as the timer's
            // context, the call is dropped if the dialog is gone first.
            QTimer::singleShot(0, &d, [&d, act] { act(d); });
        });
    }
};

TEST_F(ConnectSettingsCommand, OkAppliesReconnectsAndRewritesOnlyTheConnectionLines)
{
    Run([&](mv::SetTerminal& d) {
        EXPECT_TRUE(d.isModal());
        // Only selects the second host. OK must move it to the front, which gives second, first,
        // third.
        d.HostList->setCurrentIndex(1);
        QTest::mouseClick(d.SettingsOK, Qt::LeftButton);
    });
    EXPECT_FALSE(app->settings.DialogCancelled());
    EXPECT_EQ(opened, (Strings{"second.host 1 file=old"})) << "reconnected before the file is rewritten";
    const std::string after = mvtest::ReadFileBytes(path);
    const auto oldValues = settingstest::KeyValues(before);
    const auto newValues = settingstest::KeyValues(after);
    EXPECT_EQ(newValues.at("TelnetAddr1 = "), "second.host");
    EXPECT_EQ(newValues.at("TelnetAddr2 = "), "first.host");
    EXPECT_EQ(newValues.at("TelnetAddr3 = "), "third.host");
    EXPECT_EQ(newValues.at("Font Index = "), oldValues.at("Font Index = ")) << "other groups as the file held them";
    EXPECT_EQ(newValues.at("Max Display Width = "), "80");

    // Every line outside the connection group is kept byte for byte.
    const std::set<std::string> commKeys{"TelnetAddr1 = ", "TelnetAddr2 = "};
    const auto oldLines = settingstest::KeyLines(before);
    const auto newLines = settingstest::KeyLines(after);
    // The loop below uses one index for both lists, so a difference in length has to end the test
    // here.
    ASSERT_EQ(oldLines.size(), newLines.size());
    for (std::size_t i = 0; i < oldLines.size(); ++i) {
        // Cuts the key out of a line whose key ends at column 40 behind leading blanks.
        // "TelnetAddr1 = " has 14 characters, so it starts at 26 and 40 - 26 gives its length.
        const std::string key = oldLines[i].substr(oldLines[i].find_first_not_of(' '), 40 - oldLines[i].find_first_not_of(' '));
        if (commKeys.count(key)) continue;
        EXPECT_EQ(newLines[i], oldLines[i]);
    }
    // Compares the start and the end of the file as raw bytes, without going through the helper
    // that splits it into lines.
    EXPECT_EQ(after.substr(0, 490), before.substr(0, 490));
    EXPECT_EQ(after.substr(after.size() - 200), before.substr(before.size() - 200));
}

// The dialog lets events run while it is up, so the host's reading goes on:
// what the host changes meanwhile stays where the user left the dialog's
// controls as they opened, at OK (which stores the network type itself) and
// in the copy that follows it, and at Cancel (which puts back only what the
// dialog changed).
struct HostWhileConnectSettingsUp : ConnectSettingsCommand {
    const std::string ESC = "\x1b";
    void SetUp() override
    {
        ConnectSettingsCommand::SetUp();
        app->shell.Form_Load();  // the terminal reads the link once it is loaded
        mvtest::GoOnlineOverRecordingLink(*app);
        // Going online may already have used the opener, so the record is emptied and holds only
        // what the dialog causes.
        opened.clear();
    }
    void TearDown() override { app->host.reading.TickTerminal(false); }
    // Bytes from the host, read while the dialog is up; false when they
    // were not read in time.
    bool HostSends(const std::string& bytes, const std::function<bool()>& read)
    {
        app->comm.ReceiveFromLink(bytes);
        // Runs the event loop until read() is true or five seconds have passed. It is called from
        // inside the open dialog, so the host's bytes are handled while the dialog is still up.
        return QTest::qWaitFor(read, 5000);
    }
};

TEST_F(HostWhileConnectSettingsUp, OkKeepsTheEchoAndTheNetworkTypeTheHostSet)
{
    ASSERT_FALSE(c.EchoMode);
    // The starting values must differ from those the host will send, or the checks at the end
    // would pass without any of it having been read.
    ASSERT_EQ(c.NetworkType, 2);
    bool read = false;
    Run([&](mv::SetTerminal& d) {
        d.SSHLogin = [](mv::SetTerminal&) { return true; };  // no login box, whatever the type
        // Local echo on, and the network type Telnet (standard).
        read = HostSends(ESC + "&k1L" + ESC + "%c0N", [&] { return c.NetworkType == 0; });
        d.HostList->setCurrentIndex(1);  // the user: another host
        QTest::mouseClick(d.SettingsOK, Qt::LeftButton);
    });
    ASSERT_TRUE(read) << "the host's sequences were not read while the dialog was up";
    EXPECT_FALSE(app->settings.DialogCancelled());
    EXPECT_TRUE(c.EchoMode);
    // The user never touched the network list, so OK must not write back the type 2 that the
    // dialog opened with.
    EXPECT_EQ(c.NetworkType, 0);
    EXPECT_EQ(c.TelnetAddr[0], "second.host");
    EXPECT_EQ(opened, (Strings{"second.host 1 file=old"}));
    const auto values = settingstest::KeyValues(mvtest::ReadFileBytes(path));
    EXPECT_EQ(values.at("Echo = "), "On");
    EXPECT_EQ(values.at("Network Type = "), "0");
    EXPECT_EQ(values.at("TelnetAddr1 = "), "second.host");
}

TEST_F(HostWhileConnectSettingsUp, CancelKeepsTheNetworkTypeTheHostSet)
{
    bool read = false;
    Run([&](mv::SetTerminal& d) {
        // The host changes the type and the user changes nothing, so Cancel has no change of its
        // own to undo and 1 must stay.
        read = HostSends(ESC + "%c1N", [&] { return c.NetworkType == 1; });
        QTest::mouseClick(d.CancelSettings, Qt::LeftButton);
    });
    ASSERT_TRUE(read) << "the host's sequence was not read while the dialog was up";
    EXPECT_TRUE(app->settings.DialogCancelled());
    EXPECT_EQ(c.NetworkType, 1);

    // What the user chose goes back; the host's later choice stays.
    Run([&](mv::SetTerminal& d) {
        d.NetworkList->setCurrentIndex(3);
        // The user picks 3 first and the host then sets 0. The stored value is no longer the
        // dialog's own, so Cancel leaves it alone.
        read = HostSends(ESC + "%c0N", [&] { return c.NetworkType == 0; });
        QTest::mouseClick(d.CancelSettings, Qt::LeftButton);
    });
    ASSERT_TRUE(read);
    EXPECT_EQ(c.NetworkType, 0);
    Run([&](mv::SetTerminal& d) {
        // This time no host change follows the user's 3, so Cancel does put back the 0 from the
        // opening.
        d.NetworkList->setCurrentIndex(3);
        QTest::mouseClick(d.CancelSettings, Qt::LeftButton);
    });
    EXPECT_EQ(c.NetworkType, 0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(ConnectSettingsCommand, CancelLeavesSettingsConnectionAndFileUntouched)
{
    // An open link is attached so that the checks below can show that Cancel neither closes nor
    // replaces it.
    app->comm.AttachLink(std::make_unique<mv::RecordingTransport>());
    Run([&](mv::SetTerminal& d) {
        d.HostList->setCurrentIndex(2);
        // Dropping changes only the dialog's own list. The stored hosts would change at OK, which
        // never comes here.
        QTest::mouseClick(d.DropAddressButton, Qt::LeftButton);
        QTest::keyClick(d.SettingsOK, Qt::Key_Escape);
    });
    EXPECT_TRUE(app->settings.DialogCancelled());
    EXPECT_TRUE(opened.empty());
    ASSERT_NE(app->comm.link(), nullptr);
    EXPECT_TRUE(app->comm.link()->IsOpen());
    EXPECT_EQ(mvtest::ReadFileBytes(path), before);
    EXPECT_EQ(c.TelnetAddr[2], "third.host");

    // The dropped entry is back at the next opening.
    Strings shown;
    Run([&](mv::SetTerminal& d) {
        shown = Items(d.HostList);
        d.close();
    });
    EXPECT_EQ(shown, (Strings{"first.host", "second.host", "third.host"}));
    EXPECT_TRUE(app->settings.DialogCancelled()) << "the close box cancels";
    EXPECT_EQ(mvtest::ReadFileBytes(path), before);
}

TEST_F(ConnectSettingsCommand, SerialChoiceIsStoredWithThePhoneBook)
{
    c.PhoneNumbers.fill("");
    Run([&](mv::SetTerminal& d) {
        QTest::mouseClick(d.SerialButton, Qt::LeftButton);
        // With the phone book empty the serial page opens on the port properties, so the phone
        // list has to be brought up before it can be typed into.
        QTest::mouseClick(d.ShowPhoneBook, Qt::LeftButton);
        d.CommPortSelect->setCurrentIndex(2);
        ReplaceText(d.PhoneList, "5551234");
        // Enter both adds the number and confirms the dialog, so no click on OK follows.
        QTest::keyClick(d.PhoneList, Qt::Key_Return);
    });
    EXPECT_EQ(c.ConnectType, 0);
    EXPECT_EQ(c.CommPort, "COM 3");
    EXPECT_EQ(c.PhoneNumbers[0], "5551234");
    // One number stored in an empty book leaves the direct-connect entry in the second slot, and
    // the file must show the same.
    EXPECT_EQ(c.PhoneNumbers[1], DC);
    const auto values = settingstest::KeyValues(mvtest::ReadFileBytes(path));
    EXPECT_EQ(values.at("Connect Type = "), "0");
    EXPECT_EQ(values.at("Communication Port = "), "COM 3");
    EXPECT_EQ(values.at("Phone Number1 = "), "5551234");
    EXPECT_EQ(values.at("Phone Number2 = "), DC);
    EXPECT_EQ(values.at("TelnetAddr1 = "), "first.host") << "the host list stays";
}

} // namespace
