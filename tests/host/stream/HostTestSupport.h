#pragma once
// A terminal fed through the receive poll, with a recording link.

#include "comm/Transport.h"
#include "display/DisplayMemoryRuns.h"
#include "harness/Replay.h"
#include "support/TestApp.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace hosttest {

struct Term {
    explicit Term(int rows = 200) : t(rows)
    {
        link = new mv::RecordingTransport();
        t->comm.AttachLink(std::unique_ptr<mv::Transport>(link));
        // Plain 8-bit host text unless a test asks for Roman-8.
        t->settings.SetHostCharacterSet("Latin1");
    }
    mv::App& app() { return *t; }
    mv::DisplayMemory& mem() { return t->mem; }
    void feed(const std::string& bytes, std::size_t chunk = 0) { mv::FeedHostBytes(*t, bytes, chunk, true); }

    // Text of window line L.
    std::string line(int L) { return t->mem.TextBuf1()[t->mem.RowOfLine(L)]; }
    // The enhancement code in effect at column col of window line L (' ' none).
    char enh(int L, int col) { return CodeAt(t->mem.CntlBuf()[t->mem.RowOfLine(L)], col); }
    char set(int L, int col) { return CodeAt(t->mem.ShiftBuf()[t->mem.RowOfLine(L)], col); }
    static char CodeAt(const std::string& runs, int col)
    {
        int start = 0;
        char code = ' ';
        for (const auto& r : mv::runs::Decode(runs)) {
            if (col < start) break;
            code = r.code;
            if (r.len == 0) break;
            start += r.len;
            if (col < start) break;
        }
        return code;
    }
    // Everything a feed can change that the tests compare.
    std::string state()
    {
        const auto& m = t->mem;
        std::ostringstream s;
        s << mv::WindowDump(*t) << "\ncursor " << m.CurCol() << "," << m.CurRow() << " abs " << m.AbsCurRow()
          << " mem " << m.CurMemRow() << " past " << m.CursorPastEnd() << " rows " << m.FirstRow() << "-"
          << m.LastRow() << " top " << m.TopRow() << " margins " << m.LeftMargin() << "," << m.RightMargin()
          << " insert " << t->keyboard.InsertMode() << " esc " << t->host.InEscSequence() << " sent "
          << link->sent.size();
        return s.str();
    }

    mvtest::TestApp t;
    mv::RecordingTransport* link;
};

// The capabilities of the terminfo description, by name (tests/data/host).
inline std::map<std::string, std::string> Terminfo()
{
    std::map<std::string, std::string> caps;
    std::ifstream in(std::string(MORVEX_TEST_DATA) + "/host/terminfo_hp70092.txt");
    std::string name, hex;
    while (in >> name) {
        if (name[0] == '#') {
            std::getline(in, hex);
            continue;
        }
        in >> hex;
        std::string bytes;
        for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
            bytes.push_back(static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16)));
        caps[name] = bytes;
    }
    return caps;
}

} // namespace hosttest
