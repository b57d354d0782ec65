// Text through a turned painter: DrawPainterText gives the picture Qt's own
// drawText gives, for the program's bitmap faces and for outline faces.
#include "PictureFixture.h"
#include "forms/TurnedText.h"

#include <QFontDatabase>
#include <QPainter>

#include <string>

using namespace picturetest;

namespace {

struct FontCase {
    const char* face;
    int size;
    bool bold, italic, underline, strikeOut;
};

QFont FontOf(const FontCase& c)
{
    QFont f(QString::fromLatin1(c.face));
    f.setPixelSize(c.size);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setBold(c.bold);
    f.setItalic(c.italic);
    f.setUnderline(c.underline);
    f.setStrikeOut(c.strikeOut);
    return f;
}

QString AllBytes()
{
    QString s;
    for (int b = 1; b < 256; ++b) s += QChar(b);
    return s;
}

// The text drawn at (ox, oy) turned by the angle, by Qt or by DrawPainterText.
QImage Drawn(const QFont& font, double degrees, int ox, int oy, const QPointF& at, const QString& text, bool own)
{
    QImage img(420, 420, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(font);
    p.setPen(QColor(0, 0, 102));
    p.translate(ox, oy);
    p.rotate(-degrees);
    if (own) mv::forms::DrawPainterText(p, at, text);
    else p.drawText(at, text);
    return img;
}

} // namespace

class TurnedTextTest : public PictureTest {};

TEST_F(TurnedTextTest, TheSamePictureAsQtAtEveryAngle)
{
    const FontCase fonts[] = {
        {"MORVEX2", 16, false, false, false, false}, {"MORVEX1", 12, false, false, true, false},
        {"MORVEX3", 20, true, false, false, true},   {"MORVEX4", 26, false, true, true, true},
        {"Morvex Large", 20, false, false, false, false}, {"MVLINE2", 16, false, false, true, false},
        {"MORVEX2", 9, false, false, true, true},    {"MORVEX2", 70, false, false, true, false},  // drawn as outlines
        {"Morvex Printer", 18, false, false, true, true},  // an outline face
    };
    const QString texts[] = {QStringLiteral("Hello World MW"), QStringLiteral("tab\tbed\t\tend \xad soft"), AllBytes()};
    const double angles[] = {0.1, 1, 30, 45, 89.9, 90, 135, 180, 200.5, 270, 300, 359.9, -45};
    int compared = 0;
    for (const FontCase& fc : fonts) {
        const QFont font = FontOf(fc);
        for (const QString& text : texts)
            for (double a : angles)
                for (const QPointF at : {QPointF(0, 0), QPointF(-37, 11), QPointF(5, -3)}) {
                    const QImage want = Drawn(font, a, 210, 200, at, text, false);
                    const QImage got = Drawn(font, a, 210, 200, at, text, true);
                    ++compared;
                    ASSERT_EQ(got, want) << fc.face << " " << fc.size << " at " << a << " degrees, text "
                                         << text.left(12).toStdString() << ", at " << at.x() << "," << at.y();
                }
    }
    EXPECT_GT(compared, 0);
}
