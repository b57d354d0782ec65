#pragma once
// Values of a form drawn in the terminal window: the run of cells a field's
// text fills, and the values kept across a rebuild of the form. Headless.

#include <array>
#include <string>
#include <vector>

namespace mv {

class InlineObjects;

namespace inline_values {

// The text of an entry box or display field in its run of Length cells by
// alignment (0 left, 1 right, 2 centred); a centred text too long to be
// padded is cut to its cells like a left one.
std::string FieldRun(const std::string& text, int Length, int align);

// A single-pick list's row: its selection padded and cut to Length cells.
std::string PickRun(const std::string& selected, int Length);

} // namespace inline_values

// The values kept while the form is built anew. Pick-list selections are
// kept per list, so a list the rebuild leaves without a selection takes
// nothing of another list's.
struct InlineSavedValues {
    std::array<bool, 8> Flags{};  // by kind: values of that kind are kept
    std::vector<int> CheckValues;
    std::vector<std::string> EntryTexts;
    std::vector<std::vector<std::string>> PickSelections;  // by list: items 0..SelCount-1
    std::vector<int> RadioValues;
    std::vector<std::string> DisplayTexts;

    bool Any() const { return Flags[2] || Flags[3] || Flags[4] || Flags[5] || Flags[7]; }
    void ClearFlags() { Flags.fill(false); }
    // Keeps the values of every object (flags set for kinds with objects).
    void Save(const InlineObjects& objs);
    // Puts the kept values into the objects of the same index and clears the
    // flags.
    void Restore(InlineObjects& objs);
};

} // namespace mv
