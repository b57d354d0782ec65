/*
 * Shows an error text and a report line in a modal dialog of fixed width whose height follows the
 * text. Filling sets the labels and lays them out, centring uses the size that results, and only
 * then does the modal loop start. A repeat count can be set while that loop runs; it reveals a
 * third label and lays the window out again, without moving it.
 */
#include "shell/gui/DisplayErrorForm.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace mv {

namespace {
// The window's layout in twips, at 15 twips to the pixel.
constexpr int px(int twips) { return (twips + 7) / 15; }
} // namespace

DisplayErrorForm::DisplayErrorForm(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFixedSize(px(6195), px(1800));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 224, 192));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    QFont font;
    font.setFamilies({"MS Sans Serif", "Sans Serif"});
    font.setPointSizeF(9.75);
    font.setBold(false);

    MsgLabel = new QLabel(this);
    MsgLabel->setGeometry(px(240), px(180), px(5655), px(990));
    NumLabel = new QLabel(this);
    NumLabel->setGeometry(px(240), px(1320), px(5655), px(420));
    RepeatLabel = new QLabel(this);
    RepeatLabel->setGeometry(px(240), px(1740), px(5655), px(300));
    RepeatLabel->hide();
    for (QLabel* label : {MsgLabel, NumLabel, RepeatLabel}) {
        label->setFont(font);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Keeps markup characters in an error text or path on screen as written instead of being
        // read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
}

void DisplayErrorForm::Show(const std::string& caption, const std::string& message,
                            const std::string& line)
{
    Fill(caption, message, line);
    // Must follow the fill, which may have made the window taller, and precede exec, which blocks
    // until the window is closed.
    Centre();
    exec();
}

void DisplayErrorForm::Centre()
{
    // On the screen of the window it stands in front of.
    QScreen* screen = nullptr;
    // The native window handle is null until Qt has created the window, and it may have no
    // transient parent; both cases fall back to the primary screen.
    if (const QWindow* own = windowHandle(); own && own->transientParent())
        screen = own->transientParent()->screen();
    if (!screen) screen = QApplication::primaryScreen();
    if (screen) {
        QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void DisplayErrorForm::Fill(const std::string& caption, const std::string& message,
                            const std::string& line)
{
    setWindowTitle(QString::fromLocal8Bit(caption.c_str()));
    MsgLabel->setText(QString::fromLocal8Bit(message.c_str()));
    NumLabel->setText(QString::fromLocal8Bit(line.c_str()));
    LayOut();
}

std::string DisplayErrorForm::RepeatText(int repeats)
{
    if (repeats <= 0) return {};
    return repeats == 1 ? std::string("Repeated once more.")
                        : "Repeated " + std::to_string(repeats) + " more times.";
}

void DisplayErrorForm::SetRepeats(int repeats)
{
    RepeatLabel->setText(QString::fromStdString(RepeatText(repeats)));
    // Set before the layout, which gives the label room only when it is not hidden.
    RepeatLabel->setVisible(repeats > 0);
    LayOut();
}

void DisplayErrorForm::LayOut()
{
    // The designed layout, grown where a long message or path needs more
    // room, so that nothing of the text is cut off.
    const int msgHeight = std::max(px(990), MsgLabel->heightForWidth(MsgLabel->width()));
    // How far the message outgrew its designed 66 pixels; the report line moves down by as much. A
    // message 100 pixels high gives 34, so that line starts at 122 instead of 88.
    const int extra = msgHeight - px(990);
    MsgLabel->resize(MsgLabel->width(), msgHeight);
    const int numHeight = std::max(px(420), NumLabel->heightForWidth(NumLabel->width()));
    NumLabel->setGeometry(px(240), px(1320) + extra, NumLabel->width(), numHeight);
    int bottom = NumLabel->geometry().bottom();
    // Asks for the label's own hidden flag, since isVisible would also be false while the window
    // itself is not yet shown.
    if (!RepeatLabel->isHidden()) {
        const int repeatHeight = std::max(px(300), RepeatLabel->heightForWidth(RepeatLabel->width()));
        RepeatLabel->setGeometry(px(240), bottom + 1, RepeatLabel->width(), repeatHeight);
        bottom = RepeatLabel->geometry().bottom();
    }
    // With short texts the report line ends at pixel 115, so 115 + 1 + 4 gives the designed 120. A
    // one-line repeat count ends at 135 and makes it 140.
    setFixedSize(px(6195), std::max(px(1800), bottom + 1 + px(60)));
}

} // namespace mv
