#pragma once
// Helpers of the resource tests: a cache folder, loopback peers (Python's
// HTTP and FTP servers, scripted TCP servers), and the proxy variables
// cleared around every test.

#include "forms/ResourceDownload.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace restest {

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

// Every name in a folder, dot files included.
inline std::vector<std::string> Listing(const std::string& dir)
{
    std::vector<std::string> out;
    for (const QString& n : QDir(QString::fromStdString(dir)).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out.push_back(n.toStdString());
    return out;
}

// Bytes 0..255 over and over, then a tail that marks the length.
inline std::string Pattern(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

inline int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A free loopback port above 32767.
inline int FreeHighPort()
{
    for (int p = 42111; p < 65500; p += 97) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, static_cast<quint16>(p))) return p;
    }
    return 0;
}

inline bool RunUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(10);
    }
    return true;
}

inline bool Accepts(int port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    return s.waitForConnected(200);
}

// A Python server on loopback for one test, stopped at its end.
class PythonPeer {
public:
    bool Start(const QStringList& args, int port)
    {
        proc.setStandardOutputFile(QProcess::nullDevice());
        proc.setStandardErrorFile(QProcess::nullDevice());
        proc.start("/usr/bin/python3", args);
        if (!proc.waitForStarted(3000)) return false;
        return RunUntil([&] { return proc.state() != QProcess::Running || Accepts(port); }, 8000) &&
               proc.state() == QProcess::Running;
    }
    ~PythonPeer()
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.terminate();
            if (!proc.waitForFinished(2000)) {
                proc.kill();
                proc.waitForFinished(2000);
            }
        }
    }
    QProcess proc;
};

// A TCP server in the test: records each request head (up to the blank
// line) and answers with what reply gives for it (empty: stays silent).
class ScriptedHttp {
public:
    explicit ScriptedHttp(std::function<std::string(const std::string& head)> reply) : reply_(std::move(reply))
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* peer = server.nextPendingConnection()) {
                auto buffer = std::make_shared<std::string>();
                QObject::connect(peer, &QTcpSocket::readyRead, peer, [this, peer, buffer] {
                    *buffer += peer->readAll().toStdString();
                    const auto end = buffer->find("\r\n\r\n");
                    if (end == std::string::npos) return;
                    const std::string head = buffer->substr(0, end);
                    buffer->clear();
                    heads.push_back(head);
                    const std::string answer = reply_(head);
                    if (answer.empty()) return;
                    peer->write(answer.data(), static_cast<qint64>(answer.size()));
                    peer->flush();
                    peer->disconnectFromHost();
                });
            }
        });
    }
    int port() const { return server.serverPort(); }
    // The first line of every request head.
    std::vector<std::string> RequestLines() const
    {
        std::vector<std::string> out;
        for (const std::string& h : heads) out.push_back(h.substr(0, h.find("\r\n")));
        return out;
    }

    QTcpServer server;
    std::vector<std::string> heads;

private:
    std::function<std::string(const std::string&)> reply_;
};

// A slow HTTP server in the test: answers every GET with the body, its
// length announced, in pieces of `piece` bytes `intervalMs` apart, and
// counts the requests.
class TricklingHttp {
public:
    TricklingHttp(std::string body, std::size_t piece, int intervalMs)
        : body_(std::move(body)), piece_(piece), intervalMs_(intervalMs)
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* peer = server.nextPendingConnection()) {
                auto head = std::make_shared<std::string>();
                QObject::connect(peer, &QTcpSocket::readyRead, peer, [this, peer, head] {
                    *head += peer->readAll().toStdString();
                    if (head->find("\r\n\r\n") == std::string::npos) return;
                    head->clear();
                    ++requests;
                    const std::string answer = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                                               "\r\n\r\n";
                    peer->write(answer.data(), static_cast<qint64>(answer.size()));
                    auto sent = std::make_shared<std::size_t>(0);
                    auto* timer = new QTimer(peer);
                    QObject::connect(timer, &QTimer::timeout, peer, [this, peer, sent, timer] {
                        const std::size_t n = std::min(piece_, body_.size() - *sent);
                        peer->write(body_.data() + *sent, static_cast<qint64>(n));
                        *sent += n;
                        if (*sent >= body_.size()) {
                            timer->stop();
                            peer->disconnectFromHost();
                        }
                    });
                    timer->start(intervalMs_);
                });
            }
        });
    }
    int port() const { return server.serverPort(); }

    QTcpServer server;
    int requests = 0;

private:
    std::string body_;
    std::size_t piece_;
    int intervalMs_;
};

// An FTP server in the test that refuses every login, counting the
// connections made to it.
class RefusingFtp {
public:
    RefusingFtp()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* peer = server.nextPendingConnection()) {
                ++connections;
                peer->write("220 Ready\r\n");
                auto buffer = std::make_shared<std::string>();
                QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer, buffer] {
                    *buffer += peer->readAll().toStdString();
                    for (auto end = buffer->find("\r\n"); end != std::string::npos; end = buffer->find("\r\n")) {
                        const std::string command = buffer->substr(0, 4);
                        buffer->erase(0, end + 2);
                        if (command == "USER") peer->write("331 Password required\r\n");
                        else if (command == "PASS") peer->write("530 Login incorrect\r\n");
                        else peer->write("500 Not understood\r\n");
                    }
                });
            }
        });
    }
    int port() const { return server.serverPort(); }

    QTcpServer server;
    int connections = 0;
};

// Clears the proxy variables for the test and puts them back after it.
class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : kProxyVars) {
            if (const char* old = std::getenv(v)) saved_[v] = old;
            ::unsetenv(v);
        }
        ASSERT_TRUE(tmp_.isValid());
        root = tmp_.path().toStdString();
        cache = root + "/cache";
        served = root + "/served";
        QDir().mkpath(QString::fromStdString(cache));
        QDir().mkpath(QString::fromStdString(served));
    }
    void TearDown() override
    {
        for (const char* v : kProxyVars) ::unsetenv(v);
        for (const auto& [k, v] : saved_) ::setenv(k.c_str(), v.c_str(), 1);
    }

    // Starts Python's HTTP server on the served folder.
    bool StartHttp(PythonPeer& peer, int& port)
    {
        port = FreePort();
        return peer.Start({"-m", "http.server", "-b", "127.0.0.1", "-d", QString::fromStdString(served),
                           QString::number(port)},
                          port);
    }
    // Starts Python's FTP server on the served folder (on a free port when
    // none is given).
    bool StartFtp(PythonPeer& peer, int& port, const std::string& user, const std::string& pass)
    {
        if (port <= 0) port = FreePort();
        return peer.Start({"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(port), "-u",
                           QString::fromStdString(user), "-P", QString::fromStdString(pass), "-d",
                           QString::fromStdString(served)},
                          port);
    }

    // Starts an FTP server on the served folder whose answers to SIZE are
    // the test's: "name=number" or "name=refuse"; a name beginning with
    // "endless" is sent without end.
    bool StartAnnouncingFtp(PythonPeer& peer, int& port, const QStringList& answers)
    {
        port = FreePort();
        QStringList args{QString(MORVEX_TEST_DATA) + "/forms/resources/announcing_ftp.py",
                         QString::fromStdString(served), QString::number(port), "ftpuser", "ftp-pw"};
        return peer.Start(args + answers, port);
    }

    static constexpr const char* kProxyVars[] = {"http_proxy", "HTTP_PROXY", "ftp_proxy", "FTP_PROXY",
                                                 "all_proxy",  "ALL_PROXY",  "no_proxy",  "NO_PROXY",
                                                 "https_proxy", "HTTPS_PROXY"};
    std::string root, cache, served;

private:
    QTemporaryDir tmp_;
    std::map<std::string, std::string> saved_;
};

} // namespace restest
