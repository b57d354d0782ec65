#pragma once
// The SSH link: an SSH2 client on libssh in non-blocking mode. libssh owns
// the socket; socket notifiers on its descriptor drive the connection, the
// key exchange, the authentication and the shell channel from the event
// loop, so the window never waits on the network.
//
// Connection events are written as lines into the receive buffer (they show
// at the next receive poll); the disconnect notice goes straight into the
// display. The user's password lives in ConnectionSettings::SSHPassword for
// the session only and never reaches a file, the trace or a notice.

#include "comm/Transport.h"

#include <QHostAddress>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;
class QTimer;

struct ssh_session_struct;
struct ssh_channel_struct;

namespace mv {

class Comm;

// Codes of the error notices.
namespace sshcode {
inline constexpr int kVersionRefused = 2;    // the host does not speak the protocol version asked for
inline constexpr int kAccessDenied = 114;    // every login method was refused
inline constexpr int kProtocol = 100;        // the session failed (lost, key exchange, protocol)
inline constexpr int kHostKeyRefused = 101;  // the host key was not accepted
inline constexpr int kChannel = 1;           // the shell channel could not be opened or failed
} // namespace sshcode

// Seconds a connection attempt may take up to the end of the key exchange.
inline constexpr int kSshConnectTimeoutSeconds = 15;

// Opens an SSH connection to host list entry 0 (or the script's address)
// with the stored user, asking for user and password first when the session
// holds no password. A running SSH connection stays untouched; any other
// open link is closed first. NetworkType 2 (SSH1) connects with SSH2.
void ConnectSSH(Comm& comm);

// The SSH part of Disconnect_Click: when an SSH link is up, closes the
// channel, the session and the socket and writes "<The secure shell tunnel
// has been disconnected>". Returns true when it closed one.
bool DisconnectSSH(Comm& comm);

// Closes an SSH link without a notice (the other kinds of Connect close it
// so). Nothing when none is held.
void CloseSSH(Comm& comm);

// An SSH link is held (from the start of connecting until it is closed).
bool SSHSocketOpen(const Comm& comm);

// The heartbeat's step: after the peer closed the shell channel, closes the
// link, writes "<SSH connection closed>" and gives Connect back.
void SshHeartbeat(Comm& comm);

// The "SSH Login" dialog: on OK stores the user and password as typed;
// returns false (and sets the shared cancel flag) on Cancel.
bool ShowSSHLogin(Comm& comm);

// Where accepted host keys are recorded: config/known_hosts in the program folder.
std::string SshKnownHostsPath(const Comm& comm);

// The link itself. Made by ConnectSSH and held as Comm's link.
class SshLink : public QObject, public Transport {
public:
    struct Target {
        std::string host;
        int port = 22;
        std::string termType;
        int cols = 80, rows = 24;
        std::string user;
    };
    enum class Stage { Resolving, Connecting, Authenticating, Password, Keyboard, OpenChannel, RequestPty, RequestShell, Running, Closed };

    SshLink(Comm& comm, Target target);
    ~SshLink() override;

    bool IsOpen() const override { return stage_ != Stage::Closed; }
    // Text typed before the shell channel is open is lost.
    void Send(std::string_view bytes) override;
    void SetReceivePaused(bool paused) override;
    void Close() override;
    // The terminal's size in character cells: kept for the terminal request,
    // and once the shell runs sent to the host when it changes.
    void SetTerminalSize(int cols, int rows);

    // Starts connecting; the rest runs from the event loop.
    void Start();

    Stage stage() const { return stage_; }
    bool ChannelOpen() const { return stage_ == Stage::Running; }
    const Target& target() const { return target_; }
    // The peer closed the shell channel (or the session ended under it);
    // the heartbeat closes the link.
    bool SSHTunnelClosed = false;

private:
    void TryNextAddress();
    void HandOverSocket(int fd);
    void Pump();
    bool Step();  // one stage step; false when it has to wait for the network
    bool CheckHostKey();
    bool AnswerKeyboardPrompts();
    void AfterAuthenticated();
    // The step's answer when an authentication call's result settles it:
    // still waiting (false), accepted (true), a protocol error (false);
    // none for a refusal, which each method answers itself.
    std::optional<bool> AuthSettled(int rc);
    void ReadChannel();
    void FlushOutput();
    void UpdateNotifiers();
    void Fail(int code);                      // error notice, then the link is closed
    void FailTunnel();                        // "Tunnel error: ...", then the link is closed
    // A channel request's answer: on to next, wait (SSH_AGAIN), or fail the tunnel.
    bool ChannelStep(int rc, Stage next);
    void FailConnect(const std::string& why);  // "<connection error: ...>"
    void PeerClosed();
    // While a modal question is open nothing drives the session: a timer
    // watches the socket, and a server that goes away meanwhile fails the
    // link at once (on: the question opens; off: it was answered).
    void WatchSocket(bool on);
    static constexpr int kWatchIntervalMs = 200;
    QTimer* watchTimer_ = nullptr;
    void Notice(const std::string& text);
    std::string Redact(std::string text) const;
    static void LogCallback(int priority, const char* function, const char* buffer, void* userdata);

    Comm& comm_;
    Target target_;
    Stage stage_ = Stage::Connecting;
    ssh_session_struct* session_ = nullptr;
    ssh_channel_struct* channel_ = nullptr;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QTimer* connectTimer_ = nullptr;
    int fd_ = -1;
    QList<QHostAddress> addresses_;        // addresses of a host name still to try
    std::string lastConnectError_;
    QSocketNotifier* connectNotifier_ = nullptr;
    int pendingFd_ = -1;                   // our socket while it connects, before libssh has it
    bool paused_ = false;
    bool inPump_ = false;
    bool pumpAgain_ = false;
    bool passwordTried_ = false;
    bool keyboardTried_ = false;
    std::string out_;                        // typed text waiting for the channel's window
    std::vector<std::string> secrets_;       // answers given this session (kept out of notices)
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace mv
