// Object lines of the script reader of the forms drawn into the terminal
// window: buttons, check boxes, entry boxes, pick lists, radio buttons,
// click maps and display fields.

#include "forms_inline/InlineScript.h"

#include "forms/ScriptText.h"

#include <QPainter>

#include <algorithm>

namespace mv {

using namespace mv::forms;

namespace {

// Turns one object line of a form script into a record in the object store. Tokens are taken off
// the front of the text, first the fixed parameters and then the options, which StyleOption and
// ObjectLine collect in objectStyle_. ObjectLine then adds a record of the line's kind, copies the
// collected values into it and, except for display fields, enters it in the screen-ordered list.
// It does not reset objectStyle_ itself, so an option read on one line carries over to the next
// unless something else changes it.
int Num(std::string& rest)
{
    return InlineNearest(InlineNumber(NextToken(rest)));
}

// The key position of a cell-placed object.
int CellKey(int v, int size)
{
    // Cells count from 1: column 5 at size 8 gives 32. Zero stays 0 instead of becoming -8, as in
    // InlineObjects::KeyPosition.
    return v == 0 ? 0 : (v - 1) * size;
}

} // namespace

// Options shared by the object lines; true when k was one of them.
bool InlineScript::StyleOption(const std::string& k, std::string& rest, bool withBorder, bool withFill)
{
    InlineObjectStyle& st = objectStyle_;
    if (withBorder && (k == "LINE" || k == "EMBOSSED" || k == "RECESSED")) {
        st.BorderFlag = 1;
        st.BorderStyle = k == "LINE" ? 0 : k == "EMBOSSED" ? 1 : 2;
        // A width set earlier is kept; a border word gives a width of 1 only where there was none.
        if (st.BorderWidth == 0) st.BorderWidth = 1;
    } else if (withBorder && k == "PENWIDTH") {
        st.BorderWidth = Num(rest);
        // The order of options matters: LINE followed by PENWIDTH 0 leaves no border, while
        // PENWIDTH 0 followed by LINE leaves a border 1 wide.
        if (st.BorderWidth == 0) st.BorderFlag = 0, st.BorderStyle = 0;
    } else if (withBorder && k == "PENCOLOR") {
        st.BorderColor = Num(rest);
    } else if (k == "SHADOW") {
        st.ShadowFlag = 1;
        st.ShadowX = Num(rest);
        st.ShadowY = Num(rest);
        st.ShadowColor = Num(rest);
    } else if (k == "NOSHADOW") {
        // The shadow's colour stays as it was; just the flag and the offsets are cleared.
        st.ShadowFlag = 0, st.ShadowX = 0, st.ShadowY = 0;
    } else if (k == "FILL") {
        // FILL is taken for every caller; withFill governs NOFILL and BLEND alone.
        st.FillFlag = 1;
        st.FillColor = Num(rest);
    } else if (withFill && k == "NOFILL") {
        st.FillFlag = 0, st.FillColor = 0;
    } else if (withFill && k == "BLEND") {
        st.BlendFlag = kTrue;
        st.BlendColor = Num(rest);
    } else {
        // Nothing was taken from rest, so the caller simply goes on with the next token.
        return false;
    }
    return true;
}

// number must be 18 to 25, because it indexes the table of kinds below. The three shapes of fixed
// parameters are read first, since the options can only be told apart once these are off the front
// of rest.
void InlineScript::ObjectLine(int number, std::string rest)
{
    // 18 /BUTTON, 19 /CHECK, 20 /ENTRYBOX, 21 /PICKLIST, 22 /MULTIPICK,
    // 23 /RADIO, 24 /MAP, 25 /DISPLAYFIELD
    InlineObjectStyle& st = objectStyle_;
    rest = InlineParams(rest, false);
    const bool pointed = number == 18 || number == 24;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, row = 0, col = 0, len = 0, index = 0;
    std::string name;
    if (pointed) {
        // The comma expressions run from left to right, which keeps the numbers in script order.
        x1 = Num(rest), y1 = Num(rest), x2 = Num(rest), y2 = Num(rest);
        name = NextToken(rest);
    } else if (number == 19 || number == 23) {
        x1 = Num(rest), y1 = Num(rest);
        name = NextToken(rest);
        if (number == 23) index = Num(rest);
    } else {
        name = NextToken(rest);
        row = Num(rest), col = Num(rest), len = Num(rest);
    }
    // Check boxes and radio buttons take no options; whatever follows their parameters is ignored.
    if (number != 19 && number != 23) {
        do {
            const std::string k = UpperAscii(NextToken(rest));
            if (pointed) {
                StyleOption(k, rest, true, true);
            } else if (number == 20) {
                if (k == "LJ" || k == "RJ" || k == "CJ") st.TextAlign = k == "LJ" ? 0 : k == "RJ" ? 1 : 2;
                else if (k == "ENTRYCOLOR") st.EntryColor = Num(rest);
                else if (k == "TEXTCOLOR") st.TextColor = Num(rest);
                else StyleOption(k, rest, true, false);
            } else if (number == 21 || number == 22) {
                // Words not listed here, such as LINE or PENWIDTH, are passed over for pick lists
                // and leave the style unchanged.
                if (k == "HEIGHT") st.PickHeight = Num(rest);
                else if (k == "TEXTCOLOR") st.TextColor = Num(rest);
                else if (k == "SHADOW" || k == "NOSHADOW" || k == "FILL") StyleOption(k, rest, false, false);
            } else if (number == 25) {
                if (k == "LJ" || k == "RJ" || k == "CJ") st.TextAlign = k == "LJ" ? 0 : k == "RJ" ? 1 : 2;
                else if (k == "TEXTCOLOR") st.TextColor = Num(rest);
            }
        } while (!rest.empty());
    }
    static const int kinds[] = {kButton, kCheck, kEntryBox, kPickList, kPickList, kRadio, kClickMap, kDisplayField};
    // Numbers 21 and 22 share the pick list kind and are told apart later by Type; 23, for
    // example, picks entry 5, kRadio.
    const int kind = kinds[number - 18];
    // A line beyond the limit adds no object, yet its options have already been stored in
    // objectStyle_.
    if (objs_.ObjTypeCount()[static_cast<size_t>(kind)] >= forms::kMaxObjects) return;
    const int i = objs_.AddObject(kind);
    if (i <= 0) return;
    const std::string trimmed = TrimBlanks(name);
    // Pixel-placed kinds sort by their first corner; the cell-placed kinds replace both values
    // below.
    int keyX = x1, keyY = y1;
    // The new object's record in its kind's list, given the line's name.
    const auto named = [&](auto list) -> auto& {
        // list is a span passed by value, so o is still the stored record and not a copy.
        auto& o = list[static_cast<size_t>(i)];
        o.Name = trimmed;
        return o;
    };
    const auto corners = [&](auto& o) { o.Xcoord1 = x1, o.Ycoord1 = y1, o.Xcoord2 = x2, o.Ycoord2 = y2; };
    switch (kind) {
    case kButton: {
        auto& b = objs_.ButtonObj()[static_cast<size_t>(i)];
        // A button has its untrimmed text in Action, which is also what NameOf returns for it.
        b.Action = name;
        corners(b);
        break;
    }
    case kCheck: {
        auto& c = named(objs_.Check());
        c.Xcoord1 = x1, c.Ycoord1 = y1, c.Value = kFalse;
        break;
    }
    case kEntryBox: {
        auto& c = named(objs_.Cursor());
        c.StartRow = row, c.StartCol = col, c.Length = len;
        c.textalign = st.TextAlign;
        c.Border = st.BorderFlag, c.BorderColor = st.BorderColor, c.BorderWidth = st.BorderWidth;
        c.BorderStyle = st.BorderStyle;
        c.FontColor = st.TextColor, c.EntryColor = st.EntryColor, c.Status = 0, c.FillColor = st.FillColor;
        c.Shadow = st.ShadowFlag, c.ShadowColor = st.ShadowColor, c.Sxoffset = st.ShadowX, c.Syoffset = st.ShadowY;
        // Row 3, column 5 gives the key position (32, 32).
        keyX = CellKey(col, 8), keyY = CellKey(row, 16);
        break;
    }
    case kPickList: {
        auto& p = named(objs_.Pick());
        p.Type = number == 22 ? 1 : 0;
        p.StartRow = row, p.StartCol = col, p.Length = len, p.Height = st.PickHeight;
        p.List = {"", ""}, p.Count = 0, p.SelList = {"", ""}, p.SelCount = 0;
        p.FillColor = st.FillColor, p.FontColor = st.TextColor, p.EntryColor = st.EntryColor;
        p.Shadow = st.ShadowFlag, p.ShadowColor = st.ShadowColor, p.Sxoffset = st.ShadowX, p.Syoffset = st.ShadowY;
        keyX = CellKey(col, 8), keyY = CellKey(row, 16);
        break;
    }
    case kRadio: {
        auto& r = named(objs_.Radio());
        r.Xcoord1 = x1, r.Ycoord1 = y1, r.Index = index, r.Value = kFalse;
        break;
    }
    case kClickMap: {
        auto& m = named(objs_.ClickMap());
        corners(m);
        m.BorderFlag = st.BorderFlag, m.BorderColor = st.BorderColor, m.BorderWidth = st.BorderWidth;
        m.BorderStyle = st.BorderStyle, m.FillFlag = st.FillFlag, m.FillColor = st.FillColor;
        m.BlendFlag = st.BlendFlag, m.BlendColor = st.BlendColor, m.ShadowFlag = st.ShadowFlag;
        m.ShadowColor = st.ShadowColor, m.ShadowXoffset = st.ShadowX, m.ShadowYoffset = st.ShadowY;
        break;
    }
    case kDisplayField: {
        auto& d = named(objs_.DisplayField());
        d.StartRow = row, d.StartCol = col, d.Length = len, d.textalign = st.TextAlign, d.FontColor = st.TextColor;
        return;  // display fields are not listed
    }
    default: return;
    }
    // Later inserts work out this object's place again from its record through KeyPosition, so the
    // record must be filled in and keyX and keyY must agree with that calculation.
    objs_.SortPXObj(i, kind, keyX, keyY);
    if (kind == kCheck) DrawCheckBox(x1, y1);
}

// Draws an unchecked box of 12 by 12 form units into the background image, scaled by FontScale.
// Without an image nothing is drawn. The size matches the area InlineObjects::Hit tests for a
// check box.
void InlineScript::DrawCheckBox(int x, int y)
{
    QImage* b = canvas_.Back;
    if (!b || b->isNull()) return;
    const double s = canvas_.FontScale;
    // The line width follows the scale but never drops below one pixel, so small scales still show
    // the edges.
    const int w = std::max(1, InlineNearest(s));
    const auto N = [](double v) { return InlineNearest(v); };
    // Both edges are scaled from form units and then rounded: x 10 at scale 1.5 gives L 15 and R
    // 33.
    const int L = N(x * s), T = N(y * s), R = N((x + 12) * s), B = N((y + 12) * s);
    // A white square, right and bottom edges excluded as the rectangle draws it.
    FillRect(L, T, R - 1, B - 1, 0xFFFFFF);
    // Lines run up to, not including, their end point.
    const auto hline = [&](int x0, int x1, int y0, int c) { FillRect(x0, y0, x1 - 1, y0 + w - 1, c); };
    const auto vline = [&](int x0, int y0, int y1, int c) { FillRect(x0, y0, x0 + w - 1, y1 - 1, c); };
    // At scale 1 with x and y 10, the black lines start at 11 and end at 19, one pixel inside the
    // grey ones. The light grey pair lies at 20, which leaves the outermost right and bottom
    // pixels at 21 white.
    hline(L + w, R - 2 * w, T + w, 0x000000);
    vline(L + w, T + w, B - 2 * w, 0x000000);
    hline(L, R, T, 0x808080);
    vline(L, T, B, 0x808080);
    hline(L + w, R - 2 * w, B - 2 * w, 0xC0C0C0);
    vline(R - 2 * w, T + w, B - 2 * w, 0xC0C0C0);
}

} // namespace mv
