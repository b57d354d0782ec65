// The boxes open over the forms window when the host hands the terminal
// back, with the program's own desktop on the offscreen platform: each box
// that still means something stays up over the terminal window, which the
// user sees, and is answered there; the forms window's own warning goes.

#include "support/ShownTerminal.h"

#include "forms/gui/Plexa.h"
#include "platform/gui/PlatformGui.h"

#include <QApplication>
#include <QDialog>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace mvtest {
namespace {

QDialog* VisibleBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QDialog*>(w); box && box->isVisible()) return box;
    return nullptr;
}

TEST(BoxesAtTheHandBack, EachBoxOverTheFormsWindowIsAnsweredOverTheTerminalWindow)
{
    ShownTerminal w;
    ASSERT_TRUE(w.load && w.t && w.active);
    mv::App& app = *w.app;
    mv::InstallDesktopPlatform(app);
    mv::DesktopPort& desktop = app.platform.Desktop();
    mv::WindowLife& life = app.forms.Life;
    auto* forms = dynamic_cast<QWidget*>(&life.Window());
    ASSERT_NE(forms, nullptr);
    const std::string path = app.host.download.FormFilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFileBytes(path, "/CAPTION (Order entry)\r\n/ENTRYBOX (100 100 30 name)\r\n");

    int answers = 0;
    struct Case {
        const char* name;
        std::function<void()> open;
    } const cases[] = {
        // The large-font warning and the host's error box are plain messages.
        {"a plain message", [&] { desktop.OpenPlainMessage("Changing Large-Font Setting", "text", [&] { ++answers; }); }},
        {"the hard reset question", [&] { desktop.OpenQuestion("Hard Reset", "text", [&](bool) { ++answers; }); }},
        {"the error window", [&] { desktop.OpenErrorWindow("Error", "message", "", [&] { ++answers; }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers = 0;
        app.host.ShowFormsWindow();
        life.PollingTimer_Timer();
        QApplication::processEvents();
        ASSERT_TRUE(forms->isVisible());
        ASSERT_FALSE(w.t->isVisible());
        c.open();
        QApplication::processEvents();
        QDialog* box = VisibleBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->windowHandle());

        // The host's hand-back.
        ASSERT_TRUE(life.Close());
        QApplication::processEvents();
        QTest::qWait(50);
        ASSERT_TRUE(w.t->isVisible());
        ASSERT_FALSE(forms->isVisible());
        ASSERT_EQ(VisibleBox(), box) << "the box went";
        EXPECT_EQ(box->windowHandle()->transientParent(), w.t->windowHandle()) << "left over the hidden window";
        EXPECT_EQ(QApplication::activeModalWidget(), box);
        box->reject();
        QApplication::processEvents();
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(VisibleBox(), nullptr);
    }
}

} // namespace
} // namespace mvtest
