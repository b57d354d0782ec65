/*
 * Measures labels and buttons as they stand and answers with a message about the first thing that
 * does not fit, an empty string meaning no complaint. CaptionCut chooses the rule by widget type
 * and asks ButtonTextArea for the room when the widget is a button; other widget types pass
 * unmeasured. OutsideParent is a separate check on position. Sizes are read without triggering a
 * layout, so the window must have its final geometry before these are called.
 */
#pragma once
// Whether caption controls show their whole text in their own font: each
// control's text area measured against QFontMetrics of its caption.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>

#include <string>

namespace mvtest {

// The area a button's style leaves for its caption.
inline QRect ButtonTextArea(const QAbstractButton* b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.rect = b->rect();
    // Check boxes and radio buttons give part of their width to the indicator, so each needs its
    // own style element; the push button's is the fallback.
    if (qobject_cast<const QCheckBox*>(b)) return b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    if (qobject_cast<const QRadioButton*>(b))
        return b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
}

// "" when the control shows its whole caption, else what does not fit.
inline std::string CaptionCut(const QWidget* w)
{
    const QFontMetrics fm(w->font());
    // For example, "Open" needing 40 with 32 available reads: "Open" needs 40 pixels wide, has 32.
    auto said = [&](const QString& text, int need, int room, const char* dim) {
        return "\"" + text.toStdString() + "\" needs " + std::to_string(need) + " " + dim + ", has " +
               std::to_string(room);
    };
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        // contentsRect already excludes the frame, but not the label's margin: with a margin of 2,
        // a 100x20 contents area leaves 96x16.
        const QRect area = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const QString text = l->text();
        if (l->wordWrap()) {
            // Wrapping breaks between words, so a single word wider than the area is cut however
            // tall the label is. The height check below would not reveal that.
            for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                if (fm.horizontalAdvance(word) > area.width())
                    return said(word, fm.horizontalAdvance(word), area.width(), "pixels wide");
            // The width is fixed and the height practically unlimited, so the result is the height
            // the wrapped lines really take, say 45 pixels against an area of 40.
            const int h =
                fm.boundingRect(QRect(0, 0, area.width(), 100000), int(l->alignment()) | Qt::TextWordWrap, text)
                    .height();
            if (h > area.height()) return said(text, h, area.height(), "pixels high");
            return {};
        }
        if (fm.horizontalAdvance(text) > area.width())
            return said(text, fm.horizontalAdvance(text), area.width(), "pixels wide");
        if (fm.height() > area.height()) return said(text, fm.height(), area.height(), "pixels high");
        return {};
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        // The ampersand marks the shortcut letter and is not drawn: "&Open" is measured as "Open".
        const QString text = QString(b->text()).remove('&');
        const QRect area = ButtonTextArea(b);
        if (fm.horizontalAdvance(text) > area.width())
            return said(text, fm.horizontalAdvance(text), area.width(), "pixels wide");
        // Height is held against the whole button, while the width above is held against the
        // style's text area.
        if (fm.height() > b->height()) return said(text, fm.height(), b->height(), "pixels high");
        return {};
    }
    return {};
}

// "" when w lies wholly inside its parent's area.
inline std::string OutsideParent(const QWidget* w)
{
    // geometry() is in the parent's coordinates, so it compares directly with the parent's rect.
    // Touching the edge counts as inside: in a parent 100 wide, a child at x 60 may be 40 wide but
    // not 41. A window without a parent passes.
    const QWidget* p = w->parentWidget();
    if (!p || p->rect().contains(w->geometry())) return {};
    return "outside its parent";
}

} // namespace mvtest
