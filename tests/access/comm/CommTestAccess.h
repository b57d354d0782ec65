#pragma once
// Direct access to the connection's settings and link state for test and
// benchmark fixtures that arrange a state in one step (a connected Telnet
// session, network input as a link would leave it, settings as a file would
// give them). The program itself changes them only through Comm's
// operations.

#include "comm/Comm.h"
#include "platform/FixtureAccess.h"

namespace mv {

struct CommTestAccess : FixtureAccess<Comm> {
    ConnectionSettings& connection = owner.connection_;
    std::string& NetInBuf = owner.netInBuf_;
    bool& TelnetFreshConnect = owner.telnetFreshConnect_;
    bool& ServerEchoes = owner.serverEchoes_;
    int& ConnectTimeoutMs = owner.connectTimeoutMs_;
    bool& ConvertOnTransmit = owner.convertOnTransmit_;
    bool& RemoteFlowControl = owner.remoteFlowControl_;
    std::string& RemoteHost = owner.remoteHost_;
    bool& TelnetConnected = owner.telnetConnected_;
    bool& DontEchoSent = owner.dontEchoSent_;
    bool& LocalEchoSuppressed = owner.localEchoSuppressed_;
};

inline CommTestAccess RawComm(Comm& c) { return FixtureView<CommTestAccess>(c); }

} // namespace mv
