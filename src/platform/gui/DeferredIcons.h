#pragma once
// The program's widget style: the desktop's own, but for the menu bar's
// overflow arrow, which is read from its picture file only when it is first
// drawn. Every menu bar makes that button at once and almost never shows it,
// and reading the file loads every image-format plugin to find its reader
// (a few milliseconds on the road to the first window).

#include <QProxyStyle>

namespace mv {

class DeferredIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Puts the style on the application; before the first widget is made.
void InstallDeferredIconStyle();

} // namespace mv
