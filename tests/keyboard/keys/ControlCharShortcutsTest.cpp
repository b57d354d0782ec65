// The main window's control-character commands: shortcuts set while control
// characters are processed locally, cleared while they are transmitted.

#include "support/TestApp.h"

#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QAction>
#include <gtest/gtest.h>

namespace {

TEST(ControlCharShortcuts, SwitchWithTheModeAndFollowTheStoredSetting)
{
    mvtest::TestApp app(60);
    mv::MV splash(*app, "");
    splash.EndProgram = [](int) {};
    ASSERT_TRUE(splash.Form_Load());
    mv::Terminal* t = splash.terminal();
    ASSERT_NE(t, nullptr);
    const std::pair<QAction*, QKeySequence> items[] = {
        {t->SubsysBreak, QKeySequence("Ctrl+Y")},
        {t->LineDrawingOn, QKeySequence("Ctrl+N")},
        {t->LineDrawingOff, QKeySequence("Ctrl+O")},
        {t->XmitCntlChar, QKeySequence("Ctrl+T")},
        {t->UndoCommand, QKeySequence("Ctrl+Z")},
    };
    for (const auto& [a, keys] : items) EXPECT_EQ(a->shortcut(), keys) << a->text().toStdString();
    EXPECT_TRUE(t->ProcessCntlChar->isChecked());
    EXPECT_EQ(t->ProcessCntlChar->shortcut(), QKeySequence("Ctrl+Shift+F12"));

    t->XmitCntlChar->trigger();
    for (const auto& [a, keys] : items) EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
    EXPECT_TRUE(t->XmitCntlChar->isChecked());
    EXPECT_FALSE(t->ProcessCntlChar->isChecked());
    EXPECT_TRUE(app->settings.ControlCodeFlag);

    // The settings file now holds the mode; reading it applies it again.
    app->settings.ControlCodeFlag = false;
    app->settings.ReadSettingsFile(app->settings.SettingsFileName);
    EXPECT_TRUE(app->settings.ControlCodeFlag);
    EXPECT_TRUE(t->SubsysBreak->shortcut().isEmpty());

    t->ProcessCntlChar->trigger();
    for (const auto& [a, keys] : items) EXPECT_EQ(a->shortcut(), keys) << a->text().toStdString();
    EXPECT_FALSE(app->settings.ControlCodeFlag);
}

} // namespace
