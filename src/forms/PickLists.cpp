// Pick-list values ("|" text: items, "|*|", selected items) and radio groups.

#include "forms/FormsModel.h"

#include <algorithm>
#include <unordered_set>

namespace mv::forms {

namespace {

// Takes the text from `at` up to the next CR (the CR is passed over) and
// moves `at` past it. The text is read in place, so taking every piece of a
// long list costs one pass over it.
std::string TakePiece(const std::string& s, size_t& at)
{
    const size_t cr = s.find('\r', at);
    const size_t end = cr == std::string::npos ? s.size() : cr;
    std::string piece = s.substr(at, end - at);
    // A last piece without a CR puts `at` at the end of the text, which is what ends the loops of
    // the callers.
    at = cr == std::string::npos ? s.size() : cr + 1;
    return piece;
}

} // namespace

// Splits a pick-list value in place. With "|a|b|*|a|" the separator is found at 4, so liststr
// becomes "|a|b|" and textline "|a|"; the bars on both sides of the star are shared with the two
// halves.
void FormsModel::SeparatePickLists(std::string& textline, std::string& liststr)
{
    // The first "|*|" that no backslash escapes.
    size_t p = std::string::npos;
    for (size_t from = 0;;) {
        size_t at = textline.find("|*|", from);
        if (at == std::string::npos)
            break;
        if (at > 0 && textline[at - 1] == '\\') {
            // Going on one character later still finds a separator that overlaps the escaped one,
            // as the second in "a\|*|*|".
            from = at + 1;
            continue;
        }
        p = at;
        break;
    }
    if (p != std::string::npos && p > 0) {
        liststr = textline.substr(0, p + 1);  // the items keep their closing "|"
        textline = textline.substr(p + 2);    // from the "|" that closes "|*|"
    } else {
        // No items: the separator opens the text or is absent. Without one the first character is
        // dropped as the opening bar. The size test matters because substr throws on a start
        // beyond the end.
        liststr.clear();
        const size_t from = p == std::string::npos ? 1 : p + 2;
        textline = from < textline.size() ? textline.substr(from) : std::string();
    }
    liststr = TrimBlanks(liststr);
    textline = TrimBlanks(textline);
    // "|a|*|" leaves a lone "|" here, which means that nothing is selected.
    if (textline.size() == 1) {
        textline.clear();
    } else {
        const size_t bar = textline.rfind('|');
        const bool endsInBar = !textline.empty() && textline.back() == '|';
        // A final bar after a backslash belongs to the item's text, so "a\|" still gets a closing
        // bar.
        const bool escaped = bar != std::string::npos && bar > 0 && textline[bar - 1] == '\\';
        if (!endsInBar || escaped)
            textline += '|';
    }
}

// Counts the items and rewrites the text for TakePiece, with a CR in place of the closing bars:
// "|a|b|" becomes "a\rb\r" and gives 2. One opening bar is dropped, so "||" is one empty item.
int FormsModel::CountItemsInList(std::string& ListString)
{
    ListString = TrimBlanks(ListString);
    if (!ListString.empty() && ListString[0] == '|')
        ListString.erase(0, 1);
    if (ListString.empty())
        return 0;
    if (ListString.size() == 1) {
        if (ListString == "|") {
            ListString.assign(1, '\r');  // one empty item
            return 1;
        }
        ListString.clear();
        return 0;
    }
    int count = 0;
    size_t last = std::string::npos;
    for (size_t at = ListString.find('|'); at != std::string::npos;
         at = ListString.find('|', at + 1)) {
        // An escaped bar stays in the text with its backslash and closes no item: "a\|b|" counts
        // 1.
        if (at == 0 || ListString[at - 1] != '\\') {
            ++count;
            ListString[at] = '\r';
        }
        last = at;
    }
    // A tail after the last "|" is terminated but is no item.
    if (last == std::string::npos || last + 1 != ListString.size())
        ListString += '\r';
    if (count == 0)
        ListString.clear();
    return count;
}

void FormsModel::StorePickListItems(int ObjIndex, int listcount, std::string& ListString)
{
    const RoutineLines routine(*this, "StorePickListItems");
    if (PickRecord* r = PickAt(ObjIndex)) {
        // Slot 0 of List stays empty and items start at 1, hence one slot more than items. The cap
        // of 1048576 bounds the allocation.
        const int n = std::max(0, std::min(listcount, 1 << 20));
        r->List.assign(static_cast<size_t>(n) + 1, std::string());
        int stored = 0;
        size_t at = 0;
        while (stored < n && at < ListString.size())
            r->List[static_cast<size_t>(++stored)] = TakePiece(ListString, at);
        // What was not stored stays with the caller: "ab\rc\r" with a count of 1 leaves "c\r".
        ListString.erase(0, at);
        r->Count = stored;
    }
}

// Keeps those selected pieces that match an item without regard to case, in the order and spelling
// of the selection. List and Count must already hold the new items.
void FormsModel::StoreNewSelectItems(int ObjIndex, int& listcount, std::string& liststr)
{
    const RoutineLines routine(*this, "StoreNewSelectItems");
    if (PickRecord* r = PickAt(ObjIndex)) {
        if (listcount <= 0 || liststr.empty()) {
            r->SelList.assign(2, std::string());
            r->SelCount = 0;
        } else {
            // Type 0 takes one selection, and the lowered count goes back to the caller. The slot
            // goes to the first piece that matches an item, not simply to the first piece.
            if (r->Type == 0 && listcount > 1)
                listcount = 1;
            const int n = std::min(listcount, 1 << 20);
            r->SelList.assign(static_cast<size_t>(n) + 1, std::string());
            const int items = std::min(r->Count, static_cast<int>(r->List.size()) - 1);
            // Every item upper-cased once; each selected piece is then one look-up.
            std::unordered_set<std::string> known;
            known.reserve(static_cast<size_t>(std::max(items, 0)));
            for (int j = 1; j <= items; ++j)
                known.insert(Upper(r->List[static_cast<size_t>(j)]));
            int stored = 0;
            size_t at = 0;
            while (stored < n && at < liststr.size()) {
                std::string piece = TakePiece(liststr, at);
                // An unknown piece is dropped without using up a slot, so SelCount can end below
                // listcount.
                if (known.count(Upper(piece)))
                    r->SelList[static_cast<size_t>(++stored)] = std::move(piece);
            }
            liststr.erase(0, at);
            r->SelCount = stored;
        }
    }
}

// Items are stored before the selection, because the selection is checked against them.
// "|a|b|*|B|" gives Count 2 and SelCount 1, with "B" kept as written. The early returns reset
// counts and leave old strings in the lists, so readers must go by the counts.
void FormsModel::SetPickListValue(int ObjIndex, const std::string& value)
{
    PickRecord* r = PickAt(ObjIndex);
    if (!r)
        return;
    std::string textline = TrimBlanks(value);
    std::string liststr;
    SeparatePickLists(textline, liststr);
    if (liststr.empty()) {
        r->Count = 0;
        r->SelCount = 0;
        return;
    }
    const int count = CountItemsInList(liststr);
    if (count == 0) {
        r->Count = 0;
        r->SelCount = 0;
        return;
    }
    StorePickListItems(ObjIndex, count, liststr);
    if (textline.empty()) {
        r->SelCount = 0;
        return;
    }
    int selcount = CountItemsInList(textline);
    if (selcount == 0)
        r->SelCount = 0;
    else
        StoreNewSelectItems(ObjIndex, selcount, textline);
}

// Turns the button on and the others of the same name off, ignoring case. Returns the last index
// that was on and got cleared, or 0.
int FormsModel::SaveRadioValue(int ObjIndex)
{
    const int n = std::min(objTypeCount_[kRadio], static_cast<int>(radio_.size()) - 1);
    if (n < 1)
        return 0;
    const RoutineLines routine(*this, "SaveRadioValue");
    int cleared = 0;
    if (RadioRecord* chosen = RadioAt(ObjIndex)) {
        chosen->Value = kTrue;
        // The other members of its group, in their order.
        if (const NamedObjects* group = ObjectsNamed(Upper(chosen->Name))) {
            for (int i : group->Indices[kRadio]) {
                // Stopping here relies on the group's indices ascending; a smaller one further on
                // would be missed.
                if (i > n)
                    break;
                RadioRecord& r = radio_[static_cast<size_t>(i)];
                if (i != ObjIndex && r.Value != kFalse) {
                    r.Value = kFalse;
                    cleared = i;
                }
            }
        }
    }
    return cleared;
}

} // namespace mv::forms
