// morvex-replay: interprets raw host bytes and prints the terminal window.
//
//   morvex-replay [--chunk N] [--replies FILE] [--skip-holds] [FILE]
//
// Reads the bytes from FILE (standard input when absent or "-"), hands them to
// the receive poll as network input (in pieces of N bytes with --chunk), runs
// the poll until nothing waits, and prints the window's rows in the
// display-memory dump format. --replies writes what the terminal transmitted.

#include "host/Replay.h"
#include "shell/App.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: morvex-replay [--chunk N] [--replies FILE] [--skip-holds] [FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t chunk = 0;
    std::string repliesPath;
    std::string inputPath;
    bool skipHolds = false;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--chunk" && k + 1 < argc) {
            char* end = nullptr;
            const long long n = std::strtoll(argv[++k], &end, 10);
            if (!end || *end || n <= 0) return Usage();
            chunk = static_cast<std::size_t>(n);
        } else if (a == "--replies" && k + 1 < argc) {
            repliesPath = argv[++k];
        } else if (a == "--skip-holds") {
            skipHolds = true;
        } else if (a == "-h" || a == "--help") {
            Usage();
            return 0;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return Usage();
        } else if (inputPath.empty()) {
            inputPath = a;
        } else {
            return Usage();
        }
    }

    std::string bytes;
    if (inputPath.empty() || inputPath == "-") {
        std::freopen(nullptr, "rb", stdin);
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(inputPath, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "morvex-replay: cannot open %s\n", inputPath.c_str());
            return 1;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication qapp(argc, argv);

    // A private program folder: the replay never touches the user's own.
    QTemporaryDir home;
    mv::AppOptions options;
    options.programFolder = home.path().toStdString();
    mv::App app(options);
    // The program may replace its link (a hard reset reconnects): the replay
    // keeps the replies of every link it held.
    const mv::ReplayOutput result = mv::ReplayHostBytes(app, bytes, chunk, skipHolds);

    std::fwrite(result.dump.data(), 1, result.dump.size(), stdout);
    std::fputs("\r\n", stdout);

    if (!repliesPath.empty()) {
        std::ofstream out(repliesPath, std::ios::binary | std::ios::trunc);
        out << result.replies;
        if (!out) {
            std::fprintf(stderr, "morvex-replay: cannot write %s\n", repliesPath.c_str());
            return 1;
        }
    }
    return 0;
}
