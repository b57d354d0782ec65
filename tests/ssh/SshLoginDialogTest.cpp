// The SSH login dialog and the scripted windows behind ShowSSHLogin.

#include "comm/Ssh.h"
#include "comm/SshUi.h"
#include "comm/gui/SshLogin.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace mvtest {
namespace {

// The dialog is never shown here. keyClicks delivers its key events straight to the given line
// edit, so the test depends on neither focus nor an active window.
TEST(SshLoginDialog, StartsEmptyMasksThePasswordAndReturnsTheTextsAsTyped)
{
    mv::SSHLogin dialog;
    EXPECT_EQ(dialog.windowTitle(), "SSH Login");
    EXPECT_TRUE(dialog.SSHUserLogin->text().isEmpty());
    EXPECT_TRUE(dialog.SSHPasswordLogin->text().isEmpty());
    EXPECT_EQ(dialog.SSHPasswordLogin->echoMode(), QLineEdit::Password);
    QStringList labels;
    // findChildren searches the whole widget tree, so the labels are found however deeply the
    // layout nests them.
    for (QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("user login:"));
    EXPECT_TRUE(labels.contains("password:"));

    QTest::keyClicks(dialog.SSHUserLogin, " hp user ");
    QTest::keyClicks(dialog.SSHPasswordLogin, "s3cret pw");
    EXPECT_EQ(dialog.User(), " hp user ");  // not trimmed
    EXPECT_EQ(dialog.Password(), "s3cret pw");
    // displayText gives the characters as drawn, so this checks what a bystander would see, beyond
    // the echo mode setting.
    EXPECT_EQ(dialog.SSHPasswordLogin->displayText().toStdString().find("s3cret"), std::string::npos);
}

TEST(SshLoginDialog, OkStoresUserAndPasswordCancelKeepsThemAndSetsTheCancelFlag)
{
    TestApp app;
    mv::InstallSshWindows(*app);
    // Recognisable old values let the checks after Cancel tell "left alone" from "cleared".
    app->comm.connection.SSHUser = "old";
    app->comm.connection.SSHPassword = "oldpw";

    // Cancel: the dialog is answered from the event loop while it is modal.
    QTimer::singleShot(0, [] {
        // The test holds no pointer to the dialog that ShowSSHLogin creates, so the callback looks
        // for it among the application's top-level windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<mv::SSHLogin*>(w)) {
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    if (b->text() == "Cancel") b->click();
            }
    });
    // The timer has to be queued before this call, which returns only after the dialog is
    // answered; queued later, nothing would press the button and the test would hang.
    EXPECT_FALSE(mv::ShowSSHLogin(*app));
    EXPECT_TRUE(app->settings.DialogCancelled);
    EXPECT_EQ(app->comm.connection.SSHUser, "old");
    EXPECT_EQ(app->comm.connection.SSHPassword, "oldpw");

    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<mv::SSHLogin*>(w)) {
                // setText replaces whatever the field holds, so the outcome doesn't depend on
                // whether the dialog opens with the old user filled in.
                d->SSHUserLogin->setText("hpuser");
                d->SSHPasswordLogin->setText("");
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    if (b->text() == "OK") b->click();
            }
    });
    EXPECT_TRUE(mv::ShowSSHLogin(*app));
    // The cancelled round above left this flag true, so the check shows that an accepted login
    // resets it.
    EXPECT_FALSE(app->settings.DialogCancelled);
    EXPECT_EQ(app->comm.connection.SSHUser, "hpuser");
    EXPECT_EQ(app->comm.connection.SSHPassword, "");  // empty texts are taken as they are
}

} // namespace
} // namespace mvtest
