// Fuzz target: arbitrary bytes from the host through the receive poll.
//
// The first two bytes choose how the rest arrives and a few modes: byte 0 the
// reception size (0 = all at once), byte 1 bits: 1 format mode, 2 strap C
// (no end-of-line wrap), 4 Roman-8 host, 8 a small ring that wraps early,
// 16 record mode, 32 display-functions mode.

#include "comm/Transport.h"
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
    return 0;
}
