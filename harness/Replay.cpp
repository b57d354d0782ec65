#include "harness/Replay.h"
#include "shell/App.h"
#include "forms/Forms.h"

#include "comm/Transport.h"

#include <chrono>
#include <memory>
#include <thread>

namespace mv {

namespace {

// The read of whichever reader reads the link now, as its timer or a
// delivery would run it: the forms window's ticks (the first of a new
// window builds its form, the next reads; one may hand the terminal back),
// then the terminal's receive poll once the terminal reads.
void ReadAsTheReaderDoes(App& app)
{
    for (int tick = 0; tick < 2 && app.host.reading.FormsReads(); ++tick) app.forms.Life.PollingTimer_Timer();
    if (!app.host.reading.FormsReads()) app.host.PollingCommBuffer();
}

} // namespace

void DrainReceive(App& app, bool skipHolds)
{
    HostStream& host = app.host;
    std::size_t lastWaiting = static_cast<std::size_t>(-1);
    for (;;) {
        if (host.Holding()) {
            if (skipHolds) {
                host.EndHold();
            } else {
                const double left = host.HoldUntil() - app.platform.MonotonicSeconds();
                if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
            }
        }
        ReadAsTheReaderDoes(app);
        const std::size_t waiting = host.input.size() + app.comm.NetInBuf().size();
        if (waiting == 0) break;
        if (!app.keyboard.DisplayRunning()) break;
        if (waiting >= lastWaiting && !host.Holding()) break;  // no progress possible
        lastWaiting = waiting;
    }
}

void FeedHostBytes(App& app, std::string_view bytes, std::size_t chunk, bool skipHolds)
{
    if (chunk == 0) chunk = bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        app.comm.ReceiveFromLink(bytes.substr(at, chunk));
        if (skipHolds && app.host.Holding()) app.host.EndHold();
        ReadAsTheReaderDoes(app);
    }
    DrainReceive(app, skipHolds);
}

namespace {

// A link that adds what is sent to a reply record shared by every link the
// replay opens; the record outlives the links the program closes.
class ReplyRecordTransport : public RecordingTransport {
public:
    explicit ReplyRecordTransport(std::shared_ptr<std::string> record) : record_(std::move(record)) {}
    void Send(std::string_view bytes) override { record_->append(bytes.data(), bytes.size()); }

private:
    std::shared_ptr<std::string> record_;
};

} // namespace

ReplayOutput ReplayHostBytes(App& app, std::string_view bytes, std::size_t chunk, bool skipHolds, ReplayStart start)
{
    auto record = std::make_shared<std::string>();
    const auto open = [record]() -> std::unique_ptr<Transport> {
        return std::make_unique<ReplyRecordTransport>(record);
    };
    app.comm.SetLinkOpener(open);
    if (start == ReplayStart::ProgramStartUp) {
        app.shell.Files().MakeProgramFolders();
        app.shell.StartUpCoreState();
        app.shell.Form_Load();
    }
    // The load opens the link itself unless its settings name none.
    if (start == ReplayStart::AsIs || !app.comm.link() || !app.comm.link()->IsOpen())
        app.comm.AttachLink(open());
    FeedHostBytes(app, bytes, chunk, skipHolds);
    ReplayOutput out;
    out.dump = WindowDump(app);
    out.replies = *record;
    return out;
}

std::string WindowDump(App& app)
{
    const DisplayMemory& m = app.mem;
    std::string out;
    for (int line = 0; line < app.render.ScreenRows(); ++line) {
        const int row = m.RowOfLine(line);
        if (line > 0) out += "\r\n";
        out += m.DumpTextBuffers(row, row);
    }
    return out;
}

} // namespace mv
