#pragma once
// The fixed-layout dialogs give their controls' places in twips, the unit
// their layout was drawn in. A placer turns those places into pixels at the
// screen's twips per pixel and puts each new control there; the helpers
// beside it set a dialog's tab order in one list and centre a dialog over
// its parent.

#include <QRect>
#include <QWidget>

#include <initializer_list>
#include <utility>

namespace mv {

// A control's place in twips.
struct TwipsRect {
    int left = 0, top = 0, width = 0, height = 0;
};

class TwipsPlacer {
public:
    TwipsPlacer(int twipsPerPixelX, int twipsPerPixelY) : tx_(twipsPerPixelX), ty_(twipsPerPixelY) {}

    QRect Pixels(const TwipsRect& r) const { return QRect(r.left / tx_, r.top / ty_, r.width / tx_, r.height / ty_); }

    // w placed at r; returns w.
    template <class W>
    W* Place(W* w, const TwipsRect& r) const
    {
        w->setGeometry(Pixels(r));
        return w;
    }

    // A new W made from args (its text, its parent) and placed at r.
    template <class W, class... Args>
    W* Add(const TwipsRect& r, Args&&... args) const
    {
        return Place(new W(std::forward<Args>(args)...), r);
    }

private:
    int tx_;
    int ty_;
};

// Tab moves through the widgets in the order given.
inline void ChainTabOrder(std::initializer_list<QWidget*> order)
{
    QWidget* before = nullptr;
    for (QWidget* w : order) {
        if (before) QWidget::setTabOrder(before, w);
        before = w;
    }
}

// Moves the dialog to the middle of its parent's frame; with no parent it
// stays where it is.
inline void CentreOver(QWidget* dialog, const QWidget* parent)
{
    if (!parent) return;
    const QRect p = parent->frameGeometry();
    dialog->move(p.left() + (p.width() - dialog->width()) / 2, p.top() + (p.height() - dialog->height()) / 2);
}

} // namespace mv
