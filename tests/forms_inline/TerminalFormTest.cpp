// A form drawn into the terminal window through the terminal's own rebuild:
// the back picture, the layout of the terminal around the form at the end of
// the script, the objects, the resource fetch in this process, and the
// running program (mode off) left as it was.

#include "display/render/RenderFixture.h"
#include "forms/resources/ResourceFixture.h"
#include "forms/ResourceDownload.h"
#include "forms_inline/DownloaderResourceFetch.h"
#include "forms_inline/FormsInline.h"
#include "forms_inline/FormsInlineTestAccess.h"
#include "forms_inline/InlineGates.h"
#include "forms_inline/InlineObjects.h"
#include "forms_inline/InlineScript.h"
#include "keyboard/FunctionKeysTestAccess.h"
#include "support/Golden.h"
#include "support/TestApp.h"
#include "display/RenderingTestAccess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

using namespace mv;
using namespace mv::forms;

namespace {

// The proxy variables cleared for a loopback fetch, put back after it.
struct NoProxies {
    // Both spellings are listed because environment names are case-sensitive here and either one
    // may be set.
    static constexpr const char* kVars[] = {"http_proxy", "HTTP_PROXY", "ftp_proxy", "FTP_PROXY", "all_proxy",
                                            "ALL_PROXY",  "no_proxy",  "NO_PROXY",  "https_proxy", "HTTPS_PROXY"};
    // Holds copies, since the pointer from getenv may not outlive the unsetenv that follows.
    // Variables that were not set are not recorded, so the destructor leaves them unset.
    std::vector<std::pair<std::string, std::string>> saved;
    NoProxies()
    {
        for (const char* v : kVars) {
            if (const char* old = std::getenv(v)) saved.emplace_back(v, old);
            ::unsetenv(v);
        }
    }
    ~NoProxies()
    {
        for (const auto& [k, v] : saved) ::setenv(k.c_str(), v.c_str(), 1);
    }
};

// Shared steps for tests that run a form script in a terminal: WriteScript puts the script in the
// cache, then Rebuild switches the mode on and makes the terminal run it. A test may repeat the
// pair to lay out another script in the same terminal.
class InlineTerminalForm : public rendertest::RenderTest {
protected:
    InlineTerminalForm() : RenderTest(15000) {}

    void WriteScript(const std::string& text)
    {
        app->shell.Files().MakeProgramFolders();
        mvtest::WriteFileBytes(app.home() + "/cache/form.txt", text);
    }
    // The mode switched on as a test may, and the terminal's bitmaps built again.
    void Rebuild()
    {
        // The flag has to be set before buildbitmap, because a rebuild with the mode off ignores
        // the script in the cache.
        mv::RawFormsInline(app->formsInline).InTerminalFormsMode = true;
        app->formsInline.InitPlexaObjects();
        app->render.buildbitmap();
    }
    // The mask drops the alpha byte, leaving 0xRRGGBB. Script colours carry red in the low byte,
    // so FILL 255 is read back as 0xFF0000 and FILL 65280 as 0x00FF00.
    std::uint32_t Back(int x, int y) const { return app.app->render.BackDC().pixel(x, y) & 0xFFFFFFu; }
};

TEST_F(InlineTerminalForm, FormLayoutFitsTheTerminalToTheForm)
{
    for (int row = 0; row < 100; ++row) SetRow(row, "row " + std::to_string(row));
    ASSERT_EQ(app->mem.LastRow(), 99);
    ASSERT_EQ(app->mem.MaxDisplayWidth(), 80);
    // 1 asks for the display to be widened at the next layout. The layout turns it into 2, which
    // keeps later layouts from widening again.
    app->formsInline.Script().SetWidthAtEntry(1);
    int radiosDrawn = 0, valuesDrawn = 0;
    app->formsInline.Script().SetDrawRadioValues([&] { ++radiosDrawn; });
    app->formsInline.Script().SetDisplayObjValues([&] { ++valuesDrawn; });
    WriteScript("/MODE (FORM)\n/BACKGROUND (HEIGHT 1200 FILL 255)\n/BOX (10 10 50 50 FILL 65280)\n"
                "/RADIO (10 100 G 1)\n");
    Rebuild();
    const Rendering& r = app->render;
    const InlineScript& s = app->formsInline.Script();
    ASSERT_TRUE(s.Finished());
    // HEIGHT 1200 divided by the 16-pixel cell gives 75 rows.
    EXPECT_EQ(s.FormRows(), 75);
    EXPECT_EQ(r.ScreenRows(), Rendering::RoundHalfEven(r.TerminalWindow().Height / 16.0));
    EXPECT_EQ(r.TextOriginX(), 0);
    EXPECT_EQ(r.TextOriginY(), 0);
    EXPECT_FALSE(r.TermHScroll().Enabled);
    EXPECT_TRUE(r.TermVScroll().Enabled);
    // The bar covers the form rows that do not fit: with 30 screen rows, for example, the maximum
    // would be 75 - 30 - 1 = 44. The bar stands at that maximum after the layout, even though the
    // picture checks below find the top of the form.
    EXPECT_EQ(r.TermVScroll().Max, 75 - r.ScreenRows() - 1);
    EXPECT_EQ(r.VScrollValue(), 75 - r.ScreenRows() - 1);
    EXPECT_FALSE(app->fkeys.FuncKeysVisible());
    EXPECT_TRUE(app->shell.SystemMenuReduced());
    // The display is widened to 200 columns once.
    EXPECT_EQ(s.WidthAtEntry(), 2);
    EXPECT_EQ(app->mem.MaxDisplayWidth(), 200);
    EXPECT_EQ(app->mem.LeftMargin(), 0);
    EXPECT_EQ(app->mem.RightMargin(), 199);
    EXPECT_EQ(r.VisibleCols(), 200);
    // Memory holds the form's rows, empty.
    EXPECT_EQ(app->mem.FirstRow(), 0);
    // 75 is the index of the last row, so the 100 rows filled above are cut to rows 0 to 75.
    EXPECT_EQ(app->mem.LastRow(), 75);
    // Row 50 held "row 50" and lies inside the form. FitRowsToForm by itself keeps the text of
    // such rows, so this checks that the layout empties them too.
    EXPECT_EQ(app->mem.TextBuf1()[50], "");
    EXPECT_EQ(radiosDrawn, 1);
    EXPECT_EQ(valuesDrawn, 1);
    // The form is in the back picture and shown from its top.
    EXPECT_EQ(Back(30, 30), 0x00FF00u);
    // Inside the 1200-pixel background but outside the box, so the background's own colour shows.
    EXPECT_EQ(Back(400, 1100), 0xFF0000u);
    EXPECT_EQ(Back(400, 1300), 0xFFFFFFu) << "below the form the new picture is white";
    EXPECT_EQ(r.SourceDC().pixel(30, 30) & 0xFFFFFFu, 0x00FF00u);

    // A form no taller than the window: no vertical bar; memory shrinks to it.
    mv::RawFormsInline(app->formsInline).InTerminalFormsMode = false;
    // The mode is off during this resize, so the old script is not run again while the window
    // grows. Rebuild switches the mode back on for the new script.
    app->render.WindowResized(r.Window().Width, r.Window().Height + 400 * 15, 0);
    WriteScript("/MODE (FORM)\n/BACKGROUND (HEIGHT 200)\n");
    Rebuild();
    ASSERT_GE(r.ScreenRows(), 38);
    // HEIGHT 200 is just 12.5 rows of 16 pixels, yet the form counts as 38 rows. The check above
    // makes sure the window has at least that many, which is why no vertical bar is needed.
    EXPECT_EQ(s.FormRows(), 38);
    EXPECT_FALSE(r.TermVScroll().Enabled);
    EXPECT_EQ(r.TermVScroll().Max, 0);
    EXPECT_EQ(app->mem.LastRow(), 38);
    EXPECT_EQ(s.WidthAtEntry(), 2) << "widened once only";
}

TEST_F(InlineTerminalForm, FitsMemoryRowsToTheForm)
{
    // Memory shorter than the form, longer, equal, and a single row fitted to a form of 0 rows.
    struct Case { int lastRow; int formRows; } cases[] = {{10, 40}, {99, 40}, {40, 40}, {0, 0}};
    for (const auto& c : cases) {
        app->mem.InitDisplayBuf();
        for (int row = 0; row <= c.lastRow; ++row) SetRow(row, "text");
        app->mem.FitRowsToForm(c.formRows);
        EXPECT_EQ(app->mem.LastRow(), c.formRows) << c.lastRow;
        EXPECT_EQ(app->mem.FirstRow(), 0);
        // Text survives in rows that existed before and still exist afterwards. For {99, 40} rows
        // 0 to 40 keep it and 41 to 100 are empty; for {10, 40} rows 11 to 41 are empty. The loop
        // goes one row past the longer range to catch stray text.
        for (int row = 0; row <= std::max(c.lastRow, c.formRows) + 1; ++row)
            EXPECT_EQ(app->mem.TextBuf1()[row], row <= std::min(c.lastRow, c.formRows) ? "text" : "") << row;
    }
    // A wrapped ring counts from row 0 again.
    app->mem.InitDisplayBuf();
    // FirstRow above LastRow means the rows in use run from 14990 to the end of the ring and on
    // from 0 to 5. Row 14995 is in the older part and row 3 in the newer one.
    mv::RawMemory(app->mem).FirstRow = 14990;
    mv::RawMemory(app->mem).LastRow = 5;
    mv::RawMemory(app->mem).TextBuf1[14995] = "old";
    mv::RawMemory(app->mem).TextBuf1[3] = "new";
    app->mem.FitRowsToForm(20);
    EXPECT_EQ(app->mem.FirstRow(), 0);
    EXPECT_EQ(app->mem.LastRow(), 20);
    // Rows are not moved: the newer part stays at its index and the older part at the end of the
    // ring is dropped.
    EXPECT_EQ(app->mem.TextBuf1()[3], "new");
    EXPECT_EQ(app->mem.TextBuf1()[14995], "");
}

TEST_F(InlineTerminalForm, WallpaperLayoutRows)
{
    // Key row shown and scroll bars off beforehand, so the checks below can tell that the layout
    // keeps the first and switches on the second.
    mv::RawFunctionKeys(app->fkeys).FuncKeysVisible = true;
    app->render.SetScrollBarsEnabled(false);
    // There is no /MODE line, so the script is laid out as wallpaper and ROWS sets the screen rows
    // directly.
    WriteScript("/TERM (NOCOLOR 0 FULLBRIGHT 16777215 ROWS 20)\n/BACKGROUND (FILL 255)\n");
    Rebuild();
    const Rendering& r = app->render;
    EXPECT_EQ(r.ScreenRows(), 20);
    EXPECT_TRUE(r.TermHScroll().Enabled);
    EXPECT_TRUE(r.TermVScroll().Enabled);
    EXPECT_TRUE(app->shell.SystemMenuReduced());
    EXPECT_TRUE(app->fkeys.FuncKeysVisible()) << "wallpaper keeps the key row";
    EXPECT_EQ(r.TermBackColor(), 0);
    EXPECT_EQ(r.TermTextColor(), 16777215);
    // Without ROWS: as many rows as fit below the text's top offset.
    WriteScript("/TERM (YOFFSET 40)\n");
    Rebuild();
    // Besides the offset, 0.8 of a row is taken off before dividing. A window 500 pixels high
    // would give (500 - 40 - 12.8) / 16 = 27.95, rounded to 28 rows.
    EXPECT_EQ(r.ScreenRows(), Rendering::RoundHalfEven((r.TerminalWindow().Height - 40 - 0.8 * 16) / 16));
    // Rows beyond display memory are not taken.
    WriteScript("/TERM (ROWS 99999999)\n");
    Rebuild();
    // ROWS is held between 1 and the number of rows in display memory, so a huge value ends at
    // MaxRow() + 1 and -5 at 1.
    EXPECT_EQ(r.ScreenRows(), app->mem.MaxRow() + 1);
    WriteScript("/TERM (ROWS -5)\n");
    Rebuild();
    EXPECT_EQ(r.ScreenRows(), 1);
}

TEST_F(InlineTerminalForm, WaitCutShortByLeavingTheModeLaysNothingOut)
{
    // The wait is far longer than the test, so it is still running when Rebuild returns and can
    // end just through ExitPlexaMode.
    WriteScript("/MODE (FORM)\n/BACKGROUND (HEIGHT 1200)\n/WAITUNTIL (30)\n");
    const int rows = app->render.ScreenRows();
    const int originX = app->render.TextOriginX();
    Rebuild();
    EXPECT_TRUE(app->formsInline.Script().ScriptWaitActive());
    EXPECT_FALSE(app->formsInline.Script().Finished());
    app->formsInline.ExitPlexaMode();
    EXPECT_FALSE(app->formsInline.Script().ScriptWaitActive());
    EXPECT_TRUE(app->formsInline.Script().Finished());
    EXPECT_EQ(app->render.ScreenRows(), rows);
    EXPECT_EQ(app->render.TextOriginX(), originX);
    // A form that reaches its end hides the key row, so a visible one shows that the closing
    // layout was skipped although the script now counts as finished.
    EXPECT_TRUE(app->fkeys.FuncKeysVisible());
}

TEST_F(InlineTerminalForm, ClicksHitWhatIsDrawnAfterAKeyScrolledTheForm)
{
    WriteScript("/MODE (FORM)\n/BACKGROUND (HEIGHT 1600)\n/CHECK (10 40 UPPER)\n/CHECK (10 1200 LOWER)\n");
    Rebuild();
    const Rendering& r = app->render;
    InlineObjects& o = app->formsInline.Objects();
    ASSERT_TRUE(app->formsInline.Script().Finished());
    ASSERT_EQ(o.ObjectCount(), 2);
    ASSERT_TRUE(r.TermVScroll().Enabled);
    // The lower box starts at pixel 1200, which is row 75. With fewer than 70 rows on screen it is
    // out of view until the form scrolls.
    ASSERT_LT(r.ScreenRows(), 70);
    ASSERT_EQ(app->mem.TopRow(), 0);

    // Tab twice: to the lower box, which scrolls the form.
    ASSERT_TRUE(app->formsInline.Gates().FocusKey("next"));
    ASSERT_TRUE(app->formsInline.Gates().FocusKey("next"));
    ASSERT_EQ(o.CurFocusObj(), 2);
    const int top = app->mem.TopRow();
    // 1212 / 16 = 75.75 rounds to 76, so row 75, which holds the box, becomes the last one on
    // screen. With 40 screen rows the top row would be 36.
    EXPECT_EQ(top, Rendering::RoundHalfEven(1212 / 16.0) - r.ScreenRows());
    EXPECT_EQ(r.TermVScroll().Value, std::min(top, r.TermVScroll().Max)) << "the bar follows the view";
    EXPECT_EQ(r.VScrollValue(), r.TermVScroll().Value) << "the bar's mirror holds its value";

    // A click where the lower box is drawn ticks it; one on empty form where
    // the upper box would be unscrolled ticks nothing.
    const float lowerY = 1206.0f - static_cast<float>(top * r.CellHeight()) + static_cast<float>(r.TextOriginY());
    ASSERT_GT(lowerY, 0.0f);
    EXPECT_TRUE(app->formsInline.Gates().MouseUp(16, lowerY));
    EXPECT_EQ(o.Check()[2].Value, kTrue);
    // Pixel 46 would hit the upper box, drawn from y 40, if the scroll were left out of the hit
    // test. The miss must also leave the focus on the lower box.
    EXPECT_FALSE(app->formsInline.Gates().MouseUp(16, 46));
    EXPECT_EQ(o.Check()[1].Value, kFalse) << "the upper box is off screen";
    EXPECT_EQ(o.CurFocusObj(), 2);
}

TEST_F(InlineTerminalForm, FontChangeDuringTheWaitBuildsTheFormWhenItEnds)
{
    WriteScript("/MODE (FORM)\n/BACKGROUND (HEIGHT 600 FILL 255)\n/CHECK (10 40 A)\n/CHECK (10 80 B)\n"
                "/WAITUNTIL (0.3)\n");
    Rebuild();
    InlineScript& s = app->formsInline.Script();
    InlineObjects& o = app->formsInline.Objects();
    ASSERT_TRUE(s.ScriptWaitActive());
    ASSERT_EQ(o.ObjectCount(), 2);
    // Set straight in the object, as a click would do it, so that the rebuild after the font
    // change has a value to carry over.
    o.Check()[2].Value = kTrue;  // ticked while the run waits
    const int font = app->settings.FontIndex();
    app->render.DecreaseFontSize_Click();
    // Without a real font change the rest of the test would prove nothing.
    ASSERT_NE(app->settings.FontIndex(), font);
    // QTRY keeps the event loop running, which the wait needs in order to end.
    QTRY_VERIFY_WITH_TIMEOUT(s.Finished() && !s.ScriptWaitActive(), 3000);
    EXPECT_EQ(o.ObjectCount(), 2) << "the form's objects are there when the wait ends";
    EXPECT_EQ(o.Check()[2].Value, kTrue) << "with the value given meanwhile";
    EXPECT_EQ(Back(100, 100), 0xFF0000u) << "and its back picture";
    EXPECT_EQ(app->render.SourceDC().pixel(100, 100) & 0xFFFFFFu, 0xFF0000u);
}

TEST_F(InlineTerminalForm, WaitUntilEndsWithinSixSecondsWithoutAnAudioDevice)
{
    // The box comes after the wait, so its colour at (5, 5) shows that the script went on once the
    // wait was over.
    WriteScript("/PLAY (NONE.WAV)\n/WAITUNTIL (5)\n/BOX (0 0 10 10 FILL 255)\n");
    QElapsedTimer clock;
    clock.start();
    Rebuild();
    EXPECT_LT(clock.elapsed(), 1000) << "the rebuild does not block";
    EXPECT_TRUE(app->formsInline.Script().ScriptWaitActive());
    QTRY_VERIFY_WITH_TIMEOUT(app->formsInline.Script().Finished(), 6000);
    // The lower bound is 100 ms under five seconds to leave room for a timer that fires slightly
    // early.
    EXPECT_GE(clock.elapsed(), 4900);
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_EQ(Back(5, 5), 0xFF0000u);
}

// The fixture form at two font sizes: its picture in the terminal's back
// picture, and its objects listed in screen order and tabbed in creation order.
TEST_F(InlineTerminalForm, FixtureFormGoldenAtTwoFontScalesAndObjectOrder)
{
    const std::string dir = std::string(MORVEX_TEST_DATA) + "/forms_inline/";
    const std::string script = mvtest::ReadFileBytes(dir + "terminal_form.txt");
    // Stops here if the fixture could not be read, since an empty script would make the later
    // failures misleading.
    ASSERT_FALSE(script.empty());
    for (const auto& [fontIndex, name] : {std::tuple{1, "terminal_form_100.png"}, std::tuple{2, "terminal_form_125.png"}}) {
        SCOPED_TRACE(name);
        // The mode is switched off so that Configure sets the new font on a plain terminal, before
        // Rebuild runs the form at that size.
        mv::RawFormsInline(app->formsInline).InTerminalFormsMode = false;
        Configure(fontIndex, 0, false);
        WriteScript(script);
        Rebuild();
        const Rendering& r = app->render;
        ASSERT_TRUE(app->formsInline.Script().Finished());
        // The picture to compare is 820 pixels high at scale 1 and grows with the font: at 1.25 it
        // is 1025. The rest of the back picture is left out.
        const int height = Rendering::RoundHalfEven(r.FontScale() * 820);
        EXPECT_TRUE(mvtest::MatchesGoldenFile(r.BackDC().copy(0, 0, r.BackDC().width(), height), dir + name, name));

        const InlineObjects& o = app->formsInline.Objects();
        std::vector<std::string> listed;
        int lastX = -1, lastY = -1;
        // The object list, the tab array and the arrays per object type are all counted from 1.
        for (int i = 1; i <= o.ObjectCount(); ++i) {
            const auto& e = o.ObjectList()[i];
            std::string n;
            o.NameOf(e.ObjType, e.ObjIndex, n);
            listed.push_back(n);
            int x = 0, y = 0;
            ASSERT_TRUE(o.KeyPosition(e.ObjType, e.ObjIndex, x, y));
            // Screen order means top to bottom, then left to right among objects with the same y.
            EXPECT_TRUE(y > lastY || (y == lastY && x >= lastX)) << n << " in screen order";
            lastX = x, lastY = y;
        }
        EXPECT_EQ(o.ObjectCount(), 8) << "the display field is not listed";
        std::vector<std::string> tabbed;
        for (int t = 1; t <= o.TabCount(); ++t) {
            // TabArray holds indexes into ObjectList, so the tab order can differ from the screen
            // order without a second list of objects.
            const auto& e = o.ObjectList()[o.TabArray()[t]];
            std::string n;
            o.NameOf(e.ObjType, e.ObjIndex, n);
            tabbed.push_back(n);
        }
        // SIZE comes twice because each radio button of the group is an object of its own under
        // the same name.
        EXPECT_EQ(listed, (std::vector<std::string>{"NAME", "FIRST", "AGREE", "AREA", "COLOR", "SIZE", "SIZE", "SEND"}));
        EXPECT_EQ(tabbed, (std::vector<std::string>{"AGREE", "SIZE", "SIZE", "NAME", "COLOR", "FIRST"}))
            << "tab stops in creation order, without the button and the click map";
        EXPECT_EQ(o.Cursor()[1].Text, "Smith");
        EXPECT_EQ(o.Radio()[1].Value, kFalse);
        EXPECT_EQ(o.Radio()[2].Value, kTrue);
        EXPECT_EQ(o.Check()[1].Value, kTrue);
        EXPECT_EQ(app->mem.LastRow(), app->formsInline.Script().FormRows());
    }
}

// With the mode off (the running program) a form file in the cache changes
// nothing when the window is resized, the font size changes or the host
// starts and ends a form download.
TEST(InlineTerminalModeOff, ResizesAndFontSizeChangesLeaveTheProgramUnchanged)
{
    ASSERT_TRUE(rendertest::RegisterFontsOnce());
    struct Terminal {
        mvtest::TestApp app{2000};
        // Both terminals go through the same steps and differ just in the form file. Its rows,
        // text colour and check box would show up in Values or in the object count if the script
        // ran.
        explicit Terminal(bool withForm)
        {
            app->shell.Files().MakeProgramFolders();
            if (withForm)
                mvtest::WriteFileBytes(app.home() + "/cache/form.txt",
                                       "/MODE (FORM)\n/BACKGROUND (FILL 255 HEIGHT 1200)\n/TERM (ROWS 5 FULLBRIGHT 255)\n"
                                       "/CHECK (10 10 OK)\n");
            Rendering& r = app->render;
            // A fixed screen size keeps the resizes below independent of the machine's display.
            RawRendering(r).ScreenWidth = 1600;
            RawRendering(r).ScreenHeight = 1200;
            app->settings.SetFontIndex(1);
            app->settings.SetWindowPlace(-999, -999);
            r.SetFontValues();
            r.SetScreenDimensions(24, 80);
            r.ChangeScreenSize(0);
            r.ChangeFontSize_Click();
            r.WindowResized(r.Window().Width + 1500, r.Window().Height + 900, 0);
            r.DecreaseFontSize_Click();
            r.WindowResized(r.Window().Width - 600, r.Window().Height - 300, 0);
            app->mem.MarkScreenChanged();
            app->mem.MarkAllRowsChanged();
            r.RequestRepaint();
            r.CarryOutRepaint();
        }
        // BuildCount is part of the comparison, so the form file may not even cause an additional
        // rebuild.
        auto Values()
        {
            const Rendering& r = app->render;
            return std::tuple{r.ScreenRows(), r.VisibleCols(), r.TextOriginX(), r.TextOriginY(), r.TermTextColor(),
                              r.TermVScroll().Enabled, r.TermVScroll().Max, r.TermHScroll().Enabled,
                              app->mem.LastRow(), app->mem.MaxDisplayWidth(), app->fkeys.FuncKeysVisible(),
                              app->shell.SystemMenuReduced(), app->settings.CursorShape(), r.BuildCount()};
        }
    };
    Terminal plain(false), withForm(true);
    // Makes sure the steps really rebuilt the bitmaps; otherwise equal values would say little.
    EXPECT_GT(withForm.app->render.BuildCount(), 1);
    EXPECT_EQ(withForm.Values(), plain.Values());
    EXPECT_EQ(withForm.app->render.BackDC(), plain.app->render.BackDC());
    EXPECT_EQ(withForm.app->render.SourceDC(), plain.app->render.SourceDC());
    EXPECT_EQ(withForm.app->formsInline.Objects().ObjectCount(), 0);
    EXPECT_FALSE(withForm.app->formsInline.Script().Finished()) << "no script ran";
}

// Resource files fetched in this process by the forms resource downloader
// from a loopback server; names that are no plain cache file are never asked
// for or written.
TEST_F(InlineTerminalForm, ResourceServerFetchesInProcess)
{
    // Declared first so that it is destroyed last: the proxies come back once the server is gone.
    // A proxy left set could take the loopback request away from the test server.
    NoProxies noProxies;
    restest::ScriptedHttp server([](const std::string&) {
        return std::string("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nGIF8");
    });
    // Where ../x would land if the name were joined to the cache folder unchecked.
    const std::string outside = app.home() + "/x";
    app->shell.Files().MakeProgramFolders();
    // Already in the cache, so the fetch must neither ask for it nor overwrite it.
    mvtest::WriteFileBytes(app.home() + "/cache/keep.bin", "keep");
    const std::string address = "http://127.0.0.1:" + std::to_string(server.port());
    WriteScript("/RESOURCES (LOGO.GIF ../x form.txt keep.bin)\n/RESOURCESERVER (" + address +
                " USER me PASSWORD secret)\n/BOX (0 0 10 10 FILL 255)\n");
    // Read before the run, because form.txt is also named as a resource and has to stay as it is.
    const std::string form = mvtest::ReadFileBytes(app.home() + "/cache/form.txt");
    Rebuild();
    EXPECT_TRUE(app->formsInline.Script().TransferPending());
    EXPECT_FALSE(app->formsInline.Script().Finished()) << "the end of the run waits for the fetch";
    QTRY_VERIFY_WITH_TIMEOUT(app->formsInline.Script().Finished(), 10000);
    EXPECT_FALSE(app->formsInline.Script().TransferPending());
    // Of the four names just LOGO.GIF is requested, and once.
    EXPECT_EQ(server.RequestLines(), (std::vector<std::string>{"GET /LOGO.GIF HTTP/1.1"}));
    EXPECT_EQ(mvtest::ReadFileBytes(app.home() + "/cache/LOGO.GIF"), "GIF8");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(outside)));
    EXPECT_EQ(mvtest::ReadFileBytes(app.home() + "/cache/form.txt"), form);
    EXPECT_EQ(mvtest::ReadFileBytes(app.home() + "/cache/keep.bin"), "keep");
    // The password goes to the server only: no file of the program folder holds it.
    for (const auto& sub : {"cache", "temp", "config"})
        for (const std::string& n : restest::Listing(app.home() + "/" + sub))
            if (n != "form.txt") {  // the host's script itself
                EXPECT_EQ(mvtest::ReadFileBytes(app.home() + "/" + sub + "/" + n).find("secret"), std::string::npos)
                    << n;
            }
}

// A fetch that reports its end before Start returns. The script must not mark the transfer as
// pending after that call, or it would wait for an end that has already been told.
struct AtOnceFetch : mv::ResourceFetch {
    int starts = 0;
    bool Start(const ResourceRequest&, std::function<void(bool)> done) override
    {
        ++starts;
        done(true);  // nothing to fetch: the end is told inside Start
        return true;
    }
    std::string LastError() const override { return {}; }
};

TEST(InlineResourceFetch, FetchEndingInsideStartDoesNotHoldTheRun)
{
    InlineObjects objs;
    objs.Clear();
    int layout = 0;
    InlineScript script(objs, layout);
    AtOnceFetch fetch;
    script.SetFetch(&fetch);
    QImage back(20, 20, QImage::Format_RGB32);
    InlineCanvas canvas;
    // The canvas points to the image, so the image has to live until the run is over.
    canvas.Back = &back;
    script.Run("/RESOURCES (A.GIF)\n/RESOURCESERVER (http://127.0.0.1)\n", canvas);
    EXPECT_EQ(fetch.starts, 1);
    EXPECT_FALSE(script.TransferPending());
    EXPECT_TRUE(script.Finished());
}

TEST(InlineResourceFetch, DownloaderRefusesWithoutFolderAndWhileBusy)
{
    NoProxies noProxies;
    DownloaderResourceFetch fetch;
    ResourceRequest r;
    r.Server = "http://127.0.0.1";
    r.ResourceList = "A.GIF ";
    // CacheFolder is still empty here, so Start refuses and the reason is left in LastError.
    EXPECT_FALSE(fetch.Start(r, [](bool) {}));
    EXPECT_EQ(fetch.LastError(), "no cache folder");
    QTemporaryDir dir;
    r.CacheFolder = dir.path().toStdString();
    restest::ScriptedHttp silent([](const std::string&) { return std::string(); });
    r.Server = "http://127.0.0.1:" + std::to_string(silent.port());
    int ended = 0;
    ASSERT_TRUE(fetch.Start(r, [&](bool) { ++ended; }));
    // The event loop has not run since the first Start, so that fetch is still open and the second
    // is refused.
    EXPECT_FALSE(fetch.Start(r, [](bool) {})) << "one fetch at a time";
    ASSERT_NE(fetch.Download(), nullptr);
    EXPECT_EQ(fetch.Download()->Limits().RunLimitMs, InlineScript::kResourceLimitMs);
    fetch.Download()->Abort();
    // Abort reports the end before it returns, with no event loop needed, and calls the callback
    // once.
    EXPECT_EQ(ended, 1);
}

} // namespace
