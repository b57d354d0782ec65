#include "forms/TurnedText.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <vector>

namespace mv::forms {

namespace {

// From this size on (the pixel size times the square root of the
// transform's determinant) Qt draws glyphs as outlines, not through its
// glyph cache.
constexpr double kLargestCachedGlyph = 64.0;

// Whether Qt would take the run's glyphs from its glyph cache under the
// transform while the face cannot be turned: a bitmap face below the size
// from which glyphs are drawn as outlines.
bool SetsGlyphsUpright(const QRawFont& font, const QTransform& transform)
{
    if (!font.isValid()) return false;
    const double size = font.pixelSize();
    if (size * size * std::abs(transform.determinant()) >= kLargestCachedGlyph * kLargestCachedGlyph) return false;
    return !QFontDatabase::isSmoothlyScalable(font.familyName(), font.styleName());
}

// The underline and strike-out of one stretch of text, as Qt draws them
// for a text item: from the whole pixel at or left of its start to the one
// at or left of its end, on the turned baseline, in the pen's colour.
void DrawDecorations(QPainter& painter, const QFontMetricsF& fm, const QFont& font, double y,
                     const std::vector<std::pair<double, double>>& stretches)
{
    if (!font.underline() && !font.strikeOut()) return;
    const QPen oldPen = painter.pen();
    const QBrush oldBrush = painter.brush();
    painter.setBrush(Qt::NoBrush);
    QPen pen = oldPen;
    pen.setStyle(Qt::SolidLine);
    pen.setWidthF(fm.lineWidth());
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // Qt smooths the decorations that the painter turns off the pixel grid.
    const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
    const auto draw = [&](double x1, double x2, double at) {
        const QLineF line = painter.deviceTransform().map(QLineF(x1, at, x2, at));
        painter.setRenderHint(QPainter::Antialiasing, smooth || (line.x1() != line.x2() && line.y1() != line.y2()));
        painter.drawLine(QLineF(x1, at, x2, at));
    };
    if (font.underline()) {
        const double offset = fm.underlinePos();
        double adjusted = std::ceil(offset) + 0.5;
        if (offset <= fm.descent()) adjusted = std::min(adjusted, fm.descent() - 0.5);
        for (const auto& [x1, x2] : stretches) draw(x1, x2, y + adjusted);
    }
    if (font.strikeOut()) {
        const double strike = y - fm.ascent() / 3.0;
        for (const auto& [x1, x2] : stretches) draw(x1, x2, strike);
    }
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setPen(oldPen);
    painter.setBrush(oldBrush);
}

} // namespace

void DrawPainterText(QPainter& painter, const QPointF& at, const QString& text)
{
    const QTransform transform = painter.deviceTransform();
    if (transform.type() <= QTransform::TxTranslate || text.isEmpty()) {
        painter.drawText(at, text);
        return;
    }
    // The text laid out as QPainter::drawText lays it out: one line, no
    // wrapping, the painter's direction and font on the painter's device.
    QTextLayout layout(text, painter.font(), painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(painter.layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return;
    const QList<QGlyphRun> runs = line.glyphRuns();
    bool upright = false;
    for (const QGlyphRun& run : runs) upright = upright || SetsGlyphsUpright(run.rawFont(), transform);
    if (!upright) {
        painter.drawText(at, text);
        return;
    }

    // The start as drawText takes it (in 64ths of a pixel); the runs'
    // positions are relative to it, their baseline at the line's ascent.
    const double x0 = std::trunc(at.x() * 64.0) / 64.0;
    const double ascent = line.ascent();
    QTransform origin = transform;
    origin.translate(x0, at.y());
    for (QGlyphRun run : runs) {
        run.setUnderline(false);
        run.setStrikeOut(false);
        run.setOverline(false);
        if (!SetsGlyphsUpright(run.rawFont(), transform)) {
            painter.drawGlyphRun(QPointF(x0, at.y() - ascent), run);
            continue;
        }
        // Each glyph where the turned painter puts it, drawn upright.
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions) p = origin.map(QPointF(p.x(), p.y() - ascent));
        run.setPositions(positions);
        painter.save();
        painter.setWorldTransform(QTransform());
        painter.drawGlyphRun(QPointF(), run);
        painter.restore();
    }

    // The decorations of each stretch between tabs, after all the glyphs.
    const QFont& font = painter.font();
    if (font.underline() || font.strikeOut()) {
        std::vector<std::pair<double, double>> stretches;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != QLatin1Char('\t')) continue;
            if (i > start) {
                const double a = x0 + line.cursorToX(static_cast<int>(start));
                const double b = x0 + line.cursorToX(static_cast<int>(i));
                stretches.emplace_back(std::floor(a), std::floor(b));
            }
            start = i + 1;
        }
        DrawDecorations(painter, QFontMetricsF(font, painter.device()), font, at.y(), stretches);
    }
}

} // namespace mv::forms
