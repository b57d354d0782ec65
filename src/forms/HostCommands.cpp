/*
 * Splits a host line at its first colon and either moves the focus, shows an error box or sets the
 * objects of that name. For named objects the record is changed first, then drawn through the
 * picture, then its index is set for the redraw callback. Kinds are served in a fixed order, and a
 * check box, entry box or radio button that takes the value ends the command. Pick lists and
 * display fields let it run on, handing a changed value to the kinds after them.
 */
#include "forms/HostCommands.h"

#include "forms/FormScript.h"
#include "forms/FormsModel.h"
#include "forms/ScriptText.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdint>

namespace mv::forms {

// For example, "|a|b\|c" gives "|a", a line break, then "b|c". The test for position 0 also
// ensures that out.back() is never called on an empty string.
std::string HostCommands::DecodeLineBreaks(const std::string& value)
{
    std::string out;
    out.reserve(value.size() + 8);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '|' || i == 0) {
            out.push_back(c);
        } else if (out.back() == '\\') {
            out.back() = '|';
        } else {
            out += "\r\n";
        }
    }
    return out;
}

void HostCommands::Redraw()
{
    // With no callback set the records still change; just this step is skipped.
    if (displayCursor_) displayCursor_();
}

void HostCommands::ExecuteHostCmd(std::string& line)
{
    if (line.empty()) return;
    FormsDebugLog* log = m_.Log();
    const bool routines = log && log->DebugActive() && log->DebugRoutines();
    if (routines) {
        log->WriteToDebugFile("enter", "ExecuteHostCmd");
        // The line's length only: a host line may carry anything.
        log->WriteToDebugFile("status", "Len(HostCommandLine) = " + std::to_string(line.size()));
    }
    // Writes the exit line on whichever return is taken. The flag was read once above, so enter
    // and exit stay paired even if logging is switched meanwhile.
    struct Exit {
        FormsDebugLog* log;
        bool on;
        ~Exit()
        {
            if (on) log->WriteToDebugFile("exit", "ExecuteHostCmd");
        }
    } exitLine{log, routines};

    // Later colons belong to the value: "A:B:C" sets A to "B:C".
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return;
    const std::string name = Upper(TrimBlanks(line.substr(0, colon)));
    std::string value = line.substr(colon + 1);

    if (name == "GOTO") {
        if (m_.ObjectCount() <= 0) return;
        const int next = m_.GetObjectIndexByName(value, 1);
        if (next == m_.CurFocusObj()) return;
        if (routines)
            log->WriteToDebugFile("status", "Goto: CurFocusObj = " + std::to_string(m_.CurFocusObj()) +
                                                "; NewFocusObj = " + std::to_string(next));
        // The old focus must be saved before the next line overwrites it.
        m_.SetOldFocusObj(m_.CurFocusObj());
        m_.SetCurFocusObj(next);
        m_.SetTabIndex(m_.GetTabIndex(next));
        Redraw();
        return;
    }
    if (name == "ONERROR") {
        desktop_.Beep();
        if (value.empty() || errorBoxUp_) return;
        // Raised before the box opens, so that a close during the call is not overwritten. The
        // callback holds this object, which must outlive the box.
        errorBoxUp_ = true;
        desktop_.OpenPlainMessage(kHostErrorTitle, value, [this] { errorBoxUp_ = false; });
        return;
    }

    // The records of that name, kind by kind in their order (a copy: the
    // redraws below must not leave the loops on a changed index).
    const NamedObjects* named = m_.ObjectsNamed(name);
    if (!named) return;
    const NamedObjects objects = *named;
    const std::uint64_t generation = m_.Generation();
    auto same = [&] { return m_.Generation() == generation; };
    // Check boxes: the first of that name, only for a value.
    if (!value.empty()) {
        for (const int i : objects.Indices[kCheck]) {
            CheckRecord* r = m_.CheckAt(i);
            if (!r) continue;
            // The first character alone decides: "True" and "t" tick the box, "1" clears it.
            r->Value = value[0] == 'T' || value[0] == 't' ? kTrue : kFalse;
            picture_.DrawNewData(kCheck, i);
            m_.SetCheckIndex(i);
            Redraw();
            return;
        }
    }
    // Entry boxes: the first of that name.
    for (const int i : objects.Indices[kEntryBox]) {
        CursorRecord* r = m_.CursorAt(i);
        if (!r) continue;
        if (value.find('|') != std::string::npos) value = DecodeLineBreaks(value);
        r->Text = value;
        picture_.DrawNewData(kEntryBox, i);
        m_.SetCursorIndex(i);
        Redraw();
        return;
    }
    // Pick lists: every one of that name receives the list; the value goes
    // on as its selection part.
    bool picked = false;
    std::string selection;
    for (const int i : objects.Indices[kPickList]) {
        // A redraw may have replaced the form, and the copied indices would then point into other
        // records.
        if (!same()) return;
        if (!m_.PickAt(i)) continue;
        m_.SetPickListValue(i, value);
        if (!picked) {
            std::string textline = TrimBlanks(value);
            std::string items;
            FormsModel::SeparatePickLists(textline, items);
            selection = textline;
            picked = true;
        }
        picture_.DrawNewData(kPickList, i);
        m_.SetPickIndex(i);
        Redraw();
    }
    // Replaced after the loop because each pick list needs the whole value.
    if (picked) value = selection;
    // Display fields: every one of that name.
    bool decoded = false;
    for (const int i : objects.Indices[kDisplayField]) {
        if (!same()) return;
        DisplayFieldRecord* r = m_.DisplayFieldAt(i);
        if (!r) continue;
        // Decoding twice would spoil the text: "a\|b" becomes "a|b", and a second pass would break
        // the line there.
        if (!decoded) {
            value = DecodeLineBreaks(value);
            decoded = true;
        }
        r->Text = value;
        picture_.DrawNewData(kDisplayField, i);
        m_.SetDisplayFieldIndex(i);
        Redraw();
    }
    if (!same()) return;
    // Radio buttons: the member of that number, unless it is selected already.
    const auto number = WholeOf(NumberOf(value));
    // A value that gives no whole number looks for member 0.
    const int wanted = number ? *number : 0;
    for (const int i : objects.Indices[kRadio]) {
        const RadioRecord* r = m_.RadioAt(i);
        if (!r || r->Index != wanted || r->Value != kFalse) continue;
        m_.SetTrueRadioIndex(i);
        int lost = m_.SaveRadioValue(i);
        // 0 means no button lost its mark; otherwise i would be drawn as both the new and the lost
        // member.
        if (lost == i) lost = 0;
        m_.SetFalseRadioIndex(lost);
        picture_.DrawNewData(kRadio, i, lost);
        Redraw();
        return;
    }
}

} // namespace mv::forms
