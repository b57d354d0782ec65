// The transmit routine over a recording link: what goes out, in which
// chunks, and which flags it changes.

#include "comm/CommTestAccess.h"
#include "host/HostInputTestAccess.h"
#include "CommSupport.h"
#include "comm/Transport.h"
#include "host/Roman8.h"
#include "output/OutputTestAccess.h"

namespace commtest {
namespace {

using mvtest::ReadFileBytes;

// Drives Comm::xmitchar and compares what reaches a RecordingTransport with the expected bytes,
// chunk sizes and drain waits. The fixture hands the transport to the application's Comm and keeps
// a plain pointer for reading the record back. A test first picks a serial or network connection,
// sets the flags that matter, transmits, and then checks the link, the flags left behind or the
// trace file. The link, the connection settings and the flags persist between calls within one
// test, so later steps clear or set what they depend on.
struct Xmit : ::testing::Test {
    Xmit()
    {
        auto t = std::make_unique<mv::RecordingTransport>();
        // The pointer is taken before the move, because t is null afterwards. The Comm owns the
        // transport from then on, so link may be used only while the Comm keeps it attached.
        link = t.get();
        app->comm.AttachLink(std::move(t));
        app->settings.SetHostCharacterSet("Latin1");
    }
    // Leaves link->serial as it was, so a test that switches from serial to network within one run
    // must clear that flag itself when it counts.
    void Network(int networkType, bool telnet = true)
    {
        mv::RawComm(app->comm).connection.ConnectType = 1;
        mv::RawComm(app->comm).connection.NetworkType = networkType;
        link->telnet = telnet;
    }
    void Serial()
    {
        mv::RawComm(app->comm).connection.ConnectType = 0;
        link->serial = true;
    }
    void StartTrace()
    {
        app->shell.Files().MakeProgramFolders();
        mv::RawOutput(app->output).TraceMode = true;
        app->output.DebugLogMode();
    }
    std::string Trace() { return ReadFileBytes(app->output.TraceFilePath()); }

    mvtest::TestApp app{100};
    mv::RecordingTransport* link = nullptr;
};

TEST_F(Xmit, LocalModeOrNoLinkSendsNothingAndChangesNothing)
{
    Serial();
    StartTrace();
    mv::Comm& c = app->comm;
    c.SetRemoteMode(false);
    // A pending XOFF would make an open serial link send DC1 first, so this flag shows that the
    // early return comes before the restart step as well as before the text.
    mv::RawInput(app->host.input).SetXoffSent(true);
    c.xmitchar("abc", true);
    EXPECT_EQ(link->sent, "");
    EXPECT_TRUE(app->host.input.XoffSent());
    EXPECT_EQ(Trace().find("Transmitted:"), std::string::npos);

    c.SetRemoteMode(true);
    link->open = false;
    c.xmitchar("abc", true);
    EXPECT_EQ(link->sent, "");
    EXPECT_TRUE(app->host.input.XoffSent());
}

TEST_F(Xmit, EchoRuleByNetworkType)
{
    mv::Comm& c = app->comm;
    // Advanced: DONT ECHO before the first text of a connection only.
    Network(1);
    c.xmitchar("a", false);
    c.xmitchar("b", false);
    // The three bytes are Telnet IAC, DONT, ECHO. They are kept apart from "ab" because a and b
    // are hex digits and would be read as part of the \x01 escape. Two calls give a single option,
    // placed ahead of the first text.
    EXPECT_EQ(link->sent, std::string("\xff\xfe\x01", 3) + "ab");
    EXPECT_TRUE(c.DontEchoSent());

    // Standard after a DONT ECHO: DO ECHO takes it back, once.
    link->sent.clear();
    Network(0);
    c.xmitchar("c", false);
    c.xmitchar("d", false);
    // IAC DO ECHO differs from the earlier option in its middle byte, fd instead of fe. The second
    // call finds the flag already cleared and sends plain text.
    EXPECT_EQ(link->sent, std::string("\xff\xfd\x01", 3) + "cd");
    EXPECT_FALSE(c.DontEchoSent());

    // SSH: the flag is always cleared, nothing else goes out.
    link->sent.clear();
    mv::RawComm(c).DontEchoSent = true;
    Network(3, false);
    c.xmitchar("e", false);
    EXPECT_EQ(link->sent, "e");
    EXPECT_FALSE(c.DontEchoSent());

    // A link that is not Telnet gets no option, and the flag stays.
    link->sent.clear();
    Network(1, false);
    c.xmitchar("f", false);
    EXPECT_EQ(link->sent, "f");
    EXPECT_FALSE(c.DontEchoSent());
}

TEST_F(Xmit, SerialRestartAfterOurDc3)
{
    Serial();
    StartTrace();
    mv::RawInput(app->host.input).SetXoffSent(true);
    app->comm.xmitchar("hi", false);
    ASSERT_EQ(link->chunks.size(), 2u);
    // DC1 travels as a chunk of its own ahead of the text, so the trace gets two records for one
    // call.
    EXPECT_EQ(link->chunks[0], "\x11");
    EXPECT_EQ(link->chunks[1], "hi");
    EXPECT_FALSE(app->host.input.XoffSent());
    const std::string trace = Trace();
    EXPECT_NE(trace.find("Transmitted:"), std::string::npos);
    EXPECT_NE(trace.find("Transmitted:", trace.find("Transmitted:") + 1), std::string::npos);

    // A network link is not restarted here.
    link->chunks.clear();
    // link->serial is still true from Serial() here; the connection settings have changed, and
    // that is enough to leave XoffSent pending and send no DC1.
    Network(1, false);
    mv::RawInput(app->host.input).SetXoffSent(true);
    app->comm.xmitchar("x", false);
    EXPECT_TRUE(app->host.input.XoffSent());
    EXPECT_EQ(link->chunks, std::vector<std::string>{"x"});
}

TEST_F(Xmit, AutoLineFeed)
{
    Network(1, false);
    // Built by count, since a string made from the literal "\0" would stop at the NUL and be
    // empty.
    const std::string NUL(1, '\0');
    // A CR gains NUL LF only when both autoLF and the caller's allow are true. A CR that already
    // has NUL LF behind it is left alone, and in "\r\r" each CR gets its own pair, giving six
    // bytes.
    struct Case {
        std::string in;
        bool autoLF, allow;
        std::string out;
    } cases[] = {
        {"A\rB", true, true, "A\r" + NUL + "\nB"},
        {"A\r" + NUL + "\nB", true, true, "A\r" + NUL + "\nB"},
        {"\r\r", true, true, "\r" + NUL + "\n\r" + NUL + "\n"},
        {"A\r", true, true, "A\r" + NUL + "\n"},
        {"A\rB", true, false, "A\rB"},
        {"A\rB", false, true, "A\rB"},
    };
    for (const Case& k : cases) {
        link->sent.clear();
        app->comm.SetAutoLF(k.autoLF);
        app->comm.xmitchar(k.in, k.allow);
        EXPECT_EQ(link->sent, k.out) << k.autoLF << k.allow;
    }
}

TEST_F(Xmit, Roman8OnlyForARoman8HostWithConversionAllowed)
{
    Network(1, false);
    const std::string latin = "\xe9";  // e acute
    const std::string roman = mv::Latin1toRoman8(latin);
    // If the conversion left this byte as it is, the cases below could not tell converted output
    // from unconverted.
    ASSERT_NE(roman, latin);
    // Conversion needs the exact name "Roman8" and ConvertOnTransmit together; the lower-case
    // spelling counts as another character set and the byte goes out unchanged.
    struct Case {
        const char* charset;
        bool convert;
        std::string out;
    } cases[] = {{"Roman8", true, roman}, {"Latin1", true, latin}, {"Roman8", false, latin}, {"roman8", true, latin}};
    for (const Case& k : cases) {
        link->sent.clear();
        app->settings.SetHostCharacterSet(k.charset);
        mv::RawComm(app->comm).ConvertOnTransmit = k.convert;
        app->comm.xmitchar(latin, false);
        EXPECT_EQ(link->sent, k.out) << k.charset << k.convert;
    }
    // The inserted NUL LF of auto line feed is never converted.
    link->sent.clear();
    app->settings.SetHostCharacterSet("Roman8");
    mv::RawComm(app->comm).ConvertOnTransmit = true;
    app->comm.SetAutoLF(true);
    app->comm.xmitchar(latin + "\r", true);
    EXPECT_EQ(link->sent, roman + std::string("\r\0\n", 3));
}

TEST_F(Xmit, ChunksAndDrainWaits)
{
    // Serial output is cut at 50 bytes and network output at 500. Waits fall between serial chunks
    // and not after the last: 120 bytes go as 50, 50, 20 with two waits, while 50 bytes need none.
    // Empty text still makes one empty write on a network link but none on a serial one.
    struct Case {
        bool serial;
        std::size_t length;
        std::vector<std::size_t> chunks;
        int waits;
    } cases[] = {
        {true, 120, {50, 50, 20}, 2}, {true, 50, {50}, 0},     {true, 51, {50, 1}, 1},
        {false, 120, {120}, 0},       {false, 500, {500}, 0}, {false, 1001, {500, 500, 1}, 0},
        {false, 0, {0}, 0},           {true, 0, {}, 0},
    };
    for (const Case& k : cases) {
        link->chunks.clear();
        link->drainWaits = 0;
        if (k.serial) Serial();
        else {
            link->serial = false;
            Network(1, false);
        }
        std::string text;
        // The alphabet repeats every 26 letters, which divides neither 50 nor 500, so full chunks
        // start on different letters and a swap would show in joined.
        for (std::size_t i = 0; i < k.length; ++i) text += static_cast<char>('a' + i % 26);
        app->comm.xmitchar(text, false);
        std::vector<std::size_t> sizes;
        std::string joined;
        for (const auto& c : link->chunks) {
            sizes.push_back(c.size());
            joined += c;
        }
        EXPECT_EQ(sizes, k.chunks) << k.serial << " " << k.length;
        EXPECT_EQ(joined, text);
        EXPECT_EQ(link->drainWaits, k.waits) << k.serial << " " << k.length;
        EXPECT_EQ(app->comm.XmitString(), "");
    }
}

TEST_F(Xmit, EachChunkIsTracedAndTheTraceStaysPrivate)
{
    Serial();
    StartTrace();
    // Sixty bytes on a serial link make chunks of 50 and 10, hence the two records counted below.
    app->comm.xmitchar(std::string(60, 'p'), false);
    const std::string trace = Trace();
    std::size_t count = 0;
    for (std::size_t p = trace.find("Transmitted:"); p != std::string::npos; p = trace.find("Transmitted:", p + 1))
        ++count;
    EXPECT_EQ(count, 2u);
    QFileInfo info(QString::fromStdString(app->output.TraceFilePath()));
    // Masking with the group and other bits and comparing with an empty set means that none of
    // these four permissions may be present.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

} // namespace
} // namespace commtest
