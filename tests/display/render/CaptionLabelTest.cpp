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
#include <QScreen>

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

// The label fills its own background when it has one of its own; over a
// parent that shows through (no background filled, or a brush that lets it
// through) it is drawn as the plain label is, also when its background
// stops being its own after it was drawn.
TEST(CaptionLabel, ShowsTheParentBeneathAsThePlainLabelDoes)
{
    struct Case {
        const char* what;
        bool autoFill;
        QColor background;
        bool turnedOff;  // autoFillBackground turned off after a first paint
    };
    const Case cases[] = {
        {"its own background", true, QColor(200, 190, 150), false},
        {"no background of its own", false, QColor(200, 190, 150), false},
        {"a brush that lets the parent through", true, QColor(0, 0, 255, 60), false},
        {"its background turned off after a paint", true, QColor(200, 190, 150), true},
    };
    auto drawn = [](QLabel& l, const Case& c) {
        QWidget parent;
        parent.setFixedSize(90, 30);
        QPalette stripes = parent.palette();
        QImage tile(4, 4, QImage::Format_RGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) tile.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 128, 0));
        stripes.setBrush(QPalette::Window, QBrush(tile));
        parent.setPalette(stripes);
        parent.setAutoFillBackground(true);
        l.setParent(&parent);
        l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l.setAlignment(Qt::AlignCenter);
        l.setGeometry(8, 4, 70, 20);
        QPalette own = l.palette();
        own.setColor(QPalette::Window, c.background);
        l.setPalette(own);
        l.setAutoFillBackground(c.autoFill);
        l.setText(" 7, 12");
        parent.show();
        // What the window shows: the paints of the window itself, not a
        // rendering of the widget apart.
        auto shown = [&parent] {
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            return parent.screen()->grabWindow(parent.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        QImage image = shown();
        if (c.turnedOff) {
            l.setAutoFillBackground(false);
            image = shown();
        }
        l.setParent(nullptr);
        return image;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLabel plain;
        mv::CaptionLabel caption;
        caption.setAutoFillBackground(c.autoFill);
        EXPECT_EQ(DifferentPixels(drawn(plain, c), drawn(caption, c)), 0);
    }
}
