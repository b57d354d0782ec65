// The trace file is shown through the desktop's handler for a local file
// address: no command line is started.
#include "platform/gui/PlatformGui.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

namespace {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST(TraceViewer, OpensTheTraceAsALocalFileAddress)
{
    mvtest::TestApp t;
    mv::InstallDesktopPlatform(*t);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    t->output.UpdateDebugMode_Click();
    t->output.TraceLogLine("Received:", "data");
    t->output.UpdateDebugMode_Click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_TRUE(catcher.urls[0].isLocalFile());
    EXPECT_EQ(catcher.urls[0].toLocalFile().toStdString(), t->output.TraceFilePath());
    EXPECT_TRUE(t->platform.openedFiles.empty());  // the desktop's handler took it
}

} // namespace

#include "TraceViewerTest.moc"
