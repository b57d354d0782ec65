// The program's style hands out the menu bar's overflow arrow unread; drawn,
// it is the desktop style's own arrow, and every other icon is untouched.
#include "platform/gui/DeferredIcons.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

TEST(DeferredIconStyle, TheOverflowArrowIsTheStylesOwnWhenDrawn)
{
    mv::DeferredIconStyle style;
    QStyle* base = style.baseStyle();
    struct Case {
        QStyle::StandardPixmap which;
        QSize size;
        QIcon::Mode mode;
    } cases[] = {
        {QStyle::SP_ToolBarHorizontalExtensionButton, QSize(16, 16), QIcon::Normal},
        {QStyle::SP_ToolBarHorizontalExtensionButton, QSize(32, 32), QIcon::Disabled},
        {QStyle::SP_ToolBarHorizontalExtensionButton, QSize(10, 24), QIcon::Active},
        {QStyle::SP_DialogOkButton, QSize(16, 16), QIcon::Normal},
        {QStyle::SP_TitleBarCloseButton, QSize(16, 16), QIcon::Normal},
    };
    for (const Case& c : cases) {
        const QIcon icon = style.standardIcon(c.which);
        const QIcon own = base->standardIcon(c.which);
        ASSERT_FALSE(icon.isNull()) << c.which;
        EXPECT_EQ(icon.actualSize(c.size, c.mode), own.actualSize(c.size, c.mode)) << c.which;
        EXPECT_EQ(icon.pixmap(c.size, c.mode).toImage(), own.pixmap(c.size, c.mode).toImage()) << c.which;
        EXPECT_EQ(icon.pixmap(c.size, 2.0, c.mode).toImage(), own.pixmap(c.size, 2.0, c.mode).toImage()) << c.which;
    }
    // A copy made before the first drawing draws the same.
    const QIcon first = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon copy = first;
    EXPECT_EQ(copy.pixmap(16, 16).toImage(),
              base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16, 16).toImage());
}
