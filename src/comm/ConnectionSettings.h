#pragma once
// The stored connection settings: which link the terminal uses and how.
// Filled by the connection dialogs and the settings file; read by the
// connection code and the transmit routine. The state of an open link is
// kept elsewhere and never stored.

#include <array>
#include <string>

namespace mv {

// Phone-book entry that stands for a serial line straight to the host.
inline constexpr const char* kDirectConnectEntry = "no modem/direct connect to host";

// The host of host-list entry 0 when nothing else is stored. A build may
// supply its own with -DMORVEX_DEFAULT_HOST="...".
#ifdef MORVEX_DEFAULT_HOST
inline constexpr const char* kDefaultHostAddress = MORVEX_DEFAULT_HOST;
#else
inline constexpr const char* kDefaultHostAddress = "localhost";
#endif

struct ConnectionSettings {
    static constexpr int kHostCount = 30;
    static constexpr int kPhoneCount = 10;

    int ConnectType = 1;       // 0 serial port (with or without modem), 1 network
    int NetworkType = 1;       // 0 Telnet (standard), 1 Telnet (advanced), 2 SSH1, 3 SSH2
    std::array<std::string, kHostCount> TelnetAddr;   // host list; entry 0 is connected
    int TelnetPort = 23;       // port when an entry gives none
    std::string TelnetTerminalType = "hp";
    int NSVTPort = 1570;       // only stored and saved
    std::array<std::string, kPhoneCount> PhoneNumbers; // phone book; entry 0 is dialled
    std::string DialPrefix;
    std::string CommPort = "Com 1";
    std::string BaudRate = "19200";
    std::string Parity = "None";
    std::string DataBits = "8";
    std::string StopBits = "1";
    std::string HandShakeProtocol = "Xon/Xoff";
    bool EchoMode = false;
    bool RespondToEnqFlag = true;
    std::string SSHUser;
    // Kept in memory for the session only; never written to any file.
    std::string SSHPassword;

    ConnectionSettings() { SetDefaults(); }

    // The defaults that start-up gives before the settings file is read.
    // SSHUser and SSHPassword are left as they are (a hard reset keeps them
    // until the file is read again).
    void SetDefaults();
};

} // namespace mv
