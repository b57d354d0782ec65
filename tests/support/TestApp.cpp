/*
 * Sets up a program instance for a test and connects it, either over a real loopback socket or
 * over a recording link. ConnectTelnetLoopback starts a connection that AcceptLoopbackPeer then
 * picks up by running the event loop, so the two are called in that order on a peer already
 * listening. The fault sink is one setting for the whole process: FailOnProgramFaults and
 * ProgramFaults replace each other's.
 */
#include "comm/CommTestAccess.h"
#include "support/TestApp.h"

#include "comm/Transport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <cstdlib>

namespace mvtest {

TestApp::TestApp(int memoryRows)
{
    // Set before the App is constructed, so its start already sees this folder; the final 1
    // overwrites the value an earlier case left.
    setenv("MORVEX_HOME", dir.path().toLocal8Bit().constData(), 1);
    mv::AppOptions options;
    options.programFolder = home();
    options.memoryRows = memoryRows;
    app = std::make_unique<mv::App>(options);
    // Loading the main window connects: unless a test asks for a real link,
    // connecting opens nothing, so no test reaches a service of the machine.
    app->comm.SetLinkOpener([] { return std::unique_ptr<mv::Transport>(); });
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    // The stream closes when it goes out of scope, so the bytes are in the file by the time the
    // caller goes on.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void ConnectTelnetLoopback(mv::App& app, int port, int networkType)
{
    mv::ConnectionSettings& cs = mv::RawComm(app.comm).connection;
    // The settings go in before Connect_Click, which starts the connection.
    cs.ConnectType = 1;
    cs.NetworkType = networkType;
    cs.TelnetAddr[0] = "127.0.0.1";
    cs.TelnetPort = port;
    app.comm.Connect_Click();
}

QTcpSocket* AcceptLoopbackPeer(QTcpServer& peer, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Program and peer share this thread, so each pass serves both: processEvents moves the
    // program's side on, then the peer waits up to 20 ms. The last pass can overrun ms slightly.
    while (!peer.hasPendingConnections() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        peer.waitForNewConnection(20);
    }
    // The socket is a child of the QTcpServer and is deleted with it, so peer must outlive its
    // use.
    return peer.nextPendingConnection();
}

void FailOnProgramFaults()
{
    mv::Platform::SetFaultSink([](const std::string& what) { ADD_FAILURE() << "program fault: " << what; });
}

ProgramFaults::ProgramFaults()
{
    // The sink holds this object's address, so the destructor has to replace it before the object
    // is gone.
    mv::Platform::SetFaultSink([this](const std::string& what) { reported.push_back(what); });
}

// This installs the failing sink, not whichever was there before, so two of these should not
// overlap.
ProgramFaults::~ProgramFaults() { FailOnProgramFaults(); }

mv::RecordingTransport* AttachRecordingLink(mv::App& app)
{
    auto wire = std::make_unique<mv::RecordingTransport>();
    // The plain pointer is taken before the move empties wire. The connection then owns the link,
    // and callers must not delete it.
    mv::RecordingTransport* link = wire.get();
    app.comm.AttachLink(std::move(wire));
    app.comm.SetRemoteMode(true);
    mv::RawComm(app.comm).connection.ConnectType = 1;
    mv::RawComm(app.comm).connection.NetworkType = 2;  // no Telnet option traffic
    return link;
}

mv::RecordingTransport* GoOnlineOverRecordingLink(mv::App& app)
{
    mv::RecordingTransport* link = AttachRecordingLink(app);
    app.settings.SetHostCharacterSet("Latin1");
    app.shell.Files().MakeProgramFolders();
    return link;
}

} // namespace mvtest
