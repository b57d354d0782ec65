// The drawing commands of the form script: /BACKGROUND, /BOX, /POLYGON,
// /POLYLINE, /OVAL, /LINE, /FONT and /TEXT, all on the background layer.
#include "forms/FormScript.h"
#include "forms/ScriptText.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>

namespace mv::forms {

namespace {

// 16,777,216 in either direction: far beyond a layer, yet well inside an int.
constexpr std::int64_t kPaintLimit = std::int64_t(1) << 24;

// Clamps before narrowing, so a 64-bit script coordinate cannot wrap round to the other side of
// the picture.
int PaintInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, -kPaintLimit, kPaintLimit));
}

// A painter for the shapes the platform draws without smoothing: the brush
// of the layer and its pen (width 0 draws 1 pixel wide; style 5 draws nothing).
void SetUpShapePainter(QPainter& p, const DrawingLayer& layer)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(QColor(PixelOf(layer.brushColour)));
    if (layer.penStyle == PenNull) {
        p.setPen(Qt::NoPen);
    } else {
        QPen pen(QColor(PixelOf(layer.penColour)));
        pen.setWidth(PenPixels(layer.penWidth));
        // Qt's own defaults are bevelled joins and square caps, which would cut the corners and
        // lengthen open ends by half the pen width.
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
    }
}

} // namespace

// Gives the outline the fill colour when the pen has no width or, if useBlend is set, when
// blending is on. The change is made in the shared state, so PenColor stays that way for later
// commands too.
void FormScript::OutlineRule(bool useBlend)
{
    if (state_.PenWidth == 0 || (useBlend && state_.BlendOn)) state_.PenColor = state_.FillColor;
}

// Copies the script's font and angle to the background layer. Without a layer nothing is copied,
// but the state keeps the values for a later call.
void FormScript::ApplyScriptFont()
{
    DrawingLayer& bg = layers_.background;
    if (!bg.Exists()) return;
    bg.hasFont = true;
    bg.font = layers_.ScriptFont();
    bg.fontEscapement = state_.FontAngle;
}

// Sets the design size and rebuilds the layers. The fill starts as white, so a command without a
// fill option does not inherit an earlier colour. Omitted sizes keep the present design size, and
// the result is never below 800 by 600: 640 by 900 becomes 800 by 900.
void FormScript::CmdBackground(std::string rest)
{
    state_.FillColor = 0xFFFFFF;
    std::int32_t width = designWidth_, height = designHeight_;
    OptionTargets t;
    // The options write to local copies, so the design size stays untouched until the limits have
    // been checked.
    t.designWidth = &width;
    t.designHeight = &height;
    ReadOptions(rest, OptFill | OptBlend | OptNoBlend | OptHeight | OptWidth, t);
    height = std::max<std::int32_t>(height, 600);
    width = std::max<std::int32_t>(width, 800);

    // Sizes beyond the limits fail as layers that cannot be made, and are
    // not kept.
    bool fits = width <= kMaxDesignSide && height <= kMaxDesignSide;
    // SizeLayerSize works on the members, so the new size has to be stored before the layer size
    // can be tested. The old values are kept to undo that.
    const std::int32_t oldW = designWidth_, oldH = designHeight_;
    const std::int32_t oldBW = layers_.BackgroundWidth, oldBH = layers_.BackgroundHeight;
    if (fits) {
        designWidth_ = width;
        designHeight_ = height;
        SizeLayerSize();
        const std::int64_t bw = layers_.BackgroundWidth, bh = layers_.BackgroundHeight;
        // The sides are tested before the area, and the product is formed in 64 bits, so it cannot
        // overflow.
        fits = bw <= kMaxLayerSide && bh <= kMaxLayerSide && bw * bh <= kMaxLayerPixels;
        if (!fits) {
            designWidth_ = oldW;
            designHeight_ = oldH;
            layers_.BackgroundWidth = oldBW;
            layers_.BackgroundHeight = oldBH;
        }
    }
    // The old layers go even when the new size is refused. BitmapsFatal then decides whether the
    // command ends here or carries on.
    layers_.DeletePXBitmaps();
    if (!fits || !layers_.CreatePXBitmaps()) {
        if (BitmapsFatal(kFatalBackgroundText)) return;
    }
    layers_.SetResources("all");
    FillBackground();
}

// Reads two corners and the options shared by boxes and ovals. True means that blending was on and
// the gradient has already painted the shape, so the caller must draw nothing more. False leaves
// the corners in X1_ to Y2_ for the caller.
bool FormScript::ReadShapeRect(std::string& rest)
{
    ScaledToken(rest, X1_);
    ScaledToken(rest, Y1_);
    ScaledToken(rest, X2_);
    ScaledToken(rest, Y2_);
    ReadOptions(rest, OptFill | OptBlend | OptNoBlend | OptPenWidth | OptPenColor);
    OutlineRule(true);
    if (!state_.BlendOn) return false;
    layers_.Gradient(layers_.background, X1_, Y1_, X2_, Y2_, nullptr, [this] { return OverTime(); });
    return true;
}

void FormScript::CmdBox(std::string rest)
{
    if (ReadShapeRect(rest)) return;
    DrawingLayer& bg = layers_.background;
    // The pen and brush are selected after the options are read, since those may have changed the
    // state.
    layers_.SelectStateBrushAndPen(bg);
    DrawRectangle(bg.image, X1_, Y1_, X2_ + 1, Y2_ + 1, state_.FillColor, state_.PenStyle, state_.PenWidth,
                  state_.PenColor);
}

// Reads x and y pairs until a token counts as 0, and hands that token back in first, because it
// has already been taken from rest and may be the first option word. "10 20 30 40 FILL" gives two
// points and first = "FILL". An x without a y is dropped.
QPolygonF FormScript::ReadVertices(std::string& rest, std::string& first)
{
    QPolygonF points;
    for (;;) {
        std::string token = NextToken(rest);
        double v = NumberOf(token);
        if (v == 0) {
            first = token;
            break;
        }
        if (const auto x = ScaledOf(v, scaleFactor_)) PX_ = *x;
        else Fail();
        token = NextToken(rest);
        v = NumberOf(token);
        if (v == 0) {
            first = token;
            break;
        }
        if (const auto y = ScaledOf(v, scaleFactor_)) PY_ = *y;
        else Fail();
        // At most 101 vertices are kept; the rest are read and passed over.
        if (points.size() < 101) points << QPointF(static_cast<double>(PX_), static_cast<double>(PY_));
    }
    return points;
}

// Reads vertices, then options, in the order they stand on the line. The pen is made solid
// beforehand, so a null pen left by an earlier command does not hide the outline. The outline rule
// comes last because it depends on the width and blend options.
QPolygonF FormScript::ReadShapeLine(std::string& rest, unsigned accepts, bool useBlend)
{
    state_.PenStyle = PenSolid;
    std::string first;
    const QPolygonF points = ReadVertices(rest, first);
    OptionTargets t;
    t.first = &first;
    ReadOptions(rest, accepts, t);
    OutlineRule(useBlend);
    return points;
}

void FormScript::CmdPolygon(std::string rest)
{
    const QPolygonF points = ReadShapeLine(rest, OptFill | OptBlend | OptNoBlend | OptPenWidth | OptPenColor, true);
    DrawingLayer& bg = layers_.background;
    // Only the part near the layer goes to the painter.
    const double margin = static_cast<double>(std::max(1, state_.PenWidth)) + 2;
    // The cut lies the pen width plus 2 pixels outside the layer, 7 pixels for a pen of 5, so the
    // straight edges made by clipping are not seen as outline.
    const QPolygonF poly = ClipPolygon(points, -margin, -margin, bg.image.width() + margin,
                                       bg.image.height() + margin);
    if (state_.BlendOn) {
        // A blended polygon: the gradient over the rows and columns of the
        // polygon's bounding box, painted inside the polygon only.
        if (points.size() < 3) return;
        // The box is taken from the unclipped points; a polygon that runs off the layer therefore
        // keeps the colours it would have in full. A box from 10,10 to 50,40 is passed on as 10,
        // 11, 51, 41.
        const QRectF box = points.boundingRect();
        QPainterPath area;
        area.setFillRule(Qt::OddEvenFill);
        area.addPolygon(poly);
        const auto left = static_cast<std::int64_t>(box.left()), top = static_cast<std::int64_t>(box.top());
        const auto right = static_cast<std::int64_t>(box.right()), bottom = static_cast<std::int64_t>(box.bottom());
        layers_.Gradient(bg, left, top + 1, right + 1, bottom + 1, &area, [this] { return OverTime(); });
        return;
    }
    layers_.SelectStateBrushAndPen(bg);
    // Two points enclose no area but still have an outline, so they are drawn here, unlike in the
    // blended case.
    if (!bg.Exists() || points.size() < 2 || poly.isEmpty()) return;
    QPainter p(&bg.image);
    if (!p.isActive()) return;
    SetUpShapePainter(p, bg);
    p.drawPolygon(poly, Qt::OddEvenFill);
}

void FormScript::CmdPolyline(std::string rest)
{
    const QPolygonF points = ReadShapeLine(rest, OptPenWidth | OptPenColor, false);
    DrawingLayer& bg = layers_.background;
    layers_.SelectStateBrushAndPen(bg);
    if (!bg.Exists() || points.size() < 2) return;
    // Widths of 0 and less count as 1, as they do in PenPixels.
    if (std::max(1, bg.penWidth) == 1 && bg.penStyle != PenNull) {
        // Thin lines by the platform's rule: each segment without its end
        // point, the last point of the line left out.
        for (qsizetype i = 1; i < points.size(); ++i)
            DrawLine(bg.image, static_cast<std::int64_t>(points[i - 1].x()), static_cast<std::int64_t>(points[i - 1].y()),
                     static_cast<std::int64_t>(points[i].x()), static_cast<std::int64_t>(points[i].y()), PenSolid, 1,
                     bg.penColour);
        return;
    }
    // Within this range the whole line goes to the painter in one call, so that thick segments are
    // joined with mitred corners.
    const double limit = static_cast<double>(kPaintLimit);
    const QRectF bounds = points.boundingRect();
    if (bounds.left() < -limit || bounds.top() < -limit || bounds.right() > limit || bounds.bottom() > limit) {
        // Far points: each segment on its own, cut near the layer.
        for (qsizetype i = 1; i < points.size(); ++i)
            DrawLine(bg.image, static_cast<std::int64_t>(points[i - 1].x()), static_cast<std::int64_t>(points[i - 1].y()),
                     static_cast<std::int64_t>(points[i].x()), static_cast<std::int64_t>(points[i].y()), bg.penStyle,
                     bg.penWidth, bg.penColour);
        return;
    }
    QPainter p(&bg.image);
    if (!p.isActive()) return;
    SetUpShapePainter(p, bg);
    p.drawPolyline(points);
}

void FormScript::CmdOval(std::string rest)
{
    state_.PenStyle = PenSolid;
    if (ReadShapeRect(rest)) return;
    DrawingLayer& bg = layers_.background;
    layers_.SelectStateBrushAndPen(bg);
    if (!bg.Exists()) return;
    std::int64_t x1 = X1_, y1 = Y1_, x2 = X2_, y2 = Y2_;
    // The corners may come in any order. The box must be at least 2 pixels each way after the
    // swap, because one is taken off below: corners 10 and 20 give a width of 9, and a 1 pixel pen
    // adds the tenth column.
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 - x1 < 2 || y2 - y1 < 2) return;
    QPainter p(&bg.image);
    if (!p.isActive()) return;
    SetUpShapePainter(p, bg);
    // The ellipse inscribed in the pixels x1..x2-1, y1..y2-1.
    p.drawEllipse(QRect(PaintInt(x1), PaintInt(y1), PaintInt(x2 - x1 - 1), PaintInt(y2 - y1 - 1)));
}

void FormScript::CmdLine(std::string rest)
{
    ScaledToken(rest, X1_);
    ScaledToken(rest, Y1_);
    ScaledToken(rest, X2_);
    ScaledToken(rest, Y2_);
    OptionTargets t;
    // Tells ReadOptions that the options belong to a line. OutlineRule is not called here, as a
    // line has no fill to match.
    t.lineRule = true;
    ReadOptions(rest, OptPenWidth | OptPenColor, t);
    DrawingLayer& bg = layers_.background;
    layers_.SelectStateBrushAndPen(bg);
    if (!bg.Exists()) return;
    DrawLine(bg.image, X1_, Y1_, X2_, Y2_, state_.PenStyle, state_.PenWidth, state_.PenColor);
}

// The loop body runs at least once, so a command without words still puts the current font on the
// layer. Words that match nothing are passed over.
void FormScript::CmdFont(std::string rest)
{
    do {
        const std::string word = NextToken(rest);
        // In a do-while loop, continue goes to the test of rest, so a style word at the end of the
        // line ends the loop properly.
        if (FontStyleWord(word, state_)) continue;
        if (word == "FACE") state_.FontFace = NextToken(rest);
        else if (word == "SIZE") ScaledToken(rest, state_.FontSize);
        else if (word == "COLOR") ReadColour(rest, state_.FontColor);
        else if (word == "SHADOW") {
            ScaledToken(rest, shadowX_);
            ScaledToken(rest, shadowY_);
            ReadColour(rest, state_.ShadowColor);
            state_.ShadowOn = true;
        } else if (word == "NOSHADOW") {
            state_.ShadowOn = false;
        } else if (word == "ANGLE") {
            // The angle is kept in tenths: 45 is stored as 450.
            if (const auto a = WholeOf(NumberOf(NextToken(rest)) * 10.0)) state_.FontAngle = *a;
            else Fail();
        }
    } while (!rest.empty());
    // Applied once, after all words, so face, size and style take effect together.
    ApplyScriptFont();
}

void FormScript::CmdText(std::string rest)
{
    std::int32_t x = 0, y = 0;
    ScaledToken(rest, x);
    ScaledToken(rest, y);
    const std::string align = UpperAscii(NextToken(rest));
    // An alignment word other than these three leaves the alignment of the previous text in force.
    if (align == "LJ") textAlignment_ = TextAlign::UpdateCP | TextAlign::Baseline;
    else if (align == "RJ") textAlignment_ = TextAlign::UpdateCP | TextAlign::Baseline | TextAlign::Right;
    else if (align == "CJ") textAlignment_ = TextAlign::UpdateCP | TextAlign::Baseline | TextAlign::Center;
    const std::string text = rest;  // everything after the blank that follows the alignment word
    DrawingLayer& bg = layers_.background;
    if (!bg.Exists() || text.empty()) return;
    // The shadow goes first so that the text covers it. With both offsets 0 it would lie wholly
    // beneath the text, so it is skipped.
    if (state_.ShadowOn && (shadowX_ != 0 || shadowY_ != 0)) {
        bg.currentX = static_cast<std::int64_t>(x) + shadowX_;
        bg.currentY = static_cast<std::int64_t>(y) + shadowY_;
        bg.textAlign = textAlignment_;
        bg.textColour = state_.ShadowColor;
        layers_.TextOut(bg, 0, 0, text);
    }
    // The position is passed through the layer's current point, not the two zeros of the call. It
    // has to be set again here because the shadow moved it.
    bg.currentX = x;
    bg.currentY = y;
    bg.textAlign = textAlignment_;
    bg.textColour = state_.FontColor;
    layers_.TextOut(bg, 0, 0, text);
}

} // namespace mv::forms
