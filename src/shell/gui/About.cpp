/*
 * Builds a small modal dialog whose text is painted straight onto the window, with the Close
 * button as a child widget. The constructor fills the lines and creates the button, then sizes and
 * places the window from them. Painting later walks the same lines from the top.
 */
#include "shell/gui/About.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

namespace mv {

namespace {
// Rounds to the nearest pixel for sizes of zero or more: 22 twips give 1, 23 give 2.
constexpr int px(int twips) { return (twips + 7) / 15; }
constexpr int TextLeft = 8;   // pixels
constexpr int TextTop = 5;

QFont aboutFont(bool bold)
{
    QFont font;
    font.setFamilies({"MS Sans Serif", "Sans Serif"});
    font.setPointSizeF(8.75);
    font.setBold(bold);
    return font;
}
} // namespace

About::About(const std::string& documentationAddress, QWidget* mainWindow) : QDialog(mainWindow)
{
    setWindowTitle("About Morvex");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    Lines = {
        "Morvex",
        "",
        "",
        "Full documentation for Morvex is available on ",
        "the web at:",
        "",
        std::string(9, ' ') + documentationAddress,
        "",
    };
    AboutClose = new QPushButton("Close", this);
    connect(AboutClose, &QPushButton::clicked, this, [this] { AboutClose_Click(); });
    // Comes last because it measures the lines and positions the button, so both must exist by
    // now.
    Form_Load(mainWindow);
}

void About::Form_Load(QWidget* mainWindow)
{
    // Wide enough for every line (a long documentation address widens it).
    QFontMetrics fm(aboutFont(false));
    int width = px(4155);
    for (const std::string& line : Lines)
        width = std::max(width, 2 * TextLeft + fm.horizontalAdvance(QString::fromLocal8Bit(line.c_str())));
    setFixedSize(width, px(3330));
    AboutClose->setGeometry((width - px(1215)) / 2, px(2820), px(1215), px(360));
    if (mainWindow) {
        QRect main = mainWindow->frameGeometry();
        move(main.left() + (main.width() - frameGeometry().width()) / 2,
             main.top() + (main.height() - frameGeometry().height()) / 3);
    }
}

void About::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    int y = TextTop;
    for (size_t i = 0; i < Lines.size(); ++i) {
        QFont font = aboutFont(i == 0);
        painter.setFont(font);
        QFontMetrics fm(font);
        // The text is placed by its baseline while y is the top of the line, hence the ascent. An
        // empty line draws nothing but still moves y down.
        painter.drawText(TextLeft, y + fm.ascent(), QString::fromLocal8Bit(Lines[i].c_str()));
        y += fm.height();
    }
}

void About::keyPressEvent(QKeyEvent* event)
{
    // QDialog itself would reject on Esc; handled here, the key gives the same accepted result as
    // the button.
    if (event->key() == Qt::Key_Escape) {
        AboutClose_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void About::AboutClose_Click()
{
    accept();
}

} // namespace mv
