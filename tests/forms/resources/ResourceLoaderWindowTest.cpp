// The Qt "Resource Loader" window shows what the headless part works out and
// refuses its close box during a download.

#include "forms/gui/ResourceLoaderWindow.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace mv::forms;

namespace {
std::vector<std::string> Labels(const QWidget& w)
{
    std::vector<std::string> out;
    for (const QLabel* l : w.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) out.push_back(l->text().toStdString());
    return out;
}
bool HasLabel(const QWidget& w, const std::string& text)
{
    const auto all = Labels(w);
    return std::find(all.begin(), all.end(), text) != all.end();
}
} // namespace

TEST(ResourceLoaderWindow, ShowsTheViewAndRefusesCloseDuringDownload)
{
    ResourceLoaderWindow window;
    ResourceLoader loader(window);  // its Load hands the window the close step
    EXPECT_EQ(window.windowTitle(), "Resource Loader");
    loader.Load({100, 100, 800, 600, true});
    EXPECT_EQ(window.pos(), QPoint(100 + (800 - window.width()) / 2, 100 + (600 - window.height()) / 2));
    loader.SetResourceDownloadDone(false);
    loader.StartFile(1, 2, "<b>pic.gif</b>");
    loader.ShowIfHidden();
    EXPECT_TRUE(window.isVisible());
    loader.Header("Content-Length", "4000");
    loader.StartTransfer(0);
    loader.Transfer(1000, 999);
    EXPECT_TRUE(HasLabel(window, "File: <b>pic.gif</b>"));  // plain text, as named
    EXPECT_TRUE(HasLabel(window, "caching 1000 of 4000 bytes at 8 Kbps"));
    EXPECT_TRUE(HasLabel(window, " 4 Kbytes"));
    EXPECT_DOUBLE_EQ(window.Shown().ProgressWidth, 4215 / 4.0);

    // The close box refused: the window stays up with its progress.
    EXPECT_FALSE(window.close());
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(HasLabel(window, "caching 1000 of 4000 bytes at 8 Kbps"));
    EXPECT_DOUBLE_EQ(window.Shown().ProgressWidth, 4215 / 4.0);
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Improper Exit Warning");
    EXPECT_EQ(box->text().toStdString(), "Please allow all the files to download;\nthen, you can exit MVForms gracefully.");
    box->close();

    loader.ShowIfHidden();
    EXPECT_TRUE(window.isVisible());
    loader.SetResourceDownloadDone(true);
    loader.Unload();
    EXPECT_FALSE(window.isVisible());
}

// The refused close's warning is the loader's: it stands over the loader and
// goes with it, whether the loader is unloaded or destroyed while it is up.
TEST(ResourceLoaderWindow, TheWarningGoesWithTheLoader)
{
    for (const bool unload : {true, false}) {
        SCOPED_TRACE(unload ? "unloaded" : "destroyed");
        auto* window = new ResourceLoaderWindow;
        QPointer<QMessageBox> box;
        {
            ResourceLoader loader(*window);
            loader.Load({100, 100, 800, 600, true});
            loader.SetResourceDownloadDone(false);
            loader.StartFile(1, 1, "pic.gif");
            loader.ShowIfHidden();
            ASSERT_FALSE(window->close());
            QApplication::processEvents();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->parentWidget(), window);
            if (unload) {
                loader.SetResourceDownloadDone(true);
                loader.Unload();
                QApplication::processEvents();
                EXPECT_TRUE(!box || !box->isVisible()) << "the warning stays up after the unload";
            }
        }
        window->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(!box || !box->isVisible()) << "the warning stays up after the loader";
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QMessageBox*>(w) && w->isVisible());
        if (box) {  // the box a loader left up, not to stand over the next case
            box->deleteLater();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
