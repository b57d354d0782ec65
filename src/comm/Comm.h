#pragma once
// Connections and transmission.

#include "comm/CommNeeds.h"
#include "keyboard/KeyboardNeeds.h"
#include "comm/ConnectionSettings.h"
#include "comm/SerialPort.h"
#include "comm/Transport.h"
#include "display/DisplayNeeds.h"
#include "edit/EditNeeds.h"
#include "forms/FormsNeeds.h"
#include "forms_inline/FormsInlineNeeds.h"
#include "host/HostNeeds.h"
#include "output/OutputNeeds.h"
#include "settings/SettingsNeeds.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace mv {

class DisplayMemory;
class HostInput;
class HostStream;
class Platform;
class Shell;
class SshUi;
class TelnetLink;
struct CommTestAccess;

// Where a command-line script's ADDR or DIAL sends the first connection:
// its keyword, and the host (or number) and port it names.
struct ScriptTarget {
    std::string command;
    std::string address;
    std::string port;
};

class Comm {
public:
    explicit Comm(Platform& platform);
    ~Comm();

    // The collaborators, handed over once the program has made them all.
    // Some state of theirs is still read as fields: the poll's handshake
    // mode (host), the script's connection, the serial port count, the
    // load's running flag and the guarded heartbeat steps (shell), the line
    // width (display memory).
    struct Links {
        HostInput* input = nullptr;
        HostStream* host = nullptr;
        Rendering* display = nullptr;
        Shell* shell = nullptr;
        ProgramFiles* files = nullptr;
        comm_needs::TraceLog* trace = nullptr;
        Edit* paste = nullptr;
        Keyboard* extendChar = nullptr;
        FunctionKeys* remoteKey = nullptr;
        Forms* forms = nullptr;
        Settings* settings = nullptr;
        DisplayMemory* mem = nullptr;
    };
    void Connect(const Links& links) { links_ = links; }
    // What the connection code was connected with (the SSH link's code uses it too).
    const Links& links() const { return links_; }

    // ---- Resets (Comm_reset.cpp) ----------------------------------------------
    // The load's working state: echo, auto line feed, flow control, remote mode.
    void ResetWorkingState();
    // The load's defaults: the waiting network input dropped.
    void LoadDefaults();
    // The soft reset: the text being sent dropped.
    void SoftReset();
    // The load's serial step: a serial line's waiting input is dropped.
    void DropSerialInput();

    // The stored connection settings (settings file keys 1-8, 15-24, 35-70, 83-84).
    const ConnectionSettings& connection() const { return connection_; }
    // The settings file's and the connection dialog's values: the settings
    // take them whole (SetConnection), the defaults of start-up, or a value
    // of the dialog's.
    void SetConnection(const ConnectionSettings& settings) { connection_ = settings; }
    void SetConnectionDefaults() { connection_.SetDefaults(); }
    void SetConnectType(int type) { connection_.ConnectType = type; }
    void SetTelnetPort(int port) { connection_.TelnetPort = port; }
    // The login the SSH link asks for; a refused one forgets the password,
    // so the next Connect asks again.
    void SetSshLogin(const std::string& user, const std::string& password)
    {
        connection_.SSHUser = user;
        connection_.SSHPassword = password;
    }
    void ForgetSshPassword() { connection_.SSHPassword.clear(); }
    // The host's configuration: 8 data bits without parity, or 7 (even
    // parity unless one is set); an open serial line is opened again with
    // them.
    void SetHostDataBits(bool eight);

    // ---- The link ------------------------------------------------------------
    Transport* link() const { return link_.get(); }  // the open connection, none when null
    // Puts a link in as the open connection, deleting the one before (tests,
    // tools and the SSH link's connection code).
    void AttachLink(std::unique_ptr<Transport> link) { link_ = std::move(link); }
    // Takes the link out; the caller closes it.
    std::unique_ptr<Transport> TakeLink() { return std::move(link_); }
    // Tests and tools: when set, Connect opens this instead of the link the
    // settings name.
    void SetLinkOpener(std::function<std::unique_ptr<Transport>()> open) { openLink_ = std::move(open); }
    // Makes the serial port a serial connection opens (the system's port
    // unless a test puts its own in).
    void SetSerialPortMaker(std::function<std::unique_ptr<SerialPort>()> make) { makeSerialPort_ = std::move(make); }
    bool LinkOpen() const { return link_ && link_->IsOpen(); }
    bool SerialLink() const { return link_ && link_->IsSerial(); }
    bool TelnetLinkOpen() const { return link_ && link_->IsTelnet() && link_->IsOpen(); }

    // Sets remote mode and opens the connection of the current settings,
    // closing what is open first.
    void Connect_Click();
    void Disconnect_Click();
    // Works out the host and port of a network connection.
    void ConnectTelnet();
    // The host and port of a Telnet connection: the script's address (and
    // its port, else the settings' port), or host-list entry 0 without its
    // comments in square brackets, with a port after ':' or a blank.
    static void TelnetTarget(const ConnectionSettings& c, const std::string& scriptAddr,
                             const std::string& scriptPort, std::string& host, int& port);
    // Start-up, once the script's address is read: the Telnet connection
    // that the main window's load is to make from the stored settings is
    // begun now, so that the host answers while the windows are made.
    // Nothing of it shows: Connect_Click takes the attempt over, with
    // whatever came of it so far, when it connects to the same host and
    // port, and ends it otherwise. Nothing is begun for another link, for a
    // test's link (SetLinkOpener) or beside a link that is there.
    void ConnectAhead(const ConnectionSettings& stored, const ScriptTarget& script);
    // An attempt begun ahead and not yet taken over.
    bool ConnectingAhead() const { return aheadLink_ != nullptr; }
    // Ends an attempt begun ahead that nothing is to take over.
    void EndConnectAhead();
    // The connection menu's Break (and the Break key).
    void SendBreak_Click();
    // The serial port's events (1006 overrun, 5 carrier change, ...).
    void Comm1_OnComm(int CommEvent);
    // The heartbeat's look at the serial line: carrier, overruns, a port
    // that went away.
    void CheckSerialLine();
    // The link's upkeep on each tick of whichever window reads the link (the
    // terminal's heartbeat, the forms window's poll): the serial line's
    // state and a closed SSH channel. A failing step is skipped; its failure
    // goes to the trace and is reported (once while it lasts).
    void WatchLink();

    // A port name's number ("Com 12" -> 12); 1 when the program knows no ports.
    static long CommPortNumber(const std::string& name, int portCount);
    // 0 "None", 1 "Xon/Xoff", 2 "RTS/CTS", 3 "Xon/RTS", 0 for anything else.
    static int HandshakeIndex(const std::string& name);
    // The status panel's text of an open serial port: "com 1 at 19200 baud".
    static std::string SerialStatusText(const std::string& commPort, const std::string& baudRate);
    // What is sent to the modem to dial ("" for a direct line): "atdt " ... CR.
    static std::string DialCommand(const std::string& scriptAddr, const std::string& phone0,
                                   const std::string& prefix);

    // ---- Link state (never stored) ---------------------------------------------
    bool SerialPortOpen() const { return serialPortOpen_; }
    // The host of the current or last network connection.
    const std::string& RemoteHostAddr() const { return remoteHostAddr_; }
    int RemotePortNo() const { return remotePortNo_; }
    const std::string& ConnectedTermType() const { return connectedTermType_; }
    // Connected; the server's first WILL ECHO is awaited.
    bool TelnetFreshConnect() const { return telnetFreshConnect_; }
    bool ServerEchoes() const { return serverEchoes_; }
    // Telnet TRANSMIT-BINARY (option 0), one state a direction: to the host
    // (the terminal's WILL) and from it (the server's WILL). Asked: the
    // terminal has requested it and waits for the answer.
    enum class BinaryOption { Off, Asked, On };
    BinaryOption BinaryToHost() const { return binaryToHost_; }
    BinaryOption BinaryFromHost() const { return binaryFromHost_; }
    const std::string& CommSettings() const { return commSettings_; }  // "19200,N,8,1"
    // The menu entries and the echo button as the connection code sets them.
    bool ConnectEnabled() const { return connectEnabled_; }
    bool DisconnectEnabled() const { return disconnectEnabled_; }
    bool EchoButtonEnabled() const { return echoButtonEnabled_; }
    // The SSH link is open (its connection code keeps it as the link).
    bool SSHSocketOpen() const;
    // The Connect and Disconnect menu entries as the SSH link sets them: true
    // offers Connect.
    void ShowConnectEntry(bool connect) { SetLinkMenus(!connect); }
    // A connection could not be made (refused, timed out, its port not
    // opened, its login cancelled or refused). Every such end passes here,
    // after its notice: a script that waits for the connection says so.
    void ConnectFailed();
    // The SSH link's windows (login, host key, keyboard prompts); a scripted
    // stand-in when none is installed (comm/SshUi.h).
    const std::shared_ptr<SshUi>& sshUi() const { return sshUi_; }
    void SetSshUi(std::shared_ptr<SshUi> ui) { sshUi_ = std::move(ui); }

    // ---- Receiving -------------------------------------------------------------
    // Network input waiting for the receive poll. The links and the
    // connection code here append to it and empty it on a new connection;
    // the host input takes it whole into the receive queue (HandNetInput),
    // and the polls empty it in local mode (DropNetInput).
    const std::string& NetInBuf() const { return netInBuf_; }
    // The host input's Pull takes the waiting network input, with the
    // serial line's (link) and the trace as it asks; false when its queue
    // was full and nothing was taken.
    bool HandNetInput(HostInput& input, Transport* link, void (*trace)(void* ctx, const std::string& piece),
                      void* ctx);
    void DropNetInput() { netInBuf_.clear(); }
    // A notice that follows the network input still waiting, or goes
    // straight to the host input when none waits.
    void NoticeAfterNetInput(const std::string& notice);
    // An SSH session begins with this host: the waiting network input is
    // dropped and the echo state starts anew.
    void BeginSshSession(const std::string& host);
    // The data event of a network link: appends the received bytes; above
    // the receive cap the link is asked to stop reading. The receive poll
    // runs once the delivering event has returned.
    void ReceiveFromLink(std::string_view bytes);

    // ---- Transmitting ----------------------------------------------------------
    // The only way to the host. Sends nothing in local mode or without a link.
    void xmitchar(const std::string& Text, bool AllowAutoLF);
    // Transmits with the host's no-local-echo in force while it is sent (a
    // form's reply that passes a Telnet server's echo quietly).
    void XmitSuppressingLocalEcho(const std::string& Text, bool AllowAutoLF);
    bool RemoteMode() const { return remoteMode_; }  // online
    bool AutoLF() const { return autoLF_; }          // CR goes out as CR NUL LF (where allowed)
    // The host's mode sequences, the mode keys and the configuration
    // snapshot switch these, and the link settings' local echo and network
    // type, through these.
    void SetRemoteMode(bool on) { remoteMode_ = on; }
    void SetAutoLF(bool on) { autoLF_ = on; }
    void SetEchoMode(bool on) { connection_.EchoMode = on; }
    void SetNetworkType(int type) { connection_.NetworkType = type; }
    bool ConvertOnTransmit() const { return convertOnTransmit_; }  // convert to Roman-8 for a "Roman8" host
    // While one lives, transmissions go out unconverted (a user key's own
    // bytes); conversion is on again after it.
    class Unconverted {
    public:
        explicit Unconverted(Comm& comm) : comm_(comm) { comm_.convertOnTransmit_ = false; }
        ~Unconverted() { comm_.convertOnTransmit_ = true; }
        Unconverted(const Unconverted&) = delete;
        Unconverted& operator=(const Unconverted&) = delete;

    private:
        Comm& comm_;
    };
    // A key stroke starts with conversion on.
    void ConvertTransmissions() { convertOnTransmit_ = true; }
    // Until ConvertTransmissions, text goes out as it is (what Unconverted does
    // for its scope).
    void SuspendConversion() { convertOnTransmit_ = false; }
    bool RemoteFlowControl() const { return remoteFlowControl_; }  // the Telnet remote-flow-control option was agreed
    // The text being sent, after conversion and auto line feeds.
    const std::string& XmitString() const { return xmitString_; }
    // The host last given to the link (kept across hard resets).
    const std::string& RemoteHost() const { return remoteHost_; }

    // ---- Local echo of transmitted text (Telnet) --------------------------------
    bool TelnetConnected() const { return telnetConnected_; }          // the open link is a connected Telnet session
    bool DontEchoSent() const { return dontEchoSent_; }                // the terminal sent DONT ECHO and echoes locally
    bool LocalEchoSuppressed() const { return localEchoSuppressed_; }  // the host asked for no local echo
    // Text the program transmits is also shown locally.
    bool LocalEchoRule() const { return telnetConnected_ && dontEchoSent_ && !localEchoSuppressed_; }
    // The Telnet echo rule's request, sent and remembered: DO ECHO (the
    // server echoes) or DONT ECHO (the terminal echoes locally).
    void RequestServerEcho(bool serverEchoes);
    // The echo rule starts again: advanced mode asks the server anew.
    void RestartEchoRule() { dontEchoSent_ = false; }

    // ---- The Telnet session's reports (the option policy) -----------------------
    void Telnet1_Connected(int StatusCode, const std::string& Description);
    void Telnet1_DataIn(std::string_view Text);
    void Telnet1_Disconnected();
    void Telnet1_Command(int CommandCode);
    // The server's WILL, WONT, DO or DONT (telnetcmd) for one option: traced,
    // the binary option agreed here, any other handed to that word's handler.
    void Telnet1_Negotiate(int command, int OptionCode);
    void Telnet1_SubOption(const std::string& SubOption);

    // Writes a notice into the terminal's display at the cursor: appended to
    // the host input as local text and shown by the receive poll.
    void Notice(const std::string& text);
    // Sets the menu entries: Disconnect while a link is open or opening.
    void SetLinkMenus(bool linkUp);
    // The status bar's description of the link.
    void SetStatusPanel(const std::string& text);
    // Sends a Telnet option request (on a Telnet link) and traces it.
    void SendTelnetOption(int command, int option, const char* label);

private:
    // The server's words for the options other than binary transmission.
    void Telnet1_Do(int OptionCode);
    void Telnet1_Dont(int OptionCode);
    void Telnet1_Will(int OptionCode);
    void Telnet1_Wont(int OptionCode);
    void SerialBranch();
    void TelnetBranch();
    void SshBranch();
    void FinishSerialOpen(unsigned generation);
    void DropLink();
    void DropSerial();
    void DropTelnet();
    void SetWindowCaption(const std::string& caption);
    void TraceLine(const std::string& label, const std::string& data);
    // The window shows the menu entries' and the echo button's new state.
    void ShowLinkState();
    void FocusTerminalWindow();

    friend struct CommTestAccess;

    ConnectionSettings connection_;
    std::unique_ptr<Transport> link_;
    std::function<std::unique_ptr<Transport>()> openLink_;
    // The connection begun ahead (ConnectAhead) and where it goes.
    std::unique_ptr<TelnetLink> aheadLink_;
    std::string aheadHost_;
    int aheadPort_ = 0;
    std::function<std::unique_ptr<SerialPort>()> makeSerialPort_;
    std::shared_ptr<SshUi> sshUi_;

    // Link state (never stored).
    bool serialPortOpen_ = false;
    std::string remoteHostAddr_;
    int remotePortNo_ = 0;
    std::string connectedTermType_;
    bool telnetFreshConnect_ = false;
    bool serverEchoes_ = false;
    BinaryOption binaryToHost_ = BinaryOption::Off;
    BinaryOption binaryFromHost_ = BinaryOption::Off;
    long commPortNo_ = 1;
    std::string commSettings_;
    std::string prevCommPort_;  // the port before the settings changed; a change empties the buffers
    bool connectEnabled_ = true;
    bool disconnectEnabled_ = false;
    bool echoButtonEnabled_ = false;
    // A network connection attempt gives up after this many milliseconds.
    int connectTimeoutMs_ = 15000;

    std::string netInBuf_;

    // Transmitting.
    bool remoteMode_ = true;
    bool autoLF_ = false;
    bool convertOnTransmit_ = true;
    bool remoteFlowControl_ = false;
    std::string xmitString_;
    std::string remoteHost_;

    // Local echo of transmitted text.
    bool telnetConnected_ = false;
    bool dontEchoSent_ = false;
    bool localEchoSuppressed_ = false;

    Platform& platform_;
    Links links_;
    unsigned generation_ = 0;     // a new connection or a disconnect ends pending waits
    QTimer modemWait_;            // the modem initialisation's one-second wait
    QTimer breakTimer_;           // the serial break's 0.3 s
    QTimer echoTimer_;            // the 50 ms before DONT ECHO
    bool carrierKnown_ = false;
    bool carrier_ = false;
    long overruns_ = -1;
};

} // namespace mv
