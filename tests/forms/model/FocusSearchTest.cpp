// The directional searches behind the arrow keys.

#include "forms/FormBuilder.h"

#include <gtest/gtest.h>

using namespace mv::forms;

TEST(FormsSearch, SearchRectanglesUseFixedSizes)
{
    FormsModel m;
    FormBuilder b(m);
    b.EntryBox("e", 10, 20, 5, 3);
    b.PickList("p", 10, 100, 5, 4, true);
    b.Map("m", 1, 2, 3, 4);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // List order: the map (y 2), the entry box, the pick list.
    ASSERT_TRUE(m.GetSearchCoordinates(2, x1, y1, x2, y2));
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({10, 20, 54, 36}));  // one line high
    ASSERT_TRUE(m.GetSearchCoordinates(3, x1, y1, x2, y2));
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({10, 100, 54, 158}));
    ASSERT_TRUE(m.GetSearchCoordinates(1, x1, y1, x2, y2));  // a click map: its rectangle
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({1, 2, 3, 4}));
    x1 = y1 = x2 = y2 = -7;
    EXPECT_FALSE(m.GetSearchCoordinates(0, x1, y1, x2, y2));
    EXPECT_FALSE(m.GetSearchCoordinates(4, x1, y1, x2, y2));
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({-7, -7, -7, -7}));
}

TEST(FormsSearch, AFocusedClickMapSearchesFromItsOwnRectangle)
{
    FormsModel m;
    FormBuilder b(m);
    b.Map("m", 400, 0, 600, 20);
    b.CheckBox("A", 10, 50);
    b.CheckBox("B", 500, 50);
    b.Finish(false);
    m.SetCurFocusObj(1);
    m.MoveCurFocus("down");
    EXPECT_EQ(m.CurFocusObj(), 3);
}

TEST(FormsSearch, DownWrapsToTheTopBeforeWidening)
{
    FormsModel m;
    FormBuilder b(m);
    b.CheckBox("near", 60, 5);     // 1: beside the band, found only by widening
    b.CheckBox("top", 10, 10);     // 2
    b.CheckBox("far", 300, 10);    // 3
    b.CheckBox("start", 10, 100);  // 4
    EXPECT_EQ(m.SearchDownFrom(4, 0), 2);
    EXPECT_EQ(m.SearchUpFrom(2, 0), 4);  // wraps from the top to the bottom
}

TEST(FormsSearch, UpFindsTheObjectAboveThenWidensLeftBeforeRight)
{
    for (bool directlyAbove : {true, false}) {
        FormsModel m;
        FormBuilder b(m);
        b.CheckBox("offset", 152, 50);  // left edge 40 right of the band
        if (directlyAbove)
            b.CheckBox("above", 100, 100);
        const int start = b.CheckBox("start", 100, 200);
        const int s = m.GetObjectIndexByType(kCheck, start);
        EXPECT_EQ(m.SearchUpFrom(s, 0), directlyAbove ? 2 : 1);
    }
}

TEST(FormsSearch, DownChoosesBetweenTheWidenedCandidates)
{
    // Down widens the right edge first and keeps it while it widens the
    // left edge, so a right candidate wins every tie; the left candidate is
    // taken when the right edge finds nothing.
    struct {
        int leftX;   // left candidate's x (listed before the right one)
        int rightX;  // right candidate's x, -1 for none
        const char* expected;
    } cases[] = {
        {240, 350, "R"},
        {190, 350, "R"},
        {240, 400, "R"},
        {240, -1, "L"},
        {100, -1, "L"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.leftX << " " << c.rightX);
        FormsModel m;
        FormBuilder b(m);
        b.CheckBox("S", 300, 10);
        b.CheckBox("L", c.leftX, 100);
        if (c.rightX >= 0)
            b.CheckBox("R", c.rightX, 200);
        std::string name;
        m.EntryName(m.SearchDownFrom(1, 0), name);
        EXPECT_EQ(name, c.expected);
    }
}

TEST(FormsSearch, UpBreaksTheTieTheOtherWay)
{
    FormsModel m;
    FormBuilder b(m);
    b.CheckBox("R", 350, 10);
    b.CheckBox("L", 240, 100);
    b.CheckBox("S", 300, 200);
    // Up widens left first (finds L), then right with the left edge kept:
    // the first qualifying entry above is L again; a tie goes left.
    std::string name;
    m.EntryName(m.SearchUpFrom(3, 0), name);
    EXPECT_EQ(name, "L");
}

TEST(FormsSearch, SideStripsAreOpenAtTheirEdges)
{
    FormsModel m;
    FormBuilder b(m);
    b.Button("touch", 50, 100, 100, 112);  // right edge on the start's left edge
    const int s = b.CheckBox("start", 100, 100);
    b.Map("m", 0, 0, 800, 20);
    const int start = m.GetObjectIndexByType(kCheck, s);
    EXPECT_EQ(m.SearchLeftFrom(start, 0), start);
}

TEST(FormsSearch, SweepStripWidthFollowsTheRemainder)
{
    // Searching right from a left edge of 100 sweeps strips of 20 and finds
    // a left edge at 50; from 130 the strips are 50 wide and 50 is a boundary.
    for (int startX : {100, 130}) {
        FormsModel m;
        FormBuilder b(m);
        b.CheckBox("c", 50, 100);
        b.CheckBox("start", startX, 100);
        b.Map("m", 0, 0, 10, 10);
        const int start = m.GetObjectIndexByType(kCheck, 2);
        EXPECT_EQ(m.SearchRightFrom(start, 0), startX == 100 ? m.GetObjectIndexByType(kCheck, 1) : start)
            << startX;
    }
    // Searching left sweeps from the layer's right edge: from a right edge
    // of 690 in strips of 50 (750 is a boundary), from 700 in strips of 20.
    for (int startX : {678, 688}) {
        FormsModel m;
        FormBuilder b(m);
        b.Button("far", 720, 100, 750, 112);
        b.CheckBox("start", startX, 100);
        b.Map("m", 0, 0, 10, 10);
        const int start = m.GetObjectIndexByType(kCheck, 1);
        EXPECT_EQ(m.SearchLeftFrom(start, 0), startX == 688 ? m.GetObjectIndexByType(kButton, 1) : start)
            << startX;
    }
}

TEST(FormsSearch, AlignedCandidatesBeatNearerOnesThatOnlyOverlap)
{
    for (bool bothAligned : {false, true}) {
        FormsModel m;
        FormBuilder b(m);
        b.Button("A", 50, 90, 100, 130);                      // spans the band, listed first
        b.CheckBox("S", 300, 100);                           // band 100..112
        b.Button("B", 200, 105, 250, bothAligned ? 106 : 140);  // nearer
        std::string name;
        m.EntryName(m.SearchLeftFrom(2, 0), name);
        EXPECT_EQ(name, bothAligned ? "B" : "A");
    }
}

TEST(FormsSearch, GroupFlagSkipsTheStartsOwnGroup)
{
    FormsModel m;
    FormBuilder b(m);
    b.RadioButton("g", 10, 10, 1);
    b.RadioButton("g", 10, 40, 2);
    b.CheckBox("c", 10, 70);
    b.Finish(false);
    EXPECT_EQ(m.SearchDownFrom(1, 0), 2);
    EXPECT_EQ(m.SearchDownFrom(1, 1), 3);
    m.SetCurFocusObj(1);
    m.MoveCurFocus("altdown");
    EXPECT_EQ(m.CurFocusObj(), 3);
    // The flag from an object that is no radio button is ignored.
    EXPECT_EQ(m.SearchUpFrom(3, 1), 2);
}

TEST(FormsSearch, EverySearchEndsAndWithoutCandidatesStays)
{
    FormsModel m;
    FormBuilder b(m);
    b.Map("m1", 0, 0, 800, 20);
    b.CheckBox("lone", 300, 300);
    b.Map("m2", 0, 500, 800, 600);
    for (int flag : {0, 1}) {
        EXPECT_EQ(m.SearchUpFrom(2, flag), 2);
        EXPECT_EQ(m.SearchDownFrom(2, flag), 2);
        EXPECT_EQ(m.SearchLeftFrom(2, flag), 2);
        EXPECT_EQ(m.SearchRightFrom(2, flag), 2);
    }
    EXPECT_EQ(m.SearchUpFrom(0, 0), 0);
    EXPECT_EQ(m.SearchLeftFrom(-2, 0), -2);

    // Objects outside the layer, or a layer of no size, still end.
    FormsModel odd;
    FormBuilder ob(odd);
    ob.CheckBox("neg", -400, -300);
    ob.CheckBox("beyond", 5000, 4000);
    ob.Button("wide", -100, 700, 9000, 720);
    for (int w : {800, 0, -10}) {
        odd.SetBackgroundWidth(w);
        odd.SetBackgroundHeight(w);
        for (int i = 1; i <= 3; ++i) {
            odd.SearchUpFrom(i, 0);
            odd.SearchDownFrom(i, 0);
            odd.SearchLeftFrom(i, 0);
            odd.SearchRightFrom(i, 0);
        }
    }
    SUCCEED();
}

// Objects a hostile script put at the edges of the number range: their
// search rectangles stay in range (the sanitized build stops on an
// overflow), and every search ends after as many steps as the layer is wide
// and high, wherever the objects lie.
TEST(FormsSearch, ObjectsAtTheEdgesOfTheNumberRangeEndEverySearch)
{
    constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
    FormsModel m;
    FormBuilder b(m);
    b.CheckBox("far right", kMax, 100);
    b.EntryBox("wide", 10, kMax, kMax, 1);
    b.PickList("tall", kMin, 200, kMax, kMax, true);
    b.CheckBox("far left", kMin, kMin);
    b.CheckBox("near", 10, 10);
    b.Finish(false);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(m.GetSearchCoordinates(m.GetObjectIndexByName("wide"), x1, y1, x2, y2));
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({10, kMax, kMax, kMax}));
    ASSERT_TRUE(m.GetSearchCoordinates(m.GetObjectIndexByName("far right"), x1, y1, x2, y2));
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({kMax, 100, kMax, 112}));
    // What each search from each object finds (up, down, left, right), the
    // objects in screen order: 1 far left, 2 near, 3 far right, 4 tall,
    // 5 wide. A side search finds no object whose near edge lies beyond the
    // layer (2, 4 and 5 keep the focus); the right search from beyond the
    // layer comes round to the line's start. Rectangles that overflowed, or
    // bands that wrapped round the number range, would lead elsewhere.
    ASSERT_EQ(m.GetObjectIndexByName("far left"), 1);
    ASSERT_EQ(m.GetObjectIndexByName("near"), 2);
    ASSERT_EQ(m.GetObjectIndexByName("far right"), 3);
    ASSERT_EQ(m.GetObjectIndexByName("tall"), 4);
    ASSERT_EQ(m.GetObjectIndexByName("wide"), 5);
    const std::vector<std::vector<int>> found = {{4, 4, 2, 2}, {5, 4, 2, 2}, {5, 4, 2, 2}, {3, 5, 4, 4}, {4, 2, 5, 5}};
    for (int i = 1; i <= m.ObjectCount(); ++i) {
        SCOPED_TRACE(i);
        for (int flag : {0, 1})
            EXPECT_EQ(std::vector<int>({m.SearchUpFrom(i, flag), m.SearchDownFrom(i, flag), m.SearchLeftFrom(i, flag),
                                        m.SearchRightFrom(i, flag)}),
                      found[static_cast<size_t>(i) - 1]);
    }
    // An ordinary neighbour is still found from beyond the layer's edge.
    EXPECT_EQ(m.SearchLeftFrom(m.GetObjectIndexByName("far right"), 0), m.GetObjectIndexByName("near"));
}
