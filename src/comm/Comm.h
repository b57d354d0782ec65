#pragma once
// Connections and transmission.

#include "comm/ConnectionSettings.h"
#include "comm/Transport.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace mv {

class App;

class Comm {
public:
    explicit Comm(App& app) : app_(app) {}

    ConnectionSettings connection;  // the stored connection settings (settings file keys 1-8, 15-24, 35-70, 83-84)

    // ---- The link ------------------------------------------------------------
    std::unique_ptr<Transport> link;  // the open connection, none when null
    // Opens the link of the current settings (installed by the connection
    // code; tests and tools install their own). Null: Connect opens nothing.
    std::function<std::unique_ptr<Transport>()> openLink;
    bool LinkOpen() const { return link && link->IsOpen(); }
    bool SerialLink() const { return link && link->IsSerial(); }

    // Sets remote mode and opens the connection of the current settings,
    // closing what is open first.
    void Connect_Click();
    void Disconnect_Click();
    // Sends a break to the host (least form in SendBreak_least.cpp).
    void SendBreak_Click();

    // ---- Receiving -------------------------------------------------------------
    std::string NetInBuf;          // network input waiting for the receive poll
    // The data event of a network link: appends the received bytes.
    void ReceiveFromLink(std::string_view bytes) { NetInBuf.append(bytes.data(), bytes.size()); }

    // ---- Transmitting ----------------------------------------------------------
    // The only way to the host. Sends nothing in local mode or without a link.
    void xmitchar(const std::string& Text, bool AllowAutoLF);
    bool RemoteMode = true;        // online
    bool AutoLF = false;           // CR goes out as CR NUL LF (where allowed)
    bool ConvertOnTransmit = true; // convert to Roman-8 for a "Roman8" host
    bool RemoteFlowControl = false;  // the Telnet remote-flow-control option was agreed
    std::string XmitString;        // the text being sent, after conversion and auto line feeds
    std::string RemoteHost;        // the host last given to the Telnet link (kept across hard resets)

    // ---- Local echo of transmitted text (Telnet) --------------------------------
    bool TelnetConnected = false;      // the open link is a connected Telnet session
    bool DontEchoSent = false;         // the terminal sent DONT ECHO and echoes locally
    bool LocalEchoSuppressed = false;  // the host asked for no local echo
    // Text the program transmits is also shown locally.
    bool LocalEchoRule() const { return TelnetConnected && DontEchoSent && !LocalEchoSuppressed; }

private:
    App& app_;
};

} // namespace mv
