#pragma once
// Builds a form's objects into the object model the way a form script's
// object lines do: each named object grows its kind's array, gets its record
// and (kinds 1 to 6) its place in the object list; "/TABORDER" texts add to
// the tab order; Finish selects the first member of each radio group, builds
// the default tab order when none was named, restores a rebuild's saved state
// and gives the first focus.

#include "forms/FormsModel.h"

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace mv::forms {

// A record of a kind with its name and its first corner.
template <typename Record>
Record PlacedRecord(const std::string& name, int x, int y)
{
    Record r;
    r.Name = name;
    r.Xcoord1 = x;
    r.Ycoord1 = y;
    return r;
}

// The name a record is listed under: a button's is its action.
inline const std::string& NameOf(const ButtonRecord& r) { return r.Action; }
template <typename Record>
const std::string& NameOf(const Record& r)
{
    return r.Name;
}

class FormBuilder {
public:
    explicit FormBuilder(FormsModel& model) : m_(model), known_(0, UpperHash{&names_}, UpperEqual{&names_}) {}
    FormBuilder(const FormBuilder&) = delete;
    FormBuilder& operator=(const FormBuilder&) = delete;

    // Each returns the new object's index within its kind, 0 when the line
    // is skipped (no name, or the kind already holds 500 objects). The
    // record's Xcoord1/Ycoord1 decide its place in the object list.
    int AddButton(ButtonRecord r);
    int AddCheck(CheckRecord r);
    int AddEntryBox(CursorRecord r);
    int AddPickList(PickRecord r);
    int AddRadio(RadioRecord r);
    int AddClickMap(ClickMapRecord r);
    int AddDisplayField(DisplayFieldRecord r);

    // Shorthands for the common cases.
    int Button(const std::string& action, int x1, int y1, int x2, int y2);
    int CheckBox(const std::string& name, int x, int y);
    int EntryBox(const std::string& name, int x, int y, int length, int displayLines = 1);
    int PickList(const std::string& name, int x, int y, int length, int height, bool multi = false);
    int RadioButton(const std::string& name, int x, int y, int index);
    int Map(const std::string& name, int x1, int y1, int x2, int y2);
    int Display(const std::string& name, int x, int y, int length);

    // A "/TABORDER" line's names: the text between its first and last
    // characters, split at "|".
    void TabOrder(const std::string& parameterPart);
    // Appends the objects named in a "|" separated text to the tab order.
    // stop, when given, is asked before each name: once it says yes the
    // rest of the text is left (a run's time limit ends a long line there).
    void AppendTabEntries(const std::string& names, const std::function<bool()>& stop = {});

    // The end of the run. rebuild: the run rebuilds the same form after a
    // size change, so the saved state is put back first.
    void Finish(bool rebuild);

    // Object names in script order, a radio group's name once.
    const std::vector<std::string>& NameList() const { return names_; }

private:
    void Remember(const std::string& name, bool radio);
    // How a kept record is listed: by name in the object list and the tab
    // order, its radio group's name once, in the object list only (reached
    // by the mouse), or not at all.
    enum class Listing { Named, RadioGroup, MouseOnly, Unlisted };
    // Record r kept as the next of its kind and entered under its name; its
    // index, 0 for a record without a name or a kind without room.
    template <typename Record>
    int Store(int kind, std::vector<Record>& records, Record r, Listing listing);

    // names_ entries by their upper-cased text.
    struct UpperHash {
        const std::vector<std::string>* names;
        std::size_t operator()(std::size_t i) const;
    };
    struct UpperEqual {
        const std::vector<std::string>* names;
        bool operator()(std::size_t a, std::size_t b) const;
    };

    FormsModel& m_;
    std::vector<std::string> names_;
    // The positions in names_ of its different names (letter case aside).
    std::unordered_set<std::size_t, UpperHash, UpperEqual> known_;
    int lastSecondCornerX_ = 0;  // Xcoord2 of the last button or click map line
};

} // namespace mv::forms
