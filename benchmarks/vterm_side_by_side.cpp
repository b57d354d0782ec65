// The receive road beside libvterm: the same streams, each in its own
// terminal's language, fed to our interpreter (network input, receive poll,
// filter, collector, interpreter, display memory) and to libvterm (parser,
// state and screen, 80 x 24) in one run, both in reads of 4 KB, runs taken in turn, and the ratio of
// the medians printed: libvterm's time over ours, so above 1 we are quicker.
//
//   build/benchmarks/bench_vterm_side_by_side [--runs N] [--megabytes N]
//
// Streams:
//   plain      lines of text ending in CR LF, scrolling;
//   dense      a cursor address and an enhancement change every few
//              characters, an erase to the end of the line every tenth time;
//   addressed  every short text addressed and enhanced on its own.
// Ours reads the host's text as Latin-1 in these; "plain r8" and "dense r8"
// read it as HP Roman-8, the program's own default, which takes the
// character set's conversion on the way.
// An enhancement is the same look in both: HP's ESC &d<letter> is a field
// of the display, VT's SGR a pen; each sets inverse, underline, half-bright
// or blink, and the plain look after the text.

#include "comm/Transport.h"
#include "harness/Replay.h"
#include "shell/App.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Streams {
    std::string hp;
    std::string vt;
};

// HP enhancement letters (@ none, A blink, B inverse, D underline, H half
// bright, J half bright inverse) and the same look as a VT pen.
struct Look {
    char hp;
    const char* vt;
};
constexpr Look kLooks[] = {{'@', "\x1b[0m"}, {'B', "\x1b[0;7m"}, {'D', "\x1b[0;4m"},
                           {'J', "\x1b[0;2;7m"}, {'A', "\x1b[0;5m"}, {'H', "\x1b[0;2m"}};

std::string Num(int n) { return std::to_string(n); }

void AddressBoth(Streams& s, int row, int col, char hpRowLetter)
{
    s.hp += "\x1b&a" + Num(row) + hpRowLetter + Num(col) + "C";
    s.vt += "\x1b[" + Num(row + 1) + ";" + Num(col + 1) + "H";
}

void TextBoth(Streams& s, const char* text)
{
    s.hp += text;
    s.vt += text;
}

Streams Plain(std::size_t size)
{
    Streams s;
    const char* line = "The quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n";
    while (s.hp.size() < size) TextBoth(s, line);
    return s;
}

Streams Dense(std::size_t size)
{
    Streams s;
    for (unsigned n = 0; s.hp.size() < size; ++n) {
        const Look& look = kLooks[n % 6];
        AddressBoth(s, static_cast<int>(n % 24), static_cast<int>((n * 7) % 70), 'y');
        s.hp += "\x1b&d";
        s.hp += look.hp;
        s.vt += look.vt;
        TextBoth(s, "field");
        s.hp += "\x1b&d@";
        s.vt += "\x1b[0m";
        TextBoth(s, "abc");
        if (n % 10 == 0) {
            s.hp += "\x1bK";
            s.vt += "\x1b[K";
        }
    }
    return s;
}

Streams Addressed(std::size_t size)
{
    Streams s;
    const char* texts[] = {"ab", "xyz", "q", "field"};
    for (unsigned n = 0; s.hp.size() < size; ++n) {
        AddressBoth(s, static_cast<int>(n % 24), static_cast<int>((n * 11) % 76), 'y');
        s.hp += "\x1b&dB";
        s.vt += "\x1b[0;7m";
        TextBoth(s, texts[n % 4]);
        s.hp += "\x1b&d@";
        s.vt += "\x1b[0m";
        TextBoth(s, "z");
        if (n % 10 == 0) {
            s.hp += "\x1bK";
            s.vt += "\x1b[K";
        }
    }
    return s;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// What a terminal reads from its link at a time.
constexpr std::size_t kRead = 4096;

// One program, as the host-stream benchmark makes it, fed the stream in
// receptions of kRead bytes.
class Ours {
public:
    explicit Ours(bool roman8)
    {
        mv::AppOptions options;
        options.programFolder = home_.path().toStdString();
        app_ = std::make_unique<mv::App>(options);
        app_->comm.AttachLink(std::unique_ptr<mv::Transport>(new mv::RecordingTransport()));
        app_->settings.SetHostCharacterSet(roman8 ? "Roman8" : "Latin1");
    }
    double Feed(const std::string& bytes)
    {
        const auto start = Clock::now();
        mv::FeedHostBytes(*app_, bytes, kRead, true);
        return Seconds(start);
    }

private:
    QTemporaryDir home_;
    std::unique_ptr<mv::App> app_;
};

// A fresh libvterm terminal with its screen layer each run, as a terminal
// that draws would have it, written in reads of kRead bytes (libvterm's
// text path does not take one write of megabytes).
double FeedVterm(const std::string& bytes)
{
    VTerm* vt = vterm_new(24, 80);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    const auto start = Clock::now();
    for (std::size_t at = 0; at < bytes.size(); at += kRead)
        vterm_input_write(vt, bytes.data() + at, std::min(kRead, bytes.size() - at));
    const double took = Seconds(start);
    vterm_free(vt);
    return took;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int runs = 5;
    std::size_t megabytes = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--megabytes")) megabytes = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--megabytes N]\n", argv[0]);
            return 2;
        }
    }
    QGuiApplication qapp(argc, argv);
    const std::size_t size = megabytes * 1024 * 1024;
    const struct {
        const char* name;
        Streams streams;
        bool roman8;  // the program's own default for the host's set; the others are read as Latin-1
    } cases[] = {{"plain", Plain(size), false},
                 {"plain r8", Plain(size), true},
                 {"dense", Dense(size), false},
                 {"dense r8", Dense(size), true},
                 {"addressed", Addressed(size), false}};

    std::printf("%-10s %10s %10s %12s %12s %8s\n", "stream", "ours MB/s", "vterm MB/s", "ours ms", "vterm ms",
                "ratio");
    for (const auto& c : cases) {
        Ours ours(c.roman8);
        std::vector<double> oursTimes, vtermTimes;
        for (int r = 0; r < runs; ++r) {
            oursTimes.push_back(ours.Feed(c.streams.hp));
            vtermTimes.push_back(FeedVterm(c.streams.vt));
        }
        const double o = Median(oursTimes), v = Median(vtermTimes);
        const double mb = 1024.0 * 1024.0;
        std::printf("%-10s %10.1f %10.1f %12.1f %12.1f %7.2fx\n", c.name, c.streams.hp.size() / mb / o,
                    c.streams.vt.size() / mb / v, o * 1000, v * 1000, v / o);
    }
    return 0;
}
