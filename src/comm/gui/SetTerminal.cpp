/*
 * Runs the modal connection settings dialog: it fills the controls from the settings in force,
 * switches between a serial and a network page, and hands the result to the connection code. The
 * constructor builds the widgets and then loads them, and signal handlers are connected only after
 * loading, so that filling the lists triggers nothing. A change of network type reaches the
 * connection code at once, and Cancel therefore puts back saved values. OK checks the port,
 * disconnects and sets the connection type, after which ConnectSettings_Click stores the remaining
 * values and connects, unless the dialog or the SSH login was cancelled.
 */
#include "comm/gui/SetTerminal.h"
#include "comm/Ssh.h"

#include "platform/DialogEdits.h"
#include "platform/gui/ModalLoop.h"
#include "shell/App.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace mv {

namespace {

// Settings are byte strings and are mapped one byte to one character as Latin-1, so stored text
// survives the trip through the controls unchanged. A typed character outside Latin-1 has no byte
// and does not survive Bytes.
QString Text(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }
std::string Bytes(const QString& s) { return s.toLatin1().toStdString(); }

// Copies the items in list order. Text typed into an editable list is not an item yet, so it is
// missing here and has to be read from currentText.
std::vector<std::string> Entries(const QComboBox* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(Bytes(list->itemText(i)));
    return out;
}

// The event type is tested before the cast, because only a key event may be read as QKeyEvent.
// Key_Enter is the key on the numeric keypad.
bool IsEnterKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The parent widget owns the button; the group makes it exclusive with the other buttons added to
// the same group.
QRadioButton* Option(const char* caption, QWidget* parent, QButtonGroup* group)
{
    auto* b = new QRadioButton(caption, parent);
    group->addButton(b);
    return b;
}

// The SSH login that follows OK for an SSH network type: the SSH login
// dialog stores the user and password; false when it was cancelled.
bool RunSSHLogin(App& app, SetTerminal& owner)
{
    (void)owner;
    return ShowSSHLogin(app.comm);
}

} // namespace

// Sets the two hooks before the controls exist. SettingsOK_Click tests each for being empty before
// it calls it, so either may be cleared.
SetTerminal::SetTerminal(App& app, QWidget* parent) : QDialog(parent), app_(app)
{
    setWindowTitle("Connection Settings");
    setModal(true);
    SSHLogin = [this](SetTerminal& self) { return RunSSHLogin(app_, self); };
    ShowRefusal = [this](const QString& message) {
        AskModal(app_.platform, QMessageBox::Warning, this, "Connection Settings", message);
    };
    // Form_Load dereferences the widgets that BuildControls creates, so this order is required.
    BuildControls();
    Form_Load();
}

// Creates the widgets of both pages once. Switching pages later only shows and hides frames, so
// values on the hidden page are kept and can still be read. Every widget has a Qt parent that
// deletes it, which is why the members are plain pointers.
void SetTerminal::BuildControls()
{
    grid_ = new QGridLayout(this);
    // The dialog takes the size of the page it shows.
    grid_->setSizeConstraint(QLayout::SetFixedSize);

    // A frame of two or three option buttons, one above the other.
    auto framedPair = [this](const char* title, QRadioButton*& a, const char* ca, QRadioButton*& b,
                             const char* cb, QRadioButton** c = nullptr, const char* cc = nullptr) {
        auto* frame = new QGroupBox(title, this);
        auto* group = new QButtonGroup(frame);
        auto* l = new QVBoxLayout(frame);
        a = Option(ca, frame, group);
        b = Option(cb, frame, group);
        l->addWidget(a);
        l->addWidget(b);
        // The third button is optional; of the frames built here only Parity has one.
        if (c) {
            *c = Option(cc, frame, group);
            l->addWidget(*c);
        }
        // The stretch keeps the buttons at the top when the frame is made taller than they need.
        l->addStretch();
        return frame;
    };

    // Left column.
    ConnectionFrame = framedPair("Connection", SerialButton, "Serial", NetworkButton, "Network");
    SerialDisplayFrame = framedPair("Display Option", ShowPhoneBook, "Phone Book", ShowProperties, "Properties");

    // Upper middle: serial port or network type.
    SerialPortFrame = new QGroupBox("Serial Port", this);
    CommPortSelect = new QComboBox(SerialPortFrame);
    BaudSelect = new QComboBox(SerialPortFrame);
    HandShakeSelect = new QComboBox(SerialPortFrame);
    auto* sl = new QGridLayout(SerialPortFrame);
    sl->addWidget(new QLabel("Com Port:", SerialPortFrame), 0, 0);
    sl->addWidget(CommPortSelect, 0, 1);
    sl->addWidget(new QLabel("Baud Rate:", SerialPortFrame), 1, 0);
    sl->addWidget(BaudSelect, 1, 1);
    sl->addWidget(new QLabel("Flow Control:", SerialPortFrame), 2, 0);
    sl->addWidget(HandShakeSelect, 2, 1);
    sl->setColumnStretch(1, 1);

    NetworkFrame = new QGroupBox("Network Type", this);
    NetworkList = new QComboBox(NetworkFrame);
    NetPortList = new QLineEdit(NetworkFrame);
    NetTermTypeList = new QLineEdit(NetworkFrame);
    auto* nl = new QGridLayout(NetworkFrame);
    nl->addWidget(NetworkList, 0, 0, 1, 2);
    nl->addWidget(new QLabel("Port:", NetworkFrame), 1, 0);
    nl->addWidget(NetPortList, 1, 1);
    nl->addWidget(new QLabel("Terminal Type:", NetworkFrame), 2, 0);
    nl->addWidget(NetTermTypeList, 2, 1);

    // Bottom row: the serial properties, the phone book or the host list.
    ParityFrame = framedPair("Parity", NoParityButton, "None", EvenParityButton, "Even", &OddParityButton, "Odd");
    DataBitsFrame = framedPair("Data Bits", SevenDataBits, "7 Bits", EightDataBits, "8 Bits");
    StopBitsFrame = framedPair("Stop Bits", OneStopBit, "1 Bit", TwoStopBits, "2 Bits");
    EchoFrame = framedPair("Echo", EchoOn, "On", EchoOff, "Off");

    // A list of entries and the button that drops the one it shows.
    const QIcon dropIcon = style()->standardIcon(QStyle::SP_DialogDiscardButton);
    auto entryList = [&dropIcon](QGroupBox* frame, QComboBox*& list, QPushButton*& drop, const char* dropTip) {
        list = new QComboBox(frame);
        list->setEditable(true);
        // Enter must not add the text by itself: UpdateEditCombo adds entries, within the limit of
        // the list.
        list->setInsertPolicy(QComboBox::NoInsert);
        list->setCompleter(nullptr);  // the user picks an entry or types a new one, as typed
        list->setMinimumContentsLength(32);
        drop = new QPushButton(frame);
        drop->setIcon(dropIcon);
        drop->setToolTip(dropTip);
    };
    PhoneFrame = new QGroupBox("Phone Number", this);
    entryList(PhoneFrame, PhoneList, DropPhoneButton, "Drop selected phone number from list");
    DialOutPrefix = new QLineEdit(PhoneFrame);
    DialOutPrefix->setMaxLength(4);
    auto* pl = new QGridLayout(PhoneFrame);
    pl->addWidget(new QLabel("Number:", PhoneFrame), 0, 0);
    pl->addWidget(PhoneList, 0, 1, 1, 2);
    pl->addWidget(new QLabel("Dial-out prefix:", PhoneFrame), 1, 0);
    pl->addWidget(DialOutPrefix, 1, 1);
    pl->addWidget(DropPhoneButton, 2, 0, Qt::AlignRight);
    pl->addWidget(new QLabel("Drop selected phone number from list", PhoneFrame), 2, 1, 1, 2);

    HostFrame = new QGroupBox("Host Name", this);
    entryList(HostFrame, HostList, DropAddressButton, "Drop selected network address from list");
    auto* hl = new QGridLayout(HostFrame);
    hl->addWidget(HostList, 0, 0, 1, 2);
    hl->addWidget(DropAddressButton, 1, 0);
    hl->addWidget(new QLabel("Drop selected network address from list", HostFrame), 1, 1);

    auto* bottom = new QHBoxLayout;
    // The six frames share one row. Hidden widgets take no room in a layout, so the row shows
    // either the four serial property frames, the phone book or the host list.
    for (QWidget* w : {static_cast<QWidget*>(ParityFrame), static_cast<QWidget*>(DataBitsFrame),
                       static_cast<QWidget*>(StopBitsFrame), static_cast<QWidget*>(EchoFrame),
                       static_cast<QWidget*>(PhoneFrame), static_cast<QWidget*>(HostFrame)})
        bottom->addWidget(w);

    // Right column.
    SettingsOK = new QPushButton("OK", this);
    CancelSettings = new QPushButton("Cancel", this);
    RespondToEnq = new QCheckBox("Respond to ENQ", this);
    auto* rl = new QVBoxLayout;
    rl->addWidget(SettingsOK);
    rl->addWidget(CancelSettings);
    rl->addWidget(RespondToEnq);
    rl->addStretch();

    auto* middleTop = new QVBoxLayout;
    middleTop->addWidget(SerialPortFrame);
    middleTop->addWidget(NetworkFrame);

    // Column 0 holds the connection choice, column 1 the page, and column 2 the buttons across
    // both rows. The page handlers later change how many rows ConnectionFrame covers.
    grid_->addWidget(ConnectionFrame, 0, 0);
    grid_->addWidget(SerialDisplayFrame, 1, 0);
    grid_->addLayout(middleTop, 0, 1);
    grid_->addLayout(bottom, 1, 1);
    grid_->addLayout(rl, 0, 2, 2, 1);

    SettingsOK->setDefault(true);
}

// Loads the controls from the settings in force. The order matters: lists are filled and selected
// first, then handlers are connected, then the page is laid out, and last the starting state is
// recorded.
void SetTerminal::Form_Load()
{
    const ConnectionSettings& s = app_.comm.connection();
    Shell& shell = app_.shell;
    shell.EnsureSerialPortList();
    cancelled_ = false;
    app_.settings.ClearDialogCancelled();
    HostListChanged = false;
    // What Cancel restores; taken again when the dialog is first shown.
    SavedConnectType = leftConnectType_ = s.ConnectType;
    SavedNetworkType = leftNetworkType_ = s.NetworkType;
    SavedTelnetPort = leftTelnetPort_ = s.TelnetPort;

    QWidget* order[] = {SettingsOK,      CancelSettings,   SerialButton,  NetworkButton, ShowPhoneBook,
                        ShowProperties,  CommPortSelect,   BaudSelect,    HandShakeSelect,
                        NoParityButton,  EvenParityButton, OddParityButton, SevenDataBits,
                        EightDataBits,   OneStopBit,       TwoStopBits,   EchoOn,        EchoOff,
                        NetworkList,     NetPortList,      NetTermTypeList, HostList,    DropAddressButton,
                        DialOutPrefix,   PhoneList,        DropPhoneButton};
    // Links each widget to the next one, so 26 widgets would need 25 calls; the bound i + 1 keeps
    // order[i + 1] inside the array.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    // The position in this list is used directly as the NetworkType number, here and in
    // NetworkList_Click, so the names must stay in the order of those numbers.
    for (const std::string& n : NetworkTypeNames()) NetworkList->addItem(Text(n));
    for (const std::string& n : BaudRateNames()) BaudSelect->addItem(Text(n));
    // Bounded by the count and by the size of the name list, so a count larger than the list
    // cannot read past its end.
    for (int i = 0; i < shell.SerialPortCount && i < int(shell.SerialPortNames.size()); ++i)
        CommPortSelect->addItem(Text(shell.SerialPortNames[std::size_t(i)]));
    for (const std::string& n : HandShakeNames()) HandShakeSelect->addItem(Text(n));

    BaudSelect->setCurrentIndex(GetBaudIndex(s.BaudRate));
    if (CommPortSelect->count() > 0)
        CommPortSelect->setCurrentIndex(CommPortListIndex(Entries(CommPortSelect), s.CommPort));
    HandShakeSelect->setCurrentIndex(HandShakeListIndex(s.HandShakeProtocol));

    const double dataBits = Settings::ReadNumber(s.DataBits);
    // A stored value other than 7 or 8 leaves both buttons unchecked. Stop bits and parity below
    // behave the same way.
    if (dataBits == 7) SevenDataBits->setChecked(true);
    else if (dataBits == 8) EightDataBits->setChecked(true);
    const double stopBits = Settings::ReadNumber(s.StopBits);
    if (stopBits == 1) OneStopBit->setChecked(true);
    else if (stopBits == 2) TwoStopBits->setChecked(true);
    (s.EchoMode ? EchoOn : EchoOff)->setChecked(true);
    DialOutPrefix->setText(Text(DialPrefixShown(s.DialPrefix)));

    // Empty slots are skipped, so a position in the list need not equal the slot in the settings:
    // with only the second slot filled, its number becomes item 0.
    for (const std::string& p : s.PhoneNumbers)
        if (!p.empty()) PhoneList->addItem(Text(p));
    // The serial page opens on the phone book when at least one number is stored, otherwise on the
    // properties.
    PhoneBookView = PhoneList->count() > 0;
    if (PhoneBookView) PhoneList->setCurrentIndex(PhoneList->count() - 1);

    if (s.Parity == "None") NoParityButton->setChecked(true);
    else if (s.Parity == "Even") EvenParityButton->setChecked(true);
    else if (s.Parity == "Odd") OddParityButton->setChecked(true);

    RespondToEnq->setChecked(s.RespondToEnqFlag);
    // A type outside the list selects nothing (-1), and OK then leaves the network type alone.
    NetworkList->setCurrentIndex(s.NetworkType >= 0 && s.NetworkType < NetworkList->count() ? s.NetworkType : -1);
    NetPortList->setText(QString::number(s.TelnetPort));
    NetTermTypeList->setText(Text(s.TelnetTerminalType));

    for (const std::string& h : s.TelnetAddr)
        if (!h.empty()) HostList->addItem(Text(h));
    if (HostList->count() > 0) HostList->setCurrentIndex(HostList->count() - 1);

    // The handlers of the page options and lists, from here on.
    connect(SerialButton, &QRadioButton::toggled, this, [this](bool on) { if (on) SerialButton_Click(); });
    // toggled also fires for the button that goes off. The test leaves the layout to the button
    // that was just checked.
    connect(NetworkButton, &QRadioButton::toggled, this, [this](bool on) { if (on) NetworkButton_Click(); });
    connect(ShowPhoneBook, &QRadioButton::toggled, this, [this](bool on) {
        if (!on) return;
        PhoneBookView = true;
        SerialButton_Click();
    });
    connect(ShowProperties, &QRadioButton::toggled, this, [this](bool on) {
        if (!on) return;
        PhoneBookView = false;
        SerialButton_Click();
    });
    // Connected after the initial selection above, which would otherwise count as a choice by the
    // user and could replace the stored port with a default one.
    connect(NetworkList, &QComboBox::currentIndexChanged, this, [this](int i) { NetworkList_Click(i); });
    // The signal also fires when code sets the text, so the flag means that the text changed, not
    // that someone typed. UpdateEditCombo still leaves the list alone if AddTypedEntry adds
    // nothing.
    connect(HostList, &QComboBox::editTextChanged, this, [this] { HostListChanged = true; });
    connect(PhoneList, &QComboBox::editTextChanged, this, [this] { PhoneListChanged = true; });
    connect(DropAddressButton, &QPushButton::clicked, this, [this] { DropAddressButton_Click(); });
    connect(DropPhoneButton, &QPushButton::clicked, this, [this] { DropPhoneButton_Click(); });
    connect(SettingsOK, &QPushButton::clicked, this, [this] { SettingsOK_Click(); });
    connect(CancelSettings, &QPushButton::clicked, this, [this] { CancelSettings_Click(); });

    // An editable combo box and its inner line edit are separate objects and either may receive
    // the key, so both are watched.
    for (QObject* o : {static_cast<QObject*>(NetPortList), static_cast<QObject*>(NetTermTypeList),
                       static_cast<QObject*>(HostList), static_cast<QObject*>(HostList->lineEdit()),
                       static_cast<QObject*>(PhoneList), static_cast<QObject*>(PhoneList->lineEdit()),
                       static_cast<QObject*>(DialOutPrefix), static_cast<QObject*>(SerialButton),
                       static_cast<QObject*>(NetworkButton), static_cast<QObject*>(ShowPhoneBook),
                       static_cast<QObject*>(ShowProperties)})
        o->installEventFilter(this);

    (PhoneBookView ? ShowPhoneBook : ShowProperties)->setChecked(true);
    // Checking the display option above has already laid out the serial page, even for a network
    // connection, so the right page must be laid out after it. The direct call does not depend on
    // toggled, which fires only when the state changes; a second run gives the same layout.
    if (s.ConnectType != 0) {
        NetworkButton->setChecked(true);
        NetworkButton_Click();
    } else {
        SerialButton->setChecked(true);
        SerialButton_Click();
    }
    // Taken last, so that it includes the texts the page handlers have just put into the lists.
    // Confirmed passes it on as the state the user started from.
    opened_ = Controls();
    SettingsOK->setFocus();
}

// Takes the values for Cancel again, on the first showing only, since a show event can come more
// than once. Changes made between construction and that moment, for instance by the configure
// callback, thus belong to the state that Cancel returns to.
void SetTerminal::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    const ConnectionSettings& s = app_.comm.connection();
    SavedConnectType = leftConnectType_ = s.ConnectType;
    SavedNetworkType = leftNetworkType_ = s.NetworkType;
    SavedTelnetPort = leftTelnetPort_ = s.TelnetPort;
    SettingsOK->setFocus();
}

// Lays out the serial page. PhoneBookView must be set before the call, as it decides between the
// phone book and the four property frames.
void SetTerminal::SerialButton_Click()
{
    SerialPortFrame->show();
    SerialDisplayFrame->show();
    // The frame is taken out and added again because its row span is given when it is added: one
    // row here, with the display option below it, but two rows on the network page.
    grid_->removeWidget(ConnectionFrame);
    grid_->addWidget(ConnectionFrame, 0, 0);
    PhoneFrame->setVisible(PhoneBookView);
    for (QWidget* w : {ParityFrame, DataBitsFrame, StopBitsFrame, EchoFrame}) w->setVisible(!PhoneBookView);
    NetworkFrame->hide();
    HostFrame->hide();
    // The box shows the first stored number each time this page is laid out, whichever item is
    // selected. Slot 0 is read without a check, so the settings must hold at least one slot, which
    // may be empty.
    PhoneList->setEditText(Text(app_.comm.connection().PhoneNumbers[0]));
}

void SetTerminal::NetworkButton_Click()
{
    NetworkFrame->show();
    HostFrame->show();
    for (QWidget* w : {static_cast<QWidget*>(SerialDisplayFrame), static_cast<QWidget*>(SerialPortFrame),
                       static_cast<QWidget*>(PhoneFrame), static_cast<QWidget*>(ParityFrame),
                       static_cast<QWidget*>(DataBitsFrame), static_cast<QWidget*>(StopBitsFrame),
                       static_cast<QWidget*>(EchoFrame)})
        w->hide();
    grid_->removeWidget(ConnectionFrame);
    grid_->addWidget(ConnectionFrame, 0, 0, 2, 1);
    HostList->setEditText(Text(app_.comm.connection().TelnetAddr[0]));
}

// Types 2 and 3 are SSH, the ones below 2 are not. The port field changes only when the choice
// crosses that border: going from 1 to 2 puts in 22, while going from 2 to 3 keeps a typed 2222.
// The old type has to be read before SetNetworkType replaces it.
void SetTerminal::NetworkList_Click(int index)
{
    if (index < 0) return;
    const int type = app_.comm.connection().NetworkType;
    const bool wasSsh = type == 2 || type == 3;
    if (wasSsh && index < 2) NetPortList->setText("23");
    else if (!wasSsh && index >= 2) NetPortList->setText("22");
    // The choice goes to the connection code at once, not on OK. Recording it in leftNetworkType_
    // lets Cancel tell the dialog's own change from one made elsewhere.
    app_.comm.SetNetworkType(index);
    leftNetworkType_ = index;
}

// Finds the item whose text is shown. setEditText changes the text but not the current index, so
// the two can disagree: with items A, B, C, index 2 and the text A, the index is passed over and
// the search returns 0. Returns -1 when the text matches no item exactly, case included.
int SetTerminal::SelectedEntry(const QComboBox* list)
{
    const QString text = list->currentText();
    const int current = list->currentIndex();
    if (current >= 0 && list->itemText(current) == text) return current;
    return list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// Rebuilds the list with the typed text added. The text is copied first because clear() empties
// the edit field, and it is put back last because setCurrentIndex(0) shows the first item instead.
void SetTerminal::UpdateEditCombo(QComboBox* list, int limit)
{
    const QString text = list->currentText();
    std::vector<std::string> entries = Entries(list);
    if (!AddTypedEntry(entries, Bytes(text), limit)) return;
    // Without this the rebuilding would fire editTextChanged and mark the list as changed again.
    const QSignalBlocker block(list);
    list->clear();
    for (const std::string& e : entries) list->addItem(Text(e));
    list->setCurrentIndex(0);
    list->setEditText(text);
}

void SetTerminal::UpdateHostList()
{
    UpdateEditCombo(HostList, ConnectionSettings::kHostCount);
    // Cleared whether or not an entry was added, so the same text is not processed twice.
    HostListChanged = false;
}

void SetTerminal::UpdatePhoneList()
{
    UpdateEditCombo(PhoneList, ConnectionSettings::kPhoneCount);
    PhoneListChanged = false;
}

// Removes the shown entry from the dialog's list only; the settings are not touched here. Text
// that matches no item removes nothing. Afterwards the first remaining item is shown, or an empty
// field once the list is empty. Focus goes to OK in each case.
void SetTerminal::DropEntry(QComboBox* list)
{
    int selected = SelectedEntry(list);
    if (selected >= 0) {
        list->removeItem(selected);
        if (list->count() > 0) list->setCurrentIndex(0);
        else list->setEditText(QString());
    }
    SettingsOK->setFocus();
}

void SetTerminal::DropAddressButton_Click() { DropEntry(HostList); }

void SetTerminal::DropPhoneButton_Click() { DropEntry(PhoneList); }

// Applies the dialog in a fixed order: check the port, read the controls, disconnect, then change
// the type and port. The old link is thus closed while the settings still describe it.
void SetTerminal::SettingsOK_Click()
{
    Comm& comm = app_.comm;
    const ConnectionSettings& s = comm.connection();
    // A port the network page cannot use is refused before anything changes.
    if (NetworkButton->isChecked() && !TelnetPortFromText(Bytes(NetPortList->text()))) {
        // The port in force replaces the unusable text and is selected, so that typing overwrites
        // it. The dialog stays open with nothing changed.
        NetPortList->setText(QString::number(s.TelnetPort));
        if (ShowRefusal) ShowRefusal("The port must be a whole number from 1 to 65535.");
        NetPortList->setFocus();
        NetPortList->selectAll();
        return;
    }
    // Read before the disconnect and the setters below, because Confirmed also looks at the
    // settings in force.
    const SetTerminalControls c = Confirmed();
    app_.comm.Disconnect_Click();
    app_.shell.ScriptConnectAddr.clear();
    if (c.SerialButton) {
        comm.SetConnectType(0);
    } else {
        comm.SetConnectType(1);
        // An index of -1 means that no type is selected; the current one then stays.
        if (c.NetworkIndex >= 0) comm.SetNetworkType(c.NetworkIndex);
        if (const auto port = TelnetPortFromText(c.NetPortText)) comm.SetTelnetPort(*port);
    }
    // Hidden first, so that this dialog is off the screen while the SSH login is shown.
    hide();
    setResult(QDialog::Accepted);
    // Only SSH types need the login. If it is cancelled, cancelled_ makes ConnectSettings_Click
    // skip both storing the values and connecting.
    if (s.ConnectType == 1 && (s.NetworkType == 2 || s.NetworkType == 3) && SSHLogin && !SSHLogin(*this))
        cancelled_ = true;
}

void SetTerminal::CancelSettings_Click()
{
    cancelled_ = true;
    app_.settings.MarkDialogCancelled();
    // What the dialog changed goes back; a value the host has set since stays.
    Comm& comm = app_.comm;
    const ConnectionSettings& s = comm.connection();
    // Each value is restored only if it is still the one the dialog left. Opened with type 0 and
    // changed to 2, it goes back to 0; if the type has become 3 in the meantime, 3 differs from 2
    // and stays.
    if (s.ConnectType == leftConnectType_) comm.SetConnectType(SavedConnectType);
    if (s.NetworkType == leftNetworkType_) comm.SetNetworkType(SavedNetworkType);
    if (s.TelnetPort == leftTelnetPort_) comm.SetTelnetPort(SavedTelnetPort);
    // The base class is named on purpose: the reject() of this class calls this method, so a plain
    // reject() would recurse without end.
    QDialog::reject();
}

void SetTerminal::reject()
{
    // Esc and the window's close box cancel.
    CancelSettings_Click();
}

// Gives Enter its own meaning in the text fields and steers the focus. Returning true consumes the
// key, so the default button does not act on it as well.
bool SetTerminal::eventFilter(QObject* watched, QEvent* event)
{
    if (IsEnterKey(event)) {
        // Enter in the port or terminal type field only moves to OK; a second Enter confirms.
        if (watched == NetPortList || watched == NetTermTypeList) {
            SettingsOK->setFocus();
            return true;
        }
        // The typed host is added to the list first, since SettingsOK_Click reads the list entries
        // as well as the text.
        if (watched == HostList || watched == HostList->lineEdit()) {
            if (HostListChanged) UpdateHostList();
            SettingsOK_Click();
            return true;
        }
        if (watched == PhoneList || watched == PhoneList->lineEdit()) {
            if (PhoneListChanged) UpdatePhoneList();
            SettingsOK_Click();
            return true;
        }
    }
    // The filter runs before the field handles the focus event itself, which may select its whole
    // text. The zero timer waits until that is done, then puts the cursor at the end with nothing
    // selected.
    if (event->type() == QEvent::FocusIn && watched == DialOutPrefix)
        QTimer::singleShot(0, DialOutPrefix, [this] { DialOutPrefix->end(false); });
    // Delayed for the same reason: the button must first receive the release that completes its
    // click. With the focus on OK afterwards, Enter confirms the dialog.
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == SerialButton || watched == NetworkButton || watched == ShowPhoneBook || watched == ShowProperties))
        QTimer::singleShot(0, SettingsOK, [this] { SettingsOK->setFocus(); });
    return QDialog::eventFilter(watched, event);
}

// Reads the controls of both pages, shown or hidden. Of each set of option buttons only part is
// recorded, and the rest is implied: EvenParity and OddParity both false stand for no parity.
SetTerminalControls SetTerminal::Controls() const
{
    SetTerminalControls c;
    c.SerialButton = SerialButton->isChecked();
    c.EchoOn = EchoOn->isChecked();
    c.RespondToEnq = RespondToEnq->isChecked();
    c.BaudText = Bytes(BaudSelect->currentText());
    c.CommPortText = Bytes(CommPortSelect->currentText());
    c.HandShakeText = Bytes(HandShakeSelect->currentText());
    c.SevenDataBits = SevenDataBits->isChecked();
    c.TwoStopBits = TwoStopBits->isChecked();
    c.EvenParity = EvenParityButton->isChecked();
    c.OddParity = OddParityButton->isChecked();
    c.DialOutPrefix = Bytes(DialOutPrefix->text());
    c.PhoneEntries = Entries(PhoneList);
    c.PhoneText = Bytes(PhoneList->currentText());
    c.NetworkIndex = NetworkList->currentIndex();
    c.NetTermType = Bytes(NetTermTypeList->text());
    c.NetPortText = Bytes(NetPortList->text());
    c.HostEntries = Entries(HostList);
    c.HostText = Bytes(HostList->currentText());
    return c;
}

// Gives TakeEdits three states: the controls as the dialog opened, the controls now, and what the
// settings now in force would show. It is worked out anew on each call, so a result from before OK
// changed the settings need not equal a later one.
SetTerminalControls SetTerminal::Confirmed() const
{
    return TakeEdits(opened_, Controls(), ShownSetTerminal(app_.comm.connection(), Entries(CommPortSelect)));
}

// Shows the dialog and acts on the result. configure runs after the controls are loaded and before
// the dialog is shown, so it can preset them.
void ConnectSettings_Click(App& app, QWidget* parent, const std::function<void(SetTerminal&)>& configure)
{
    if (app.keyboard.ExtendCharState() > 0) app.keyboard.TurnOffExtendCharMode();
    // The connection code notes the port in force here (PrevCommPort) once
    // it empties the serial buffers on a change of port.
    app.settings.ClearDialogCancelled();
    {
        SetTerminal dialog(app, parent);
        if (configure) configure(dialog);
        ExecModal(app.platform, dialog);
        // Also true when OK was pressed but the SSH login was cancelled.
        if (!dialog.Cancelled()) {
            // The values must be stored before Connect_Click, which connects with them, and while
            // the dialog still exists, since Confirmed reads its widgets.
            GetSetTermValues(app.comm, dialog.Confirmed());
            app.comm.Connect_Click();
            app.render.FocusTerminal();
            app.render.RequestFullRepaint();
            app.settings.UpdateNewSetting("NewCommConfig", 0);
        }
    }
    // Runs after the inner block has destroyed the dialog, and after a cancel too, so the keyboard
    // returns to the terminal either way.
    app.render.FocusTerminal();
}

} // namespace mv
