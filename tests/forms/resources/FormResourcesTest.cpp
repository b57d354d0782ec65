// The resource lines of a form run by the program's own script interpreter:
// the server's port, one time limit for all the lines of a run, and the
// "Resource Loader" window over the forms window with its close box.

#include "ResourceFixture.h"

#include "support/TestApp.h"

#include "forms/FormScript.h"
#include "forms/Forms.h"
#include "forms/gui/FormsWindowsInstall.h"
#include "forms/gui/Plexa.h"
#include "forms/gui/ResourceLoaderWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace {

using restest::ReadFile;
using restest::WriteFile;

class FormResourcesTest : public restest::ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        app->shell.Files().MakeProgramFolders();
        mv::forms::FormScript& s = app->forms.Script;
        s.SetSizeStep(2);
        s.SizeLayerSize();
        s.SetCacheFolder(app->shell.Files().ProgramPath("cache"));
    }
    // One run of a form.
    void RunForm(const std::string& text)
    {
        mv::forms::TextScriptLines lines(text);
        app->forms.Script.SetNewFormLoaded(true);
        app->forms.Script.InterpretScript(lines);
    }
    std::string Cache(const std::string& name) { return app->shell.Files().ProgramPath("cache/" + name); }

    mvtest::TestApp app{200};
};

TEST_F(FormResourcesTest, FtpServerOnAPortAbove32767)
{
    const std::string picture = restest::Pattern(3000);
    WriteFile(served + "/logo.gif", picture);
    restest::PythonPeer peer;
    int port = restest::FreeHighPort();
    ASSERT_GT(port, 32767);
    ASSERT_TRUE(StartFtp(peer, port, "ftpuser", "ftp-pw"));
    RunForm("/RESOURCES (logo.gif)\r\n/RESOURCESERVER (ftp://127.0.0.1/ PORT " + std::to_string(port) +
            " PASSIVE USER ftpuser PASSWORD ftp-pw)\r\n");
    EXPECT_EQ(app->forms.Model.ResourcePort(), port);
    EXPECT_EQ(ReadFile(Cache("logo.gif")), picture);
}

TEST_F(FormResourcesTest, AllResourceLinesOfARunShareOneTimeLimit)
{
    // A server that accepts and never answers, counting its connections.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    std::vector<QTcpSocket*> held;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* peer = server.nextPendingConnection()) held.push_back(peer);
    });
    // The limit's clock runs a minute for every 20 ms.
    std::int64_t now = 1'000'000;
    app->forms.Link.SetResourceClock([&] { return now; });
    QTimer minutes;
    QObject::connect(&minutes, &QTimer::timeout, [&] { now += 60'000; });
    minutes.start(20);

    const std::string line = "/RESOURCESERVER (http://127.0.0.1:" + std::to_string(server.serverPort()) + "/)\r\n";
    const std::string form = "/RESOURCES (a.bin)\r\n" + line + line + line;
    RunForm(form);
    // The first line's file takes the whole limit; the later lines try
    // nothing and show no window.
    EXPECT_EQ(held.size(), 1u);
    auto* twin = dynamic_cast<mv::forms::RecordingResourceLoader*>(app->forms.Link.LastLoaderPort());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->Loads, 0);
    EXPECT_TRUE(app->forms.Link.LastResourceRun()->Results().empty());
    // The next run of the form has a limit of its own.
    RunForm(form);
    EXPECT_EQ(held.size(), 2u);
    EXPECT_FALSE(restest::Exists(Cache("a.bin")));
}

TEST_F(FormResourcesTest, TheWorkLimitCountsTheRunsOwnWorkNotItsDownloads)
{
    // The form's file takes about 1.5 s to come; the run may work 0.5 s.
    const std::string logo = restest::Pattern(6000);
    restest::TricklingHttp server(logo, 400, 100);
    mv::forms::FormScript& s = app->forms.Script;
    s.SetRunTimeLimit(0.5);
    const std::string head = "/RESOURCES (logo2.bin)\r\n/RESOURCESERVER (http://127.0.0.1:" +
                             std::to_string(server.port()) + "/res)\r\n";
    RunForm(head + "/ENTRYBOX (10 10 12 name)\r\n/CHECK (10 40 agree)\r\n/F1 (ok)\r\n");
    EXPECT_EQ(ReadFile(Cache("logo2.bin")), logo);
    EXPECT_FALSE(s.CutShort());
    EXPECT_GT(app->forms.Model.GetObjectIndexByName("name"), 0);
    EXPECT_GT(app->forms.Model.GetObjectIndexByName("agree"), 0);
    EXPECT_EQ(app->forms.Model.FunctionKey()[0], "ok");

    // A script that works without end still stops at the limit of its own
    // work, downloads or not.
    std::remove(Cache("logo2.bin").c_str());
    std::string grid;
    // A line between the grids, so that each grid is drawn (one that repeats
    // the picture the grid before it left costs nothing).
    for (int i = 0; i < 80'000; ++i) grid += "/GRID\r\n/LINE (0 0 5 5)\r\n";
    RunForm(head + grid + "/ENTRYBOX (10 10 12 late)\r\n");
    EXPECT_EQ(ReadFile(Cache("logo2.bin")), logo);
    EXPECT_EQ(server.requests, 2);
    EXPECT_TRUE(s.CutShort());
    EXPECT_EQ(app->forms.Model.GetObjectIndexByName("late"), 0);
}

// A form whose files cannot all be fetched, run again as the same form (a
// restore from minimised, a size step): a server that could not be reached
// is not tried again, not even by the form's further resource lines, and a
// file that failed is not asked for again. The host's next form tries
// everything afresh.
TEST_F(FormResourcesTest, WhatFailedForAFormIsNotFetchedAgainUntilTheNextForm)
{
    restest::RefusingFtp ftp;
    restest::ScriptedHttp http([](const std::string& head) {
        if (head.find("GET /there.gif") == 0) return std::string("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\npic");
        return std::string("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    });
    const std::string refused = "/RESOURCESERVER (ftp://127.0.0.1/ PORT " + std::to_string(ftp.port()) +
                                " PASSIVE USER clerk PASSWORD wrong)\r\n";
    const std::string form = "/RESOURCES (gone.gif there.gif)\r\n" + refused + refused +
                             "/RESOURCESERVER (http://127.0.0.1:" + std::to_string(http.port()) + "/)\r\n";
    const auto asked = [&](const std::string& name) {
        return std::count_if(http.heads.begin(), http.heads.end(),
                             [&](const std::string& h) { return h.rfind("GET /" + name + " ", 0) == 0; });
    };
    RunForm(form);
    EXPECT_EQ(ftp.connections, 1);
    EXPECT_EQ(ReadFile(Cache("there.gif")), "pic");
    EXPECT_FALSE(restest::Exists(Cache("gone.gif")));
    const auto gone = asked("gone.gif");
    EXPECT_GT(gone, 0);
    EXPECT_EQ(asked("there.gif"), 1);

    RunForm(form);
    EXPECT_EQ(ftp.connections, 1);
    EXPECT_EQ(asked("gone.gif"), gone);

    // The host's next form (its download begins).
    app->host.download.Open();
    app->host.download.Abandon();
    RunForm(form);
    EXPECT_EQ(ftp.connections, 2);
    EXPECT_EQ(asked("gone.gif"), 2 * gone);
    EXPECT_EQ(asked("there.gif"), 1);  // in the cache
}

// While a form's files come the window shows that form as drawn so far: the
// first form after the terminal (not the blank window), and a form that
// comes in place of another (not the one before).
TEST_F(FormResourcesTest, WhileTheFilesComeTheWindowShowsTheNewFormSoFar)
{
    restest::TricklingHttp server(restest::Pattern(2000), 400, 100);  // about half a second a file
    const std::string at = "/RESOURCESERVER (http://127.0.0.1:" + std::to_string(server.port()) + "/)\r\n";
    const std::string path = app->host.download.FormFilePath();
    mvtest::WriteFileBytes(path, "/BACKGROUND (FILL 100 0 0)\r\n/RESOURCES (one.bin)\r\n" + at +
                                     "/ENTRYBOX (10 200 12 first)\r\n");
    mv::forms::RecordingPlexaWindow& win = app->forms.Life.Headless();
    // The window's picture once in every run that waits for its files.
    std::vector<QColor> seen;
    std::uint64_t sampledRun = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        mv::forms::ResourceDownload* run = app->forms.Link.LastResourceRun();
        const std::uint64_t runs = app->forms.Script.RunsStarted();
        if (!run || !run->Running() || runs == sampledRun || win.picture.isNull()) return;
        sampledRun = runs;
        seen.push_back(QColor(win.picture.pixel(5, 5)));
    });
    watch.start(20);
    app->host.ShowFormsWindow();
    app->forms.Life.PollingTimer_Timer();
    ASSERT_GT(app->forms.Model.GetObjectIndexByName("first"), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], QColor(255, 0, 0)) << "the first form's fill, not the blank window";

    // The host sends the next form to the window.
    app->host.input.AppendLocal("\x1b%kF/BACKGROUND (FILL 0 0 100)\r\n/RESOURCES (two.bin)\r\n" + at +
                                "/ENTRYBOX (10 200 12 second)\r\n\x1b%kC");
    app->forms.Life.PollingTimer_Timer();
    watch.stop();
    ASSERT_GT(app->forms.Model.GetObjectIndexByName("second"), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], QColor(0, 0, 255)) << "the new form's fill, not the form before";
}

// The link has gone, so the host application counts as ended, and a form's
// file is coming: the user's close ends the script's run first, its fetch
// dropped, then the window goes. Nothing of the rest of the script is built.
TEST_F(FormResourcesTest, ACloseWhileTheFilesComeEndsTheRunThenUnloads)
{
    restest::TricklingHttp server(restest::Pattern(6000), 400, 100);  // about 1.5 s
    const std::string path = app->host.download.FormFilePath();
    mvtest::WriteFileBytes(path, "/BACKGROUND (FILL 0 100 0)\r\n/RESOURCES (logo.bin)\r\n"
                                 "/RESOURCESERVER (http://127.0.0.1:" +
                                     std::to_string(server.port()) +
                                     "/)\r\n/ENTRYBOX (10 200 12 late)\r\n/CAPTION (Too late)\r\n");
    mv::WindowLife& life = app->forms.Life;
    ASSERT_FALSE(app->comm.LinkOpen());
    bool asked = false, closed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        mv::forms::ResourceDownload* run = app->forms.Link.LastResourceRun();
        if (asked || !run || !run->Running() || server.requests == 0) return;
        asked = true;
        closed = life.CloseBox();
    });
    watch.start(20);
    app->host.ShowFormsWindow();
    life.PollingTimer_Timer();  // builds the form: the run waits for its file
    watch.stop();
    ASSERT_TRUE(asked);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(app->forms.Script.Running());
    EXPECT_FALSE(app->forms.Link.LastResourceRun()->Running());
    EXPECT_FALSE(restest::Exists(Cache("logo.bin"))) << "the fetch goes on after the close";
    EXPECT_EQ(app->forms.Model.ObjectCount(), 0);
    EXPECT_NE(life.Headless().caption, "Too late");
    EXPECT_FALSE(app->forms.PlexaWindowActive());
    EXPECT_FALSE(life.Loaded());
    EXPECT_FALSE(life.Headless().visible);
    EXPECT_FALSE(app->host.reading.FormsReads());
    EXPECT_TRUE(app->shell.HeadlessWindow.visible);
}

// The Qt windows: the forms window and the progress window the program
// installs.
class LoaderWindowTest : public FormResourcesTest {
protected:
    void SetUp() override
    {
        FormResourcesTest::SetUp();
        mv::InstallFormsLoaderWindow(*app);
        plexa.move(227, 187);
        plexa.show();
        QApplication::processEvents();
    }
    mv::forms::ResourceLoaderWindow* Loader()
    {
        return dynamic_cast<mv::forms::ResourceLoaderWindow*>(app->forms.Link.LastLoaderPort());
    }
    QMessageBox* VisibleBox()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) return b;
        return nullptr;
    }

    mv::forms::gui::Plexa plexa{*app};
};

TEST_F(LoaderWindowTest, CentredOverTheFormsWindow)
{
    restest::ScriptedHttp server([](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\npic"); });
    RunForm("/RESOURCES (p.gif)\r\n/RESOURCESERVER (http://127.0.0.1:" + std::to_string(server.port()) + ")\r\n");
    EXPECT_EQ(ReadFile(Cache("p.gif")), "pic");
    mv::forms::ResourceLoaderWindow* loader = Loader();
    ASSERT_NE(loader, nullptr);
    const QRect forms = plexa.frameGeometry();
    EXPECT_EQ(loader->pos(), QPoint(forms.x() + (forms.width() - loader->width()) / 2,
                                    forms.y() + (forms.height() - loader->height()) / 2));
    EXPECT_TRUE(forms.contains(loader->geometry().center()));
}

TEST_F(LoaderWindowTest, WhileAFileComesTheFormsPictureShowsTheFormSoFarNeverBlack)
{
    const std::string logo = restest::Pattern(4500);
    restest::TricklingHttp server(logo, 500, 100);  // about a second
    const std::string path = app->host.download.FormFilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    mvtest::WriteFileBytes(path, "/BACKGROUND (WIDTH 800 HEIGHT 600 FILL 100 100 100)\r\n"
                                 "/BOX (0 0 100 100 FILL 100 0 0 PENCOLOR 100 0 0)\r\n"
                                 "/RESOURCES (logo.bin)\r\n/RESOURCESERVER (http://127.0.0.1:" +
                                     std::to_string(server.port()) + "/)\r\n/ENTRYBOX (10 200 12 name)\r\n");
    // Once the loader is up: its close refused with the warning, the warning
    // dismissed, and the forms window activated again, which repaints it.
    bool looked = false;
    int black = -1;
    QColor box;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        mv::forms::ResourceLoaderWindow* loader = Loader();
        if (looked || !loader || !loader->isVisible()) return;
        looked = true;
        loader->close();
        QApplication::processEvents();
        if (QMessageBox* b = VisibleBox()) b->close();
        QApplication::processEvents();
        app->forms.Life.PaintWindow();
        const QImage shown = plexa.PlexaWindow->grab().toImage();
        black = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (QColor(shown.pixel(x, y)) == QColor(0, 0, 0)) ++black;
        box = QColor(shown.pixel(10, 10));
    });
    watch.start(20);
    app->host.ShowFormsWindow();
    app->forms.Life.PollingTimer_Timer();
    watch.stop();
    ASSERT_TRUE(looked);
    EXPECT_EQ(black, 0);
    EXPECT_EQ(box, QColor(255, 0, 0));  // drawn before the resource lines
    // Then the whole form.
    EXPECT_EQ(ReadFile(Cache("logo.bin")), logo);
    EXPECT_GT(app->forms.Model.GetObjectIndexByName("name"), 0);
}

TEST_F(LoaderWindowTest, CloseDuringADownloadShowsTheWarning)
{
    // Answers the head, then sends nothing more and keeps the line open.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] {
            peer->readAll();
            peer->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc");
        });
    });
    bool refused = false, loaderShown = false, boxShown = false;
    std::string title, text;
    QWidget* owner = nullptr;
    QWidget* shownLoader = nullptr;
    QTimer::singleShot(300, [&] {
        mv::forms::ResourceLoaderWindow* loader = Loader();
        if (!loader || !loader->isVisible()) return;
        shownLoader = loader;
        refused = !loader->close();
        QApplication::processEvents();
        loaderShown = loader->isVisible();
        if (QMessageBox* box = VisibleBox()) {
            boxShown = true;
            title = box->windowTitle().toStdString();
            text = box->text().toStdString();
            owner = box->parentWidget();
            box->close();
        }
        app->forms.Link.LastResourceRun()->Abort();
    });
    RunForm("/RESOURCES (slow.bin)\r\n/RESOURCESERVER (http://127.0.0.1:" + std::to_string(server.serverPort()) +
            ")\r\n");
    EXPECT_TRUE(refused);
    EXPECT_TRUE(loaderShown);  // a refused close leaves it up, with its progress
    ASSERT_TRUE(boxShown);
    EXPECT_EQ(title, "Improper Exit Warning");
    EXPECT_EQ(text, "Please allow all the files to download;\nthen, you can exit MVForms gracefully.");
    // The box is the loader's: it stands over the loader.
    EXPECT_EQ(owner, shownLoader);
    EXPECT_FALSE(restest::Exists(Cache("slow.bin")));
}

// The loader's close box clicked again and again during a download: one
// warning at a time, and a new one only once the last has been closed.
TEST_F(LoaderWindowTest, ARefusedCloseShowsOneWarningAtATime)
{
    // Answers the head, then sends nothing more and keeps the line open.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] {
            peer->readAll();
            peer->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc");
        });
    });
    auto boxes = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) ++n;
        return n;
    };
    int afterFive = -1, afterNext = -1;
    bool stillUp = false;
    QTimer::singleShot(300, [&] {
        mv::forms::ResourceLoaderWindow* loader = Loader();
        if (!loader || !loader->isVisible()) return;
        for (int i = 0; i < 5; ++i) {
            loader->close();
            QApplication::processEvents();
        }
        afterFive = boxes();
        if (QMessageBox* b = VisibleBox()) b->close();
        QApplication::processEvents();
        loader->close();
        QApplication::processEvents();
        afterNext = boxes();
        stillUp = loader->isVisible();
        while (QMessageBox* b = VisibleBox()) {
            b->close();
            QApplication::processEvents();
        }
        app->forms.Link.LastResourceRun()->Abort();
    });
    RunForm("/RESOURCES (slow.bin)\r\n/RESOURCESERVER (http://127.0.0.1:" + std::to_string(server.serverPort()) +
            ")\r\n");
    EXPECT_EQ(afterFive, 1);
    EXPECT_EQ(afterNext, 1);
    EXPECT_TRUE(stillUp);
}

} // namespace
