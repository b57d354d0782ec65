/*
 * Swaps one standard icon, the horizontal extension button's, for an engine that holds just the
 * style and the icon's identifier. The first paint, pixmap or size query goes through Real, which
 * fetches the picture from the base style and keeps it.
 */
#include "platform/gui/DeferredIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>

namespace mv {

namespace {

// Stands for the base style's icon and asks for it at the first drawing or
// measurement.
class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine(const QStyle* style, QStyle::StandardPixmap which)
        : style_(const_cast<QStyle*>(style)), which_(which)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Real().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Real().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Real().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("mv-deferred"); }
    QIconEngine* clone() const override
    {
        auto* copy = new DeferredIconEngine(style_, which_);
        // A copy shares an icon already fetched; one cloned before that fetches its own.
        copy->real_ = real_;
        copy->loaded_ = loaded_;
        return copy;
    }
    // Answered without Real, since a mere null test would otherwise load the picture.
    bool isNull() override { return false; }

private:
    const QIcon& Real()
    {
        if (!loaded_) {
            // Set before the fetch, so it is tried once; with the style gone the icon stays empty.
            loaded_ = true;
            if (style_) real_ = style_->standardIcon(which_);
        }
        return real_;
    }

    // Turns null when the style is destroyed, which an icon may outlive.
    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    QIcon real_;
    bool loaded_ = false;
};

} // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                      const QWidget* widget) const
{
    // A request with an option goes straight through, as the engine keeps none to pass on later.
    if (icon == SP_ToolBarHorizontalExtensionButton && !option)
        return QIcon(new DeferredIconEngine(baseStyle(), icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}

void InstallDeferredIconStyle() { QApplication::setStyle(new DeferredIconStyle); }

} // namespace mv
