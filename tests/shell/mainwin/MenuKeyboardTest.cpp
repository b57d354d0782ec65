// The real menu bar of the main window, driven through the window as the
// window system delivers input: a menu closed without a choice gives the
// keyboard back to the terminal, so typed text goes to the host; Alt with a
// menu's underlined letter, and an item's underlined letter, still work.
#include "host/HostInputTestAccess.h"
#include "support/ShownTerminal.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Keys and clicks go to the window, which hands them on as for a real
// keyboard and mouse: to the open menu, the focus widget or a shortcut.
struct ShownTerminal : mvtest::ShownTerminal {
    QWindow* window() const { return t->windowHandle(); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window(), k, mods); }
    void type(const std::string& text)
    {
        for (char c : text) QTest::keyClick(window(), c);
    }
    void clickAt(QWidget* w, QPoint p) { QTest::mouseClick(window(), Qt::LeftButton, {}, w->mapTo(t, p)); }
    void clickMenuTitle(QMenu* menu)
    {
        clickAt(t->menuBar(), t->menuBar()->actionGeometry(menu->menuAction()).center());
    }
    bool anyMenuOpen() const { return QApplication::activePopupWidget() != nullptr; }
    // Three rows of text from the host, the cursor on the third: the Edit
    // menu's Home would move it.
    int ThreeRows()
    {
        mv::RawInput(app->host.input).SetWaiting("one\r\ntwo\r\nthree");
        app->host.PollingCommBuffer();
        return app->mem.CurRow();
    }
};

} // namespace

TEST(MenuKeyboard, AMenuClosedWithoutAChoiceGivesTheKeyboardBackToTheTerminal)
{
    struct Case {
        const char* name;
        std::function<void(ShownTerminal&)> open, close;
    } const cases[] = {
        {"a click on File, then Escape", [](ShownTerminal& w) { w.clickMenuTitle(w.t->FileMenu); },
         [](ShownTerminal& w) { w.key(Qt::Key_Escape); }},
        {"Alt+F, then Escape", [](ShownTerminal& w) { w.key(Qt::Key_F, Qt::AltModifier); },
         [](ShownTerminal& w) { w.key(Qt::Key_Escape); }},
        {"a click on File, then a click on the terminal picture",
         [](ShownTerminal& w) { w.clickMenuTitle(w.t->FileMenu); },
         [](ShownTerminal& w) {
             QWidget* picture = w.t->view()->TerminalWindow();
             w.clickAt(picture, picture->rect().center());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownTerminal w;
        ASSERT_TRUE(w.load && w.t);
        ASSERT_TRUE(w.active);
        mv::App& app = *w.app;
        const int row = w.ThreeRows();
        ASSERT_EQ(row, 2);

        c.open(w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.t->FileMenu->isVisible(); }, 5000));
        c.close(w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.anyMenuOpen(); }, 5000));

        w.type("echo abc");
        EXPECT_EQ(w.link->sent, "echo abc");
        EXPECT_FALSE(w.anyMenuOpen());
        EXPECT_EQ(app.mem.CurRow(), row) << "no menu command ran";
        EXPECT_EQ(QApplication::focusWidget(), w.t->view()->TerminalWindow());
    }
}

TEST(MenuKeyboard, AltAndTheUnderlinedLettersStillOpenMenusAndRunCommands)
{
    ShownTerminal w;
    ASSERT_TRUE(w.load && w.t);
    ASSERT_TRUE(w.active);
    mv::App& app = *w.app;
    ASSERT_EQ(w.ThreeRows(), 2);

    // Alt+E opens "&Edit"; its "&Home" runs on H.
    w.key(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.t->EditMenu->isVisible(); }, 5000));
    w.key(Qt::Key_H);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.anyMenuOpen(); }, 5000));
    EXPECT_EQ(app.mem.CurRow(), 0);
    EXPECT_EQ(w.link->sent, "");

    // After the command the keyboard is the terminal's again.
    w.type("ls");
    EXPECT_EQ(w.link->sent, "ls");

    // Escape after a menu opened from the keyboard, then Alt+T opens the next.
    w.key(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.t->EditMenu->isVisible(); }, 5000));
    w.key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.anyMenuOpen(); }, 5000));
    w.key(Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.t->TerminalMenu->isVisible(); }, 5000));
    w.key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.anyMenuOpen(); }, 5000));
    w.type("x");
    EXPECT_EQ(w.link->sent, "lsx");
}

// F10 is the terminal's User key while it is switched on; while the host has
// switched it off the key is the window system's, and opens the first menu.
TEST(MenuKeyboard, F10OpensTheFirstMenuOnlyWhileTheFunctionKeysLeaveItAlone)
{
    ShownTerminal w;
    ASSERT_TRUE(w.load && w.t);
    ASSERT_TRUE(w.active);
    mv::App& app = *w.app;

    w.key(Qt::Key_F10);
    EXPECT_EQ(app.fkeys.CurFuncPath(), mv::FunctionKeys::UserKeySet);
    EXPECT_FALSE(w.anyMenuOpen());

    int off = 2;
    app.fkeys.EnableFuncKey(0, 9, off);
    w.key(Qt::Key_F10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.t->FileMenu->isVisible(); }, 5000));
    w.key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.anyMenuOpen(); }, 5000));
    w.type("x");
    EXPECT_EQ(w.link->sent, "x");
}
