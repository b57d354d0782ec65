// Values of a form drawn in the terminal window: field runs, the values kept
// across a rebuild, the overlay's value stored into its object and the
// terminal's text, the marks and the value changes of check boxes and radios.

#include "OverlayFixture.h"

#include "comm/Transport.h"
#include "forms_inline/FormsInline.h"
#include "forms_inline/FormsInlineTestAccess.h"
#include "forms_inline/InlineOverlay.h"
#include "forms_inline/InlineValues.h"
#include "support/TestApp.h"
#include "display/RenderingTestAccess.h"

#include <gtest/gtest.h>

using namespace mv;
using namespace mv::forms;

namespace {

// Checks how the values of form fields are fitted to their cells, carried over a rebuild of the
// form, and written to the terminal's text or picture. The first two tests work on the text
// helpers and on a bare object store. The others go through ValueTerm, which joins an application,
// its form objects and a recording overlay: a test puts a value into the overlay or changes a
// button, calls the forms code, then reads the result from the object, the text rows, the pixels
// or the link.
TEST(InlineValues, FieldRuns)
{
    // Align 0 fills on the right and cuts the end; align 1 fills on the left and keeps the last
    // characters, so "abcdefgh" in 6 cells gives "cdefgh". Align 2 centres with the odd blank on
    // the right: "abcd" in 9 cells leaves 5 blanks, 2 before and 3 after.
    struct {
        const char* text;
        int length, align;
        const char* run;
    } cases[] = {
        {"abc", 6, 0, "abc   "},
        {"abcdefgh", 6, 0, "abcdef"},
        {"abc", 6, 1, "   abc"},
        {"abcdefgh", 6, 1, "cdefgh"},
        {"abcd", 9, 2, "  abcd   "},
        // Too long to pad: cut to its cells, not written past them.
        {"abcdefghij", 10, 2, "abcdefghij"},
        {"abcdefghijkl", 10, 2, "abcdefghij"},
        {"", 3, 2, "   "},
        {"abc", 0, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inline_values::FieldRun(c.text, c.length, c.align), c.run) << c.text << " " << c.align;
    EXPECT_EQ(inline_values::PickRun("red", 5), "red  ");
    EXPECT_EQ(inline_values::PickRun("magenta", 5), "magen");
}

TEST(InlineValues, KeptAcrossARebuildPerList)
{
    // The values live in this store, not in the form helper, so they can still be saved after the
    // first helper has gone out of scope.
    InlineObjects o;
    {
        mvtest::InlineForm f(o);
        f.Check("A", 10, 10, true);
        f.Entry("E", 2, 1, 10, "typed");
        f.Pick("P1", 3, 1, 10, {"a", "b", "c"}, {"b", "c"}, 1, 3);
        f.Pick("P2", 7, 1, 10, {"x", "y"}, {"y"});
        f.Radio("G", 1, 10, 300, false);
        f.Radio("G", 2, 40, 300, true);
        const int d = o.AddObject(kDisplayField);
        o.DisplayField()[d].Text = "from host";
    }
    InlineSavedValues saved;
    saved.Save(o);
    EXPECT_TRUE(saved.Any());

    // The script builds the form again with its own first values; the first
    // list now comes without a selection.
    mvtest::InlineForm f(o);
    // Each value differs from the one saved above, so a restore that did nothing would fail the
    // checks below.
    f.Check("A", 10, 10, false);
    f.Entry("E", 2, 1, 10, "");
    f.Pick("P1", 3, 1, 10, {"a", "b", "c"}, {}, 1, 3);
    f.Pick("P2", 7, 1, 10, {"x", "y"}, {"x"});
    f.Radio("G", 1, 10, 300, true);
    f.Radio("G", 2, 40, 300, false);
    const int d = o.AddObject(kDisplayField);
    o.DisplayField()[d].Text = "";

    saved.Restore(o);
    // Restoring uses up the saved values, which is what makes the second Restore below harmless.
    EXPECT_FALSE(saved.Any());
    EXPECT_EQ(o.Check()[1].Value, kTrue);
    EXPECT_EQ(o.Cursor()[1].Text, "typed");
    EXPECT_EQ(o.Pick()[1].SelCount, 2);
    EXPECT_EQ(o.Pick()[1].SelList[0], "b");
    EXPECT_EQ(o.Pick()[1].SelList[1], "c");
    EXPECT_EQ(o.Pick()[2].SelCount, 1);
    EXPECT_EQ(o.Pick()[2].SelList[0], "y") << "each list keeps its own selection";
    EXPECT_EQ(o.Radio()[1].Value, kFalse);
    EXPECT_EQ(o.Radio()[2].Value, kTrue);
    EXPECT_EQ(o.DisplayField()[1].Text, "from host");

    // Restored once: a second run of the form is not given the old values.
    o.DisplayField()[1].Text = "new";
    saved.Restore(o);
    EXPECT_EQ(o.DisplayField()[1].Text, "new");
}

// Members are initialised in declaration order: the application must come first, since fi, o and f
// each build on the one before.
struct ValueTerm {
    mvtest::TestApp app{300};
    FormsInline& fi;
    InlineObjects& o;
    mvtest::InlineForm f;
    RecordingOverlay* ov;
    ValueTerm() : fi(app->formsInline), o(fi.Objects()), f(o)
    {
        auto overlay = std::make_unique<RecordingOverlay>();
        // The raw pointer is taken before the move; from then on fi owns the overlay, and ov
        // serves to set its values and read them back.
        ov = overlay.get();
        fi.SetOverlay(std::move(overlay));
        // Gives the text buffer enough rows for the tests' fields, the lowest of which is at row
        // 12; Row indexes the buffer without checking that the row exists.
        for (int i = 0; i < 30; ++i) {
            app->mem.UpdateTextBuf("\r\n");
        }
        // With the top row at 0, a field's screen row is also its buffer row, so Row can be given
        // the field's own position.
        app->mem.SetTopRow(0);
        app->render.SetScreenRows(24);
        mv::RawFormsInline(fi).InTerminalFormsMode = true;
    }
    std::string Row(int row, int col, int n)
    {
        // A row ending at or before col gives an empty string, and a shorter tail is returned
        // unpadded, so blanks expected by a test must really have been written.
        const std::string& t = app->mem.TextBuf1()[row];
        std::string s = t.size() > static_cast<size_t>(col) ? t.substr(col, n) : std::string();
        return s;
    }
};

TEST(InlineValues, SaveObjectStoresAndWrites)
{
    ValueTerm t;
    const int e = t.f.Entry("E", 3, 5, 10);
    t.o.Cursor()[e].textalign = 2;
    const int multi = t.f.Pick("M", 6, 5, 8, {"a", "b", "c", "d", "e"}, {}, 1, 3);
    const int single = t.f.Pick("S", 12, 5, 6, {"red", "green"}, {"red"});

    // The slot follows the box's textalign, here 2. The object keeps all twelve characters without
    // the trailing blanks, while the terminal shows ten.
    t.ov->entry[2] = "abcdefghijkl  ";
    t.fi.SaveObject(t.f.Pos(kEntryBox, e));
    EXPECT_EQ(t.o.Cursor()[e].Text, "abcdefghijkl");
    EXPECT_EQ(t.Row(3, 5, 12), "abcdefghij") << "cut to its ten cells";
    EXPECT_EQ(t.ov->entry[2], "");
    EXPECT_EQ(t.ov->terminalFocused, 1);

    t.ov->selection = {" a", "b ", "c", "d", "e"};
    t.fi.SaveObject(t.f.Pos(kPickList, multi));
    EXPECT_EQ(t.o.Pick()[multi].SelCount, 5);
    EXPECT_EQ(t.o.Pick()[multi].SelList[0], "a");
    EXPECT_EQ(t.o.Pick()[multi].SelList[4], "e");
    // Five items are selected but the list has three rows, so the first three are drawn and the
    // rest stay in the object.
    EXPECT_EQ(t.Row(6, 5, 1) + t.Row(7, 5, 1) + t.Row(8, 5, 1), "abc");

    t.ov->selection.clear();
    t.fi.SaveObject(t.f.Pos(kPickList, multi));
    EXPECT_EQ(t.o.Pick()[multi].SelCount, 0);
    // An empty selection leaves blank entries in SelList, so SelCount is what tells whether
    // something is selected.
    EXPECT_EQ(t.o.Pick()[multi].SelList, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(t.Row(6, 5, 8), "        ");

    t.ov->pick = "";
    t.fi.SaveObject(t.f.Pos(kPickList, single));
    EXPECT_EQ(t.o.Pick()[single].SelCount, 0);
    EXPECT_EQ(t.o.Pick()[single].SelList[0], "");
    EXPECT_EQ(t.Row(12, 5, 6), "      ");
}

TEST(InlineValues, SaveObjValuesKeepsTheOpenOverlaysValue)
{
    ValueTerm t;
    const int e = t.f.Entry("E", 3, 5, 10, "old");
    const int d = t.o.AddObject(kDisplayField);
    auto& df = t.o.DisplayField()[d];
    df.StartRow = 4, df.StartCol = 5, df.Length = 6, df.Text = "host";
    // The box is open in the overlay with newer text than its object, so the save must take "being
    // typed" rather than "old".
    t.o.SetCurFocusObj(t.f.Pos(kEntryBox, e));
    t.ov->entryShown[0] = true;
    t.ov->entry[0] = "being typed";
    t.fi.SaveObjValues();
    EXPECT_EQ(t.fi.SavedFocusObj(), t.o.CurFocusObj());

    // The rebuild: objects emptied and made again by the script.
    t.fi.InitPlexaObjects();
    mvtest::InlineForm again(t.o);
    // Rebuilt with 12 cells instead of 10: the 11 characters now fit with one blank, showing that
    // drawing uses the new length.
    again.Entry("E", 3, 5, 12, "");
    const int d2 = t.o.AddObject(kDisplayField);
    auto& df2 = t.o.DisplayField()[d2];
    df2.StartRow = 4, df2.StartCol = 5, df2.Length = 6;
    t.fi.DisplayObjValues();
    EXPECT_EQ(t.o.Cursor()[1].Text, "being typed");
    EXPECT_EQ(t.Row(3, 5, 12), "being typed ");
    EXPECT_EQ(t.Row(4, 5, 6), "host  ");
    EXPECT_EQ(t.o.CurFocusObj(), 1) << "the focus returns to the box being edited";
    EXPECT_EQ(t.fi.SavedFocusObj(), 0);
}

TEST(InlineValues, ChecksAndRadiosChangeDrawAndReply)
{
    ValueTerm t;
    RecordingTransport* wire = mvtest::OnlineRecordingLink(*t.app);
    t.app->host.Replies.MarkHostReady();
    RawRendering(t.app->render).BackDC = QImage(400, 400, QImage::Format_RGB32);
    // Grey differs from both the white box and the black mark, so a pixel still grey was not drawn
    // on.
    RawRendering(t.app->render).BackDC.fill(0xFF808080u);
    RawRendering(t.app->render).FontScale = 1.0;

    const int c = t.f.Check("OK", 20, 30, false);
    const int r1 = t.f.Radio("Size", 1, 100, 30, true);
    const int r2 = t.f.Radio("SIZE", 2, 140, 30, false);
    const int r3 = t.f.Radio("Other", 1, 180, 30, true);
    // Held by reference, so each pixel read sees the latest drawing.
    const QImage& pic = t.app->render.BackDC();

    t.o.SetCurFocusObj(t.f.Pos(kCheck, c));
    t.fi.ChangeCheckValue(c);
    EXPECT_EQ(t.o.Check()[c].Value, kTrue);
    EXPECT_EQ(pic.pixel(22, 32) & 0xFFFFFF, 0xFFFFFFu) << "white box";
    EXPECT_EQ(pic.pixel(25, 35) & 0xFFFFFF, 0u) << "black mark";
    EXPECT_EQ(pic.pixel(31, 35) & 0xFFFFFF, 0x808080u) << "nothing past the box";
    EXPECT_EQ(wire->sent, "") << "outside cell mode nothing is sent";
    t.fi.ChangeCheckValue(c);
    EXPECT_EQ(t.o.Check()[c].Value, kFalse);
    EXPECT_EQ(pic.pixel(25, 35) & 0xFFFFFF, 0xFFFFFFu);

    t.o.SetCellMode(1);
    t.o.SetCurFocusObj(t.f.Pos(kRadio, r2));
    t.fi.ChangeRadioValue(r2);
    // "Size" and "SIZE" form one group, so setting r2 clears r1; r3 belongs to "Other" and stays
    // set.
    EXPECT_EQ(t.o.Radio()[r1].Value, kFalse) << "the group compares without case";
    EXPECT_EQ(t.o.Radio()[r2].Value, kTrue);
    EXPECT_EQ(t.o.Radio()[r3].Value, kTrue);
    // Both points lie 6 pixels in from their button's corner: the mark appears at r2 and is wiped
    // at r1.
    EXPECT_EQ(pic.pixel(146, 36) & 0xFFFFFF, 0u);
    EXPECT_EQ(pic.pixel(106, 36) & 0xFFFFFF, 0xFFFFFFu);
    // One reply goes out, with the group name as the changed button spells it; clearing r1 sends
    // nothing of its own.
    EXPECT_EQ(wire->sent, "SIZE:2\r");
}

} // namespace
