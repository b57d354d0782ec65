// Field runs and the values kept across a rebuild of an in-terminal form.

#include "forms_inline/InlineValues.h"

#include "forms_inline/InlineObjects.h"

namespace mv {

namespace inline_values {

std::string FieldRun(const std::string& text, int Length, int align)
{
    // A zero or negative Length yields an empty run; the check also keeps a negative number from
    // becoming a huge size in the casts below.
    if (Length <= 0) return {};
    const std::string blanks(static_cast<size_t>(Length), ' ');
    if (align == 1) {
        // The blanks in front make s at least Length long, so the start of the cut can't fall
        // below zero. A text that is too long keeps its end: "abcdef" in 4 cells gives "cdef".
        const std::string s = blanks + text;
        return s.substr(s.size() - static_cast<size_t>(Length));
    }
    if (align == 2) {
        // Integer division puts the odd blank on the right: "abc" in 8 cells gets 2 blanks before
        // it and 3 after. With pad below 1, as for "abc" in 4 cells, the left-aligned return below
        // takes over.
        const int pad = (Length - static_cast<int>(text.size())) / 2;
        if (pad >= 1) return (std::string(static_cast<size_t>(pad), ' ') + text + blanks).substr(0, Length);
    }
    return (text + blanks).substr(0, static_cast<size_t>(Length));
}

std::string PickRun(const std::string& selected, int Length)
{
    if (Length <= 0) return {};
    return (selected + std::string(static_cast<size_t>(Length), ' ')).substr(0, static_cast<size_t>(Length));
}

} // namespace inline_values

namespace {

// Copies one value per record into the slot of the same index and tells whether there was at least
// one. Records count from 1, so slot 0 stays at its default.
template <typename T, typename V, typename F>
bool Keep(std::span<T> records, int count, std::vector<V>& kept, F value)
{
    kept.assign(records.size(), V{});
    bool any = false;
    // Both limits are needed, since count is the last index and the span's size is one past it:
    // count 5 over 4 records copies 1 to 3.
    for (int i = 1; i <= count && i < static_cast<int>(records.size()); ++i) {
        kept[i] = value(records[i]);
        any = true;
    }
    return any;
}

template <typename T, typename V, typename F>
void PutBack(std::span<T> records, int count, const std::vector<V>& kept, F put)
{
    // The form may have more objects now than when it was saved; those past the end of kept stay
    // as they are.
    for (int i = 1; i <= count && i < static_cast<int>(records.size()) && i < static_cast<int>(kept.size()); ++i)
        put(records[i], kept[i]);
}

} // namespace

void InlineSavedValues::Save(const InlineObjects& o)
{
    using namespace forms;
    ClearFlags();
    Flags[kCheck] = Keep(o.Check(), o.ObjTypeCount()[kCheck], CheckValues, [](const CheckRecord& r) { return r.Value; });
    Flags[kEntryBox] =
        Keep(o.Cursor(), o.ObjTypeCount()[kEntryBox], EntryTexts, [](const CursorRecord& r) { return r.Text; });
    Flags[kPickList] = Keep(o.Pick(), o.ObjTypeCount()[kPickList], PickSelections, [](const PickRecord& r) {
        std::vector<std::string> sel;
        // Only the first SelCount items are selections; the empty entries that Restore appends are
        // not taken along.
        for (int j = 0; j < r.SelCount && j < static_cast<int>(r.SelList.size()); ++j) sel.push_back(r.SelList[j]);
        return sel;
    });
    Flags[kRadio] = Keep(o.Radio(), o.ObjTypeCount()[kRadio], RadioValues, [](const RadioRecord& r) { return r.Value; });
    Flags[kDisplayField] = Keep(o.DisplayField(), o.ObjTypeCount()[kDisplayField], DisplayTexts,
                                [](const DisplayFieldRecord& r) { return r.Text; });
}

void InlineSavedValues::Restore(InlineObjects& o)
{
    using namespace forms;
    // The flag matters because Keep fills the slots with defaults even when a kind had no objects;
    // putting those back would overwrite the values of objects that exist now.
    if (Flags[kCheck]) PutBack(o.Check(), o.ObjTypeCount()[kCheck], CheckValues, [](CheckRecord& r, int v) { r.Value = v; });
    if (Flags[kEntryBox])
        PutBack(o.Cursor(), o.ObjTypeCount()[kEntryBox], EntryTexts,
                [](CursorRecord& r, const std::string& t) { r.Text = t; });
    if (Flags[kPickList])
        PutBack(o.Pick(), o.ObjTypeCount()[kPickList], PickSelections,
                [](PickRecord& r, const std::vector<std::string>& sel) {
                    r.SelList = sel;
                    // The list ends in an empty entry and has at least two: one selection "A"
                    // becomes "A", "" with SelCount 1, and no selection becomes two empty entries
                    // with SelCount 0.
                    r.SelList.emplace_back();
                    if (r.SelList.size() < 2) r.SelList.emplace_back();
                    r.SelCount = static_cast<int>(sel.size());
                });
    if (Flags[kRadio]) PutBack(o.Radio(), o.ObjTypeCount()[kRadio], RadioValues, [](RadioRecord& r, int v) { r.Value = v; });
    if (Flags[kDisplayField])
        PutBack(o.DisplayField(), o.ObjTypeCount()[kDisplayField], DisplayTexts,
                [](DisplayFieldRecord& r, const std::string& t) { r.Text = t; });
    // A second Restore without a new Save changes nothing, though the vectors still hold their
    // values.
    ClearFlags();
}

} // namespace mv
