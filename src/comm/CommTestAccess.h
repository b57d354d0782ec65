#pragma once
// Direct access to the connection's settings and link state for test and
// benchmark fixtures that arrange a state in one step (a connected Telnet
// session, network input as a link would leave it, settings as a file would
// give them). The program itself changes them only through Comm's
// operations.

#include "comm/Comm.h"

namespace mv {

struct CommTestAccess {
    explicit CommTestAccess(Comm& c)
        : connection(c.connection_), NetInBuf(c.netInBuf_), TelnetFreshConnect(c.telnetFreshConnect_),
          ServerEchoes(c.serverEchoes_), ConnectTimeoutMs(c.connectTimeoutMs_), ConvertOnTransmit(c.convertOnTransmit_),
          RemoteFlowControl(c.remoteFlowControl_), RemoteHost(c.remoteHost_), TelnetConnected(c.telnetConnected_),
          DontEchoSent(c.dontEchoSent_), LocalEchoSuppressed(c.localEchoSuppressed_)
    {
    }
    ConnectionSettings& connection;
    std::string& NetInBuf;
    bool& TelnetFreshConnect;
    bool& ServerEchoes;
    int& ConnectTimeoutMs;
    bool& ConvertOnTransmit;
    bool& RemoteFlowControl;
    std::string& RemoteHost;
    bool& TelnetConnected;
    bool& DontEchoSent;
    bool& LocalEchoSuppressed;
};

inline CommTestAccess RawComm(Comm& c) { return CommTestAccess(c); }

} // namespace mv
