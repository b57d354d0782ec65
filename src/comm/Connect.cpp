// Opening and closing the link: serial (with or without a modem), Telnet and
// SSH; the serial port's events and the heartbeat's look at the line; break.

#include "comm/Comm.h"
#include "comm/Ssh.h"
#include "comm/TelnetLink.h"
#include "display/ViewPort.h"
#include "host/HostStream.h"
#include "platform/Platform.h"
#include "shell/Shell.h"
#include "host/ControlChars.h"
#include "display/Rendering.h"
#include "edit/Edit.h"
#include "forms/Forms.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace mv {

namespace {

// Strips the blank character alone, so tabs stay. Text of nothing but blanks ends with b equal to
// e and gives an empty string.
std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

std::string TrimRight(const std::string& s)
{
    std::size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ') --e;
    return s.substr(0, e);
}

std::string Lower(std::string s)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a char above 127 can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A port text that is a whole number (blanks around it allowed).
bool WholeNumber(const std::string& text, long& value)
{
    const std::string t = Trim(text);
    // Nine digits at most keep the number within a 32-bit int (999999999 is below 2147483647), so
    // the conversion and the callers' casts cannot overflow. On false, value is left as it was.
    if (t.empty() || t.size() > 9) return false;
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = std::strtol(t.c_str(), nullptr, 10);
    return true;
}

// Dial text without control characters, so that one entry can never hold
// a second modem command.
std::string DialText(const std::string& s)
{
    std::string out;
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        // A carriage return (13) would end the modem command early; it goes with the other codes
        // below 32 and with 127. Bytes from 128 up stay.
        if (u >= 32 && u != 127) out.push_back(c);
    }
    return out;
}

} // namespace

Comm::Comm(Platform& platform) : platform_(platform)
{
    // Set here so that a serial connection has a port maker from the start; SetSerialPortMaker
    // replaces it.
    makeSerialPort_ = [] { return MakeSystemSerialPort(); };
    modemWait_.setSingleShot(true);
    breakTimer_.setSingleShot(true);
    echoTimer_.setSingleShot(true);
}

// Defined here, where TelnetLink is a complete type: the header only declares it, and the
// unique_ptr that holds one needs the full type to delete it.
Comm::~Comm() = default;

// ---- Module procedures --------------------------------------------------------

long Comm::CommPortNumber(const std::string& name, int portCount)
{
    if (portCount <= 0) return 1;
    // The first four characters are taken as "Com " without a look at them: "Com 12" leaves "12".
    // A name of four characters or fewer leaves nothing and gives 0.
    const std::string rest = name.size() > 4 ? name.substr(4) : std::string();
    std::size_t k = 0;
    while (k < rest.size() && (rest[k] == ' ' || rest[k] == '\t')) ++k;
    const char* start = rest.c_str() + k;
    // strtod would also accept words such as "inf"; text that does not start like a decimal number
    // gives 0 before it gets there.
    if (!std::isdigit(static_cast<unsigned char>(*start)) && *start != '.' && *start != '-' && *start != '+')
        return 0;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(start, &end);
    // A sign or point with no digit behind it passes the test above, but strtod converts nothing.
    if (end == start) return 0;
    if (errno != 0 || v > 2147483647.0 || v < -2147483648.0) return 1;
    // In the default rounding mode a half goes to the even neighbour, so "Com 2.5" gives 2 and
    // "Com 3.5" gives 4.
    return static_cast<long>(std::nearbyint(v));
}

int Comm::HandshakeIndex(const std::string& name)
{
    if (name == "Xon/Xoff") return 1;
    if (name == "RTS/CTS") return 2;
    if (name == "Xon/RTS") return 3;
    return 0;
}

std::string Comm::SerialStatusText(const std::string& commPort, const std::string& baudRate)
{
    const long rate = SerialRate(baudRate);
    // Fast rates are shortened to thousands: 115200 shows as "115k baud" and 57600, rounded up, as
    // "58k baud". At 56000 or below the text of the setting itself is shown.
    if (rate > 56000)
        return Lower(commPort) + " at " + std::to_string(static_cast<long>(std::nearbyint(rate / 1000.0))) + "k baud";
    return Lower(commPort) + " at " + baudRate + " baud";
}

std::string Comm::DialCommand(const std::string& scriptAddr, const std::string& phone0, const std::string& prefix)
{
    // The script's number comes first: it is dialled even when the first phone entry stands for a
    // direct line, and without the prefix.
    if (!scriptAddr.empty()) return "atdt " + DialText(scriptAddr) + "\r";
    if (phone0 == kDirectConnectEntry) return std::string();
    const std::string number = DialText(phone0);
    const std::string pre = DialText(prefix);
    if (pre.empty()) return "atdt " + number + "\r";
    // One comma, the modem's pause, has to stand between prefix and number. Prefix "9" and number
    // "5551234" give "atdt 9,5551234", and so does the prefix "9,", which brings its own.
    if (pre.back() == ',') return "atdt " + pre + number + "\r";
    return "atdt " + pre + "," + number + "\r";
}

// ---- The window's side ----------------------------------------------------------

void Comm::Notice(const std::string& text)
{
    // Local text: it follows whatever waits and is shown by the receive
    // poll's next pass, never from inside the step that writes it: a pass
    // also runs the script, whose commands must not run in the middle of a
    // connection step.
    links_.input->AppendLocal(text);
    links_.host->PollSoon();
}

void Comm::FocusTerminalWindow()
{
    links_.display->FocusTerminal();
}

bool Comm::SSHSocketOpen() const { return ::mv::SSHSocketOpen(*this); }

void Comm::ConnectFailed()
{
    if (links_.shell) links_.shell->ScriptConnectionFailed();
}

void Comm::SetLinkMenus(bool linkUp)
{
    // The two entries are set as opposites here, and Comm1_OnComm relies on that when it reads
    // connectEnabled_ alone to turn the state round.
    disconnectEnabled_ = linkUp;
    connectEnabled_ = !linkUp;
    ShowLinkState();
}

void Comm::ShowLinkState()
{
    // Shell and display are used without a null test, so Connect must have handed over the links
    // before anything that changes the menus or the status panel runs.
    links_.shell->Window().MenusChanged();
    links_.display->View().WindowUpdated();
}

void Comm::SetStatusPanel(const std::string& text)
{
    links_.display->SetCommStatusCaption(text);
    ShowLinkState();
}

void Comm::SetWindowCaption(const std::string& caption)
{
    links_.shell->SetTerminalCaption(caption);
}

void Comm::TraceLine(const std::string& label, const std::string& data)
{
    if (links_.trace->TraceMode()) links_.trace->TraceLogLine(label, data);
}

void Comm::SendTelnetOption(int command, int option, const char* label)
{
    if (TelnetLinkOpen()) link_->SendOption(command, option);
    // The trace line is written even when no open Telnet link was there to take the option.
    TraceLine(label, std::to_string(option));
}

void Comm::DropLink()
{
    if (link_) {
        link_->Close();
        link_.reset();
        // What was on its way to the session that ended goes no further.
        links_.paste->PasteAbort();
    }
    // Cleared even when there was no link, so that LocalEchoRule cannot go on holding for a
    // session that is gone.
    telnetConnected_ = false;
}

void Comm::DropSerial()
{
    // A link of another kind is left alone; the flag below is cleared either way.
    if (SerialLink()) DropLink();
    serialPortOpen_ = false;
}

void Comm::DropTelnet()
{
    if (link_ && link_->IsTelnet()) DropLink();
    telnetConnected_ = false;
}

// ---- Connect and disconnect ---------------------------------------------------------

void Comm::Connect_Click()
{
    if (links_.extendChar->ExtendCharState() > 0) links_.extendChar->TurnOffExtendCharMode();
    if (!remoteMode_) {
        remoteMode_ = true;
        links_.remoteKey->UpdateRemoteModeKey();
    }
    // A host the receive flow control holds is released while its link is
    // still there; the new connection starts with no DC3 in force.
    links_.host->ReleaseHeldHost();
    // Waits of an earlier connection end here.
    ++generation_;
    // Stopping the timer and raising generation_ work together: FinishSerialOpen also compares the
    // number it was started with, so an outdated wait has no effect.
    modemWait_.stop();
    echoTimer_.stop();
    // Disconnect is offered while the attempt is still being made; a branch that cannot open its
    // link switches the entries back.
    SetLinkMenus(true);

    const Shell& shell = *links_.shell;
    // The script's choice is written into the settings themselves, so later steps that read
    // ConnectType, such as the break, follow it too. "ADDR" means network, any other command
    // serial.
    if (!shell.ScriptConnectAddr.empty()) connection_.ConnectType = shell.ScriptConnectCmd == "ADDR" ? 1 : 0;

    const int networkType = connection_.NetworkType;
    if (openLink_) {
        DropLink();
        // The opener's link goes in as it comes: no branch runs, so no host is worked out and no
        // events are attached here.
        link_ = openLink_();
    } else if (connection_.ConnectType == 0) {
        SerialBranch();
    } else if (connection_.ConnectType == 1 && (networkType == 0 || networkType == 1)) {
        TelnetBranch();
    } else if (connection_.ConnectType == 1 && (networkType == 2 || networkType == 3)) {
        SshBranch();
    }
    // An attempt begun ahead that this connection did not take ends.
    aheadLink_.reset();
    FocusTerminalWindow();
}

void Comm::ConnectAhead(const ConnectionSettings& stored, const ScriptTarget& script)
{
    // Tests' and tools' links, and a link already there, are left alone.
    if (openLink_ || link_ || aheadLink_) return;
    // The branch Connect_Click takes, by the same rules.
    int connectType = stored.ConnectType;
    // Worked out in a local variable, so the stored settings stay unchanged; Connect_Click makes
    // the lasting change later.
    if (!script.address.empty()) connectType = script.command == "ADDR" ? 1 : 0;
    if (connectType != 1 || (stored.NetworkType != 0 && stored.NetworkType != 1)) return;
    // TelnetBranch refuses an empty first entry even when a script names the host, so an attempt
    // begun here could not be taken over.
    if (stored.TelnetAddr[0].empty()) return;
    // ConnectTelnet uses the same function, which lets TelnetBranch compare host and port directly
    // to see whether this attempt fits.
    TelnetTarget(stored, script.address, script.port, aheadHost_, aheadPort_);
    aheadLink_ = std::make_unique<TelnetLink>();
    // No events are attached yet. TelnetBranch sets them when it takes the link over and then
    // calls Release.
    aheadLink_->ConnectHeld(aheadHost_, aheadPort_, connectTimeoutMs_);
}

void Comm::EndConnectAhead() { aheadLink_.reset(); }

void Comm::SerialBranch()
{
    ConnectionSettings& c = connection_;
    // Must come before the link is dropped, since afterwards TelnetLinkOpen is false and the
    // caption would keep the old host's name.
    if (TelnetLinkOpen()) SetWindowCaption("Morvex");
    if (link_ && !link_->IsSerial()) DropLink();
    if (SSHSocketOpen()) {
        CloseSSH(*this);
    }
    links_.display->ClearEchoButtonCaption();
    echoButtonEnabled_ = false;
    // The old port has to be closed before the new one is opened, because both may be the same
    // device with changed settings.
    DropSerial();

    links_.shell->EnsureSerialPortList();
    // Reads the port count, so the list must have been made sure of first. A count of 0 gives port
    // 1 whatever the name says.
    commPortNo_ = CommPortNumber(c.CommPort, links_.shell->SerialPortCount);
    const int handShakeMode = HandshakeIndex(c.HandShakeProtocol);
    links_.host->SetHandShakeMode(handShakeMode);
    // The port gets one capital letter, "Even" becoming 'E' and an empty setting 'N'. The text in
    // commSettings_ keeps the setting's own first letter and leaves the place empty when there is
    // none.
    const char parity = c.Parity.empty() ? 'N' : static_cast<char>(std::toupper(static_cast<unsigned char>(c.Parity[0])));
    commSettings_ = c.BaudRate + "," + (c.Parity.empty() ? std::string() : c.Parity.substr(0, 1)) + "," + c.DataBits +
                   "," + c.StopBits;

    SerialConfig config;
    config.device = links_.shell->SerialPortDevice("COM " + std::to_string(commPortNo_));
    config.baudRate = c.BaudRate;
    config.parity = parity;
    config.dataBits = std::atoi(c.DataBits.c_str());
    config.stopBits = std::atoi(c.StopBits.c_str());
    // Xon/Xoff alone is the receive poll's own; Xon/RTS gives the port both.
    config.handshaking = handShakeMode == 1 ? 0 : handShakeMode;

    std::unique_ptr<SerialPort> port = makeSerialPort_ ? makeSerialPort_() : MakeSystemSerialPort();
    // A maker that returns no port is treated like a port that does not exist, so both take the
    // same way out below.
    const int err = port ? port->Open(config) : serialerr::NoSuchPort;
    if (err != 0) {
        std::string text;
        switch (err) {
        case serialerr::NoSuchPort: text = " does not exist"; break;
        case serialerr::AlreadyOpen:
        case serialerr::Busy: text = " is already open"; break;
        case serialerr::BadRate: text = " does not support " + c.BaudRate + " baud"; break;
        case serialerr::BadParity: text = " does not support " + Lower(c.Parity) + " parity"; break;
        case serialerr::BadDataBits: text = " does not support " + c.DataBits + " data bits"; break;
        case serialerr::BadStopBits: text = " does not support " + c.StopBits + " stop bits"; break;
        case serialerr::Locked: text = " is locked by another device"; break;
        default: text = " cannot be opened"; break;
        }
        Notice("\r\n<error: com " + std::to_string(commPortNo_) + text + ">\r\n");
        SetStatusPanel(Lower(c.CommPort));
        SetLinkMenus(false);
        // The port never became link_, so it is closed here and deleted on return. ConnectFailed
        // comes last, once the notice and the menus are in place.
        if (port) port->Close();
        ConnectFailed();
        return;
    }
    // With the carrier unknown and the count at -1, the first CheckSerialLine on this port records
    // a starting point and reports neither a change nor an overrun.
    carrierKnown_ = false;
    overruns_ = -1;
    // Set before the move, after which port is empty.
    port->inputArrived = [this] { links_.host->LinkDataArrived(); };
    link_ = std::move(port);
    // The modem's initialisation goes on a direct line too; its answer
    // arrives through the receive poll during the second that follows.
    link_->Send("atv1q0\r");
    const unsigned generation = generation_;
    // The timer is used again for each connection. Without this the earlier connections' slots
    // would stay attached and one timeout would run them all.
    QObject::disconnect(&modemWait_, nullptr, nullptr, nullptr);
    QObject::connect(&modemWait_, &QTimer::timeout, [this, generation] { FinishSerialOpen(generation); });
    modemWait_.start(1000);
}

void Comm::FinishSerialOpen(unsigned generation)
{
    // During the second's wait the line may have been closed, replaced or lost; the dial command
    // must not go to another link.
    if (generation != generation_ || !SerialLink() || !link_->IsOpen()) return;
    const ConnectionSettings& c = connection_;
    SetStatusPanel(SerialStatusText(c.CommPort, c.BaudRate));
    serialPortOpen_ = true;
    if (prevCommPort_ != c.CommPort) {
        // The buffers are emptied before the dial command is sent; the other way round the command
        // itself could be thrown away.
        if (auto* port = dynamic_cast<SerialPort*>(link_.get())) port->ClearBuffers();
    }
    const std::string dial = DialCommand(links_.shell->ScriptConnectAddr, c.PhoneNumbers[0], c.DialPrefix);
    if (!dial.empty()) link_->Send(dial);
}

void Comm::TelnetBranch()
{
    ConnectionSettings& c = connection_;
    if (SerialLink()) DropSerial();
    serialPortOpen_ = false;
    if (SSHSocketOpen()) {
        CloseSSH(*this);
    }
    if (c.TelnetAddr[0].empty()) {
        DropLink();
        SetWindowCaption("Morvex");
        SetLinkMenus(false);
        return;
    }

    bool changed = false;
    localEchoSuppressed_ = false;
    // The three comparisons must come before ConnectTelnet, which overwrites these fields with the
    // new target. The result decides the early drop and whether the notice at the end is shown.
    if (remoteHostAddr_ != c.TelnetAddr[0]) changed = true;
    if (remotePortNo_ != c.TelnetPort) changed = true;
    if (connectedTermType_ != c.TelnetTerminalType) changed = true;
    if (changed) DropTelnet();

    if (c.NetworkType == 1) {
        links_.display->ClearEchoButtonCaption();
        echoButtonEnabled_ = true;
        SetStatusPanel("Telnet (advanced)");
    } else {
        links_.display->ClearEchoButtonCaption();
        echoButtonEnabled_ = false;
        SetStatusPanel("Telnet (standard)");
        dontEchoSent_ = false;
        localEchoSuppressed_ = false;
        // This reaches a host only if the earlier Telnet link is still open, which it can be when
        // nothing changed. Otherwise just the trace line results.
        SendTelnetOption(telnetcmd::DO, 1, "CLIENT   Do:");
    }

    ConnectTelnet();

    // A connection is always made anew: the one begun ahead at start-up
    // when it is to this host and port.
    DropLink();
    // Needs the host and port ConnectTelnet has just worked out. An attempt to another place stays
    // in aheadLink_ until Connect_Click ends it.
    const bool ahead = aheadLink_ && aheadHost_ == remoteHostAddr_ && aheadPort_ == remotePortNo_;
    // release leaves aheadLink_ empty, so the reset at the end of Connect_Click does not destroy
    // the link that link_ owns from here on.
    auto* raw = ahead ? aheadLink_.release() : new TelnetLink();
    TelnetLink::Events ev;
    link_.reset(raw);
    // The pointer is compared and not followed. An event that still comes from a link already
    // replaced finds another one in link_ and is ignored.
    auto mine = [this, raw] { return link_.get() == raw; };
    ev.connected = [this, mine](int status, const std::string& text) {
        if (mine()) Telnet1_Connected(status, text);
    };
    ev.data = [this, mine](std::string_view bytes) {
        if (mine()) Telnet1_DataIn(bytes);
    };
    ev.disconnected = [this, mine] {
        if (mine()) Telnet1_Disconnected();
    };
    ev.command = [this, mine](int code) {
        if (mine()) Telnet1_Command(code);
    };
    // Makes one handler for each of the four words, with the word bound in, so that they all end
    // in Telnet1_Negotiate.
    auto negotiate = [this, mine](int command) {
        return [this, mine, command](int o) {
            if (mine()) Telnet1_Negotiate(command, o);
        };
    };
    ev.will = negotiate(telnetcmd::WILL);
    ev.wont = negotiate(telnetcmd::WONT);
    ev.doo = negotiate(telnetcmd::DO);
    ev.dont = negotiate(telnetcmd::DONT);
    ev.sub = [this, mine](const std::string& text) {
        if (mine()) Telnet1_SubOption(text);
    };
    // The events are attached before Release or Connect, so that nothing the link reports from
    // then on is missed.
    raw->SetEvents(std::move(ev));
    remoteHost_ = remoteHostAddr_;
    if (ahead) raw->Release(connectTimeoutMs_);
    else raw->Connect(remoteHostAddr_, remotePortNo_, connectTimeoutMs_);

    if (changed)
        Notice("\r\n<using: " + NetworkStackInfo() + ">\r\n<attempting connection to " + remoteHostAddr_ + ">\r\n");
    const std::string host = Trim(remoteHostAddr_);
    SetWindowCaption(host.empty() ? "Morvex" : host + " - Morvex");
    SetLinkMenus(true);
}

void Comm::SshBranch()
{
    if (SerialLink()) DropSerial();
    serialPortOpen_ = false;
    if (link_ && link_->IsTelnet()) {
        DropLink();
        localEchoSuppressed_ = false;
    }
    // A running SSH connection stays as it is.
    if (SSHSocketOpen()) return;
    if (connection_.TelnetAddr[0].empty()) {
        SetLinkMenus(false);
        return;
    }
    ConnectSSH(*this);
}

void Comm::ConnectTelnet()
{
    const ConnectionSettings& c = connection_;
    if (c.TelnetAddr[0].empty()) return;
    // Bytes the earlier host sent and nobody has taken yet must not show up in the new session.
    netInBuf_.clear();
    dontEchoSent_ = false;
    const Shell& shell = *links_.shell;
    TelnetTarget(c, shell.ScriptConnectAddr, shell.ScriptConnectPort, remoteHostAddr_, remotePortNo_);
    connectedTermType_ = c.TelnetTerminalType;
}

void Comm::TelnetTarget(const ConnectionSettings& c, const std::string& scriptAddr, const std::string& scriptPort,
                        std::string& host, int& port)
{
    if (!scriptAddr.empty()) {
        host = scriptAddr;
        long number = 0;
        // A script port that is not a whole number, such as "23a", falls back to the settings'
        // port.
        port = !scriptPort.empty() && WholeNumber(scriptPort, number) ? static_cast<int>(number) : c.TelnetPort;
        return;
    }
    std::string text = Trim(c.TelnetAddr[0]);
    port = c.TelnetPort;
    // Comments in square brackets go; an unclosed one runs to the end.
    for (std::size_t p; (p = text.find('[')) != std::string::npos;) {
        const std::size_t q = text.find(']', p + 1);
        // Each pass removes at least one opening bracket, so the loop ends. "host [lab] :2323"
        // becomes "host  :2323", from which the steps below take port 2323 and host "host".
        if (q != std::string::npos) text = Trim(text.substr(0, p) + text.substr(q + 1));
        else text = TrimRight(text.substr(0, p));
    }
    std::size_t sep = text.find(':');
    // A blank separates the port when there is no colon, so "host 2323" and "host:2323" mean the
    // same.
    if (sep == std::string::npos) sep = text.find(' ');
    if (sep != std::string::npos) {
        long number = 0;
        // Text that is no number leaves the settings' port in force, but it is cut from the host
        // all the same: "host:abc" gives "host".
        if (WholeNumber(text.substr(sep + 1), number)) port = static_cast<int>(number);
        text = Trim(text.substr(0, sep));
    }
    host = text;
}

void Comm::BeginSshSession(const std::string& host)
{
    netInBuf_.clear();
    dontEchoSent_ = false;
    localEchoSuppressed_ = false;
    remoteHost_ = host;
}

void Comm::SetHostDataBits(bool eight)
{
    ConnectionSettings& c = connection_;
    if (eight) {
        c.DataBits = "8";
        c.Parity = "None";
    } else {
        c.DataBits = "7";
        // A parity already chosen, such as odd, is kept.
        if (c.Parity == "None") c.Parity = "Even";
    }
    // The port takes its data bits and parity when it is opened, so a serial connection is made
    // anew, dialling included. With a network type just the settings change.
    if (c.ConnectType == 0) Connect_Click();
}

void Comm::Disconnect_Click()
{
    ++generation_;
    modemWait_.stop();
    echoTimer_.stop();
    // The kind of link has to be found out before it is dropped, since it decides the notice. A
    // link not yet open matches none of these tests and is dropped further down without one.
    if (SerialLink() && link_->IsOpen()) {
        DropSerial();
        Notice("\r\n<" + connection_.CommPort + " has been disconnected>\r\n");
        SetStatusPanel(Lower(connection_.CommPort));
    } else if (TelnetLinkOpen()) {
        DropLink();
        localEchoSuppressed_ = false;
        Notice("\r\n<TELNET has been disconnected>\r\n");
        TraceLine("Telnet:", "<TELNET has been disconnected>");
    } else if (SSHSocketOpen()) {
        CloseSSH(*this);
        Notice("\r\n<The secure shell tunnel has been disconnected>\r\n");
    }
    // An attempt still under way ends too.
    if (link_ && !SSHSocketOpen()) DropLink();
    serialPortOpen_ = false;
    SetLinkMenus(false);
    FocusTerminalWindow();
    if (links_.extendChar->ExtendCharState() > 0) links_.extendChar->TurnOffExtendCharMode();
}

// ---- Break --------------------------------------------------------------------------

void Comm::SendBreak_Click()
{
    if (links_.extendChar->ExtendCharState() > 0) links_.extendChar->TurnOffExtendCharMode();
    const int networkType = connection_.NetworkType;
    if (connection_.ConnectType > 0 && (networkType == 0 || networkType == 1)) {
        // On a Telnet connection the break is a command within the session; there is no line to
        // hold, so no timer is needed.
        if (TelnetLinkOpen()) link_->SendCommand(telnetcmd::BREAK);
    } else if (SerialLink() && link_->IsOpen() && !breakTimer_.isActive()) {
        // The line is held in the break state for 0.3 s; events go on.
        Transport* const port = link_.get();
        port->SetBreak(true);
        QObject::disconnect(&breakTimer_, nullptr, nullptr, nullptr);
        QObject::connect(&breakTimer_, &QTimer::timeout, [this, port] {
            // The link may have been closed or replaced within the 0.3 s, and port would then
            // point to a deleted object, so it is compared before it is used.
            if (link_.get() == port) port->SetBreak(false);
        });
        breakTimer_.start(300);
    }
    FocusTerminalWindow();
}

// ---- The serial port's events -----------------------------------------------------------

void Comm::Comm1_OnComm(int CommEvent)
{
    switch (CommEvent) {
    case 5:
        // Event 5 tells of a change without its direction, so the entries are simply turned round.
        if (connectEnabled_) SetLinkMenus(true);
        else SetLinkMenus(false);
        break;
    case 1006: {
        long in = 0, out = 0;
        // When the link is not a serial port, both counts stay 0.
        if (auto* port = dynamic_cast<SerialPort*>(link_.get())) {
            in = port->InBufferCount();
            out = port->OutBufferCount();
        }
        // A number that is not negative gets a blank in the sign's place: counts of 120 and 0 read
        // "In-- 120Out-- 0".
        auto num = [](long n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); };
        platform_.messageBox("Comm1", "PortOverrun occurred: In--" + num(in) + "Out--" + num(out));
        break;
    }
    default:
        break;
    }
}

void Comm::WatchLink()
{
    Shell& shell = *links_.shell;
    shell.Errors().RunStep("CheckSerialLine", [this] { CheckSerialLine(); });
    // The peer closed the SSH shell channel: close the link, give Connect
    // back (after the poll took the channel's last data).
    shell.Errors().RunStep("SshHeartbeat", [this] { SshHeartbeat(*this); });
}

void Comm::CheckSerialLine()
{
    // The cast gives null for no link and for a network link, so the heartbeat may call this
    // whatever is connected.
    auto* port = dynamic_cast<SerialPort*>(link_.get());
    if (!port || !port->IsOpen()) return;
    const SerialLineState s = port->LineState();
    if (s.failed) {
        // The device went away under the open port.
        ++generation_;
        modemWait_.stop();
        // This deletes the object port points to, so port must not be used after it.
        DropSerial();
        const std::string notice = "\r\n<" + connection_.CommPort + " has been disconnected>\r\n";
        // The forms are offered the notice first; it goes to the terminal when LinkClosed returns
        // false.
        if (!links_.forms->LinkClosed(notice)) Notice(notice);
        SetStatusPanel(Lower(connection_.CommPort));
        SetLinkMenus(false);
        return;
    }
    if (s.carrierKnown) {
        // The first reading after opening has nothing to compare with and counts as no change.
        // From the second on, a carrier going from true to false is both changed and lost.
        const bool changed = carrierKnown_ && s.carrier != carrier_;
        const bool lost = changed && carrier_ && !s.carrier;
        carrierKnown_ = true;
        carrier_ = s.carrier;
        if (changed) Comm1_OnComm(5);
        if (lost) {
            // The port itself stays open when the carrier goes; what stops is the text still being
            // sent.
            links_.paste->PasteAbort();
            const std::string notice = "\r\n<" + connection_.CommPort + " has lost the carrier>\r\n";
            if (!links_.forms->LinkClosed(notice)) Notice(notice);
            // Event 5 has just turned the entries round from whatever they were. Setting them
            // again makes sure that a lost carrier ends with Connect on offer.
            SetLinkMenus(false);
        }
    }
    if (s.countersKnown) {
        // The count is compared with the last look: from -1 to 3 is recorded quietly, from 3 to 5
        // is reported once.
        const bool overrun = overruns_ >= 0 && s.overruns > overruns_;
        // Stored before the message is shown, so that a further look during it would not find the
        // same overrun again.
        overruns_ = s.overruns;
        if (overrun) Comm1_OnComm(1006);
    }
}

} // namespace mv
