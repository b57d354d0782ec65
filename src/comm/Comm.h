#pragma once
// Connections and transmission.

#include "comm/ConnectionSettings.h"
#include "comm/SerialPort.h"
#include "comm/Transport.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace mv {

class App;
class SshUi;
class TelnetLink;

class Comm {
public:
    explicit Comm(App& app);
    ~Comm();

    // ---- Resets (Comm_reset.cpp) ----------------------------------------------
    // The load's working state: echo, auto line feed, flow control, remote mode.
    void ResetWorkingState();
    // The load's defaults: the waiting network input dropped.
    void LoadDefaults();
    // The soft reset: the text being sent dropped.
    void SoftReset();
    // The load's serial step: a serial line's waiting input is dropped.
    void DropSerialInput();

    ConnectionSettings connection;  // the stored connection settings (settings file keys 1-8, 15-24, 35-70, 83-84)

    // ---- The link ------------------------------------------------------------
    std::unique_ptr<Transport> link;  // the open connection, none when null
    // Tests and tools: when set, Connect opens this instead of the link the
    // settings name.
    std::function<std::unique_ptr<Transport>()> openLink;
    // Makes the serial port a serial connection opens (the system's port
    // unless a test puts its own in).
    std::function<std::unique_ptr<SerialPort>()> makeSerialPort;
    bool LinkOpen() const { return link && link->IsOpen(); }
    bool SerialLink() const { return link && link->IsSerial(); }
    bool TelnetLinkOpen() const { return link && link->IsTelnet() && link->IsOpen(); }

    // Sets remote mode and opens the connection of the current settings,
    // closing what is open first.
    void Connect_Click();
    void Disconnect_Click();
    // Works out the host and port of a network connection.
    void ConnectTelnet();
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
    bool SerialPortOpen = false;
    std::string RemoteHostAddr;    // host of the current or last network connection
    int RemotePortNo = 0;
    std::string ConnectedTermType;
    bool TelnetFreshConnect = false;  // connected; the server's first WILL ECHO is awaited
    bool ServerEchoes = false;
    // Telnet TRANSMIT-BINARY (option 0), one state a direction: to the host
    // (the terminal's WILL) and from it (the server's WILL). Asked: the
    // terminal has requested it and waits for the answer.
    enum class BinaryOption { Off, Asked, On };
    BinaryOption BinaryToHost = BinaryOption::Off;
    BinaryOption BinaryFromHost = BinaryOption::Off;
    long CommPortNo = 1;
    std::string CommSettings;      // "19200,N,8,1"
    std::string PrevCommPort;      // the port before the settings changed; a change empties the buffers
    // The menu entries and the echo button as the connection code sets them.
    bool ConnectEnabled = true;
    bool DisconnectEnabled = false;
    bool EchoButtonEnabled = false;
    // A network connection attempt gives up after this many milliseconds.
    int ConnectTimeoutMs = 15000;
    // The SSH link is open (its connection code keeps it as the link).
    bool SSHSocketOpen() const;
    // The Connect and Disconnect menu entries as the SSH link sets them: true
    // offers Connect.
    void ShowConnectEntry(bool connect) { SetLinkMenus(!connect); }
    // The SSH link's windows (login, host key, keyboard prompts); a scripted
    // stand-in when none is installed (comm/SshUi.h).
    std::shared_ptr<SshUi> sshUi;

    // ---- Receiving -------------------------------------------------------------
    // Network input waiting for the receive poll. Shared with the host
    // stream: the links and the connection code here append to it and empty
    // it on a new connection; the host input takes it whole into the receive
    // queue (HostInput::Pull), and the poll empties it in local mode.
    std::string NetInBuf;
    // The data event of a network link: appends the received bytes; above
    // the receive cap the link is asked to stop reading. The receive poll
    // runs once the delivering event has returned.
    void ReceiveFromLink(std::string_view bytes);

    // ---- Transmitting ----------------------------------------------------------
    // The only way to the host. Sends nothing in local mode or without a link.
    void xmitchar(const std::string& Text, bool AllowAutoLF);
    bool RemoteMode = true;        // online
    bool AutoLF = false;           // CR goes out as CR NUL LF (where allowed)
    // The host's mode sequences, the mode keys and the configuration
    // snapshot switch these, and the link settings' local echo and network
    // type, through these.
    void SetRemoteMode(bool on) { RemoteMode = on; }
    void SetAutoLF(bool on) { AutoLF = on; }
    void SetEchoMode(bool on) { connection.EchoMode = on; }
    void SetNetworkType(int type) { connection.NetworkType = type; }
    bool ConvertOnTransmit = true; // convert to Roman-8 for a "Roman8" host
    // While one lives, transmissions go out unconverted (a user key's own
    // bytes); conversion is on again after it.
    class Unconverted {
    public:
        explicit Unconverted(Comm& comm) : comm_(comm) { comm_.ConvertOnTransmit = false; }
        ~Unconverted() { comm_.ConvertOnTransmit = true; }
        Unconverted(const Unconverted&) = delete;
        Unconverted& operator=(const Unconverted&) = delete;

    private:
        Comm& comm_;
    };
    // A key stroke starts with conversion on.
    void ConvertTransmissions() { ConvertOnTransmit = true; }
    bool RemoteFlowControl = false;  // the Telnet remote-flow-control option was agreed
    std::string XmitString;        // the text being sent, after conversion and auto line feeds
    std::string RemoteHost;        // the host last given to the Telnet link (kept across hard resets)

    // ---- Local echo of transmitted text (Telnet) --------------------------------
    bool TelnetConnected = false;      // the open link is a connected Telnet session
    bool DontEchoSent = false;         // the terminal sent DONT ECHO and echoes locally
    bool LocalEchoSuppressed = false;  // the host asked for no local echo
    // Text the program transmits is also shown locally.
    bool LocalEchoRule() const { return TelnetConnected && DontEchoSent && !LocalEchoSuppressed; }

    // ---- The Telnet session's reports (the option policy) -----------------------
    void Telnet1_Connected(int StatusCode, const std::string& Description);
    void Telnet1_DataIn(const std::string& Text);
    void Telnet1_Disconnected();
    void Telnet1_Command(int CommandCode);
    void Telnet1_Do(int OptionCode);
    void Telnet1_Dont(int OptionCode);
    void Telnet1_Will(int OptionCode);
    void Telnet1_Wont(int OptionCode);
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
    void SerialBranch();
    void TelnetBranch();
    void SshBranch();
    void FinishSerialOpen(unsigned generation);
    void DropLink();
    void DropSerial();
    void DropTelnet();
    void SetWindowCaption(const std::string& caption);
    void TraceLine(const std::string& label, const std::string& data);
    // Runs one step of WatchLink; failing is that step's own.
    void WatchStep(const char* name, bool& failing, const std::function<void()>& step);
    // The window shows the menu entries' and the echo button's new state.
    void ShowLinkState();
    void FocusTerminalWindow();

    App& app_;
    unsigned generation_ = 0;     // a new connection or a disconnect ends pending waits
    bool watchSerialFailing_ = false;  // WatchLink's steps failed on their last run
    bool watchSshFailing_ = false;
    QTimer modemWait_;            // the modem initialisation's one-second wait
    QTimer breakTimer_;           // the serial break's 0.3 s
    QTimer echoTimer_;            // the 50 ms before DONT ECHO
    bool carrierKnown_ = false;
    bool carrier_ = false;
    long overruns_ = -1;
};

} // namespace mv
