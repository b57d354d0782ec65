// Pictures of the find dialog, the print dialog and its status panel, the
// printer set-up, the insert indicator and the user-key dialog as an X server
// shows them, on a large screen and on an 800 x 600 one, kept in the build
// folder (test-artefacts/captions/<screen>) for review. The texts are
// checked there as well.

#include "CaptionChecks.h"

#include "display/gui/TerminalView.h"
#include "edit/gui/EditWindow.h"
#include "keyboard/gui/FuncKeyDefn.h"
#include "output/gui/PrintScreen.h"
#include "output/gui/PrinterSetupDialog.h"
#include "support/XvfbChild.h"

#include <QComboBox>
#include "edit/gui/EditWindow.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace captiontest;

// The window's area of the screen as the X server shows it.
bool Shoot(QWidget* w, const QString& file, QRect area = {})
{
    if (!QTest::qWaitForWindowExposed(w)) return false;
    QTest::qWait(400);
    if (area.isNull()) area = w->frameGeometry();
    const QPixmap shot = w->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    return shot.save(file, "PNG");
}

TEST(CaptionScreensChild, ShowsAndShootsEachWindow)
{
    const char* dirEnv = std::getenv("MORVEX_CAPTION_SHOTS");
    if (!std::getenv("MORVEX_CAPTION_CHILD") || !dirEnv) GTEST_SKIP() << "the parent starts this on an X server";
    const QString dir = QString::fromLocal8Bit(dirEnv);
    ASSERT_TRUE(FontsRegistered());
    mvtest::TestApp app(60);
    mv::MV splash(*app, "");
    mv::Terminal* t = mvtest::ShowMainWindow(*app, splash);
    ASSERT_NE(t, nullptr);

    // The insert indicator in the main window's status bar.
    if (!app->keyboard.InsertMode()) app->keyboard.SetInsertStatus();
    t->view()->SyncFromModel();
    const QLabel* indicator = nullptr;
    for (const QLabel* l : t->view()->findChildren<QLabel*>())
        if (!l->text().isEmpty() && l->text() == QString::fromStdString(app->render.InsertStatus().Caption))
            indicator = l;
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(mvtest::CaptionCut(indicator), "");
    const QWidget* bar = indicator->parentWidget()->parentWidget();
    EXPECT_TRUE(Shoot(t, dir + "/main-window.png"));
    EXPECT_TRUE(Shoot(t, dir + "/insert-indicator.png", QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())));

    // The find dialog.
    // The find dialog is built when first asked for.
    auto* edit = t->findChild<mv::EditWindow*>();
    ASSERT_NE(edit, nullptr);
    QDialog* find = edit->FindDialog();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->windowTitle(), "Find String");
    find->show();
    ExpectCaptionsFit(find);
    EXPECT_TRUE(Shoot(find, dir + "/find-dialog.png"));
    find->hide();

    // The print dialog, then its status panel at page 35.
    {
        mv::PrintScreen print(*app, t);
        print.show();
        ExpectCaptionsFit(&print);
        EXPECT_TRUE(Shoot(&print, dir + "/print-dialog.png"));
        print.setWindowTitle("Print Status");
        print.StatusPanel->show();
        print.StatusPanel->raise();
        print.ShowPage(35);
        ExpectCaptionsFit(&print);
        EXPECT_TRUE(Shoot(&print, dir + "/print-status.png"));
    }

    // The printer set-up.
    {
        QPrinter printer;
        mv::PrinterSetupDialog setup(app->platform, printer, t);
        setup.show();
        ExpectCaptionsFit(&setup);
        EXPECT_TRUE(Shoot(&setup, dir + "/printer-setup.png"));
    }

    // The user-key dialog, which must fit the screen.
    {
        mv::FuncKeyDefn keys(*app, t);
        keys.show();
        ExpectCaptionsFit(&keys);
        EXPECT_LE(keys.frameGeometry().width(), keys.screen()->availableGeometry().width());
        EXPECT_LE(keys.frameGeometry().height(), keys.screen()->availableGeometry().height());
        EXPECT_TRUE(Shoot(&keys, dir + "/user-keys.png"));
        keys.FuncCmd_Click(1);
    }
    std::printf("READY 0 done\n");
    std::fflush(stdout);
    splash.Form_Unload();
}

TEST(CaptionScreens, EachWindowIsShotOnALargeAndASmallScreen)
{
    if (std::getenv("MORVEX_CAPTION_CHILD")) GTEST_SKIP() << "the child runs only the windows";
    for (const char* screen : {"1280x1024", "800x600"}) {
        SCOPED_TRACE(screen);
        const QString dir = QString(MORVEX_BUILD_DIR) + "/test-artefacts/captions/" + screen;
        QDir(dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir));
        qputenv("MORVEX_CAPTION_SHOTS", dir.toLocal8Bit());
        mvtest::XvfbChild x("CaptionScreensChild.*", "MORVEX_CAPTION_CHILD", QString(screen) + "x24");
        qunsetenv("MORVEX_CAPTION_SHOTS");
        if (!x.skip.empty()) GTEST_SKIP() << x.skip;
        ASSERT_TRUE(x.failure.empty()) << x.failure;
        ASSERT_TRUE(x.Finish(60000)) << x.out;
        EXPECT_EQ(x.child.exitCode(), 0) << x.out;
        for (const char* name : {"main-window.png", "insert-indicator.png", "find-dialog.png", "print-dialog.png",
                                 "print-status.png", "printer-setup.png", "user-keys.png"}) {
            const QImage picture(dir + "/" + name);
            EXPECT_FALSE(picture.isNull()) << name;
        }
    }
}

} // namespace
