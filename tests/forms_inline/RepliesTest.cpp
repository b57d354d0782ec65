// Replies of a form drawn in the terminal window: the record formats, the
// way they pass the reply gate (sent when the host is ready, else appended
// to what waits for the DC1) and the quiet transmission around a Telnet
// server's echo.

#include "OverlayFixture.h"
#include "comm/CommTestAccess.h"
#include "output/OutputTestAccess.h"

#include "comm/Transport.h"
#include "forms_inline/FormsInline.h"
#include "forms_inline/FormsInlineTestAccess.h"
#include "forms_inline/InlineReplies.h"
#include "output/Output.h"
#include "support/TestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace mv;
using namespace mv::forms;

namespace {

const std::string CR = "\r";

TEST(InlineReplyFormats, OneValueRecordPerKind)
{
    InlineObjects o;
    mvtest::InlineForm f(o);
    const int yes = f.Check("Agree", 10, 10, true);
    const int no = f.Check("Mail", 10, 30, false);
    const int name = f.Entry("NAME", 5, 10, 10, "abc  ");
    const int none = f.Pick("Empty", 8, 10, 10, {}, {});
    const int colours = f.Pick("Colours", 9, 10, 10, {"red", "a|b"}, {"red"});
    const int tail = f.Pick("Tail", 10, 10, 10, {"a|"}, {});
    f.Radio("Size", 1, 10, 300, false);
    const int r2 = f.Radio("size", 2, 40, 300, true);
    const int r3 = f.Radio("Size", 3, 80, 300, false);
    const int lone = f.Radio("Lone", 1, 10, 400, false);
    const int button = f.Button("GO", 10, 500, 60, 520);
    const int map = f.ClickMap("Map", 100, 500, 160, 560);

    struct Case {
        const char* what;
        int pos;
        std::string record;
    } cases[] = {
        {"check box True", f.Pos(kCheck, yes), "Agree:True" + CR},
        {"check box False", f.Pos(kCheck, no), "Mail:False" + CR},
        {"entry box, trailing blanks dropped", f.Pos(kEntryBox, name), "NAME:abc" + CR},
        {"pick list with nothing", f.Pos(kPickList, none), "Empty:SelectThese:" + CR},
        {"pick list with its closing empty items", f.Pos(kPickList, colours), "Colours:red|a||b||SelectThese:red||" + CR},
        {"item ending with the separator", f.Pos(kPickList, tail), "Tail:a||||SelectThese:" + CR},
        // The group's selected member goes out, whichever member is passed.
        {"radio, the selected member passed", f.Pos(kRadio, r2), "size:2" + CR},
        {"radio, another member passed", f.Pos(kRadio, r3), "Size:2" + CR},
        {"radio group with nothing selected", f.Pos(kRadio, lone), ""},
        {"button", f.Pos(kButton, button), ""},
        {"click map", f.Pos(kClickMap, map), ""},
        {"position 0", 0, ""},
        {"past the list", 501, ""},
        {"negative", -1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(inline_reply::ValueRecord(o, c.pos), c.record) << c.what;
}

TEST(InlineReplyFormats, BlockClickAndAddress)
{
    InlineObjects o;
    mvtest::InlineForm f(o);
    f.Entry("NAME", 5, 10, 10, "  abc  ");
    f.Entry("CITY", 6, 10, 10, "");
    EXPECT_EQ(inline_reply::AllValuesRecord(o, true), "/START\rNAME:\r  abc\rCITY:\r  \r/END\r");
    EXPECT_EQ(inline_reply::AllValuesRecord(o, false), "/START\r/END\r");
    EXPECT_EQ(inline_reply::ClickRecord("  Map ", 1, 2, -30, 40), "Map 1 2 -30 40\r");

    struct {
        int row, col;
        const char* tail;
    } addr[] = {{5, 12, "%a005r012C"}, {1234, 7, "%a234r007C"}, {-5, 0, "%a0-5r000C"}};
    for (const auto& a : addr) EXPECT_EQ(inline_reply::BuildObjAddr(a.row, a.col), "\x1b" + std::string(a.tail));
}

struct ReplyHost {
    mvtest::TestApp app;
    RecordingTransport* link = nullptr;
    InlineObjects& o;
    mvtest::InlineForm form;
    ReplyHost() : o(app->formsInline.Objects()), form(o)
    {
        link = mvtest::OnlineRecordingLink(*app);
        mv::RawFormsInline(app->formsInline).InTerminalFormsMode = true;
    }
};

TEST(InlineReplySend, SentWhenReadyAppendedWhileWaiting)
{
    ReplyHost h;
    ReplyGate& gate = h.app->host.Replies;
    const int a = h.form.Check("A", 10, 10, true);
    const int b = h.form.Entry("B", 5, 10, 10, "xy");
    const int btn = h.form.Button("GO", 10, 500, 60, 520);

    gate.MarkHostReady();
    h.app->formsInline.XmitOneValue(h.form.Pos(kCheck, a));
    EXPECT_EQ(h.link->sent, "A:True\r");
    EXPECT_EQ(gate.BlockDataType(), 0);
    EXPECT_TRUE(gate.BlockBuffer().empty());

    // The host is busy: the records wait, each after the one before.
    h.link->sent.clear();
    gate.MarkHostBusy();
    h.app->formsInline.XmitOneValue(h.form.Pos(kCheck, a));
    h.app->formsInline.XmitOneValue(h.form.Pos(kEntryBox, b));
    // An empty record queues nothing and loses nothing.
    h.app->formsInline.XmitOneValue(h.form.Pos(kButton, btn));
    EXPECT_EQ(h.link->sent, "");
    EXPECT_EQ(gate.BlockDataType(), 21);
    EXPECT_EQ(gate.BlockBuffer(), "A:True\rB:xy\r");
    gate.OnDC1();
    EXPECT_EQ(h.link->sent, "A:True\rB:xy\r");
    EXPECT_EQ(gate.BlockDataType(), 0);

    // With nothing waiting, an empty record leaves the gate as it is.
    h.link->sent.clear();
    gate.MarkHostBusy();
    h.app->formsInline.XmitOneValue(h.form.Pos(kButton, btn));
    EXPECT_EQ(gate.BlockDataType(), 0);
    EXPECT_EQ(h.link->sent, "");

    // The block of all entry boxes waits the same way.
    h.app->formsInline.XmitAllValues();
    EXPECT_EQ(gate.BlockDataType(), 21);
    EXPECT_EQ(gate.BlockBuffer(), "/START\rB:\r  xy\r/END\r");
}

TEST(InlineReplySend, AllValuesGoOutWithTheKeyboardLightOn)
{
    // A link that notes whether the keyboard light was on as each piece left.
    struct LightWatch : RecordingTransport {
        const mv::Keyboard* kb = nullptr;
        std::vector<bool> lit;
        void Send(std::string_view bytes) override
        {
            lit.push_back(kb->KeyboardLocked());
            RecordingTransport::Send(bytes);
        }
    };
    mvtest::TestApp app;
    LightWatch* link = mvtest::OnlineRecordingLink<LightWatch>(*app);
    link->kb = &app->keyboard;
    mv::RawFormsInline(app->formsInline).InTerminalFormsMode = true;
    mvtest::InlineForm form(app->formsInline.Objects());
    form.Entry("B", 5, 10, 10, "xy");
    app->host.Replies.MarkHostReady();
    app->formsInline.XmitAllValues();
    EXPECT_EQ(link->sent, "/START\rB:\r  xy\r/END\r");
    ASSERT_FALSE(link->lit.empty());
    for (bool on : link->lit) EXPECT_TRUE(on);
    EXPECT_FALSE(app->keyboard.KeyboardLocked()) << "off again once sent";
}

TEST(InlineReplySend, NothingWhileTheModeIsOff)
{
    ReplyHost h;
    h.app->host.Replies.MarkHostReady();
    const int a = h.form.Check("A", 10, 10, true);
    h.form.Button("GO", 10, 500, 60, 520);
    mv::RawFormsInline(h.app->formsInline).InTerminalFormsMode = false;
    h.app->formsInline.XmitOneValue(h.form.Pos(kCheck, a));
    h.o.SetCurFocusObj(2);
    h.app->formsInline.ExecPXEnterKey("", 0, 0, 0, 0);
    h.app->formsInline.ExecPXEnterKey("Map", 1, 2, 3, 4);
    EXPECT_EQ(h.link->sent, "");
    EXPECT_EQ(h.app->host.Replies.BlockDataType(), 0);
}

TEST(InlineReplySend, EnterSendsTheFocusedButtonOnceAndClicks)
{
    ReplyHost h;
    const int entry = h.form.Entry("NAME", 2, 10, 10, "abc");
    const int btn = h.form.Button("GO", 10, 500, 60, 520);
    FormsInline& fi = h.app->formsInline;

    // Local mode: nothing.
    h.app->comm.SetRemoteMode(false);
    h.o.SetCurFocusObj(h.form.Pos(kButton, btn));
    fi.ExecPXEnterKey("", 0, 0, 0, 0);
    fi.ExecPXEnterKey("Map", 1, 2, 3, 4);
    EXPECT_EQ(h.link->sent, "");
    h.app->comm.SetRemoteMode(true);

    // The focus on an entry box whose index is also a button's: not a button,
    // nothing goes out and the button focus stays.
    h.o.SetCurFocusObj(h.form.Pos(kEntryBox, entry));
    mv::RawFormsInline(fi).ButtonPressShown = true;
    fi.ExecPXEnterKey("", 0, 0, 0, 0);
    EXPECT_EQ(h.link->sent, "");
    EXPECT_TRUE(fi.ButtonFocusActive());

    h.o.SetCurFocusObj(h.form.Pos(kButton, btn));
    fi.ExecPXEnterKey("", 0, 0, 0, 0);
    EXPECT_EQ(h.link->sent, "GO\r");
    EXPECT_FALSE(fi.ButtonFocusActive());
    EXPECT_FALSE(fi.ButtonPressShown());
    fi.ExecPXEnterKey("", 0, 0, 0, 0);
    EXPECT_EQ(h.link->sent, "GO\r") << "the button focus is spent";

    fi.ExecPXEnterKey(" Map ", 10, 20, 110, 220);
    EXPECT_EQ(h.link->sent, "GO\rMap 10 20 110 220\r");
}

TEST(InlineReplySend, QuietPastAnEchoingTelnetServer)
{
    ReplyHost h;
    h.link->telnet = true;
    RawComm(h.app->comm).connection.NetworkType = 0;  // standard mode: the transmit routine leaves the echo alone
    RawComm(h.app->comm).TelnetConnected = true;
    RawComm(h.app->comm).ServerEchoes = true;
    RawOutput(h.app->output).TraceMode = false;
    const int btn = h.form.Button("GO", 10, 500, 60, 520);
    h.o.SetCurFocusObj(h.form.Pos(kButton, btn));

    QElapsedTimer clock;
    clock.start();
    h.app->formsInline.ExecPXEnterKey("", 0, 0, 0, 0);
    h.app->formsInline.ExecPXEnterKey("Map", 1, 2, 3, 4);  // waits its turn
    EXPECT_EQ(h.link->sent, "\xff\xfe\x01");
    const std::string expected = "\xff\xfe\x01GO\r\xff\xfd\x01\xff\xfe\x01Map 1 2 3 4\r\xff\xfd\x01";
    std::vector<qint64> at;  // when the wire grew
    std::size_t seen = h.link->sent.size();
    while (clock.elapsed() < 5000 && h.link->sent != expected) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (h.link->sent.size() != seen) {
            seen = h.link->sent.size();
            at.push_back(clock.elapsed());
        }
    }
    EXPECT_EQ(h.link->sent, expected);
    // The record comes at least 50 ms after the DONT, the DO at least 50 ms after it.
    ASSERT_GE(at.size(), 2u);
    EXPECT_GE(at[0], 49);
    EXPECT_GE(at[1] - at[0], 49);

    // Echoing locally (DONT ECHO sent): the record alone, not echoed here.
    h.link->sent.clear();
    RawComm(h.app->comm).connection.NetworkType = 1;
    RawComm(h.app->comm).DontEchoSent = true;
    h.app->formsInline.QuietXmitChar("X\r");
    EXPECT_EQ(h.link->sent, "X\r");
    EXPECT_FALSE(h.app->comm.LocalEchoSuppressed());
}

} // namespace
