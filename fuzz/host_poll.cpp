// Fuzz target: arbitrary bytes from the host through the receive poll.
//
// The first two bytes choose how the rest arrives and a few modes: byte 0 the
// reception size (0 = all at once), byte 1 bits: 1 format mode, 2 strap C
// (no end-of-line wrap), 4 Roman-8 host, 8 a small ring that wraps early,
// 16 record mode, 32 display-functions mode.
//
// A form download opens the forms window (its headless twin); its polling
// timer's ticks then run as the timer would run them: the first builds the
// form from its script, the later ones take the rest of the stream (values,
// host command lines, ESC %kR that hands the terminal back). A form's
// resource server is reached only through a proxy on the loopback address
// where nothing listens: the target sends nothing off this machine.

#include "comm/Transport.h"
#include "forms/Forms.h"
#include "host/Replay.h"
#include "shell/App.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
QTemporaryDir* g_home = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const char* v : {"no_proxy", "NO_PROXY"}) unsetenv(v);
    for (const char* v : {"http_proxy", "HTTP_PROXY", "ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"})
        setenv(v, "http://127.0.0.1:9", 1);
    static QGuiApplication app(*argc, *argv);
    g_home = new QTemporaryDir();
    setenv("MORVEX_HOME", g_home->path().toLocal8Bit().constData(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const std::size_t chunk = data[0];
    const uint8_t modes = data[1];
    std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    mv::AppOptions options;
    options.programFolder = g_home->path().toStdString();
    options.memoryRows = (modes & 8) ? 40 : 400;
    mv::App app(options);
    app.comm.link.reset(new mv::RecordingTransport());
    app.fkeys.FormatMode = modes & 1;
    app.host.StrapC = modes & 2;
    app.settings.HostCharacterSet = (modes & 4) ? "Roman8" : "Latin1";
    if (modes & 16) {
        app.output.RecordModeState = 1;
        app.output.RecordDestinations = 1;
        app.output.RecordTerminator = 4;
    }
    app.fkeys.DisplayFunctions = modes & 32;

    mv::FeedHostBytes(app, bytes, chunk, true);
    // The forms window's ticks while it is up, then the terminal's poll for
    // what it hands back; a few rounds, for streams that open it again.
    for (int round = 0; round < 4 && app.forms.PlexaWindowActive; ++round) {
        for (int tick = 0; tick < 16 && app.forms.PlexaWindowActive; ++tick) app.forms.Life.PollingTimer_Timer();
        mv::DrainReceive(app, true);
    }
    return 0;
}
