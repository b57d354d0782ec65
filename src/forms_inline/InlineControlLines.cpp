// Control lines of the script reader of the forms drawn into the terminal
// window: /MODOBJECT, /GOTO, /MODE and the /START value block.

#include "forms_inline/InlineScript.h"

#include "forms/ScriptText.h"

#include <algorithm>

namespace mv {

using namespace mv::forms;

namespace {

// Applies the script's control lines to objects that already exist: the look of one object, a jump
// of the focus, the layout and the start values. The one-line commands take their text by value
// and use it up token by token, so the order of the words decides which number lands in which
// field. Objects are found by name in objs_, whose arrays per kind are counted from 1. StartBlock
// reads its own lines from the stream and passes pick list values to SetPickValue, which splits
// them with InlineListItems.
int Num(std::string& rest)
{
    return InlineNearest(InlineNumber(NextToken(rest)));
}

} // namespace

// The items of a list text: every item is followed by a separator that is
// not preceded by "\"; the text up to the first such separator is dropped.
std::vector<std::string> InlineListItems(const std::string& text, const std::string& sep)
{
    // With ";" as separator, "a;b;c;" has bounds 1, 3 and 5 and gives b and c: a stands before the
    // first separator and is dropped, as is text behind the last one. A separator after "\" stays
    // in its item, backslash included.
    std::vector<std::string> items;
    if (sep.empty()) return items;
    std::vector<size_t> bounds;
    for (size_t p = text.find(sep); p != std::string::npos; p = text.find(sep, p + sep.size()))
        if (p == 0 || text[p - 1] != '\\') bounds.push_back(p);
    if (bounds.empty()) return items;
    const size_t start = bounds[0] + sep.size();
    const std::string rest = text.substr(start);
    if (rest.empty()) return items;
    // "a;;" leaves ";" and gives one empty item, which a pick list of Type 0 takes as a blank
    // selection; "a;b" leaves an unclosed "b" and gives nothing.
    if (rest.size() == 1) {
        if (rest == sep) items.emplace_back();
        return items;
    }
    size_t from = start;
    for (size_t i = 1; i < bounds.size(); ++i) {
        items.push_back(text.substr(from, bounds[i] - from));
        from = bounds[i] + sep.size();
    }
    return items;
}

void InlineScript::ModObject(std::string rest)
{
    rest = InlineParams(rest, false);
    const std::string name = NextToken(rest);
    if (name.empty()) return;
    int kind = 0, i = 0;
    objs_.FindObjbyName(name, kind, i);
    if (kind == 0) return;
    // Each turn takes one keyword, and its branch uses up the numbers behind it. A keyword the
    // kind does not know is passed over alone; its numbers then come up as keywords and match
    // nothing.
    do {
        const std::string k = UpperAscii(NextToken(rest));
        const int align = k == "LJ" ? 0 : k == "RJ" ? 1 : k == "CJ" ? 2 : -1;
        if (kind == kEntryBox) {
            auto& c = objs_.Cursor()[static_cast<size_t>(i)];
            if (align >= 0) c.textalign = align;
            else if (k == "LINE" || k == "EMBOSSED" || k == "RECESSED") {
                c.Border = 1;
                c.BorderStyle = k == "LINE" ? 0 : k == "EMBOSSED" ? 1 : 2;
                // A width from an earlier PENWIDTH is kept; only 0 becomes 1, so the border is not
                // left without a width.
                if (c.BorderWidth == 0) c.BorderWidth = 1;
            } else if (k == "PENWIDTH") {
                c.BorderWidth = Num(rest);
                if (c.BorderWidth == 0) c.Border = 0, c.BorderStyle = 0;
            } else if (k == "PENCOLOR") c.BorderColor = Num(rest);
            else if (k == "SHADOW") {
                c.Shadow = 1;
                // The comma operator runs left to right, which ties the three tokens to x offset,
                // y offset and color in that order.
                c.Sxoffset = Num(rest), c.Syoffset = Num(rest), c.ShadowColor = Num(rest);
            } else if (k == "NOSHADOW") c.Shadow = 0, c.Sxoffset = 0, c.Syoffset = 0;
            else if (k == "TEXTCOLOR") c.FontColor = Num(rest);
            else if (k == "FILL") c.FillColor = Num(rest);
        } else if (kind == kPickList) {
            auto& p = objs_.Pick()[static_cast<size_t>(i)];
            if (k == "HEIGHT") p.Height = std::max(1, Num(rest));
            else if (k == "TEXTCOLOR") p.FontColor = Num(rest);
            else if (k == "SHADOW") {
                p.Shadow = 1;
                p.Sxoffset = Num(rest), p.Syoffset = Num(rest), p.ShadowColor = Num(rest);
            } else if (k == "NOSHADOW") p.Shadow = 0, p.Sxoffset = 0, p.Syoffset = 0;
            else if (k == "FILL") p.FillColor = Num(rest);
        } else if (kind == kDisplayField) {
            auto& d = objs_.DisplayField()[static_cast<size_t>(i)];
            if (align >= 0) d.textalign = align;
            else if (k == "TEXTCOLOR") d.FontColor = Num(rest);
        }
    } while (!rest.empty());
}

void InlineScript::Goto(std::string rest)
{
    rest = InlineParams(rest, false);
    const std::string name = NextToken(rest);
    if (name.empty()) return;
    const int pos = objs_.FindListIndexbyName(name);
    if (pos < 1) return;
    objs_.FocusOn(pos);
}

void InlineScript::Mode(std::string rest)
{
    rest = InlineParams(rest, false);
    while (!rest.empty()) {
        const std::string w = UpperAscii(NextToken(rest));
        if (w == "WALLPAPER") {
            // Only a change of layout drops the objects; naming the current layout again keeps
            // them. The test has to come before layout_ is set.
            if (layout_ != 0) objs_.Clear();
            layout_ = 0;
            // The word behind WALLPAPER is used up whatever it is, so it is not read as a mode of
            // its own.
            const std::string next = UpperAscii(NextToken(rest));
            if ((next == "STATIC" || next == "SCROLL") && canvas_.Term)
                canvas_.Term->SetCursorStyle(canvas_.EntryCursorStyle);
        } else if (w == "FORM") {
            if (layout_ != 1) objs_.Clear();
            layout_ = 1;
            if (canvas_.Term) canvas_.Term->SetCursorStyle(0);
            // A word other than CELL, or none, turns cell mode off. With it on, OverlayMove sends
            // a changed value as soon as its control is left.
            objs_.SetCellMode(UpperAscii(NextToken(rest)) == "CELL" ? 1 : 0);
        }
    }
}

void InlineScript::SetPickValue(PickRecord& p, const std::string& value)
{
    const auto empty = [&] {
        p.List = {"", ""}, p.SelList = {"", ""};
        p.Count = 0, p.SelCount = 0;
    };
    const std::string upper = UpperAscii(value);
    const auto key = upper.find("SELECTTHESE:");
    // With ";" as separator, ";a;b;SELECTTHESE:;b;" lists a and b and selects b. A key at position
    // 0 has no list before it and empties the control, as a missing key does.
    if (value.empty() || key == std::string::npos || key == 0) return empty();
    const std::string sep = objs_.ListSeparator();
    std::vector<std::string> items = InlineListItems(value.substr(0, key), sep);
    if (items.empty()) return empty();
    for (auto& it : items) it = TrimBlanks(it);
    p.Count = static_cast<int>(items.size());
    p.List = items;
    // A blank entry closes the list without being counted: a and b give three entries and Count 2.
    p.List.emplace_back();
    // 12 is the length of "SELECTTHESE:". The key is searched in the upper-case copy but cuts the
    // original text, so the items keep their case.
    const std::string selText = value.substr(key + 12);
    const std::vector<std::string> sel = InlineListItems(selText, sep);
    if (selText.empty() || sel.empty()) {
        p.SelList = {p.List[0], ""};
        p.SelCount = 1;
        return;
    }
    if (p.Type != 0) {
        // Several selections are possible here. Case is ignored and the spelling of List is
        // stored; a wanted item that List lacks is skipped, so SelCount can be smaller than
        // sel.size() and the remaining entries stay blank.
        p.SelList.assign(sel.size() + 1, "");
        int n = 0;
        for (const auto& want : sel) {
            const std::string u = UpperAscii(want);
            for (int j = 0; j < p.Count; ++j) {
                if (UpperAscii(p.List[static_cast<size_t>(j)]) == u) {
                    p.SelList[static_cast<size_t>(n++)] = p.List[static_cast<size_t>(j)];
                    break;
                }
            }
            if (n >= static_cast<int>(sel.size())) break;
        }
        p.SelCount = n;
        return;
    }
    p.SelList = {"", ""};
    p.SelCount = 0;
    // A single empty item counts as one selection, the blank; a text not found in List leaves
    // SelCount at 0.
    if (sel.size() == 1 && sel[0].empty()) {
        p.SelCount = 1;
        return;
    }
    for (int j = 0; j < p.Count; ++j) {
        if (p.List[static_cast<size_t>(j)] == sel[0]) {
            p.SelList[0] = sel[0];
            p.SelCount = 1;
            return;
        }
    }
}

void InlineScript::StartBlock(std::istream& in)
{
    std::string pending;
    bool havePending = false;
    std::string raw;
    for (;;) {
        std::string line;
        if (!std::getline(in, raw)) {
            if (!havePending) return;
            line = pending;  // the last continuation is still a line
            havePending = false;
        } else {
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            // "A:x &" followed by "  y" becomes "A:x   y": the blank before the "&" and the
            // leading blanks of the continuation survive, because a continuation is trimmed only
            // on its right.
            line = havePending ? pending + TrimRightBlanks(raw) : TrimBlanks(raw);
            havePending = false;
            pending.clear();
            if (line.empty()) continue;
            if (line.back() == '&') {
                pending = line.substr(0, line.size() - 1);
                havePending = true;
                continue;
            }
        }
        if (UpperAscii(line) == "/END") return;
        // The first colon splits the line, so a value can hold colons itself, as the SELECTTHESE:
        // of a pick list does.
        const auto p = line.find(':');
        if (p == std::string::npos || p < 1) {
            continue;
        }
        const std::string name = UpperAscii(line.substr(0, p));
        const std::string value = line.substr(p + 1);
        const auto named = [&](const std::string& n) { return UpperAscii(n) == name; };
        // The kinds are searched in a fixed order and the first match ends the search, so a check
        // box hides an entry box of the same name.
        bool done = false;
        for (int i = 1; !done && i <= objs_.ObjTypeCount()[kCheck]; ++i) {
            auto& c = objs_.Check()[static_cast<size_t>(i)];
            if (!named(c.Name)) continue;
            const std::string v = TrimBlanks(value);
            c.Value = !v.empty() && (v[0] == 'T' || v[0] == 't') ? kTrue : kFalse;
            done = true;
        }
        for (int i = 1; !done && i <= objs_.ObjTypeCount()[kEntryBox]; ++i) {
            auto& c = objs_.Cursor()[static_cast<size_t>(i)];
            if (named(c.Name)) c.Text = TrimBlanks(value), done = true;
        }
        for (int i = 1; !done && i <= objs_.ObjTypeCount()[kPickList]; ++i) {
            auto& pk = objs_.Pick()[static_cast<size_t>(i)];
            if (named(pk.Name)) SetPickValue(pk, TrimBlanks(value)), done = true;
        }
        for (int i = 1; !done && i <= objs_.ObjTypeCount()[kDisplayField]; ++i) {
            auto& d = objs_.DisplayField()[static_cast<size_t>(i)];
            if (named(d.Name)) d.Text = TrimBlanks(value), done = true;
        }
        const int nr = objs_.ObjTypeCount()[kRadio];
        for (int i = 1; !done && i <= nr; ++i) {
            if (!named(objs_.Radio()[static_cast<size_t>(i)].Name)) continue;
            const int n = InlineNearest(InlineNumber(TrimBlanks(value)));
            // Radio buttons of one group share a name. Since i is the first match, starting there
            // reaches the whole group: the value 2 sets the button with Index 2 and clears the
            // others.
            for (int j = i; j <= nr; ++j) {
                auto& r = objs_.Radio()[static_cast<size_t>(j)];
                if (named(r.Name)) r.Value = r.Index == n ? kTrue : kFalse;
            }
            done = true;
        }
    }
}

} // namespace mv
