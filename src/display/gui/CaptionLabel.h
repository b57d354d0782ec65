#pragma once
// A status-bar label whose caption changes often (the cursor's place, at
// every echo). It is a QLabel in every way but its drawing: a caption of
// one line, centred, is drawn from its glyphs directly, without the text
// layout QLabel makes at every paint; a paint inside the frame leaves the
// frame alone. Anything else (rich text, a missing glyph, a disabled label,
// another alignment) is drawn by QLabel itself.

#include <QFont>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QString>

namespace mv {

class CaptionLabel : public QLabel {
public:
    explicit CaptionLabel(QWidget* parent = nullptr) : QLabel(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The caption's glyphs in the label's font, from the origin of their
    // baseline, and their width; false when it cannot be drawn so.
    bool Prepare();

    QFont font_;
    QRawFont raw_;
    QString text_;
    bool ready_ = false;
    QGlyphRun run_;
    qreal width_ = 0;
};

} // namespace mv
