#pragma once
// A fresh application object over a fresh program folder, for one test case.
// Its connection opens nothing (comm.SetLinkOpener) unless the test clears that.

#include "shell/App.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

namespace mvtest {

class TestApp {
public:
    explicit TestApp(int memoryRows = 15000);

    mv::App& operator*() { return *app; }
    mv::App* operator->() { return app.get(); }

    // The program folder ($MORVEX_HOME) of this case.
    std::string home() const { return dir.path().toStdString(); }

    QTemporaryDir dir;
    std::unique_ptr<mv::App> app;
};

// Carries out the repaint the operations so far asked for, as the program
// does at the end of a poll pass, a heartbeat tick or the window's events:
// for checks of the picture right after an operation.
inline void SettleRepaint(mv::App& app) { app.render.CarryOutRepaint(); }

// Reads a whole file as bytes ("" when it does not exist).
std::string ReadFileBytes(const std::string& path);
// Writes bytes to a file, replacing it.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Connects the program over Telnet to a peer on 127.0.0.1 at port (the
// network type as the settings name it); the connection completes in the
// event loop.
void ConnectTelnetLoopback(mv::App& app, int port, int networkType);
// The program's connection as the peer listening on it takes it, once the
// event loop has made it (null after ms without one).
QTcpSocket* AcceptLoopbackPeer(QTcpServer& peer, int ms);

// A state the program must never reach (Platform::ReportFault) fails the
// test that reached it; the tests' main points the fault sink here.
void FailOnProgramFaults();
// While one lives, the faults reported are kept in it (for a test that
// brings one about on purpose); afterwards they fail the test again.
class ProgramFaults {
public:
    ProgramFaults();
    ~ProgramFaults();
    ProgramFaults(const ProgramFaults&) = delete;
    ProgramFaults& operator=(const ProgramFaults&) = delete;
    std::vector<std::string> reported;
};

// The program online over a recording link, a network link with no Telnet
// option traffic.
mv::RecordingTransport* AttachRecordingLink(mv::App& app);

// The same, with the host's bytes in Latin-1 and the program folders made.
mv::RecordingTransport* GoOnlineOverRecordingLink(mv::App& app);

} // namespace mvtest
