// Objects, the object list in screen order, growth and limits, lookups and
// the reset.

#include "forms/FormBuilder.h"

#include <gtest/gtest.h>

using namespace mv::forms;

namespace {

std::vector<std::pair<int, int>> ListedCorners(FormsModel& m)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 1; i <= m.ObjectCount(); ++i) {
        int x = 0, y = 0;
        EXPECT_TRUE(m.EntryCorner(i, x, y));
        out.push_back({y, x});
    }
    return out;
}

} // namespace

TEST(FormsObjectList, EntriesStandInScreenOrder)
{
    FormsModel m;
    FormBuilder b(m);
    b.CheckBox("a", 10, 50);
    b.Button("B", 300, 20, 340, 40);
    b.RadioButton("c", 5, 50, 1);
    b.EntryBox("d", 40, 20, 5);
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(ListedCorners(m), (P{{20, 40}, {20, 300}, {50, 5}, {50, 10}}));
    // Kinds and indices follow their objects.
    EXPECT_EQ(m.EntryType(1), kEntryBox);
    EXPECT_EQ(m.EntryType(2), kButton);
    EXPECT_EQ(m.EntryType(3), kRadio);
    EXPECT_EQ(m.EntryType(4), kCheck);
}

TEST(FormsObjectList, ManyObjectsOnOneRowAndAcrossRowsStaySorted)
{
    FormsModel m;
    FormBuilder b(m);
    const int xs[] = {70, 10, 90, 30, 50, 20, 80, 60, 40};
    for (int row : {3, 1, 2})
        for (int x : xs)
            b.CheckBox("c" + std::to_string(row) + "_" + std::to_string(x), x, row * 100);
    auto corners = ListedCorners(m);
    ASSERT_EQ(corners.size(), 27u);
    EXPECT_TRUE(std::is_sorted(corners.begin(), corners.end()));
    EXPECT_EQ(std::adjacent_find(corners.begin(), corners.end()), corners.end());
}

TEST(FormsObjectList, SamePositionKeepsOneEntryForTheEarlierObject)
{
    FormsModel m;
    FormBuilder b(m);
    b.CheckBox("first", 10, 10);
    b.CheckBox("left", 5, 10);
    const int second = b.CheckBox("second", 10, 10);
    EXPECT_EQ(second, 3);  // the record exists
    EXPECT_EQ(m.ObjectCount(), 2);
    EXPECT_EQ(m.SortPXObj(second, kCheck, 10, 10), kTrue);
    EXPECT_EQ(m.ObjectCount(), 2);
    EXPECT_EQ(m.GetObjectIndexByName("first"), 2);
    EXPECT_EQ(m.GetObjectIndexByName("second"), 0);
}

TEST(FormsObjectList, FiveHundredthEntryIsTheLast)
{
    FormsModel m;
    FormBuilder b(m);
    for (int i = 0; i < 250; ++i) {
        b.CheckBox("c" + std::to_string(i), i, 10);
        b.RadioButton("r" + std::to_string(i), i, 20, 1);
    }
    EXPECT_EQ(m.ObjectCount(), 500);
    const auto before = m.ObjectList();
    const int extra = b.EntryBox("late", 0, 0, 4);
    EXPECT_EQ(extra, 1);  // the record is made, the list refuses it
    EXPECT_EQ(m.SortPXObj(extra, kEntryBox, 0, 0), kFalse);
    EXPECT_EQ(m.ObjectCount(), 500);
    for (int i = 1; i <= 500; ++i) {
        EXPECT_EQ(m.ObjectList()[i].ObjType, before[i].ObjType);
        EXPECT_EQ(m.ObjectList()[i].ObjIndex, before[i].ObjIndex);
    }
    EXPECT_EQ(m.GetObjectIndexByName("late"), 0);
}

TEST(FormsObjectList, KindArraysGrowByTenAndStopAtFiveHundred)
{
    FormsModel m;
    FormBuilder b(m);
    for (int i = 1; i <= 10; ++i)
        b.Display("d" + std::to_string(i), i, i, 3);
    EXPECT_EQ(m.ObjTypeCapacity()[kDisplayField], 10);
    EXPECT_EQ(m.DisplayField().size(), 11u);
    b.Display("d11", 0, 0, 3);
    EXPECT_EQ(m.ObjTypeCapacity()[kDisplayField], 20);
    EXPECT_EQ(m.DisplayField().size(), 21u);
    for (int i = 12; i <= 21; ++i)
        b.Display("d" + std::to_string(i), 0, 0, 3);
    EXPECT_EQ(m.ObjTypeCapacity()[kDisplayField], 30);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(m.DisplayFieldAt(i)->Name, "d" + std::to_string(i));
    for (int i = 22; i <= 500; ++i)
        EXPECT_EQ(b.Display("d" + std::to_string(i), 0, 0, 3), i);
    EXPECT_EQ(b.Display("d501", 0, 0, 3), 0);
    EXPECT_EQ(m.ObjTypeCount()[kDisplayField], 500);
    EXPECT_EQ(m.ObjectCount(), 0);  // display fields are never listed
    // A line without a name is skipped before anything else.
    EXPECT_EQ(b.CheckBox("", 1, 1), 0);
    EXPECT_EQ(m.ObjTypeCapacity()[kCheck], 0);
}

TEST(FormsObjectList, AccessorsCheckTheRealArray)
{
    FormsModel m;
    FormBuilder b(m);
    b.CheckBox("a", 1, 1);
    EXPECT_NE(m.CheckAt(1), nullptr);
    EXPECT_EQ(m.CheckAt(0), nullptr);
    EXPECT_EQ(m.CheckAt(2), nullptr);   // within the capacity, beyond the count
    EXPECT_EQ(m.RadioAt(1), nullptr);   // the kind has no array
    // A count that claims more than the array holds names nothing beyond it.
    m.ObjTypeCount()[kCheck] = 40;
    EXPECT_EQ(m.CheckAt(11), nullptr);
    m.Check().clear();
    EXPECT_EQ(m.CheckAt(1), nullptr);
    EXPECT_EQ(m.GetObjectIndexByName("a"), 0);
    int x = 7, y = 7;
    EXPECT_FALSE(m.EntryCorner(1, x, y));
    EXPECT_EQ(m.EntryType(0), 0);
    EXPECT_EQ(m.EntryType(-1), 0);
    EXPECT_EQ(m.EntryType(501), 0);
}

TEST(FormsObjectList, NameLookups)
{
    FormsModel m;
    FormBuilder b(m);
    b.Button("SAVE", 10, 10, 50, 30);      // 1
    b.RadioButton("Size", 10, 40, 3);      // 2
    b.RadioButton("size", 30, 40, 1);      // 3
    b.RadioButton("SIZE", 50, 40, 2);      // 4
    b.Map("pic", 0, 60, 100, 100);         // 5
    b.CheckBox("twin", 10, 200);           // 7
    b.RadioButton("twin", 10, 150, 1);     // before the check box in the list
    b.Display("shown", 0, 300, 10);
    EXPECT_EQ(m.GetObjectIndexByName("save"), 1);
    EXPECT_EQ(m.GetObjectIndexByName("Size"), 3);     // member numbered 1
    EXPECT_EQ(m.GetObjectIndexByName("size", kTrue), 0);  // nothing selected yet
    m.RadioAt(3)->Value = kTrue;
    EXPECT_EQ(m.GetObjectIndexByName("SIZE", kTrue), 4);
    EXPECT_EQ(m.GetObjectIndexByName("pic"), 0);       // click maps are never found
    EXPECT_EQ(m.GetObjectIndexByName("shown"), 0);
    EXPECT_EQ(m.GetDisplayFldIndex("SHOWN"), 1);
    EXPECT_EQ(m.GetDisplayFldIndex("save"), 0);
    // Without FindTrueValue a check box beats a radio group of its name.
    EXPECT_EQ(m.EntryType(m.GetObjectIndexByName("twin")), kCheck);
    m.RadioAt(4)->Value = kTrue;
    EXPECT_EQ(m.EntryType(m.GetObjectIndexByName("twin", kTrue)), kRadio);
    EXPECT_EQ(m.GetObjectIndexByType(kClickMap, 1), 5);
    EXPECT_EQ(m.GetObjectIndexByType(kDisplayField, 1), 0);
}

TEST(FormsObjectList, NameLookupsFoldAsciiLettersOnlyAndTheFirstListedObjectWins)
{
    FormsModel m;
    FormBuilder b(m);
    b.CheckBox("Twin", 10, 50);              // check 1, listed after check 2
    b.CheckBox("TWIN", 10, 20);              // check 2, first in the list
    b.CheckBox("r\xe9sum\xe9", 10, 80);      // Latin-1 / Roman-8 bytes above 127
    b.EntryBox("R\xc9SUM\xc9", 10, 110, 5);
    b.Button("go", 100, 10, 140, 30);
    b.RadioButton("go", 100, 5, 1);          // listed before the button
    b.Display("twin", 0, 300, 5);
    b.Display("TWIN", 0, 320, 5);
    struct Case {
        const char* name;
        int findTrue;
        int kind, index;  // the object found (0, 0: none)
    };
    const Case cases[] = {
        {"twin", 0, kCheck, 2},
        {"tWiN", kTrue, kCheck, 2},
        {"R\xe9SUM\xe9", 0, kCheck, 3},  // only a..z change case
        {"r\xc9sum\xc9", 0, kEntryBox, 1},
        {"RESUME", 0, 0, 0},
        {"R\xe9sum", 0, 0, 0},
        {"GO", 0, kButton, 1},  // a button beats the radio group wherever it stands
        {"Twin ", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const int i = m.GetObjectIndexByName(c.name, c.findTrue);
        EXPECT_EQ(m.EntryType(i), c.kind) << c.name;
        EXPECT_EQ(m.EntryIndex(i), c.index) << c.name;
    }
    // With FindTrueValue the first listed match wins: the selected member
    // stands before the button.
    m.SaveRadioValue(1);
    EXPECT_EQ(m.EntryType(m.GetObjectIndexByName("Go", kTrue)), kRadio);
    EXPECT_EQ(m.EntryType(m.GetObjectIndexByName("Go")), kButton);
    // Display fields by their own order.
    EXPECT_EQ(m.GetDisplayFldIndex("Twin"), 1);
}

TEST(FormsObjectList, ARadioGroupIsFoundByItsFirstLowestNumberedMember)
{
    // The members' numbers in list order, and the list entry found without
    // FindTrueValue (0: none).
    struct Case {
        std::vector<int> numbers;
        int found;
    };
    const Case cases[] = {
        {{3, 1, 2}, 2}, {{2, 1, 1}, 2}, {{0, 4}, 1},
        // A number below 0 counts as no member remembered.
        {{-1, 2}, 2}, {{2, -1}, 0}, {{-1}, 0}, {{-1, -2, 5}, 3},
    };
    for (const Case& c : cases) {
        FormsModel m;
        FormBuilder b(m);
        const char* spellings[] = {"grp", "GRP", "Grp"};
        for (size_t i = 0; i < c.numbers.size(); ++i)
            b.RadioButton(spellings[i % 3], 10 + static_cast<int>(i) * 20, 10, c.numbers[i]);
        EXPECT_EQ(m.GetObjectIndexByName("gRP"), c.found) << ::testing::PrintToString(c.numbers);
    }
}

TEST(FormsObjectList, NameLookupsFollowRenamesResetsAndRebuilds)
{
    FormsModel m;
    {
        FormBuilder b(m);
        b.CheckBox("first", 10, 10);
        b.CheckBox("second", 10, 30);
        b.Display("shown", 0, 300, 5);
    }
    // A record whose name changes is found under its new name only.
    m.CheckAt(1)->Name = "Third";
    m.IndexObjectName(kCheck, 1);
    EXPECT_EQ(m.GetObjectIndexByName("first"), 0);
    EXPECT_EQ(m.GetObjectIndexByName("THIRD"), 1);
    EXPECT_EQ(m.GetObjectIndexByName("second"), 2);
    m.CheckAt(2)->Name = "third";
    m.IndexObjectName(kCheck, 2);
    EXPECT_EQ(m.GetObjectIndexByName("second"), 0);
    EXPECT_EQ(m.GetObjectIndexByName("third"), 1);
    m.CheckAt(1)->Name = "first";
    m.IndexObjectName(kCheck, 1);
    EXPECT_EQ(m.GetObjectIndexByName("third"), 2);
    EXPECT_EQ(m.GetObjectIndexByName("First"), 1);
    EXPECT_EQ(m.ObjectsNamed("SECOND"), nullptr);

    // The reset takes every name with the objects.
    m.InitializeObjects();
    for (const char* name : {"first", "third", "shown"}) {
        EXPECT_EQ(m.GetObjectIndexByName(name), 0) << name;
        EXPECT_EQ(m.GetDisplayFldIndex(name), 0) << name;
        EXPECT_EQ(m.ObjectsNamed(Upper(name)), nullptr) << name;
    }

    // The rebuilt form is found where it now stands, with its new kinds.
    {
        FormBuilder b(m);
        b.EntryBox("third", 10, 10, 5);
        b.CheckBox("first", 10, 30);
        b.Display("SHOWN", 0, 300, 5);
        b.Finish(false);
    }
    EXPECT_EQ(m.EntryType(m.GetObjectIndexByName("Third")), kEntryBox);
    EXPECT_EQ(m.GetObjectIndexByName("first"), 2);
    EXPECT_EQ(m.EntryIndex(m.GetObjectIndexByName("first")), 1);
    EXPECT_EQ(m.GetDisplayFldIndex("shown"), 1);
    EXPECT_EQ(m.GetObjectIndexByName("second"), 0);
}

TEST(FormsObjectList, ResetEmptiesEverythingWithTheControlsSilenced)
{
    FormsModel m;
    FormBuilder b(m);
    b.EntryBox("e", 1, 1, 5);
    b.Finish(false);
    m.SetResourcePort(21);
    m.SetResourceServer("h");
    m.FunctionKey()[3] = "x";
    m.FunctionObj()[3] = 1;
    m.SetCheckIndex(4);
    m.Headless().controls[LiveControl::EntryBox0].visible = true;
    m.Headless().controls[LiveControl::EntryBox0].text = "typed";
    m.InitializeObjects();
    EXPECT_EQ(m.ObjectCount(), 0);
    EXPECT_EQ(m.TabCount(), 0);
    EXPECT_EQ(m.TabIndex(), 0);
    EXPECT_EQ(m.CurFocusObj(), 0);
    EXPECT_EQ(m.OldFocusObj(), -1);
    EXPECT_EQ(m.ResourcePort(), 0);
    EXPECT_TRUE(m.ResourceServer().empty());
    EXPECT_TRUE(m.FunctionKey()[3].empty());
    EXPECT_EQ(m.FunctionObj()[3], 0);
    EXPECT_EQ(m.CheckIndex(), 0);
    for (int k = 1; k <= kObjKinds; ++k) {
        EXPECT_EQ(m.ObjTypeCount()[k], 0);
        EXPECT_EQ(m.ObjTypeCapacity()[k], 0);
    }
    EXPECT_TRUE(m.Cursor().empty());
    EXPECT_FALSE(m.IgnorePaintEvent());
    EXPECT_FALSE(m.SuspendDisplayCursor());
    const auto& c = m.Headless().controls[LiveControl::EntryBox0];
    EXPECT_FALSE(c.visible);
    EXPECT_TRUE(c.text.empty());
    // Every control is emptied while its signals are blocked.
    std::vector<std::string> expected = {
        "hide EntryBox(0)",  "empty EntryBox(0) (blocked)",  "hide EntryBox(1)",
        "empty EntryBox(1) (blocked)", "hide MultiPickBox", "empty MultiPickBox (blocked)",
        "hide SinglePickBox", "empty SinglePickBox (blocked)"};
    EXPECT_EQ(m.Headless().calls, expected);
    EXPECT_FALSE(m.Headless().signalsBlocked);
}
