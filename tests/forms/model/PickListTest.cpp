// Pick-list value texts and radio groups.

#include "forms/FormBuilder.h"

#include <gtest/gtest.h>

using namespace mv::forms;

namespace {

struct PickCase {
    const char* value;
    bool multi;
    std::vector<std::string> items;
    std::vector<std::string> selected;
};

std::vector<std::string> Items(const std::vector<std::string>& v, int count)
{
    return std::vector<std::string>(v.begin() + 1, v.begin() + 1 + count);
}

} // namespace

TEST(FormsPickLists, HostValuesGiveItemsAndSelection)
{
    const PickCase cases[] = {
        {"|Red|Green|Blue|*|Green|", false, {"Red", "Green", "Blue"}, {"Green"}},
        {"Red|Green|Blue|*|Green|", false, {"Red", "Green", "Blue"}, {"Green"}},
        {"  |Red|Green|Blue|*|Green|  ", false, {"Red", "Green", "Blue"}, {"Green"}},
        {"|Red|Green|Blue", false, {}, {}},             // no "|*|": emptied
        {"|Red|Green|Blue*|Green|", false, {}, {}},     // no "|" before the asterisk
        {"|Red|Green|Blue|*", false, {}, {}},
        {"|Red|Green|*|", false, {"Red", "Green"}, {}},
        {"|Red|Green|Blue|*|green|RED|", true, {"Red", "Green", "Blue"}, {"green", "RED"}},
        {"|Red|Green|Blue|*|green|RED|", false, {"Red", "Green", "Blue"}, {"green"}},
        {"|Red|Green|*|Purple|", false, {"Red", "Green"}, {}},
        {"|Red|Green|*|Purple|Red|", true, {"Red", "Green"}, {"Red"}},
        {"|A\\|B|C|*|C|", false, {"A\\|B", "C"}, {"C"}},   // an escaped bar stays in its item
        // An escaped separator is no separator; the bar after the asterisk
        // still ends an item.
        {"|A|B\\|*|C|*|A|", true, {"A", "B\\|*", "C"}, {"A"}},
        {"|Red|Green|Blue|*|Green", false, {"Red", "Green", "Blue"}, {"Green"}},  // "|" added to the selection
        {"|Red|Green|Blue|*|Gr\\|", false, {"Red", "Green", "Blue"}, {}},
        {"|Red||Blue|*||", false, {"Red", "", "Blue"}, {""}},  // an empty item is an item
        {"|*|Red|", false, {}, {}},                        // separator at the start: no items
        {"", false, {}, {}},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.value);
        FormsModel m;
        FormBuilder b(m);
        const int i = b.PickList("p", 0, 0, 10, 4, c.multi);
        // Values from an earlier command are replaced.
        m.SetPickListValue(i, "|old|*|old|");
        m.SetPickListValue(i, c.value);
        const PickRecord& p = *m.PickAt(i);
        EXPECT_EQ(p.Count, static_cast<int>(c.items.size()));
        if (p.Count == static_cast<int>(c.items.size()) && p.Count > 0) {
            EXPECT_EQ(Items(p.List, p.Count), c.items);
        }
        EXPECT_EQ(p.SelCount, static_cast<int>(c.selected.size()));
        if (p.SelCount == static_cast<int>(c.selected.size()) && p.SelCount > 0) {
            EXPECT_EQ(Items(p.SelList, p.SelCount), c.selected);
        }
    }
}

TEST(FormsPickLists, CountingTerminatesTailsWithoutCountingThem)
{
    struct {
        const char* in;
        int count;
        const char* out;
    } cases[] = {
        {"|Red|Green|Blue", 2, "Red\rGreen\rBlue\r"},
        {"Red|Green|", 2, "Red\rGreen\r"},
        {"|", 0, ""},        // the leading bar is dropped first
        {"||", 1, "\r"},
        {"x", 0, ""},
        {"  |a|  ", 1, "a\r"},
        {"a\\|b|", 1, "a\\|b\r"},
        {"Blue", 0, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string s = c.in;
        EXPECT_EQ(FormsModel::CountItemsInList(s), c.count);
        EXPECT_EQ(s, c.out);
    }
}

TEST(FormsPickLists, SeparatingKeepsTheItemsClosingBar)
{
    struct {
        const char* in;
        const char* items;
        const char* selection;
    } cases[] = {
        {"|Red|Green|*|Green|", "|Red|Green|", "|Green|"},
        {"|Red|Green|*|", "|Red|Green|", ""},
        {"|*|Green|", "", "|Green|"},
        {"Red|Green", "", "ed|Green|"},   // no separator: items empty, text from its second character
        {"A\\|*|B|*|C|", "A\\|*|B|", "|C|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string textline = c.in, liststr;
        FormsModel::SeparatePickLists(textline, liststr);
        EXPECT_EQ(liststr, c.items);
        EXPECT_EQ(textline, c.selection);
    }
}

TEST(FormsRadioGroups, ChoosingAMemberClearsTheOtherOne)
{
    FormsModel m;
    FormBuilder b(m);
    b.RadioButton("Size", 10, 10, 1);   // radio 1
    b.RadioButton("SIZE", 30, 10, 2);   // radio 2: one group despite the case
    b.RadioButton("other", 50, 10, 1);  // radio 3
    b.Finish(false);
    EXPECT_EQ(m.RadioAt(1)->Value, kTrue);
    EXPECT_EQ(m.RadioAt(3)->Value, kTrue);
    EXPECT_EQ(m.SaveRadioValue(2), 1);
    EXPECT_EQ(m.RadioAt(1)->Value, kFalse);
    EXPECT_EQ(m.RadioAt(2)->Value, kTrue);
    EXPECT_EQ(m.RadioAt(3)->Value, kTrue);  // another group is untouched
    EXPECT_EQ(m.SaveRadioValue(2), 0);      // already selected
    EXPECT_EQ(m.RadioAt(2)->Value, kTrue);
    // An index that names no radio button changes nothing.
    EXPECT_EQ(m.SaveRadioValue(9), 0);
    FormsModel empty;
    EXPECT_EQ(empty.SaveRadioValue(1), 0);
}

TEST(FormsRadioGroups, TheLowestNumberedMemberStartsSelected)
{
    FormsModel m;
    FormBuilder b(m);
    b.RadioButton("g", 10, 10, 3);
    b.RadioButton("g", 30, 10, 1);
    b.RadioButton("g", 50, 10, 2);
    b.RadioButton("g", 70, 10, 1);  // a second member numbered 1: the first one wins
    b.Finish(false);
    EXPECT_EQ(m.RadioAt(1)->Value, kFalse);
    EXPECT_EQ(m.RadioAt(2)->Value, kTrue);
    EXPECT_EQ(m.RadioAt(3)->Value, kFalse);
    EXPECT_EQ(m.RadioAt(4)->Value, kFalse);
}

TEST(FormsRadioGroups, EachGroupLetterCaseAsideStartsWithItsFirstLowestMember)
{
    // Members in script order: group name and number; the members that
    // start selected.
    struct Member {
        const char* group;
        int number;
    };
    struct Case {
        std::vector<Member> members;
        std::vector<int> selected;  // radio indices
    };
    const Case cases[] = {
        {{{"Size", 2}, {"SIZE", 1}, {"size", 1}, {"colour", 5}}, {2, 4}},
        {{{"a", 1}, {"b", 1}, {"A", 0}, {"B", 1}, {"a", 0}}, {2, 3}},
        {{{"g", 0}, {"g", -3}, {"G", -3}}, {2}},
        // Bytes above 127 are not letters: these are two groups.
        {{{"gr\xe9", 1}, {"GR\xc9", 2}, {"GR\xe9", 0}}, {2, 3}},
    };
    for (const Case& c : cases) {
        FormsModel m;
        FormBuilder b(m);
        for (size_t i = 0; i < c.members.size(); ++i)
            b.RadioButton(c.members[i].group, 10 + static_cast<int>(i) * 20, 10, c.members[i].number);
        b.Finish(false);
        std::vector<int> selected;
        for (int i = 1; i <= m.ObjTypeCount()[kRadio]; ++i)
            if (m.RadioAt(i)->Value != kFalse) selected.push_back(i);
        EXPECT_EQ(selected, c.selected) << c.members.front().group << " " << c.members.size();
    }
}
