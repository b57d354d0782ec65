#pragma once
// A small application for display-memory cases: an 80-column screen, margins
// 0 and 79, a window of ScreenRows lines over a ring of `rows` rows.

#include "support/TestApp.h"
#include "display/DisplayMemoryTestAccess.h"

#include <string>

namespace dmtest {

struct Mem {
    explicit Mem(int rows = 200, int screenRows = 24) : t(rows)
    {
        t->render.SetScreenRows(screenRows);
        t->comm.SetRemoteMode(false);
    }
    mv::DisplayMemory& m() { return t->mem; }
    mv::App& a() { return *t; }
    // Text through the insertion routine, as the receive poll hands it over.
    void put(const std::string& text)
    {
        t->mem.UpdateTextBuf(text);
    }
    const std::string& row(int r) { return t->mem.TextBuf1()[static_cast<size_t>(r)]; }
    // Sets a row's text directly.
    void setRow(int r, const std::string& text) { mv::RawMemory(t->mem).TextBuf1[static_cast<size_t>(r)] = text; }
    // Memory holding rows 0..last, cursor on ring row `cur` shown at its line.
    void fill(int last, int cur = 0)
    {
        mv::RawMemory(t->mem).LastRow = last;
        mv::RawMemory(t->mem).CurMemRow = cur;
        mv::RawMemory(t->mem).CurRow = cur;
        for (int r = 0; r <= last; ++r) setRow(r, "row" + std::to_string(r));
    }

    mvtest::TestApp t;
};

inline std::string Bytes(std::initializer_list<int> v)
{
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

} // namespace dmtest
