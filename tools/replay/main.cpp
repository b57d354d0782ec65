// morvex-replay: interprets raw host bytes and prints the terminal window.
//
//   morvex-replay [--chunk N] [--replies FILE] [--skip-holds] [FILE]
//
// Starts from the program's start-up state (the main window's load, headless),
// reads the bytes from FILE (standard input when absent or "-"), hands them to
// the receive poll as network input (in pieces of N bytes with --chunk), runs
// the poll until nothing waits, and prints the window's rows in the
// display-memory dump format. --replies writes what the terminal transmitted.

#include "harness/Replay.h"
#include "shell/App.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: morvex-replay [--chunk N] [--replies FILE] [--skip-holds] [FILE]\n");
    return 2;
}

// Reads the whole stream in large blocks: a file's size is known up front
// and read at once; a pipe grows the text block by block.
bool ReadAll(FILE* in, std::string& out)
{
    struct stat st {};
    if (fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        out.resize(static_cast<std::size_t>(st.st_size));
        const std::size_t got = std::fread(out.data(), 1, out.size(), in);
        out.resize(got);
    }
    char block[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(block, 1, sizeof block, in);
        if (n > 0) out.append(block, n);
        if (n < sizeof block) break;
    }
    return !std::ferror(in);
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
        if (!ReadAll(stdin, bytes)) {
            std::fprintf(stderr, "morvex-replay: cannot read the standard input\n");
            return 1;
        }
    } else {
        FILE* in = std::fopen(inputPath.c_str(), "rb");
        if (!in) {
            std::fprintf(stderr, "morvex-replay: cannot open %s\n", inputPath.c_str());
            return 1;
        }
        const bool ok = ReadAll(in, bytes);
        std::fclose(in);
        if (!ok) {
            std::fprintf(stderr, "morvex-replay: cannot read %s\n", inputPath.c_str());
            return 1;
        }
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
    // It starts as the program does: the main window's load runs first.
    const mv::ReplayOutput result =
        mv::ReplayHostBytes(app, bytes, chunk, skipHolds, mv::ReplayStart::ProgramStartUp);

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
