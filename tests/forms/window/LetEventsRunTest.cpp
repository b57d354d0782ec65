// The forms window lets events run between the steps of drawing a form, and
// never inside Qt's own delivery of an event: a step that the events let
// through starts lets none run itself, and the window's show and activation
// repaint (whose steps let events run) once Qt has delivered them. Inside
// such a delivery Qt holds the windows and widgets it walks; a closed
// message box waiting to be deleted would be deleted under it.

#include "support/TestApp.h"

#include "forms/gui/Plexa.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace mvtest {
namespace {

TEST(FormsLetEventsRunTest, AStepInsideAnotherLetsNoEventsRun)
{
    TestApp app;
    // Two pending events; the first one's handler draws (a repaint step).
    std::vector<int> depths;
    int depth = 0;
    const auto handler = [&] {
        depths.push_back(depth);
        ++depth;
        app->forms.Redraw.ProcessEvents();
        --depth;
    };
    QMetaObject::invokeMethod(qApp, handler, Qt::QueuedConnection);
    QMetaObject::invokeMethod(qApp, handler, Qt::QueuedConnection);
    app->forms.Script.ProcessEvents();  // a step of the form's drawing
    // Both ran in the outer step, the second not inside the first.
    EXPECT_EQ(depths, (std::vector<int>{0, 0}));
    // Outside any step, a step lets events run again.
    QMetaObject::invokeMethod(qApp, handler, Qt::QueuedConnection);
    app->forms.Redraw.ProcessEvents();
    EXPECT_EQ(depths.size(), 3u);
}

class FormsWindowDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = app->host.download.FormFilePath();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFileBytes(path, "/BACKGROUND (WIDTH 800 HEIGHT 600)\r\n/RADIO (10 10 size 1)\r\n/RADIO (30 10 size 2)\r\n");
        app->host.ShowFormsWindow();
        life.PollingTimer_Timer();
        QApplication::processEvents();
        ASSERT_TRUE(life.PlexaInitialized);
    }
    // A message box over the forms window, the active window until the user
    // has just closed it: Qt deletes it once the event loop turns, and
    // delivers it the deactivation when the forms window is activated.
    QPointer<QMessageBox> ClosedBox()
    {
        auto* box = new QMessageBox(QMessageBox::NoIcon, "Forms Mode Error", "text", QMessageBox::Ok, &plexa);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        QApplication::setActiveWindow(box);
        box->close();
        return box;
    }

    TestApp app;
    mv::forms::gui::Plexa plexa{*app};
    mv::WindowLife& life = app->forms.Life;
};

TEST_F(FormsWindowDeliveryTest, ShowAndActivationRepaintAfterQtHasDeliveredThem)
{
    struct Case {
        const char* what;
        void (*deliver)(QWidget&);
    };
    const Case cases[] = {
        {"shown again", [](QWidget& w) {
             w.hide();
             w.show();
         }},
        {"activated", [](QWidget& w) { QApplication::setActiveWindow(&w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPointer<QMessageBox> box = ClosedBox();
        ASSERT_TRUE(box);
        c.deliver(plexa);
        EXPECT_TRUE(box) << "the box was deleted while Qt delivered the event";
        // The repaint comes once the event loop turns, and the box goes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 5000));
    }
}

} // namespace
} // namespace mvtest
