#pragma once
// Checks shared by the caption tests: every caption control of a window
// shows its whole text, controls stand apart, and a loaded main window.

#include "support/CaptionFit.h"
#include "support/TestApp.h"

#include "shell/Fonts.h"
#include "shell/gui/MV.h"
#include "shell/gui/Terminal.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

#include <vector>

namespace captiontest {

inline bool FontsRegistered()
{
    static const bool ok = mv::RegisterTerminalFonts(MORVEX_BUILD_DIR) == -1;
    return ok;
}

// Every caption control under `top` shows its whole text inside its parent.
inline void ExpectCaptionsFit(const QWidget* top)
{
    std::vector<const QWidget*> controls;
    for (const QWidget* w : top->findChildren<QWidget*>())
        if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w)) controls.push_back(w);
    ASSERT_FALSE(controls.empty());
    for (const QWidget* w : controls) {
        QString text = qobject_cast<const QLabel*>(w) ? static_cast<const QLabel*>(w)->text()
                                                       : static_cast<const QAbstractButton*>(w)->text();
        if (text.isEmpty()) continue;
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(mvtest::CaptionCut(w), "");
        EXPECT_EQ(mvtest::OutsideParent(w), "");
    }
}

// No two of these controls share pixels.
inline void ExpectApart(const std::vector<const QWidget*>& ws)
{
    for (std::size_t i = 0; i < ws.size(); ++i)
        for (std::size_t j = i + 1; j < ws.size(); ++j)
            EXPECT_FALSE(ws[i]->geometry().intersects(ws[j]->geometry()))
                << ws[i]->metaObject()->className() << " " << i << " overlaps " << j;
}

struct LoadedTerminal {
    LoadedTerminal() : splash(*app, "")
    {
        splash.EndProgram = [](int) {};
        loaded = splash.Form_Load();
        t = splash.terminal();
    }
    ~LoadedTerminal() { splash.Form_Unload(); }
    mvtest::TestApp app{60};
    mv::MV splash;
    mv::Terminal* t = nullptr;
    bool loaded = false;
};

} // namespace captiontest
