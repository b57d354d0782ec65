// Resource download against real servers on loopback: Python's HTTP and FTP
// servers, and scripted TCP servers for stalls, oversize answers and proxies.

#include "ResourceFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

using namespace mv::forms;
using restest::Exists;
using restest::Listing;
using restest::Pattern;
using restest::PythonPeer;
using restest::ReadFile;
using restest::ScriptedHttp;
using restest::WriteFile;

namespace {

class ResourceDownloadTest : public restest::ResourceTest {
protected:
    RecordingResourceLoader twin;
    // The waits of Run let events run through it.
    mv::Platform platform;

    ResourceServerSettings Http(int port, const std::string& path = "")
    {
        ResourceServerSettings s;
        s.Server = "http://127.0.0.1:" + std::to_string(port) + path;
        return s;
    }
    // Only the fetched names, and no temporary file left behind.
    std::vector<std::string> CacheNames()
    {
        auto names = Listing(cache);
        for (const std::string& n : names) EXPECT_NE(n.rfind(".resource-", 0), 0u) << "left behind: " << n;
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string AllViews() const
    {
        std::string all;
        for (const auto& v : twin.Views) all += v.Text + "|" + v.Bytes + "|" + v.Length + "\n";
        return all;
    }
};

} // namespace

TEST_F(ResourceDownloadTest, HttpFilesArriveByteForByte)
{
    const std::string big = Pattern(300'000), small = Pattern(17), spaced = "GIF89a with a blank";
    WriteFile(served + "/logo.gif", big);
    WriteFile(served + "/tiny.bin", small);
    WriteFile(served + "/a b%.gif", spaced);
    WriteFile(served + "/empty.txt", "");
    PythonPeer peer;
    int port = 0;
    ASSERT_TRUE(StartHttp(peer, port));

    ResourceDownload d(cache, twin);
    d.SetFormsWindow({10, 20, 800, 600, true});
    auto s = Http(port, "/");
    d.Run(platform, s, "logo.gif tiny.bin \"a b%.gif\" empty.txt ");

    EXPECT_EQ(ReadFile(cache + "/logo.gif"), big);
    EXPECT_EQ(ReadFile(cache + "/tiny.bin"), small);
    EXPECT_EQ(ReadFile(cache + "/a b%.gif"), spaced);
    EXPECT_TRUE(Exists(cache + "/empty.txt"));
    EXPECT_EQ(CacheNames(), (std::vector<std::string>{"a b%.gif", "empty.txt", "logo.gif", "tiny.bin"}));
    ASSERT_EQ(d.Results().size(), 4u);
    for (const auto& r : d.Results()) EXPECT_TRUE(r.Fetched) << r.Name << ": " << r.Description;

    // The window: loaded over the forms window, shown, its texts, unloaded.
    EXPECT_EQ(twin.Loads, 1);
    EXPECT_EQ(twin.Unloads, 1);
    EXPECT_EQ(twin.LoadedOver.Width, 800);
    EXPECT_GE(twin.Shows, 1);
    const std::string all = AllViews();
    EXPECT_NE(all.find("File: logo.gif|"), std::string::npos) << all;
    EXPECT_NE(all.find(" 300 Kbytes"), std::string::npos) << all;
    EXPECT_NE(all.find("caching 300000 of 300000 bytes at "), std::string::npos) << all;
    EXPECT_NE(all.find("File: empty.txt"), std::string::npos);
    EXPECT_GT(d.Loader().TransferRate(), 0);
    EXPECT_TRUE(d.Loader().ResourceDownloadDone());
    EXPECT_EQ(s.Port, 80);  // the default written back; the address's own port is used
}

TEST_F(ResourceDownloadTest, MissingFileLeavesNothingAndOthersStillCome)
{
    WriteFile(served + "/there.gif", "here");
    PythonPeer peer;
    int port = 0;
    ASSERT_TRUE(StartHttp(peer, port));
    ResourceDownload d(cache, twin);
    auto s = Http(port);  // no final "/": one is added
    d.Run(platform, s, "gone.gif there.gif ");
    EXPECT_EQ(CacheNames(), std::vector<std::string>{"there.gif"});
    ASSERT_EQ(d.Results().size(), 2u);
    EXPECT_FALSE(d.Results()[0].Fetched);
    EXPECT_EQ(d.Results()[0].Error, 404);
    EXPECT_NE(AllViews().find("|HTTP status 404|"), std::string::npos) << AllViews();
}

TEST_F(ResourceDownloadTest, AFileTheServerDoesNotHaveIsAskedForTwiceAndItsFailureShown)
{
    ScriptedHttp server([](const std::string&) {
        return std::string("HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nNot found");
    });
    std::vector<std::string> log;
    ResourceDownload d(cache, twin);
    d.Calls().Debug = [&](DebugCategory, const std::string& type, const std::string& text) { log.push_back(type + " " + text); };
    auto s = Http(server.port(), "/pics");
    d.Run(platform, s, "gone.gif ");
    EXPECT_EQ(server.RequestLines(),
              (std::vector<std::string>{"GET /pics/gone.gif HTTP/1.1", "GET /pics/gone.gif HTTP/1.1"}));
    EXPECT_TRUE(CacheNames().empty());
    ASSERT_EQ(d.Results().size(), 1u);
    EXPECT_EQ(d.Results()[0].Error, 404);
    // The loader's message says so, and so does the debug log.
    EXPECT_NE(AllViews().find("File: gone.gif|HTTP status 404|"), std::string::npos) << AllViews();
    EXPECT_NE(std::find(log.begin(), log.end(), "status gone.gif could not be fetched: HTTP status 404"), log.end())
        << ::testing::PrintToString(log);
}

TEST_F(ResourceDownloadTest, FilesInTheCacheAreNotFetchedAgain)
{
    WriteFile(cache + "/Have.gif", "old");
    ScriptedHttp server([](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\nnew"); });
    ResourceDownload d(cache, twin);
    auto s = Http(server.port());
    d.Run(platform, s, "have.gif Have.gif ");
    EXPECT_TRUE(server.heads.empty());
    EXPECT_EQ(ReadFile(cache + "/Have.gif"), "old");
    EXPECT_EQ(twin.Loads, 0);
    EXPECT_EQ(twin.Shows, 0);
    EXPECT_EQ(s.Port, 0);  // nothing fetched: no defaults written
}

TEST_F(ResourceDownloadTest, TwiceNamedMissingFileIsFetchedTwice)
{
    ScriptedHttp server([](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\nbody"); });
    ResourceDownload d(cache, twin);
    auto s = Http(server.port(), "/pics");
    d.Run(platform, s, "x.gif x.gif ");
    EXPECT_EQ(server.RequestLines(),
              (std::vector<std::string>{"GET /pics/x.gif HTTP/1.1", "GET /pics/x.gif HTTP/1.1"}));
    EXPECT_EQ(ReadFile(cache + "/x.gif"), "body");
}

TEST_F(ResourceDownloadTest, HostileNamesAreSkipped)
{
    WriteFile(cache + "/form.txt", "the form");
    ScriptedHttp server([](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\nEVIL"); });
    ResourceDownload d(cache, twin);
    auto s = Http(server.port());
    d.Run(platform, s, "../x form.txt FORM.TXT a/b .. \"..\\\\y\" C:z form.txt.1 ok.gif ");
    EXPECT_EQ(server.RequestLines(), std::vector<std::string>{"GET /ok.gif HTTP/1.1"});
    EXPECT_EQ(ReadFile(cache + "/form.txt"), "the form");
    EXPECT_FALSE(Exists(root + "/x"));
    EXPECT_EQ(CacheNames(), (std::vector<std::string>{"form.txt", "ok.gif"}));
}

TEST_F(ResourceDownloadTest, NamesArePercentEncodedInTheAddress)
{
    ScriptedHttp server([](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\n1"); });
    ResourceDownload d(cache, twin);
    auto s = Http(server.port(), "/");
    d.Run(platform, s, "\"a b?c#d&e.gif\" ");
    EXPECT_EQ(server.RequestLines(), std::vector<std::string>{"GET /a%20b%3Fc%23d%26e.gif HTTP/1.1"});
    EXPECT_EQ(ReadFile(cache + "/a b?c#d&e.gif"), "1");
}

TEST_F(ResourceDownloadTest, RedirectsAreNotFollowed)
{
    ScriptedHttp server([](const std::string& head) {
        if (head.find("GET /moved.gif") == 0)
            return std::string("HTTP/1.0 302 Found\r\nLocation: /other.gif\r\n\r\nredirect body");
        return std::string("HTTP/1.0 200 OK\r\n\r\nother");
    });
    ResourceDownload d(cache, twin);
    auto s = Http(server.port());
    d.Run(platform, s, "moved.gif ");
    for (const std::string& line : server.RequestLines()) EXPECT_EQ(line, "GET /moved.gif HTTP/1.1");
    EXPECT_TRUE(CacheNames().empty());
    EXPECT_EQ(d.Results().at(0).Error, 302);
}

TEST_F(ResourceDownloadTest, OversizeFilesAreAborted)
{
    // Announced too large, and too large without an announcement.
    const std::string body(5000, 'x');
    ScriptedHttp server([&](const std::string& head) {
        if (head.find("GET /told.bin") == 0)
            return "HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n" + body;
        if (head.find("GET /untold.bin") == 0) return "HTTP/1.0 200 OK\r\n\r\n" + body;
        return std::string("HTTP/1.0 200 OK\r\n\r\nsmall");
    });
    ResourceDownload d(cache, twin);
    d.Limits().MaxBytes = 1000;
    auto s = Http(server.port());
    d.Run(platform, s, "told.bin untold.bin ok.bin ");
    EXPECT_EQ(CacheNames(), std::vector<std::string>{"ok.bin"});
    ASSERT_EQ(d.Results().size(), 3u);
    EXPECT_EQ(d.Results()[0].Error, 63);  // maximum file size exceeded
    EXPECT_EQ(d.Results()[1].Error, 63);
}

TEST_F(ResourceDownloadTest, ShortTransferIsNotCached)
{
    ScriptedHttp server([](const std::string&) {
        return std::string("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly this");
    });
    ResourceDownload d(cache, twin);
    auto s = Http(server.port());
    d.Run(platform, s, "cut.bin ");
    EXPECT_TRUE(CacheNames().empty());
    EXPECT_FALSE(d.Results().at(0).Fetched);
}

TEST_F(ResourceDownloadTest, StalledServerIsAbandoned)
{
    // Answers the head, then sends nothing more and keeps the line open.
    std::vector<QTcpSocket*> held;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        held.push_back(peer);
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] {
            peer->readAll();
            peer->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc");
        });
    });
    ResourceDownload d(cache, twin);
    d.Limits().LowSpeedTimeSec = 1;
    auto s = Http(server.serverPort());
    QElapsedTimer clock;
    clock.start();
    d.Run(platform, s, "slow.bin ");
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(held.size(), 2u);  // tried once more
    EXPECT_EQ(d.Results().at(0).Error, 28);  // timed out
    EXPECT_TRUE(CacheNames().empty());
}

TEST_F(ResourceDownloadTest, WholeRunEndsAtItsLimit)
{
    QTcpServer server;  // accepts and never answers
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    ResourceDownload d(cache, twin);
    d.Limits().RunLimitMs = 1500;
    auto s = Http(server.serverPort());
    QElapsedTimer clock;
    clock.start();
    d.Run(platform, s, "a.bin b.bin c.bin ");
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_GE(clock.elapsed(), 1400);
    EXPECT_LE(d.Results().size(), 1u);  // the rest is not tried
    EXPECT_EQ(CacheNames(), std::vector<std::string>{}) << (d.Results().empty() ? "" : d.Results()[0].Description);
    EXPECT_FALSE(d.Running());
    EXPECT_EQ(twin.Unloads, 1);
}

TEST_F(ResourceDownloadTest, ProxyVariablesAreHonoured)
{
    struct Case {
        const char* variable;
        bool viaProxy;
    };
    const Case cases[] = {{"http_proxy", true}, {"all_proxy", true}, {"ftp_proxy", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        ScriptedHttp origin([](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\norigin"); });
        ScriptedHttp proxy([](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\nproxied"); });
        ::setenv(c.variable, ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
        ResourceDownload d(cache, twin);
        auto s = Http(origin.port());
        d.Run(platform, s, "p.gif ");
        ::unsetenv(c.variable);
        const std::string want = "GET http://127.0.0.1:" + std::to_string(origin.port()) + "/p.gif HTTP/1.1";
        if (c.viaProxy) {
            EXPECT_EQ(proxy.RequestLines(), std::vector<std::string>{want});
            EXPECT_TRUE(origin.heads.empty());
            EXPECT_EQ(ReadFile(cache + "/p.gif"), "proxied");
        } else {
            EXPECT_TRUE(proxy.heads.empty());
            EXPECT_EQ(ReadFile(cache + "/p.gif"), "origin");
        }
        ::unlink((cache + "/p.gif").c_str());
    }

    // no_proxy names the host: straight to it.
    ScriptedHttp origin([](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\norigin"); });
    ScriptedHttp proxy([](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\nproxied"); });
    ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    ::setenv("no_proxy", "127.0.0.1", 1);
    ResourceDownload d(cache, twin);
    auto s = Http(origin.port());
    d.Run(platform, s, "n.gif ");
    EXPECT_TRUE(proxy.heads.empty());
    EXPECT_EQ(ReadFile(cache + "/n.gif"), "origin");
}

TEST_F(ResourceDownloadTest, HttpCredentialsTravelOnlyInTheRequest)
{
    ScriptedHttp server([](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\nok"); });
    ResourceDownload d(cache, twin);
    auto s = Http(server.port());
    s.User = "webuser";
    s.Password = "s3cret-pw";
    d.Run(platform, s, "auth.gif ");
    ASSERT_EQ(server.heads.size(), 1u);
    // Basic webuser:s3cret-pw
    EXPECT_NE(server.heads[0].find("Authorization: Basic d2VidXNlcjpzM2NyZXQtcHc="), std::string::npos);
    EXPECT_EQ(AllViews().find("s3cret"), std::string::npos);
    for (const auto& r : d.Results()) EXPECT_EQ(r.Description.find("s3cret"), std::string::npos);
}

TEST_F(ResourceDownloadTest, OnlyHttpAndFtpAddresses)
{
    ResourceDownload d(cache, twin);
    for (const char* server : {"file:///etc/", "gopher://127.0.0.1/", "127.0.0.1/", "https://127.0.0.1:1/"}) {
        ResourceServerSettings s;
        s.Server = server;
        d.Run(platform, s, "passwd ");
        EXPECT_TRUE(d.Results().empty()) << server;
        EXPECT_FALSE(Exists(cache + "/passwd")) << server;
    }
    EXPECT_EQ(twin.Loads, 0);
}

TEST_F(ResourceDownloadTest, FtpFilesArriveInBothModes)
{
    QDir().mkpath(QString::fromStdString(served + "/a/b"));
    const std::string one = Pattern(70'001), two = "second\r\nfile\n";
    WriteFile(served + "/a/b/one.bin", one);
    WriteFile(served + "/a/b/two.txt", two);
    WriteFile(served + "/top.gif", "top");
    PythonPeer peer;
    int port = 0;
    ASSERT_TRUE(StartFtp(peer, port, "ftpuser", "ftp-pw-9"));
    for (bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        for (const auto& n : Listing(cache)) ::unlink((cache + "/" + n).c_str());
        ResourceDownload d(cache, twin);
        ResourceServerSettings s;
        s.Server = "FTP://127.0.0.1:9/a/b";  // the port in the address is not used
        s.User = "ftpuser";
        s.Password = "ftp-pw-9";
        s.Port = port;
        s.Passive = passive;
        d.Run(platform, s, "one.bin two.txt missing.bin ");
        EXPECT_EQ(ReadFile(cache + "/one.bin"), one);
        EXPECT_EQ(ReadFile(cache + "/two.txt"), two);
        EXPECT_EQ(CacheNames(), (std::vector<std::string>{"one.bin", "two.txt"}));
        const std::string all = AllViews();
        EXPECT_NE(all.find(" 70 Kbytes"), std::string::npos) << all;  // from the size reply
        EXPECT_NE(all.find("caching 70001 of 70001 bytes"), std::string::npos) << all;
        EXPECT_EQ(all.find("ftp-pw-9"), std::string::npos);
    }
    // The server's top folder.
    ResourceDownload d(cache, twin);
    ResourceServerSettings s;
    s.Server = "ftp://127.0.0.1";
    s.User = "ftpuser";
    s.Password = "ftp-pw-9";
    s.Port = port;
    s.Passive = true;
    d.Run(platform, s, "top.gif ");
    EXPECT_EQ(ReadFile(cache + "/top.gif"), "top");
}

TEST_F(ResourceDownloadTest, FtpWrongPasswordFetchesNothing)
{
    WriteFile(served + "/f.bin", "f");
    PythonPeer peer;
    int port = 0;
    ASSERT_TRUE(StartFtp(peer, port, "ftpuser", "right"));
    ResourceDownload d(cache, twin);
    ResourceServerSettings s;
    s.Server = "ftp://127.0.0.1/";
    s.User = "ftpuser";
    s.Password = "wrong-pw";
    s.Port = port;
    s.Passive = true;
    d.Run(platform, s, "f.bin ");
    EXPECT_TRUE(CacheNames().empty());
    ASSERT_EQ(d.Results().size(), 1u);
    EXPECT_EQ(d.Results()[0].Error, 67);  // login denied
    EXPECT_EQ(AllViews().find("wrong-pw"), std::string::npos);
}

TEST_F(ResourceDownloadTest, FtpDefaultsAreWrittenBack)
{
    ResourceServerSettings s;
    s.Server = "ftp://x/";
    ApplyResourceDefaults(s);
    EXPECT_EQ(s.User, "anonymous");
    EXPECT_EQ(s.Password, "anonymous@");
    EXPECT_EQ(s.Port, 21);
    ResourceServerSettings h;
    h.Server = "HTTP://x/";
    h.Port = -4;
    ApplyResourceDefaults(h);
    EXPECT_EQ(h.Port, 80);
    EXPECT_EQ(h.User, "");
}

TEST_F(ResourceDownloadTest, NestedRunDoesNothingAndStartIsRefused)
{
    WriteFile(served + "/n.gif", "n");
    ScriptedHttp server([](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\nn"); });
    ResourceDownload d(cache, twin);
    auto s = Http(server.port());
    bool ended = false;
    ASSERT_TRUE(d.Start(s, "n.gif ", [&] { ended = true; }));
    EXPECT_TRUE(d.Running());
    auto s2 = s;
    EXPECT_FALSE(d.Start(s2, "m.gif ", {}));
    d.Run(platform, s2, "m.gif ");  // returns at once
    EXPECT_TRUE(d.Running());
    // A close during the run is refused.
    EXPECT_FALSE(d.Loader().CloseRequested());
    EXPECT_EQ(twin.Warnings.size(), 1u);
    ASSERT_TRUE(restest::RunUntil([&] { return ended; }, 10000));
    EXPECT_EQ(server.RequestLines(), std::vector<std::string>{"GET /n.gif HTTP/1.1"});
    EXPECT_EQ(ReadFile(cache + "/n.gif"), "n");
}

TEST_F(ResourceDownloadTest, TrimsTheCacheBeforeFetching)
{
    WriteFile(served + "/new.gif", "new");
    PythonPeer peer;
    int port = 0;
    ASSERT_TRUE(StartHttp(peer, port));
    auto make = [&](const std::string& name, std::time_t t) {
        const std::string path = cache + "/" + name;
        WriteFile(path, "");
        ASSERT_EQ(::truncate(path.c_str(), 13'000'000), 0);
        timespec times[2] = {{t, 0}, {t, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    };
    make("old.gif", 1000);
    make("newer.gif", 2000);
    make("needed.gif", 500);
    ResourceDownload d(cache, twin);
    std::vector<std::string> log;
    d.Calls().Debug = [&](DebugCategory, const std::string& type, const std::string& text) { log.push_back(type + " " + text); };
    auto s = Http(port);
    d.Run(platform, s, "needed.gif new.gif ");
    EXPECT_EQ(CacheNames(), (std::vector<std::string>{"needed.gif", "new.gif", "newer.gif"}));
    EXPECT_EQ(log, (std::vector<std::string>{"enter DownloadResources", "enter TrimCache", "exit TrimCache",
                                             "exit DownloadResources"}));
}

TEST_F(ResourceDownloadTest, EmptyListDoesNothing)
{
    WriteFile(cache + "/a.bin", std::string(10, 'a'));
    ResourceDownload d(cache, twin);
    ResourceServerSettings s;
    s.Server = "http://127.0.0.1:1/";
    d.Run(platform, s, "   ");
    EXPECT_TRUE(d.Results().empty());
    EXPECT_EQ(twin.Loads, 0);
    EXPECT_EQ(ResourceDownload::ListNames("a \"b c\" d"), (std::vector<std::string>{"a", "b c", "d"}));
}

TEST_F(ResourceDownloadTest, GivenHttpPortWinsOverTheAddress)
{
    ScriptedHttp server([](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\nport"); });
    ResourceDownload d(cache, twin);
    ResourceServerSettings s;
    s.Server = "http://127.0.0.1:1/";
    s.Port = server.port();
    d.Run(platform, s, "p.gif ");
    EXPECT_EQ(ReadFile(cache + "/p.gif"), "port");
}

TEST_F(ResourceDownloadTest, EndingTheDownloaderEndsItsRun)
{
    QTcpServer server;  // accepts and never answers
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    bool ended = false;
    {
        ResourceDownload d(cache, twin);
        auto s = Http(server.serverPort());
        ASSERT_TRUE(d.Start(s, "a.bin ", [&] { ended = true; }));
        restest::RunUntil([] { return false; }, 300);
        EXPECT_FALSE(ended);
        ASSERT_EQ(Listing(cache).size(), 1u);  // the temporary file
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(Listing(cache).empty());
    EXPECT_EQ(twin.Unloads, 1);
}

TEST_F(ResourceDownloadTest, FtpProxyVariableIsHonoured)
{
    ScriptedHttp proxy([](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\nvia proxy"); });
    ::setenv("ftp_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    ResourceDownload d(cache, twin);
    ResourceServerSettings s;
    s.Server = "ftp://127.0.0.1/pub";
    s.Port = 2121;
    d.Run(platform, s, "f.gif ");
    ASSERT_EQ(proxy.heads.size(), 1u);
    EXPECT_EQ(proxy.RequestLines()[0].rfind("GET ftp://", 0), 0u) << proxy.heads[0];
    EXPECT_NE(proxy.RequestLines()[0].find("127.0.0.1:2121/pub/f.gif"), std::string::npos) << proxy.heads[0];
    EXPECT_EQ(ReadFile(cache + "/f.gif"), "via proxy");
}

TEST_F(ResourceDownloadTest, FtpTransferIsReadWhateverSizeWasAnnounced)
{
    // Each name with what the server announces for it and what it sends.
    struct Case {
        const char* name;
        const char* announced;  // the SIZE answer
        std::string sent;       // "endless": without end
        bool kept;
        long error;
    };
    const Case cases[] = {
        {"more.bin", "10", Pattern(5000), false, kOverrunError},
        {"endless.bin", "1000", "", false, kOverrunError},
        {"short.bin", "5000", Pattern(10), false, 18},  // a partial file
        {"exact.bin", "100", Pattern(100), true, 0},
        {"unsized.bin", "refuse", Pattern(4321), true, 0},
        {"absent.bin", "refuse", "", false, 78},  // the transfer itself is refused
    };
    QStringList answers;
    std::string list;
    for (const Case& c : cases) {
        if (std::string(c.name) != "absent.bin") WriteFile(served + "/" + c.name, c.sent);
        answers << QString("%1=%2").arg(c.name, c.announced);
        list += std::string(c.name) + " ";
    }
    PythonPeer peer;
    int port = 0;
    ASSERT_TRUE(StartAnnouncingFtp(peer, port, answers));
    ResourceDownload d(cache, twin);
    ResourceServerSettings s;
    s.Server = "ftp://127.0.0.1/";
    s.User = "ftpuser";
    s.Password = "ftp-pw";
    s.Port = port;
    s.Passive = true;
    d.Run(platform, s, list);
    ASSERT_EQ(d.Results().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d.Results()[i].Name, c.name);
        EXPECT_EQ(d.Results()[i].Fetched, c.kept);
        EXPECT_EQ(d.Results()[i].Error, c.error) << d.Results()[i].Description;
        EXPECT_EQ(Exists(cache + "/" + c.name), c.kept);
        if (c.kept) {
            EXPECT_EQ(ReadFile(cache + "/" + c.name), c.sent);
        }
    }
    EXPECT_EQ(CacheNames(), (std::vector<std::string>{"exact.bin", "unsized.bin"}));
    // The refused size is shown while the file still comes.
    bool shown = false;
    for (const auto& v : twin.Views)
        if (v.Text == "File: unsized.bin" && v.Bytes == "550 No size here.") shown = true;
    EXPECT_TRUE(shown) << AllViews();
}

TEST_F(ResourceDownloadTest, CloseBoxIsRefusedOnlyWhileTheRunFetches)
{
    QTcpServer server;  // accepts and never answers
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    ResourceDownload d(cache, twin);
    auto s = Http(server.serverPort());
    ASSERT_TRUE(d.Start(s, "a.bin ", {}));
    restest::RunUntil([] { return false; }, 200);
    EXPECT_FALSE(twin.Close());
    EXPECT_EQ(twin.Warnings, (std::vector<std::string>{
                                 "Improper Exit Warning|Please allow all the files to download;\r"
                                 "then, you can exit MVForms gracefully.\r"}));
    EXPECT_TRUE(d.Running());  // the download goes on
    d.Abort();
    EXPECT_TRUE(twin.Close());
    EXPECT_EQ(twin.Warnings.size(), 1u);
}

// A server that refuses the connection, or the login, ends the run at the
// first file that finds it so, with one line in the debug log: the other
// 299 files would each fail the same way, one after another, and neither is
// the first one tried a second time.
TEST_F(ResourceDownloadTest, AServerThatCannotBeReachedEndsTheRunAtItsFirstFile)
{
    std::string list;
    for (int i = 0; i < 300; ++i) list += "f" + std::to_string(i) + ".gif ";
    const int nobody = restest::FreePort();  // nothing listens there
    restest::RefusingFtp ftp;
    ResourceServerSettings ftpLogin;
    ftpLogin.Server = "ftp://127.0.0.1/pictures";
    ftpLogin.Port = ftp.port();
    ftpLogin.User = "clerk";
    ftpLogin.Password = "wrong";
    ftpLogin.Passive = true;
    const struct {
        const char* what;
        ResourceServerSettings server;
        long error;
    } cases[] = {
        {"connection refused", Http(nobody), 7},  // CURLE_COULDNT_CONNECT
        {"login refused", ftpLogin, 67},          // CURLE_LOGIN_DENIED
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceDownload d(cache, twin);
        std::vector<std::string> reports;
        d.Calls().Debug = [&](DebugCategory, const std::string& type, const std::string& text) {
            if (type == "status") reports.push_back(text);
        };
        auto s = c.server;
        d.Run(platform, s, list);
        EXPECT_FALSE(d.Running());
        EXPECT_TRUE(d.ServerUnreachable());
        ASSERT_EQ(d.Results().size(), 1u);
        EXPECT_EQ(d.Results()[0].Name, "f0.gif");
        EXPECT_FALSE(d.Results()[0].Fetched);
        EXPECT_EQ(d.Results()[0].Error, c.error) << d.Results()[0].Description;
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].rfind("f0.gif could not be fetched: ", 0), 0u) << reports[0];
        EXPECT_NE(reports[1].find("cannot be reached"), std::string::npos) << reports[1];
        EXPECT_NE(reports[1].find("299 more files not tried"), std::string::npos) << reports[1];
        EXPECT_EQ(CacheNames(), std::vector<std::string>{});
    }
    EXPECT_EQ(ftp.connections, 1);
}

// A wait for the files where events may not run (a caller that holds parts
// of the form) would never see the run end: the run ends at once, and the
// fault is reported. (A run that waits on is stopped by the test after its
// second fault or a few seconds, so that it fails instead of hanging.)
TEST_F(ResourceDownloadTest, AWaitWhereEventsMayNotRunEndsTheRunAndIsReported)
{
    QTcpServer server;  // accepts and never answers
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    std::vector<std::string> faults;
    mv::Platform::SetFaultSink([&](const std::string& what) { faults.push_back(what); });
    ResourceDownload d(cache, twin);
    auto s = Http(server.serverPort());
    const auto started = std::chrono::steady_clock::now();
    bool stoppedByTheTest = false;
    const auto waitsOn = [&] {
        stoppedByTheTest = faults.size() > 1 || std::chrono::steady_clock::now() - started > std::chrono::seconds(5);
        return stoppedByTheTest;
    };
    {
        const mv::Platform::NoEvents barred(platform);
        d.Run(platform, s, "a.bin ", waitsOn);
    }
    mv::Platform::SetFaultSink([](const std::string& what) { ADD_FAILURE() << "program fault: " << what; });
    EXPECT_FALSE(stoppedByTheTest) << "the run waited on where events may not run";
    EXPECT_FALSE(d.Running());
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "a resource download waited where events may not run");
    EXPECT_EQ(CacheNames(), std::vector<std::string>{});
}
