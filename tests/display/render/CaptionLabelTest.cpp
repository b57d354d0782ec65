// The status bar's cursor-place label draws its caption from the glyphs
// directly. It must look exactly as the plain label it stands in for: the
// same pixels for the captions it shows, in the fonts and sizes the bar
// uses, and the label's own drawing where it cannot draw so.
#include "display/gui/CaptionLabel.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <string>

namespace {

template <class Label>
QImage Drawn(const QString& text, const QFont& font, QSize size, bool enabled = true)
{
    Label l;
    l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l.setAlignment(Qt::AlignCenter);
    l.setAutoFillBackground(true);
    l.setFont(font);
    l.setFixedSize(size);
    l.setEnabled(enabled);
    l.setText(text);
    return l.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

int DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

} // namespace

TEST(CaptionLabel, DrawsEachCaptionAsThePlainLabelDoes)
{
    QFont small = QApplication::font();
    small.setPointSize(8);
    QFont large = QApplication::font();
    large.setPixelSize(17);
    QFont bold = small;
    bold.setBold(true);
    struct Case {
        const char* text;
        QFont font;
        QSize size;
        bool enabled;
    };
    const Case cases[] = {
        {" 1, 1", small, {60, 18}, true},
        {"12,34", small, {60, 18}, true},
        {" 60, 41", large, {75, 23}, true},
        {"15000, 80", bold, {61, 19}, true},
        {"123456789, 123", small, {40, 14}, true},  // wider than the label
        {"", small, {60, 18}, true},
        {"<b>9</b>", small, {60, 18}, true},         // rich text: the label's own drawing
        {"a\nb", small, {60, 30}, true},             // two lines
        {"\xe9t\xe9", small, {60, 18}, true},        // beyond ASCII
        {" 2, 7", small, {60, 18}, false},           // disabled
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.size.width()) + "x" +
                     std::to_string(c.size.height()));
        const QImage plain = Drawn<QLabel>(text, c.font, c.size, c.enabled);
        const QImage caption = Drawn<mv::CaptionLabel>(text, c.font, c.size, c.enabled);
        EXPECT_EQ(DifferentPixels(plain, caption), 0);
    }
}

TEST(CaptionLabel, FollowsANewCaptionAndANewFont)
{
    mv::CaptionLabel l;
    l.setAlignment(Qt::AlignCenter);
    l.setFixedSize(70, 20);
    QLabel plain;
    plain.setAlignment(Qt::AlignCenter);
    plain.setFixedSize(70, 20);
    QFont font = QApplication::font();
    for (const char* text : {" 1, 1", " 1, 2", "24,80", "24,80"}) {
        SCOPED_TRACE(text);
        font.setPointSize(font.pointSize() + 1);
        for (QLabel* each : {static_cast<QLabel*>(&l), &plain}) {
            each->setFont(font);
            each->setText(QString::fromLatin1(text));
        }
        EXPECT_EQ(DifferentPixels(l.grab().toImage(), plain.grab().toImage()), 0);
    }
}
