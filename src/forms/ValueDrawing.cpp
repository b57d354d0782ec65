// The objects' values on the data layer: check marks, radio dots, the texts
// of entry boxes and display fields and the selected items of pick lists.
// Each redraw copies its area up to the cursor layer; the redraw engine
// brings that to the window. None of it lets events run.

#include "forms/DrawingBar.h"
#include "forms/FormScript.h"
#include "forms/FormsModel.h"
#include "forms/ScriptText.h"

#include <QFontMetrics>

#include <algorithm>

namespace mv::forms {

namespace {

// Strips spaces only; a string of nothing but spaces becomes empty, which ends the wrapping loop
// in LayOutText.
std::string TrimLeft(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

// A line aligned in a field of `length` cells: right-aligned lines are
// trimmed and moved to the field's end, centred ones to its middle.
FormScript::TextLine Aligned(const std::string& line, int align, int length)
{
    // A negative length counts as 0, since the cast would otherwise turn it into a huge field.
    const std::size_t L = static_cast<std::size_t>(std::max(0, length));
    FormScript::TextLine out;
    if (align == 1) {
        out.Text = TrimBlanks(line);
        // The size test keeps the unsigned subtraction from wrapping round; a line as long as the
        // field or longer gets no indent.
        if (out.Text.size() < L) out.Indent = L - out.Text.size();
        return out;
    }
    out.Text = TrimRightBlanks(line);
    // An odd remainder leaves the smaller half on the left: "abc" centred in 8 cells gets an
    // indent of (8 - 3) / 2 = 2. With an align value other than 1 or 2 the line stays at the left.
    if (align == 2 && out.Text.size() < L) out.Indent = (L - out.Text.size()) / 2;
    return out;
}

// A line as it was cut, without alignment.
FormScript::TextLine AsCut(std::string line)
{
    return {0, std::move(line)};
}

} // namespace

// Wraps a text into at most `lines` lines of `length` characters. Line feeds are dropped first,
// carriage returns end paragraphs, and each paragraph is then broken at blanks where possible.
// What does not fit in the last line is left out. Empty text or a size below 1 gives no lines.
std::vector<FormScript::TextLine> FormScript::LayOutText(const std::string& raw, int lines, int length, int align)
{
    std::vector<TextLine> out;
    if (raw.empty() || lines < 1 || length < 1) return out;
    std::string text;
    text.reserve(raw.size());
    for (char c : raw)
        if (c != '\n') text.push_back(c);
    const std::size_t L = static_cast<std::size_t>(length);
    const std::size_t maxLines = static_cast<std::size_t>(lines);
    std::size_t pos = 0;
    while (pos < text.size() && out.size() < maxLines) {
        const std::size_t cr = text.find('\r', pos);
        const std::size_t end = cr == std::string::npos ? text.size() : cr + 1;
        std::string para = text.substr(pos, end - pos);
        pos = end;
        // An empty paragraph still takes a line, so that what follows keeps its height: "a\r\rb"
        // gives three lines. A return at the very end adds none: "a\r" gives one.
        if (para == "\r") {
            out.emplace_back();
            continue;
        }
        // The return must not count towards the width, or a paragraph that just fits would be
        // broken.
        if (!para.empty() && para.back() == '\r') para.pop_back();
        std::string rest = para;
        while (!rest.empty() && out.size() < maxLines) {
            if (rest.size() <= L) {
                out.push_back(Aligned(rest, align, length));
                break;
            }
            // The field's last cell holds a blank, so the break falls between words: with a length
            // of 5, "abcd efg" gives "abcd " and leaves "efg".
            if (rest[L - 1] == ' ') {
                out.push_back(Aligned(rest.substr(0, L), align, length));
                rest = TrimLeft(rest.substr(L));
            } else if (rest[L] == ' ') {
                // The word ends exactly at the field's edge. The blank after it is skipped with L
                // + 1: with a length of 5, "abcde fg" gives "abcde" and leaves "fg".
                out.push_back(AsCut(rest.substr(0, L)));
                rest = TrimLeft(rest.substr(L + 1));
            } else {
                // The cut would split a word, so the last blank before it is sought. Cells L - 1
                // and L are known not to be blank, hence the start at L - 2; the test for L >= 2
                // keeps that from wrapping round. With a length of 5, "ab cdefg" breaks after "ab
                // ".
                const std::size_t blank = L >= 2 ? rest.find_last_of(' ', L - 2) : std::string::npos;
                if (blank != std::string::npos) {
                    out.push_back(Aligned(rest.substr(0, blank + 1), align, length));
                    // Starting at the blank itself, the trim removes at least that one character,
                    // so the loop moves on even when the blank is the first character.
                    rest = TrimLeft(rest.substr(blank));
                } else {
                    // A word longer than the field is cut hard: with a length of 5, "abcdefgh"
                    // gives "abcde" and "fgh".
                    out.push_back(AsCut(rest.substr(0, L)));
                    rest = rest.substr(L);
                }
            }
        }
    }
    return out;
}

void FormScript::DrawTextValueA(const std::string& text, int lines, int length, int align, Colour colour,
                                std::int64_t x, std::int64_t y)
{
    const std::vector<TextLine> laid = LayOutText(text, lines, length, align);
    if (laid.empty() || !layers_.data.Exists()) return;
    // The blanks of the alignment move the text by their width.
    const std::int64_t blank = QFontMetrics(layers_.data.font, &layers_.data.image).horizontalAdvance(QLatin1Char(' '));
    for (std::size_t n = 0; n < laid.size(); ++n) {
        const TextLine& line = laid[n];
        // An empty line draws nothing, but n still counts it, so the lines below keep their
        // places.
        if (line.Text.empty()) continue;
        // A text moved off the layer's right edge is not drawn. (The indent
        // is at most a field's length, so the sum stays in range.)
        const std::int64_t left = x + static_cast<std::int64_t>(line.Indent) * blank;
        if (left >= layers_.data.image.width()) continue;
        layers_.DrawTextOnBitmap("data", line.Text, left, y + std::int64_t(n) * charHeight_, colour);
    }
}

// Draws onto the data layer only, without clearing the old items or copying up; DrawNewData does
// both around this call.
void FormScript::DrawPicklistValue(int ObjIndex)
{
    if (!model_ || ObjIndex <= 0) return;
    const PickRecord* r = model_->PickAt(ObjIndex);
    if (!r) return;
    const FieldMetrics m = FieldMetricsOf(sizeIndex_);
    const PixelRect v = PickValueRect(*r, m);
    // Without the lower bound of 0, a negative Length would become a huge size and the items would
    // not be cut.
    const std::size_t cut = static_cast<std::size_t>(std::max(0, r->Length));
    const int shown = r->Type == 0 ? std::min(r->SelCount, 1) : std::min(r->SelCount, r->Height);
    // SelList is read from entry 1. The test against its size guards against a SelCount larger
    // than the list; type 0 shows one item at most, other types up to Height.
    for (int i = 1; i <= shown && i < static_cast<int>(r->SelList.size()); ++i) {
        const std::string item = r->SelList[static_cast<std::size_t>(i)].substr(
            0, std::min(cut, r->SelList[static_cast<std::size_t>(i)].size()));
        if (!item.empty())
            layers_.DrawTextOnBitmap("data", item, v.X, v.Y + std::int64_t(i - 1) * charHeight_, r->FontColor);
    }
}

// Erases first, then draws the mark if the value is set, so one call serves both checking and
// unchecking. At scale 1 a box at 10 is cleared from 12 to 20 and marked from 13 to 19.
void FormScript::DrawCheckValue(int ObjIndex)
{
    if (!model_) return;
    const DrawingBar bar(platform_);
    const CheckRecord* r = model_->CheckAt(ObjIndex);
    DrawingLayer& data = layers_.data;
    if (!r || !data.Exists()) return;
    const double s = scaleFactor_;
    const std::int64_t x0 = RoundedPixel((r->Xcoord1 + 2.0) * s), y0 = RoundedPixel((r->Ycoord1 + 2.0) * s);
    const std::int64_t clear = RoundedPixel(8.0 * s);
    SelectSolid(data, 0xFFFFFF);
    DrawRectangle(data.image, x0, y0, x0 + clear, y0 + clear, 0xFFFFFF, PenSolid, 1, 0xFFFFFF);
    CopyArea(layers_.cursor.image, data.image, x0, y0, clear, clear);
    // The cleared area has already been copied up, so an unset box is finished here.
    if (r->Value == kFalse) return;
    const std::int64_t x1 = RoundedPixel((r->Xcoord1 + 3.0) * s), y1 = RoundedPixel((r->Ycoord1 + 3.0) * s);
    const std::int64_t mark = RoundedPixel(6.0 * s);
    SelectSolid(data, 0);
    DrawRectangle(data.image, x1, y1, x1 + mark, y1 + mark, 0, PenSolid, 1, 0);
    CopyArea(layers_.cursor.image, data.image, x1, y1, mark, mark);
}

// The same ellipse is filled black for a set button and white for an unset one, so drawing an
// unset button wipes its dot. With copyUp false only the data layer changes, and the cursor layer
// keeps its old picture.
void FormScript::DrawRadioValue(int ObjIndex, bool copyUp)
{
    if (!model_ || model_->ObjTypeCount()[kRadio] == 0) return;
    const DrawingBar bar(platform_);
    const RadioRecord* r = model_->RadioAt(ObjIndex);
    DrawingLayer& data = layers_.data;
    if (!r || !data.Exists()) return;
    const double s = scaleFactor_;
    const Colour c = r->Value != kFalse ? 0 : 0xFFFFFF;
    SelectSolid(data, c);
    const std::int64_t x1 = RoundedPixel((r->Xcoord1 + 3.0) * s), y1 = RoundedPixel((r->Ycoord1 + 3.0) * s);
    const std::int64_t x2 = RoundedPixel((r->Xcoord1 + 9.0) * s), y2 = RoundedPixel((r->Ycoord1 + 9.0) * s);
    FillEllipse(data.image, x1, y1, x2, y2, c);
    if (!copyUp) return;
    const std::int64_t side = RoundedPixel(9.0 * s);
    CopyArea(layers_.cursor.image, data.image, x1, y1, side, side);
}

// Redraws one object from its record, so the record must hold the new value before the call. An
// index without a record, or a type not listed here, draws nothing.
void FormScript::DrawNewData(int ObjType, int ObjIndex, int lostIndex)
{
    if (!model_) return;
    const DrawingBar bar(platform_);
    FormsModel& m = *model_;
    const FieldMetrics fm = FieldMetricsOf(sizeIndex_);
    auto textValue = [&](const PixelRect& v, const auto& draw) {
        // The background goes in first, because text is drawn over what is there and the old value
        // would show through.
        CopyArea(layers_.data.image, layers_.background.image, v.X, v.Y, v.W, v.H);
        draw(v);
        CopyArea(layers_.cursor.image, layers_.data.image, v.X, v.Y, v.W, v.H);
    };
    // An entry box's or a display field's text, its first MaxChars bytes.
    auto recordText = [&](const auto& rec, const PixelRect& place) {
        // The cut comes before the layout, so line feeds that LayOutText drops still count towards
        // MaxChars.
        const std::string shown =
            rec.Text.substr(0, std::min(rec.Text.size(), static_cast<std::size_t>(std::max(0, rec.MaxChars))));
        textValue(place, [&](const PixelRect& v) {
            DrawTextValueA(shown, rec.DisplayLines, rec.Length, rec.textalign, rec.FontColor, v.X, v.Y);
        });
    };
    switch (ObjType) {
    case kCheck:
        DrawCheckValue(ObjIndex);
        break;
    case kEntryBox:
        if (const CursorRecord* r = m.CursorAt(ObjIndex)) recordText(*r, EntryValueRect(*r, fm));
        break;
    case kDisplayField:
        if (const DisplayFieldRecord* r = m.DisplayFieldAt(ObjIndex)) recordText(*r, DisplayValueRect(*r, fm));
        break;
    case kPickList:
        if (const PickRecord* r = m.PickAt(ObjIndex)) {
            // The rectangle is not passed on: DrawPicklistValue works out the same one from the
            // same record and size step.
            textValue(PickValueRect(*r, fm), [&](const PixelRect&) { DrawPicklistValue(ObjIndex); });
        }
        break;
    case kRadio:
        DrawRadioValue(ObjIndex);
        // The button that lost the selection is redrawn too; its dot goes only if its record is
        // already unset.
        if (lostIndex > 0) DrawRadioValue(lostIndex);
        break;
    default:
        break;
    }
}

// Draws the values back after the layers were made anew. Empty entry boxes, lists without a
// selection and unset checks and radios are skipped, not cleared, so old marks of theirs would
// stay.
void FormScript::DisplayObjValues()
{
    if (!model_) return;
    const DrawingBar bar(platform_);
    FormsModel& m = *model_;
    // Display fields are not in the object list: a form of display fields
    // alone still gets their texts back.
    auto count = [&m](int kind, std::size_t size) {
        // Records start at 1, so the last usable index is the size less one; an empty list gives
        // -1 and its loop does not run.
        return std::min(m.ObjTypeCount()[static_cast<std::size_t>(kind)], static_cast<int>(size) - 1);
    };
    for (int i = 1; i <= count(kEntryBox, m.Cursor().size()); ++i)
        if (const CursorRecord* r = m.CursorAt(i); r && !r->Text.empty()) DrawNewData(kEntryBox, i);
    for (int i = 1; i <= count(kDisplayField, m.DisplayField().size()); ++i)
        if (m.DisplayFieldAt(i)) DrawNewData(kDisplayField, i);
    for (int i = 1; i <= count(kPickList, m.Pick().size()); ++i)
        if (const PickRecord* r = m.PickAt(i); r && r->SelCount > 0) DrawNewData(kPickList, i);
    for (int i = 1; i <= count(kCheck, m.Check().size()); ++i)
        if (const CheckRecord* r = m.CheckAt(i); r && r->Value != kFalse) DrawNewData(kCheck, i);
    for (int i = 1; i <= count(kRadio, m.Radio().size()); ++i)
        if (const RadioRecord* r = m.RadioAt(i); r && r->Value != kFalse) DrawNewData(kRadio, i);
}

} // namespace mv::forms
