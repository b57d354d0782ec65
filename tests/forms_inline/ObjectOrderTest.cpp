// Objects of a form drawn into the terminal window: the object list in screen
// order, the tab list, the name lookups, the hit test and the tab reorder.

#include "forms_inline/InlineObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mv;
using namespace mv::forms;

namespace {

// Builds small sets of objects directly in an InlineObjects, without a script, and checks list
// order, tab order, lookups, hit tests and growth. The helpers of Built follow one path: AddObject
// makes a record and returns its index within its kind, the caller fills it in, and SortPXObj puts
// it into the screen list under the position passed. Tab entries hold positions in that list, and
// list entries hold a kind and an index, so TabNames goes through both to reach a name. Indexes
// start at 1 throughout.
struct Built {
    InlineObjects o;
    Built() { o.Clear(); }
    int Check(const std::string& name, int x, int y)
    {
        const int i = o.AddObject(kCheck);
        o.Check()[i].Name = name;
        o.Check()[i].Xcoord1 = x;
        o.Check()[i].Ycoord1 = y;
        o.SortPXObj(i, kCheck, x, y);
        return i;
    }
    int Button(const std::string& action, int x1, int y1, int x2, int y2)
    {
        const int i = o.AddObject(kButton);
        auto& b = o.ButtonObj()[i];
        b.Action = action;
        b.Xcoord1 = x1, b.Ycoord1 = y1, b.Xcoord2 = x2, b.Ycoord2 = y2;
        o.SortPXObj(i, kButton, x1, y1);
        return i;
    }
    int Entry(const std::string& name, int row, int col, int len)
    {
        const int i = o.AddObject(kEntryBox);
        auto& c = o.Cursor()[i];
        c.Name = name;
        c.StartRow = row, c.StartCol = col, c.Length = len;
        // An entry box is placed by cells, so its position has to be worked out from the record;
        // row and column must be filled in before this call.
        int x = 0, y = 0;
        o.KeyPosition(kEntryBox, i, x, y);
        o.SortPXObj(i, kEntryBox, x, y);
        return i;
    }
    int Display(const std::string& name, int row, int col)
    {
        // A display field gets a record but no SortPXObj call, so it appears neither in the list
        // nor among the tab stops.
        const int i = o.AddObject(kDisplayField);
        o.DisplayField()[i].Name = name;
        o.DisplayField()[i].StartRow = row;
        o.DisplayField()[i].StartCol = col;
        return i;
    }
    std::vector<int> Tabs() const
    {
        // Element 0 is not used; the stops are elements 1 to TabCount.
        return std::vector<int>(o.TabArray().begin() + 1, o.TabArray().begin() + 1 + o.TabCount());
    }
    std::vector<std::string> TabNames() const
    {
        std::vector<std::string> out;
        for (int t = 1; t <= o.TabCount(); ++t) {
            const auto& e = o.ObjectList()[o.TabArray()[t]];
            std::string n;
            o.NameOf(e.ObjType, e.ObjIndex, n);
            out.push_back(n);
        }
        return out;
    }
};

TEST(InlineObjectOrder, ListsByScreenOrderAndTabsByCreation)
{
    Built b;
    b.Check("A", 100, 50);
    b.Check("B", 10, 50);
    b.Check("C", 5, 20);
    ASSERT_EQ(b.o.ObjectCount(), 3);
    std::vector<std::pair<int, int>> keys;
    for (int i = 1; i <= 3; ++i) {
        int x = 0, y = 0;
        ASSERT_TRUE(b.o.KeyPosition(b.o.ObjectList()[i].ObjType, b.o.ObjectList()[i].ObjIndex, x, y));
        keys.emplace_back(x, y);
    }
    // Height decides first and x breaks the tie: C at y 20 comes before B and A, which share y 50.
    EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{5, 20}, {10, 50}, {100, 50}}));
    // Tab entries are list positions, so an insertion in front must raise them. A starts at 1,
    // becomes 2 when B goes in before it and 3 when C does, yet remains the first stop.
    EXPECT_EQ(b.Tabs(), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(b.TabNames(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(InlineObjectOrder, KeyPositionsOfCellPlacedObjects)
{
    Built b;
    b.Entry("E1", 1, 1, 5);
    b.Check("K", 0, 0);
    const int e3 = b.Entry("E3", 3, 11, 5);
    const int e0 = b.Entry("E0", 0, 0, 5);
    int x = -1, y = -1;
    ASSERT_TRUE(b.o.KeyPosition(kEntryBox, 1, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
    ASSERT_TRUE(b.o.KeyPosition(kEntryBox, e3, x, y));
    // With cells of 8 by 16, column 11 gives (11 - 1) * 8 = 80 and row 3 gives (3 - 1) * 16 = 32.
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(80, 32));
    ASSERT_TRUE(b.o.KeyPosition(kEntryBox, e0, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
    // Equal keys: the list stays ordered and every object has one entry.
    EXPECT_EQ(b.o.ObjectCount(), 4);
    int lastY = -1, lastX = -1;
    for (int i = 1; i <= b.o.ObjectCount(); ++i) {
        b.o.KeyPosition(b.o.ObjectList()[i].ObjType, b.o.ObjectList()[i].ObjIndex, x, y);
        // Equal positions are allowed, since three of the four objects sit at (0,0); a step
        // backwards in y, or in x on the same y, is not.
        EXPECT_TRUE(y > lastY || (y == lastY && x >= lastX)) << i;
        lastX = x, lastY = y;
    }
    EXPECT_EQ(b.TabNames(), (std::vector<std::string>{"E1", "K", "E3", "E0"}));
}

TEST(InlineObjectOrder, TabStopsFollowButtonTabStops)
{
    for (bool stops : {false, true}) {
        Built b;
        // Set before the buttons are added, so that they are sorted in with this choice already in
        // force.
        b.o.SetButtonTabStops(stops);
        b.Button("OK", 0, 0, 10, 10);
        b.Button("CANCEL", 20, 0, 30, 10);
        b.Button("HELP", 40, 0, 50, 10);
        b.Entry("E", 2, 1, 5);
        const int m = b.o.AddObject(kClickMap);
        // At y 100 the click map lies below everything else, which makes it the last list
        // position, used in the check below.
        b.o.SortPXObj(m, kClickMap, 0, 100);
        EXPECT_EQ(b.o.TabCount(), stops ? 4 : 1);
        EXPECT_EQ(b.o.SetCurTabIndex(b.o.ObjectCount()), 0) << "click maps are never tab stops";
        // Position 1 is the button OK, so it has a tab index just when buttons are stops.
        EXPECT_EQ(b.o.SetCurTabIndex(1), stops ? 1 : 0);
    }
}

TEST(InlineObjectOrder, FiveHundredFirstObjectIsNotListed)
{
    Built b;
    for (int i = 0; i < 501; ++i) b.Check("C", i, 0);
    EXPECT_EQ(b.o.ObjectCount(), 500);
    EXPECT_EQ(b.o.TabCount(), 500);
    EXPECT_EQ(b.o.ObjTypeCount()[kCheck], 501) << "the record stays in its array";
}

TEST(InlineObjectLookups, FindObjbyName)
{
    Built b;
    b.Display("Amount", 1, 1);
    b.Entry("Amount", 2, 1, 5);
    b.Check("FLAG", 0, 0);
    // Starting from -1 shows that a failed lookup sets both results to 0 and does not leave them
    // as they were.
    int t = -1, i = -1;
    // The entry box wins although the display field of the same name was made first. Case is
    // ignored, but a leading blank counts, and a check box is not found by this lookup.
    struct Case { const char* name; int type; int index; } cases[] = {
        {"AMOUNT", kEntryBox, 1}, {"amount", kEntryBox, 1}, {" amount", 0, 0}, {"FLAG", 0, 0}, {"", 0, 0},
    };
    for (const auto& c : cases) {
        b.o.FindObjbyName(c.name, t, i);
        EXPECT_EQ(std::make_pair(t, i), std::make_pair(c.type, c.index)) << c.name;
    }
    // With no entry box of that name, the display field is returned.
    Built d;
    d.Display("ONLY", 1, 1);
    d.o.FindObjbyName("only", t, i);
    EXPECT_EQ(std::make_pair(t, i), std::make_pair(int(kDisplayField), 1));
}

TEST(InlineObjectLookups, FindListIndexbyNamePassesButtonsAndFindsFirstRadio)
{
    Built b;
    // The button has the same name and comes first on the screen, so a lookup that did not pass
    // over buttons would stop here.
    b.Button("SIZE", 0, 0, 10, 10);
    const int r2 = b.o.AddObject(kRadio);
    b.o.Radio()[r2] = RadioRecord{"SIZE", 50, 40, 2, 0};
    b.o.SortPXObj(r2, kRadio, 50, 40);
    const int r1 = b.o.AddObject(kRadio);
    // Made second but higher up, at y 20 against 40, so creation order and screen order give
    // different answers.
    b.o.Radio()[r1] = RadioRecord{"SIZE", 50, 20, 1, 0};
    b.o.SortPXObj(r1, kRadio, 50, 20);
    const int pos = b.o.FindListIndexbyName("size");
    ASSERT_GT(pos, 0);
    EXPECT_EQ(b.o.ObjectList()[pos].ObjType, kRadio);
    EXPECT_EQ(b.o.ObjectList()[pos].ObjIndex, r1) << "the first member in screen order";
    EXPECT_EQ(b.o.FindListIndexbyName("NONE"), 0);
}

TEST(InlineObjectLookups, HitTest)
{
    Built b;
    b.Button("LEFT", 0, 0, 50, 20);
    b.Button("RIGHT", 50, 0, 100, 20);
    b.Check("K", 10, 40);
    b.Entry("E", 5, 10, 20);
    InlineView v;
    v.InTerminalFormLayout = 1;
    // The common edge of touching buttons goes to the later one.
    EXPECT_EQ(b.o.GetCurObjIndex(50, 10, v), 2);
    EXPECT_EQ(b.o.GetCurObjIndex(49, 10, v), 1);
    // Entry box at row 5, column 10, length 20 with 8 x 16 cells.
    const int e = 4;
    ASSERT_EQ(b.o.ObjectList()[e].ObjType, kEntryBox);
    // The box spans x from 10 * 8 = 80 to 80 + 20 * 8 = 240 with 4 units more at both ends, edges
    // included. Vertically it is 8 units either side of 5 * 16 = 80, edges excluded.
    struct P { float x, y; bool hit; } pts[] = {
        {76, 80, true}, {244, 80, true}, {75, 80, false}, {245, 80, false},
        {100, 73, true}, {100, 87, true}, {100, 72, false}, {100, 88, false},
    };
    for (const auto& p : pts) EXPECT_EQ(b.o.GetCurObjIndex(p.x, p.y, v) == e, p.hit) << p.x << "," << p.y;
    // Check box: 12 units square, scaled.
    EXPECT_EQ(b.o.GetCurObjIndex(22, 52, v), 3);
    EXPECT_EQ(b.o.GetCurObjIndex(23, 52, v), 0);
    v.FontScale = 2.0f;
    // At scale 2 the corner (22,52), the last point that still hits, moves to (44,104).
    EXPECT_EQ(b.o.GetCurObjIndex(44, 104, v), 3);
    v.FontScale = 1.0f;
    // The scrolled view shifts the point in form mode only.
    v.TopRow = 2;
    // Two rows scrolled away are 2 * 16 = 32 units, so the box that lies at y 45 in the form is
    // under y 13 on the screen.
    EXPECT_EQ(b.o.GetCurObjIndex(15, 45 - 32, v), 3);
    v.LeftCol = 1;
    EXPECT_EQ(b.o.GetCurObjIndex(15 - 8, 45 - 32, v), 3);
    // Wallpaper mode: buttons only, the point unshifted.
    v.InTerminalFormLayout = 0;
    EXPECT_EQ(b.o.GetCurObjIndex(15, 45, v), 0);
    // TopRow and LeftCol are still set from above, yet the point is used as it is.
    EXPECT_EQ(b.o.GetCurObjIndex(10, 10, v), 1);
    Built empty;
    EXPECT_EQ(empty.o.GetCurObjIndex(0, 0, v), 0);
}

TEST(InlineObjectLookups, PickListHitRows)
{
    for (int type : {0, 1}) {
        Built b;
        const int p = b.o.AddObject(kPickList);
        auto& r = b.o.Pick()[p];
        // Row 2 is hit at y 2 * 16 = 32 in both rounds. The third row, at 64, belongs to the list
        // just for type 1, and 80 is past the end for both.
        r.Name = "P", r.StartRow = 2, r.StartCol = 1, r.Length = 10, r.Height = 3, r.Type = type;
        b.o.SortPXObj(p, kPickList, 0, 16);
        InlineView v;
        v.InTerminalFormLayout = 1;
        EXPECT_EQ(b.o.GetCurObjIndex(40, 32, v), 1);
        EXPECT_EQ(b.o.GetCurObjIndex(40, 64, v), type == 1 ? 1 : 0);
        EXPECT_EQ(b.o.GetCurObjIndex(40, 80, v), 0);
    }
}

TEST(InlineObjectLookups, SetPXTabOrder)
{
    // Named objects move to the front in the order given and the others follow in their old order.
    // Empty parts, repeated names and names that match no stop are passed over: in " C|A" the
    // blank spoils C, and A is in front already.
    struct Case { std::string list; std::vector<std::string> order; } cases[] = {
        {"C|A", {"C", "A", "B", "D"}},
        {"C||A", {"C", "A", "B", "D"}},
        {"c|a", {"C", "A", "B", "D"}},
        {" C|A", {"A", "B", "C", "D"}},
        {"C|A|", {"C", "A", "B", "D"}},
        {"", {"A", "B", "C", "D"}},
        {"[C|A]", {"A", "B", "C", "D"}},
        {"C|C|D|C|B|A|A", {"C", "D", "B", "A"}},
        {"OK|D", {"D", "A", "B", "C"}},
    };
    for (const auto& c : cases) {
        Built b;
        b.Check("A", 0, 0);
        b.Check("B", 0, 10);
        b.Check("C", 0, 20);
        b.Check("D", 0, 30);
        // A button is not a tab stop here, so naming OK must neither add a stop nor disturb D
        // behind it.
        b.Button("OK", 0, 40, 10, 50);
        b.o.SetPXTabOrder(c.list);
        EXPECT_EQ(b.TabNames(), c.order) << c.list;
        EXPECT_EQ(b.o.TabCount(), 4);
    }
    Built none;
    // With no objects at all the call must cope with an empty tab list.
    none.o.SetPXTabOrder("A|B");
    EXPECT_EQ(none.o.TabCount(), 0);
}

TEST(InlineObjectOrder, CapacityGrowsByTenAndKeepsTheRecords)
{
    Built b;
    // Room grows at the 1st, 11th and 21st object; the 10th and 20th still fit.
    struct { int objects, capacity; } steps[] = {{1, 10}, {10, 10}, {11, 20}, {20, 20}, {21, 30}};
    int made = 0;
    for (const auto& step : steps) {
        while (made < step.objects) {
            ++made;
            b.Check("C" + std::to_string(made), made, made);
        }
        EXPECT_EQ(b.o.ObjTypeCount()[kCheck], step.objects);
        EXPECT_EQ(b.o.ObjTypeCapacity()[kCheck], step.capacity) << step.objects << " objects";
    }
    // Names made before each growth must still be at their old indexes.
    for (int i = 1; i <= made; ++i) EXPECT_EQ(b.o.Check()[i].Name, "C" + std::to_string(i));
    EXPECT_EQ(b.o.ObjTypeCapacity()[kButton], 0) << "a kind without objects has no room";
    b.Button("GO", 0, 0, 10, 10);
    EXPECT_EQ(b.o.ObjTypeCapacity()[kButton], 10);
    // Clear gives the room back as well, so the next object starts again with space for ten.
    b.o.Clear();
    EXPECT_EQ(b.o.ObjTypeCapacity()[kCheck], 0);
    b.Check("AGAIN", 1, 1);
    EXPECT_EQ(b.o.ObjTypeCapacity()[kCheck], 10);
}

TEST(InlineObjectOrder, ClearEmptiesEverythingAndIsRepeatable)
{
    Built b;
    b.Check("A", 1, 1);
    b.Entry("E", 1, 1, 3);
    b.o.SetCurFocusObj(2);
    b.o.Clear();
    // The second call meets an already empty store and must leave the same result.
    b.o.Clear();
    EXPECT_EQ(b.o.ObjectCount(), 0);
    EXPECT_EQ(b.o.TabCount(), 0);
    EXPECT_EQ(b.o.CurFocusObj(), 0);
    for (int k = 1; k <= kObjKinds; ++k) EXPECT_EQ(b.o.ObjTypeCount()[k], 0);
    // The first slots are zeroed too, so an old entry cannot be read from a list whose count is 0.
    EXPECT_EQ(b.o.ObjectList()[1].ObjType, 0);
    EXPECT_EQ(b.o.TabArray()[1], 0);
}

} // namespace
