#pragma once
// The connection dialog "Connection Settings": serial line or network link,
// the host list and the phone book. Loaded from the connection settings at
// every opening; OK closes the running connection and stores the connection
// kind, network type and port at once, the opener copies the rest
// (GetSetTermValues) while the dialog is hidden. Both take from the dialog
// only what the user changed in it: a setting the host changed while the
// dialog was up (its echo, its network type) and the user left alone keeps
// the host's value.

#include "comm/SetTerminalValues.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mv {

class App;

class SetTerminal : public QDialog {
    Q_OBJECT
public:
    explicit SetTerminal(App& app, QWidget* parent = nullptr);

    // The controls as they stand.
    SetTerminalControls Controls() const;
    // What a confirmed dialog stores (GetSetTermValues reads it): the controls
    // the user changed since the dialog opened, the others as the connection
    // settings stand now.
    SetTerminalControls Confirmed() const;

    // Runs after OK for an SSH network type, with the dialog hidden: the SSH
    // login. It sets SSHUser and SSHPassword; false when it was cancelled,
    // which cancels the dialog too.
    std::function<bool(SetTerminal&)> SSHLogin;
    // Shows a refusal to the user (a message box unless replaced).
    std::function<void(const QString&)> ShowRefusal;

    void SettingsOK_Click();
    void CancelSettings_Click();
    // True after Cancel, Esc, the close box or a cancelled SSH login.
    bool Cancelled() const { return cancelled_; }

    // The index of the selected entry of an edit combo: the current entry
    // when the field shows it, else the entry equal to the field's text
    // (exact), else -1.
    static int SelectedEntry(const QComboBox* list);

    bool HostListChanged = false;
    bool PhoneListChanged = false;
    bool PhoneBookView = false;
    int SavedConnectType = 0, SavedNetworkType = 0, SavedTelnetPort = 0;

    // Controls, named as the window's parts are.
    QGroupBox* ConnectionFrame = nullptr;
    QRadioButton* SerialButton = nullptr;
    QRadioButton* NetworkButton = nullptr;
    QGroupBox* SerialDisplayFrame = nullptr;
    QRadioButton* ShowPhoneBook = nullptr;
    QRadioButton* ShowProperties = nullptr;
    QGroupBox* SerialPortFrame = nullptr;
    QComboBox* CommPortSelect = nullptr;
    QComboBox* BaudSelect = nullptr;
    QComboBox* HandShakeSelect = nullptr;
    QGroupBox* ParityFrame = nullptr;
    QRadioButton* NoParityButton = nullptr;
    QRadioButton* EvenParityButton = nullptr;
    QRadioButton* OddParityButton = nullptr;
    QGroupBox* DataBitsFrame = nullptr;
    QRadioButton* SevenDataBits = nullptr;
    QRadioButton* EightDataBits = nullptr;
    QGroupBox* StopBitsFrame = nullptr;
    QRadioButton* OneStopBit = nullptr;
    QRadioButton* TwoStopBits = nullptr;
    QGroupBox* EchoFrame = nullptr;
    QRadioButton* EchoOn = nullptr;
    QRadioButton* EchoOff = nullptr;
    QGroupBox* PhoneFrame = nullptr;
    QComboBox* PhoneList = nullptr;
    QLineEdit* DialOutPrefix = nullptr;
    QPushButton* DropPhoneButton = nullptr;
    QGroupBox* NetworkFrame = nullptr;
    QComboBox* NetworkList = nullptr;
    QLineEdit* NetPortList = nullptr;
    QLineEdit* NetTermTypeList = nullptr;
    QGroupBox* HostFrame = nullptr;
    QComboBox* HostList = nullptr;
    QPushButton* DropAddressButton = nullptr;
    QPushButton* SettingsOK = nullptr;
    QPushButton* CancelSettings = nullptr;
    QCheckBox* RespondToEnq = nullptr;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void Form_Load();
    void SerialButton_Click();
    void NetworkButton_Click();
    void NetworkList_Click(int index);
    void UpdateHostList();
    void UpdatePhoneList();
    // Drops the list's entry that the box shows, if it has one.
    void DropEntry(QComboBox* list);
    void DropAddressButton_Click();
    void DropPhoneButton_Click();
    static void UpdateEditCombo(QComboBox* list, int limit);

    App& app_;
    bool cancelled_ = false;
    SetTerminalControls opened_;  // the controls as the dialog opened
    // ConnectType, NetworkType and TelnetPort as the dialog last left them:
    // Cancel puts a saved value back only where the settings still hold this.
    int leftConnectType_ = 0, leftNetworkType_ = 0, leftTelnetPort_ = 0;
    QGridLayout* grid_ = nullptr;
    bool activated_ = false;
};

// The "Connection Settings..." command: shows the dialog and, unless it was
// cancelled, applies it, reconnects, repaints and rewrites "NewCommConfig".
// configure, when given, sets the dialog up before it is shown.
void ConnectSettings_Click(App& app, QWidget* parent,
                           const std::function<void(SetTerminal&)>& configure = {});

} // namespace mv
