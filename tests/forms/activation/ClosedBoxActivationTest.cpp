// The forms window activated right after a message box over it was closed.
// The box deletes itself on close, and it was closed inside a nested event
// loop (one of the program's waits), so its deferred delete belongs to that
// level: any step that lets events run while Qt walks the windows to deliver
// the activation would delete the box, and Qt would then deliver the box's
// deactivation to freed memory. The window's repaint on activation and on
// show comes once Qt has delivered them, never inside the delivery: no copy
// to the window is made before the delivery returns, the box is still there
// then, and the repaint follows once the event loop turns. (The repaint
// itself lets no events run, as no drawing does; the cases check that it
// stays out of Qt's walk whatever it comes to do.)
//
// A fault here takes the whole process down, so these cases have a test
// program of their own.

#include "support/TestApp.h"

#include "forms/gui/Plexa.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace mvtest {
namespace {

class ClosedBoxActivationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = app->host.download.FormFilePath();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFileBytes(path, "/BACKGROUND (WIDTH 800 HEIGHT 600)\r\n/BUTTON (10 10 90 40 go)\r\n"
                             "/CHECK (10 60 agree)\r\n/RADIO (10 90 pay 1)\r\n/RADIO (30 90 pay 2)\r\n");
        app->host.ShowFormsWindow();
        life.PollingTimer_Timer();
        QApplication::processEvents();
        ASSERT_TRUE(life.PlexaInitialized());
        ASSERT_TRUE(plexa.isVisible());
        // The copies of the form to the window, counted.
        std::function<void(const mv::forms::WindowCopy&)> toWindow = app->forms.Redraw.Calls().ToWindow;
        app->forms.Redraw.SetToWindow([this, toWindow](const mv::forms::WindowCopy& c) {
            ++copies;
            toWindow(c);
        });
    }

    // A box over the forms window, made the active window, and closed by
    // the user inside a nested event loop.
    QPointer<QMessageBox> BoxClosedInANestedLoop()
    {
        auto* box = new QMessageBox(QMessageBox::NoIcon, "Forms Mode Error", "text", QMessageBox::Ok, &plexa);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        QApplication::setActiveWindow(box);
        QPointer<QMessageBox> kept(box);
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            if (kept) kept->close();
            loop.quit();
        });
        loop.exec();
        return kept;
    }

    TestApp app;
    mv::forms::gui::Plexa plexa{*app};
    mv::WindowLife& life = app->forms.Life;
    int copies = 0;
};

TEST_F(ClosedBoxActivationTest, TheBoxOutlivesQtsDeliveryAndTheWindowRepaintsAfterIt)
{
    struct Case {
        const char* what;
        void (*deliver)(QWidget&);
    };
    const Case cases[] = {
        {"activated", [](QWidget& w) { QApplication::setActiveWindow(&w); }},
        {"shown again",
         [](QWidget& w) {
             w.hide();
             w.show();
             QApplication::setActiveWindow(&w);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPointer<QMessageBox> box = BoxClosedInANestedLoop();
        ASSERT_TRUE(box) << "the box is deleted once the event loop turns, not before";
        const int before = copies;
        c.deliver(plexa);
        EXPECT_TRUE(box) << "the box was deleted while Qt delivered the event";
        EXPECT_EQ(copies, before) << "the window repainted while Qt delivered the event";
        // Once the event loop turns the box goes, and the window repaints.
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull() && copies > before; }, 5000));
    }
}

} // namespace
} // namespace mvtest
