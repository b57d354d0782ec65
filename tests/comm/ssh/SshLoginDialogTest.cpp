// The SSH login dialog and the scripted windows behind ShowSSHLogin.

#include "comm/CommTestAccess.h"
#include "comm/Ssh.h"
#include "comm/SshUi.h"
#include "comm/gui/SshLogin.h"
#include "support/CaptionFit.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QInputDialog>
#include <QLayout>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace mvtest {
namespace {

// Checks the login dialog on its own and then the modal windows that open inside ShowSSHLogin and
// the SshUi calls. The direct tests build an SSHLogin and read its line edits, labels and
// geometry. The others build a TestApp, call InstallSshWindows and make a call that blocks until
// its window closes. The answer is therefore queued with a zero timer before the call: the
// callback finds the window among the top-level widgets, fills or reads it and closes it, and the
// checks run once the call has returned.
TEST(SshLoginDialog, StartsEmptyMasksThePasswordAndReturnsTheTextsAsTyped)
{
    mv::SSHLogin dialog;
    EXPECT_EQ(dialog.windowTitle(), "SSH Login");
    EXPECT_TRUE(dialog.SSHUserLogin->text().isEmpty());
    EXPECT_TRUE(dialog.SSHPasswordLogin->text().isEmpty());
    EXPECT_EQ(dialog.SSHPasswordLogin->echoMode(), QLineEdit::Password);
    QStringList labels;
    for (QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("user login:"));
    EXPECT_TRUE(labels.contains("password:"));

    QTest::keyClicks(dialog.SSHUserLogin, " hp user ");
    QTest::keyClicks(dialog.SSHPasswordLogin, "s3cret pw");
    EXPECT_EQ(dialog.User(), " hp user ");  // not trimmed
    EXPECT_EQ(dialog.Password(), "s3cret pw");
    // In password mode displayText() holds the mask characters while text() still holds what was
    // typed, so finding the typed word here would mean it is readable on screen.
    EXPECT_EQ(dialog.SSHPasswordLogin->displayText().toStdString().find("s3cret"), std::string::npos);
}

// Of a fixed size that its contents fill: the window system gives it no
// resize handle, which stood as a strip under OK and Cancel; every caption
// shows whole.
TEST(SshLoginDialog, HasAFixedSizeItsContentsFill)
{
    mv::SSHLogin dialog;
    dialog.show();
    // The layout settles the final geometry when the window is shown, so sizes and button
    // positions are measured only after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.size(), dialog.minimumSize());
    const QMargins margins = dialog.layout()->contentsMargins();
    int buttonsBottom = 0;
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        // A button's own position is relative to its parent, so mapTo turns its lower edge into
        // dialog coordinates; the maximum keeps the lowest edge of all buttons.
        buttonsBottom = std::max(buttonsBottom, b->mapTo(&dialog, QPoint(0, b->height())).y());
        EXPECT_EQ(mvtest::CaptionCut(b), "");
    }
    for (QLabel* l : dialog.findChildren<QLabel*>()) EXPECT_EQ(mvtest::CaptionCut(l), "");
    // The space below the lowest button must be exactly the layout's bottom margin: in a dialog
    // 120 high with a margin of 11, the buttons must end at 109.
    EXPECT_EQ(dialog.height() - buttonsBottom, margins.bottom());
}

TEST(SshLoginDialog, OkStoresUserAndPasswordCancelKeepsThemAndSetsTheCancelFlag)
{
    TestApp app;
    mv::InstallSshWindows(*app);
    // Both fields start non-empty, so a cancel that blanked them would show as clearly as one that
    // stored new texts.
    mv::RawComm(app->comm).connection.SSHUser = "old";
    mv::RawComm(app->comm).connection.SSHPassword = "oldpw";

    // Cancel: the dialog is answered from the event loop while it is modal.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<mv::SSHLogin*>(w)) {
                // The button is found by its caption and clicked, rather than calling reject(), so
                // its connection to the dialog is tested too.
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    if (b->text() == "Cancel") b->click();
            }
    });
    EXPECT_FALSE(mv::ShowSSHLogin(app->comm));
    EXPECT_TRUE(app->settings.DialogCancelled());
    EXPECT_EQ(app->comm.connection().SSHUser, "old");
    EXPECT_EQ(app->comm.connection().SSHPassword, "oldpw");

    // The first single-shot timer is spent, so the second dialog needs its own answer queued
    // before it opens.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<mv::SSHLogin*>(w)) {
                d->SSHUserLogin->setText("hpuser");
                d->SSHPasswordLogin->setText("");
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    if (b->text() == "OK") b->click();
            }
    });
    EXPECT_TRUE(mv::ShowSSHLogin(app->comm));
    // The cancelled call above left this flag set, so OK has to reset it and not merely leave it
    // alone.
    EXPECT_FALSE(app->settings.DialogCancelled());
    EXPECT_EQ(app->comm.connection().SSHUser, "hpuser");
    EXPECT_EQ(app->comm.connection().SSHPassword, "");  // empty texts are taken as they are
}

// Runs f on the first top-level window of type T once the modal loop is up.
template <class T, class F>
void WhenShown(F f)
{
    // f is copied into the callback. What it captures by reference must still exist when the modal
    // loop runs, which holds when the caller blocks in the same scope.
    QTimer::singleShot(0, [f] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<T*>(w); d && d->isVisible()) {
                // f usually closes the window, so the search ends here and one queued answer
                // serves one window.
                f(d);
                return;
            }
    });
}

TEST(SshWindows, KeyboardPromptBoxHidesWhatIsTypedOnlyWhenTheServerAsks)
{
    TestApp app;
    mv::InstallSshWindows(*app);
    mv::SshUi& ui = *app->comm.sshUi();

    struct Case {
        bool echo;
        QLineEdit::EchoMode mode;
    };
    for (const Case c : {Case{false, QLineEdit::Password}, Case{true, QLineEdit::Normal}}) {
        QString title, label;
        QLineEdit::EchoMode mode = QLineEdit::Normal;
        WhenShown<QInputDialog>([&](QInputDialog* d) {
            title = d->windowTitle();
            label = d->labelText();
            mode = d->textEchoMode();
            d->setTextValue("answer 1");
            d->accept();
        });
        std::string answer;
        EXPECT_TRUE(ui.AskKeyboardPrompt({"hpuser", "hp3000", 2222}, "", "Password: ", c.echo, answer));
        EXPECT_EQ(title, "Keyboard authentication");
        // With an empty instruction the prompt follows the blank line directly, with no extra line
        // in between.
        EXPECT_EQ(label, "For hpuser on hp3000, port 2222:\n\nPassword: ");
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(answer, "answer 1");
    }

    // Cancelled: no answer.
    WhenShown<QInputDialog>([](QInputDialog* d) {
        // Text is entered before the rejection to show that it is dropped and does not reach
        // answer.
        d->setTextValue("typed then cancelled");
        d->reject();
    });
    std::string answer;
    EXPECT_FALSE(ui.AskKeyboardPrompt({"hpuser", "hp3000", 22}, "", "Code: ", true, answer));
    EXPECT_EQ(answer, "");
}

// A server's instruction and prompt are shown as the text they are: markup
// in them makes no heading, colour or link.
TEST(SshWindows, TheServersPromptAndInstructionAreShownAsPlainText)
{
    TestApp app;
    mv::InstallSshWindows(*app);
    const std::string instruction = "<a href=\"http://x\">Read this</a>";
    const std::string prompt = "<h1><font color=red>SYSTEM ALERT</font></h1>Enter your <b>LOCAL root</b> password:";
    bool plain = false;
    QString shown;
    WhenShown<QInputDialog>([&](QInputDialog* d) {
        // QInputDialog does not expose its label widget, so it is recognised by carrying the same
        // text as labelText().
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->text() == d->labelText()) {
                plain = l->textFormat() == Qt::PlainText;
                shown = l->text();
            }
        d->reject();
    });
    std::string answer;
    app->comm.sshUi()->AskKeyboardPrompt({"hpuser", "hp3000", 22}, instruction, prompt, false, answer);
    EXPECT_TRUE(plain);
    EXPECT_EQ(shown.toStdString(), "For hpuser on hp3000, port 22:\n\n" + instruction + "\n" + prompt);
}

// The login window names the host and port it logs in to.
TEST(SshLoginDialog, NamesTheHostAndPort)
{
    // The tags in the host name would turn bold under automatic format detection, so the label
    // must have the plain text format and show them literally.
    mv::SSHLogin dialog(nullptr, "<b>hp3000</b>", 2222);
    bool named = false;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        named = named || (l->text() == "<b>hp3000</b>, port 2222" && l->textFormat() == Qt::PlainText);
    EXPECT_TRUE(named);
}

TEST(SshWindows, HostKeyQuestionShowsTheFingerprintAndDefaultsToNo)
{
    TestApp app;
    mv::InstallSshWindows(*app);
    QString text;
    bool defaultIsNo = false;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        // Both text parts are joined, so the checks hold whichever of them carries the host, port
        // and fingerprint.
        text = box->text() + "\n" + box->informativeText();
        defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
        // Clicking the default button does what pressing Enter would, so an unread question ends
        // as a refusal.
        box->defaultButton()->click();
    });
    EXPECT_FALSE(app->comm.sshUi()->AskUnknownHostKey("hp3000", 2222, "ssh-ed25519", "SHA256:abc+/def"));
    EXPECT_TRUE(text.contains("hp3000"));
    EXPECT_TRUE(text.contains("2222"));
    EXPECT_TRUE(text.contains("SHA256:abc+/def"));
    EXPECT_TRUE(defaultIsNo);

    WhenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(app->comm.sshUi()->AskUnknownHostKey("hp3000", 22, "ssh-rsa", "SHA256:x"));
}

} // namespace
} // namespace mvtest
