#include "forms/FormBuilder.h"

#include <algorithm>

namespace mv::forms {

void FormBuilder::Remember(const std::string& name, bool radio)
{
    if (radio) {
        const std::string u = Upper(name);
        for (const std::string& n : names_)
            if (Upper(n) == u)
                return;
    }
    names_.push_back(name);
}

int FormBuilder::AddButton(ButtonRecord r)
{
    lastSecondCornerX_ = r.Xcoord2;
    if (r.Action.empty())
        return 0;
    const int i = m_.GrowKind(kButton);
    if (i == 0)
        return 0;
    m_.ButtonObj[static_cast<size_t>(i)] = std::move(r);
    const ButtonRecord& b = m_.ButtonObj[static_cast<size_t>(i)];
    Remember(b.Action, false);
    m_.SortPXObj(i, kButton, b.Xcoord1, b.Ycoord1);
    return i;
}

int FormBuilder::AddCheck(CheckRecord r)
{
    if (r.Name.empty())
        return 0;
    const int i = m_.GrowKind(kCheck);
    if (i == 0)
        return 0;
    m_.Check[static_cast<size_t>(i)] = std::move(r);
    const CheckRecord& c = m_.Check[static_cast<size_t>(i)];
    Remember(c.Name, false);
    m_.SortPXObj(i, kCheck, c.Xcoord1, c.Ycoord1);
    return i;
}

int FormBuilder::AddEntryBox(CursorRecord r)
{
    if (r.Name.empty())
        return 0;
    const int i = m_.GrowKind(kEntryBox);
    if (i == 0)
        return 0;
    r.DisplayLines = std::max(1, r.DisplayLines);
    r.FieldPenWidth = std::max(1, r.FieldPenWidth);
    m_.Cursor[static_cast<size_t>(i)] = std::move(r);
    const CursorRecord& c = m_.Cursor[static_cast<size_t>(i)];
    Remember(c.Name, false);
    m_.SortPXObj(i, kEntryBox, c.Xcoord1, c.Ycoord1);
    return i;
}

int FormBuilder::AddPickList(PickRecord r)
{
    if (r.Name.empty())
        return 0;
    const int i = m_.GrowKind(kPickList);
    if (i == 0)
        return 0;
    // A new pick list holds no items and no selection yet.
    r.List.assign(2, std::string());
    r.Count = 0;
    r.SelList.assign(2, std::string());
    r.SelCount = 0;
    r.FieldPenWidth = std::max(1, r.FieldPenWidth);
    m_.Pick[static_cast<size_t>(i)] = std::move(r);
    const PickRecord& p = m_.Pick[static_cast<size_t>(i)];
    Remember(p.Name, false);
    m_.SortPXObj(i, kPickList, p.Xcoord1, p.Ycoord1);
    return i;
}

int FormBuilder::AddRadio(RadioRecord r)
{
    if (r.Name.empty())
        return 0;
    const int i = m_.GrowKind(kRadio);
    if (i == 0)
        return 0;
    r.Value = kFalse;
    m_.Radio[static_cast<size_t>(i)] = std::move(r);
    const RadioRecord& c = m_.Radio[static_cast<size_t>(i)];
    Remember(c.Name, true);
    m_.SortPXObj(i, kRadio, c.Xcoord1, c.Ycoord1);
    return i;
}

int FormBuilder::AddClickMap(ClickMapRecord r)
{
    lastSecondCornerX_ = r.Xcoord2;
    if (r.Name.empty())
        return 0;
    const int i = m_.GrowKind(kClickMap);
    if (i == 0)
        return 0;
    m_.ClickMap[static_cast<size_t>(i)] = std::move(r);
    const ClickMapRecord& c = m_.ClickMap[static_cast<size_t>(i)];
    // Click maps are reached by the mouse only: no place in the tab order.
    m_.SortPXObj(i, kClickMap, c.Xcoord1, c.Ycoord1);
    return i;
}

int FormBuilder::AddDisplayField(DisplayFieldRecord r)
{
    if (r.Name.empty())
        return 0;
    const int i = m_.GrowKind(kDisplayField);
    if (i == 0)
        return 0;
    r.Xcoord2 = lastSecondCornerX_;
    r.DisplayLines = std::max(1, r.DisplayLines);
    r.FieldPenWidth = std::max(1, r.FieldPenWidth);
    m_.DisplayField[static_cast<size_t>(i)] = std::move(r);
    return i;
}

int FormBuilder::Button(const std::string& action, int x1, int y1, int x2, int y2)
{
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
    CheckRecord r;
    r.Name = name;
    r.Xcoord1 = x;
    r.Ycoord1 = y;
    return AddCheck(std::move(r));
}

int FormBuilder::EntryBox(const std::string& name, int x, int y, int length, int displayLines)
{
    CursorRecord r;
    r.Name = name;
    r.Xcoord1 = x;
    r.Ycoord1 = y;
    r.Length = length;
    r.MaxChars = length;
    r.DisplayLines = displayLines;
    r.FieldStyle = "underline";
    return AddEntryBox(std::move(r));
}

int FormBuilder::PickList(const std::string& name, int x, int y, int length, int height, bool multi)
{
    PickRecord r;
    r.Name = name;
    r.Xcoord1 = x;
    r.Ycoord1 = y;
    r.Length = length;
    r.MaxChars = length;
    r.Height = height;
    r.Type = multi ? kTrue : 0;
    r.FieldStyle = "underline";
    return AddPickList(std::move(r));
}

int FormBuilder::RadioButton(const std::string& name, int x, int y, int index)
{
    RadioRecord r;
    r.Name = name;
    r.Xcoord1 = x;
    r.Ycoord1 = y;
    r.Index = index;
    return AddRadio(std::move(r));
}

int FormBuilder::Map(const std::string& name, int x1, int y1, int x2, int y2)
{
    ClickMapRecord r;
    r.Name = name;
    r.Xcoord1 = x1;
    r.Ycoord1 = y1;
    r.Xcoord2 = x2;
    r.Ycoord2 = y2;
    return AddClickMap(std::move(r));
}

int FormBuilder::Display(const std::string& name, int x, int y, int length)
{
    DisplayFieldRecord r;
    r.Name = name;
    r.Xcoord1 = x;
    r.Ycoord1 = y;
    r.Length = length;
    r.MaxChars = length;
    r.FieldStyle = "underline";
    return AddDisplayField(std::move(r));
}

void FormBuilder::TabOrder(const std::string& parameterPart)
{
    const std::string t = TrimBlanks(parameterPart);
    if (t.size() < 2)
        return;
    AppendTabEntries(t.substr(1, t.size() - 2));
}

void FormBuilder::AppendTabEntries(const std::string& names)
{
    if (m_.ObjectCount < 1)
        return;
    size_t from = 0;
    while (from <= names.size()) {
        size_t bar = names.find('|', from);
        if (bar == std::string::npos)
            bar = names.size();
        const std::string piece = TrimBlanks(names.substr(from, bar - from));
        from = bar + 1;
        if (piece.empty())
            continue;
        const int i = m_.GetObjectIndexByName(piece);
        if (i > 0 && m_.TabCount < kMaxObjects)
            m_.TabArray[static_cast<size_t>(++m_.TabCount)] = i;
    }
}

void FormBuilder::Finish(bool rebuild)
{
    // Each radio group starts with its lowest-numbered member selected.
    const int radios = std::min(m_.ObjTypeCount[kRadio], static_cast<int>(m_.Radio.size()) - 1);
    for (int i = 1; i <= radios; ++i) {
        const std::string group = Upper(m_.Radio[static_cast<size_t>(i)].Name);
        int lowest = i;
        for (int j = 1; j <= radios; ++j) {
            const RadioRecord& r = m_.Radio[static_cast<size_t>(j)];
            if (Upper(r.Name) == group && r.Index < m_.Radio[static_cast<size_t>(lowest)].Index)
                lowest = j;
        }
        if (lowest == i) {
            // The first member of its group with the lowest number.
            bool earlier = false;
            for (int j = 1; j < i; ++j) {
                const RadioRecord& r = m_.Radio[static_cast<size_t>(j)];
                if (Upper(r.Name) == group && r.Index == m_.Radio[static_cast<size_t>(i)].Index)
                    earlier = true;
            }
            if (!earlier)
                m_.SaveRadioValue(i);
        }
    }

    if (m_.TabCount == 0) {
        std::string all;
        for (const std::string& n : names_)
            all += n + "|";
        AppendTabEntries(all);
    }

    if (rebuild)
        m_.RestorePlexaState();

    if ((!rebuild || m_.CurFocusObj <= 0) && m_.TabCount > 0) {
        m_.TabIndex = 1;
        m_.CurFocusObj = m_.TabEntry(1);
        m_.OldFocusObj = -1;
    } else if (rebuild && m_.CurFocusObj > 0) {
        m_.TabIndex = m_.GetTabIndex(m_.CurFocusObj);
        m_.OldFocusObj = -1;
    }

    if (m_.Log() && m_.Log()->DebugActive)
        m_.DebugObjectList();
}

} // namespace mv::forms
