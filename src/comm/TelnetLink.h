#pragma once
// A Telnet session over a TCP socket. The Telnet protocol layer runs in proxy
// mode: it answers nothing by itself, so every option request and command of
// the server reaches the connection code, which answers by its own policy.

#include "comm/Transport.h"

#include <functional>
#include <string>
#include <string_view>

namespace mv {

class TelnetSession;

class TelnetLink : public Transport {
public:
    // What the session reports; each is optional.
    struct Events {
        // The outcome of the connection attempt: 0 connected, else a failure
        // with its description.
        std::function<void(int status, const std::string& description)> connected;
        std::function<void(std::string_view bytes)> data;     // received text
        std::function<void()> disconnected;                   // the server or the network ended it
        std::function<void(int code)> command;                // IAC <code>
        std::function<void(int option)> will, wont, doo, dont;
        // A subnegotiation as IAC SB option ... IAC SE.
        std::function<void(const std::string& text)> sub;
    };

    // A connection attempt gives up after this many milliseconds.
    static constexpr int kConnectTimeoutMs = 15000;

    explicit TelnetLink(Events events = Events{});
    ~TelnetLink() override;
    void SetEvents(Events events);

    // Starts the connection; the outcome arrives through Events::connected.
    void Connect(const std::string& host, int port, int timeoutMs = kConnectTimeoutMs);
    // Starts the connection ahead of its use: the attempt goes on, but its
    // outcome, the server's data and its close wait (the data in the
    // socket) until Release.
    void ConnectHeld(const std::string& host, int port, int timeoutMs = kConnectTimeoutMs);
    // Ends the wait of ConnectHeld: what waited is reported from the event
    // loop, as a connection started now would report it, and an attempt
    // still under way gives up timeoutMs from now.
    void Release(int timeoutMs = kConnectTimeoutMs);

    bool IsOpen() const override;
    bool IsTelnet() const override { return true; }
    void Send(std::string_view bytes) override;   // IAC in the data goes as IAC IAC
    void SetReceivePaused(bool paused) override;
    void Close() override;                        // no Events::disconnected follows
    void SendOption(int command, int option) override;
    void SendCommand(int code) override;
    // IAC SB option data IAC SE.
    void SendSubnegotiation(int option, const std::string& data);

private:
    TelnetSession* session_;
};

// A description of the network layer for the connection notice.
std::string NetworkStackInfo();

} // namespace mv
