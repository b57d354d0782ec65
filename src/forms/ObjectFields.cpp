// The static part of the forms objects, drawn on the background layer when
// the form script declares them: the fields of entry boxes, pick lists and
// display fields, the sunken check-box frame and the round radio button.

#include "forms/FormScript.h"
#include "forms/ScriptText.h"

#include <QPainter>

#include <algorithm>

namespace mv::forms {

// "solid" fills the whole rectangle and returns before any pen is selected. A style that is none
// of the three draws nothing and leaves the layer's selection alone.
void FormScript::DrawFieldStyle(const PixelRect& field, const std::string& style, Colour colour,
                                std::int32_t penWidth)
{
    DrawingLayer& bg = layers_.background;
    if (style == "solid") {
        layers_.DrawRectOnBitmap("background", field.X, field.Y, field.W, field.H, colour);
        return;
    }
    if (style != "underline" && style != "outline") return;
    // This comes before the check for an image, so it is called even when there is nothing to draw
    // on.
    SelectSolid(bg, colour, penWidth);
    if (!bg.Exists()) return;
    // With X = 10 and W = 100, x is 11 and w is 98, so the right edge falls on 109, the field's
    // last column. The floor of 1 keeps a tiny field's lines from running backwards.
    const std::int64_t x = field.X + 1, y = field.Y + 1;
    const std::int64_t w = std::max<std::int64_t>(1, field.W - 2);
    const std::int64_t h = std::max<std::int64_t>(1, field.H - 2);
    auto line = [&](std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
        DrawLine(bg.image, ax, ay, bx, by, PenSolid, penWidth, colour);
    };
    line(x, y + h, x + w, y + h);
    if (style == "outline") {
        line(x, y, x + w, y);
        line(x, y, x, y + h);
        line(x + w, y, x + w, y + h);
    }
}

void FormScript::DrawCheckBox(std::int32_t x32, std::int32_t y32)
{
    DrawingLayer& bg = layers_.background;
    // The box's corners are worked out wider than the script's numbers, so a
    // box at the edge of their range lies off the layer instead of wrapping.
    const std::int64_t x = x32, y = y32;
    const double s = scaleFactor_;
    const bool unit = scaleFactor_ == 1.0f;
    auto sc = [&](double v) { return unit ? static_cast<std::int64_t>(v) : RoundedPixel(v * s); };
    if (bg.Exists()) {
        // The white face.
        DrawRectangle(bg.image, sc(x), sc(y), sc(x + 12.0), sc(y + 12.0), 0xFFFFFF, PenSolid, 1, 0xFFFFFF);
        // The pen grows with the scale but stays at least one pixel wide: scale 2 gives 2, while
        // 0.4 rounds to 0 and is raised to 1.
        const std::int32_t pw = std::max<std::int32_t>(1, static_cast<std::int32_t>(RoundedPixel(s)));
        auto line = [&](std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, Colour c) {
            DrawLine(bg.image, ax, ay, bx, by, PenSolid, pw, c);
        };
        // Inner top and left edges, black.
        const std::int64_t in0x = unit ? x + 1 : RoundedPixel(x * s + pw);
        const std::int64_t in0y = unit ? y + 1 : RoundedPixel(y * s + pw);
        // The far inner edge lies two pen widths short of the box's edge. At x = 10 and scale 2
        // that is 22 * 2 - 4 = 40; at scale 1 the formula agrees with the short form, x + 10.
        const std::int64_t in1x = unit ? x + 10 : RoundedPixel((x + 12.0) * s - 2.0 * pw);
        const std::int64_t in1y = unit ? y + 10 : RoundedPixel((y + 12.0) * s - 2.0 * pw);
        line(in0x, in0y, in1x, in0y, 0);
        line(in0x, in0y, in0x, in1y, 0);
        // Outer top and left edges, grey.
        line(sc(x), sc(y), sc(x + 12.0), sc(y), 0x808080);
        line(sc(x), sc(y), sc(x), sc(y + 12.0), 0x808080);
        // Inner bottom and right edges, light grey.
        line(in0x, in1y, in1x, in1y, 0xC0C0C0);
        line(in1x, in0y, in1x, in1y, 0xC0C0C0);
    }
    layers_.SelectStateBrushAndPen(bg);
}

void FormScript::DrawRadioButton(std::int32_t x, std::int32_t y)
{
    DrawingLayer& bg = layers_.background;
    const double s = scaleFactor_;
    const bool unit = scaleFactor_ == 1.0f;
    auto sc = [&](double v) { return unit ? static_cast<std::int64_t>(v) : RoundedPixel(v * s); };
    if (bg.Exists()) {
        // The white disc shares the grey one's top-left corner but is one unit smaller, so grey
        // stays visible along the lower right.
        FillEllipse(bg.image, sc(x), sc(y), sc(x + 12.0), sc(y + 12.0), 0x808080);
        FillEllipse(bg.image, sc(x), sc(y), sc(x + 11.0), sc(y + 11.0), 0xFFFFFF);
    }
    layers_.SelectStateBrushAndPen(bg);
}

// Takes the corners in either order and treats the larger x and y as exclusive.
void FillEllipse(QImage& img, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                 Colour c)
{
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // A box under two pixels either way would leave drawEllipse an empty rectangle after the 1 is
    // taken off below.
    if (x2 - x1 < 2 || y2 - y1 < 2) return;
    constexpr std::int64_t limit = std::int64_t(1) << 24;
    // Keeps the casts to int below within range.
    if (x1 < -limit || y1 < -limit || x2 > limit || y2 > limit) return;
    QPainter p(&img);
    if (!p.isActive()) return;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(QColor(PixelOf(c)));
    QPen pen(QColor(PixelOf(c)));
    pen.setWidth(1);
    p.setPen(pen);
    // A one-pixel pen without antialiasing makes the shape one pixel larger than its rectangle, so
    // a box from 0 to 12 passes 11 and covers 12 pixels.
    p.drawEllipse(QRect(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1 - 1),
                        static_cast<int>(y2 - y1 - 1)));
}

// Copies an area to the same place in the other image, clipped to both. With x = -5 and w = 20,
// columns 0 to 14 are copied if both images are that wide.
void CopyArea(QImage& dst, const QImage& src, std::int64_t x, std::int64_t y, std::int64_t w,
              std::int64_t h)
{
    if (dst.isNull() || src.isNull() || w <= 0 || h <= 0) return;
    const std::int64_t x1 = std::max<std::int64_t>(0, x);
    const std::int64_t y1 = std::max<std::int64_t>(0, y);
    const std::int64_t x2 = std::min<std::int64_t>({x + w, dst.width(), src.width()});
    const std::int64_t y2 = std::min<std::int64_t>({y + h, dst.height(), src.height()});
    if (x2 <= x1 || y2 <= y1) return;
    QPainter p(&dst);
    if (!p.isActive()) return;
    // Source mode replaces the target's pixels, alpha included; the default mode would blend
    // transparent ones with the old picture.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect r(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
                  static_cast<int>(y2 - y1));
    p.drawImage(r.topLeft(), src, r);
}

} // namespace mv::forms
