// The same host bytes give the same terminal however the link cuts them into
// receptions: each stream of the table is fed all at once, then in pieces
// of a few fixed sizes and at random points, and display memory, the cursor,
// the modes and what the terminal sent must come out the same.

#include "HostTestSupport.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

using hosttest::Term;

namespace {

const std::string E = "\x1b";

std::string Times(std::size_t n, char c) { return std::string(n, c); }

// Feeds bytes in the receptions that end at the cut points, the receive
// poll running after each, as a network link delivers them.
void FeedCut(Term& t, const std::string& bytes, const std::vector<std::size_t>& cuts)
{
    mv::App& app = t.app();
    std::size_t at = 0;
    auto piece = [&](std::size_t end) {
        app.comm.ReceiveFromLink(std::string_view(bytes).substr(at, end - at));
        app.host.PollingCommBuffer();
        at = end;
    };
    for (std::size_t c : cuts)
        if (c > at && c < bytes.size()) piece(c);
    piece(bytes.size());
    mv::DrainReceive(app, true);
}

// Everything the stream may change that a later stream would see.
std::string State(Term& t)
{
    mv::App& a = t.app();
    const mv::DisplayMemory& m = a.mem;
    std::ostringstream s;
    s << m.DumpTextBuffers(0, m.MaxRow()) << "\ncursor " << m.CurCol() << "," << m.CurRow() << " mem "
      << m.CurMemRow() << " abs " << m.AbsCurRow() << " past " << m.CursorPastEnd() << " rows " << m.FirstRow()
      << "-" << m.LastRow() << " top " << m.TopRow() << " margins " << m.LeftMargin() << "," << m.RightMargin()
      << " width " << m.MaxDisplayWidth() << " insert " << a.keyboard.InsertMode() << " format "
      << a.fkeys.FormatMode() << " functions " << a.fkeys.DisplayFunctions() << " straps " << a.host.StrapB()
      << a.host.StrapC() << " escape " << a.host.InEscSequence() << " waiting " << a.host.input.size()
      << "\nsent " << t.link->sent;
    return s.str();
}

// The replies of the handshake streams below.
void HandshakeReplies(Term& t)
{
    EXPECT_EQ(t.link->sent, "\x12\x12" + t.app().host.BuildTerminalStatus(7, 0));
}

// The status reply to ESC ^.
std::string Status(Term& t) { return t.app().host.BuildTerminalStatus(0, 0); }

// A terminal whose bell is noted in the record of what it sent, in its
// place among the replies.
struct BellNoted {
    class Desktop : public mv::RecordingDesktop {
    public:
        explicit Desktop(std::string& record) : record_(record) {}
        void Beep() override { record_ += "<bell>"; }

    private:
        std::string& record_;
    };
    BellNoted() { term.app().platform.SetDesktop(&desktop); }
    ~BellNoted() { term.app().platform.SetDesktop(nullptr); }
    Term term;
    Desktop desktop{term.link->sent};
};

struct Stream {
    const char* name;
    std::string bytes;
    // A check of the result itself (the stream fed whole), beside the
    // comparison; may be empty.
    std::function<void(Term&)> check;
};

TEST(SplitFeed, TheSameBytesGiveTheSameTerminalHoweverTheyArrive)
{
    const Stream streams[] = {
        {"without the line-end wrap the last column takes each further character",
         E + "&s1C" + Times(79, 'A') + "BCD",
         [](Term& t) {
             EXPECT_EQ(t.line(0), Times(79, 'A') + "D");
             EXPECT_EQ(t.mem().CurCol(), 79);
         }},
        {"the same in insert mode", E + "&s1C" + E + "Q" + Times(79, 'A') + "BCD",
         [](Term& t) { EXPECT_EQ(t.line(0), Times(79, 'A') + "D"); }},
        {"display functions: an escape sequence cut anywhere still ends the mode at its Z",
         E + "Y" + "ab" + E + "&Z" + "cd\r\n",
         [](Term& t) {
             EXPECT_FALSE(t.app().fkeys.DisplayFunctions());
             EXPECT_EQ(t.line(0), "ab" + E + "&Zcd");
         }},
        {"display functions: the controls before the Z are shown", E + "Y" + "\b" + E + "Zx",
         [](Term& t) { EXPECT_EQ(t.line(0), "\b" + E + "Zx"); }},
        {"format mode: the rest of a text goes on into the transmit-only field at the cursor",
         E + "W" + E + "['k" + E + "]j" + E + "{C" + E + "{Y]",
         [](Term& t) { EXPECT_EQ(t.line(0), "Y]"); }},
        {"format mode: with no field left the rest of the reception goes", E + "W" + E + "&a81C" + E + "{Q\b",
         nullptr},
        {"a backspace before the start of input moves to it, and the row still wraps at its end",
         "0123456789\x11\r\b" + Times(75, 'x'),
         [](Term& t) {
             EXPECT_EQ(t.line(0), "0123456789" + Times(70, 'x'));
             EXPECT_EQ(t.line(1), Times(5, 'x'));
         }},
        {"a DC1 with the cursor inside the row's text marks no start of input", "ABCDEF\b\b\b\x11\b",
         [](Term& t) { EXPECT_EQ(t.mem().CurCol(), 2); }},
        {"insert mode: an enhancement right of the margin keeps its column",
         E + "&a5C" + E + "5" + E + "&a3C" + E + "&dB" + E + "&a0C" + E + "Q" + "abcdef",
         [](Term& t) {
             EXPECT_EQ(t.enh(0, 2), ' ');
             EXPECT_EQ(t.enh(0, 6), 'B');
         }},
        {"insert mode: a character inserted after a backspace joins the field it lands in",
         "R" + E + "{F" + E + "X\b" + E + "Q\b%",
         [](Term& t) {
             const std::string& form = t.mem().FormBuf()[t.mem().RowOfLine(0)];
             EXPECT_EQ(Term::CodeAt(form, 0), ' ');
             EXPECT_EQ(Term::CodeAt(form, 2), '{');
         }},
        {"insert mode: a character set pushed past the row's end is gone",
         "C" + E + "Q" + Times(77, 'y') + "\x0f\babc", nullptr},
        {"insert mode on a 200-column row: a run pushed past every column is gone",
         E + "&w200X" + E + "&s1C" + Times(168, 'z') + "\x0f\r" + E + "Q" + Times(88, 'w'), nullptr},
        {"a local user key run by the host goes ahead of the text after the request",
         E + "&f1a1LQ" + E + "&fE=",
         [](Term& t) { EXPECT_EQ(t.line(0), "Q="); }},
        {"a block read released by DC1 moves the cursor before the text after it",
         "<" + E + "d" + "abcdef\x11" + Times(74, 'g'), nullptr},
        // With strap G a reply asks with DC2 first: the first DC1 gets that
        // DC2, the host's DC2 says it is ready, the second request's DC2
        // goes at once and its reply at the second DC1, however the DC1
        // and the DC2 after it arrive.
        {"the handshake: the host's DC2 right after its DC1 is taken after it",
         E + "&s1G" + E + "*s^" + "\x11\x12" + E + "*y^" + "\x11", HandshakeReplies},
        {"the handshake in display-functions mode",
         E + "&s1G" + E + "*s^" + E + "Y" + "\x11\x12" + E + "Z" + E + "*y^" + "\x11", HandshakeReplies},
        {"the handshake in record mode, shown",
         E + "&s1G" + E + "*s^" + E + "&p3d20c4P" + "ab\x11\x12" + "cd\n\x04" + E + "*y^" + "\x11",
         [](Term& t) { EXPECT_EQ(t.link->sent, "\x12" "S\r" "\x12" + t.app().host.BuildTerminalStatus(7, 0)); }},
        // The host is not yet ready, so the request owes its DC2: the first
        // DC1 gets that DC2 alone, and the insertion ends there. What came
        // after that DC1 is taken before the next item, as when the DC1
        // ended its reception.
        {"after the DC1 that paid a DC2: its text goes before a cursor address",
         E + "&s1G" + E + "^" + "\x11" + "D" + E + "&a8R",
         [](Term& t) { EXPECT_EQ(t.line(0), "D"); }},
        {"after the DC1 that paid a DC2: the next DC1 sends the reply before a later request asks",
         E + "&s1G" + E + "^" + "\x11\x11" + E + "^",
         [](Term& t) { EXPECT_EQ(t.link->sent, "\x12" + Status(t) + "\x12"); }},
        {"after the DC1 that paid a DC2: the cursor sense reports the cursor before a later move",
         E + "&s1G" + E + "&a2c1R" + E + "`" + "\x11" + "D\x11" + E + "&a9r40C" + "E",
         [](Term& t) {
             EXPECT_EQ(t.link->sent, "\x12" + E + "&a003c001Y\r");
             EXPECT_EQ(t.line(1), "  D");
         }},
        {"after the DC1 that paid a DC2: the next DC1 is not shown by a later display-functions mode",
         E + "&s1G" + E + "^" + "\x11\x11" + E + "Y" + "x",
         [](Term& t) {
             EXPECT_EQ(t.line(0), "x");
             EXPECT_EQ(t.link->sent, "\x12" + Status(t));
         }},
        {"after the DC1 that paid a DC2 in display-functions mode: its text is shown in the mode it ends",
         E + "&s1G" + E + "^" + E + "Y" + "\x11\b" + E + "Z" + "x",
         [](Term& t) {
             EXPECT_EQ(t.line(0), "\x11\b" + E + "Zx");
             EXPECT_FALSE(t.app().fkeys.DisplayFunctions());
         }},
        {"after the DC1 that paid a DC2: the next DC1's reply goes before format mode finds no field",
         E + "&s1G" + E + "^" + "\x11\x11" + E + "W" + "x",
         [](Term& t) { EXPECT_EQ(t.link->sent, "\x12" + Status(t)); }},
        {"after the DC1 that paid a DC2: a block read takes the line before a later enhancement",
         "abc" + E + "&s1G" + E + "d" + "\x11\x11" + E + "&dB" + "x",
         [](Term& t) { EXPECT_EQ(t.link->sent.find(E + "&d"), std::string::npos) << t.link->sent; }},
        {"after the DC1 that paid a DC2: a block read takes the line before a later block mode",
         "abc" + E + "&s1G" + E + "d" + "\x11\x11" + E + "&k1B",
         [](Term& t) { EXPECT_NE(t.link->sent.find("abc"), std::string::npos) << t.link->sent; }},
        {"after the DC1 that paid a DC2: the reply goes before a user key the host runs",
         E + "&f0a1k2LXY" + E + "&s1G" + E + "^" + "\x11\x11" + E + "&f1E",
         [](Term& t) { EXPECT_EQ(t.link->sent.substr(0, 1 + Status(t).size()), "\x12" + Status(t)); }},
        {"the handshake: a bell right after the DC1 rings after it",
         E + "&s1G" + E + "^" + "\x11\x07",
         [](Term& t) { EXPECT_EQ(t.link->sent, "\x12<bell>"); }},
        {"the host's roll moves display memory whatever the scroll bar last showed",
         E + "&a3yCS" + E + "c" + E + "T",
         [](Term& t) { EXPECT_EQ(t.mem().CurRow(), 2); }},
    };
    for (const Stream& s : streams) {
        SCOPED_TRACE(s.name);
        BellNoted whole;
        FeedCut(whole.term, s.bytes, {});
        if (s.check) s.check(whole.term);
        const std::string want = State(whole.term);

        std::vector<std::vector<std::size_t>> cutSets;
        for (std::size_t n : {1, 2, 3, 5, 7, 40}) {
            std::vector<std::size_t> cuts;
            for (std::size_t at = n; at < s.bytes.size(); at += n) cuts.push_back(at);
            cutSets.push_back(cuts);
        }
        std::mt19937 rng(64);
        for (int k = 0; k < 4; ++k) {
            std::vector<std::size_t> cuts;
            for (std::size_t at = 0; at < s.bytes.size();) cuts.push_back(at += 1 + rng() % 9);
            cutSets.push_back(cuts);
        }
        for (const auto& cuts : cutSets) {
            BellNoted split;
            FeedCut(split.term, s.bytes, cuts);
            const std::string got = State(split.term);
            EXPECT_EQ(got, want) << "first cut at " << (cuts.empty() ? 0 : cuts[0]);
            if (got != want) break;
        }
    }
}

} // namespace
