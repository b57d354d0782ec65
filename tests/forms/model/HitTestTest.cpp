// The object under a point: edges, scale steps, scrolling and overlaps.

#include "forms/FormBuilder.h"
#include "forms/SizeTable.h"

#include <gtest/gtest.h>

using namespace mv::forms;

namespace {

FormsView Step(int sizeIndex, int xoffset = 0, int yoffset = 0)
{
    const SizeTableRow& row = SizeRow(sizeIndex);
    FormsView v;
    v.CharWidth = row.CharWidth;
    v.CharHeight = row.CharHeight;
    v.ScaleFactor = row.ScaleFactor;
    v.ControlHeight = row.EntryHeight;
    v.Xoffset = xoffset;
    v.Yoffset = yoffset;
    return v;
}

} // namespace

TEST(FormsHitTest, PointsAgainstEachKind)
{
    FormsModel m;
    FormBuilder b(m);
    b.CheckBox("c", 100, 40);                   // step 3: 125..140 x 50..65
    b.EntryBox("e", 100, 200, 10, 2);           // step 2: 100..180 x 200..232
    b.PickList("s", 300, 200, 10, 5);           // single: 300..380 x 200..216
    b.PickList("mp", 500, 200, 10, 5, true);    // multi: 500..580 x 200..280
    b.Button("rev", 400, 400, 300, 450);        // corners right to left: nothing inside
    b.RadioButton("r", 100, 500, 1);
    b.Map("map", 600, 500, 700, 560);
    struct {
        int step;
        float x, y;
        int xoff;
        int expected;  // list entry, 0 none
    } cases[] = {
        {3, 125, 50, 0, 1},   {3, 140, 65, 0, 1},   {3, 140.5f, 65, 0, 0}, {3, 124.5f, 50, 0, 0},
        {3, 130, 65.5f, 0, 0},
        {2, 100, 40, 0, 1},   {2, 112, 52, 0, 1},   {2, 112.5f, 40, 0, 0},
        {1, 80, 32, 0, 1},    {1, 89.6f, 41.6f, 0, 1}, {1, 89.7f, 40, 0, 0},
        {4, 160, 64, 0, 1},   {4, 179.2f, 83.2f, 0, 1}, {4, 179.3f, 70, 0, 0},
        {2, 180, 232, 0, 2},  {2, 180.5f, 232, 0, 0}, {2, 150, 232.5f, 0, 0},
        {2, 380, 216, 0, 3},  {2, 350, 217, 0, 0},
        {2, 580, 280, 0, 4},  {2, 580, 281, 0, 0},
        {2, 350, 425, 0, 0},  {2, 300, 400, 0, 0},
        {2, 112, 512, 0, 6},  {2, 650, 530, 0, 7},
        // Scrolled by 3 cells of 8: window X 0 is layer x 24.
        {2, 0, 210, 3, 0},    {2, 76, 210, 3, 2},   {2, 156, 210, 3, 2}, {2, 157, 210, 3, 0},
        {2, 90, 210, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << c.step << " (" << c.x << ", " << c.y
                                          << ") xoff " << c.xoff);
        EXPECT_EQ(m.GetMouseCursorIndex(c.x, c.y, Step(c.step, c.xoff)), c.expected);
    }
}

TEST(FormsHitTest, LaterObjectsWinWhereObjectsOverlap)
{
    FormsModel m;
    FormBuilder b(m);
    b.Map("all", 0, 0, 800, 600);
    b.Button("A", 100, 100, 200, 150);
    b.Button("B", 150, 100, 250, 150);
    EXPECT_EQ(m.EntryType(1), kClickMap);
    EXPECT_EQ(m.GetMouseCursorIndex(175, 120, Step(2)), 3);
    EXPECT_EQ(m.GetMouseCursorIndex(120, 120, Step(2)), 2);
    EXPECT_EQ(m.GetMouseCursorIndex(10, 10, Step(2)), 1);
    EXPECT_EQ(m.GetMouseCursorIndex(10, 10, Step(2, 0, 1)), 1);  // scrolled vertically
    // Scrolled down by 7 rows of 16: window y 0 is layer y 112.
    EXPECT_EQ(m.GetMouseCursorIndex(175, 0, Step(2, 0, 7)), 3);
}

TEST(FormsHitTest, EmptyFormHasNothingUnderThePoint)
{
    FormsModel m;
    EXPECT_EQ(m.GetMouseCursorIndex(0, 0, Step(2)), 0);
    // Counts that outlast their arrays (a minimised window's) find nothing.
    FormBuilder b(m);
    b.CheckBox("c", 0, 0);
    m.Check().clear();
    EXPECT_EQ(m.GetMouseCursorIndex(5, 5, Step(2)), 0);
}
