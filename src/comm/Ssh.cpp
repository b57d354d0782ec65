// The SSH link on libssh, driven from the event loop.

#include "comm/Ssh.h"

#include "comm/Comm.h"
#include "comm/SshUi.h"
#include "display/DisplayMemory.h"
#include "shell/Shell.h"
#include "display/Rendering.h"
#include "edit/Edit.h"
#include "forms/Forms.h"
#include "host/HostInput.h"
#include "host/HostStream.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace mv {

namespace {

constexpr const char* kCrLf = "\r\n";
// Storage the typed-text queue keeps once it has been sent.
constexpr std::size_t kKeptOutput = 64 * 1024;
const std::string kDisconnectedNotice = "\r\n<The secure shell tunnel has been disconnected>\r\n";

// Codes by which notices name the login methods.
constexpr int kAuthPassword = 4;
constexpr int kAuthKeyboard = 16;

// A number as notices write it: a blank before values of 0 and above.
std::string NoticeNumber(int n) { return n >= 0 ? " " + std::to_string(n) : std::to_string(n); }

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    const auto e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// A whole number as the host list writes a port (digits, optional sign); false otherwise.
bool ParsePort(const std::string& text, int& port)
{
    const std::string t = Trim(text);
    if (t.empty()) return false;
    std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i == t.size() || t.size() - i > 9) return false;
    for (std::size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    port = std::atoi(t.c_str());
    return true;
}

struct Address {
    std::string host;
    int port = 22;
};

// Host and port of the network connection: the script's address, else host
// list entry 0 without its [comments], cut at ":" or at the first blank.
Address WorkOutAddress(Comm& comm)
{
    const ConnectionSettings& cs = comm.connection();
    Address a;
    a.port = cs.TelnetPort;
    const Shell& sh = *comm.links().shell;
    if (!sh.ScriptConnectAddr.empty()) {
        a.host = sh.ScriptConnectAddr;
        int p = 0;
        if (!sh.ScriptConnectPort.empty() && ParsePort(sh.ScriptConnectPort, p)) a.port = p;
        return a;
    }
    std::string text = Trim(cs.TelnetAddr[0]);
    for (std::size_t p = text.find('['); p != std::string::npos; p = text.find('[')) {
        const std::size_t q = text.find(']', p);
        if (q != std::string::npos) {
            text = Trim(text.substr(0, p) + text.substr(q + 1));
        } else {
            std::string before = text.substr(0, p);
            while (!before.empty() && before.back() == ' ') before.pop_back();
            text = before;
        }
    }
    std::size_t sep = text.find(':');
    if (sep == std::string::npos) sep = text.find(' ');
    if (sep != std::string::npos) {
        int p = 0;
        if (ParsePort(text.substr(sep + 1), p)) a.port = p;
        text = Trim(text.substr(0, sep));
    }
    a.host = text;
    return a;
}

// The windows' owner is shared: a question that lets events run keeps its
// window even if the program installs another meanwhile.
std::shared_ptr<SshUi> UiOf(Comm& comm)
{
    if (!comm.sshUi()) comm.SetSshUi(std::make_shared<ScriptedSshUi>());
    return comm.sshUi();
}

SshLink* SshOf(const Comm& comm) { return dynamic_cast<SshLink*>(comm.link()); }

// Takes the SSH link out of Comm and closes it. The object goes at the
// next turn of the event loop: it may be the caller's own frame.
void DropSshLink(Comm& comm)
{
    SshLink* ssh = SshOf(comm);
    if (!ssh) return;
    (void)comm.TakeLink().release();
    ssh->Close();
    ssh->deleteLater();
    comm.links().paste->PasteAbort();
}

// The link ended by a failure: closed (deleted later), Connect given back,
// and the notice shown by the forms window while it is up, else by the
// terminal after the link's notices still waiting.
void EndSshLink(Comm& comm, const std::string& notice)
{
    DropSshLink(comm);
    comm.ShowConnectEntry(true);
    if (!comm.links().forms->LinkClosed(notice)) comm.links().input->AppendLocal(notice);
    comm.ConnectFailed();
}

} // namespace

// ---- Entry points ------------------------------------------------------------

std::string SshKnownHostsPath(const Comm& comm) { return comm.links().files->ProgramPath("config/known_hosts"); }

bool SSHSocketOpen(const Comm& comm) { return SshOf(comm) != nullptr; }

bool ShowSSHLogin(Comm& comm)
{
    comm.links().settings->ClearDialogCancelled();
    std::string user, password;
    const Address addr = WorkOutAddress(comm);
    if (!UiOf(comm)->AskLogin(SshPlace{{}, addr.host, addr.port}, user, password)) {
        comm.links().settings->MarkDialogCancelled();
        return false;
    }
    comm.SetSshLogin(user, password);
    return true;
}

void ConnectSSH(Comm& comm)
{
    // A running SSH connection stays untouched.
    if (SSHSocketOpen(comm)) return;
    // Any other link goes first.
    if (comm.link()) {
        comm.link()->Close();
        comm.AttachLink(nullptr);
    }
    if (comm.connection().TelnetAddr[0].empty()) {
        comm.ShowConnectEntry(true);
        return;
    }
    // The password is never stored: ask for it once per session. While the
    // main window is still loading, the question waits for the event loop.
    if (comm.connection().SSHPassword.empty() && comm.links().shell->LoadRunning() && QCoreApplication::instance()) {
        comm.ShowConnectEntry(false);
        QTimer::singleShot(0, QCoreApplication::instance(), [&comm] {
            if (!comm.ConnectEnabled() && !SSHSocketOpen(comm)) ConnectSSH(comm);
        });
        return;
    }
    if (comm.connection().SSHPassword.empty() && !ShowSSHLogin(comm)) {
        // A cancelled login is a connection not made, and says so.
        const Address addr = WorkOutAddress(comm);
        comm.ShowConnectEntry(true);
        comm.Notice(std::string(kCrLf) + "<The SSH login to " + addr.host + " port " + std::to_string(addr.port) +
                    " was cancelled>" + kCrLf);
        comm.ConnectFailed();
        return;
    }

    comm.SetStatusPanel("SSH 2");
    const Address addr = WorkOutAddress(comm);
    comm.BeginSshSession(addr.host);

    SshLink::Target t;
    t.host = addr.host;
    t.port = addr.port;
    t.termType = comm.connection().TelnetTerminalType;
    // The host lays out whole lines: the line width, not the columns the
    // window happens to show.
    t.cols = std::max(1, comm.links().mem->MaxDisplayWidth());
    t.rows = std::max(1, comm.links().display->ScreenRows());
    t.user = comm.connection().SSHUser;

    if (comm.connection().NetworkType == 2)
        comm.links().input->AppendLocal(std::string("SSH1 is obsolete and not supported: connecting with SSH2.") + kCrLf);

    auto link = std::make_unique<SshLink>(comm, t);
    SshLink* raw = link.get();
    comm.AttachLink(std::move(link));

    const std::string host = Trim(addr.host);
    comm.links().shell->SetTerminalCaption(host.empty() ? "Morvex" : host + " - Morvex");
    comm.ShowConnectEntry(false);
    raw->Start();
}

bool DisconnectSSH(Comm& comm)
{
    if (!SSHSocketOpen(comm)) return false;
    DropSshLink(comm);
    comm.Notice(kDisconnectedNotice);
    return true;
}

void CloseSSH(Comm& comm) { DropSshLink(comm); }

void SshHeartbeat(Comm& comm)
{
    SshLink* ssh = SshOf(comm);
    if (!ssh) return;
    // A resize, a maximised window or a change of line width reaches the
    // host at the next tick.
    ssh->SetTerminalSize(comm.links().mem->MaxDisplayWidth(), comm.links().display->ScreenRows());
    if (!ssh->SSHTunnelClosed) return;
    DropSshLink(comm);
    // After whatever the channel delivered last, on a line of its own (kept
    // by the forms window while it reads the link).
    const std::string notice = std::string(kCrLf) + "<SSH connection closed>" + kCrLf;
    if (!comm.links().forms->LinkClosed(notice)) {
        comm.NoticeAfterNetInput(notice);
    }
    comm.ShowConnectEntry(true);
}

// ---- The link ----------------------------------------------------------------

SshLink::SshLink(Comm& comm, Target target) : comm_(comm), target_(std::move(target)) {}

SshLink::~SshLink()
{
    *alive_ = false;
    Close();
}

void SshLink::Notice(const std::string& text) { comm_.links().input->AppendLocal(Redact(text)); }

std::string SshLink::Redact(std::string text) const
{
    auto hide = [&text](const std::string& secret) {
        if (secret.size() < 3) return;
        for (std::size_t p = text.find(secret); p != std::string::npos; p = text.find(secret, p + 1))
            text.replace(p, secret.size(), "********");
    };
    hide(comm_.connection().SSHPassword);
    for (const std::string& s : secrets_) hide(s);
    return text;
}

void SshLink::LogCallback(int, const char*, const char* buffer, void* userdata)
{
    auto* self = static_cast<SshLink*>(userdata);
    if (!self || !buffer) return;
    self->Notice(std::string(kCrLf) + "SSHDebug: " + buffer + kCrLf);
}

void SshLink::Start()
{
    session_ = ssh_new();
    if (!session_) {
        FailConnect("the SSH session could not be created");
        return;
    }
    const std::string knownHosts = SshKnownHostsPath(comm_);
    QDir().mkpath(QFileInfo(QString::fromStdString(knownHosts)).absolutePath());
    unsigned int port = static_cast<unsigned int>(target_.port);
    bool processConfig = false;
    ssh_options_set(session_, SSH_OPTIONS_HOST, target_.host.c_str());
    ssh_options_set(session_, SSH_OPTIONS_PORT, &port);
    ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    ssh_options_set(session_, SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str());
    ssh_options_set(session_, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.c_str());
    if (!target_.user.empty()) ssh_options_set(session_, SSH_OPTIONS_USER, target_.user.c_str());
    // While the communications trace is on, libssh's protocol log shows as
    // SSHDebug lines; otherwise it stays quiet (our own notices tell the user).
    ssh_set_log_callback(&SshLink::LogCallback);
    ssh_set_log_userdata(this);
    ssh_set_log_level(comm_.links().trace->TraceMode() ? SSH_LOG_PROTOCOL : SSH_LOG_NOLOG);
    ssh_set_blocking(session_, 0);

    connectTimer_ = new QTimer(this);
    connectTimer_->setSingleShot(true);
    connectTimer_->setInterval(kSshConnectTimeoutSeconds * 1000);
    connect(connectTimer_, &QTimer::timeout, this, [this] {
        if (stage_ == Stage::Resolving || stage_ == Stage::Connecting) FailConnect("timed out");
    });
    connectTimer_->start();

    // An address goes straight to libssh. A host name is looked up away from
    // the event loop, and libssh is given the socket connected to it.
    if (QHostAddress numeric; numeric.setAddress(QString::fromStdString(target_.host))) {
        Pump();
        return;
    }
    stage_ = Stage::Resolving;
    QHostInfo::lookupHost(QString::fromStdString(target_.host), this, [this](const QHostInfo& info) {
        if (stage_ != Stage::Resolving) return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            FailConnect(info.errorString().toStdString());
            return;
        }
        addresses_ = info.addresses();
        TryNextAddress();
    });
}

void SshLink::TryNextAddress()
{
    while (!addresses_.isEmpty()) {
        const QHostAddress a = addresses_.takeFirst();
        sockaddr_storage sa{};
        socklen_t len = 0;
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            auto* in = reinterpret_cast<sockaddr_in*>(&sa);
            in->sin_family = AF_INET;
            in->sin_port = htons(static_cast<uint16_t>(target_.port));
            in->sin_addr.s_addr = htonl(a.toIPv4Address());
            len = sizeof(sockaddr_in);
        } else if (a.protocol() == QAbstractSocket::IPv6Protocol) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&sa);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(static_cast<uint16_t>(target_.port));
            const Q_IPV6ADDR v6 = a.toIPv6Address();
            std::memcpy(&in6->sin6_addr, v6.c, 16);
            len = sizeof(sockaddr_in6);
        } else {
            continue;
        }
        const int fd = ::socket(sa.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            lastConnectError_ = std::strerror(errno);
            continue;
        }
        if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), len) == 0) {
            HandOverSocket(fd);
            return;
        }
        if (errno != EINPROGRESS) {
            lastConnectError_ = std::strerror(errno);
            ::close(fd);
            continue;
        }
        pendingFd_ = fd;
        connectNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connect(connectNotifier_, &QSocketNotifier::activated, this, [this] {
            const int fd = pendingFd_;
            connectNotifier_->setEnabled(false);
            connectNotifier_->deleteLater();
            connectNotifier_ = nullptr;
            pendingFd_ = -1;
            int err = 0;
            socklen_t errLen = sizeof err;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen) != 0) err = errno;
            if (err == 0) {
                HandOverSocket(fd);
                return;
            }
            lastConnectError_ = std::strerror(err);
            ::close(fd);
            TryNextAddress();
        });
        return;
    }
    FailConnect(lastConnectError_.empty() ? "no address to connect to" : lastConnectError_);
}

void SshLink::HandOverSocket(int fd)
{
    // From here on libssh owns the socket and closes it.
    ssh_options_set(session_, SSH_OPTIONS_FD, &fd);
    stage_ = Stage::Connecting;
    Pump();
}

void SshLink::Close()
{
    if (stage_ == Stage::Closed && !session_) return;
    stage_ = Stage::Closed;
    if (connectTimer_) connectTimer_->stop();
    if (watchTimer_) watchTimer_->stop();
    if (connectNotifier_) {
        connectNotifier_->setEnabled(false);
        connectNotifier_->deleteLater();
        connectNotifier_ = nullptr;
    }
    if (pendingFd_ >= 0) {
        ::close(pendingFd_);
        pendingFd_ = -1;
    }
    // The notifiers may be the ones whose signal runs now.
    for (QSocketNotifier* n : {readNotifier_, writeNotifier_}) {
        if (!n) continue;
        n->setEnabled(false);
        n->deleteLater();
    }
    readNotifier_ = writeNotifier_ = nullptr;
    fd_ = -1;
    if (channel_) {
        ssh_channel_free(channel_);
        channel_ = nullptr;
    }
    if (session_) {
        if (ssh_is_connected(session_)) ssh_disconnect(session_);
        ssh_free(session_);
        session_ = nullptr;
    }
    if (ssh_get_log_userdata() == this) {
        ssh_set_log_callback(nullptr);
        ssh_set_log_userdata(nullptr);
    }
    out_.clear();
}

void SshLink::SetTerminalSize(int cols, int rows)
{
    cols = std::max(1, cols);
    rows = std::max(1, rows);
    if (cols == target_.cols && rows == target_.rows) return;
    target_.cols = cols;
    target_.rows = rows;
    // Before the shell channel has its terminal, the request for it carries
    // the new size.
    if (stage_ != Stage::Running || !channel_) return;
    if (ssh_channel_change_pty_size(channel_, cols, rows) == SSH_ERROR) {
        PeerClosed();
        return;
    }
    Pump();  // the request goes out when the socket takes it
}

void SshLink::Send(std::string_view bytes)
{
    if (stage_ != Stage::Running) return;
    out_.append(bytes.data(), bytes.size());
    Pump();
}

void SshLink::SetReceivePaused(bool paused)
{
    if (paused == paused_) return;
    paused_ = paused;
    if (!paused_ && stage_ != Stage::Closed) {
        // Data may already wait inside libssh, where no notifier sees it.
        std::weak_ptr<bool> alive = alive_;
        QTimer::singleShot(0, this, [this, alive] {
            if (auto a = alive.lock(); a && *a) Pump();
        });
    }
    UpdateNotifiers();
}

void SshLink::UpdateNotifiers()
{
    // Inside Pump (a modal question may be up) the notifiers stay as they
    // are; Pump sets them when it is done.
    if (inPump_ || stage_ == Stage::Closed || !session_) return;
    const int fd = ssh_get_fd(session_);
    if (fd < 0) return;
    if (fd != fd_) {
        delete readNotifier_;
        delete writeNotifier_;
        fd_ = fd;
        readNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        writeNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connect(readNotifier_, &QSocketNotifier::activated, this, [this] { Pump(); });
        connect(writeNotifier_, &QSocketNotifier::activated, this, [this] { Pump(); });
    }
    const int flags = ssh_get_poll_flags(session_);
    // While running and paused, the host's data stays in the socket, so its
    // own flow control holds the rest back.
    readNotifier_->setEnabled(!(paused_ && stage_ == Stage::Running));
    writeNotifier_->setEnabled((flags & SSH_WRITE_PENDING) != 0);
}

void SshLink::Pump()
{
    if (inPump_) {
        pumpAgain_ = true;
        return;
    }
    const std::shared_ptr<bool> alive = alive_;
    inPump_ = true;
    do {
        pumpAgain_ = false;
        while (*alive && stage_ != Stage::Closed && Step()) {
        }
    } while (*alive && pumpAgain_ && stage_ != Stage::Closed);
    if (!*alive) return;
    inPump_ = false;
    UpdateNotifiers();
}

// One step of the stage in hand. True when the next step can follow at once.
bool SshLink::Step()
{
    const std::shared_ptr<bool> alive = alive_;
    switch (stage_) {
    case Stage::Connecting: {
        const int rc = ssh_connect(session_);
        if (rc == SSH_AGAIN) return false;  // the socket exists now: Pump sets its notifiers
        if (rc != SSH_OK) {
            FailConnect(ssh_get_error(session_));
            return false;
        }
        connectTimer_->stop();
        if (readNotifier_) readNotifier_->setEnabled(false);
        if (writeNotifier_) writeNotifier_->setEnabled(false);
        if (!CheckHostKey()) return false;
        if (!*alive || stage_ == Stage::Closed) return false;
        std::string server = ssh_get_serverbanner(session_) ? ssh_get_serverbanner(session_) : "";
        if (server.rfind("SSH-2.0-", 0) == 0) server.erase(0, 8);
        std::string lines = std::string("Connection started") + kCrLf + "Server: " + server + kCrLf;
        const int version = ssh_get_version(session_);
        if (version == 1) lines += std::string("Version: SSH1") + kCrLf;
        else if (version == 2) lines += std::string("Version: SSH2") + kCrLf;
        Notice(lines);
        stage_ = Stage::Authenticating;
        return true;
    }
    case Stage::Authenticating: {
        const int rc = ssh_userauth_none(session_, nullptr);
        if (const auto settled = AuthSettled(rc)) return *settled;
        const int methods = ssh_userauth_list(session_, nullptr);
        if (methods & SSH_AUTH_METHOD_PASSWORD) stage_ = Stage::Password;
        else if (methods & SSH_AUTH_METHOD_INTERACTIVE) stage_ = Stage::Keyboard;
        else {
            Fail(sshcode::kAccessDenied);
            return false;
        }
        return true;
    }
    case Stage::Password: {
        passwordTried_ = true;
        const int rc = ssh_userauth_password(session_, nullptr, comm_.connection().SSHPassword.c_str());
        if (const auto settled = AuthSettled(rc)) return *settled;
        if (rc == SSH_AUTH_PARTIAL && (ssh_userauth_list(session_, nullptr) & SSH_AUTH_METHOD_INTERACTIVE) &&
            !keyboardTried_) {
            stage_ = Stage::Keyboard;
            return true;
        }
        Notice("Authentication attempt failed. AuthType: " + NoticeNumber(kAuthPassword) + kCrLf);
        Fail(sshcode::kAccessDenied);
        return false;
    }
    case Stage::Keyboard: {
        keyboardTried_ = true;
        const int rc = ssh_userauth_kbdint(session_, nullptr, nullptr);
        if (rc == SSH_AUTH_INFO) return AnswerKeyboardPrompts();
        if (const auto settled = AuthSettled(rc)) return *settled;
        Notice("Authentication attempt failed. AuthType: " + NoticeNumber(kAuthKeyboard) + kCrLf);
        Fail(sshcode::kAccessDenied);
        return false;
    }
    case Stage::OpenChannel:
        return ChannelStep(ssh_channel_open_session(channel_), Stage::RequestPty);
    case Stage::RequestPty:
        return ChannelStep(
            ssh_channel_request_pty_size(channel_, target_.termType.c_str(), target_.cols, target_.rows),
            Stage::RequestShell);
    case Stage::RequestShell:
        return ChannelStep(ssh_channel_request_shell(channel_), Stage::Running);
    case Stage::Running:
        FlushOutput();
        // Output libssh still holds goes when the socket takes it.
        if (stage_ == Stage::Running && (ssh_get_poll_flags(session_) & SSH_WRITE_PENDING))
            ssh_blocking_flush(session_, 0);
        if (stage_ == Stage::Running && !paused_) ReadChannel();
        return false;
    case Stage::Resolving:
    case Stage::Closed:
        return false;
    }
    return false;
}

void SshLink::AfterAuthenticated()
{
    Notice(std::string(kCrLf) + "Authentication succeeded." + kCrLf);
    channel_ = ssh_channel_new(session_);
    if (!channel_) {
        FailTunnel();
        return;
    }
    stage_ = Stage::OpenChannel;
}

bool SshLink::AnswerKeyboardPrompts()
{
    const std::shared_ptr<bool> alive = alive_;
    const int n = ssh_userauth_kbdint_getnprompts(session_);
    const char* instr = ssh_userauth_kbdint_getinstruction(session_);
    const std::string instruction = instr ? instr : "";
    // The prompts are modal: nothing else drives the session meanwhile.
    if (readNotifier_) readNotifier_->setEnabled(false);
    if (writeNotifier_) writeNotifier_->setEnabled(false);
    std::vector<std::string> answers;
    for (int i = 0; i < n; ++i) {
        char echo = 0;
        const char* p = ssh_userauth_kbdint_getprompt(session_, static_cast<unsigned int>(i), &echo);
        // The prompt's text lives in the session, which goes with the link.
        const std::string prompt = p ? p : "";
        std::string answer;
        WatchSocket(true);
        const bool answered =
            UiOf(comm_)->AskKeyboardPrompt(SshPlace{target_.user, target_.host, target_.port}, instruction,
                                           prompt, echo != 0, answer);
        if (!*alive || stage_ == Stage::Closed) return false;
        WatchSocket(false);
        if (!answered) answer.clear();
        answers.push_back(answer);
    }
    for (int i = 0; i < n; ++i) {
        ssh_userauth_kbdint_setanswer(session_, static_cast<unsigned int>(i), answers[i].c_str());
        if (!answers[i].empty()) secrets_.push_back(answers[i]);
    }
    return true;
}

bool SshLink::CheckHostKey()
{
    const std::shared_ptr<bool> alive = alive_;
    const ssh_known_hosts_e state = ssh_session_is_known_server(session_);
    if (state == SSH_KNOWN_HOSTS_OK) return true;

    ssh_key key = nullptr;
    std::string fingerprint, keyType;
    if (ssh_get_server_publickey(session_, &key) == SSH_OK && key) {
        unsigned char* hash = nullptr;
        size_t hlen = 0;
        if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &hlen) == 0) {
            char* fp = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hlen);
            if (fp) {
                fingerprint = fp;
                ssh_string_free_char(fp);
            }
            ssh_clean_pubkey_hash(&hash);
        }
        const char* type = ssh_key_type_to_char(ssh_key_type(key));
        keyType = type ? type : "";
        ssh_key_free(key);
    }
    const std::string where = target_.host + " port " + std::to_string(target_.port);

    if (state == SSH_KNOWN_HOSTS_CHANGED || state == SSH_KNOWN_HOSTS_OTHER) {
        Notice(std::string(kCrLf) + "<The host key of " + where + " has changed (" + keyType + " " + fingerprint +
               "); connection refused>" + kCrLf);
        Fail(sshcode::kHostKeyRefused);
        return false;
    }
    if (state == SSH_KNOWN_HOSTS_ERROR || fingerprint.empty()) {
        Notice(std::string(kCrLf) + "<The host key of " + where + " could not be checked: " +
               ssh_get_error(session_) + ">" + kCrLf);
        Fail(sshcode::kHostKeyRefused);
        return false;
    }
    // Unknown (or no file yet): only the user's consent records it. The
    // question lets events run, and the link may be gone when it returns:
    // it is handed copies, never the link's own members.
    WatchSocket(true);
    const std::string host = target_.host;
    const int port = target_.port;
    const bool accepted = UiOf(comm_)->AskUnknownHostKey(host, port, keyType, fingerprint);
    if (!*alive || stage_ == Stage::Closed) return false;
    WatchSocket(false);
    if (!accepted) {
        Notice(std::string(kCrLf) + "<The host key of " + where + " was not accepted>" + kCrLf);
        Fail(sshcode::kHostKeyRefused);
        return false;
    }
    if (ssh_session_update_known_hosts(session_) != SSH_OK) {
        Notice(std::string(kCrLf) + "<The host key could not be recorded: " + ssh_get_error(session_) + ">" + kCrLf);
    }
    return true;
}

void SshLink::FlushOutput()
{
    while (!out_.empty() && channel_) {
        const uint32_t window = ssh_channel_window_size(channel_);
        if (window == 0) return;
        const uint32_t n = static_cast<uint32_t>(std::min<std::size_t>(out_.size(), window));
        const int rc = ssh_channel_write(channel_, out_.data(), n);
        if (rc == SSH_ERROR) {
            PeerClosed();
            return;
        }
        if (rc <= 0) return;
        out_.erase(0, static_cast<std::size_t>(rc));
    }
    // Sent whole: a long transmission does not keep its storage.
    if (out_.empty() && out_.capacity() > kKeptOutput) std::string().swap(out_);
}

void SshLink::ReadChannel()
{
    char buf[16384];
    // A read that finds its stream empty takes in the packets waiting on the
    // socket, for either stream. The standard output is read last, so its
    // data that the error stream's read took in is not left inside libssh,
    // where no notifier sees it and the host, its window full, sends no more.
    // A delivery that fills the receive side pauses the link: the rest stays
    // with libssh, whose channel window then holds the host back, until the
    // resume pumps again.
    while (!paused_) {
        int n = ssh_channel_read_nonblocking(channel_, buf, sizeof buf, 1);
        if (n > 0) {
            comm_.ReceiveFromLink(std::string_view(buf, static_cast<std::size_t>(n)));
            continue;
        }
        n = ssh_channel_read_nonblocking(channel_, buf, sizeof buf, 0);
        if (n > 0) {
            comm_.ReceiveFromLink(std::string_view(buf, static_cast<std::size_t>(n)));
            continue;
        }
        break;
    }
    // While paused, data may still wait inside libssh: the end is noticed
    // once it has been read.
    if (paused_) return;
    if (ssh_channel_is_eof(channel_) || ssh_channel_is_closed(channel_) || !ssh_is_connected(session_)) PeerClosed();
}

void SshLink::WatchSocket(bool on)
{
    if (!on) {
        if (watchTimer_) watchTimer_->stop();
        return;
    }
    if (!watchTimer_) {
        watchTimer_ = new QTimer(this);
        watchTimer_->setInterval(kWatchIntervalMs);
        connect(watchTimer_, &QTimer::timeout, this, [this] {
            if (stage_ == Stage::Closed || !session_) {
                watchTimer_->stop();
                return;
            }
            // Only the end of the stream is looked for: what the server sent
            // stays for libssh once the question is answered.
            pollfd p{};
            p.fd = ssh_get_fd(session_);
            p.events = POLLRDHUP;
            if (p.fd < 0 || ::poll(&p, 1, 0) <= 0) return;
            if (!(p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))) return;
            watchTimer_->stop();
            Fail(sshcode::kProtocol);
        });
    }
    watchTimer_->start();
}

void SshLink::PeerClosed()
{
    if (SSHTunnelClosed) return;
    SSHTunnelClosed = true;
    // Nothing more to read; the heartbeat closes the link, after a receive
    // poll that takes what came before the end and wakes it.
    if (readNotifier_) readNotifier_->setEnabled(false);
    if (writeNotifier_) writeNotifier_->setEnabled(false);
    if (HostStream* host = comm_.links().host) host->LinkDataArrived();
}

void SshLink::Fail(int code)
{
    std::string text;
    if (code == sshcode::kVersionRefused) text = std::string(kCrLf) + "This host does not support the SSH1 protocol." + kCrLf;
    else if (code == sshcode::kAccessDenied)
        text = std::string(kCrLf) + "Access denied. Incorrect user/password information." + kCrLf;
    else text = std::string(kCrLf) + "SSH Error: " + NoticeNumber(code) + kCrLf;
    // A refused login forgets the password, so the next Connect asks again.
    if (code == sshcode::kAccessDenied) comm_.ForgetSshPassword();
    stage_ = Stage::Closed;
    // The disconnect notice and the error.
    EndSshLink(comm_, kDisconnectedNotice + text);
}

std::optional<bool> SshLink::AuthSettled(int rc)
{
    if (rc == SSH_AUTH_AGAIN) return false;
    if (rc == SSH_AUTH_SUCCESS) {
        AfterAuthenticated();
        return true;
    }
    if (rc == SSH_AUTH_ERROR) {
        Fail(sshcode::kProtocol);
        return false;
    }
    return std::nullopt;
}

bool SshLink::ChannelStep(int rc, Stage next)
{
    if (rc == SSH_AGAIN) return false;
    if (rc != SSH_OK) {
        FailTunnel();
        return false;
    }
    stage_ = next;
    return true;
}

void SshLink::FailTunnel()
{
    const std::string text = "Tunnel error: " + NoticeNumber(sshcode::kChannel) + kCrLf;
    stage_ = Stage::Closed;
    EndSshLink(comm_, kDisconnectedNotice + text);
}

void SshLink::FailConnect(const std::string& why)
{
    Comm& comm = comm_;
    const std::string text = "<connection error: " + why + ">" + kCrLf;
    stage_ = Stage::Closed;
    DropSshLink(comm);
    comm.ShowConnectEntry(true);
    comm.links().input->AppendLocal(text);
    comm.ConnectFailed();
}

} // namespace mv
