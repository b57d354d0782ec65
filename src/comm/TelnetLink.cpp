#include "comm/TelnetLink.h"

#include <QAbstractSocket>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <QtGlobal>

#include <libtelnet.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace mv {

// The socket and the protocol state. It outlives its TelnetLink until the
// event loop is free again, so that a link dropped from inside one of its
// own reports never frees what is still on the stack.
class TelnetSession : public QObject {
public:
    explicit TelnetSession(TelnetLink::Events events) : events_(std::move(events))
    {
        telnet_ = telnet_init(nullptr, &TelnetSession::Handler, TELNET_FLAG_PROXY, this);
        // The socket holds at most this much that nobody has read: while the
        // link is paused the rest stays with the system, whose flow control
        // then holds the host back.
        socket_.setReadBufferSize(kReadChunk);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { TimedOut(); });
        connect(&socket_, &QTcpSocket::connected, this, [this] { Connected(); });
        connect(&socket_, &QTcpSocket::readyRead, this, [this] { ReadSocket(); });
        ack_.setSingleShot(true);
        ack_.setInterval(0);
        connect(&ack_, &QTimer::timeout, this, [this] { AcknowledgeAtOnce(); });
        connect(&socket_, &QTcpSocket::disconnected, this, [this] { Disconnected(); });
        connect(&socket_, &QAbstractSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError e) { Failed(e); });
    }
    ~TelnetSession() override
    {
        if (telnet_) telnet_free(telnet_);
    }

    void SetEvents(TelnetLink::Events events) { events_ = std::move(events); }

    void Connect(const std::string& host, int port, int timeoutMs, bool held)
    {
        reported_ = false;
        connected_ = false;
        held_ = held;
        if (port < 1 || port > 65535) {
            QTimer::singleShot(0, this, [this] {
                if (!detached_) Report(10049, "The port number is not valid");
            });
            return;
        }
        timer_.start(timeoutMs);
        socket_.connectToHost(QString::fromLocal8Bit(host.c_str()), static_cast<quint16>(port));
    }

    // The link is gone: nothing more is reported, the socket closes.
    void Detach()
    {
        detached_ = true;
        events_ = TelnetLink::Events{};
        timer_.stop();
        socket_.blockSignals(true);
        socket_.abort();
        connected_ = false;
    }

    // Open once the connection has been reported: a held one, or one whose
    // report waits for the event loop, takes nothing yet.
    bool IsOpen() const { return connected_ && !detached_ && !held_ && !heldReport_; }

    // What waited while the session was held follows from the event loop,
    // in the order it happened: the attempt's outcome, the data, the close.
    void Release(int timeoutMs)
    {
        if (!held_ || detached_) return;
        held_ = false;
        // An attempt still under way has its whole time from now.
        if (timer_.isActive()) timer_.start(timeoutMs);
        QTimer::singleShot(0, this, [this] { DeliverHeld(); });
    }

    void Send(std::string_view bytes)
    {
        if (IsOpen()) telnet_send(telnet_, bytes.data(), bytes.size());
    }
    void Option(int command, int option)
    {
        if (IsOpen())
            telnet_negotiate(telnet_, static_cast<unsigned char>(command), static_cast<unsigned char>(option));
    }
    void Command(int code)
    {
        if (IsOpen()) telnet_iac(telnet_, static_cast<unsigned char>(code));
    }
    void Sub(int option, const std::string& data)
    {
        if (IsOpen()) telnet_subnegotiation(telnet_, static_cast<unsigned char>(option), data.data(), data.size());
    }
    void SetPaused(bool paused)
    {
        if (paused == paused_) return;
        paused_ = paused;
        if (!paused_) QTimer::singleShot(0, this, [this] { ReadSocket(); });
    }

private:
    void Connected()
    {
        timer_.stop();
        connected_ = true;
        socket_.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // A server sends the IAC of its data mark (IAC DM) as urgent data.
        // Taken out of band, that byte would be missing from the stream and
        // the DM shown as text; inline, the protocol layer reads the whole
        // command. Qt's socket engine asks for this as well, but does not
        // promise it anywhere, so the link asks for itself.
        if (const qintptr fd = socket_.socketDescriptor(); fd >= 0) {
            const int on = 1;
            ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
        }
        AcknowledgeAtOnce();
        Report(0, std::string());
        // What the server sent on connecting (its option requests) is read
        // now rather than at the event loop's next look at the socket: the
        // window's first paint would otherwise hold the answers back. The
        // look does not wait.
        if (!detached_ && !held_ && !heldReport_ && socket_.bytesAvailable() == 0 && Ready(POLLIN))
            socket_.waitForReadyRead(kReadyMs);
        if (!detached_ && socket_.bytesAvailable() > 0) ReadSocket();
    }

    void Report(int status, const std::string& description)
    {
        if (reported_) return;
        reported_ = true;
        if (held_) {
            heldReport_ = true;
            heldStatus_ = status;
            heldDescription_ = description;
            return;
        }
        Deliver(status, description);
    }

    void Deliver(int status, const std::string& description)
    {
        // A copy: the report may end the link, and with it these events.
        const auto report = events_.connected;
        if (report) report(status, description);
    }

    void Failed(QAbstractSocket::SocketError e)
    {
        if (detached_) return;
        if (!connected_) {
            timer_.stop();
            const std::string text = socket_.errorString().toStdString();
            Report(e == QAbstractSocket::ConnectionRefusedError ? 10061 : 10000 + static_cast<int>(e) + 1, text);
            socket_.blockSignals(true);
            socket_.abort();
            socket_.blockSignals(false);
        }
        // An error on an open connection ends in disconnected().
    }

    void TimedOut()
    {
        if (detached_ || connected_) return;
        socket_.blockSignals(true);
        socket_.abort();
        socket_.blockSignals(false);
        Report(10060, "Connection timed out");
    }

    void Disconnected()
    {
        if (detached_ || !connected_) return;
        // Held, or released with its report still to come: the close follows that.
        if (held_ || heldReport_) {
            heldClose_ = true;
            return;
        }
        // What arrived before the close is still delivered.
        paused_ = false;
        ReadSocket();
        if (detached_ || !connected_) return;
        connected_ = false;
        const auto report = events_.disconnected;
        if (report) report();
    }

    void DeliverHeld()
    {
        if (detached_ || held_) return;
        // A connection begun well before its release is up by now: it is
        // taken at once (the look does not wait), and what the server sent
        // with it is read with it.
        if (!reported_ && socket_.state() == QAbstractSocket::ConnectingState && Ready(POLLOUT))
            socket_.waitForConnected(kReadyMs);
        if (detached_) return;
        if (heldReport_) {
            heldReport_ = false;
            Deliver(heldStatus_, heldDescription_);
        }
        if (detached_ || !connected_) return;
        ReadSocket();
        if (heldClose_) {
            heldClose_ = false;
            Disconnected();
        }
    }

    void ReadSocket()
    {
        // One reading at a time: the loop below goes on while anything is
        // there, and a call from inside a report would overwrite the reading
        // that is being handed over.
        if (detached_ || paused_ || held_ || heldReport_ || reading_) return;
        struct Reading {
            bool& on;
            explicit Reading(bool& flag) : on(flag) { on = true; }
            ~Reading() { on = false; }
        } reading(reading_);
        qint64 taken = 0;
        while (!detached_ && !paused_ && socket_.bytesAvailable() > 0) {
            readBuffer_.resize(kReadChunk);
            const qint64 n = socket_.read(readBuffer_.data(), kReadChunk);
            if (n <= 0) break;
            taken += n;
            Receive(readBuffer_.data(), static_cast<std::size_t>(n));
        }
        // Once what was read has been taken: an echo is drawn before its
        // acknowledgement goes.
        if (taken > 0 && taken < kInteractiveRead && !ack_.isActive()) ack_.start();
    }

    // Text with no IAC in it, read while the protocol stands between
    // commands, is all data: it goes to the terminal as it came, without
    // the protocol's walk over every byte. Anything else goes through the
    // protocol. It stands between commands again once a reading's data ran
    // to the reading's end (then its last byte was data, not a command's,
    // and it was not inflated elsewhere).
    void Receive(const char* bytes, std::size_t size)
    {
        if (betweenCommands_ && std::memchr(bytes, kIac, size) == nullptr) {
            if (auto data = events_.data) data(std::string_view(bytes, size));
            return;
        }
        dataEnd_ = nullptr;
        telnet_recv(telnet_, bytes, size);
        betweenCommands_ = dataEnd_ == bytes + size;
    }
    static constexpr unsigned char kIac = 255;

    // Out now, not when the event loop next looks at the socket: a typed key
    // reaches the host before anything is repainted. With nothing buffered
    // before them the bytes go straight to the system; what it cannot take
    // yet (and all while something waits in the socket's buffer, so that the
    // order holds) is buffered by the socket, which reports a failure.
    void Write(const char* data, std::size_t size)
    {
        const qintptr fd = socket_.socketDescriptor();
        std::size_t sent = 0;
        if (fd >= 0 && socket_.bytesToWrite() == 0) {
            while (sent < size) {
                const ssize_t n = ::send(static_cast<int>(fd), data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) sent += static_cast<std::size_t>(n);
                else if (n < 0 && errno == EINTR) continue;
                else break;
            }
        }
        if (sent == size) return;
        socket_.write(data + sent, static_cast<qint64>(size - sent));
        socket_.flush();
    }

    // What a host sends in small pieces (a negotiation, a prompt, an echo)
    // is acknowledged as soon as the turn that takes it has run, not up to
    // 40 ms later: a server that holds its next small piece until the last
    // one is acknowledged (Nagle) would otherwise wait that long for it, and
    // the prompt with it. The system keeps the setting only for a while, so
    // it is made again after each small read; bulk text keeps the delayed
    // acknowledgements.
    void AcknowledgeAtOnce()
    {
        const qintptr fd = socket_.socketDescriptor();
        if (fd < 0) return;
        const int on = 1;
        ::setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }
    static constexpr qint64 kInteractiveRead = 4096;

    // Whether the socket is readable (POLLIN) or its connection attempt has
    // ended (POLLOUT) this moment: the socket's own waits are called only
    // then, and so return at once (with a time of 0 a wait would take the
    // attempt for timed out and end it).
    bool Ready(short events) const
    {
        const qintptr fd = socket_.socketDescriptor();
        if (fd < 0) return false;
        pollfd p{static_cast<int>(fd), events, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & (events | POLLERR | POLLHUP)) != 0;
    }
    static constexpr int kReadyMs = 1000;

    static void Handler(telnet_t*, telnet_event_t* ev, void* user)
    {
        auto* self = static_cast<TelnetSession*>(user);
        if (ev->type == TELNET_EV_DATA) self->dataEnd_ = ev->data.buffer + ev->data.size;
        if (self->detached_ && ev->type != TELNET_EV_SEND) return;
        // Each report is called through a copy of its own function: a report
        // may end the link, and with it these events.
        const TelnetLink::Events& e = self->events_;
        switch (ev->type) {
        case TELNET_EV_SEND:
            if (!self->detached_ && self->socket_.state() == QAbstractSocket::ConnectedState)
                self->Write(ev->data.buffer, ev->data.size);
            break;
        case TELNET_EV_DATA:
            if (auto data = e.data) data(std::string_view(ev->data.buffer, ev->data.size));
            break;
        case TELNET_EV_IAC:
            if (auto command = e.command) command(ev->iac.cmd);
            break;
        case TELNET_EV_WILL:
        case TELNET_EV_WONT:
        case TELNET_EV_DO:
        case TELNET_EV_DONT: {
            // The server's request or answer for one option.
            auto negotiated = ev->type == TELNET_EV_WILL   ? e.will
                              : ev->type == TELNET_EV_WONT ? e.wont
                              : ev->type == TELNET_EV_DO   ? e.doo
                                                           : e.dont;
            if (negotiated) negotiated(ev->neg.telopt);
            break;
        }
        case TELNET_EV_SUBNEGOTIATION:
            if (auto sub = e.sub) {
                std::string text("\xff\xfa", 2);
                text += static_cast<char>(ev->sub.telopt);
                text.append(ev->sub.buffer, ev->sub.size);
                text += std::string("\xff\xf0", 2);
                sub(text);
            }
            break;
        default:
            break;
        }
    }

    static constexpr qint64 kReadChunk = 65536;
    TelnetLink::Events events_;
    telnet_t* telnet_ = nullptr;
    // Whether the protocol stands between commands (see Receive), and where
    // the last data it handed over ended.
    bool betweenCommands_ = true;
    const char* dataEnd_ = nullptr;
    std::string readBuffer_;  // one reading, its storage kept
    bool reading_ = false;
    QTcpSocket socket_;
    QTimer timer_;
    QTimer ack_;  // the acknowledgement of a small read, after the turn that takes it
    bool connected_ = false;
    bool reported_ = false;
    bool detached_ = false;
    bool paused_ = false;
    // Held: connecting, but nothing is reported or read until Release.
    bool held_ = false;
    bool heldReport_ = false;
    int heldStatus_ = 0;
    std::string heldDescription_;
    bool heldClose_ = false;
};

TelnetLink::TelnetLink(Events events) : session_(new TelnetSession(std::move(events))) {}
void TelnetLink::SetEvents(Events events) { session_->SetEvents(std::move(events)); }

TelnetLink::~TelnetLink()
{
    session_->Detach();
    session_->deleteLater();
}

void TelnetLink::Connect(const std::string& host, int port, int timeoutMs)
{
    session_->Connect(host, port, timeoutMs, false);
}
void TelnetLink::ConnectHeld(const std::string& host, int port, int timeoutMs)
{
    session_->Connect(host, port, timeoutMs, true);
}
void TelnetLink::Release(int timeoutMs) { session_->Release(timeoutMs); }
bool TelnetLink::IsOpen() const { return session_->IsOpen(); }
void TelnetLink::Send(std::string_view bytes) { session_->Send(bytes); }
void TelnetLink::SetReceivePaused(bool paused) { session_->SetPaused(paused); }
void TelnetLink::Close() { session_->Detach(); }
void TelnetLink::SendOption(int command, int option) { session_->Option(command, option); }
void TelnetLink::SendCommand(int code) { session_->Command(code); }
void TelnetLink::SendSubnegotiation(int option, const std::string& data) { session_->Sub(option, data); }

std::string NetworkStackInfo()
{
    return std::string("TCP/IP, Qt ") + qVersion();
}

} // namespace mv
