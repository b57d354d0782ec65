#pragma once
// The SSH link's windows: the "SSH Login" dialog, the question about a host
// key not yet recorded, and the keyboard-interactive prompts.

#include <QDialog>

#include <string>

class QLineEdit;

namespace mv {

class App;

class SSHLogin : public QDialog {
public:
    // host and port: what the login is for, shown above the boxes (nothing
    // when host is empty).
    explicit SSHLogin(QWidget* parent = nullptr, const std::string& host = {}, int port = 0);

    QLineEdit* SSHUserLogin = nullptr;
    QLineEdit* SSHPasswordLogin = nullptr;

    std::string User() const;
    std::string Password() const;
};

// Installs the real windows as the SSH link's (app.comm.SetSshUi).
void InstallSshWindows(App& app);

} // namespace mv
