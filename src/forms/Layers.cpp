/*
 * Keeps three named drawing layers (background, data, cursor) as 32-bit images in memory and draws
 * script text, boxes, lines and gradients on them. CreatePXBitmaps has to succeed first: until
 * then Layer() gives null and the named drawing calls draw nothing and return 0. A drawing call
 * finds its layer by name, copies brush and pen from the shared state_ into it, and hands the
 * image to the raster functions. Those clip their 64-bit coordinates to the image before they
 * write pixels directly; text, wide lines and gradients clipped to an area go through QPainter
 * with antialiasing off.
 */
#include "forms/Layers.h"
#include "forms/ScriptText.h"

#include "forms/SizeTable.h"
#include "forms/TurnedText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace mv::forms {

namespace {

// Coordinates handed to QPainter stay well inside its fixed-point range;
// anything this far out lies off every layer.
constexpr std::int64_t kPaintLimit = std::int64_t(1) << 24;

// Clamps to plus or minus 16777216, so a script coordinate of 10 thousand million becomes 16777216
// and the text placed there simply falls off the layer.
double PaintCoord(std::int64_t v)
{
    return static_cast<double>(std::clamp<std::int64_t>(v, -kPaintLimit, kPaintLimit));
}

// Turns a positive cell height into Qt's pixel size: the platform's positive
// font height is the whole cell (ascent and descent), Qt's pixel size the em.
void SetCellHeight(QFont& f, std::int64_t cell)
{
    // The lower bound matters as much as the upper one: Qt refuses a pixel size of 0 or less.
    const int target = static_cast<int>(std::clamp<std::int64_t>(cell, 1, kMaxLayerSide));
    f.setPixelSize(target);
    const int got = QFontMetrics(f).height();
    // Scales the em down by the ratio of wanted to measured height. For a cell of 20 whose font
    // measures 25, the pixel size becomes 20 * 20 / 25 = 16. A font that already fits keeps its
    // size.
    if (got > target) f.setPixelSize(std::max(1, static_cast<int>(std::lround(double(target) * target / got))));
}

// A new layer's pixels, black. Zeroed memory from the system: the pages of
// a large layer take no room until something is drawn on them.
QImage BlackLayerImage(std::int64_t w, std::int64_t h)
{
    // Four bytes a pixel also keep each row aligned to 32 bits, which QImage requires of memory
    // handed to it.
    const std::int64_t bytesPerLine = w * 4;
    void* mem = std::calloc(static_cast<std::size_t>(bytesPerLine * h), 1);
    if (!mem) return {};
    // The image takes over the memory: its cleanup function frees it when the last copy sharing
    // the pixels goes.
    QImage image(static_cast<uchar*>(mem), static_cast<int>(w), static_cast<int>(h),
                 static_cast<qsizetype>(bytesPerLine), QImage::Format_RGB32, [](void* p) { std::free(p); }, mem);
    // A null image has not taken the memory over, so it is freed here.
    if (image.isNull()) std::free(mem);
    return image;
}

} // namespace

// A Colour holds red in its lowest byte, a QRgb holds it in bits 16 to 23. So 0x0000FF, pure red,
// becomes 0xFFFF0000; the alpha byte is set to opaque.
QRgb PixelOf(Colour c)
{
    const auto u = static_cast<std::uint32_t>(c);
    return qRgb(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                static_cast<int>((u >> 16) & 0xFF));
}

// The reverse of PixelOf: the alpha byte is dropped and red goes back to the lowest byte.
Colour ColourOf(QRgb p)
{
    return static_cast<Colour>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

// The debug callback may be empty; the status lines are then dropped.
void PictureLayers::Status(DebugCategory c, const std::string& type, const std::string& text)
{
    if (debug) debug(c, type, text);
}

// Replaces the three layers with fresh black ones of BackgroundWidth by BackgroundHeight. It is
// all or nothing: after a failure no layer exists, not even those from an earlier call.
bool PictureLayers::CreatePXBitmaps()
{
    Status(DebugCategory::Routines, "enter", "CreatePXBitmaps");
    const std::int64_t w = BackgroundWidth;
    const std::int64_t h = BackgroundHeight;
    // The sides are checked before the product, so w * h is formed only from values already within
    // bounds.
    const bool sizeOk = w > 0 && h > 0 && w <= kMaxLayerSide && h <= kMaxLayerSide &&
                        w * h <= kMaxLayerPixels;
    struct Named {
        DrawingLayer* layer;
        const char* dcName;
        const char* bitmapName;
    };
    const Named order[] = {{&background, "BackGroundDC", "backbitmap"},
                           {&data, "DataDC", "databitmap"},
                           {&cursor, "CursorDC", "cursorbitmap"}};
    const char* failures[] = {"Could not create BackgroundDC", "Could not create DataDC",
                              "Could not create CursorDC"};
    int index = 0;
    for (const Named& n : order) {
        // Each layer is built complete in a local and then moved into place, so a half-made layer
        // is not seen through Layer().
        DrawingLayer fresh;
        if (sizeOk) fresh.image = BlackLayerImage(w, h);
        if (fresh.image.isNull()) {
            Status(DebugCategory::Bitmaps, "status", failures[index]);
            // Drops the layers made so far in this call as well as older ones not yet replaced,
            // which would otherwise differ in size.
            DeletePXBitmaps();
            Status(DebugCategory::Routines, "exit", "CreatePXBitmaps");
            return false;
        }
        SelectSolid(fresh, state_.PenColor);
        fresh.hasFont = true;
        // Face only, with no size set; SetResources later gives the layer its real font.
        fresh.font = QFont(QString::fromLatin1(state_.FontFace.c_str()));
        fresh.font.setStyleStrategy(QFont::NoAntialias);
        *n.layer = std::move(fresh);
        if (index == 0)
            Status(DebugCategory::Bitmaps, "status",
                   "BackgroundWidth = " + std::to_string(w) + "; BackgroundHeight = " + std::to_string(h));
        // The numbers 1 to 3 are just the layer's place in the order, reported as a sign that it
        // exists; DeletePXBitmaps reports 0.
        Status(DebugCategory::Bitmaps, "status",
               std::string(n.dcName) + " = " + std::to_string(index + 1) + "; " + n.bitmapName + " = " +
                   std::to_string(index + 1));
        ++index;
    }
    Status(DebugCategory::Routines, "exit", "CreatePXBitmaps");
    return true;
}

// Works in the reverse order of creation. Assigning an empty DrawingLayer releases the image and
// resets font, pen, brush and text position together. Calling it with no layers made does no harm.
void PictureLayers::DeletePXBitmaps()
{
    Status(DebugCategory::Routines, "enter", "DeletePXBitmaps");
    const std::pair<DrawingLayer*, const char*> order[] = {
        {&cursor, "CursorDC = "}, {&data, "DataDC = "}, {&background, "BackGroundDC = "}};
    for (auto& [layer, name] : order) {
        *layer = DrawingLayer{};
        Status(DebugCategory::Bitmaps, "status", std::string(name) + "0");
    }
    Status(DebugCategory::Routines, "exit", "DeletePXBitmaps");
}

// The name must match exactly in lower case. Callers that accept mixed case lower it first, as
// DrawTextOnBitmap does. The pointer stays usable for drawing until the layers are deleted or made
// again.
DrawingLayer* PictureLayers::Layer(const std::string& name)
{
    DrawingLayer* l = nullptr;
    if (name == "background") l = &background;
    else if (name == "data") l = &data;
    else if (name == "cursor") l = &cursor;
    return l && l->Exists() ? l : nullptr;
}

// Builds the font from the script's current settings. A positive FontSize is the whole cell
// height, a negative one the em: -16 gives a pixel size of 16, while 16 is fitted so that ascent
// and descent together come to about 16. Zero leaves Qt's default size.
QFont PictureLayers::ScriptFont() const
{
    QFont f(QString::fromLatin1(state_.FontFace.c_str()));
    const std::int64_t size = state_.FontSize;
    if (size > 0) SetCellHeight(f, size);
    else if (size < 0) f.setPixelSize(static_cast<int>(std::min<std::int64_t>(-size, kMaxLayerSide)));
    // The faces have a regular and a bold cut: weights from 600 are bold.
    f.setWeight(state_.FontWeight >= 600 ? QFont::Bold : QFont::Normal);
    f.setItalic(state_.FontItalic != 0);
    f.setUnderline(state_.FontUnderline != 0);
    f.setStrikeOut(state_.FontStrikeout != 0);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// The font of the current step in the size table, whose CharHeight is used directly as the pixel
// size, without the cell fitting of ScriptFont.
QFont PictureLayers::StepFont() const
{
    const SizeTableRow& row = SizeRow(SizeIndex);
    QFont f(QString::fromStdString(row.FontName));
    if (row.CharHeight > 0) f.setPixelSize(row.CharHeight);
    // NoFontMerging keeps Qt from taking missing characters from another font, whose widths could
    // differ. The cast is needed because combining the flags yields a plain integer.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferBitmap | QFont::NoFontMerging));
    return f;
}

// Records the choice in the layer and draws nothing; DrawLine and DrawRectangle get their pen as
// arguments.
void SelectPen(DrawingLayer& layer, std::int32_t penStyle, std::int32_t penWidth, Colour pen)
{
    layer.hasPen = true;
    layer.penStyle = penStyle;
    layer.penWidth = penWidth;
    layer.penColour = pen;
}

void SelectBrushAndPen(DrawingLayer& layer, Colour brush, std::int32_t penStyle, std::int32_t penWidth, Colour pen)
{
    layer.hasBrush = true;
    layer.brushColour = brush;
    SelectPen(layer, penStyle, penWidth, pen);
}

void SelectSolid(DrawingLayer& layer, Colour colour, std::int32_t penWidth)
{
    SelectBrushAndPen(layer, colour, PenSolid, penWidth, colour);
}

// Copies the values as they are now. A later change of state_ does not reach the layer until this
// runs again, which is why the drawing calls repeat it.
void PictureLayers::SelectStateBrushAndPen(DrawingLayer& layer)
{
    SelectBrushAndPen(layer, state_.FillColor, state_.PenStyle, state_.PenWidth, state_.PenColor);
}

// Hands fonts, brush and pen to one layer or, with "all", to the three of them. The data layer
// gets the step font and no angle; the other two get the script font turned by FontAngle.
void PictureLayers::SetResources(const std::string& layerName)
{
    Status(DebugCategory::Routines, "enter", "SetResources");
    auto give = [this](DrawingLayer& layer, bool stepFont) {
        // With "all", a layer that has not been made is passed over and the others are still
        // served.
        if (!layer.Exists()) return;
        layer.hasFont = true;
        layer.font = stepFont ? StepFont() : ScriptFont();
        layer.fontEscapement = stepFont ? 0 : state_.FontAngle;
        SelectStateBrushAndPen(layer);
    };
    if (layerName == "background" || layerName == "all") give(background, false);
    if (layerName == "data" || layerName == "all") give(data, true);
    if (layerName == "cursor" || layerName == "all") give(cursor, false);
    Status(DebugCategory::Routines, "exit", "SetResources");
}

// ---- Raster steps ---------------------------------------------------------

void FillArea(QImage& img, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
              Colour colour)
{
    // The area is half open: column x2 and row y2 are not painted. After clipping, an area that is
    // empty, reversed or wholly off the image ends at the test below.
    x1 = std::max<std::int64_t>(x1, 0);
    y1 = std::max<std::int64_t>(y1, 0);
    x2 = std::min<std::int64_t>(x2, img.width());
    y2 = std::min<std::int64_t>(y2, img.height());
    if (x1 >= x2 || y1 >= y2 || !img.bits()) return;  // bits() makes a shared layer its own
    const QRgb px = PixelOf(colour);
    for (std::int64_t y = y1; y < y2; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(static_cast<int>(y)));
        std::fill(line + x1, line + x2, px);
    }
}

// Corners may come in either order; the right and bottom edges are exclusive. Apart from PenNull,
// the pen style is not looked at and the outline is solid.
void DrawRectangle(QImage& img, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                   std::int64_t y2, Colour brush, std::int32_t penStyle, std::int32_t penWidth,
                   Colour penColour)
{
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (penStyle == PenNull) {
        // Without a pen the fill stops one pixel earlier on the right and at the bottom: x from 0
        // to 10 paints columns 0 to 8, where a one-pixel pen would have covered 0 to 9.
        FillArea(img, x1, y1, x2 - 1, y2 - 1, brush);
        return;
    }
    const std::int64_t w = std::max<std::int32_t>(penWidth, 1);
    if (w == 1) {
        // The outline is made by painting the whole rectangle in the pen's colour and the inside
        // over it. A rectangle one or two pixels wide has no inside and stays in the pen's colour.
        FillArea(img, x1, y1, x2, y2, penColour);
        FillArea(img, x1 + 1, y1 + 1, x2 - 1, y2 - 1, brush);
        return;
    }
    // A wide pen is centred on the outline of the last pixel column and row.
    const std::int64_t lo = w / 2;
    // With x1 = 10, x2 = 20 and a pen of 3, lo is 1 and the painted columns run from 9 to 20. The
    // inside is 12 to 17, leaving bands of three centred on columns 10 and 19.
    const std::int64_t ox1 = x1 - lo, oy1 = y1 - lo;
    const std::int64_t ox2 = x2 - 1 - lo + w, oy2 = y2 - 1 - lo + w;
    FillArea(img, ox1, oy1, ox2, oy2, penColour);
    FillArea(img, ox1 + w, oy1 + w, ox2 - w, oy2 - w, brush);
}

// Draws from the first point up to but not including the second, so joined lines do not paint
// their shared point twice with a thin pen. Wide pens go to QPainter, thin ones are stepped here
// pixel by pixel.
void DrawLine(QImage& img, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
              std::int32_t penStyle, std::int32_t penWidth, Colour penColour)
{
    if (penStyle == PenNull || (x1 == x2 && y1 == y2)) return;
    if (penWidth > 1) {
        // Only the part near the layer goes to the painter, so that far
        // ends keep the line's direction.
        double ax = static_cast<double>(x1), ay = static_cast<double>(y1);
        double bx = static_cast<double>(x2), by = static_cast<double>(y2);
        // The clip box is larger than the image by the pen width and a little more, so that the
        // cut ends of a wide line lie out of sight.
        const double margin = static_cast<double>(penWidth) + 2;
        if (!ClipSegment(ax, ay, bx, by, -margin, -margin, img.width() + margin, img.height() + margin)) return;
        QPainter p(&img);
        if (!p.isActive()) return;
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(PixelOf(penColour)), PenPixels(penWidth), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawLine(QPointF(ax, ay), QPointF(bx, by));
        return;
    }
    // bits() makes a shared layer its own, once; the pixels are then
    // written through the row pointer (scanLine() would check the sharing
    // again at every pixel).
    uchar* const bits = img.bits();
    if (!bits) return;
    const qsizetype bytesPerLine = img.bytesPerLine();
    const QRgb px = PixelOf(penColour);
    const std::int64_t W = img.width(), H = img.height();
    const std::int64_t dx = x2 - x1, dy = y2 - y1;
    // Stepping along the longer direction gives one pixel a step without gaps; at exactly 45
    // degrees x is taken.
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    // Major axis a, minor axis b; points i = 0 .. n - 1 (the end point left out).
    const std::int64_t a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
    const std::int64_t da = xMajor ? dx : dy, db = xMajor ? dy : dx;
    const std::int64_t n = std::llabs(da);
    const std::int64_t sa = da > 0 ? 1 : -1;
    const std::int64_t limA = xMajor ? W : H, limB = xMajor ? H : W;
    // Only the steps whose major coordinate lies on the layer.
    std::int64_t iLo, iHi;  // [iLo, iHi)
    // Solves 0 <= a1 + sa * i < limA for i, so a line with ends far away costs no more steps than
    // the image has columns or rows. Going down from a1 = 12 with limA = 10, the steps start at 3,
    // which is pixel 9.
    if (sa > 0) {
        iLo = std::max<std::int64_t>(0, -a1);
        iHi = std::min<std::int64_t>(n, limA - a1);
    } else {
        iLo = std::max<std::int64_t>(0, a1 - limA + 1);
        iHi = std::min<std::int64_t>(n, a1 + 1);
    }
    if (iLo >= iHi) return;
    if (db == 0) {
        // A level or upright line: its steps are one run of the row or the
        // column b1, set in one go.
        if (b1 < 0 || b1 >= limB) return;
        // The line may run either way, so the first and last steps are put in ascending order;
        // both ends are painted.
        const std::int64_t aFirst = a1 + sa * iLo, aLast = a1 + sa * (iHi - 1);
        const std::int64_t lo = std::min(aFirst, aLast), hi = std::max(aFirst, aLast);
        if (xMajor) {
            auto* const row = reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(b1) * bytesPerLine);
            std::fill(row + lo, row + hi + 1, px);
        } else {
            uchar* cell = bits + static_cast<qsizetype>(lo) * bytesPerLine + static_cast<qsizetype>(b1) * 4;
            for (std::int64_t a = lo; a <= hi; ++a, cell += bytesPerLine) *reinterpret_cast<QRgb*>(cell) = px;
        }
        return;
    }
    const auto plot = [&](std::int64_t a, std::int64_t b) {
        const std::int64_t x = xMajor ? a : b, y = xMajor ? b : a;
        reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y) * bytesPerLine)[x] = px;
    };
    // The minor coordinate of step i is the nearest one, halves rounded up:
    // b1 + floor((2 i db + n) / 2n). It is kept as a quotient q and a
    // remainder r in [0, 2n) and advanced by 2 db a step (|2 db| <= 2n, so
    // one correction a step keeps r in range).
    const __int128 den = static_cast<__int128>(2) * n;
    const __int128 step = static_cast<__int128>(2) * db;
    // Starts directly at step iLo; 128 bits are used because iLo * db can exceed 64. From (0,0) to
    // (4,2), den is 8, step 4 and num 4, which gives y = 0, 1, 1, 2 for x = 0 to 3.
    const __int128 num = static_cast<__int128>(2) * iLo * db + n;
    __int128 q = num / den;
    __int128 r = num % den;
    // C++ division rounds towards zero, but a floor is needed. For num = -2 and den = 8 it yields
    // q = 0, r = -2, corrected here to q = -1, r = 6.
    if (r < 0) {
        r += den;
        --q;
    }
    for (std::int64_t i = iLo; i < iHi; ++i) {
        const std::int64_t b = b1 + static_cast<std::int64_t>(q);
        // A slanted line may still enter the image at a later step, so a pixel off the layer is
        // skipped rather than ending the loop.
        if (b >= 0 && b < limB) plot(a1 + sa * i, b);
        r += step;
        if (r >= den) {
            r -= den;
            ++q;
        } else if (r < 0) {
            r += den;
            --q;
        }
    }
}

// Draws many upright lines of the same extent in one pass over the rows, touching memory in order
// instead of jumping a row for each pixel of each line.
void DrawVerticalLines(QImage& img, const std::vector<std::int64_t>& columns, std::int64_t y1, std::int64_t y2,
                       Colour colour)
{
    // The range test comes before the narrowing to int, so columns far outside cannot wrap round
    // onto the layer.
    std::vector<int> onLayer;
    for (const std::int64_t x : columns)
        if (x >= 0 && x < img.width()) onLayer.push_back(static_cast<int>(x));
    if (onLayer.empty() || y1 == y2) return;
    uchar* const bits = img.bits();  // the layer made its own, once
    if (!bits) return;
    // DrawLine's rows for a vertical line: y1 towards y2, y2 left out.
    std::int64_t top = y1 < y2 ? y1 : y2 + 1, bottom = y1 < y2 ? y2 - 1 : y1;
    // Both directions have been brought to an inclusive range by now: y1 = 5, y2 = 2 gives rows 3
    // to 5, and y1 = 2, y2 = 5 gives rows 2 to 4.
    top = std::max<std::int64_t>(top, 0);
    bottom = std::min<std::int64_t>(bottom, img.height() - 1);
    const qsizetype bytesPerLine = img.bytesPerLine();
    const QRgb px = PixelOf(colour);
    for (std::int64_t y = top; y <= bottom; ++y) {
        auto* const row = reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y) * bytesPerLine);
        for (const int x : onLayer) row[x] = px;
    }
}

// Cuts the segment to the box in place. On false the end points are left as they came; a segment
// that just touches the box counts as inside.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double xmin, double ymin, double xmax,
                 double ymax)
{
    // Liang-Barsky.
    const double dx = x2 - x1, dy = y2 - y1;
    // The part from t0 to t1 of the segment is what remains. From x = -10 to 10 in a box from 0 to
    // 5, entering gives t0 = 0.5 and leaving t1 = 0.75, so x runs from 0 to 5.
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - xmin, xmax - x1, y1 - ymin, ymax - y1};
    for (int i = 0; i < 4; ++i) {
        // The segment is parallel to this side: it lies wholly outside it or the side does not cut
        // it. Dividing by p[i] must be avoided here.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    // The start is kept because x1 and y1 are overwritten before the far end is worked out from
    // it.
    const double ox = x1, oy = y1;
    x1 = ox + t0 * dx;
    y1 = oy + t0 * dy;
    x2 = ox + t1 * dx;
    y2 = oy + t1 * dy;
    return true;
}

QPolygonF ClipPolygon(const QPolygonF& polygon, double xmin, double ymin, double xmax, double ymax)
{
    // Sutherland-Hodgman against the four sides of the box.
    QPolygonF out = polygon;
    // Each side cuts what the previous one left; once nothing remains the other sides are skipped.
    for (int side = 0; side < 4 && !out.isEmpty(); ++side) {
        auto inside = [&](const QPointF& p) {
            switch (side) {
            case 0: return p.x() >= xmin;
            case 1: return p.x() <= xmax;
            case 2: return p.y() >= ymin;
            default: return p.y() <= ymax;
            }
        };
        // Called only for two points on opposite sides of the edge, so the divisor is not zero.
        // The coordinate on the edge is set to the edge itself, free of rounding.
        auto cross = [&](const QPointF& a, const QPointF& b) {
            const double edge = side == 0 ? xmin : side == 1 ? xmax : side == 2 ? ymin : ymax;
            const double t = side < 2 ? (edge - a.x()) / (b.x() - a.x()) : (edge - a.y()) / (b.y() - a.y());
            return QPointF(side < 2 ? edge : a.x() + t * (b.x() - a.x()), side < 2 ? a.y() + t * (b.y() - a.y()) : edge);
        };
        const QPolygonF in = out;
        out.clear();
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF& cur = in[i];
            // The point before the first one is the last, so the closing edge is clipped too,
            // whether or not the polygon repeats its first point.
            const QPointF& prev = in[(i + in.size() - 1) % in.size()];
            if (inside(cur)) {
                if (!inside(prev)) out << cross(prev, cur);
                out << cur;
            } else if (inside(prev)) {
                out << cross(prev, cur);
            }
        }
    }
    return out;
}

// Copies src onto dst at x, y, leaving out the pixels of the key colour so that what lies beneath
// shows through.
void TransparentCopy(QImage& dst, std::int64_t x, std::int64_t y, std::int64_t width,
                     std::int64_t height, const QImage& src, Colour key)
{
    if (dst.isNull() || src.isNull() || !dst.bits()) return;
    width = std::min<std::int64_t>(width, src.width());
    height = std::min<std::int64_t>(height, src.height());
    // The loop reads pixels as 32-bit values, so another format is converted first.
    const QImage s = src.format() == QImage::Format_RGB32 ? src : src.convertToFormat(QImage::Format_RGB32);
    const QRgb keyPx = PixelOf(key) & 0xFFFFFF;
    // With x = -3 the copy begins at source column 3, which lands on column 0 of the target.
    const std::int64_t sx0 = std::max<std::int64_t>(0, -x), sy0 = std::max<std::int64_t>(0, -y);
    const std::int64_t sx1 = std::min<std::int64_t>(width, dst.width() - x);
    const std::int64_t sy1 = std::min<std::int64_t>(height, dst.height() - y);
    for (std::int64_t sy = sy0; sy < sy1; ++sy) {
        const auto* in = reinterpret_cast<const QRgb*>(s.constScanLine(static_cast<int>(sy)));
        auto* out = reinterpret_cast<QRgb*>(dst.scanLine(static_cast<int>(y + sy)));
        // The comparison ignores the top byte, which carries no colour in RGB32; the copied pixel
        // gets it set to opaque.
        for (std::int64_t sx = sx0; sx < sx1; ++sx)
            if ((in[sx] & 0xFFFFFF) != keyPx) out[x + sx] = in[sx] | 0xFF000000u;
    }
}

// ---- Text -------------------------------------------------------------------

void PictureLayers::TextOut(DrawingLayer& layer, std::int64_t x, std::int64_t y, const std::string& text)
{
    // Text that is empty leaves the current position untouched as well.
    if (!layer.Exists() || text.empty()) return;
    const QString s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics fm(layer.font, &layer.image);
    const bool useCP = (layer.textAlign & TextAlign::UpdateCP) != 0;
    // The advance places right and centred text and moves the current
    // position; text placed at its left edge without it (the grid's labels)
    // is not measured, which would shape it a second time.
    const std::int64_t width =
        useCP || (layer.textAlign & TextAlign::Center) != 0 ? fm.horizontalAdvance(s) : 0;
    // With UpdateCP the arguments x and y are ignored and the text continues from the layer's
    // current position.
    const std::int64_t ox = useCP ? layer.currentX : x;
    const std::int64_t oy = useCP ? layer.currentY : y;
    std::int64_t left = 0;  // relative to the origin
    // Center serves as the mask for the horizontal choice and Baseline, below, for the vertical
    // one, so compare the masked value and do not test single bits.
    switch (layer.textAlign & TextAlign::Center) {
    case TextAlign::Right: left = -width; break;
    case TextAlign::Center: left = -width / 2; break;
    default: break;
    }
    // By default y is the top of the cell and the baseline lies the ascent below it; for Bottom
    // the baseline is raised by the descent.
    std::int64_t baseline = fm.ascent();
    switch (layer.textAlign & TextAlign::Baseline) {
    case TextAlign::Baseline: baseline = 0; break;
    case TextAlign::Bottom: baseline = -fm.descent(); break;
    default: break;
    }
    {
        QPainter p(&layer.image);
        if (!p.isActive()) return;
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setFont(layer.font);
        p.setPen(QColor(PixelOf(layer.textColour)));
        p.translate(PaintCoord(ox), PaintCoord(oy));
        // The escapement is in tenths of a degree counter-clockwise while Qt turns clockwise,
        // hence the sign: 900 becomes -90. Having moved to the origin first, the text turns about
        // that point.
        if (layer.fontEscapement != 0) p.rotate(-layer.fontEscapement / 10.0);
        DrawPainterText(p, QPointF(static_cast<double>(left), static_cast<double>(baseline)), s);
    }
    if (useCP) {
        // Left-aligned text moves the position on by its width, right-aligned text moves it back,
        // and centred text leaves it alone.
        if ((layer.textAlign & TextAlign::Center) == 0) layer.currentX += width;
        else if ((layer.textAlign & TextAlign::Center) == TextAlign::Right) layer.currentX -= width;
    }
}

// ---- Primitives ---------------------------------------------------------

int PictureLayers::DrawTextOnBitmap(const std::string& layerName, const std::string& text,
                                    std::int64_t x, std::int64_t y, Colour colour)
{
    DrawingLayer* layer = Layer(LowerAscii(layerName));
    if (!layer) return 0;
    // The colour stays selected in the layer after the call.
    layer->textColour = colour;
    TextOut(*layer, x, y, text);
    return 1;
}

int PictureLayers::DrawRectOnBitmap(const std::string& layerName, std::int64_t x, std::int64_t y,
                                    std::int64_t width, std::int64_t height, Colour colour)
{
    DrawingLayer* layer = Layer(LowerAscii(layerName));
    if (!layer) return 0;
    SelectSolid(*layer, colour);
    // Brush and pen share the colour, so exactly width by height pixels are filled: x = 10 and
    // width = 5 cover columns 10 to 14.
    DrawRectangle(layer->image, x, y, x + width, y + height, colour, PenSolid, 1, colour);
    return 1;
}

void PictureLayers::Gradient(DrawingLayer& layer, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                             std::int64_t y2, const QPainterPath* area, const std::function<bool()>& stop)
{
    // Blends from BlendColor at the top to FillColor at the bottom, one colour a row, with both
    // ends included.
    const std::int64_t rows = y2 - y1;
    auto parts = [](Colour c) {
        const auto u = static_cast<std::uint32_t>(c);
        return std::array<std::int64_t, 3>{u & 0xFF, (u & 0xFF00) / 256, (u & 0xFF0000) / 65536};
    };
    const auto start = parts(state_.BlendColor);
    const auto end = parts(state_.FillColor);
    std::array<float, 3> step{0, 0, 0};
    if (rows != 0)  // a zero-height gradient keeps the step at 0: one row of the start colour
        for (int c = 0; c < 3; ++c)
            step[c] = static_cast<float>(static_cast<double>(end[c] - start[c]) / static_cast<double>(rows));
    // Works out each row from the start colour instead of adding up steps, so skipped rows do not
    // alter the rest. A component going from 0 to 100 over 4 rows takes 0, 25, 50, 75, 100.
    auto colourAt = [&](std::int64_t k) {
        std::int64_t comp[3];
        for (int c = 0; c < 3; ++c)
            comp[c] = k == 0 ? start[c]
                             : static_cast<std::int64_t>(std::nearbyint(
                                   static_cast<double>(start[c]) + static_cast<double>(step[c]) * static_cast<double>(k)));
        return static_cast<Colour>(comp[0] + comp[1] * 256 + comp[2] * 65536);
    };
    // This outlasts the call: state_ keeps PenNull for later drawing until something sets the
    // style again.
    state_.PenStyle = PenNull;
    if (rows < 0) return;
    // Row k paints the pixel row y1 + k - 1; only the rows on the layer.
    const std::int64_t H = layer.image.height();
    // For y1 = -5 the first k is 6, which is pixel row 0; the colours still follow the full
    // height, so a partly hidden gradient looks the same where it shows.
    const std::int64_t kLo = std::max<std::int64_t>(0, 1 - y1);
    const std::int64_t kHi = std::min<std::int64_t>(rows, H - y1);
    // An area is made the painter's clip once: the rows then cost their
    // pixels, not the area's outline each.
    QPainter painter;
    const std::int64_t left = std::max<std::int64_t>(x1, 0);
    const std::int64_t right = std::min<std::int64_t>(x2, layer.image.width());
    bool paint = true;
    if (area) {
        paint = kLo <= kHi && left < right && painter.begin(&layer.image);
        if (paint) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setClipPath(*area);
        }
    }
    for (std::int64_t k = kLo; paint && k <= kHi; ++k) {
        // Asked before each row except the first one painted, so a stopped gradient still shows at
        // least that row.
        if (stop && k > kLo && stop()) break;
        const Colour c = colourAt(k);
        const std::int64_t row = y1 + k - 1;
        if (area)
            painter.fillRect(QRect(static_cast<int>(left), static_cast<int>(row), static_cast<int>(right - left), 1),
                             QColor(PixelOf(c)));
        else
            FillArea(layer.image, x1, row, x2, row + 1, c);
    }
    if (painter.isActive()) painter.end();
    // The fill colour becomes that of the last row, even when the painting was stopped or lay off
    // the layer, and is then selected into the layer.
    state_.FillColor = colourAt(rows);
    SelectStateBrushAndPen(layer);
}

// Puts the enter and exit status lines around a drawing routine and runs it only if the layer
// exists. The name is looked up as given, without lowering its case.
template <typename Draw>
int PictureLayers::OnLayer(const char* routine, const std::string& layerName, Draw draw)
{
    Status(DebugCategory::Routines, "enter", routine);
    DrawingLayer* layer = Layer(layerName);
    if (layer) draw(*layer);
    Status(DebugCategory::Routines, "exit", routine);
    return layer ? 1 : 0;
}

int PictureLayers::DrawBoxObject(const std::string& layerName, std::int64_t x1, std::int64_t y1,
                                 std::int64_t x2, std::int64_t y2)
{
    return OnLayer("DrawBoxObject", layerName, [&](DrawingLayer& layer) {
        const Colour saved = state_.PenColor;
        // A pen width of 0 means no visible outline here. DrawRectangle would draw it one pixel
        // wide, so the pen takes the fill colour for the time of the call.
        if (state_.PenWidth == 0 || state_.BlendOn) state_.PenColor = state_.FillColor;
        if (state_.BlendOn) {
            Gradient(layer, x1, y1, x2, y2);
        } else {
            SelectStateBrushAndPen(layer);
            // The script's corners are both part of the box, while DrawRectangle leaves out its
            // right and bottom edges, hence the + 1.
            DrawRectangle(layer.image, x1, y1, x2 + 1, y2 + 1, state_.FillColor, state_.PenStyle,
                          state_.PenWidth, state_.PenColor);
        }
        // Puts back the script's pen colour in state_; the layer itself keeps the one selected for
        // the box.
        state_.PenColor = saved;
    });
}

int PictureLayers::DrawLineOnBitmap(const std::string& layerName, std::int64_t x1, std::int64_t y1,
                                    std::int64_t x2, std::int64_t y2)
{
    return OnLayer("DrawLineOnBitmap", layerName, [&](DrawingLayer& layer) {
        SelectStateBrushAndPen(layer);
        // The end point is not painted, following DrawLine, and a PenNull style left in state_ by
        // a gradient draws nothing.
        DrawLine(layer.image, x1, y1, x2, y2, state_.PenStyle, state_.PenWidth, state_.PenColor);
    });
}

} // namespace mv::forms
