// A menu command given while a modal window is up (one the program's own
// work opened: a message box, the About window, the error window) does not
// run inside the window's loop: it waits, and runs once the window has
// returned.
#include "support/ShownTerminal.h"

#include "platform/gui/PlatformGui.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

TEST(CommandsDuringAModalWindow, ACommandGivenWhileTheWindowIsUpRunsOnceItHasReturned)
{
    struct Case {
        const char* name;
        std::function<void(mv::App&)> open;  // returns once the window has been closed
    } const cases[] = {
        {"a message box", [](mv::App& a) { a.platform.messageBox("Find String", "String not found."); }},
        {"the About window", [](mv::App& a) { a.shell.AboutMorvex_Click(); }},
        {"the error window",
         [](mv::App& a) { a.platform.errorWindow("Morvex Error", "File not found.", "[  53:   OpenFile ]"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mvtest::ShownTerminal w;
        ASSERT_TRUE(w.load && w.t && w.active);
        mv::App& app = *w.app;
        mv::InstallDesktopPlatform(app);
        auto resetRan = [&] { return app.shell.LoadCount() > 1; };  // the window's own load was the first
        ASSERT_FALSE(resetRan());

        // Inside the window's loop the user chooses Terminal > Hard Reset;
        // the window stays up a while (the waiting command looks again
        // meanwhile), then the user closes it.
        bool given = false, ranWhenGiven = true, ranWhileUp = true;
        size_t waitingWhenGiven = 0;
        QTimer::singleShot(0, [&] {
            if (!QApplication::activeModalWidget()) return;
            given = true;
            w.t->ResetHard->trigger();
            ranWhenGiven = resetRan();
            waitingWhenGiven = app.shell.Commands.Waiting();
            QTimer::singleShot(100, [&] {
                ranWhileUp = resetRan();
                if (QWidget* box = QApplication::activeModalWidget()) box->close();
            });
        });
        c.open(app);
        ASSERT_TRUE(given) << "the window did not come up";
        EXPECT_FALSE(ranWhenGiven) << "the command ran inside the window's loop";
        EXPECT_EQ(waitingWhenGiven, 1u);
        EXPECT_FALSE(ranWhileUp) << "the command ran while the window was up";
        EXPECT_TRUE(QTest::qWaitFor(resetRan, 5000)) << "the command did not run after the window";
        EXPECT_EQ(app.shell.Commands.Waiting(), 0u);
    }
}
