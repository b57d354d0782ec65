/*
 * Puts the SSH link's questions to the user as modal Qt boxes and hands the answers back as plain
 * strings. InstallSshWindows registers one QtSshUi with the comm object, and its Ask methods each
 * build a box on the stack, run it through ExecModal and turn the result code into true or false.
 * The login question uses the SSHLogin dialog; the host key and keyboard questions use stock Qt
 * boxes set up in place.
 */
#include "comm/gui/SshLogin.h"

#include "comm/SshUi.h"
#include "platform/gui/DialogOwner.h"
#include "platform/gui/ModalLoop.h"
#include "shell/App.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace mv {

namespace {

// Hidden text shows one "*" per typed character.
void MaskWithStars(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*". The property replaces the style's own mask character and
    // shows only in an echo mode that masks, hence Password above.
    edit->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
}

// The login boxes open over the main window (the forms window while only
// it shows), never over the active window, which may be a box on its way out.
class QtSshUi : public SshUi {
public:
    explicit QtSshUi(App& app) : app_(app) {}

    bool AskLogin(const SshPlace& place, std::string& user, std::string& password) override
    {
        SSHLogin dialog(Owner(), place.host, place.port);
        // The caller's strings are written only after acceptance, so a cancelled login leaves them
        // as they were.
        if (ExecModal(app_.platform, dialog) != QDialog::Accepted) return false;
        user = dialog.User();
        password = dialog.Password();
        return true;
    }

    bool AskUnknownHostKey(const std::string& host, int port, const std::string& keyType,
                           const std::string& fingerprint) override
    {
        QMessageBox box(Owner());
        box.setWindowTitle("SSH Host Key");
        box.setIcon(QMessageBox::Question);
        box.setText(QString("The host %1 (port %2) is not known yet.").arg(QString::fromStdString(host)).arg(port));
        // Both strings go in with one arg call, so a "%2" inside the key type is not taken for a
        // place marker.
        box.setInformativeText(QString("Its %1 key has the fingerprint\n%2\n\nTrust this host and record its key?")
                                   .arg(QString::fromStdString(keyType), QString::fromStdString(fingerprint)));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter alone answers No; recording a key takes a deliberate Yes.
        box.setDefaultButton(QMessageBox::No);
        return ExecModal(app_.platform, box) == QMessageBox::Yes;
    }

    bool AskKeyboardPrompt(const SshPlace& place, const std::string& instruction, const std::string& prompt,
                           bool echo, std::string& answer) override
    {
        QInputDialog box(Owner());
        box.setWindowTitle("Keyboard authentication");
        QString label;
        if (!place.host.empty())
            label = QString("For %1 on %2, port %3:\n\n")
                        .arg(QString::fromStdString(place.user), QString::fromStdString(place.host))
                        .arg(place.port);
        if (!instruction.empty()) label += QString::fromStdString(instruction) + "\n";
        label += QString::fromStdString(prompt);
        // QInputDialog makes its inner widgets on demand: the label text has to be set before the
        // loop below can find the label, and the echo mode before the search for the edit field.
        box.setLabelText(label);
        // The server's words are shown as they are: markup in them is text.
        for (QLabel* l : box.findChildren<QLabel*>()) l->setTextFormat(Qt::PlainText);
        box.setTextValue(QString());
        box.setTextEchoMode(echo ? QLineEdit::Normal : QLineEdit::Password);
        if (!echo)
            for (QLineEdit* e : box.findChildren<QLineEdit*>()) MaskWithStars(e);
        if (ExecModal(app_.platform, box) != QDialog::Accepted) return false;
        answer = box.textValue().toStdString();
        return true;
    }

private:
    QWidget* Owner() const
    {
        // Worked out anew for each box, so it follows the windows as they stand at that moment.
        return DialogOwner(app_.shell.Window(), app_.forms.Life.Window(), OwnerFirst::Main);
    }
    App& app_;
};

} // namespace

SSHLogin::SSHLogin(QWidget* parent, const std::string& host, int port) : QDialog(parent)
{
    setWindowTitle("SSH Login");
    setModal(true);
    auto* grid = new QGridLayout(this);
    // The host and port the login is for, above the boxes.
    int row = 0;
    // With a host, the label takes row 0 across both columns, the boxes rows 1 and 2, the buttons
    // row 3. Without one they move up to rows 0, 1 and 2.
    if (!host.empty()) {
        auto* where = new QLabel(QString("%1, port %2").arg(QString::fromStdString(host)).arg(port), this);
        where->setTextFormat(Qt::PlainText);
        grid->addWidget(where, row++, 0, 1, 2);
    }
    auto* Label1 = new QLabel("user login:", this);
    SSHUserLogin = new QLineEdit(this);
    auto* Label2 = new QLabel("password:", this);
    SSHPasswordLogin = new QLineEdit(this);
    MaskWithStars(SSHPasswordLogin);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* OKButton = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    QPushButton* CancelButton = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    OKButton->setDefault(true);
    // accept and reject end the modal run with the code AskLogin tests. Empty fields are accepted
    // as they stand.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(Label1, row, 0);
    grid->addWidget(SSHUserLogin, row, 1);
    grid->addWidget(Label2, row + 1, 0);
    grid->addWidget(SSHPasswordLogin, row + 1, 1);
    grid->addWidget(buttons, row + 2, 0, 1, 2);
    // A dialog of fixed size, as the program's other dialogs: the window
    // system adds no resize handle under the buttons.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    SSHUserLogin->setFocus();
}

// Reads the field itself, untrimmed, so the dialog object must still exist, closed or not.
std::string SSHLogin::User() const { return SSHUserLogin->text().toStdString(); }
std::string SSHLogin::Password() const { return SSHPasswordLogin->text().toStdString(); }

// The installed object keeps a reference to app, so app must outlive it.
void InstallSshWindows(App& app) { app.comm.SetSshUi(std::make_shared<QtSshUi>(app)); }

} // namespace mv
