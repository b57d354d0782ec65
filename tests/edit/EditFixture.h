#pragma once
// A terminal with a known window geometry (8 x 16 cells, text origin 8, 8;
// 24 lines of 80 columns), rows put straight into display memory, the edit
// operations' recording port and a clock the test moves.

#include "host/stream/HostTestSupport.h"
#include "edit/EditTestAccess.h"
#include "display/DisplayMemoryTestAccess.h"
#include "display/RenderingTestAccess.h"

#include <string>
#include <vector>

namespace edittest {

struct EditTerm : hosttest::Term {
    explicit EditTerm(int ringRows = 200) : Term(ringRows)
    {
        mv::Rendering& r = app().render;
        RawRendering(r).CellWidth = 8;
        RawRendering(r).CellHeight = 16;
        RawRendering(r).TextOriginX = 8;
        RawRendering(r).TextOriginY = 8;
        r.SetScreenRows(24);
        r.SetVisibleCols(80);
        r.SetLeftCol(0);
        RawRendering(r).TerminalWindow.Width = 80 * 8 + 16;
        RawRendering(r).TerminalWindow.Height = 24 * 16 + 16;
        app().mem.ResizeRowChanged(24);
        app().comm.SetRemoteMode(false);
        ed().SetClock([this] { return now; });
    }
    mv::Edit& ed() { return app().edit; }
    mv::RecordingEditPort& port() { return *ed().recording(); }

    // Rows 0.. from the texts; the window shows them from row 0.
    void rows(const std::vector<std::string>& texts, int first = 0)
    {
        mv::DisplayMemory& m = mem();
        int r = first;
        for (const std::string& t : texts) {
            mv::RawMemory(m).TextBuf1[static_cast<std::size_t>(r)] = t;
            mv::RawMemory(m).LastRow = r;
            r = m.NextRow(r);
        }
        mv::RawMemory(m).FirstRow = first;
        mv::RawMemory(m).TopRow = first;
        mv::RawMemory(m).CurRow = 0;
        mv::RawMemory(m).CurCol = 0;
        mv::RawMemory(m).CurMemRow = first;
        mv::RawMemory(m).AbsCurRow = -1;
        mv::RawMemory(m).CursorPastEnd = false;
    }
    std::string sent() const { return link->sent; }
    std::string row(int r) { return mem().TextBuf1()[static_cast<std::size_t>(r)]; }

    // Pixel positions: a fraction of a cell from the left of column col, the
    // middle of window line L.
    static float X(int col, double frac = 0.5) { return static_cast<float>(8 + (col + frac) * 8); }
    static float Y(int line) { return static_cast<float>(8 + line * 16 + 8); }

    void press(int col, int line, int shift = 0, double frac = 0.5) { ed().TerminalWindow_MouseDown(1, shift, X(col, frac), Y(line)); }
    void release(int col, int line, double frac = 0.5) { ed().TerminalWindow_MouseUp(1, 0, X(col, frac), Y(line)); }
    void moveTo(float x, float y)
    {
        now += 0.05;
        ed().TerminalWindow_MouseMove(1, 0, x, y);
    }
    void select(int sr, int sc, int er, int ec, int block = 0)
    {
        mv::Edit& e = ed();
        mv::RawEdit(e).SelectStartRow = sr;
        mv::RawEdit(e).SelectStartCol = sc;
        mv::RawEdit(e).SelectEndRow = er;
        mv::RawEdit(e).SelectEndCol = ec;
        mv::RawEdit(e).SelectDirection = 1;
        mv::RawEdit(e).SelectBlockMode = block;
        mv::RawEdit(e).SelectActive = true;
    }
    std::string ends()
    {
        const mv::Edit& e = ed();
        if (!e.SelectActive()) return "none";
        return std::to_string(e.SelectStartRow()) + ":" + std::to_string(e.SelectStartCol()) + "-" + std::to_string(e.SelectEndRow()) + ":"
            + std::to_string(e.SelectEndCol());
    }

    double now = 100;
};

} // namespace edittest
