// A message box with a short text is still wide enough for its title beside
// a window manager's icon and caption buttons: the host's ONERROR box shows
// "Forms Mode Error" whole, not "Fo... ror".
#include "support/TestApp.h"

#include "platform/Platform.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/PlatformGui.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// What a caption takes beside its title at the least: an icon and three
// buttons.
constexpr int kCaptionButtons = 100;

int TitleNeeds(const QString& title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kCaptionButtons;
}

} // namespace

TEST(MessageBoxTitle, AShortTextLeavesTheTitleWhole)
{
    mvtest::TestApp app(60);
    mv::App& a = *app;
    mv::InstallDesktopPlatform(a);
    mv::Platform& platform = a.platform;

    struct Case {
        const char* name;
        std::function<void()> open;
    } const cases[] = {
        {"the host's ONERROR",
         [&] {
             std::string line = "ONERROR:x";
             a.forms.Commands.ExecuteHostCmd(line);
         }},
        {"a plain message", [&] { platform.Desktop().OpenPlainMessage("Improper Exit Warning", "x", {}); }},
        {"a question", [&] { platform.Desktop().OpenQuestion("Hard Reset Terminal", "x", {}); }},
        {"a message", [&] { platform.messageBox("Changing Large-Font Setting", "x"); }},
        {"a modal box",
         [&] { mv::AskModal(platform, QMessageBox::Warning, nullptr, "Connection Settings", "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString title;
        int width = 0;
        QTimer watcher;
        watcher.setInterval(10);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            title = box->windowTitle();
            width = box->width();
            box->close();
        });
        watcher.start();
        c.open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !title.isEmpty() && !QApplication::activeModalWidget(); }, 5000));
        watcher.stop();
        ASSERT_FALSE(title.isEmpty());
        EXPECT_GE(width, TitleNeeds(title)) << title.toStdString();
        QApplication::processEvents();
    }
}
