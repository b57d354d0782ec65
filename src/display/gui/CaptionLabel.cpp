#include "display/gui/CaptionLabel.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace mv {

CaptionLabel::CaptionLabel(QWidget* parent) : QLabel(parent)
{
    setAutoFillBackground(true);
    TakeBackground();
}

bool CaptionLabel::TakeBackground()
{
    // Opaque, the label is painted without its background filled and
    // without the parent drawn beneath.
    const bool own = autoFillBackground() && palette().brush(backgroundRole()).isOpaque();
    if (own == testAttribute(Qt::WA_OpaquePaintEvent)) return false;
    setAttribute(Qt::WA_OpaquePaintEvent, own);
    return true;
}

void CaptionLabel::FillBackground(QPainter& p, const QRegion& region) const
{
    // As Qt fills a widget's own background: from the origin, over the
    // region to be painted.
    p.setBrushOrigin(0, 0);
    const QBrush brush = palette().brush(backgroundRole());
    for (const QRect& r : region) p.fillRect(r, brush);
}

void CaptionLabel::TakeFont()
{
    font_ = font();
    fontTaken_ = true;
    raw_ = QRawFont::fromFont(font_);
    std::fill(std::begin(glyph_), std::end(glyph_), 0u);
    const QFontMetricsF fm(font_);
    ascent_ = fm.ascent();
    descent_ = fm.descent();
    std::fill(std::begin(advance_), std::end(advance_), 0.0);
    kerned_.assign(static_cast<std::size_t>(kCount) * kCount, std::numeric_limits<qreal>::quiet_NaN());
    if (!raw_.isValid()) return;
    QString printable;
    for (int c = kFirst; c <= kLast; ++c) printable.append(QChar(c));
    const QList<quint32> glyphs = raw_.glyphIndexesForString(printable);
    if (glyphs.size() != printable.size()) return;
    const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
    if (advances.size() != glyphs.size()) return;
    for (int i = 0; i < printable.size(); ++i) {
        if (raw_.supportsCharacter(printable.at(i))) glyph_[i] = glyphs.at(i);
        advance_[i] = advances.at(i).x();
    }
}

qreal CaptionLabel::KernedAdvance(int a, int b)
{
    qreal& k = kerned_[static_cast<std::size_t>(a) * kCount + static_cast<std::size_t>(b)];
    if (std::isnan(k)) {
        // The kerning of a pair depends on that pair alone.
        const QList<QPointF> pair = raw_.advancesForGlyphIndexes(QList<quint32>{glyph_[a], glyph_[b]},
                                                                 QRawFont::KernedAdvances);
        if (pair.size() == 2) k = pair.at(0).x();
    }
    return k;
}

bool CaptionLabel::Prepare()
{
    if (!fontTaken_ || font() != font_) {
        TakeFont();
        ready_ = false;
    }
    const QString& text = this->text();
    if (ready_ && text == text_) return !run_.isEmpty();
    ready_ = true;
    text_ = text;
    run_ = QGlyphRun();
    width_ = 0;
    if (!raw_.isValid() || text_.isEmpty() || textFormat() == Qt::RichText || Qt::mightBeRichText(text_)) return false;
    // One line of printable characters the font itself has (no fallback
    // face, no shaping beyond the glyphs' own advances).
    glyphs_.clear();
    codes_.clear();
    for (const QChar c : text_) {
        if (c.unicode() < kFirst || c.unicode() > kLast || glyph_[c.unicode() - kFirst] == 0) return false;
        codes_.push_back(c.unicode() - kFirst);
        glyphs_.append(glyph_[codes_.back()]);
    }
    // The advances of this caption's glyphs, kerned pair by pair as the
    // label's own layout kerns them.
    positions_.clear();
    qreal x = 0;
    for (std::size_t i = 0; i < codes_.size(); ++i) {
        positions_.append(QPointF(x, 0));
        const qreal a = i + 1 < codes_.size() ? KernedAdvance(codes_[i], codes_[i + 1]) : advance_[codes_[i]];
        if (std::isnan(a)) return false;
        x += a;
    }
    width_ = x;
    run_.setRawFont(raw_);
    run_.setGlyphIndexes(glyphs_);
    run_.setPositions(positions_);
    return true;
}

void CaptionLabel::paintEvent(QPaintEvent* event)
{
    const Qt::Alignment centred = Qt::AlignCenter;
    // This paint was prepared as the label was at its last paint; a label
    // whose background has stopped being its own is drawn again over what
    // lies beneath.
    const bool ownBackground = testAttribute(Qt::WA_OpaquePaintEvent);
    if (TakeBackground() && ownBackground) update();
    if (!isEnabled() || (alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)) != centred ||
        margin() != 0 || indent() != -1 || wordWrap() || !Prepare()) {
        if (ownBackground) {
            QPainter p(this);
            FillBackground(p, event->region());
        }
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    if (ownBackground) FillBackground(p, event->region());
    // A new caption asks for the inside alone: the frame stays as drawn.
    const QRect inside = contentsRect();
    if (!inside.contains(event->rect())) drawFrame(&p);
    // Placed as a one-line text centred in the inside: the line is its
    // ascent and descent high, its baseline the ascent below its top.
    const qreal height = ascent_ + descent_;
    const QPointF origin(inside.x() + (inside.width() - width_) / 2,
                         inside.y() + (inside.height() - height) / 2 + ascent_);
    // A caption wider than the inside does not cover the frame.
    p.setClipRect(inside);
    p.setPen(QPen(palette().brush(foregroundRole()), p.pen().widthF()));
    p.drawGlyphRun(origin, run_);
}

} // namespace mv
