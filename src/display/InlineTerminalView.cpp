/*
 * Connects forms drawn in the terminal window to the renderer and display memory through two
 * adapters. TerminalViewValues passes colours, origin and sizes on to the renderer and lays the
 * window out for wallpaper or for a form. FormsPaint works around a paint: PreparePaint compares
 * the focus and mouse objects with the last ones and sets two flags, and CompletePaint uses those
 * flags to draw the marks, place an overlay control and move the keyboard. Both work on the linked
 * objects by reference, so what one changes, such as the text origin or the visible rows, the
 * other sees in its next calculation.
 */
#include "display/InlineTerminalView.h"

#include "display/InlineFormsPaint.h"
#include "forms_inline/InlineObjects.h"
#include "forms_inline/InlineOverlay.h"
#include "forms_inline/InlineScript.h"
#include "display/DisplayMemory.h"
#include "display/DisplayNeeds.h"
#include "display/Rendering.h"
#include "forms_inline/FormsInline.h"
#include "keyboard/FunctionKeys.h"
#include "settings/Settings.h"
#include "shell/Shell.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace mv {

// /TERM and /TEXTFONTCOLOR on the terminal window's rendering values.
namespace {

// Apart from the two layouts, the methods here do little more than hand a value on. The layouts
// change several objects in a fixed order and end up in SetScreenRows for the row count.
class TerminalViewValues : public InlineTerminal {
public:
    explicit TerminalViewValues(const InlineViewLinks& links) : app_(links) {}
    void SetTextColor(int c) override { app_.render.SetTermTextColor(c); }
    void SetHalfBrightColor(int c) override { app_.render.SetHalfBrightColor(c); }
    void SetBackColor(int c) override { app_.render.SetTermBackColor(c); }
    void SetCurTextColor(int c) override { app_.render.SetCurTextColor(c); }
    // The display is never wider than its memory rows (200 columns).
    void SetVisibleCols(int n) override { app_.render.SetVisibleCols(std::clamp(n, 1, 200)); }
    void SetTextOrigin(int x, int y) override
    {
        app_.render.SetTextOrigin(x, y);
    }
    int TextOriginX() const override { return app_.render.TextOriginX(); }
    int TextOriginY() const override { return app_.render.TextOriginY(); }
    void SetCursorStyle(int style) override { app_.settings.SetDrawnCursorShape(style); }

    bool ModeOn() const override { return app_.form.InTerminalFormsMode(); }

    void ShowBackPicture() override
    {
        Rendering& r = app_.render;
        r.copybacktosource(r.BrushColor());
        r.RequestFullRepaint();
    }

    // A rowsOverride of 0 means that the row count is worked out from the window's height; another
    // value is taken as the count, within the limits of SetScreenRows.
    void LayOutWallpaper(int rowsOverride) override
    {
        Rendering& r = app_.render;
        app_.systemMenu.AdjustSystemMenu(1);
        r.SetScrollBarsEnabled(true);
        int rows = rowsOverride;
        if (rows == 0) {
            // A cell height of 0 would divide by zero, hence the minimum of 1. With height 500,
            // origin 20 and cell 16 the sum is (480 - 12.8) / 16 = 29.2, so 29 rows, although 30
            // would fit exactly. A window too low for a row gives 0 or less, which SetScreenRows
            // raises to 1.
            const int cell = std::max(1, r.CellHeight());
            rows = Rendering::RoundHalfEven((r.TerminalWindow().Height - r.TextOriginY() - 0.8 * cell) / cell);
        }
        SetScreenRows(rows);
    }

    // widthAtEntry is read and written. At 1 the display memory is prepared for a 200-column form;
    // it becomes 2 if the width really had to change, which tells the caller so and makes a later
    // call with it skip that part. The row count is set before the scroll bar, whose range depends
    // on it.
    void LayOutForm(int formRows, int& widthAtEntry) override
    {
        Rendering& r = app_.render;
        DisplayMemory& m = app_.mem;
        if (app_.keyRow.FuncKeysVisible())
            app_.keyRow.HideKeyRow();
        // A form starts in the window's corner, so the rows below are counted from the full
        // height: 500 / 16 = 31.25 gives 31, with no allowance as for wallpaper.
        r.SetTextOrigin(0, 0);
        r.SetHScrollEnabled(false);
        SetScreenRows(Rendering::RoundHalfEven(static_cast<double>(r.TerminalWindow().Height) / std::max(1, r.CellHeight())));
        if (widthAtEntry == 1) {
            app_.systemMenu.AdjustSystemMenu(2);
            if (m.MaxDisplayWidth() != 200) {
                widthAtEntry = 2;
                m.SetDisplayWidth(200);
                // Margins are zero-based, so 0 to 199 spans the 200 columns just set.
                m.SetMargins(0, 199);
                m.ResetBufferWidths();
            } else {
                m.InitDisplayBuf();
            }
            app_.systemMenu.AdjustSystemMenu(1);
        }
        // ScreenRows is read back here because SetScreenRows may have limited the count asked for.
        if (formRows > r.ScreenRows()) {
            r.SetVScrollEnabled(true);
            r.ChangeVScrollValue(0, true, true);
            // One row less than the difference, as the form's scrolling has it.
            r.SetVScrollValue(std::max(0, formRows - r.ScreenRows() - 1));
            // The maximum is taken from the value just set: 40 form rows in 25 screen rows give 40
            // - 25 - 1 = 14 for both. A form one row taller than the window gives 0.
            r.SetVScrollMax(r.VScrollValue());
            // Memory that is already scrolled keeps its top row, and the scroll bar is brought to
            // it.
            if (m.TopRow() != 0) {
                r.ChangeVScrollValue(m.TopRow(), true, true);
                m.SetNewCurRow();
            }
        } else {
            r.ChangeVScrollValue(0, true, true);
            r.SetVScrollMax(0);
            r.SetVScrollEnabled(false);
        }
        m.FitRowsToForm(formRows);
        // The visible columns are widened to the memory's width but not narrowed.
        if (m.MaxDisplayWidth() > r.VisibleCols()) r.SetVisibleCols(m.MaxDisplayWidth());
    }

private:
    // The window's text rows: at least one, and no more than memory holds.
    void SetScreenRows(int rows)
    {
        // MaxRow is the highest row index, hence the + 1, and it must not be negative or the
        // clamp's limits would cross. The change flags are resized from the limited count before
        // they are set, so that the marking covers the new rows.
        Rendering& r = app_.render;
        r.SetScreenRows(std::clamp(rows, 1, app_.mem.MaxRow() + 1));
        app_.mem.ResizeRowChanged(r.ScreenRows());
        app_.mem.MarkAllRowsChanged();
    }


    // A copy of the struct, but its members are references, so the linked objects must outlive
    // this one.
    InlineViewLinks app_;
};

} // namespace

std::unique_ptr<InlineTerminal> MakeInlineTerminalView(const InlineViewLinks& links)
{
    return std::make_unique<TerminalViewValues>(links);
}

// ---- The painter's share of a form drawn in the terminal window -----------

namespace {

using forms::ObjectListEntry;

// The three channels are equal in these colours, so the order of red and blue does not matter.
constexpr int kGrey = 0x808080;
constexpr int kWhite = 0xFFFFFF;
constexpr int kBlack = 0;

// A rectangle in window pixels; its last column is x + w - 1 and its last row y + h - 1.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// Form objects are numbered from 1, so index 0 gives null, as does one above the count or beyond
// the storage. Callers take null as nothing to draw.
template <typename T>
const T* Record(std::span<T> v, int count, int i)
{
    if (i < 1 || i > count || i >= static_cast<int>(v.size())) return nullptr;
    return &v[static_cast<size_t>(i)];
}

// The cast to unsigned char matters: toupper is undefined for the negative values that a plain
// char may hold.
std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Carries two flags from PreparePaint to CompletePaint, which have to be called in that order
// around a paint. The drawing in between goes from an object's list position to its kind and
// index, and from there to its box in window pixels.
class FormsPaint : public InlineFormsPaint {
public:
    explicit FormsPaint(const InlineViewLinks& links) : app_(links) {}

    bool ModeOn() const override { return app_.form.InTerminalFormsMode(); }
    bool FormOwnsWindow() const override { return ModeOn() && app_.form.InTerminalFormLayout() == 1; }
    // With top row 5 and cells 16 high the back picture is shown from its pixel row 80; outside
    // form layout it does not scroll.
    int FormPixelTop() const override
    {
        return ModeOn() && FormLayout() ? app_.mem.TopRow() * app_.render.CellHeight() : 0;
    }

    bool PreparePaint() override
    {
        // Cleared before the early returns, so that a paint which finds no change cannot draw
        // marks left due from an earlier one.
        focusDue_ = mouseDue_ = false;
        if (!ModeOn()) return false;
        const InlineObjects& o = app_.form.Objects();
        if (o.ObjectCount() <= 0) return false;
        // A change of focus is tested first. The full repaint wipes the mouse mark as well, so
        // that one is due again unless the mouse is on the focused object.
        if (o.CurFocusObj() != o.OldFocusObj()) {
            focusDue_ = true;
            mouseDue_ = o.CurMouseObj() > 0 && o.CurMouseObj() != o.CurFocusObj();
            return true;
        }
        // Here the focus stayed and the mouse moved, so the focus mark has to be redrawn after the
        // repaint. With focus on 2 and the mouse going from object 3 to none, the repaint removes
        // the old mark and the focus mark alone is drawn. A move onto the focused object asks for
        // nothing.
        if (o.CurMouseObj() != o.CurFocusObj() && o.CurMouseObj() != o.OldMouseObj()) {
            mouseDue_ = true;
            focusDue_ = o.CurFocusObj() > 0;
            return true;
        }
        return false;
    }

    void CompletePaint() override
    {
        if (!ModeOn()) return;
        if (focusDue_ || mouseDue_) DrawObjectMarks();
        focusDue_ = mouseDue_ = false;
        // Called even when no mark was due, as long as the mode is on.
        app_.form.MarksDrawn();
    }

    // The dark and the light shade of a border colour.
    static void BorderShades(int color, int& dark, int& light)
    {
        // Works channel by channel: dark is 80 percent of the value and light goes a fifth of the
        // way to 255. A channel of 100 gives 80 and 100 + 31 = 131. Bits above the lowest 24 are
        // dropped.
        dark = light = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int c = (color >> shift) & 0xFF;
            const int d = Rendering::RoundHalfEven(c * 0.8);
            const int l = std::min(255, Rendering::RoundHalfEven((255 - c) * 0.2 + c));
            dark |= d << shift;
            light |= l << shift;
        }
    }

    // The position in the pick list's items of its n-th selected text
    // (compared in upper case), -1 when none.
    static int FindPickItem(const forms::PickRecord& p, int n)
    {
        // Here n counts from 0, unlike the object indexes. The search stops at the first match, so
        // of two equal items the earlier one is reported, and Count is held to the list's real
        // size.
        if (n < 0 || n >= static_cast<int>(p.SelList.size())) return -1;
        const std::string want = Upper(p.SelList[static_cast<size_t>(n)]);
        const int count = std::min(p.Count, static_cast<int>(p.List.size()));
        for (int k = 0; k < count; ++k)
            if (Upper(p.List[static_cast<size_t>(k)]) == want) return k;
        return -1;
    }

private:
    int FormLayout() const { return app_.form.InTerminalFormLayout() != 0 ? 1 : 0; }
    bool Form() const { return app_.form.InTerminalFormLayout() != 0; }
    Rendering& R() { return app_.render; }
    InlineOverlay& Ov() { return app_.form.Overlay(); }
    static int Round(double v) { return Rendering::RoundHalfEven(v); }

    void Bar(int x, int y, int w, int h, int color) { R().drawbox(x, y, w, h, color); }
    // Lies inside the box: for one at 10,10 of 20x12 it covers columns 10 to 29 and rows 10 to 21.
    void EdgeOutline(const Box& b, int color)
    {
        Bar(b.x, b.y, b.w, 1, color);
        Bar(b.x, b.y, 1, b.h, color);
        Bar(b.x + b.w - 1, b.y, 1, b.h, color);
        Bar(b.x, b.y + b.h - 1, b.w, 1, color);
    }
    // Lies one pixel outside the box, so the object's own edge stays visible: for a box at 10,10
    // of 20x12 it runs along columns 9 and 30 and rows 9 and 22.
    void OuterRing(const Box& b, int color)
    {
        Bar(b.x - 1, b.y - 1, b.w + 2, 1, color);
        Bar(b.x + b.w, b.y - 1, 1, b.h + 2, color);
        Bar(b.x - 1, b.y + b.h, b.w + 2, 1, color);
        Bar(b.x - 1, b.y - 1, 1, b.h + 2, color);
    }
    void WindowCopy() { R().CopyPictureToWindow(); }

    // Script pixels to window pixels: scaled, and in form layout shifted by
    // the scroll position.
    Box Scaled(int x1, int y1, int w, int h)
    {
        // At scale 1.5 an x of 10 and a width of 12 become 15 and 18. In form layout, top row 2
        // with cells 16 high then moves the box up by 32.
        const double fs = R().FontScale();
        Box b{Round(fs * x1), Round(fs * y1), Round(fs * w), Round(fs * h)};
        if (Form()) {
            b.x -= R().LeftCol() * R().CellWidth();
            b.y -= app_.mem.TopRow() * R().CellHeight();
        }
        return b;
    }
    // Column 10 with left column 2, cells 8 wide and an origin of 4 starts at 8 * 8 + 4 = 68.
    int CellX(int col) { return (col - R().LeftCol()) * R().CellWidth() + R().TextOriginX(); }
    int CellY(int row) { return (row - app_.mem.TopRow()) * R().CellHeight() + R().TextOriginY(); }

    // Gives the window box of an object by kind and one-based index. Buttons have one in either
    // layout, the other kinds in form layout alone. The box may be filled in although the result
    // is false, so callers must go by the result.
    bool ObjectBox(int kind, int index, Box& b)
    {
        const InlineObjects& o = app_.form.Objects();
        const Rendering& r = R();
        switch (kind) {
        case forms::kButton:
            if (const auto* e = Record(o.ButtonObj(), o.ObjTypeCount()[kind], index)) {
                b = Scaled(e->Xcoord1, e->Ycoord1, e->Xcoord2 - e->Xcoord1, e->Ycoord2 - e->Ycoord1);
                return true;
            }
            return false;
        case forms::kCheck:
            if (const auto* e = Record(o.Check(), o.ObjTypeCount()[kind], index)) {
                b = Scaled(e->Xcoord1, e->Ycoord1, 12, 12);
                return Form();
            }
            return false;
        case forms::kRadio:
            if (const auto* e = Record(o.Radio(), o.ObjTypeCount()[kind], index)) {
                b = Scaled(e->Xcoord1, e->Ycoord1, 12, 12);
                return Form();
            }
            return false;
        case forms::kClickMap:
            if (const auto* e = Record(o.ClickMap(), o.ObjTypeCount()[kind], index)) {
                b = Scaled(e->Xcoord1, e->Ycoord1, std::abs(e->Xcoord2 - e->Xcoord1), std::abs(e->Ycoord2 - e->Ycoord1));
                return Form();
            }
            return false;
        case forms::kEntryBox:
            if (const auto* e = Record(o.Cursor(), o.ObjTypeCount()[kind], index)) {
                const int cx = CellX(e->StartCol), cy = CellY(e->StartRow);
                // The frame leaves half a cell at the sides and a third above and below, the same
                // margins that FocusEntry draws. Length 10 at 40,32 with 8x16 cells gives x 36, y
                // 27, width 88 and height 27.
                b = Box{Round(cx - r.CellWidth() / 2.0), Round(cy - r.CellHeight() / 3.0), (e->Length + 1) * r.CellWidth(),
                        Round(r.CellHeight() + 2.0 * r.CellHeight() / 3.0)};
                return Form();
            }
            return false;
        case forms::kPickList:
            if (const auto* e = Record(o.Pick(), o.ObjTypeCount()[kind], index)) {
                const int cx = CellX(e->StartCol), cy = CellY(e->StartRow);
                // Type 0 is one and a half cells high plus 2, so 26 for cells of 16; other types
                // show Height rows plus 2, so 82 for 5 rows. The offset of 4 is the one FocusPick
                // uses for its control.
                const int h = e->Type == 0 ? Round(r.CellHeight() + 2 + r.CellHeight() / 2.0) : r.CellHeight() * e->Height + 2;
                b = Box{cx - 4, cy - 4, e->Length * r.CellWidth(), h};
                return Form();
            }
            return false;
        default: return false;
        }
    }

    ObjectListEntry Listed(int pos)
    {
        const InlineObjects& o = app_.form.Objects();
        // kMaxListed itself is a permitted position; one outside the range gives a default entry
        // instead of a read past the list.
        if (pos < 0 || pos > InlineObjects::kMaxListed) return {};
        return o.ObjectList()[static_cast<size_t>(pos)];
    }

    void DrawObjectMarks()
    {
        const InlineObjects& o = app_.form.Objects();
        // The mouse mark goes first, so that the focus mark lies on top where the two meet.
        if (mouseDue_ && o.CurMouseObj() > 0 && o.CurMouseObj() != o.CurFocusObj()) {
            const ObjectListEntry e = Listed(o.CurMouseObj());
            DrawMouseMark(e.ObjType, e.ObjIndex);
        }
        if (focusDue_) {
            const ObjectListEntry e = Listed(o.CurFocusObj());
            DrawFocusMark(e.ObjType, e.ObjIndex);
        }
    }

    void DrawMouseMark(int kind, int index)
    {
        Box b;
        if (!ObjectBox(kind, index, b)) return;
        if (kind == forms::kCheck || kind == forms::kRadio || kind == forms::kClickMap)
            OuterRing(b, kGrey);
        else
            EdgeOutline(b, kGrey);
        // With a focus mark still to come the copy is left to it, which spares the window a
        // half-finished picture.
        if (!focusDue_) WindowCopy();
    }

    void HideOverlays()
    {
        InlineOverlay& ov = Ov();
        ov.Hide(InlineOverlay::kListControl);
        ov.Hide(InlineOverlay::kPickControl);
        // Controls 0 to 2 are the entry controls, one for each text alignment, as FocusEntry
        // passes its alignment on as the control number.
        for (int a = 0; a < 3; ++a) ov.Hide(a);
    }

    // The keyboard back to the terminal window; the full form insists even
    // when another window is in front.
    void ReturnFocus(bool full)
    {
        if (R().View().IsForeground() && !Ov().TerminalHasFocus()) R().FocusTerminal();
        // The focus is tested again because the line above may already have moved it.
        if (full && !Ov().TerminalHasFocus()) R().FocusTerminal();
    }

    // Hides the overlays that do not belong to the new focus, draws the mark, and settles who has
    // the keyboard: an overlay control for entry boxes and pick lists in form layout, the terminal
    // for buttons, check boxes and radio buttons.
    void DrawFocusMark(int kind, int index)
    {
        FormsInline& fi = app_.form;
        Box b;
        switch (kind) {
        case forms::kButton:
            HideOverlays();
            if (!fi.ButtonFocusActive() || !ObjectBox(kind, index, b)) return;
            OuterRing(b, kGrey);
            // Grey at the top and left with white opposite makes the button look pressed; the
            // other way round it looks raised.
            if (fi.ButtonPressShown()) {
                Bar(b.x, b.y, b.w, 1, kGrey);
                Bar(b.x, b.y, 1, b.h, kGrey);
                Bar(b.x + b.w - 1, b.y, 1, b.h, kWhite);
                Bar(b.x, b.y + b.h - 1, b.w, 1, kWhite);
            } else {
                Bar(b.x + b.w - 1, b.y, 1, b.h, kGrey);
                Bar(b.x, b.y + b.h - 1, b.w, 1, kGrey);
                Bar(b.x, b.y, b.w, 1, kWhite);
                Bar(b.x, b.y, 1, b.h, kWhite);
            }
            WindowCopy();
            ReturnFocus(true);
            return;
        case forms::kCheck:
        case forms::kRadio:
            HideOverlays();
            if (!Form()) return;
            if (ObjectBox(kind, index, b)) OuterRing(b, kBlack);
            WindowCopy();
            ReturnFocus(true);
            return;
        case forms::kEntryBox:
            // Outside form layout these objects get no control in the window, so hiding the
            // overlays is enough.
            if (!Form()) return HideOverlays();
            return FocusEntry(index);
        case forms::kPickList:
            if (!Form()) return HideOverlays();
            return FocusPick(index);
        default:
            HideOverlays();
            ReturnFocus(false);
            return;
        }
    }

    std::string FontName() const
    {
        std::string f = app_.render.TermFontName();
        const size_t nul = f.find('\0');
        if (nul != std::string::npos) f.resize(nul);
        return f;
    }

    // The overlay takes the keyboard from the terminal window.
    void TakeKeyboard(int control)
    {
        InlineOverlay& ov = Ov();
        // The terminal gives up the keyboard once: if an overlay already has it, these steps are
        // skipped and the control is merely shown.
        if (ov.TerminalHasFocus()) {
            ov.SetKeyPreview(false);
            ov.ReleaseTerminal();
            app_.form.OverlayTookKeyboard();
        }
        ov.Show(control);
    }

    // Places the entry control first and then draws the field around the place it really got,
    // which may differ from the one asked for. Shadow, fill and border follow in that order, each
    // over the one before, and the control is shown after the picture has reached the window.
    void FocusEntry(int index)
    {
        const InlineObjects& o = app_.form.Objects();
        const forms::CursorRecord* e = Record(o.Cursor(), o.ObjTypeCount()[forms::kEntryBox], index);
        HideOverlays();
        if (!e) return;
        const Rendering& r = R();
        const double fs = r.FontScale();
        // An alignment without a box of its own is shown left-aligned.
        const int align = e->textalign >= 0 && e->textalign <= 2 ? e->textalign : 0;
        OverlayPlace want;
        want.font = FontName();
        want.fontSize = r.CellHeight();
        want.x = CellX(e->StartCol);
        want.y = CellY(e->StartRow);
        want.w = e->Length * r.CellWidth();
        want.h = r.CellHeight();
        want.fore = e->EntryColor;
        want.back = e->FillColor;
        const OverlayPlace t = Ov().PlaceEntry(align, want, e->Text, e->Length);
        const Box field{Round(t.x - r.CellWidth() / 2.0), Round(t.y - r.CellHeight() / 3.0), Round(t.w + r.CellWidth()),
                        Round(t.h + 2.0 * r.CellHeight() / 3.0)};
        int outer = 0, inner = 0;
        const bool bevel = e->BorderStyle == 1 || e->BorderStyle == 2;
        if (e->Border != 0) {
            if (bevel) {
                // A bevel lies partly outside and partly inside the field. At scale 1 and width 4,
                // inner and outer are 2 each; the outer part is at least 1, so a very thin border
                // still shows.
                inner = Round(fs * e->BorderWidth / 2.0);
                outer = std::max(1, Round(fs * e->BorderWidth) - inner);
            } else {
                outer = std::max(1, Round(fs * e->BorderWidth / 2.0));
            }
        }
        const Box out{field.x - outer, field.y - outer, field.w + 2 * outer, field.h + 2 * outer};
        if (e->Shadow != 0)
            Bar(out.x + Round(fs * e->Sxoffset), out.y + Round(fs * e->Syoffset), out.w, out.h, e->ShadowColor);
        // The fill must come before the bevel, whose inner part reaches into the field and would
        // otherwise be painted over.
        Bar(field.x, field.y, field.w, field.h, e->FillColor);
        int dark = 0, light = 0;
        BorderShades(e->BorderColor, dark, light);
        if (e->Border != 0) {
            if (e->BorderStyle == 2)
                Bevel(out, outer + inner, dark, light);
            else if (e->BorderStyle == 1)
                Bevel(out, outer + inner, light, dark);
            else {
                const int bw = e->BorderWidth;
                Bar(out.x, out.y, out.w, bw, e->BorderColor);
                Bar(out.x, out.y, bw, out.h, e->BorderColor);
                Bar(out.x, out.y + out.h - bw, out.w, bw, e->BorderColor);
                Bar(out.x + out.w - bw, out.y, bw, out.h, e->BorderColor);
            }
        }
        WindowCopy();
        TakeKeyboard(align);
    }

    // A bevel t pixels deep: top and left in one shade, right and bottom in
    // the other (light first: embossed; dark first: recessed).
    void Bevel(const Box& b, int t, int topLeft, int bottomRight)
    {
        // Each turn draws a ring one pixel further in: in a 40x20 box, turn 2 starts 2 pixels in
        // and measures 36x16. Right and bottom are drawn last, so the top right and bottom left
        // corners take their shade.
        for (int i = 0; i < t; ++i) {
            Bar(b.x + i, b.y + i, b.w - 2 * i, 1, topLeft);
            Bar(b.x + i, b.y + i, 1, b.h - 2 * i, topLeft);
            Bar(b.x + b.w - i - 1, b.y + i, 1, b.h - 2 * i, bottomRight);
            Bar(b.x + i, b.y + b.h - i - 1, b.w - 2 * i, 1, bottomRight);
        }
    }

    // Type 0 uses the pick control and other types the list control. The one not needed is hidden,
    // while the one needed is placed anew without being hidden first.
    void FocusPick(int index)
    {
        const InlineObjects& o = app_.form.Objects();
        InlineOverlay& ov = Ov();
        for (int a = 0; a < 3; ++a) ov.Hide(a);
        const forms::PickRecord* p = Record(o.Pick(), o.ObjTypeCount()[forms::kPickList], index);
        if (!p) return;
        const Rendering& r = R();
        const double fs = r.FontScale();
        OverlayPlace want;
        want.x = CellX(p->StartCol) - 4;
        want.y = CellY(p->StartRow) - 4;
        want.font = FontName();
        want.fontSize = r.CellHeight();
        want.w = p->Length * r.CellWidth();
        want.back = p->FillColor;
        want.fore = p->EntryColor;
        // The clamp keeps the end of the range inside the list; a negative count gives no items.
        std::vector<std::string> items(p->List.begin(),
                                       p->List.begin() + std::clamp(p->Count, 0, static_cast<int>(p->List.size())));
        int control = 0;
        if (p->Type == 0) {
            control = InlineOverlay::kPickControl;
            ov.Hide(InlineOverlay::kListControl);
            // Without a selection, or with one that is not among the items, the control is placed
            // with -1 as its current item.
            const int current = p->SelCount > 0 ? FindPickItem(*p, 0) : -1;
            const OverlayPlace c = ov.PlacePick(want, items, current);
            if (p->Shadow != 0)
                Bar(c.x + Round(fs * p->Sxoffset), c.y + Round(fs * p->Syoffset), c.w, c.h, p->ShadowColor);
        } else {
            control = InlineOverlay::kListControl;
            ov.Hide(InlineOverlay::kPickControl);
            want.h = r.CellHeight() * p->Height + 2;
            std::vector<int> selected;
            for (int n = 0; n < p->SelCount; ++n) {
                // Selected texts that match no item are left out, and an n beyond the stored
                // selections gives -1 as well.
                const int k = FindPickItem(*p, n);
                if (k >= 0) selected.push_back(k);
            }
            const OverlayPlace c = ov.PlaceList(want, items, selected);
            // The list's shadow offsets are not scaled.
            if (p->Shadow != 0) Bar(c.x + p->Sxoffset, c.y + p->Syoffset, c.w, c.h, p->ShadowColor);
        }
        WindowCopy();
        TakeKeyboard(control);
    }

    InlineViewLinks app_;
    // Set by PreparePaint, read while the marks are drawn and cleared by CompletePaint.
    bool focusDue_ = false, mouseDue_ = false;
};

} // namespace

std::unique_ptr<InlineFormsPaint> MakeInlineFormsPaint(const InlineViewLinks& links)
{
    return std::make_unique<FormsPaint>(links);
}

// FormsPaint is local to this source, so this function and the next give other code a way to its
// two static calculations without a painter object.
int InlinePickItem(const forms::PickRecord& p, int n) { return FormsPaint::FindPickItem(p, n); }

void InlineBorderShades(int color, int& dark, int& light) { FormsPaint::BorderShades(color, dark, light); }

} // namespace mv
