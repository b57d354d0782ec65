#pragma once
// A status-bar label whose caption changes often (the cursor's place, at
// every echo). It is a QLabel in every way but its drawing: a caption of
// one line, centred, is drawn from its glyphs directly, without the text
// layout QLabel makes at every paint; a paint inside the frame leaves the
// frame alone. Anything else (rich text, a missing glyph, a disabled label,
// another alignment) is drawn by QLabel itself.
// Its background is filled as autoFillBackground fills it, with the
// caption's painter: Qt would otherwise fill it with a painter of its own
// before every paint. A label without autoFillBackground, or whose brush
// lets through what lies beneath, is drawn over its parent as any label is.

#include <QFont>
#include <QGlyphRun>
#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QRawFont>
#include <QString>

#include <vector>

namespace mv {

class CaptionLabel : public QLabel {
public:
    explicit CaptionLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Whether the label fills its background itself (autoFillBackground,
    // with a brush that covers what lies beneath); true when that changed.
    bool TakeBackground();
    void FillBackground(QPainter& p, const QRegion& region) const;

    // The caption's glyphs in the label's font, from the origin of their
    // baseline, and their width; false when it cannot be drawn so.
    bool Prepare();
    // The font's glyphs for the printable characters, and its line's ascent
    // and descent, looked up once a font.
    void TakeFont();

    // The advance of printable character a followed by b, kerned as the
    // label's layout kerns the pair; asked of the font once a pair. NaN
    // when the font gives none.
    qreal KernedAdvance(int a, int b);

    static constexpr int kFirst = 0x20, kLast = 0x7e, kCount = kLast - kFirst + 1;
    QFont font_;
    QRawFont raw_;
    bool fontTaken_ = false;
    quint32 glyph_[kCount] = {};  // 0: the font has no glyph for it
    qreal advance_[kCount] = {};  // alone, or last in the caption
    std::vector<qreal> kerned_;   // kCount x kCount, NaN until asked for
    std::vector<int> codes_;      // the caption's characters, less kFirst
    qreal ascent_ = 0, descent_ = 0;
    QString text_;
    bool ready_ = false;
    QGlyphRun run_;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
    qreal width_ = 0;
};

} // namespace mv
