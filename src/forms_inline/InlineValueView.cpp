// The values of a form drawn in the terminal window on their way between
// the overlay controls, the records, the terminal's text and its picture;
// the focus moves and the scroll that keeps the focus in view.

#include "forms_inline/FormsInline.h"

#include "forms_inline/InlineFocus.h"
#include "forms_inline/InlineObjects.h"
#include "forms_inline/InlineOverlay.h"
#include "forms_inline/InlineValues.h"
#include "forms/ScriptText.h"
#include "display/Rendering.h"
#include "display/DisplayMemory.h"
#include "keyboard/FunctionKeys.h"

#include <QPainter>

#include <algorithm>

namespace mv {

using namespace forms;
using inline_values::FieldRun;
using inline_values::PickRun;

namespace {

// Carries form values between the overlay controls, the object records, the terminal text and the
// back picture, and scrolls the view to the focused object. SaveObject moves an open control's
// value into its record and the text. Around a rebuild, SaveObjValues must run first and
// DisplayObjValues afterwards; saved_ and savedFocusObj_ hold the values and the focus in between.
// Check boxes and radio buttons have no control here: their records change directly and DrawMark
// paints them into the picture. Record tables count from 1, and At gives null for an index outside
// the count or the table.
template <typename T>
T* At(std::span<T> v, int count, int i)
{
    if (i < 1 || i > count || i >= static_cast<int>(v.size())) return nullptr;
    return &v[i];
}

// Whole text rows that are enough to cover margin pixels, sometimes one more than needed: at a
// cell height of 16, 5 pixels give 0 + 1 = 1 row, 13 give 1 + 1 = 2 and 16 give exactly 1.
int Rows(int margin, int cellHeight)
{
    const int rows = Rendering::RoundHalfEven(static_cast<double>(margin) / cellHeight);
    return rows + (margin % cellHeight != 0 ? 1 : 0);
}

} // namespace

// Never returns a null overlay: without one set, a RecordingOverlay is made on first use. The
// reference is valid only until SetOverlay replaces the object.
InlineOverlay& FormsInline::Overlay()
{
    if (!overlay_) overlay_ = std::make_unique<RecordingOverlay>();
    return *overlay_;
}

// Takes ownership and destroys the overlay held before. After a null pointer the next call of
// Overlay makes a RecordingOverlay again.
void FormsInline::SetOverlay(std::unique_ptr<InlineOverlay> overlay)
{
    overlay_ = std::move(overlay);
}

// ---- Text into the terminal -----------------------------------------------

void FormsInline::WriteFieldText(int row, int col, const std::string& text)
{
    if (row < 0 || text.empty()) return;
    DisplayMemory& m = *links_.mem;
    // UpdateTextBuf is given no position, so column and row have to be set before it. The
    // terminal's cursor position is changed by this.
    m.SetCurCol(std::max(0, col));
    m.SetPendingCurRow(row, row > m.LastRow());
    m.UpdateTextBuf(text);
}

// ---- One object's value -----------------------------------------------------

void FormsInline::SaveObject(int ObjectIndex)
{
    InlineObjects& o = *objects_;
    if (ObjectIndex < 1 || ObjectIndex > InlineObjects::kMaxListed) return;
    const ObjectListEntry e = o.ObjectList()[ObjectIndex];
    InlineOverlay& ov = Overlay();
    if (e.ObjType == kEntryBox) {
        CursorRecord* c = At(o.Cursor(), o.ObjTypeCount()[kEntryBox], e.ObjIndex);
        if (!c) return;
        // There is one entry control for each of the three alignments; the clamp keeps an odd
        // value in the record from asking for a fourth.
        const int a = std::clamp(c->textalign, 0, 2);
        std::string t = ov.EntryText(a);
        // For a text of blanks only, find_last_not_of gives npos, and npos + 1 is 0, so the whole
        // text is erased.
        t.erase(t.find_last_not_of(' ') + 1);
        c->Text = t;
        WriteFieldText(c->StartRow, c->StartCol, FieldRun(c->Text, c->Length, c->textalign));
        ov.FocusTerminal();
        ov.SetEntryText(a, "");
    } else if (e.ObjType == kPickList) {
        PickRecord* p = At(o.Pick(), o.ObjTypeCount()[kPickList], e.ObjIndex);
        if (!p) return;
        if (p->Type != 0) {
            // All rows of the list are blanked first, since the new selection may be shorter than
            // the one shown before.
            for (int i = 0; i < p->Height; ++i)
                WriteFieldText(p->StartRow + i, p->StartCol, std::string(static_cast<size_t>(std::max(0, p->Length)), ' '));
            const std::vector<std::string> sel = ov.ListSelection();
            p->SelList.clear();
            for (const std::string& s : sel) p->SelList.push_back(TrimBlanks(s));
            p->SelCount = static_cast<int>(sel.size());
            // An empty entry follows the chosen ones, and there are at least two entries: three
            // chosen give 4 entries, none gives 2. SelCount counts only the chosen ones.
            p->SelList.emplace_back();
            if (p->SelList.size() < 2) p->SelList.emplace_back();
            for (int j = 0; j < std::min(p->SelCount, p->Height); ++j)
                WriteFieldText(p->StartRow + j, p->StartCol, p->SelList[j]);
        } else {
            const std::string t = ov.PickText();
            // Makes sure that entry 0 exists before it is written.
            if (p->SelList.empty()) p->SelList.assign(2, "");
            p->SelList[0] = t.empty() ? std::string() : TrimBlanks(t);
            p->SelCount = t.empty() ? 0 : 1;
            WriteFieldText(p->StartRow, p->StartCol, PickRun(p->SelList[0], p->Length));
        }
        ov.FocusTerminal();
    }
}

// ---- Values kept across a rebuild -------------------------------------------

void FormsInline::SaveObjValues()
{
    InlineObjects& o = *objects_;
    savedFocusObj_ = 0;
    saved_.ClearFlags();
    const int cur = o.CurFocusObj();
    if (cur >= 1 && cur <= o.ObjectCount()) {
        const ObjectListEntry& e = o.ObjectList()[cur];
        InlineOverlay& ov = Overlay();
        bool open = false;
        // Only an overlay that is showing holds a value newer than its record.
        if (e.ObjType == kPickList) open = ov.PickShown() || ov.ListShown();
        else if (e.ObjType == kEntryBox)
            if (const CursorRecord* c = At(o.Cursor(), o.ObjTypeCount()[kEntryBox], e.ObjIndex))
                open = ov.EntryShown(std::clamp(c->textalign, 0, 2));
        if (open) {
            savedFocusObj_ = cur;
            // Has to come before saved_.Save, so that what was just typed is in the record when
            // the records are saved.
            SaveObject(cur);
        }
    }
    saved_.Save(o);
}

void FormsInline::RestoreObjValues()
{
    saved_.Restore(*objects_);
}

void FormsInline::DisplayObjValues()
{
    InlineObjects& o = *objects_;
    // Noted before the restore, because the focus is decided by it at the end.
    const bool restored = saved_.Any();
    if (restored) RestoreObjValues();
    const int top = links_.mem->TopRow();
    const int last = top + links_.render->ScreenRows() - 1;
    const auto shown = [&](int row) { return row >= top && row <= last; };
    // The table is indexed directly here, so its size is tested along with the count. The loops
    // over check boxes and radio buttons below leave that to At.
    for (int i = 1; i <= o.ObjTypeCount()[kEntryBox] && i < static_cast<int>(o.Cursor().size()); ++i) {
        const CursorRecord& c = o.Cursor()[i];
        if (shown(c.StartRow)) WriteFieldText(c.StartRow, c.StartCol, FieldRun(c.Text, c.Length, c.textalign));
    }
    for (int i = 1; i <= o.ObjTypeCount()[kDisplayField] && i < static_cast<int>(o.DisplayField().size()); ++i) {
        const DisplayFieldRecord& d = o.DisplayField()[i];
        if (shown(d.StartRow)) WriteFieldText(d.StartRow, d.StartCol, FieldRun(d.Text, d.Length, d.textalign));
    }
    for (int i = 1; i <= o.ObjTypeCount()[kPickList] && i < static_cast<int>(o.Pick().size()); ++i) {
        const PickRecord& p = o.Pick()[i];
        const std::string blanks(static_cast<size_t>(std::max(0, p.Length)), ' ');
        if (p.Type != 0) {
            // A list is written only when all its rows are in view; one that is partly outside is
            // skipped whole.
            if (p.StartRow < top || p.StartRow + p.Height - 1 > last) continue;
            for (int r = 0; r < p.Height; ++r) WriteFieldText(p.StartRow + r, p.StartCol, blanks);
            for (int j = 0; j < std::min(p.SelCount, p.Height) && j < static_cast<int>(p.SelList.size()); ++j)
                WriteFieldText(p.StartRow + j, p.StartCol, p.SelList[j]);
        } else if (shown(p.StartRow)) {
            const bool none = p.SelCount < 1 || p.SelList.empty();
            WriteFieldText(p.StartRow, p.StartCol, none ? blanks : PickRun(p.SelList[0], p.Length));
        }
    }
    for (int i = 1; i <= o.ObjTypeCount()[kCheck]; ++i) DrawCheckValue(i);
    for (int i = 1; i <= o.ObjTypeCount()[kRadio]; ++i) DrawRadioValue(i);
    // The entry box or pick list whose overlay was open keeps the focus.
    if (restored && savedFocusObj_ >= 1 && savedFocusObj_ <= o.ObjectCount()) {
        o.FocusUnmarked(savedFocusObj_);
    }
    // Cleared so that a later display does not move the focus back to this object.
    savedFocusObj_ = 0;
}

// ---- Marks of check boxes and radio buttons ---------------------------------

void FormsInline::DrawMark(int x, int y, bool round, bool on)
{
    const Rendering& r = *links_.render;
    links_.render->EnsureBackPicture();
    if (links_.render->BackDC().isNull()) return;
    const double s = r.FontScale();
    const auto sc = [s](int v) { return s == 1.0 ? v : Rendering::RoundHalfEven(v * s); };
    // The corners of a QRect made from two points both belong to it, hence the - 1: at scale 1 and
    // x = 100, box(2, 10) covers 102 to 109, which is 8 pixels.
    const auto box = [&](int a, int b) { return QRect(QPoint(sc(x + a), sc(y + a)), QPoint(sc(x + b) - 1, sc(y + b) - 1)); };
    {
        // The inner block ends the painter before the rows are marked for painting from the
        // picture.
        QPainter p(&links_.render->FormsBackPicture());
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        const QColor white(255, 255, 255), black(0, 0, 0);
        if (round) {
            // The white area is painted for both states and so wipes out an earlier black mark.
            p.setBrush(white);
            p.drawEllipse(box(1, 10));
            if (on) {
                p.setBrush(black);
                p.drawEllipse(box(3, 9));
            }
        } else {
            p.fillRect(box(2, 10), white);
            if (on) p.fillRect(box(3, 9), black);
        }
    }
    // The mark's square shows where the window shows that part of the picture.
    const int bx = sc(x + 2), by = sc(y + 2);
    const int formTop = (inTerminalFormsMode_ && inTerminalFormLayout_ != 0) ? links_.mem->TopRow() * r.CellHeight() : 0;
    // When the 8 pixel square is not wholly in view, the picture has been changed but no repaint
    // is asked for.
    if (by < formTop || by + 8 > formTop + r.CellHeight() * r.ScreenRows() || bx < 0 ||
        bx + 8 > r.CellWidth() * r.VisibleCols())
        return;
    // The lines under the square are painted again from the picture.
    const int col = bx / std::max(1, r.CellWidth()) + r.LeftCol();
    for (int line = (by - formTop) / std::max(1, r.CellHeight()); line <= (by + 7 - formTop) / std::max(1, r.CellHeight()); ++line)
        links_.mem->LowerRowChanged(line, std::max(0, col));
    links_.render->RequestRepaint();
}

void FormsInline::DrawCheckValue(int Index)
{
    InlineObjects& o = *objects_;
    if (const CheckRecord* c = At(o.Check(), o.ObjTypeCount()[kCheck], Index))
        DrawMark(c->Xcoord1, c->Ycoord1, false, c->Value != kFalse);
}

void FormsInline::DrawRadioValue(int Index)
{
    InlineObjects& o = *objects_;
    if (const RadioRecord* c = At(o.Radio(), o.ObjTypeCount()[kRadio], Index))
        DrawMark(c->Xcoord1, c->Ycoord1, true, c->Value != kFalse);
}

void FormsInline::ChangeCheckValue(int Index)
{
    InlineObjects& o = *objects_;
    CheckRecord* c = At(o.Check(), o.ObjTypeCount()[kCheck], Index);
    if (!c) return;
    // Any value other than kFalse counts as on, so it turns to kFalse.
    c->Value = c->Value != kFalse ? kFalse : kTrue;
    DrawCheckValue(Index);
    // The object sent is the one in focus, not the one at Index, so the focus must be on the
    // changed object by now.
    if (o.CellMode() == 1) XmitOneValue(o.CurFocusObj());
}

// Buttons with the same name, ignoring case, form a group. The chosen one is set and the others
// cleared, and each is drawn again so that the old mark disappears. Choosing a button that is
// already on leaves it on.
void FormsInline::ChangeRadioValue(int Index)
{
    InlineObjects& o = *objects_;
    const int n = o.ObjTypeCount()[kRadio];
    const RadioRecord* chosen = At(o.Radio(), n, Index);
    if (!chosen) return;
    const std::string group = LowerAscii(chosen->Name);
    for (int i = 1; i <= n && i < static_cast<int>(o.Radio().size()); ++i) {
        if (LowerAscii(o.Radio()[i].Name) != group) continue;
        o.Radio()[i].Value = i == Index ? kTrue : kFalse;
        DrawRadioValue(i);
    }
    if (o.CellMode() == 1) XmitOneValue(o.CurFocusObj());
}

// ---- Focus ------------------------------------------------------------------

void FormsInline::MoveCurFocus(const std::string& word)
{
    inline_focus::MoveCurFocus(*objects_, word);
}

void FormsInline::MoveDisplayForObject()
{
    InlineObjects& o = *objects_;
    DisplayMemory& m = *links_.mem;
    const Rendering& r = *links_.render;
    const int ch = std::max(1, r.CellHeight());
    const int rows = r.ScreenRows();
    // The highest top row that still fills the window: with last row 99 and 24 rows it is 76. A
    // short text gives 0.
    const auto lastTop = [&] { return std::max(0, m.LastRow() - rows + 1); };
    // Both cursor helpers read TopRow, so SetTopRow has to be called before them.
    const auto cursorToTop = [&] {
        m.SetCurRow(0);
        m.SetPendingCurRow(m.TopRow(), m.TopRow() > m.LastRow());
    };
    const auto cursorToRow = [&](int row) {
        m.SetCurRow(std::max(0, row - m.TopRow()));
        m.SetPendingCurRow(row, row > m.LastRow());
    };
    const int cur = o.CurFocusObj();
    if (r.TermVScroll().Enabled && cur >= 1 && cur <= o.ObjectCount()) {
        const ObjectListEntry e = o.ObjectList()[cur];
        // An unknown kind gets a count of 0, which makes At return null instead of reading outside
        // the counts.
        const int n = (e.ObjType >= 1 && e.ObjType <= kObjKinds) ? o.ObjTypeCount()[e.ObjType] : 0;
        int y1 = 0, y2 = 0;
        bool placed = false;
        if (e.ObjType == kButton) {
            if (const auto* b = At(o.ButtonObj(), n, e.ObjIndex)) y1 = b->Ycoord1, y2 = b->Ycoord2, placed = true;
        } else if (e.ObjType == kCheck) {
            if (const auto* c = At(o.Check(), n, e.ObjIndex)) y1 = c->Ycoord1, y2 = c->Ycoord1 + 12, placed = true;
        } else if (e.ObjType == kRadio) {
            if (const auto* c = At(o.Radio(), n, e.ObjIndex)) y1 = c->Ycoord1, y2 = c->Ycoord1 + 12, placed = true;
        }
        if (placed) {
            const int top = Rendering::RoundHalfEven(y1 * r.FontScale());
            const int bottom = Rendering::RoundHalfEven(y2 * r.FontScale());
            if (top < m.TopRow() * ch) {
                // Rounds to a row at or above the object's upper edge: at 16 pixels a row, 100
                // gives 6 - 1 = 5 and 110 gives 7 - 1 = 6.
                const int t = Rendering::RoundHalfEven(static_cast<double>(top) / ch) - (top % ch != 0 ? 1 : 0);
                m.SetTopRow(std::max(0, t));
                cursorToTop();
            } else if (bottom > (m.TopRow() + rows) * ch) {
                const int t = Rendering::RoundHalfEven(static_cast<double>(bottom) / ch) - rows;
                m.SetTopRow(std::min(std::max(0, t), lastTop()));
                cursorToTop();
            }
        } else if (e.ObjType == kEntryBox || e.ObjType == kPickList) {
            int startRow = 0, last = 0, border = 0, sy = 0;
            bool multi = false;
            if (e.ObjType == kEntryBox) {
                const auto* c = At(o.Cursor(), n, e.ObjIndex);
                // Without a record nothing is scrolled, but the bar and the window are still
                // brought up to date.
                if (!c) goto repaint;
                startRow = last = c->StartRow;
                border = Rendering::RoundHalfEven(c->BorderWidth / 2.0);
                sy = c->Syoffset;
            } else {
                const auto* p = At(o.Pick(), n, e.ObjIndex);
                if (!p) goto repaint;
                startRow = p->StartRow;
                multi = p->Type != 0;
                // For a list this is the row just below it: 5 rows from row 10 fill 10 to 14, and
                // last is 15.
                last = multi ? p->StartRow + p->Height : p->StartRow;
                sy = p->Syoffset;
            }
            const int third = Rendering::RoundHalfEven(ch / 3.0);
            // Syoffset widens only the side it points to. With a cell height of 16, a border of 2
            // and an offset of 6, above is Rows(7) = 1 and below is Rows(13) = 2.
            const int above = Rows(border + third + (sy < 0 ? -sy : 0), ch);
            const int below = Rows(border + third + (sy > 0 ? sy : 0), ch);
            if (startRow - above < m.TopRow()) {
                m.SetTopRow(std::max(0, startRow - above));
                cursorToTop();
            } else if (last + below > m.TopRow() + rows - 1) {
                // Puts the row last + below at the bottom: for 40 + 1 and 24 rows t is 18, and the
                // view shows rows 18 to 41.
                int t = std::max(0, last + below - rows + 1);
                const ControlRect& key0 = r.ControlButton()[0];
                if (e.ObjType == kPickList && links_.fkeys->FuncKeysVisible() && key0.Top < rows * ch) {
                    const int visible = Rendering::RoundHalfEven(static_cast<double>(key0.Top) / ch) -
                                        (key0.Top % ch != 0 ? 1 : 0);
                    // Function keys over the lower part of the window hide rows. With the first
                    // key at pixel 330 and 16 pixel cells, 20 rows stay visible; rows 18 to 40
                    // need 23, so t grows by 3 to 21.
                    if (last - t + 1 > visible) t += (last - t + 1) - visible;
                }
                m.SetTopRow(std::min(t, lastTop()));
                cursorToRow(startRow);
            }
        }
    }
// Reached on every call, also when the scroll bar is disabled or the object was already in view.
repaint:
    // The bar follows the view as far as its range goes; its mirror keeps its value.
    if (!links_.render->ChangeVScrollValue(std::min(m.TopRow(), r.TermVScroll().Max), true, true)) links_.render->SetVScrollValue(m.TopRow());
    links_.render->RequestFullRepaint();
    links_.render->CarryOutRepaint();
}

} // namespace mv
