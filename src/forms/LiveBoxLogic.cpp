// The live entry and pick boxes laid over the focused field: placed,
// coloured and filled from the object, with the field's background, border
// and shadow painted around them on the cursor layer.
#include "forms/FormMarks.h"

#include "forms/DrawingBar.h"
#include "forms/FormScript.h"
#include "forms/FormsModel.h"
#include "forms/RedrawEngine.h"
#include "forms/ScriptText.h"
#include "forms/SizeTable.h"

#include <algorithm>
#include <span>
#include <unordered_set>
#include <vector>

namespace mv::forms {

namespace {

// The live box's signals stay blocked while the code fills it.
class Blocked {
public:
    explicit Blocked(FormsWindowPort& w) : w_(w) { w_.BlockLiveControlSignals(true); }
    ~Blocked() { w_.BlockLiveControlSignals(false); }

private:
    FormsWindowPort& w_;
};

// The box's rectangle widened by its shadow's offset, copied to the window.
void CopyBoxWithShadow(RedrawEngine& redraw, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
                       std::int64_t dx, std::int64_t dy)
{
    if (dx < 0) x += dx, w -= dx;
    else w += dx;
    if (dy < 0) y += dy, h -= dy;
    else h += dy;
    redraw.CopyCursorToWindow(x, y, w, h);
}

// The steps b of a border drawn b pixels in from each side of the box
// (x, y, w, h) at which one of its four edges can touch a layer of
// layerW x layerH pixels, within [0, steps): the others draw nothing, so a
// border as wide as a script may ask for takes no more steps than the layer
// has pixels across and down.
std::vector<std::pair<std::int64_t, std::int64_t>> BorderSteps(std::int64_t x, std::int64_t y, std::int64_t w,
                                                               std::int64_t h, std::int64_t steps,
                                                               std::int64_t layerW, std::int64_t layerH)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> spans = {
        {-y, layerH - y},            // top edge: row y + b
        {-x, layerW - x},            // left edge: column x + b
        {x + w - layerW, x + w},     // right edge: column x + w - b - 1
        {y + h - layerH, y + h},     // bottom edge: row y + h - b - 1
    };
    for (auto& [lo, hi] : spans) {
        lo = std::max<std::int64_t>(lo, 0);
        hi = std::min<std::int64_t>(hi, steps);
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<std::int64_t, std::int64_t>> merged;
    for (const auto& span : spans) {
        if (span.first >= span.second) continue;
        if (!merged.empty() && span.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    return merged;
}

} // namespace

void FormMarks::GetBorderShades(int c, int& dark, int& light)
{
    const int b = (c & 0xFF0000) / 65536, g = (c & 0xFF00) / 256, r = c & 0xFF;
    auto d = [](int v) { return static_cast<int>(RoundedPixel(0.8 * v)); };
    auto l = [](int v) { return static_cast<int>(RoundedPixel(0.2 * (255 - v) + v)); };
    dark = d(b) * 65536 + d(g) * 256 + d(r);
    light = l(b) * 65536 + l(g) * 256 + l(r);
}

void FormMarks::EntryBoxStep(int index)
{
    CursorRecord* c = m_.CursorAt(index);
    if (!c) return;
    FormsWindowPort& w = m_.Window();
    const FieldMetrics fm = Metrics();
    const float s = fm.ScaleFactor;
    const std::int64_t CW = fm.CharWidth, CH = fm.CharHeight, HW = fm.HalfCharWidth, QW = fm.QuarterCharWidth;
    const bool oneLine = c->DisplayLines == 1;
    const LiveControl box = oneLine ? LiveControl::EntryBox0 : LiveControl::EntryBox1;
    // 1-2.
    picture_.Options().textalign = c->textalign;
    ScrollStep(kEntryBox, index);
    // 3-4.
    const std::int64_t ex = ScaledPixel(c->Xcoord1, s), ey = ScaledPixel(c->Ycoord1, s);
    std::int64_t ew = oneLine ? std::int64_t(c->Length) * CW : (std::int64_t(c->Length) + 2) * CW;
    std::int64_t eh = oneLine ? CH : std::int64_t(c->DisplayLines) * LineHeight();
    {
        Blocked blocked(w);
        std::int64_t bx = ex + HW, by = ey + QW, bw = oneLine ? ew + 2 : ew, bh = eh;
        ShownSpan(bx, bw, ShownWidth());
        ShownSpan(by, bh, ShownHeight());
        w.PlaceLiveControl(box, WindowPixels(bx - Left()), WindowPixels(by - Top()), WindowPixels(bw),
                           WindowPixels(bh));
        w.SetEntryBoxMaxLength(box, 0);
        w.SetEntryBoxAlignment(box, c->textalign);
        w.SetEntryBoxMaxLength(box, c->MaxChars);
        w.SetLiveControlColours(box, c->EntryColor, c->FillColor);
        // 5-6.
        if (m_.SavedControlState().Open) {
            w.SetEntryBoxText(box, m_.SavedControlState().Text);
            m_.SavedControlState().Open = false;
            m_.SavedControlState().Text.clear();
            m_.SetOldFocusObj(m_.CurFocusObj());
        } else {
            w.SetEntryBoxText(box, c->Text);
        }
    }
    m_.SetOldEntryText(c->Text);
    // 7-9.
    ew += 2 * HW;
    eh += 2 * QW;
    std::int64_t e = 0, i = 0;
    if (c->Border != 0) {
        if (c->BorderStyle == 1 || c->BorderStyle == 2) {
            i = RoundedPixel(double(c->BorderWidth) * double(s) / 2);
            e = ScaledPixel(c->BorderWidth, s) - i;
        } else {
            e = ScaledPixel(c->BorderWidth, s);
        }
        if (e < 1) e = 1;
    }
    objRect_ = {ex - e, ey - e, ew + 2 * e, eh + 2 * e};
    const std::int64_t x = objRect_.X, y = objRect_.Y, wd = objRect_.W, h = objRect_.H;
    // 10.
    std::int64_t dx = 0, dy = 0;
    if (c->Shadow != 0) {
        dx = ScaledPixel(c->Sxoffset, s);
        dy = ScaledPixel(c->Syoffset, s);
        Rect(x + dx, y + dy, wd, h, c->ShadowColor);
    }
    // 11.
    if (oneLine) {
        Rect(x, y, wd, h, c->FillColor);
    } else {
        const int k = picture_.SizeIndex() == 1 ? -4 : picture_.SizeIndex() == 2 ? -1 : picture_.SizeIndex() == 3 ? 2 : 7;
        Rect(ex, ey, ew - CW + HW, eh, menuColour_ & 0xFFFFFF);
        Rect(ex, ey, ew - 2 * CW + k, eh, c->FillColor);
    }
    // 12-13.
    int dark = 0, light = 0;
    GetBorderShades(c->BorderColor, dark, light);
    if (c->Border != 0) {
        if (c->BorderStyle == 1 || c->BorderStyle == 2) {
            const int tl = c->BorderStyle == 1 ? light : dark, br = c->BorderStyle == 1 ? dark : light;
            const DrawingLayer& layer = picture_.Layers().cursor;
            for (const auto& [from, to] : BorderSteps(x, y, wd, h, e + i, layer.image.width(), layer.image.height()))
                for (std::int64_t b = from; b < to; ++b) {
                    Rect(x + b, y + b, wd - 2 * b, 1, tl);
                    Rect(x + b, y + b, 1, h - 2 * b, tl);
                    Rect(x + wd - b - 1, y + b, 1, h - 2 * b, br);
                    Rect(x + b, y + h - b - 1, wd - 2 * b, 1, br);
                }
        } else {
            const std::int64_t t = c->BorderWidth;
            Rect(x, y, wd, t, c->BorderColor);
            Rect(x, y, t, h, c->BorderColor);
            Rect(x, y + h - t, wd, t, c->BorderColor);
            Rect(x + wd - t, y, t, h, c->BorderColor);
        }
    }
    // 14.
    CopyBoxWithShadow(redraw_, x, y, wd, h, dx, dy);
    // 15-17.
    w.ShowLiveControl(box);
    if (w.FormsWindowIsForeground()) {
        w.SetPictureTabStop(false);
        w.FocusLiveControl(box);
    }
    w.SetEntryBoxCaret(box, static_cast<int>(w.EntryBoxText(box).size()));
}

void FormMarks::PickListStep(int index)
{
    const PickRecord* p = m_.PickAt(index);
    if (!p) return;
    FormsWindowPort& w = m_.Window();
    const FieldMetrics fm = Metrics();
    const float s = fm.ScaleFactor;
    const bool single = p->Type == 0;
    const LiveControl box = single ? LiveControl::SinglePickBox : LiveControl::MultiPickBox;
    ScrollStep(kPickList, index);
    const std::int64_t x = ScaledPixel(p->Xcoord1, s), y = ScaledPixel(p->Ycoord1, s);
    const std::int64_t wd = single ? fm.ComboBoxWidth + (std::int64_t(p->Length) - 1) * fm.ComboBoxCharWidth
                                   : fm.ListBoxWidth + (std::int64_t(p->Length) - 1) * fm.ListBoxCharWidth;
    const std::int64_t h = single ? ComboBoxHeight() : (std::int64_t(p->Height) - 1) * fm.CharHeight + ListBoxHeight();
    objRect_ = {x, y, wd, h};
    {
        Blocked blocked(w);
        if (!single || !m_.SavedControlState().Open) w.EmptyLiveControl(box);
        std::int64_t bx = x, by = single ? y - fm.QuarterCharWidth + 1 : y, bw = wd, bh = h;
        ShownSpan(bx, bw, ShownWidth());
        ShownSpan(by, bh, ShownHeight());
        if (single) {
            w.PlaceLiveControl(box, WindowPixels(bx - Left()), WindowPixels(by - Top()), WindowPixels(bw), -1);
            w.SetLiveControlColours(box, p->EntryColor, p->FillColor);
            w.SetSinglePickListIndex(-1);
        } else {
            w.PlaceLiveControl(box, WindowPixels(bx - Left()), WindowPixels(by - Top()), WindowPixels(bw),
                               WindowPixels(bh));
            w.SetLiveControlColours(box, p->EntryColor, p->FillColor);
        }
    }
    std::int64_t dx = 0, dy = 0;
    if (p->Shadow != 0) {
        dx = ScaledPixel(p->Sxoffset, s);
        dy = ScaledPixel(p->Syoffset, s);
        Rect(x + dx, y + dy, wd, h, p->ShadowColor);
    }
    // A rebuild puts back the selection the user had not committed yet.
    const bool restoring = m_.SavedControlState().Open && p->Count > 0;
    if (single) LoadSinglePickBox(index);
    else LoadMultiPickBox(index);
    CopyBoxWithShadow(redraw_, x, y, wd, h, dx, dy);
    if (w.FormsWindowIsForeground()) {
        w.SetPictureTabStop(false);
        w.ShowLiveControl(box);
        w.FocusLiveControl(box);
        // The box shows the focus as the rebuild left it, as a restored
        // entry box does: the next redraw must not fill it afresh from the
        // object and drop that selection.
        if (restoring) m_.SetOldFocusObj(m_.CurFocusObj());
    }
}

void FormMarks::LoadSinglePickBox(int index)
{
    const PickRecord* p = m_.PickAt(index);
    if (!p) return;
    FormsWindowPort& w = m_.Window();
    const int count = std::min(p->Count, static_cast<int>(p->List.size()) - 1);
    if (p->Count > 0) {
        Blocked blocked(w);
        if (count > 0)
            w.InsertPickItems(LiveControl::SinglePickBox,
                              std::span<const std::string>(p->List).subspan(1, static_cast<size_t>(count)));
        // What leaving the box compares with is the object's value; a
        // rebuild's box shows the line the user had chosen in it, which may
        // not be committed yet.
        int committed = -1;
        if (p->SelCount > 0 && p->SelList.size() > 1) {
            const std::string want = UpperAscii(p->SelList[1]);
            for (int k = 0; k < count && committed < 0; ++k)
                if (UpperAscii(p->List[static_cast<size_t>(k) + 1]) == want) committed = k;
        }
        m_.SetOldListIndex(committed);
        if (m_.SavedControlState().Open) {
            w.SetSinglePickListIndex(m_.SavedControlState().ListIndex);
            m_.SavedControlState().Open = false;
            m_.SavedControlState().ListIndex = -1;
        } else if (committed >= 0) {
            w.SetSinglePickListIndex(committed);
        }
    }
}

void FormMarks::LoadMultiPickBox(int index)
{
    const PickRecord* p = m_.PickAt(index);
    if (!p) return;
    FormsWindowPort& w = m_.Window();
    {
        Blocked blocked(w);
        const int count = std::min(p->Count, static_cast<int>(p->List.size()) - 1);
        if (count > 0)
            w.InsertPickItems(LiveControl::MultiPickBox,
                              std::span<const std::string>(p->List).subspan(1, static_cast<size_t>(count)));
        if (count > 0) {
            // What leaving the box compares with is the object's value, as
            // for a single pick; a rebuild's box shows what the user had
            // selected in it.
            m_.OldSelected().assign(static_cast<size_t>(count) + 1, 0);
            m_.SetOldSelCount(0);
            std::vector<bool> selected(static_cast<size_t>(count), false);
            // The selection upper-cased once; each item is then one look-up.
            std::unordered_set<std::string> chosen;
            for (int j = 1; j <= p->SelCount && j < static_cast<int>(p->SelList.size()); ++j)
                chosen.insert(UpperAscii(p->SelList[static_cast<size_t>(j)]));
            for (int k = 0; k < count && !chosen.empty(); ++k)
                if (chosen.count(UpperAscii(p->List[static_cast<size_t>(k) + 1]))) {
                    // An item named more than once counts once.
                    selected[static_cast<size_t>(k)] = true;
                    m_.OldSelected()[static_cast<size_t>(k)] = -1;
                    m_.SetOldSelCount(m_.OldSelCount() + 1);
                }
            if (m_.SavedControlState().Open) {
                const auto& f = m_.SavedControlState().Selected;
                for (int k = 0; k < count; ++k)
                    selected[static_cast<size_t>(k)] = static_cast<size_t>(k) < f.size() && f[static_cast<size_t>(k)] != 0;
                m_.SavedControlState().Open = false;
                m_.SavedControlState().Selected.clear();
            }
            w.SetMultiPickSelection(selected);
        }
    }
}

void FormMarks::LoadPickBox(int index)
{
    const DrawingBar bar(redraw_.platform());
    const PickRecord* p = m_.PickAt(index);
    if (!p) return;
    // The box is emptied first, so a reload does not add the items twice.
    const LiveControl box = p->Type == 0 ? LiveControl::SinglePickBox : LiveControl::MultiPickBox;
    m_.Window().BlockLiveControlSignals(true);
    m_.Window().EmptyLiveControl(box);
    m_.Window().BlockLiveControlSignals(false);
    if (p->Type == 0) LoadSinglePickBox(index);
    else LoadMultiPickBox(index);
}

bool FormMarks::SetLiveEntryText(const std::string& text)
{
    const DrawingBar bar(redraw_.platform());
    FormsWindowPort& w = m_.Window();
    for (LiveControl box : {LiveControl::EntryBox0, LiveControl::EntryBox1}) {
        if (!w.LiveControlVisible(box)) continue;
        w.BlockLiveControlSignals(true);
        w.SetEntryBoxText(box, text);
        w.SetEntryBoxCaret(box, static_cast<int>(w.EntryBoxText(box).size()));
        w.BlockLiveControlSignals(false);
        return true;
    }
    return false;
}

} // namespace mv::forms
