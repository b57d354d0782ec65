// Connecting and disconnecting: the network address, the serial port's
// settings, errors and events through a fake port, the menus and notices.

#include "CommSupport.h"
#include "comm/Comm.h"
#include "comm/CommTestAccess.h"
#include "output/OutputTestAccess.h"

namespace commtest {
namespace {

// Drives the terminal's connect and disconnect paths with a fake serial port in place of hardware.
// A test and the terminal share one FakePortState: the test puts errors, input and line state into
// it before a call, and afterwards reads the settings, bytes and breaks that reached the port. The
// network tests stop at the address or at an empty host entry, so they need no server. Opening a
// serial line has two stages: the port's settings and the first modem command go out inside
// Connect_Click, but SerialPortOpen turns true later, from the event loop. Tests that need the
// open state therefore go through ConnectSerial.
struct Connect : ::testing::Test {
    Connect()
    {
        app->comm.SetLinkOpener(nullptr);  // the links the settings name
        app->settings.SetHostCharacterSet("Latin1");
        // The place in this list decides the device: "Com 2" opens the second entry, /dev/ttyS1,
        // and "Com 9" has none.
        app->shell.BuildSerialPortList(std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2"});
        // A new port object is made at each request, but they share the same state, so written
        // bytes, clears and breaks add up over reconnects unless a test resets them.
        app->comm.SetSerialPortMaker([this] { return std::make_unique<FakeSerialPort>(port); });
    }
    mv::Comm& comm() { return app->comm; }
    mv::ConnectionSettings& cs() { return mv::RawComm(app->comm).connection; }
    // Without an argument the phone entry is the direct-line one, for which nothing is dialled;
    // pass a number to get a dial command after the modem's wait.
    void UseSerial(const std::string& phone = mv::kDirectConnectEntry)
    {
        cs().ConnectType = 0;
        cs().PhoneNumbers[0] = phone;
    }
    // Connects and lets the modem's second pass.
    void ConnectSerial()
    {
        comm().Connect_Click();
        // The second condition ends the wait early when connecting failed. Nothing is asserted
        // here, so a test that depends on the open port has to check it itself.
        RunUntil([&] { return comm().SerialPortOpen() || !comm().DisconnectEnabled(); }, 3000);
    }

    mvtest::TestApp app{100};
    // Declared after app and so destroyed before it. A port object the terminal still holds keeps
    // the state alive through its own shared pointer.
    std::shared_ptr<FakePortState> port = std::make_shared<FakePortState>();
};

TEST_F(Connect, NetworkAddressFromTheHostList)
{
    // Text in brackets is dropped wherever it stands, and an unclosed bracket drops the rest. What
    // remains is a host and a port parted by a space or a colon: "hostf [a] [b]:99" leaves hostf
    // and 99. A port that is missing or no number becomes 23.
    struct Case {
        std::string entry;
        std::string host;
        int port;
    } cases[] = {
        {"hosta 1570 [main system]", "hosta", 1570},
        {"[test] hostb:2323", "hostb", 2323},
        {"hostc [unfinished", "hostc", 23},
        {"hostd:abc", "hostd", 23},
        {"  hoste  ", "hoste", 23},
        {"hostf [a] [b]:99", "hostf", 99},
        {"[only a comment]", "", 23},
    };
    for (const Case& k : cases) {
        cs().TelnetAddr[0] = k.entry;
        // Leftovers of an earlier connection, planted anew for each entry so that the checks below
        // show ConnectTelnet resets them.
        mv::RawComm(comm()).NetInBuf = "old";
        mv::RawComm(comm()).DontEchoSent = true;
        comm().ConnectTelnet();
        EXPECT_EQ(comm().RemoteHostAddr(), k.host) << k.entry;
        EXPECT_EQ(comm().RemotePortNo(), k.port) << k.entry;
        EXPECT_EQ(comm().NetInBuf(), "");
        EXPECT_FALSE(comm().DontEchoSent());
        EXPECT_EQ(comm().ConnectedTermType(), "hp");
    }
}

TEST_F(Connect, ScriptAddressReplacesTheHostOnlyWhileTheListHasOne)
{
    app->shell.ScriptConnectCmd = "ADDR";
    app->shell.ScriptConnectAddr = "scripthost";
    app->shell.ScriptConnectPort = "2424";
    cs().TelnetAddr[0] = "listhost";
    comm().ConnectTelnet();
    EXPECT_EQ(comm().RemoteHostAddr(), "scripthost");
    EXPECT_EQ(comm().RemotePortNo(), 2424);

    // A script port that is no number falls back to 23; neither the 2424 of the call before nor
    // the list's entry supplies it.
    app->shell.ScriptConnectPort = "x";
    comm().ConnectTelnet();
    EXPECT_EQ(comm().RemotePortNo(), 23);

    // An empty entry 0: nothing is worked out, the last address stays.
    cs().TelnetAddr[0].clear();
    // The script address differs from the last one, so finding "scripthost" again proves the call
    // left the old result alone instead of working out an equal one.
    app->shell.ScriptConnectAddr = "other";
    comm().ConnectTelnet();
    EXPECT_EQ(comm().RemoteHostAddr(), "scripthost");
}

TEST_F(Connect, PortNumbersHandshakesAndStatusTexts)
{
    // With 4 the number is read after the four characters "Com ". Text that is no number gives 0,
    // whereas a 0 as second argument or a number too large for an int gives port 1.
    EXPECT_EQ(mv::Comm::CommPortNumber("Com 1", 4), 1);
    EXPECT_EQ(mv::Comm::CommPortNumber("Com 12", 4), 12);
    EXPECT_EQ(mv::Comm::CommPortNumber("Com x", 4), 0);
    EXPECT_EQ(mv::Comm::CommPortNumber("Com 7", 0), 1);
    EXPECT_EQ(mv::Comm::CommPortNumber("Com 99999999999", 4), 1);

    EXPECT_EQ(mv::Comm::HandshakeIndex("None"), 0);
    EXPECT_EQ(mv::Comm::HandshakeIndex("Xon/Xoff"), 1);
    EXPECT_EQ(mv::Comm::HandshakeIndex("RTS/CTS"), 2);
    EXPECT_EQ(mv::Comm::HandshakeIndex("Xon/RTS"), 3);
    // Names are matched with their exact case; an unknown spelling counts as no handshake.
    EXPECT_EQ(mv::Comm::HandshakeIndex("xon/xoff"), 0);

    EXPECT_EQ(mv::Comm::SerialStatusText("Com 1", "19200"), "com 1 at 19200 baud");
    EXPECT_EQ(mv::Comm::SerialStatusText("Com 1", "56000"), "com 1 at 56000 baud");
    // From 57600 on the speed is shortened to rounded thousands: 57.6 becomes 58k and 115.2
    // becomes 115k, while 56000 keeps its digits.
    EXPECT_EQ(mv::Comm::SerialStatusText("Com 1", "57600"), "com 1 at 58k baud");
    EXPECT_EQ(mv::Comm::SerialStatusText("Com 2", "115200"), "com 2 at 115k baud");
}

TEST_F(Connect, DialCommands)
{
    const std::string direct = mv::kDirectConnectEntry;
    // A script's number wins over the phone entry and takes no prefix: 777 with prefix 9 stays
    // "atdt 777". Otherwise prefix and number are joined by exactly one comma, whether or not the
    // prefix brings its own. CR and LF inside the entries are removed, since a CR would end the
    // command early and make "atz" a second one.
    struct Case {
        std::string script, phone, prefix, out;
    } cases[] = {
        {"", "555", "", "atdt 555\r"},
        {"", "555", "9", "atdt 9,555\r"},
        {"", "555", "9,", "atdt 9,555\r"},
        {"", direct, "9", ""},
        {"777", direct, "9", "atdt 777\r"},
        {"", "555\ratz", "", "atdt 555atz\r"},
        {"", "555", "9\r\n", "atdt 9,555\r"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(mv::Comm::DialCommand(k.script, k.phone, k.prefix), k.out) << k.phone << "|" << k.prefix;
}

TEST_F(Connect, SerialOpenSettingsStatusAndDirectLine)
{
    UseSerial();
    cs().CommPort = "Com 2";
    cs().BaudRate = "9600";
    cs().Parity = "Even";
    cs().DataBits = "7";
    cs().StopBits = "2";
    cs().HandShakeProtocol = "Xon/Xoff";
    // Switched off first, so that the check after connecting shows that connecting turns it on.
    app->comm.SetRemoteMode(false);
    const int menuChanges = app->shell.HeadlessWindow.menuChanges;
    ConnectSerial();
    EXPECT_TRUE(comm().RemoteMode());
    EXPECT_TRUE(comm().SerialPortOpen());
    EXPECT_GT(app->shell.HeadlessWindow.menuChanges, menuChanges) << "the window shows the link's menu entries";
    EXPECT_EQ(port->config.device, "/dev/ttyS1");
    // The port gets the parity as its first letter, the same letter that stands in CommSettings.
    EXPECT_EQ(port->config.parity, 'E');
    EXPECT_EQ(port->config.dataBits, 7);
    EXPECT_EQ(port->config.stopBits, 2);
    EXPECT_EQ(port->config.handshaking, 0);  // Xon/Xoff is the poll's own
    EXPECT_EQ(app->host.HandShakeMode(), 1);
    EXPECT_EQ(comm().CommSettings(), "9600,E,7,2");
    EXPECT_EQ(app->render.CommStatusPanel().Caption, "com 2 at 9600 baud");
    EXPECT_EQ(port->written, "atv1q0\r");  // a direct line is not dialled
    EXPECT_TRUE(comm().DisconnectEnabled());
    EXPECT_FALSE(comm().ConnectEnabled());
    EXPECT_EQ(port->clears, 1);  // the port changed

    // Handshakes that reach the port.
    for (auto [name, want] : {std::pair{"RTS/CTS", 2}, {"Xon/RTS", 3}, {"None", 0}, {"bogus", 0}}) {
        cs().HandShakeProtocol = name;
        // Reconnects over the open line. No wait is needed, because the fake records its settings
        // in Open, before the modem's pause is over.
        comm().Connect_Click();
        EXPECT_EQ(port->config.handshaking, want) << name;
    }
}

TEST_F(Connect, SerialOpenErrors)
{
    UseSerial();
    // These three values are quoted in the notices below, in lower case; the rate is not set, so
    // 19200 there is the default.
    cs().Parity = "Even";
    cs().DataBits = "7";
    cs().StopBits = "2";
    struct Case {
        int err;
        std::string notice;
    } cases[] = {
        {mv::serialerr::NoSuchPort, "<error: com 1 does not exist>"},
        {mv::serialerr::AlreadyOpen, "<error: com 1 is already open>"},
        {mv::serialerr::BadRate, "<error: com 1 does not support 19200 baud>"},
        // A refused line setting is named, not taken for the speed.
        {mv::serialerr::BadParity, "<error: com 1 does not support even parity>"},
        {mv::serialerr::BadDataBits, "<error: com 1 does not support 7 data bits>"},
        {mv::serialerr::BadStopBits, "<error: com 1 does not support 2 stop bits>"},
        {mv::serialerr::Locked, "<error: com 1 is locked by another device>"},
        {mv::serialerr::Busy, "<error: com 1 is already open>"},
        {mv::serialerr::CannotOpen, "<error: com 1 cannot be opened>"},
    };
    for (const Case& k : cases) {
        // The fake's Open returns this code and stays closed, so the failure is complete when
        // Connect_Click returns and no events need to run.
        port->openError = k.err;
        comm().Connect_Click();
        EXPECT_NE(Shown(*app).find(k.notice), std::string::npos) << k.err;
        EXPECT_EQ(app->render.CommStatusPanel().Caption, "com 1");
        EXPECT_TRUE(comm().ConnectEnabled());
        EXPECT_FALSE(comm().DisconnectEnabled());
        EXPECT_FALSE(comm().SerialPortOpen());
        EXPECT_FALSE(comm().LinkOpen());
    }
    // A port the table does not know does not exist.
    port->openError = 0;
    cs().CommPort = "Com 9";
    // The fake opens whatever device it is given, so the system's port is used to get a real
    // refusal for a name outside the three-entry table.
    app->comm.SetSerialPortMaker([] { return mv::MakeSystemSerialPort(); });
    comm().Connect_Click();
    EXPECT_NE(Shown(*app).find("<error: com 9 does not exist>"), std::string::npos);
}

TEST_F(Connect, DisconnectNoticesAndMenus)
{
    // Nothing open: only the menus and the focus.
    const std::string before = Screen(*app);
    // Taken as a base because the count may already be above zero; a disconnect with nothing open
    // must still ask for the focus once.
    const int focus = app->render.FocusRequests();
    comm().Disconnect_Click();
    EXPECT_EQ(Screen(*app), before);
    EXPECT_TRUE(comm().ConnectEnabled());
    EXPECT_FALSE(comm().DisconnectEnabled());
    EXPECT_EQ(app->render.FocusRequests(), focus + 1);

    UseSerial();
    ConnectSerial();
    app->comm.SetRemoteMode(true);
    comm().Disconnect_Click();
    // The disconnect notice keeps the capital of "Com 1", while the status caption below and the
    // open errors use lower case; the search is case-sensitive.
    EXPECT_NE(Shown(*app).find("<Com 1 has been disconnected>"), std::string::npos);
    EXPECT_EQ(app->render.CommStatusPanel().Caption, "com 1");
    EXPECT_FALSE(port->open);
    EXPECT_FALSE(comm().SerialPortOpen());
    EXPECT_TRUE(comm().RemoteMode());
}

TEST_F(Connect, DisconnectDuringTheModemWaitDialsNothing)
{
    UseSerial("555");
    // No events run between the two clicks, so the disconnect arrives while the modem's wait is
    // still pending.
    comm().Connect_Click();
    comm().Disconnect_Click();
    // Longer than the modem's second, so a dial step left waiting would have run by now and added
    // "atdt 555" to the written bytes.
    QTest::qWait(1300);
    EXPECT_EQ(port->written, "atv1q0\r");
    EXPECT_FALSE(comm().SerialPortOpen());
}

TEST_F(Connect, CarrierOverrunAndAVanishedPort)
{
    UseSerial();
    ConnectSerial();
    // The two Known flags mark the carrier and the counters as readable values; they stay set for
    // the rest of the test.
    port->line.carrierKnown = true;
    port->line.carrier = true;
    port->line.countersKnown = true;
    port->line.overruns = 3;
    comm().CheckSerialLine();  // the first look only takes the state
    EXPECT_TRUE(app->platform.messages.empty());
    EXPECT_TRUE(comm().DisconnectEnabled());

    // The heartbeat looks at the line.
    port->line.overruns = 4;
    // The waiting byte counts go into the overrun message as they are, with no space between the
    // 12 and "Out".
    port->inCount = 12;
    port->outCount = 0;
    app->host.CurBlinkTimer_Timer();
    ASSERT_EQ(app->platform.messages.size(), 1u);
    EXPECT_NE(app->platform.messages[0].find("PortOverrun occurred: In-- 12Out-- 0"), std::string::npos);

    // Losing the carrier swaps the menu entries and shows a notice but does not end the watching:
    // the next look still notices the carrier's return. A failed port, further down, closes the
    // link.
    port->line.carrier = false;
    comm().CheckSerialLine();
    EXPECT_NE(Shown(*app).find("<Com 1 has lost the carrier>"), std::string::npos);
    EXPECT_TRUE(comm().ConnectEnabled());
    EXPECT_FALSE(comm().DisconnectEnabled());

    // The carrier coming back swaps the entries.
    port->line.carrier = true;
    comm().CheckSerialLine();
    EXPECT_TRUE(comm().DisconnectEnabled());

    port->line.failed = true;
    comm().CheckSerialLine();
    EXPECT_NE(Shown(*app).find("<Com 1 has been disconnected>"), std::string::npos);
    EXPECT_FALSE(comm().LinkOpen());
    EXPECT_TRUE(comm().ConnectEnabled());
}

// A look at the line that fails is written to the trace and reported, once
// while it lasts; the heartbeat goes on, and the look works again after it.
TEST_F(Connect, AFailingLookAtTheLineIsTracedAndReportedOnce)
{
    app->shell.Files().MakeProgramFolders();
    mv::RawOutput(app->output).TraceMode = true;
    app->output.DebugLogMode();
    UseSerial();
    ConnectSerial();
    ASSERT_TRUE(comm().SerialPortOpen());

    port->lineStateThrows = "the counters are gone";
    // The fault lasts for three ticks, yet one error window and one trace entry must come of it.
    for (int tick = 0; tick < 3; ++tick) app->host.CurBlinkTimer_Timer();
    ASSERT_EQ(app->platform.errorWindows.size(), 1u);
    EXPECT_NE(app->platform.errorWindows[0].line.find("CheckSerialLine"), std::string::npos)
        << app->platform.errorWindows[0].line;
    EXPECT_NE(app->platform.errorWindows[0].message.find("the counters are gone"), std::string::npos)
        << app->platform.errorWindows[0].message;
    app->output.StopTrace();
    const std::string trace = mvtest::ReadFileBytes(app->output.TraceFilePath());
    const std::string entry = "CheckSerialLine: the counters are gone";
    ASSERT_NE(trace.find(entry), std::string::npos) << trace;
    // The second search starts one character past the first hit, so finding nothing means the
    // entry stands in the trace once.
    EXPECT_EQ(trace.find(entry, trace.find(entry) + 1), std::string::npos) << "written once: " << trace;

    // Working again: a device that went away is seen on the next tick.
    port->lineStateThrows.clear();
    port->line.failed = true;
    app->host.CurBlinkTimer_Timer();
    EXPECT_FALSE(comm().LinkOpen());
    EXPECT_NE(Shown(*app).find("<Com 1 has been disconnected>"), std::string::npos);
    // A vanished device is told by a notice on the display, so the count stays at the one window
    // from the failed looks.
    EXPECT_EQ(app->platform.errorWindows.size(), 1u);
}

TEST_F(Connect, HostDataBitsSequenceReopensTheSerialLineFromInsideThePoll)
{
    UseSerial();
    ConnectSerial();
    // Emptied so that the modem command found below can only come from the reopening.
    port->written.clear();
    // The escape sequence up to "I" switches the line to 7 data bits with even parity. The word
    // behind it arrives in the same read and must still reach the display, although the port is
    // reopened in between.
    port->input = "\x1b&k0Iafter";
    app->host.PollingCommBuffer();
    // The poll must clear its running mark even though a reconnect took place inside it.
    EXPECT_FALSE(app->host.PollRunning());
    EXPECT_EQ(port->config.dataBits, 7);
    EXPECT_EQ(port->config.parity, 'E');
    EXPECT_EQ(port->written, "atv1q0\r");
    EXPECT_NE(Screen(*app).find("after"), std::string::npos);
    // The modem's second runs on the event loop; the poll goes on meanwhile.
    EXPECT_TRUE(PollUntil(*app, [&] { return comm().SerialPortOpen(); }, 3000));
    EXPECT_EQ(app->render.CommStatusPanel().Caption, "com 1 at 19200 baud");
}

TEST_F(Connect, SerialBreakHoldsTheLineForAFewTenths)
{
    UseSerial();
    ConnectSerial();
    comm().SendBreak_Click();
    ASSERT_EQ(port->breaks.size(), 1u);
    EXPECT_TRUE(port->breaks[0].first);
    // The break is switched on inside the click, but its end comes from the event loop, so events
    // have to run here.
    ASSERT_TRUE(RunUntil([&] { return port->breaks.size() == 2; }, 2000));
    EXPECT_FALSE(port->breaks[1].first);
    // Both times come from the clock of the same port object, so their difference is the length of
    // the break. Only a lower bound is checked, since a busy machine can stretch it.
    const qint64 held = port->breaks[1].second - port->breaks[0].second;
    EXPECT_GE(held, 280);
    EXPECT_EQ(port->written, "atv1q0\r");

    // No port open: nothing is sent.
    comm().Disconnect_Click();
    comm().SendBreak_Click();
    EXPECT_EQ(port->breaks.size(), 2u);
}

TEST_F(Connect, EmptyHostListEntryOpensNothing)
{
    cs().ConnectType = 1;
    cs().NetworkType = 1;
    cs().TelnetAddr[0].clear();
    comm().Connect_Click();
    // The attempt ends before a link object exists, so the menus stay ready to connect and the
    // caption names no host.
    EXPECT_FALSE(comm().link());
    EXPECT_TRUE(comm().ConnectEnabled());
    EXPECT_EQ(app->shell.TerminalCaption(), "Morvex");
}

} // namespace
} // namespace commtest
