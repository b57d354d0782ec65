// Tab order, focus words and the radio rules.

#include "forms/FormBuilder.h"

#include <gtest/gtest.h>

using namespace mv::forms;

namespace {

// List entries:                      1 OK      2 c1
//                                    3 e1      4 g(1)
//                                    5 c2      6 g(2)
//                                    7 p1
//                                    8 c3      9 g(3)
// Default tab order: OK c1 e1 g c2 p1 c3 -> entries 1 2 3 4 5 7 8.
struct Form {
    // Members are initialised in declaration order, so m has to stay above b, which is built from
    // it.
    FormsModel m;
    FormBuilder b{m};
    explicit Form(const std::string& tabOrder = {})
    {
        b.Button("OK", 10, 10, 60, 30);
        b.CheckBox("c1", 100, 10);
        b.EntryBox("e1", 10, 40, 8);
        b.RadioButton("g", 100, 40, 1);
        b.CheckBox("c2", 10, 70);
        // The capital G is deliberate: group names ignore case, so this button becomes the second
        // member of g, and the radio tests count on that.
        b.RadioButton("G", 100, 70, 2);
        b.PickList("p1", 10, 100, 8, 1);
        b.CheckBox("c3", 10, 130);
        b.RadioButton("g", 100, 130, 3);
        // An empty string means no tab order line at all, which leaves Finish to set up the
        // default order. A given line has to be in place before Finish runs.
        if (!tabOrder.empty())
            b.TabOrder(tabOrder);
        b.Finish(false);
    }
    // Applies the words and gives (CurFocusObj, TabIndex) after each.
    std::vector<std::pair<int, int>> Run(std::initializer_list<const char*> words)
    {
        // The model keeps its focus between calls, so a second Run on the same form continues
        // where the first one ended.
        std::vector<std::pair<int, int>> out;
        for (const char* w : words) {
            m.MoveCurFocus(w);
            out.push_back({m.CurFocusObj(), m.TabIndex()});
        }
        return out;
    }
};

using Steps = std::vector<std::pair<int, int>>;

} // namespace

TEST(FormsFocus, TheFormStartsOnItsFirstTabStop)
{
    Form f;
    // Tab positions count from 1, so slot 0 of the array is skipped when copying.
    std::vector<int> tab(f.m.TabArray().begin() + 1, f.m.TabArray().begin() + 1 + f.m.TabCount());
    // The radio group takes one stop, through entry 4. Entries 6 and 9 are absent, so from there
    // on entry and position differ: entry 7 stands at position 6.
    EXPECT_EQ(tab, (std::vector<int>{1, 2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(f.m.CurFocusObj(), 1);
    EXPECT_EQ(f.m.TabIndex(), 1);
    EXPECT_EQ(f.m.OldFocusObj(), -1);
}

TEST(FormsFocus, NextAndPreviousCycleTheTabOrder)
{
    Form f;
    // Seven steps over seven stops: the last one wraps from position 7 back to 1.
    EXPECT_EQ(f.Run({"next", "next", "next", "next", "next", "next", "next"}),
              (Steps{{2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 6}, {8, 7}, {1, 1}}));
    // Starts on entry 1, where the run above ended, so the first step back wraps to the last stop.
    // Case in the words does not matter, and a second home changes nothing.
    EXPECT_EQ(f.Run({"PREVIOUS", "Previous", "end", "home", "home"}),
              (Steps{{8, 7}, {7, 6}, {8, 7}, {1, 1}, {1, 1}}));
    // An unknown word leaves both the focus and the position alone.
    EXPECT_EQ(f.Run({"sideways"}), (Steps{{1, 1}}));
}

TEST(FormsFocus, NextReachesARadioGroupAtItsSelectedMember)
{
    Form f;
    // The argument is the index of the radio record, not a list entry or a position. The tab array
    // still holds entry 4 for the group, yet the focus lands on entry 6, the selected member.
    f.m.SaveRadioValue(2);  // member numbered 2, entry 6
    EXPECT_EQ(f.Run({"next", "next", "next", "next"}), (Steps{{2, 2}, {3, 3}, {6, 4}, {5, 5}}));
    // A group with nothing selected gives no focus.
    f.m.RadioAt(2)->Value = kFalse;
    // The position still moves from 5 to 4; only the focus object becomes 0, so the two have to be
    // checked together.
    EXPECT_EQ(f.Run({"previous"}), (Steps{{0, 4}}));
}

TEST(FormsFocus, NextCrGoesToTheNextEntryField)
{
    Form f;
    // Both the entry box (entry 3) and the pick list (entry 7) count as entry fields. The third
    // step wraps past the end and finds entry 3 again.
    EXPECT_EQ(f.Run({"nextcr", "nextcr", "nextcr"}), (Steps{{3, 3}, {7, 6}, {3, 3}}));
}

TEST(FormsFocus, NextCrWithoutEntryFieldsLeavesTheFocus)
{
    FormsModel m;
    FormBuilder b(m);
    b.Button("A", 10, 10, 20, 20);
    b.CheckBox("b", 30, 10);
    b.Finish(false);
    // Moves off the first stop, so that a nextcr which fell back to position 1 would show up
    // below.
    m.MoveCurFocus("next");
    m.MoveCurFocus("nextcr");
    EXPECT_EQ(m.CurFocusObj(), 2);
    EXPECT_EQ(m.TabIndex(), 2);
}

TEST(FormsFocus, MovesFromAFocusOutsideTheTabOrderEnd)
{
    // Only OK and p1 are tab stops; the focus sits on e1, which has none.
    struct {
        const char* word;
        // Only positions 1 and 2 exist in this order, so the values used lie below or above that
        // range. From either side next enters at the first stop and previous at the last.
        int tabIndex;  // where the focus stood
        int focus, position;
    } cases[] = {
        {"nextcr", 0, 7, 2},
        {"nextcr", -3, 7, 2},
        {"nextcr", 9, 7, 2},
        {"next", 0, 1, 1},
        {"next", 12, 1, 1},
        {"previous", 0, 7, 2},
        {"previous", -1, 7, 2},
        {"previous", 40, 7, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " from " + std::to_string(c.tabIndex));
        // A fresh form for each case keeps one move from setting the start of the next.
        Form f("|OK|p1|");
        ASSERT_EQ(f.m.TabCount(), 2);
        f.m.SetCurFocusObj(3);
        f.m.SetTabIndex(c.tabIndex);
        f.m.MoveCurFocus(c.word);
        EXPECT_EQ(f.m.CurFocusObj(), c.focus);
        EXPECT_EQ(f.m.TabIndex(), c.position);
    }
}

// None of the three stops is an entry field, so a search that ended only on finding one would
// never return. The focus on e1 does not count either, as it has no stop.
TEST(FormsFocus, NextCrFromAnUntabbedFocusWithoutEntryFieldsEnds)
{
    Form f("|OK|c1|c2|");
    f.m.SetCurFocusObj(3);  // e1, reached by an arrow
    f.m.SetTabIndex(0);
    f.m.MoveCurFocus("nextcr");
    EXPECT_EQ(f.m.CurFocusObj(), 3);
    EXPECT_EQ(f.m.TabIndex(), 0);
}

TEST(FormsFocus, PlainArrowsWalkInsideARadioGroup)
{
    Form f;
    f.m.SetCurFocusObj(9);
    // Entry 9 is not in the tab array itself, so its position is looked up through its group.
    f.m.SetTabIndex(f.m.GetTabIndex(9));
    EXPECT_EQ(f.m.TabIndex(), 4);  // the group's entry
    // Down from the last member wraps to the first one, entry 4.
    EXPECT_EQ(f.Run({"down"}), (Steps{{4, 4}}));
    f.m.SetCurFocusObj(9);
    // Up and left step back through the members, right steps forward: 9 to 6 to 4, then 6 and 9.
    // The position stays 4 because the whole group shares one stop.
    EXPECT_EQ(f.Run({"up", "left", "right", "right"}), (Steps{{6, 4}, {4, 4}, {6, 4}, {9, 4}}));
    // Values stay as they were.
    EXPECT_EQ(f.m.RadioAt(1)->Value, kTrue);
}

TEST(FormsFocus, HomeFromAGroupAtPositionOneStays)
{
    FormsModel m;
    FormBuilder b(m);
    b.RadioButton("g", 10, 10, 1);
    b.RadioButton("g", 10, 30, 2);
    b.CheckBox("c", 10, 60);
    b.Finish(false);
    EXPECT_EQ(m.CurFocusObj(), 1);
    m.MoveCurFocus("down");
    EXPECT_EQ(m.CurFocusObj(), 2);
    EXPECT_EQ(m.TabIndex(), 1);
    // The second member shares position 1 with the first, so home finds itself at the start
    // already and does not go back to entry 1.
    m.MoveCurFocus("home");
    EXPECT_EQ(m.CurFocusObj(), 2);
}

TEST(FormsFocus, TwoObjectsSwapOnEveryArrow)
{
    FormsModel m;
    FormBuilder b(m);
    b.Button("A", 10, 10, 50, 30);
    b.Map("m", 400, 400, 500, 500);
    b.Finish(false);
    EXPECT_EQ(m.CurFocusObj(), 1);
    // The map lies below and to the right of the button, yet up reaches it: with two objects the
    // direction is ignored. A map is no tab stop, hence position 0.
    m.MoveCurFocus("up");
    EXPECT_EQ(m.CurFocusObj(), 2);  // the click map takes the focus
    EXPECT_EQ(m.TabIndex(), 0);
    m.MoveCurFocus("left");
    EXPECT_EQ(m.CurFocusObj(), 1);
    EXPECT_EQ(m.TabIndex(), 1);
    m.MoveCurFocus("altdown");  // not two radio buttons
    EXPECT_EQ(m.CurFocusObj(), 1);
}

TEST(FormsFocus, AltArrowsSwapTwoRadioButtonsOfDifferentGroups)
{
    for (bool sameGroup : {false, true}) {
        FormsModel m;
        FormBuilder b(m);
        b.RadioButton("a", 10, 10, 1);
        // "A" and "a" name one group, and inside a single group the alt arrow leaves the focus on
        // entry 1.
        b.RadioButton(sameGroup ? "A" : "b", 10, 40, 1);
        b.Finish(false);
        m.MoveCurFocus("altdown");
        EXPECT_EQ(m.CurFocusObj(), sameGroup ? 1 : 2);
    }
}

// Three objects, so the two-object swap does not apply. The check box is the only one that is not
// a map, which leaves every arrow without a target.
TEST(FormsFocus, ArrowsSkipClickMaps)
{
    FormsModel m;
    FormBuilder b(m);
    b.Map("m1", 0, 0, 100, 20);
    b.CheckBox("c", 40, 50);
    b.Map("m2", 0, 100, 100, 120);
    b.Finish(false);
    EXPECT_EQ(m.CurFocusObj(), 2);
    for (const char* w : {"up", "down", "left", "right"}) {
        m.MoveCurFocus(w);
        EXPECT_EQ(m.CurFocusObj(), 2) << w;
    }
}

TEST(FormsFocus, WithoutATabOrderNothingMoves)
{
    FormsModel m;
    FormBuilder b(m);
    b.Map("m1", 0, 0, 100, 20);
    b.Finish(false);
    // A click map alone gives no stops, so next has nothing to wrap around and the focus stays 0.
    EXPECT_EQ(m.TabCount(), 0);
    EXPECT_EQ(m.CurFocusObj(), 0);
    m.MoveCurFocus("next");
    EXPECT_EQ(m.CurFocusObj(), 0);
    EXPECT_EQ(m.GetTabIndex(1), 0);
}

TEST(FormsFocus, TabOrderLinesNameObjectsAndRepeatThem)
{
    // Outer blanks, the unknown name and the empty item are dropped. The repeated P1 gets a
    // position of its own, and g stands for its member numbered 1, entry 4.
    Form f("  |p1|nothing|c1||P1|g|  ");
    std::vector<int> tab(f.m.TabArray().begin() + 1, f.m.TabArray().begin() + 1 + f.m.TabCount());
    EXPECT_EQ(tab, (std::vector<int>{7, 2, 7, 4}));
    // Entry 7 stands at positions 1 and 3; the lookup gives the first.
    EXPECT_EQ(f.m.GetTabIndex(7), 1);
    EXPECT_EQ(f.m.GetTabIndex(9), 4);  // a member without its own entry
    EXPECT_EQ(f.m.GetTabIndex(3), 0);
    f.m.MoveCurFocus("next");
    f.m.MoveCurFocus("next");
    EXPECT_EQ(f.m.CurFocusObj(), 7);
    // The position tells the second p1 from the first, which the focus object alone cannot.
    EXPECT_EQ(f.m.TabIndex(), 3);
}
