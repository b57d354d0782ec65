// The painter: enhancements, blink, masking, character sets, control codes,
// the cursor, the selection and the repaint cycle, read from the picture.
#include "display/RenderingTestAccess.h"
#include "RenderFixture.h"
#include "edit/EditTestAccess.h"
#include "display/DisplayMemoryTestAccess.h"

#include <QDir>

using namespace rendertest;

namespace {

// The look of each enhancement code: background (inverse -> box in the
// foreground), characters, underline, hidden in blink phase 1.
struct CodeLook { bool blink, inverse, underline, half; };
CodeLook LookOf(char code)
{
    const int bits = code - 64;
    return {bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8)};
}

} // namespace

TEST_F(RenderTest, EveryEnhancementCodeInBothBlinkPhases)
{
    mv::Rendering& r = app->render;
    const int T = r.TermTextColor(), B = r.TermBackColor(), H = r.HalfBrightColor();
    ASSERT_NE(T, H);
    // Row L holds "X" and a blank under one code, lower case (masked, so "*")
    // on odd codes' second row to cover the masked forms too.
    for (int k = 0; k < 16; ++k) {
        const char code = static_cast<char>('@' + k);
        SetRow(k, "X ", Runs(2, {{code, 2}}));
    }
    for (int cycle : {1, 2, 3}) {
        mv::RawRendering(r).BlinkCycle = cycle;
        PaintAll();
        for (int k = 0; k < 16; ++k) {
            const char code = static_cast<char>('@' + k);
            SCOPED_TRACE(std::string("code ") + code + " cycle " + std::to_string(cycle));
            const CodeLook l = LookOf(code);
            const int fg = l.half ? H : T;
            const int back = l.inverse ? fg : B;
            const int chars = l.inverse ? B : fg;
            const bool hidden = l.blink && cycle == 1;
            const int ul = (l.underline && !hidden) ? chars : -1;
            EXPECT_TRUE(SameImage(Cell(0, k), Expected(TextFace(), hidden ? ' ' : 'X', back, chars, ul)));
            EXPECT_TRUE(SameImage(Cell(1, k), Expected(TextFace(), ' ', back, chars, ul)));
            // Beyond the run the line is plain background.
            EXPECT_TRUE(SameImage(Cell(2, k), Expected(TextFace(), ' ', B, T)));
        }
    }
}

TEST_F(RenderTest, LowerCaseCodesMaskTheirTextAndLookLikeTheUpperCase)
{
    mv::Rendering& r = app->render;
    // "ab cd   " under a masked run of 8: five "*" (the blank between
    // included) and three blanks; then plain text.
    SetRow(0, "ab cd   xy", Runs(8, {{'b', 8}, {'@', 0}}));
    SetRow(1, "    ", Runs(4, {{'a', 4}}));            // only blanks stay blank
    SetRow(2, "pq", Runs(2, {{'S', 2}}));              // S masks, drawn plain
    mv::RawRendering(r).BlinkCycle = 2;
    PaintAll();
    const int T = r.TermTextColor(), B = r.TermBackColor();
    for (int c = 0; c < 5; ++c) EXPECT_TRUE(SameImage(Cell(c, 0), Expected(TextFace(), '*', T, B))) << c;
    for (int c = 5; c < 8; ++c) EXPECT_TRUE(SameImage(Cell(c, 0), Expected(TextFace(), ' ', T, B))) << c;
    EXPECT_TRUE(SameImage(Cell(8, 0), Expected(TextFace(), 'x', B, T)));
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(SameImage(Cell(c, 1), Expected(TextFace(), ' ', B, T)));
    EXPECT_TRUE(SameImage(Cell(0, 2), Expected(TextFace(), '*', B, T)));
    EXPECT_TRUE(SameImage(Cell(1, 2), Expected(TextFace(), '*', B, T)));
    EXPECT_EQ(app->mem.TextBuf1()[0], "ab cd   xy") << "masking works on a copy";
}

TEST_F(RenderTest, ThreeCharacterRunStringCoversTheWholeText)
{
    SetRow(0, std::string(20, 'M'), Runs(80, {{'B', 10}}));
    PaintAll();
    const mv::Rendering& r = app->render;
    for (int c : {0, 9, 10, 19})
        EXPECT_TRUE(SameImage(Cell(c, 0), Expected(TextFace(), 'M', r.TermTextColor(), r.TermBackColor()))) << c;
    EXPECT_TRUE(SameImage(Cell(20, 0), Expected(TextFace(), ' ', r.TermBackColor(), r.TermTextColor())));
}

TEST_F(RenderTest, CombinedRunsCutPiecesWhereEitherRunEnds)
{
    // Enhancement runs of 5 and 10 over set runs of 8 and 7: pieces 5, 3, 7.
    const std::string text = "qqqqqqqqqqqqqqq";
    SetRow(0, text, Runs(15, {{'B', 5}, {'@', 10}}), Runs(15, {{'O', 8}, {'I', 7}}));
    PaintAll();
    const mv::Rendering& r = app->render;
    const int T = r.TermTextColor(), B = r.TermBackColor();
    for (int c = 0; c < 5; ++c) EXPECT_TRUE(SameImage(Cell(c, 0), Expected(LineFace(), 'q', T, B))) << c;
    for (int c = 5; c < 8; ++c) EXPECT_TRUE(SameImage(Cell(c, 0), Expected(LineFace(), 'q', B, T))) << c;
    for (int c = 8; c < 15; ++c) EXPECT_TRUE(SameImage(Cell(c, 0), Expected(TextFace(), 'q', B, T))) << c;
}

TEST_F(RenderTest, LineDrawingSetAndControlCodeGlyphs)
{
    const mv::Rendering& r = app->render;
    const int T = r.TermTextColor(), B = r.TermBackColor();
    // Line-drawing set: printable characters from the line face as they are,
    // control characters as 224-255.
    SetRow(0, std::string("r,t\x1b", 4), "", Runs(4, {{'O', 0}}));
    // Base set: "AB", ESC, "C": the ESC from the line face at 224 + 27.
    SetRow(1, std::string("AB\x1b" "C", 4));
    // A row whose line-drawing piece comes first; the next row starts in the text face.
    SetRow(2, ",.AB", "", Runs(4, {{'O', 2}, {'I', 0}}));
    SetRow(3, ",.");
    PaintAll();
    EXPECT_TRUE(SameImage(Cell(0, 0), Expected(LineFace(), 'r', B, T)));
    EXPECT_TRUE(SameImage(Cell(1, 0), Expected(LineFace(), ',', B, T)));
    EXPECT_TRUE(SameImage(Cell(3, 0), Expected(LineFace(), 224 + 27, B, T)));
    EXPECT_TRUE(SameImage(Cell(0, 1), Expected(TextFace(), 'A', B, T)));
    EXPECT_TRUE(SameImage(Cell(2, 1), Expected(LineFace(), 251, B, T)));
    EXPECT_TRUE(SameImage(Cell(3, 1), Expected(TextFace(), 'C', B, T)));
    EXPECT_TRUE(SameImage(Cell(1, 2), Expected(LineFace(), '.', B, T)));
    EXPECT_TRUE(SameImage(Cell(2, 2), Expected(TextFace(), 'A', B, T)));
    EXPECT_TRUE(SameImage(Cell(1, 3), Expected(TextFace(), '.', B, T)));
    // The line glyphs differ from the text glyphs, and the horizontal line
    // reaches both edges of its cell so that neighbours join.
    EXPECT_FALSE(SameImage(Expected(LineFace(), ',', B, T), Expected(TextFace(), ',', B, T)));
    const QImage h = Cell(1, 0);
    bool left = false, right = false;
    for (int y = 0; y < h.height(); ++y) {
        left |= (h.pixel(0, y) & 0xFFFFFF) == (mv::Rendering::ToQRgb(T) & 0xFFFFFF);
        right |= (h.pixel(h.width() - 1, y) & 0xFFFFFF) == (mv::Rendering::ToQRgb(T) & 0xFFFFFF);
    }
    EXPECT_TRUE(left && right);
}

TEST_F(RenderTest, RowWithoutTextShowsOnlyBackground)
{
    SetRow(0, "", Runs(10, {{'B', 10}}));
    PaintAll();
    const mv::Rendering& r = app->render;
    for (int c = 0; c < 10; ++c)
        EXPECT_TRUE(SameImage(Cell(c, 0), Expected(TextFace(), ' ', r.TermBackColor(), r.TermTextColor())));
}

TEST_F(RenderTest, RunsEndingBeforeTheTextLeaveTheRestInTheLastColour)
{
    // Runs cover 3 columns; the other characters are drawn without a
    // background in the colour the last run left (half-bright).
    SetRow(0, "abcdef", Runs(3, {{'@', 1}, {'H', 2}}));
    PaintAll();
    const mv::Rendering& r = app->render;
    EXPECT_TRUE(SameImage(Cell(0, 0), Expected(TextFace(), 'a', r.TermBackColor(), r.TermTextColor())));
    EXPECT_TRUE(SameImage(Cell(2, 0), Expected(TextFace(), 'c', r.TermBackColor(), r.HalfBrightColor())));
    EXPECT_TRUE(SameImage(Cell(5, 0), Expected(TextFace(), 'f', r.TermBackColor(), r.HalfBrightColor())));
}

// ------------------------------------------------------------------ cursor

TEST_F(RenderTest, BlockAndBarCursors)
{
    mv::Rendering& r = app->render;
    mv::DisplayMemory& m = app->mem;
    const int T = r.TermTextColor(), B = r.TermBackColor(), H = r.HalfBrightColor();
    SetRow(0, "aJdE", Runs(4, {{'@', 1}, {'J', 1}, {'D', 1}, {'E', 1}}));
    SetRow(1, "z");
    mv::RawRendering(r).BlinkCycle = 2;
    struct Case { int shape, col; int back, ink, ul; unsigned char ch; };
    const int bar = -2;  // marker: a bar of CursorBarHeight rows in the ink colour
    const Case cases[] = {
        {2, 0, T, B, -1, 'a'},   // block on plain: box in T, character in B
        {2, 1, B, H, -1, 'J'},   // block on inverse half-bright: plain, character in H
        {1, 0, B, T, bar, 'a'},  // bar on plain
        {1, 2, B, T, -1, 'd'},   // bar on an underlined cell: the underline goes
        {2, 2, T, B, B, 'd'},    // block on underlined: box, underline in B
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("shape " + std::to_string(c.shape) + " col " + std::to_string(c.col));
        app->settings.SetDrawnCursorShape(c.shape);
        mv::RawMemory(m).CurRow = 0;
        mv::RawMemory(m).CurCol = c.col;
        r.ResetBlinkPhase();
        PaintAll();
        QImage want = Expected(TextFace(), c.ch, c.back, c.ink, c.ul == bar ? -1 : c.ul);
        if (c.ul == bar)
            for (int y = r.CellHeight() - 2; y < r.CellHeight() - 2 + r.CursorBarHeight(); ++y)
                for (int x = 0; x < r.CellWidth(); ++x) want.setPixel(x, y, mv::Rendering::ToQRgb(c.ink));
        EXPECT_TRUE(SameImage(Cell(c.col, 0), want));
        // The off phase restores the cell.
        mv::RawRendering(r).BlinkPhase = false;
        mv::RawRendering(r).BlinkRequest = true;
        r.RequestRepaint();
        r.CarryOutRepaint();
        EXPECT_FALSE(SameImage(Cell(c.col, 0), want));
    }
    // A blinking underlined cell in its hidden phase under the bar: the bar, no character.
    app->settings.SetDrawnCursorShape(1);
    mv::RawMemory(m).CurCol = 3;
    mv::RawRendering(r).BlinkCycle = 1;
    r.ResetBlinkPhase();
    PaintAll();
    QImage want = Expected(TextFace(), ' ', B, T);
    for (int y = r.CellHeight() - 2; y < r.CellHeight(); ++y)
        for (int x = 0; x < r.CellWidth(); ++x) want.setPixel(x, y, mv::Rendering::ToQRgb(T));
    EXPECT_TRUE(SameImage(Cell(3, 0), want));
    // On a window line below the used rows: the shape on plain background, no character.
    app->settings.SetDrawnCursorShape(2);
    mv::RawMemory(m).CurRow = 5;
    mv::RawMemory(m).CurCol = 0;
    PaintAll();
    EXPECT_TRUE(SameImage(Cell(0, 5), Expected(TextFace(), ' ', T, B)));
}

TEST_F(RenderTest, CursorBeyondTheTextTakesTheCodeOfTheRuns)
{
    mv::Rendering& r = app->render;
    mv::DisplayMemory& m = app->mem;
    const int T = r.TermTextColor(), B = r.TermBackColor();
    SetRow(0, "ab", Runs(10, {{'@', 2}, {'B', 8}}));  // runs cover 10 columns
    SetRow(1, "ab", Runs(80, {{'B', 0}}));            // a single run covers only the text
    app->settings.SetDrawnCursorShape(2);
    r.ResetBlinkPhase();
    mv::RawMemory(m).CurCol = 5;
    mv::RawMemory(m).CurRow = 0;
    PaintAll();
    EXPECT_TRUE(SameImage(Cell(5, 0), Expected(TextFace(), ' ', B, T))) << "block on inverse: plain";
    mv::RawMemory(m).CurRow = 1;
    PaintAll();
    EXPECT_TRUE(SameImage(Cell(5, 1), Expected(TextFace(), ' ', T, B))) << "block on plain: box";
}

TEST_F(RenderTest, HiddenCursorLeavesNoTraceAtTheNextOnPhase)
{
    mv::Rendering& r = app->render;
    SetRow(0, "abc");
    app->settings.SetDrawnCursorShape(2);
    mv::RawMemory(app->mem).CurCol = 1;
    r.ResetBlinkPhase();
    PaintAll();
    const QImage plain = Expected(TextFace(), 'b', r.TermBackColor(), r.TermTextColor());
    EXPECT_FALSE(SameImage(Cell(1, 0), plain));
    app->settings.SetDrawnCursorShape(0);  // the host's cursor off
    mv::RawRendering(r).BlinkRequest = true;
    r.RequestRepaint();
    r.CarryOutRepaint();
    EXPECT_TRUE(SameImage(Cell(1, 0), plain));
}

TEST_F(RenderTest, CursorWaitsWhileReceivedTextIsPending)
{
    mv::Rendering& r = app->render;
    SetRow(0, "abc");
    app->settings.SetDrawnCursorShape(2);
    mv::RawMemory(app->mem).CurCol = 0;
    app->host.input.AppendLocal("more");
    r.ResetBlinkPhase();
    PaintAll();
    EXPECT_TRUE(SameImage(Cell(0, 0), Expected(TextFace(), 'a', r.TermBackColor(), r.TermTextColor())));
}

// ----------------------------------------------------------------- selection

class SelectionTest : public RenderTest {
protected:
    SelectionTest() : RenderTest(20) {}
};

TEST_F(SelectionTest, StreamSelectionAcrossTheRingWrap)
{
    mv::Rendering& r = app->render;
    mv::DisplayMemory& m = app->mem;
    // A wrapped ring of 20 rows: rows 15..19 then 0..5 in use, window from 16.
    for (int row = 0; row < 20; ++row) mv::RawMemory(m).TextBuf1[row] = "row" + std::to_string(row);
    mv::RawMemory(m).FirstRow = 15;
    mv::RawMemory(m).LastRow = 5;
    mv::RawMemory(m).TopRow = 16;
    mv::Edit& e = app->edit;
    mv::RawEdit(e).SelectActive = true;
    mv::RawEdit(e).SelectStartRow = 18;
    mv::RawEdit(e).SelectStartCol = 3;
    mv::RawEdit(e).SelectEndRow = 1;
    mv::RawEdit(e).SelectEndCol = 4;
    mv::RawEdit(e).SelectDirection = 1;
    mv::RawRendering(r).BlinkRequest = true;  // a selection makes every paint a full repaint
    r.RequestRepaint();
    r.CarryOutRepaint();
    const int B = r.TermBackColor();
    const int inv = (~B) & 0xFFFFFF;
    auto selected = [&](int col, int line) { return Pixel(CellX(col), CellY(line)) == inv; };
    // Window line L shows ring row 16 + L (wrapping after 19).
    EXPECT_FALSE(selected(79, 1));  // row 17
    EXPECT_FALSE(selected(2, 2));   // row 18 before the start column
    EXPECT_TRUE(selected(3, 2));
    EXPECT_TRUE(selected(79, 2));
    EXPECT_TRUE(selected(0, 3));    // row 19
    EXPECT_TRUE(selected(40, 4));   // row 0, after the wrap
    EXPECT_TRUE(selected(4, 5));    // row 1 up to the end column
    EXPECT_FALSE(selected(5, 5));
    EXPECT_FALSE(selected(0, 6));   // row 2
    EXPECT_FALSE(selected(0, 12));  // below LastRow: never highlighted
}

TEST_F(SelectionTest, SelectionsThatHighlightNothing)
{
    mv::Rendering& r = app->render;
    mv::DisplayMemory& m = app->mem;
    for (int row = 0; row < 6; ++row) mv::RawMemory(m).TextBuf1[row] = "text";
    mv::RawMemory(m).LastRow = 5;
    mv::Edit& e = app->edit;
    struct Case { int sr, sc, er, ec, dir; };
    const Case cases[] = {
        {1, 1001, 2, -1, 1},  // end of one row to the start of the next
        {2, -1, 2, -1, 1},    // both at the start of the same row
        {2, 1001, 2, 1001, 1},
        {2, 5, -2, -2, 0},    // mouse down, no end point yet
    };
    for (const Case& c : cases) {
        mv::RawEdit(e).SelectActive = true;
        mv::RawEdit(e).SelectStartRow = c.sr;
        mv::RawEdit(e).SelectStartCol = c.sc;
        mv::RawEdit(e).SelectEndRow = c.er;
        mv::RawEdit(e).SelectEndCol = c.ec;
        mv::RawEdit(e).SelectDirection = c.dir;
        const int copies = r.WindowCopies();
        mv::RawRendering(r).BlinkRequest = true;
        r.RequestRepaint();
        r.CarryOutRepaint();
        EXPECT_GT(r.WindowCopies(), copies) << "the picture still reaches the window";
        for (int line = 0; line < 6; ++line)
            for (int col : {0, 4, 79})
                EXPECT_NE(Pixel(CellX(col), CellY(line)), (~r.TermBackColor()) & 0xFFFFFF) << line << "," << col;
    }
}

// -------------------------------------------------------------- repaint cycle

TEST_F(RenderTest, CallWithoutRequestsOnlyStoresThePaintTime)
{
    mv::Rendering& r = app->render;
    SetRow(0, "abc");
    PaintAll();
    mv::RawMemory(app->mem).TextBuf1[0] = "xyz";
    mv::RawMemory(app->mem).RowChanged[0] = 0;
    const QImage before = r.SourceDC().copy();
    mv::RawRendering(r).LastPaintTime = -1;
    r.RequestRepaint();
    r.CarryOutRepaint();
    EXPECT_EQ(r.SourceDC(), before);
    EXPECT_GE(r.LastPaintTime(), 0);
    EXPECT_EQ(app->mem.RowChanged()[0], 0) << "the hints stay for the next paint";
}

TEST_F(RenderTest, ChangedLinesPassRedrawsMarkedAndBlinkingLinesOnly)
{
    mv::Rendering& r = app->render;
    SetRow(0, "aaa");
    SetRow(1, "bbb", Runs(3, {{'A', 3}}));  // blinking
    SetRow(2, "ccc");
    mv::RawRendering(r).BlinkCycle = 2;
    PaintAll();
    mv::DisplayMemory& m = app->mem;
    mv::RawMemory(m).TextBuf1[0] = "AAA";
    mv::RawMemory(m).TextBuf1[2] = "CCC";
    mv::RawMemory(m).RowChanged[2] = 40;  // marked at column 40: still redrawn from column 0
    mv::RawRendering(r).BlinkCycle = 1;
    mv::RawRendering(r).BlinkRequest = true;
    r.RequestRepaint();
    r.CarryOutRepaint();
    const int T = r.TermTextColor(), B = r.TermBackColor();
    EXPECT_TRUE(SameImage(Cell(0, 0), Expected(TextFace(), 'a', B, T))) << "unmarked line keeps its picture";
    EXPECT_TRUE(SameImage(Cell(0, 1), Expected(TextFace(), ' ', B, T))) << "blinking line redrawn";
    EXPECT_TRUE(SameImage(Cell(0, 2), Expected(TextFace(), 'C', B, T)));
    EXPECT_EQ(m.RowChanged()[2], -1);
    EXPECT_EQ(m.RowChanged()[-1], 0);
}

TEST_F(RenderTest, LinesBelowTheNewestRowAreBlankedOnlyWhenAsked)
{
    mv::Rendering& r = app->render;
    mv::DisplayMemory& m = app->mem;
    for (int row = 0; row < 10; ++row) SetRow(row, "line");
    PaintAll();
    mv::RawMemory(m).LastRow = 5;
    mv::RawMemory(m).RowChanged[0] = 0;
    m.MarkScreenChanged();
    r.RequestRepaint();
    r.CarryOutRepaint();
    const int T = r.TermTextColor(), B = r.TermBackColor();
    EXPECT_TRUE(SameImage(Cell(0, 8), Expected(TextFace(), 'l', B, T))) << "kept without the request";
    mv::RawMemory(m).RowChanged[-2] = -1;
    mv::RawMemory(m).RowChanged[0] = 0;
    m.MarkScreenChanged();
    r.RequestRepaint();
    r.CarryOutRepaint();
    EXPECT_TRUE(SameImage(Cell(0, 8), Expected(TextFace(), ' ', B, T)));
    EXPECT_TRUE(SameImage(Cell(0, 5), Expected(TextFace(), 'l', B, T)));
}

TEST_F(RenderTest, WindowStartingNearTheRingEndWraps)
{
    mv::DisplayMemory& m = app->mem;
    mv::RawMemory(m).TextBuf1[m.MaxRow() - 1] = "p";
    mv::RawMemory(m).TextBuf1[m.MaxRow()] = "q";
    mv::RawMemory(m).TextBuf1[0] = "r";
    mv::RawMemory(m).FirstRow = m.MaxRow() - 1;
    mv::RawMemory(m).LastRow = 0;
    mv::RawMemory(m).TopRow = m.MaxRow() - 1;
    PaintAll();
    const mv::Rendering& r = app->render;
    EXPECT_TRUE(SameImage(Cell(0, 0), Expected(TextFace(), 'p', r.TermBackColor(), r.TermTextColor())));
    EXPECT_TRUE(SameImage(Cell(0, 1), Expected(TextFace(), 'q', r.TermBackColor(), r.TermTextColor())));
    EXPECT_TRUE(SameImage(Cell(0, 2), Expected(TextFace(), 'r', r.TermBackColor(), r.TermTextColor())));
}

TEST_F(RenderTest, ScrolledRightRowsStillStartAtColumnZero)
{
    mv::Rendering& r = app->render;
    SetRow(0, "0123456789ABCDEF");
    r.SetLeftCol(10);
    PaintAll();
    EXPECT_TRUE(SameImage(Cell(10, 0), Expected(TextFace(), 'A', r.TermBackColor(), r.TermTextColor())));
    EXPECT_EQ(CellX(10), 8);
}

TEST_F(RenderTest, CursorPanelAndVerticalBarFollowTheCursor)
{
    mv::Rendering& r = app->render;
    mv::DisplayMemory& m = app->mem;
    PaintAll();
    EXPECT_EQ(r.CursorPosition().Caption, " 1, 1");
    EXPECT_EQ(r.TermVScroll().Value, 0);
    for (int row = 0; row < 60; ++row) SetRow(row, "x");
    mv::RawMemory(m).TopRow = 40;
    mv::RawMemory(m).CurRow = 3;
    mv::RawMemory(m).CurCol = 9;
    PaintAll();
    EXPECT_EQ(r.CursorPosition().Caption, " 44, 10");
    EXPECT_EQ(r.TermVScroll().Value, 43);
    EXPECT_EQ(r.TermVScroll().Max, 43) << "the maximum first grows to the cursor's line";
    PaintAll();
    EXPECT_EQ(r.TermVScroll().Max, 59) << "then it becomes the used span";
    EXPECT_EQ(r.TermVScroll().Value, 43);
    EXPECT_EQ(r.VScrollValue(), 43);
}
