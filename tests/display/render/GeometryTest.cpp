// Size arithmetic, font sizes, resize handling, layout, scroll bars, colour
// schemes and the message panel.
#include "display/RenderingTestAccess.h"
#include "RenderFixture.h"
#include "edit/EditTestAccess.h"
#include "display/DisplayMemoryTestAccess.h"
#include "settings/SettingsTestAccess.h"
#include <cstdlib>

using namespace rendertest;

// ------------------------------------------------------------ size arithmetic

TEST_F(RenderTest, WindowSizeAndLinesAndColumnsAreInverse)
{
    // The sizes set by SetScreenDimensions() are read back through GetTermDimensions(), so an
    // error in one direction that the other does not share shows up.
    mv::Rendering& r = app->render;
    struct Case { int font, rows, cols; double height, width; };
    // Heights and widths in twips at 15 twips to the pixel.
    const Case cases[] = {
        {0, 24, 80, 6300, 7740},    {1, 24, 80, 7740, 10155},
        {2, 24, 80, 9180, 12570},   {3, 24, 80, 11490, 16192.5},  // 740 px or more: 10 px more
        {1, 24, 132, 7740, 16395},  {0, 24, 200, 6300, 18540},
        {1, 40, 80, 11730, 10155},  {0, 60, 132, 12930, 12420},
    };
    // Size 0: 24 lines of 12 px and 132 px more make 420 px, 6300 twips; 60 lines make 720 + 132 +
    // 10 = 862 px, 12930 twips. In width, 80 columns of 6 px and 36 px more make 516 px, 7740
    // twips.
    for (const Case& c : cases) {
        SCOPED_TRACE("font " + std::to_string(c.font) + " " + std::to_string(c.rows) + "x" + std::to_string(c.cols));
        app->settings.SetFontIndex(c.font);
        r.SetFontValues();
        r.SetScreenDimensions(c.rows, c.cols);
        EXPECT_DOUBLE_EQ(r.Window().Height, c.height);
        EXPECT_DOUBLE_EQ(r.Window().Width, c.width);
        // Setting the size must not leave the resize flag on once the call is done.
        EXPECT_FALSE(r.ResizeInProgress());
        int rows = 0, cols = 0;
        r.GetTermDimensions(rows, cols);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(cols, c.cols);
    }
}

TEST_F(RenderTest, ScreenCapsTheWindowAndFewerLinesFit)
{
    mv::Rendering& r = app->render;
    // 24 lines by 132 columns of size 1 would need 516 by 1093 px, more than this screen has in
    // either direction.
    RawRendering(r).ScreenWidth = 640;
    RawRendering(r).ScreenHeight = 400;
    app->settings.SetFontIndex(1);
    r.SetFontValues();
    r.SetScreenDimensions(24, 132);
    EXPECT_DOUBLE_EQ(r.Window().Height, 400 * 15);
    EXPECT_DOUBLE_EQ(r.Window().Width, 640 * 15);
    int rows = 0, cols = 0;
    r.GetTermDimensions(rows, cols);
    // The lines and columns come from the capped window, not from the numbers asked for.
    EXPECT_LT(rows, 24);
    EXPECT_LT(cols, 132);
}

TEST(FontCap, LargestSizeByScreenWidth)
{
    // The widths lie on both sides of each step, at 800, 1024 and 1280 px; beyond the last one the
    // cap stays at 3.
    const std::pair<int, int> cases[] = {{640, 0}, {799, 0}, {800, 1}, {1023, 1}, {1024, 2},
                                         {1279, 2}, {1280, 3}, {2560, 3}};
    for (auto [width, cap] : cases) EXPECT_EQ(mv::Rendering::FontIndexCap(width), cap) << width;
}

TEST_F(RenderTest, FontSizeCommandsCycleWithinTheCap)
{
    mv::Rendering& r = app->render;
    struct Case { int screen, start; bool next; int result; };
    // The cap follows from the screen width: 0 at 700, 1 at 900, 2 at 1024 and 3 at 1280. Stepping
    // up from the cap, or from a size above it, starts again at 0; stepping down from 0 goes to
    // the cap, and so does 3 on a 1024 px screen.
    const Case cases[] = {
        {1024, 0, true, 1}, {1024, 1, true, 2}, {1024, 2, true, 0}, {1024, 3, true, 0},
        {1024, 0, false, 2}, {1024, 3, false, 2}, {900, 1, true, 0}, {900, 0, false, 1},
        {700, 0, true, 0}, {1280, 3, true, 0}, {1280, 0, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen) + " from " + std::to_string(c.start));
        RawRendering(r).ScreenWidth = c.screen;
        app->settings.SetFontIndex(c.start);
        r.SetFontValues();
        if (c.next) r.ChangeFontSize_Click(); else r.DecreaseFontSize_Click();
        EXPECT_EQ(app->settings.FontIndex(), c.result);
        // A size chosen by command is also the saved one, unlike the lowering done by
        // AdjustFontIndex().
        EXPECT_EQ(app->settings.SavedFontIndex(), c.result);
        const int heights[4] = {12, 16, 20, 26};
        EXPECT_EQ(r.CellHeight(), heights[c.result]);
        // The cursor bar is one pixel high in the smallest size and two in the others.
        EXPECT_EQ(r.CursorBarHeight(), c.result == 0 ? 1 : 2);
        // The picture and the message panel take the text face of the new size.
        EXPECT_EQ(r.TerminalWindow().FontName, r.TermFontTable()[c.result]);
        EXPECT_EQ(r.TermMsgPanel().FontName, r.TermFontTable()[c.result]);
    }
}

TEST_F(RenderTest, LargerFontKeepsTheWindowOnTheScreen)
{
    mv::Rendering& r = app->render;
    RawRendering(r).ScreenWidth = 1280;
    RawRendering(r).ScreenHeight = 1024;
    // Size 3 for 24 x 80: 16192.5 x 11490 twips on a 19200 x 15360 screen.
    struct Case { int state; double left, top, wantLeft, wantTop; };
    // A window that no longer fits moves to screen less window: 19200 - 16192.5 = 3007.5 across
    // and 15360 - 11490 = 3870 down. In the second case 1500 + 16192.5 stays below 19200.
    const Case cases[] = {
        {0, 9000, 4500, 3008, 3870},  // both edges past the screen: 3007.5 goes to the even 3008
        {0, 1500, 600, 1500, 600},    // still fits: not moved
        {2, 9000, 4500, 9000, 4500},  // maximised: not moved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        // Each case starts from size 2, so that the click below leads to size 3, the cap for 1280
        // px.
        app->settings.SetFontIndex(2);
        r.SetFontValues();
        mv::RawRendering(r).Window.WindowState = c.state;
        mv::RawRendering(r).Window.Left = c.left;
        mv::RawRendering(r).Window.Top = c.top;
        r.ChangeFontSize_Click();
        ASSERT_EQ(app->settings.FontIndex(), 3);
        EXPECT_DOUBLE_EQ(r.Window().Left, c.wantLeft);
        EXPECT_DOUBLE_EQ(r.Window().Top, c.wantTop);
    }
    // The last case leaves the window maximised, so the normal state is put back.
    mv::RawRendering(r).Window.WindowState = 0;
}

TEST_F(RenderTest, NarrowerScreenLowersTheFontOnce)
{
    mv::Rendering& r = app->render;
    // Size 3 has to be allowed at first, so that the narrower screen set below is what rules it
    // out.
    RawRendering(r).ScreenWidth = 1280;
    app->settings.SetFontIndex(3);
    r.SetFontValues();
    RawRendering(r).ScreenWidth = 1024;
    EXPECT_TRUE(r.AdjustFontIndex());
    EXPECT_EQ(app->settings.FontIndex(), 2);
    // The saved index keeps the user's size 3; only the size in use is lowered to the cap of 2.
    EXPECT_EQ(app->settings.SavedFontIndex(), 3);
    EXPECT_EQ(r.CellWidth(), 10);
    EXPECT_EQ(r.ScreenRows(), 24);
    RawRendering(r).ScreenWidth = 1920;
    // A wider screen does not raise the size again: the call reports no change and size 2 stays.
    EXPECT_FALSE(r.AdjustFontIndex());
    EXPECT_EQ(app->settings.FontIndex(), 2);
}

TEST_F(RenderTest, ShrinkingBelow24LinesStepsTheFontDown)
{
    mv::Rendering& r = app->render;
    app->settings.SetFontIndex(3);
    r.SetFontValues();
    // The program sets 24 by 80 first, so the resize below differs from its own size and counts as
    // the user's.
    r.SetScreenDimensions(24, 80);
    // The user drags the window to 600 pixels high: 24 lines of size 3 (18
    // fit) and 2 (23) do not fit, size 1 gives 29, and the window is fitted
    // to them.
    r.WindowResized(r.Window().Width, 600 * 15, 0);
    // Of 600 px, 468 remain for lines after the fixed 132. That is 18 lines of 26 px, 23 of 20 px
    // or 29 of 16 px, and size 1 is the first to reach 24.
    EXPECT_EQ(app->settings.FontIndex(), 1);
    EXPECT_EQ(app->settings.SavedFontIndex(), 1);
    EXPECT_EQ(r.ScreenRows(), 29);
    // 29 lines of 16 px and 132 px make 596 px, 8940 twips, so the window loses the 4 px that held
    // no whole line.
    EXPECT_DOUBLE_EQ(r.Window().Height, 8940);
    // Lower still: size 0 is the last step, fewer lines remain only below it.
    r.WindowResized(r.Window().Width, 300 * 15, 0);
    // 300 px would hold 168 / 12 = 14 lines of size 0. With no smaller size to go to, the line
    // count is held at 24.
    EXPECT_EQ(app->settings.FontIndex(), 0);
    EXPECT_EQ(r.ScreenRows(), 24);
}

TEST_F(RenderTest, TooNarrowWindowSnapsBackToTheMinimumWidth)
{
    mv::Rendering& r = app->render;
    r.WindowResized(300 * 15, r.Window().Height, 0);
    // The minimum depends on the screen width: 495 px on the fixture's screen and 593 px once the
    // screen is 800 px wide.
    EXPECT_DOUBLE_EQ(r.Window().Width, 495 * 15);
    RawRendering(r).ScreenWidth = 800;
    r.WindowResized(300 * 15, r.Window().Height, 0);
    EXPECT_DOUBLE_EQ(r.Window().Width, 593 * 15);
}

TEST_F(RenderTest, LateEchoOfTheProgramsOwnResizeIsIgnored)
{
    mv::Rendering& r = app->render;
    // A reference, so the checks below read the live count of layouts and not a copy.
    int& layouts = mv::RawRendering(r).HeadlessView.layouts;
    layouts = 0;
    // The window system applies the program's own size later (as X11 does).
    app->settings.SetFontIndex(2);
    r.SetFontValues();
    r.ChangeScreenSize(0);
    // Both are read after the program's own resize, so that the event below carries exactly the
    // size it has just set.
    const double w = r.Window().Width, h = r.Window().Height;
    const int before = layouts;
    const int fontBefore = app->settings.FontIndex();
    r.WindowResized(w, h, 0);
    EXPECT_EQ(layouts, before) << "the echo neither repeats nor undoes the resize";
    EXPECT_EQ(app->settings.FontIndex(), fontBefore);
    // A real change by the user afterwards is handled.
    r.WindowResized(w + 150 * 15, h + 100 * 15, 0);
    EXPECT_GT(layouts, before);
}

TEST_F(RenderTest, ManyLinesGetTheirOwnChangeMarks)
{
    mv::Rendering& r = app->render;
    app->settings.SetFontIndex(0);
    r.SetFontValues();
    // 150 lines of 12 px with 142 px more need 1942 px; on a lower screen the window would be
    // capped and fewer lines would fit.
    RawRendering(r).ScreenHeight = 2400;
    r.SetScreenDimensions(150, 80);
    r.WindowResized(r.Window().Width + 15, r.Window().Height, 0);  // the user widens it a little
    ASSERT_EQ(r.ScreenRows(), 150);
    // The marks have to reach the last row shown, index 149, before rows up there can be marked.
    EXPECT_GE(app->mem.RowChanged().hi(), 149);
    for (int row = 0; row < 150; ++row) SetRow(row, "x");
    PaintAll();
    // Row 140 is changed behind the editor's back and marked by hand: 0 stands for a changed row
    // here, and -1 for one without a mark.
    mv::RawMemory(app->mem).TextBuf1[140] = "y";
    mv::RawMemory(app->mem).RowChanged[140] = 0;
    app->mem.MarkScreenChanged();
    r.RequestRepaint();
    // The request alone does not yet draw; the image is compared after the repaint has been
    // carried out.
    r.CarryOutRepaint();
    EXPECT_TRUE(SameImage(Cell(0, 140), Expected(TextFace(), 'y', r.TermBackColor(), r.TermTextColor())));
    EXPECT_EQ(app->mem.RowChanged()[141], -1) << "an unmarked line beyond 100 is left alone";
}

TEST_F(RenderTest, MaximiseAndRestoreGiveBackLinesAndColumns)
{
    mv::Rendering& r = app->render;
    r.ChangeSizeMax_Click();
    EXPECT_EQ(r.Window().WindowState, 2);
    EXPECT_TRUE(app->settings.WindowMaximized());
    EXPECT_GT(r.ScreenRows(), 24);
    // The line count from before is kept while the window is maximised, and the restore below
    // depends on it.
    EXPECT_EQ(r.SavedScreenRows(), 24);
    mv::RawRendering(r).Window.WindowState = 0;
    // 20000 twips are 1333 px, far more than 24 by 80 need. The result is still 24 by 80, so it
    // comes from the saved numbers and not from the reported size.
    r.WindowResized(20000, 20000, 0);
    EXPECT_EQ(r.ScreenRows(), 24);
    EXPECT_EQ(r.VisibleCols(), 80);
    EXPECT_FALSE(app->settings.WindowMaximized());
    // The saved count is back at 0, so a later resize is not taken for a restore.
    EXPECT_EQ(r.SavedScreenRows(), 0);
}

// --------------------------------------------------------------------- layout

TEST_F(RenderTest, FunctionKeyRowFitsTheWidth)
{
    mv::Rendering& r = app->render;
    struct Case { int heightPx, pictureWidth; bool twelve; int w, g, margin, keyHeight; };
    // Twelve keys take 12w + 15g and eight take 8w + 9g; the margin is half of what is left. For
    // 1300 px that is 12 * 99 + 15 * 6 = 1278 and a margin of 11, for 600 px 8 * 72 + 9 * 2 = 594
    // and a margin of 3.
    const Case cases[] = {
        {1100, 1300, true, 99, 6, 11, 60},
        {600, 700, true, 55, 2, 5, 40},
        {600, 600, false, 72, 2, 3, 40},
        {600, 440, false, 55, 1, -6, 40},  // narrower than any row: fixed keys
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictureWidth));
        mv::RawRendering(r).Window.Height = c.heightPx * 15.0;
        // The picture is 17 + 8 = 25 px narrower than the window, so these are added to get
        // exactly the picture width of the case.
        mv::RawRendering(r).Window.Width = (c.pictureWidth + 17 + 8) * 15.0;
        r.BuildTermForm();
        EXPECT_EQ(r.TerminalWindow().Width, c.pictureWidth);
        EXPECT_EQ(r.TwelveKeyRow(), c.twelve);
        EXPECT_EQ(r.ControlButton()[0].Width, c.w);
        EXPECT_EQ(r.FuncKeyGap(), c.g);
        EXPECT_EQ(r.ControlButton()[0].Left, c.margin);
        EXPECT_EQ(r.ControlButton()[0].Height, c.keyHeight);
        // The keys are placed from the bottom edge of the picture, 4 px above it.
        EXPECT_EQ(r.ControlButton()[0].Top, r.TerminalWindow().Height - c.keyHeight - 4);
        // Standard layout: groups of four with 2g more between them.
        EXPECT_EQ(r.ControlButton()[4].Left, c.margin + 4 * (c.w + c.g) + 2 * c.g);
        // Keys 7 and 8 are the border: the eight-key row shows up to 7 and hides from 8 on.
        EXPECT_EQ(r.ControlButton()[8].Visible, c.twelve);
        EXPECT_TRUE(r.ControlButton()[7].Visible);
    }
}

TEST_F(RenderTest, StatusBarPanelsAndInsertCaption)
{
    mv::Rendering& r = app->render;
    // 8 px of the window are not part of the bar, which is thus 800 px or 12000 twips wide.
    mv::RawRendering(r).Window.Width = (800 + 8) * 15.0;
    r.BuildTermForm();
    EXPECT_TRUE(r.EmptyPanel().Visible);
    // The other panels take 7390 twips, and 12000 - 7390 = 4610.
    EXPECT_EQ(r.EmptyPanel().Width, 4610);
    EXPECT_EQ(r.EmptyPanel().Left, 2950);
    EXPECT_EQ(r.InsertStatus().Caption, "insert");
    EXPECT_EQ(r.InsertStatus().Left, 4100);
    EXPECT_EQ(r.InsertStatus().Top, 75);
    EXPECT_EQ(r.CornerPanel().Left, 12000 - 255);
    mv::RawRendering(r).Window.Width = (496 + 8) * 15.0;
    r.BuildTermForm();
    // 496 px are 7440 twips, which leaves 50 for the panel; it is hidden and its width is not
    // brought up to date.
    EXPECT_FALSE(r.EmptyPanel().Visible);
    EXPECT_EQ(r.InsertStatus().Caption, "insert") << "captioned by the hidden panel's last width";
    // Exactly 270 and 585 twips of room.
    // At 5 twips to the pixel the room can be any multiple of 5.
    RawRendering(r).TwipsPerPixelX = 5;
    // Halves of twips go to the even neighbour: 75 / 2 gives 38, not 37.
    struct Room { int room; const char* caption; int left; };
    for (const Room c : {Room{270, "ins", 35}, Room{275, "ins", 38}, Room{585, "insert", 75},
                         Room{265, "", -1}}) {
        // The 8 px beside the bar are now 40 twips, as a pixel counts 5 here. What remains is 7390
        // for the fixed panels and the room wanted.
        mv::RawRendering(r).Window.Width = (7390 + c.room) + 8 * 5.0;
        r.BuildTermForm();
        EXPECT_EQ(r.EmptyPanel().Width, c.room);
        // "insert" needs 585 twips and "ins" 270; with 265 there is no caption at all.
        EXPECT_EQ(r.InsertStatus().Caption, c.caption) << c.room;
        // -1 stands for no position to check, as there is no caption then.
        if (c.left >= 0) {
            EXPECT_EQ(r.InsertStatus().Left, c.left) << c.room;
        }
    }
    // A bar of 300 twips (fine screens): the 225-twip indicator sits at 37.5 -> 38.
    RawRendering(r).EmptyPanel.Height = 300;
    // The height is read during the layout, so the form has to be built again before the check.
    r.BuildTermForm();
    EXPECT_EQ(r.InsertStatus().Top, 38);
    // The captions the buttons get at load.
    EXPECT_EQ(r.ColorButton().Caption, "color");
    EXPECT_EQ(r.FontButton().Caption, "");
    EXPECT_EQ(r.StopStartButton().Caption, "pause");
}

TEST_F(RenderTest, EveryKeyboardLayoutCentresItsFunctionKeyRow)
{
    mv::Rendering& r = app->render;
    // Twelve keys (1300 px, tall window) and eight keys (600 px, short window).
    struct Case { int heightPx, pictureWidth; bool twelve; };
    for (const Case c : {Case{1100, 1300, true}, Case{600, 600, false}}) {
        for (int layout : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(c.pictureWidth) + " layout " + std::to_string(layout));
            app->settings.SetFunctionKeyLayout(layout);
            mv::RawRendering(r).Window.Height = c.heightPx * 15.0;
            mv::RawRendering(r).Window.Width = (c.pictureWidth + 17 + 8) * 15.0;
            r.BuildTermForm();
            ASSERT_EQ(r.TwelveKeyRow(), c.twelve);
            const int w = r.ControlButton()[0].Width, g = r.FuncKeyGap(), m = r.ControlButton()[0].Left;
            const int last = c.twelve ? 11 : 7;
            // Twelve keys have 11 gaps and two wider group breaks of 2g more each, 11 + 4 = 15.
            // Eight keys have 7 gaps and one break, 7 + 2 = 9. The sum is the same wherever a
            // layout puts its breaks.
            const int rowWidth = c.twelve ? 12 * w + 15 * g : 8 * w + 9 * g;
            EXPECT_EQ(r.ControlButton()[last].Left + w, m + rowWidth) << "the row is as wide as the margin assumes";
            EXPECT_LE(m + rowWidth, c.pictureWidth);
            // An odd remainder cannot be halved, so the two margins may differ by one pixel.
            EXPECT_LE(std::abs((c.pictureWidth - m - rowWidth) - m), 1) << "centred";
        }
    }
    // Natural Elite in an eight-key row: keys 0-4, a 2g gap, keys 5-7.
    app->settings.SetFunctionKeyLayout(2);
    mv::RawRendering(r).Window.Height = 600 * 15.0;
    mv::RawRendering(r).Window.Width = (600 + 17 + 8) * 15.0;
    r.BuildTermForm();
    const int w = r.ControlButton()[0].Width, g = r.FuncKeyGap();
    // From key 4 to key 5 it is one key, the usual gap and the extra 2g. The standard layout has
    // its break one key earlier, after key 3.
    EXPECT_EQ(r.ControlButton()[5].Left - r.ControlButton()[4].Left, w + 3 * g);
    EXPECT_FALSE(r.ControlButton()[8].Visible);
    EXPECT_TRUE(r.ControlButton()[7].Visible);
}

TEST_F(RenderTest, LayoutRebuildsTheSurfacesAtThePictureSize)
{
    mv::Rendering& r = app->render;
    // Surfaces are made anew by each layout; the count shows that one call builds them once and
    // not several times.
    const int builds = r.BuildCount();
    mv::RawRendering(r).Window.Width = 900 * 15.0;
    mv::RawRendering(r).Window.Height = 700 * 15.0;
    r.BuildTermForm();
    EXPECT_EQ(r.BuildCount(), builds + 1);
    // The picture is the window less its surroundings: 875 by 629 px.
    EXPECT_EQ(r.SourceDC().size(), QSize(900 - 8 - 17, 700 - 46 - 25));
    EXPECT_EQ(Pixel(5, 5), r.TermBackColor());
    // The plain background's own picture is made when something needs it,
    // at the picture's size and in its background colour.
    r.EnsureBackPicture();
    EXPECT_EQ(r.BackDC().size(), r.SourceDC().size());
    // ToQRgb() brings the terminal's colour into Qt's byte order, and the mask leaves out the
    // alpha byte, which does not matter here.
    EXPECT_EQ(r.BackDC().pixel(5, 5) & 0xFFFFFFu, mv::Rendering::ToQRgb(r.TermBackColor()) & 0xFFFFFFu);
}

// ---------------------------------------------------------------- scroll bars

TEST_F(RenderTest, HorizontalSetterAndItsEchoGuard)
{
    mv::Rendering& r = app->render;
    mv::DisplayMemory& m = app->mem;
    // 132 columns with 80 of them visible leave 52 to scroll.
    RawRendering(r).TermHScroll.Max = 52;
    r.SetVisibleCols(80);
    m.SetDisplayWidth(132);
    // The bar, its mirror HScrollValue and the left column must agree at the start, because
    // scrolling goes by the difference between the bar's new value and the mirror.
    RawRendering(r).TermHScroll.Value = 2;
    mv::RawRendering(r).HScrollValue = 2;
    r.SetLeftCol(2);
    mv::RawMemory(m).CurCol = 10;
    // With true the mirror takes the new value before the bar does, so the bar's change event
    // finds no difference and is taken for an echo.
    EXPECT_TRUE(r.ChangeHScrollValue(5, true, false));
    EXPECT_EQ(r.TermHScroll().Value, 5);
    EXPECT_EQ(r.HScrollValue(), 5);
    EXPECT_EQ(r.LeftCol(), 2) << "no scrolling when the mirror was set first";
    EXPECT_TRUE(r.ChangeHScrollValue(8, false, false));
    // The mirror stood at 5, so going to 8 moves the view by 3: the left column from 2 to 5 and
    // the cursor from 10 to 13.
    EXPECT_EQ(r.LeftCol(), 5);
    EXPECT_EQ(m.CurCol(), 13);
    RawRendering(r).TermHScroll.Enabled = false;
    EXPECT_FALSE(r.ChangeHScrollValue(0, true, false));
    // A disabled bar refuses the change and the mirror keeps its value.
    EXPECT_EQ(r.HScrollValue(), 8);
}

TEST_F(RenderTest, HorizontalScrollLimits)
{
    mv::Rendering& r = app->render;
    mv::DisplayMemory& m = app->mem;
    m.SetDisplayWidth(132);
    r.SetVisibleCols(80);
    RawRendering(r).TermHScroll.Max = 52;
    mv::RawRendering(r).HScrollValue = 0;
    RawRendering(r).TermHScroll.Value = 0;
    r.SetLeftCol(0);
    mv::RawMemory(m).CurCol = 120;
    r.UserSetHScroll(52 + 0, false);
    EXPECT_EQ(r.LeftCol(), 52);
    // The cursor moves with the view: 120 + 52 = 172 is held at 131, the last of 132 columns. On
    // the way back it is 131 - 52 = 79, not the 120 it came from.
    EXPECT_EQ(m.CurCol(), 131) << "the cursor never passes the last column";
    r.UserSetHScroll(0, false);
    EXPECT_EQ(r.LeftCol(), 0);
    EXPECT_EQ(m.CurCol(), 79);
    // The cursor beyond the view pulls it along.
    mv::RawMemory(m).CurCol = 100;
    r.SetLeftCol(0);
    r.UpdateHScroll();
    // The view is moved just far enough for column 100 to be its last: 100 - 79 = 21.
    EXPECT_EQ(r.LeftCol(), 21);
    EXPECT_EQ(r.TermHScroll().Value, 21);
}

TEST_F(RenderTest, ResizeSetsTheHorizontalRange)
{
    mv::Rendering& r = app->render;
    app->mem.SetDisplayWidth(132);
    r.SetScreenDimensions(24, 100);
    // One pixel more than the program's own size, so the event is not ignored as an echo, and yet
    // too little for another column.
    r.WindowResized(r.Window().Width + 15, r.Window().Height, 0);
    EXPECT_EQ(r.VisibleCols(), 100);
    // 132 - 100 = 32 columns lie outside the view.
    EXPECT_EQ(r.TermHScroll().Max, 32);
    app->mem.SetDisplayWidth(80);
    r.WindowResized(r.Window().Width + 15, r.Window().Height, 0);
    // With 80 columns in a view of 100 the difference would be -20; the range stops at 0.
    EXPECT_EQ(r.TermHScroll().Max, 0);
    EXPECT_EQ(r.LeftCol(), 0);
}

TEST_F(RenderTest, VerticalBarMovesTheWindowThroughMemory)
{
    mv::Rendering& r = app->render;
    mv::DisplayMemory& m = app->mem;
    for (int row = 0; row < 100; ++row) SetRow(row, "row " + std::to_string(row));
    mv::RawMemory(m).TopRow = 76;
    mv::RawMemory(m).CurRow = 23;
    PaintAll();
    // The bar stands on the cursor's line in memory, 76 + 23 = 99, and not on the top row.
    EXPECT_EQ(r.TermVScroll().Value, 99);
    r.UserSetVScroll(49, false);
    // From 99 to 49 are 50 rows up: 76 - 50 = 26. The step to 89 below goes 40 rows down again, to
    // 66.
    EXPECT_EQ(m.TopRow(), 26);
    EXPECT_EQ(r.VScrollValue(), r.TermVScroll().Value);
    EXPECT_TRUE(SameImage(Cell(0, 0), Expected(TextFace(), 'r', r.TermBackColor(), r.TermTextColor())));
    r.UserSetVScroll(89, true);  // dragging repaints as it goes
    EXPECT_EQ(m.TopRow(), 66);
}

TEST_F(RenderTest, VerticalBarHandsTheFocusBackAlsoWhenThePaintMovesIt)
{
    mv::Rendering& r = app->render;
    mv::DisplayMemory& m = app->mem;
    for (int row = 0; row < 40; ++row) SetRow(row, "row " + std::to_string(row));
    mv::RawMemory(m).TopRow = 1;
    mv::RawMemory(m).CurRow = 3;
    PaintAll();
    // Top row 1 and cursor row 3 put the bar on 4.
    ASSERT_EQ(r.TermVScroll().Value, 4);
    // The user asks for the oldest row; the window can move only one row, so the
    // paint puts the bar on the cursor's line (3) again, a change of its own.
    mv::RawEdit(app->edit).IgnoreNextClick = true;
    // Counted just before the move, so that focus requests made while painting the rows do not
    // count.
    const int focus = r.FocusRequests();
    r.UserSetVScroll(0, false);
    EXPECT_EQ(m.TopRow(), 0);
    // Top row 0 and the cursor still in row 3 give 3, though the user had asked for 0.
    EXPECT_EQ(r.TermVScroll().Value, 3);
    EXPECT_EQ(r.VScrollValue(), 3);
    EXPECT_GT(r.FocusRequests(), focus) << "the terminal gets the focus back";
    EXPECT_FALSE(app->edit.IgnoreNextClick());
    // A Change that only ends a drag (value already acted on) does nothing.
    const int after = r.FocusRequests();
    // The bar and its mirror are both at 3 by now, so there is no difference to act on.
    r.UserSetVScroll(3, false);
    EXPECT_EQ(r.FocusRequests(), after);
}

// -------------------------------------------------------------- colour schemes

TEST(ColorSchemes, RichAndBasicTablesWithInverse)
{
    struct Case { int index; bool inverse, rich; int back, text, half; };
    // The terminal keeps red in the lowest byte, so the usual rrggbb order is turned round:
    // 0xFFC000 becomes 0x00C0FF.
    auto C = [](int rrggbb) { return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16); };
    const Case cases[] = {
        {0, false, true, C(0x000000), C(0xFFC000), C(0xCF9400)},
        {0, false, false, C(0x000000), C(0xFFFFFF), C(0xC0C0C0)},
        {9, true, false, C(0x000000), C(0xFFFFFF), C(0xC0C0C0)},
        {11, false, true, C(0xFFF8F0), C(0x800000), C(0x808000)},
        {11, false, false, C(0xFFFFFF), C(0x008000), C(0x808000)},
        {12, true, true, C(0x600000), C(0xFAEBD7), C(0xD09080)},
        {5, true, true, C(0xFFFFFF), C(0x000080), C(0xA0A0A0)},
    };
    for (const Case& c : cases) {
        // -1 is no colour, so a value that SchemeColors() fails to set shows up in the comparison.
        int b = -1, t = -1, h = -1;
        mv::Rendering::SchemeColors(c.index, c.inverse, c.rich, b, t, h);
        EXPECT_EQ(b, c.back) << c.index;
        EXPECT_EQ(t, c.text) << c.index;
        EXPECT_EQ(h, c.half) << c.index;
    }
    EXPECT_EQ(std::string(mv::Rendering::ColorSchemeNames[12]), "bob");
}

TEST_F(RenderTest, SchemeStepsWrapAndRepaintInTheNewColours)
{
    mv::Rendering& r = app->render;
    // An inverse box in columns 0 to 2; column 10, checked further down, lies outside it.
    SetRow(0, "abc", Runs(3, {{'B', 3}}));
    // 12 is the last scheme, so one step forward has to wrap to 0 and one step back from there to
    // 12.
    mv::RawSettings(app->settings).ColorIndex = 12;
    r.ChangeColorButton(1);
    EXPECT_EQ(app->settings.ColorIndex(), 0);
    r.ColorButton_MouseUp(1, 1);  // Shift held: previous
    EXPECT_EQ(app->settings.ColorIndex(), 12);
    EXPECT_EQ(Pixel(CellX(10), CellY(0)), r.TermBackColor());
    EXPECT_EQ(Pixel(CellX(0), CellY(0)), r.TermTextColor()) << "inverse box in the new text colour";
    const int b = r.TermBackColor(), t = r.TermTextColor(), h = r.HalfBrightColor();
    r.InvertColor_Click();
    // Inverting exchanges text and background, and a second click gives back all three colours.
    EXPECT_EQ(r.TermBackColor(), t);
    EXPECT_EQ(Pixel(CellX(10), CellY(0)), t);
    r.InvertColor_Click();
    EXPECT_EQ(r.TermBackColor(), b);
    EXPECT_EQ(r.TermTextColor(), t);
    EXPECT_EQ(r.HalfBrightColor(), h);
    // An index out of range keeps the colours; the repaint still happens.
    mv::RawSettings(app->settings).ColorIndex = 40;
    // The colours do not change for index 40, so the count of window copies is what shows the
    // repaint.
    const int copies = r.WindowCopies();
    r.UpdateColorScheme();
    EXPECT_EQ(r.TermBackColor(), b);
    EXPECT_GT(r.WindowCopies(), copies);
}

// -------------------------------------------------------------- message panel

TEST_F(RenderTest, MessagePanelWritesEightyCharactersALine)
{
    mv::Rendering& r = app->render;
    // The panel is made visible before the form is built, so that the layout takes it into
    // account.
    RawRendering(r).TermMsgPanel.Visible = true;
    r.BuildTermForm();
    // Gives the pixel rows, from top to bottom, that hold anything but the background; the last
    // entry is thus the lowest ink.
    auto inkRows = [&] {
        std::vector<int> rows;
        for (int y = 0; y < r.TermMsgImage().height(); ++y)
            for (int x = 0; x < r.TermMsgImage().width(); ++x)
                if ((r.TermMsgImage().pixel(x, y) & 0xFFFFFF) != (mv::Rendering::ToQRgb(r.TermMsgBackColor()) & 0xFFFFFF)) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    RawRendering(r).TermMessageText = std::string(80, '#');
    // The panel is wiped before each text, as ink left from the one before would count as well.
    r.ClearTermMsgPanel();
    r.DisplayTermMsg();
    const std::vector<int> one = inkRows();
    ASSERT_FALSE(one.empty());
    EXPECT_LT(one.back(), r.CellHeight());
    // One character more than a line holds, so exactly one has to wrap.
    RawRendering(r).TermMessageText = std::string(81, '#');
    r.ClearTermMsgPanel();
    r.DisplayTermMsg();
    const std::vector<int> two = inkRows();
    EXPECT_GE(two.back(), r.CellHeight() - 2) << "a second line starts CellHeight - 2 lower";
    // The second line holds one character: no ink right of its first cell.
    for (int y = r.CellHeight(); y < r.TermMsgImage().height(); ++y)
        for (int x = 4 + r.CellWidth(); x < r.TermMsgImage().width(); ++x)
            ASSERT_EQ(r.TermMsgImage().pixel(x, y) & 0xFFFFFF, mv::Rendering::ToQRgb(r.TermMsgBackColor()) & 0xFFFFFF);
}
