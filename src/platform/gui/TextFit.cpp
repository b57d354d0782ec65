/*
 * Measures captions with a widget's own font and enlarges widgets and message boxes to suit.
 * GrowToText settles the width first and measures the height at that width, because a wrapping
 * label gets shorter as it gets wider. A message box is widened through its layout instead, as it
 * works out its own size.
 */
#include "platform/gui/TextFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace mv {

namespace {

// Room a push button's frame and padding take beside its caption.
constexpr int ButtonPadding = 12;

// Room a window manager's caption takes beside its title: the window's icon,
// three buttons and their spacing.
constexpr int CaptionChrome = 110;

// Frame and margin count on both sides, the indent once; a negative indent, Qt's default, adds
// nothing. Frame 1, margin 2 and indent 4 give 2 * 3 + 4 = 10.
int LabelChrome(const QLabel* l) { return 2 * (l->frameWidth() + l->margin()) + std::max(0, l->indent()); }

} // namespace

int ButtonFitWidth(const QWidget* button, const QString& caption)
{
    return QFontMetrics(button->font()).horizontalAdvance(QString(caption).remove('&')) + ButtonPadding;
}

int TextFitWidth(const QWidget* w)
{
    const QFontMetrics fm(w->font());
    // This test must precede the next, since a QPushButton is a QAbstractButton too and would
    // otherwise get its size hint.
    if (const auto* b = qobject_cast<const QPushButton*>(w)) return ButtonFitWidth(b, b->text());
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->sizeHint().width();
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        int text = 0;
        if (l->wordWrap()) {
            for (const QString& word : l->text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                text = std::max(text, fm.horizontalAdvance(word));
        } else {
            text = fm.horizontalAdvance(l->text());
        }
        return text + LabelChrome(l) + 1;
    }
    return w->width();
}

int TextFitHeight(const QWidget* w, int width)
{
    const QFontMetrics fm(w->font());
    if (qobject_cast<const QPushButton*>(w)) return fm.height() + 4;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->sizeHint().height();
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        const int chrome = LabelChrome(l);
        if (!l->wordWrap()) return fm.height() + chrome;
        // The great height leaves the width alone to decide where lines break; the width is kept
        // at 1 or more for labels narrower than their chrome.
        const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, width - chrome), 100000),
                                        int(l->alignment()) | Qt::TextWordWrap, l->text());
        return r.height() + chrome;
    }
    return w->height();
}

int GrowToText(QWidget* w)
{
    QRect g = w->geometry();
    g.setWidth(std::max(g.width(), TextFitWidth(w)));
    g.setHeight(std::max(g.height(), TextFitHeight(w, g.width())));
    w->setGeometry(g);
    return g.x() + g.width();
}

int TitleFitWidth(const QString& title)
{
    // Zero tells KeepTitleWhole to leave the box alone, so an untitled box is not widened for the
    // caption's chrome.
    if (title.isEmpty()) return 0;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + CaptionChrome;
}

void KeepTitleWhole(QMessageBox& box)
{
    const int need = TitleFitWidth(box.windowTitle());
    if (need == 0) return;
    // The box sets its own fixed size from its layout's least width each time
    // it is shown: a row of that width across the layout widens it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The margins lie outside the cells, so they come off the spacer's width: a need of 300
        // with side margins of 10 gives 280. The layout owns the spacer.
        const QMargins m = grid->contentsMargins();
        const int room = std::max(0, need - m.left() - m.right());
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      std::max(1, grid->columnCount()));
    } else {
        box.setMinimumWidth(need);
    }
}

} // namespace mv
