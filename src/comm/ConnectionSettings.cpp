/*
 * Puts the connection settings back to their start-up values, both for a new object and for one
 * already in use.
 */
#include "comm/ConnectionSettings.h"

namespace mv {

void ConnectionSettings::SetDefaults()
{
    ConnectType = 1;
    NetworkType = 1;
    // Clears the later entries too, which a reset would otherwise keep.
    TelnetAddr.fill(std::string());
    TelnetAddr[0] = kDefaultHostAddress;
    TelnetPort = 23;
    TelnetTerminalType = "hp";
    NSVTPort = 1570;
    PhoneNumbers.fill(std::string());
    PhoneNumbers[0] = kDirectConnectEntry;
    DialPrefix.clear();
    CommPort = "Com 1";
    BaudRate = "19200";
    Parity = "None";
    DataBits = "8";
    StopBits = "1";
    HandShakeProtocol = "Xon/Xoff";
    EchoMode = false;
    RespondToEnqFlag = true;
}

} // namespace mv
