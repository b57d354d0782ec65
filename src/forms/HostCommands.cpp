#include "forms/HostCommands.h"

#include "forms/FormScript.h"
#include "forms/FormsModel.h"
#include "forms/ScriptText.h"
#include "platform/Platform.h"

#include <algorithm>

namespace mv::forms {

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
    if (DisplayCursor) DisplayCursor();
}

void HostCommands::ExecuteHostCmd(std::string& line)
{
    if (line.empty()) return;
    FormsDebugLog* log = m_.Log();
    const bool routines = log && log->DebugActive && log->DebugRoutines;
    if (routines) {
        log->WriteToDebugFile("enter", "ExecuteHostCmd");
        // The line's length only: a host line may carry anything.
        log->WriteToDebugFile("status", "Len(HostCommandLine) = " + std::to_string(line.size()));
    }
    struct Exit {
        FormsDebugLog* log;
        bool on;
        ~Exit()
        {
            if (on) log->WriteToDebugFile("exit", "ExecuteHostCmd");
        }
    } exitLine{log, routines};

    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return;
    const std::string name = Upper(TrimBlanks(line.substr(0, colon)));
    std::string value = line.substr(colon + 1);

    if (name == "GOTO") {
        if (m_.ObjectCount <= 0) return;
        const int next = m_.GetObjectIndexByName(value, 1);
        if (next == m_.CurFocusObj) return;
        if (routines)
            log->WriteToDebugFile("status", "Goto: CurFocusObj = " + std::to_string(m_.CurFocusObj) +
                                                "; NewFocusObj = " + std::to_string(next));
        m_.OldFocusObj = m_.CurFocusObj;
        m_.CurFocusObj = next;
        m_.TabIndex = m_.GetTabIndex(next);
        Redraw();
        return;
    }
    if (name == "ONERROR") {
        desktop_.Beep();
        if (value.empty() || errorBoxUp_) return;
        errorBoxUp_ = true;
        desktop_.OpenPlainMessage(kHostErrorTitle, value, [this] { errorBoxUp_ = false; });
        return;
    }

    auto count = [this](int kind, std::size_t size) {
        return std::min(m_.ObjTypeCount[static_cast<std::size_t>(kind)], static_cast<int>(size) - 1);
    };
    // Check boxes: the first of that name, only for a value.
    if (!value.empty()) {
        for (int i = 1; i <= count(kCheck, m_.Check.size()); ++i) {
            CheckRecord* r = m_.CheckAt(i);
            if (!r || Upper(r->Name) != name) continue;
            r->Value = value[0] == 'T' || value[0] == 't' ? kTrue : kFalse;
            picture_.DrawNewData(kCheck, i);
            m_.CheckIndex = i;
            Redraw();
            return;
        }
    }
    // Entry boxes: the first of that name.
    for (int i = 1; i <= count(kEntryBox, m_.Cursor.size()); ++i) {
        CursorRecord* r = m_.CursorAt(i);
        if (!r || Upper(r->Name) != name) continue;
        if (value.find('|') != std::string::npos) value = DecodeLineBreaks(value);
        r->Text = value;
        picture_.DrawNewData(kEntryBox, i);
        m_.CursorIndex = i;
        Redraw();
        return;
    }
    // Pick lists: every one of that name receives the list; the value goes
    // on as its selection part.
    bool picked = false;
    std::string selection;
    for (int i = 1; i <= count(kPickList, m_.Pick.size()); ++i) {
        const PickRecord* r = m_.PickAt(i);
        if (!r || Upper(r->Name) != name) continue;
        m_.SetPickListValue(i, value);
        if (!picked) {
            std::string textline = TrimBlanks(value);
            std::string items;
            FormsModel::SeparatePickLists(textline, items);
            selection = textline;
            picked = true;
        }
        picture_.DrawNewData(kPickList, i);
        m_.PickIndex = i;
        Redraw();
    }
    if (picked) value = selection;
    // Display fields: every one of that name.
    bool decoded = false;
    for (int i = 1; i <= count(kDisplayField, m_.DisplayField.size()); ++i) {
        DisplayFieldRecord* r = m_.DisplayFieldAt(i);
        if (!r || Upper(r->Name) != name) continue;
        if (!decoded) {
            value = DecodeLineBreaks(value);
            decoded = true;
        }
        r->Text = value;
        picture_.DrawNewData(kDisplayField, i);
        m_.DisplayFieldIndex = i;
        Redraw();
    }
    // Radio buttons: the member of that number, unless it is selected already.
    const auto number = WholeOf(NumberOf(value));
    const int wanted = number ? *number : 0;
    for (int i = 1; i <= count(kRadio, m_.Radio.size()); ++i) {
        const RadioRecord* r = m_.RadioAt(i);
        if (!r || Upper(r->Name) != name || r->Index != wanted || r->Value != kFalse) continue;
        m_.TrueRadioIndex = i;
        int lost = m_.SaveRadioValue(i);
        if (lost == i) lost = 0;
        m_.FalseRadioIndex = lost;
        picture_.DrawNewData(kRadio, i, lost);
        Redraw();
        return;
    }
}

} // namespace mv::forms
