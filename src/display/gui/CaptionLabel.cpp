#include "display/gui/CaptionLabel.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPointF>

namespace mv {

bool CaptionLabel::Prepare()
{
    const QString& text = this->text();
    if (ready_ && text == text_ && font() == font_) return !run_.isEmpty();
    ready_ = true;
    text_ = text;
    if (font() != font_ || !raw_.isValid()) {
        font_ = font();
        raw_ = QRawFont::fromFont(font_);
    }
    run_ = QGlyphRun();
    width_ = 0;
    if (!raw_.isValid() || text_.isEmpty() || textFormat() == Qt::RichText || Qt::mightBeRichText(text_)) return false;
    // One line of printable characters the font itself has (no fallback
    // face, no shaping beyond the glyphs' own advances).
    for (const QChar c : text_)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || !raw_.supportsCharacter(c)) return false;
    const QList<quint32> glyphs = raw_.glyphIndexesForString(text_);
    if (glyphs.size() != text_.size()) return false;
    const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    qreal x = 0;
    for (const QPointF& a : advances) {
        positions.append(QPointF(x, 0));
        x += a.x();
    }
    width_ = x;
    run_.setRawFont(raw_);
    run_.setGlyphIndexes(glyphs);
    run_.setPositions(positions);
    return true;
}

void CaptionLabel::paintEvent(QPaintEvent* event)
{
    const Qt::Alignment centred = Qt::AlignCenter;
    if (!isEnabled() || (alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)) != centred ||
        margin() != 0 || indent() != -1 || wordWrap() || !Prepare()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    // A new caption asks for the inside alone: the frame stays as drawn.
    const QRect inside = contentsRect();
    if (!inside.contains(event->rect())) drawFrame(&p);
    // Placed as a one-line text centred in the inside: the line is its
    // ascent and descent high, its baseline the ascent below its top.
    const QFontMetricsF fm(font_);
    const qreal height = fm.ascent() + fm.descent();
    const QPointF origin(inside.x() + (inside.width() - width_) / 2,
                         inside.y() + (inside.height() - height) / 2 + fm.ascent());
    // A caption wider than the inside does not cover the frame.
    p.setClipRect(inside);
    p.setPen(QPen(palette().brush(foregroundRole()), p.pen().widthF()));
    p.drawGlyphRun(origin, run_);
}

} // namespace mv
