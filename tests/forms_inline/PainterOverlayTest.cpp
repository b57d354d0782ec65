// The painter's share of a form drawn in the terminal window: the mouse and
// focus marks drawn into the terminal's picture, the overlay control laid
// over a focused entry box or pick list, and the painted focus kept for the
// next paint. With the mode off the painter does none of it.

#include "display/InlineTerminalView.h"
#include "display/RenderingTestAccess.h"
#include "display/render/RenderFixture.h"
#include "edit/EditTestAccess.h"
#include "forms_inline/FormsInline.h"
#include "forms_inline/FormsInlineTestAccess.h"
#include "forms_inline/InlineGates.h"
#include "forms_inline/InlineObjects.h"
#include "forms_inline/InlineOverlay.h"
#include "forms_inline/InlineScript.h"
#include "forms_inline/OverlayFixture.h"
#include "support/Golden.h"
#include "forms_inline/InlineObjectsTestAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mv;
using namespace mv::forms;

namespace {

// Colours with equal components read the same in either byte order, so they can be compared with
// pixels without thinking about which end holds red.
constexpr int kGrey = 0x808080, kWhite = 0xFFFFFF, kBlack = 0;

// Each test switches the mode on with FormOn, adds objects, sets the focus or mouse position and
// calls Paint, then reads the drawn pixels and what the recording overlay was told. Positions are
// set directly, without the steps a real click or mouse move would take, so a test sees only what
// the painter makes of them.
class InlinePainter : public rendertest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        for (int row = 0; row < 30; ++row) SetRow(row, "");
        auto rec = std::make_unique<RecordingOverlay>();
        // Kept before the move so that the tests can read the overlay after formsInline has taken
        // ownership of it.
        ov = rec.get();
        app->formsInline.SetOverlay(std::move(rec));
    }
    // The mode on in form layout (1) or wallpaper (0) over a white back
    // picture, the objects emptied.
    mvtest::InlineForm& FormOn(int layout)
    {
        FormsInline& fi = app->formsInline;
        mv::RawFormsInline(fi).InTerminalFormsMode = true;
        mv::RawFormsInline(fi).InTerminalFormLayout = layout;
        app->render.buildbitmap();
        // Filled after buildbitmap so that nothing it drew remains. From here a white pixel in a
        // test means that no mark touched it.
        RawRendering(app->render).BackDC.fill(0xFFFFFFFFu);
        // A new form clears the object list and replaces the former one, so a reference from an
        // earlier FormOn call must not be used any more. Tests that loop fetch it again on each
        // pass.
        form = std::make_unique<mvtest::InlineForm>(fi.Objects());
        return *form;
    }
    InlineObjects& O() { return app->formsInline.Objects(); }
    void Focus(int pos) { O().SetCurFocusObj(pos); }
    void Mouse(int pos) { RawInlineObjects(O()).CurMouseObj = pos; }
    // A paint asked for as the focus and mouse changers do (no full repaint
    // asked for by the caller).
    void Paint()
    {
        app->mem.MarkScreenChanged();
        app->render.RequestRepaint();
        app->render.CarryOutRepaint();
    }
    struct Box {
        int x, y, w, h;
    };
    // The field the painter draws behind a focused entry box, larger than the text cells: half a
    // cell out on the left and right, a third of a cell above and below. With cells of 8 by 15 and
    // a length of 10 it starts 4 pixels left of and 5 above the first cell and measures 88 by 25.
    Box EntryField(int row, int col, int len)
    {
        const Rendering& r = app->render;
        const int cx = CellX(col), cy = row * r.CellHeight() + r.TextOriginY();
        return {Rendering::RoundHalfEven(cx - r.CellWidth() / 2.0), Rendering::RoundHalfEven(cy - r.CellHeight() / 3.0),
                (len + 1) * r.CellWidth(), Rendering::RoundHalfEven(r.CellHeight() + 2.0 * r.CellHeight() / 3.0)};
    }

    RecordingOverlay* ov = nullptr;
    std::unique_ptr<mvtest::InlineForm> form;
};

TEST(InlinePainterHelpers, BorderShadesDarkenAndLightenEachComponent)
{
    // Dark keeps four fifths of each component, and light adds a fifth of what is missing to 255.
    // For the component 0x0A, which is 10, dark is 8 and light is 10 + 49 = 59; for 100 they are
    // 80 and 131.
    struct Case {
        int color, dark, light;
    } cases[] = {
        {0x000000, 0x000000, 0x333333},                                   // black: a fifth of the way to white
        {0xFFFFFF, 0xCCCCCC, 0xFFFFFF},                                   // white stays white in the light shade
        {0x0A6432, (8 << 16) | (80 << 8) | 40, (59 << 16) | (131 << 8) | 91},  // each component on its own
    };
    for (const Case& c : cases) {
        // Starting from -1, which no case expects, shows that both results were really written.
        int dark = -1, light = -1;
        InlineBorderShades(c.color, dark, light);
        EXPECT_EQ(dark, c.dark) << std::hex << c.color;
        EXPECT_EQ(light, c.light) << std::hex << c.color;
    }
}

TEST(InlinePainterHelpers, FindPickItemMatchesTheFirstItemRegardlessOfCase)
{
    PickRecord p;
    // The selection's text is looked up among the items, and the answer is a zero-based item
    // index. GREEN fits items 1 and 3, and the lower one wins.
    p.List = {"Red", "green", "Blue", "GREEN", ""};
    p.Count = 4;
    p.SelList = {"GREEN", "blue", "pink", ""};
    p.SelCount = 3;
    EXPECT_EQ(InlinePickItem(p, 0), 1) << "the first of two matches";
    EXPECT_EQ(InlinePickItem(p, 1), 2);
    EXPECT_EQ(InlinePickItem(p, 2), -1) << "no such item";
    EXPECT_EQ(InlinePickItem(p, 7), -1) << "no such selection";
    // The list itself still holds all its strings, so a miss here shows that Count, not the size
    // of the vector, ends the search.
    p.Count = 1;
    EXPECT_EQ(InlinePickItem(p, 0), -1) << "items past Count are not looked at";
}

// The fixture form scrolled with display memory: the grey outline of the
// click map under the mouse and the focused entry box drawn with its field,
// its text box laid over it.
TEST_F(InlinePainter, FixtureFormMarksGolden)
{
    const std::string dir = std::string(MORVEX_TEST_DATA) + "/forms_inline/";
    app->shell.Files().MakeProgramFolders();
    mvtest::WriteFileBytes(app.home() + "/cache/form.txt", mvtest::ReadFileBytes(dir + "terminal_form.txt"));
    FormsInline& fi = app->formsInline;
    mv::RawFormsInline(fi).InTerminalFormsMode = true;
    fi.InitPlexaObjects();
    app->render.buildbitmap();
    ASSERT_TRUE(fi.Script().Finished());
    ASSERT_EQ(fi.InTerminalFormLayout(), 1);
    InlineObjects& o = fi.Objects();
    const int name = o.FindListIndexbyName("NAME");
    ASSERT_GT(name, 0);
    // The loop has no early exit, so with several click maps the last one in the list is used.
    int area = 0;
    for (int p = 1; p <= o.ObjectCount(); ++p)
        if (o.ObjectList()[p].ObjType == kClickMap) area = p;
    ASSERT_GT(area, 0);
    Focus(name);
    Mouse(area);
    Paint();
    EXPECT_TRUE(ov->EntryShown(0));
    EXPECT_EQ(ov->EntryText(0), "Smith");
    EXPECT_EQ(o.OldFocusObj(), name);
    EXPECT_EQ(o.OldMouseObj(), area);
    const ClickMapRecord& m = o.ClickMap()[o.ObjectList()[area].ObjIndex];
    // Record coordinates belong to the whole form, while the painted picture starts at the top
    // visible row. The scrolled height therefore has to come off each y before a pixel is read.
    const int top = app->mem.TopRow() * app->render.CellHeight();
    EXPECT_EQ(Pixel(m.Xcoord1 - 1, m.Ycoord1 - 1 - top), kGrey) << "the ring around the map";
    EXPECT_EQ(Pixel(m.Xcoord1 + 40, m.Ycoord1 - 1 - top), kGrey);
    EXPECT_TRUE(mvtest::MatchesGoldenFile(app->render.SourceDC(), dir + "overlay_marks.png", "overlay_marks"));
}

TEST_F(InlinePainter, FocusedEntryBoxGetsItsFieldAndTextBox)
{
    auto& f = FormOn(1);
    const int i = f.Entry("NAME", 3, 5, 10, "Smith");
    // Red sits in the low byte of these colours, so 0x00FFFF is yellow and 0xFF0000 is blue.
    O().Cursor()[i].FillColor = 0x00FFFF;
    O().Cursor()[i].EntryColor = 0xFF0000;
    // The alignment picks which of the text boxes is used: value 1 must show control 1 and leave
    // control 0 hidden.
    O().Cursor()[i].textalign = 1;
    Focus(f.Pos(kEntryBox, i));
    // An arbitrary value other than 0, so that the 0 expected below can only come from the paint.
    mv::RawFormsInline(app->formsInline).KeyFocusObj = 7;
    Paint();
    const Rendering& r = app->render;
    const Box b = EntryField(3, 5, 10);
    EXPECT_EQ(Pixel(b.x, b.y), 0x00FFFF);
    // The right and bottom edges are exclusive: the last field pixel is at x + w - 1, and x + w is
    // already background.
    EXPECT_EQ(Pixel(b.x + b.w - 1, b.y + b.h - 1), 0x00FFFF);
    EXPECT_EQ(Pixel(b.x - 1, b.y), kWhite) << "no border";
    EXPECT_EQ(Pixel(b.x + b.w, b.y + b.h), kWhite);
    // The right-aligned box over the field's cells, filled from the record.
    ASSERT_TRUE(ov->EntryShown(1));
    EXPECT_FALSE(ov->EntryShown(0));
    EXPECT_EQ(ov->EntryText(1), "Smith");
    // The text box covers just the ten character cells, so the wider field drawn beneath shows as
    // a margin around it.
    const OverlayPlace& t = ov->placed[1];
    EXPECT_EQ(t.x, CellX(5));
    EXPECT_EQ(t.y, 3 * r.CellHeight() + r.TextOriginY());
    EXPECT_EQ(t.w, 10 * r.CellWidth());
    EXPECT_EQ(t.h, r.CellHeight());
    EXPECT_EQ(t.fontSize, r.CellHeight());
    EXPECT_EQ(t.back, 0x00FFFF);
    EXPECT_EQ(t.fore, 0xFF0000);
    // It took the keyboard from the terminal window.
    EXPECT_FALSE(ov->keyPreview);
    EXPECT_FALSE(ov->terminalTabStop);
    EXPECT_EQ(app->formsInline.KeyFocusObj(), 0);
    EXPECT_EQ(O().OldFocusObj(), f.Pos(kEntryBox, i));
}

TEST_F(InlinePainter, EntryBoxBorders)
{
    // Here outer counts the border pixels beyond the field and inner those a bevel takes from it.
    // The embossed border of width 3 has 1 outside and 2 inside. For a plain line inner is not
    // read; the bars simply run inwards from the outer edge for the full width.
    struct Case {
        const char* what;
        double fontScale;
        int style, width;
        int outer, inner;
    } cases[] = {
        {"line, width 1, scale 0.75: one pixel", 0.75, 0, 1, 1, 0},
        {"line, width 4: half outside", 1.0, 0, 4, 2, 0},
        {"embossed, width 3: 1.5 rounds to 2 inside, 1 outside", 1.0, 1, 3, 1, 2},
        {"recessed, width 3", 1.0, 2, 3, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& f = FormOn(1);
        RawRendering(app->render).FontScale = c.fontScale;
        const int i = f.Entry("E", 4, 10, 6);
        CursorRecord& e = O().Cursor()[i];
        e.FillColor = 0x00FF00;
        e.Border = kTrue;
        e.BorderStyle = c.style;
        e.BorderWidth = c.width;
        e.BorderColor = 0x0A6432;
        int dark = 0, light = 0;
        InlineBorderShades(e.BorderColor, dark, light);
        // Every pass has a single object at the same list position. Without this reset the focus
        // would look unchanged from the previous pass instead of newly arrived.
        RawInlineObjects(O()).OldFocusObj = 0;
        Focus(f.Pos(kEntryBox, i));
        Paint();
        const Box b = EntryField(4, 10, 6);
        // Edges are sampled at their middle, away from the corners where two sides meet.
        const int midY = b.y + b.h / 2, midX = b.x + b.w / 2;
        // The outer rectangle is the field grown by the outer part on all four sides, hence twice
        // that in width and height.
        const int ox = b.x - c.outer, oy = b.y - c.outer, ow = b.w + 2 * c.outer, oh = b.h + 2 * c.outer;
        EXPECT_EQ(Pixel(ox - 1, midY), kWhite) << "nothing outside the outer rectangle";
        if (c.style == 0) {
            // Unscaled bars of the border width along the inside of the outer rectangle.
            for (int k = 0; k < c.width; ++k) {
                EXPECT_EQ(Pixel(ox + k, midY), e.BorderColor) << k;
                EXPECT_EQ(Pixel(midX, oy + oh - 1 - k), e.BorderColor) << k;
            }
            // For width 4 the bars cover two pixels outside and two inside, so this pixel is the
            // third of the field.
            EXPECT_EQ(Pixel(ox + c.width, midY), 0x00FF00) << "the field inside the bars";
        } else {
            // Embossed has the light shade at the top and left and the dark one opposite; recessed
            // swaps them.
            const int topLeft = c.style == 1 ? light : dark, bottomRight = c.style == 1 ? dark : light;
            for (int k = 0; k < c.outer + c.inner; ++k) {
                EXPECT_EQ(Pixel(ox + k, midY), topLeft) << k;
                EXPECT_EQ(Pixel(midX, oy + k), topLeft) << k;
                EXPECT_EQ(Pixel(ox + ow - 1 - k, midY), bottomRight) << k;
                EXPECT_EQ(Pixel(midX, oy + oh - 1 - k), bottomRight) << k;
            }
            EXPECT_EQ(Pixel(ox + c.outer + c.inner, midY), 0x00FF00) << "the field inside the bevel";
        }
    }
}

TEST_F(InlinePainter, EntryShadowIsScaledAndTheSizeOfTheOuterRectangle)
{
    auto& f = FormOn(1);
    RawRendering(app->render).FontScale = 2.0;
    const int i = f.Entry("E", 4, 10, 6);
    CursorRecord& e = O().Cursor()[i];
    e.FillColor = 0x00FF00;
    e.Shadow = kTrue;
    e.ShadowColor = 0x0000FF;
    e.Sxoffset = 3, e.Syoffset = 2;
    Focus(f.Pos(kEntryBox, i));
    Paint();
    const Box b = EntryField(4, 10, 6);
    // Offsets of 3 and 2 at scale 2 move the shadow by 6 and 4, so its last pixel lies 5 right of
    // and 3 below the field's exclusive corner. One pixel further right is background again.
    EXPECT_EQ(Pixel(b.x + b.w + 5, b.y + b.h + 3), 0x0000FF) << "offsets doubled";
    EXPECT_EQ(Pixel(b.x + b.w + 6, b.y + b.h + 3), kWhite);
    EXPECT_EQ(Pixel(b.x + b.w - 1, b.y + b.h - 1), 0x00FF00) << "the field over the shadow";
}

TEST_F(InlinePainter, ButtonFocusFramesPressedAndRaised)
{
    for (const bool pressed : {false, true}) {
        SCOPED_TRACE(pressed ? "pressed" : "raised");
        auto& f = FormOn(1);
        const int i = f.Button("SEND", 100, 60, 160, 90);
        mv::RawFormsInline(app->formsInline).ButtonPressShown = pressed;
        RawInlineObjects(O()).OldFocusObj = 0;
        Focus(f.Pos(kButton, i));
        // With the terminal window lacking the keyboard, the paint has a reason to ask for it
        // back, which the request count shows.
        ov->terminalHasFocus = false;
        const int focusBefore = app->render.FocusRequests();
        Paint();
        const int x = 100, y = 60, w = 60, h = 30;
        // The button covers 100 to 159 by 60 to 89, so the ring runs from 99, 59 to 160, 90.
        EXPECT_EQ(Pixel(x - 1, y - 1), kGrey) << "outer ring";
        EXPECT_EQ(Pixel(x + w, y + h), kGrey);
        // The inner frame is what tells the states apart: raised is white at the top left and grey
        // at the bottom right, pressed the reverse. The two other corners are white in both.
        EXPECT_EQ(Pixel(x, y), pressed ? kGrey : kWhite);
        EXPECT_EQ(Pixel(x + w - 1, y + h - 1), pressed ? kWhite : kGrey);
        EXPECT_EQ(Pixel(x + w - 1, y), kWhite) << "top-right corner";
        EXPECT_EQ(Pixel(x, y + h - 1), kWhite) << "bottom-left corner";
        EXPECT_EQ(Pixel(x + 5, y + 5), kWhite) << "inside untouched";
        EXPECT_GT(app->render.FocusRequests(), focusBefore) << "the keyboard back to the terminal window";
    }
}

TEST_F(InlinePainter, ButtonAfterTransmissionGetsNoFrame)
{
    auto& f = FormOn(1);
    const int b = f.Button("SEND", 100, 60, 160, 90);
    const int e = f.Entry("E", 2, 2, 5);
    Focus(f.Pos(kEntryBox, e));
    // This first paint brings the entry's box up, so that the second one has something to hide.
    Paint();
    ASSERT_TRUE(ov->EntryShown(0));
    mv::RawFormsInline(app->formsInline).ButtonFocusActive = false;
    Focus(f.Pos(kButton, b));
    // Both counters are read after the first paint, so the checks below measure the second paint
    // alone.
    const int copies = app->render.WindowCopies(), focus = app->render.FocusRequests();
    Paint();
    EXPECT_FALSE(ov->EntryShown(0)) << "the overlays hidden";
    EXPECT_EQ(Pixel(99, 59), kWhite) << "no frame";
    EXPECT_EQ(app->render.WindowCopies(), copies + 1) << "only the paint's own copy";
    EXPECT_EQ(app->render.FocusRequests(), focus);
}

TEST_F(InlinePainter, MouseMarksByKind)
{
    auto& f = FormOn(1);
    const int ci = f.Check("C", 40, 200), mi = f.ClickMap("M", 300, 200, 360, 240);
    const int ei = f.Entry("E", 3, 5, 10), bi = f.Button("B", 400, 40, 440, 60);
    // Positions in screen order, once every object is listed.
    const int check = f.Pos(kCheck, ci), map = f.Pos(kClickMap, mi);
    const int entry = f.Pos(kEntryBox, ei), button = f.Pos(kButton, bi);
    // A paint without any mark first, so that the copies counted in the loop belong to the mouse
    // marks.
    Paint();
    struct Case {
        int pos;
        int x, y;          // a pixel of the mark
        int insideX, insideY;  // a pixel the mark leaves alone
    };
    const Box eb = EntryField(3, 5, 10);
    // Check boxes and maps are ringed one pixel outside their area, whereas entry boxes and
    // buttons are outlined on their own edge. The map ends at 360, 240 exclusively, so 359, 239 is
    // its last inner pixel and the ring passes through 360, 240.
    const Case cases[] = {
        {check, 39, 199, 40, 200},           // ring outside the 12-pixel box
        {map, 359 + 1, 239 + 1, 359, 239},   // ring outside the map
        {entry, eb.x, eb.y, eb.x + 1, eb.y + 1},
        {button, 400, 40, 401, 41},          // the button's own edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        const int copies = app->render.WindowCopies();
        Mouse(c.pos);
        Paint();
        EXPECT_EQ(Pixel(c.x, c.y), kGrey);
        EXPECT_EQ(Pixel(c.insideX, c.insideY), kWhite);
        EXPECT_EQ(app->render.WindowCopies(), copies + 2) << "the paint's copy and the mark's";
        EXPECT_EQ(O().OldMouseObj(), c.pos);
    }
    // The loop ended with the mouse on the button, so going back to the check box shows whether
    // the earlier outline is erased.
    Mouse(check);
    Paint();
    EXPECT_EQ(Pixel(400, 40), kWhite) << "the full repaint took the old mark away";
    EXPECT_EQ(Pixel(39, 199), kGrey);
}

TEST_F(InlinePainter, MouseOntoTheFocusedObjectAsksForNoRepaint)
{
    auto& f = FormOn(1);
    const int ai = f.Button("A", 100, 60, 160, 90), bi = f.Button("B", 200, 60, 260, 90);
    const int a = f.Pos(kButton, ai), b = f.Pos(kButton, bi);
    Focus(b);
    Mouse(a);
    Paint();
    ASSERT_EQ(Pixel(100, 60), kGrey) << "mouse outline on A";
    Mouse(b);
    Paint();
    EXPECT_EQ(Pixel(100, 60), kGrey) << "the old outline stays until a full repaint";
    // The painted mouse position is still brought up to date, although nothing was redrawn for it.
    EXPECT_EQ(O().OldMouseObj(), b);
}

TEST_F(InlinePainter, MouseMoveWhileAnEntryHasTheFocusShowsItsBoxAgainFromTheRecord)
{
    auto& f = FormOn(1);
    const int ei = f.Entry("E", 3, 5, 10, "stored"), bi = f.Button("B", 400, 40, 440, 60);
    const int e = f.Pos(kEntryBox, ei), b = f.Pos(kButton, bi);
    Focus(e);
    Paint();
    // This changes only the control and not the record. The next paint fills the box from the
    // record again, so text that has not been stored there is replaced.
    ov->entry[0] = "typed";
    Mouse(b);
    Paint();
    EXPECT_EQ(Pixel(400, 40), kGrey);
    EXPECT_TRUE(ov->EntryShown(0));
    EXPECT_EQ(ov->EntryText(0), "stored");
}

TEST_F(InlinePainter, PickLists)
{
    auto& f = FormOn(1);
    const int si = f.Pick("ONE", 5, 4, 8, {"Red", "Green", "Blue"}, {"blue", "red"});
    const int mi = f.Pick("MANY", 9, 4, 8, {"Red", "Green", "Blue"}, {"green", "pink", "BLUE"}, 1, 3);
    const int single = f.Pos(kPickList, si), multi = f.Pos(kPickList, mi);
    // Records of a kind count from 1 in the order they were added, so index 2 is MANY.
    O().Pick()[2].Shadow = kTrue;
    O().Pick()[2].ShadowColor = 0x0000FF;
    O().Pick()[2].Sxoffset = 3, O().Pick()[2].Syoffset = 3;
    // Any scale other than 1 would do to show that the list's shadow ignores it.
    RawRendering(app->render).FontScale = 2.0;
    const Rendering& r = app->render;

    Focus(single);
    Paint();
    EXPECT_TRUE(ov->PickShown());
    EXPECT_FALSE(ov->ListShown());
    EXPECT_EQ(ov->items[0], (std::vector<std::string>{"Red", "Green", "Blue"}));
    EXPECT_EQ(ov->PickText(), "Blue") << "only the first selection, matched regardless of case";
    // The drop-down is set 4 pixels left of and above its first cell, but its width is still that
    // of its cells.
    EXPECT_EQ(ov->placed[InlineOverlay::kPickControl].x, CellX(4) - 4);
    EXPECT_EQ(ov->placed[InlineOverlay::kPickControl].y, 5 * r.CellHeight() + r.TextOriginY() - 4);
    EXPECT_EQ(ov->placed[InlineOverlay::kPickControl].w, 8 * r.CellWidth());

    Focus(multi);
    Paint();
    EXPECT_FALSE(ov->PickShown());
    EXPECT_TRUE(ov->ListShown());
    EXPECT_EQ(ov->ListSelection(), (std::vector<std::string>{"Green", "Blue"})) << "the missing item skipped";
    const OverlayPlace& c = ov->placed[InlineOverlay::kListControl];
    EXPECT_EQ(c.h, r.CellHeight() * 3 + 2);
    // The list's shadow offsets are not scaled.
    EXPECT_EQ(Pixel(c.x + c.w + 2, c.y + c.h + 2), 0x0000FF);
    EXPECT_EQ(Pixel(c.x + c.w + 3, c.y + c.h + 2), kWhite);
}

TEST_F(InlinePainter, WallpaperMarksButtonsOnly)
{
    auto& f = FormOn(0);
    const int bi = f.Button("B", 100, 60, 160, 90), ci = f.Check("C", 40, 200), ei = f.Entry("E", 3, 5, 10);
    const int button = f.Pos(kButton, bi), check = f.Pos(kCheck, ci), entry = f.Pos(kEntryBox, ei);
    // The check box and the entry box would both be marked in form layout, so the missing ring and
    // the missing text box are due to the layout.
    Mouse(check);
    Focus(entry);
    Paint();
    EXPECT_EQ(Pixel(39, 199), kWhite);
    EXPECT_FALSE(ov->EntryShown(0)) << "no overlay in wallpaper layout";
    Mouse(button);
    Paint();
    EXPECT_EQ(Pixel(100, 60), kGrey);
}

TEST_F(InlinePainter, ScrolledFormShiftsScriptObjects)
{
    auto& f = FormOn(1);
    const int button = f.Pos(kButton, f.Button("B", 100, 200, 160, 230));
    // More rows than the screen shows, so that there is something to scroll when the top row moves
    // to 2.
    for (int row = 0; row < 60; ++row) SetRow(row, "");
    mv::RawMemory(app->mem).TopRow = 2;
    Mouse(button);
    Paint();
    EXPECT_EQ(Pixel(100, 200 - 2 * app->render.CellHeight()), kGrey);
}

TEST_F(InlinePainter, FocusLeavingAllObjectsHidesTheOverlaysAndReturnsTheKeyboard)
{
    auto& f = FormOn(1);
    const int e = f.Pos(kEntryBox, f.Entry("E", 3, 5, 10));
    Focus(e);
    Paint();
    ASSERT_TRUE(ov->EntryShown(0));
    ASSERT_FALSE(ov->TerminalHasFocus());
    // Read once the box holds the keyboard, so that exactly one further request stands for giving
    // it back.
    const int focus = app->render.FocusRequests();
    Focus(0);
    Paint();
    EXPECT_FALSE(ov->EntryShown(0));
    EXPECT_EQ(app->render.FocusRequests(), focus + 1);
    EXPECT_EQ(O().OldFocusObj(), 0);

    // Not the foreground window: the short form leaves the focus alone.
    Focus(e);
    Paint();
    // Switched only after the box is up and has the keyboard again, so this round differs from the
    // first in nothing but the foreground state. The overlay goes away, yet the request count must
    // stay where it was.
    mv::RawRendering(app->render).HeadlessView.foreground = false;
    Focus(0);
    Paint();
    EXPECT_EQ(app->render.FocusRequests(), focus + 1);
}

TEST_F(InlinePainter, NoObjectsNoMarksButThePaintedFocusFollows)
{
    FormOn(1);
    // The list is empty, so positions 3 and 4 lead to no record. The painter must not look them
    // up, yet it still carries them over as the painted ones, and it does not call on the overlay
    // to hide either.
    O().SetCurFocusObj(3);  // stale fields without objects
    RawInlineObjects(O()).CurMouseObj = 4;
    const int copies = app->render.WindowCopies();
    Paint();
    EXPECT_EQ(app->render.WindowCopies(), copies + 1);
    EXPECT_EQ(O().OldFocusObj(), 3);
    EXPECT_EQ(O().OldMouseObj(), 4);
    EXPECT_EQ(ov->hides.size(), 0u);
}

TEST_F(InlinePainter, ModeOffLeavesEverythingAsItWas)
{
    auto& f = FormOn(1);
    const int e = f.Pos(kEntryBox, f.Entry("E", 3, 5, 10));
    // Switched off only after the form and its entry box exist. Focus and mouse both point at a
    // real object, so just the mode holds the painter back.
    mv::RawFormsInline(app->formsInline).InTerminalFormsMode = false;
    mv::RawFormsInline(app->formsInline).InTerminalFormLayout = 0;
    Focus(e);
    Mouse(e);
    SetRow(0, "hello");
    app->settings.SetDrawnCursorShape(2);
    PaintAll();
    EXPECT_EQ(O().OldFocusObj(), 0) << "the painted focus is not touched";
    EXPECT_EQ(O().OldMouseObj(), 0);
    EXPECT_FALSE(ov->EntryShown(0));
    EXPECT_EQ(ov->hides.size(), 0u);
    EXPECT_FALSE(app->render.CursorPosition().Caption.empty()) << "the cursor position shown";
    const Box b = EntryField(3, 5, 10);
    // FormOn left a white back picture, so the scheme's colour at the field's corner shows that
    // neither that picture nor the field was drawn.
    EXPECT_EQ(Pixel(b.x, b.y), app->render.TermBackColor()) << "the background filled with the scheme's colour";
}

// A press on an object is the form's: no selection starts.
TEST_F(InlinePainter, PressOnAnObjectStartsNoSelection)
{
    auto& f = FormOn(1);
    f.Button("B", 100, 60, 160, 90);
    // The point 120, 70 is inside the button, which spans 100 to 160 by 60 to 90; 300, 70 is at
    // the same height but clear of it.
    app->edit.TerminalWindow_MouseDown(1, 0, 120, 70);
    EXPECT_FALSE(app->edit.SelectActive());
    EXPECT_FALSE(app->edit.SelectMouseDown());
    app->edit.TerminalWindow_MouseDown(1, 0, 300, 70);
    EXPECT_TRUE(app->edit.SelectMouseDown()) << "off the objects the press selects as usual";
    // The press just before left this flag set. Unless it is cleared, the last check would pass
    // without the final press doing anything.
    mv::RawEdit(app->edit).SelectMouseDown = false;
    mv::RawFormsInline(app->formsInline).InTerminalFormsMode = false;
    app->edit.TerminalWindow_MouseDown(1, 0, 120, 70);
    EXPECT_TRUE(app->edit.SelectMouseDown()) << "mode off: as usual";
}

} // namespace
