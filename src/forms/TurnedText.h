#pragma once
// Text drawn through a turned painter (the forms' ANGLE). Qt cannot turn the
// glyphs of a bitmap face: under a rotation it sets each glyph upright where
// the turned baseline puts it, but its FreeType engine then loads every glyph
// afresh at each drawing and never frees it (about a hundred bytes a glyph
// for as long as the program runs). DrawPainterText draws the same picture
// without that: the glyphs of bitmap faces are placed where the turned
// painter would place them and drawn through an upright painter, whose
// glyphs the engine keeps once per face, size and glyph; underline and
// strike-out follow the turned baseline as before. Glyphs of outline faces,
// and bitmap glyphs too large for Qt's glyph cache (which it draws as turned
// outlines), are left to Qt.

#include <QPointF>
#include <QString>

class QPainter;

namespace mv::forms {

// As QPainter::drawText(at, text) with the painter's font, pen and transform.
void DrawPainterText(QPainter& painter, const QPointF& at, const QString& text);

} // namespace mv::forms
