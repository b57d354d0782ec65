/*
 * Puts form records into the object model and completes the form at the end of a run. The
 * shorthands fill a record and hand it to the matching Add method, which adjusts some fields and
 * passes it to Store. Store gives it a slot in the model, indexes its name and, depending on the
 * listing, remembers the name and sorts the object into the object list. The remembered names
 * become the default tab order, so Finish has to come after the last object and tab order line.
 * The second corner of a button or click map also carries over to the display fields added after
 * it.
 */
#include "forms/FormBuilder.h"

#include <algorithm>
#include <cstdint>

namespace mv::forms {

namespace {

// Changes only a to z; other bytes stay as they are. Hash and equality must both fold through this
// function, or names that compare equal could hash differently.
char UpperOf(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

// The set stores positions and reads the text through names, so a name must stay unchanged at its
// position for as long as the set holds it.
std::size_t FormBuilder::UpperHash::operator()(std::size_t i) const
{
    // FNV-1a over the upper-cased bytes.
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : (*names)[i])
        h = (h ^ static_cast<unsigned char>(UpperOf(c))) * 1099511628211ull;
    return static_cast<std::size_t>(h);
}

bool FormBuilder::UpperEqual::operator()(std::size_t a, std::size_t b) const
{
    const std::string& x = (*names)[a];
    const std::string& y = (*names)[b];
    if (x.size() != y.size())
        return false;
    for (std::size_t k = 0; k < x.size(); ++k)
        if (UpperOf(x[k]) != UpperOf(y[k]))
            return false;
    return true;
}

void FormBuilder::Remember(const std::string& name, bool radio)
{
    // A radio group's name is listed once: not when the list holds it
    // already, in any letter case.
    names_.push_back(name);
    // The name has to be in names_ before the insert, because hashing reads it there. After
    // "Size", a radio named "SIZE" isn't inserted, so popping it leaves no dangling position in
    // known_. Other kinds keep their repeated names in the list.
    const bool fresh = known_.insert(names_.size() - 1).second;
    if (radio && !fresh)
        names_.pop_back();
}

// An unnamed record returns before the model grows, so it takes up no slot. The reference kept is
// taken only after GrowKind, since growing a vector can move its elements.
template <typename Record>
int FormBuilder::Store(int kind, std::vector<Record>& records, Record r, Listing listing)
{
    if (NameOf(r).empty())
        return 0;
    const int i = m_.GrowKind(kind);
    if (i == 0)
        return 0;
    records[static_cast<size_t>(i)] = std::move(r);
    // This call gets only the kind and index, so the record must already be in its slot.
    m_.IndexObjectName(kind, i);
    const Record& kept = records[static_cast<size_t>(i)];
    if (listing == Listing::Named || listing == Listing::RadioGroup)
        Remember(NameOf(kept), listing == Listing::RadioGroup);
    if (listing != Listing::Unlisted)
        m_.SortPXObj(i, kind, kept.Xcoord1, kept.Ycoord1);
    return i;
}

int FormBuilder::AddButton(ButtonRecord r)
{
    // Noted before the record is moved away, and even if Store then skips the button, so a
    // following display field still gets this corner.
    lastSecondCornerX_ = r.Xcoord2;
    return Store(kButton, m_.ButtonObj(), std::move(r), Listing::Named);
}

int FormBuilder::AddCheck(CheckRecord r)
{
    return Store(kCheck, m_.Check(), std::move(r), Listing::Named);
}

int FormBuilder::AddEntryBox(CursorRecord r)
{
    r.DisplayLines = std::max(1, r.DisplayLines);
    r.FieldPenWidth = std::max(1, r.FieldPenWidth);
    return Store(kEntryBox, m_.Cursor(), std::move(r), Listing::Named);
}

int FormBuilder::AddPickList(PickRecord r)
{
    // A new pick list holds no items and no selection yet.
    r.List.assign(2, std::string());
    r.Count = 0;
    r.SelList.assign(2, std::string());
    r.SelCount = 0;
    r.FieldPenWidth = std::max(1, r.FieldPenWidth);
    return Store(kPickList, m_.Pick(), std::move(r), Listing::Named);
}

int FormBuilder::AddRadio(RadioRecord r)
{
    // Every radio starts unselected; Finish picks one per group once all members are known.
    r.Value = kFalse;
    return Store(kRadio, m_.Radio(), std::move(r), Listing::RadioGroup);
}

int FormBuilder::AddClickMap(ClickMapRecord r)
{
    lastSecondCornerX_ = r.Xcoord2;
    // Click maps are reached by the mouse only: no place in the tab order.
    return Store(kClickMap, m_.ClickMap(), std::move(r), Listing::MouseOnly);
}

int FormBuilder::AddDisplayField(DisplayFieldRecord r)
{
    // Replaces whatever the caller set; the value is 0 until a button or click map has been added.
    r.Xcoord2 = lastSecondCornerX_;
    r.DisplayLines = std::max(1, r.DisplayLines);
    r.FieldPenWidth = std::max(1, r.FieldPenWidth);
    return Store(kDisplayField, m_.DisplayField(), std::move(r), Listing::Unlisted);
}

namespace {

// The shorthands' records: a span between two corners, a field of a length
// drawn underlined.
template <typename Record>
Record SpannedRecord(const std::string& name, int x1, int y1, int x2, int y2)
{
    Record r = PlacedRecord<Record>(name, x1, y1);
    r.Xcoord2 = x2;
    r.Ycoord2 = y2;
    return r;
}

template <typename Record>
Record FieldRecord(const std::string& name, int x, int y, int length)
{
    Record r = PlacedRecord<Record>(name, x, y);
    r.Length = length;
    r.MaxChars = length;
    r.FieldStyle = "underline";
    return r;
}

} // namespace

int FormBuilder::Button(const std::string& action, int x1, int y1, int x2, int y2)
{
    // Filled by hand because PlacedRecord sets Name, while a button is listed under its Action.
    ButtonRecord r;
    r.Action = action;
    r.Xcoord1 = x1;
    r.Ycoord1 = y1;
    r.Xcoord2 = x2;
    r.Ycoord2 = y2;
    return AddButton(std::move(r));
}

int FormBuilder::CheckBox(const std::string& name, int x, int y)
{
    return AddCheck(PlacedRecord<CheckRecord>(name, x, y));
}

int FormBuilder::EntryBox(const std::string& name, int x, int y, int length, int displayLines)
{
    CursorRecord r = FieldRecord<CursorRecord>(name, x, y, length);
    r.DisplayLines = displayLines;
    return AddEntryBox(std::move(r));
}

int FormBuilder::PickList(const std::string& name, int x, int y, int length, int height, bool multi)
{
    PickRecord r = FieldRecord<PickRecord>(name, x, y, length);
    r.Height = height;
    r.Type = multi ? kTrue : 0;
    return AddPickList(std::move(r));
}

int FormBuilder::RadioButton(const std::string& name, int x, int y, int index)
{
    RadioRecord r = PlacedRecord<RadioRecord>(name, x, y);
    r.Index = index;
    return AddRadio(std::move(r));
}

int FormBuilder::Map(const std::string& name, int x1, int y1, int x2, int y2)
{
    return AddClickMap(SpannedRecord<ClickMapRecord>(name, x1, y1, x2, y2));
}

int FormBuilder::Display(const std::string& name, int x, int y, int length)
{
    return AddDisplayField(FieldRecord<DisplayFieldRecord>(name, x, y, length));
}

// Drops the first and last characters whatever they are: "(A|B)" gives "A|B". Text shorter than
// two characters after trimming adds nothing.
void FormBuilder::TabOrder(const std::string& parameterPart)
{
    const std::string t = TrimBlanks(parameterPart);
    if (t.size() < 2)
        return;
    AppendTabEntries(t.substr(1, t.size() - 2));
}

void FormBuilder::AppendTabEntries(const std::string& names, const std::function<bool()>& stop)
{
    if (m_.ObjectCount() < 1)
        return;
    size_t from = 0;
    // For "A||B" the pieces are "A", an empty one that is skipped, and "B"; from then becomes 5,
    // past the size of 4, and the loop ends. Names that match no object are passed over, and a
    // repeated name is added again.
    while (from <= names.size()) {
        if (m_.TabCount() >= kMaxObjects || (stop && stop()))
            return;  // a full tab order takes no more
        size_t bar = names.find('|', from);
        if (bar == std::string::npos)
            bar = names.size();
        const std::string piece = TrimBlanks(names.substr(from, bar - from));
        from = bar + 1;
        if (piece.empty())
            continue;
        const int i = m_.GetObjectIndexByName(piece);
        if (i > 0) {
            // Tab entries count from 1, so the raised count is itself the new entry's position.
            m_.SetTabCount(m_.TabCount() + 1);
            m_.TabArray()[static_cast<size_t>(m_.TabCount())] = i;
        }
    }
}

void FormBuilder::Finish(bool rebuild)
{
    // Each radio group starts with its first member of the lowest number
    // selected.
    const int radios = std::min(m_.ObjTypeCount()[kRadio], static_cast<int>(m_.Radio().size()) - 1);
    // Each radio looks up its group's lowest member and is saved only if that is itself, so a
    // group gets one selection. With Index values 3, 1, 1 in slots 1 to 3, slot 2 is chosen, as
    // the strict comparison keeps the earlier of equals. The break relies on the group's indices
    // rising.
    for (int i = 1; i <= radios; ++i) {
        const NamedObjects* group = m_.ObjectsNamed(Upper(m_.Radio()[static_cast<size_t>(i)].Name));
        int lowest = i;
        if (group) {
            lowest = 0;
            for (const int j : group->Indices[kRadio]) {
                if (j > radios)
                    break;
                if (lowest == 0 || m_.Radio()[static_cast<size_t>(j)].Index < m_.Radio()[static_cast<size_t>(lowest)].Index)
                    lowest = j;
            }
        }
        if (lowest == i)
            m_.SaveRadioValue(i);
    }

    if (m_.TabCount() == 0) {
        std::string all;
        for (const std::string& n : names_)
            all += n + "|";
        AppendTabEntries(all);
    }

    if (rebuild)
        m_.RestorePlexaState();

    // Read after the restore, so a rebuild that has a focus object keeps it and only looks up its
    // tab position. Otherwise the first tab entry gets the focus; with an empty tab order nothing
    // is set.
    if ((!rebuild || m_.CurFocusObj() <= 0) && m_.TabCount() > 0) {
        m_.SetTabIndex(1);
        m_.SetCurFocusObj(m_.TabEntry(1));
        m_.SetOldFocusObj(-1);
    } else if (rebuild && m_.CurFocusObj() > 0) {
        m_.SetTabIndex(m_.GetTabIndex(m_.CurFocusObj()));
        m_.SetOldFocusObj(-1);
    }

    if (m_.Log() && m_.Log()->DebugActive())
        m_.DebugObjectList();
}

} // namespace mv::forms
