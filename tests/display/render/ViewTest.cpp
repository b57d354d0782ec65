// The view widget over a filled memory: it shows the painted picture, places
// the controls of the layout and hands the user's moves to the handlers.
#include "RenderFixture.h"
#include "display/DisplayMemoryTestAccess.h"
#include "display/gui/TerminalView.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace rendertest;

class ViewTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        for (int row = 0; row < 60; ++row) {
            std::string text = "row " + std::to_string(row) + "  lorem ipsum dolor sit amet";
            SetRow(row, text, row % 4 == 1 ? Runs(static_cast<int>(text.size()), {{'@', 8}, {'B', 0}}) : "");
        }
        mv::RawMemory(app->mem).TopRow = 36;
        mv::RawMemory(app->mem).CurRow = 23;
        mv::RawMemory(app->mem).CurCol = 5;
        app->settings.CursorShape = 2;
        app->fkeys.CntlLabel1[0] = "  Line";
        app->fkeys.CntlLabel2[0] = " Modify";
        view = std::make_unique<mv::TerminalView>(*app);
        app->render.SetScreenDimensions(24, 80);
        app->render.BuildTermForm();
        view->show();
        QApplication::processEvents();
        PaintAll();
        QApplication::processEvents();
    }
    void TearDown() override { view.reset(); }

    std::unique_ptr<mv::TerminalView> view;
};

TEST_F(ViewTest, ShowsThePictureAndTheControls)
{
    const mv::Rendering& r = app->render;
    EXPECT_EQ(view->size(), QSize(static_cast<int>(r.Window().Width / 15) - 8, static_cast<int>(r.Window().Height / 15) - 46));
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString dir = qEnvironmentVariable("MORVEX_SCREENSHOT_DIR", QDir::tempPath());
    shot.save(dir + "/morvex_view.png");
    // The picture is shown as composed (left of the vertical bar, above the
    // function keys).
    const QImage pic = r.SourceDC;
    for (QPoint p : {QPoint(10, 10), QPoint(100, 8 + 16 + 3), QPoint(300, 200)})
        EXPECT_EQ(shot.pixel(p) & 0xFFFFFF, pic.pixel(p) & 0xFFFFFF) << p.x() << "," << p.y();
    EXPECT_EQ(view->TermVScroll()->geometry(), QRect(r.TermVScrollRect.Left, 0, 17, r.TerminalWindow.Height));
    EXPECT_EQ(view->TermVScroll()->maximum(), r.TermVScroll().Max);
    EXPECT_EQ(view->TermVScroll()->value(), 59);
    int keys = 0;
    for (QObject* o : view->TerminalWindow()->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && w->height() == r.ControlButton[0].Height) ++keys;
    EXPECT_EQ(keys, r.TwelveKeyRow ? 12 : 8);
}

TEST_F(ViewTest, BarAndButtonsReachTheHandlers)
{
    mv::Rendering& r = app->render;
    view->TermVScroll()->setValue(40);  // the user moves the bar 19 rows up
    QApplication::processEvents();
    EXPECT_EQ(app->mem.TopRow(), 17);  // the cursor keeps its window line: row 17 + 23 = 40
    EXPECT_EQ(r.VScrollValue, 40);
    EXPECT_EQ(view->TermVScroll()->value(), 40);
    const int scheme = app->settings.ColorIndex;
    QPushButton* color = nullptr;
    for (QPushButton* b : view->findChildren<QPushButton*>())
        if (b->text() == "color") color = b;
    ASSERT_NE(color, nullptr);
    QTest::mouseClick(color, Qt::LeftButton);
    EXPECT_EQ(app->settings.ColorIndex, (scheme + 1) % 13);
    QTest::mouseClick(color, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(app->settings.ColorIndex, scheme);
}

TEST_F(ViewTest, FollowsFontSizeChanges)
{
    mv::Rendering& r = app->render;
    r.ChangeFontSize_Click();
    QApplication::processEvents();
    EXPECT_EQ(app->settings.FontIndex, 2);
    EXPECT_EQ(view->TerminalWindow()->width(), r.TerminalWindow.Width);
    EXPECT_EQ(r.SourceDC.width(), r.TerminalWindow.Width);
    EXPECT_EQ(r.ScreenRows, 24);
    EXPECT_EQ(r.VisibleCols, 80);
}

TEST_F(RenderTest, ViewInAMainWindowGetsTheSizeForItsLines)
{
    QMainWindow top;
    top.menuBar()->addMenu("&File");
    auto* view = new mv::TerminalView(*app);
    top.setCentralWidget(view);
    mv::Rendering& r = app->render;
    r.SetScreenDimensions(24, 80);
    r.BuildTermForm();
    top.show();
    QApplication::processEvents();
    EXPECT_EQ(view->width(), static_cast<int>(r.Window().Width / 15) - 8);
    EXPECT_EQ(view->height(), static_cast<int>(r.Window().Height / 15) - 46);
    int rows = 0, cols = 0;
    r.GetTermDimensions(rows, cols);
    EXPECT_EQ(rows, 24);
    EXPECT_EQ(cols, 80);
    // A larger font: the window follows.
    r.ChangeFontSize_Click();
    QApplication::processEvents();
    EXPECT_EQ(view->width(), static_cast<int>(r.Window().Width / 15) - 8);
    EXPECT_EQ(r.ScreenRows, 24);
    EXPECT_EQ(r.SourceDC.size(), QSize(view->width() - 17, view->height() - 25));
}
