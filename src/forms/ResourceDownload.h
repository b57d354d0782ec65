#pragma once
// The resource download: the files that a form names are fetched over HTTP
// or FTP into the cache folder while the "Resource Loader" window shows the
// progress. Transfers run on libcurl's multi interface, turned by a timer of
// the event loop, so the windows stay live.

#include "forms/Layers.h"
#include "forms/ResourceLoader.h"
#include "platform/Platform.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mv::forms {

// The password of an FTP server named without one.
inline constexpr const char* kDefaultResourcePassword = "anonymous@";

// The server of a form's resources, as its server line gives it.
struct ResourceServerSettings {
    std::string Server;  // "http://..." or "ftp://...", any letter case
    std::string User;
    std::string Password;
    std::int32_t Port = 0;  // 0 or less: the protocol's own
    bool Passive = false;   // FTP passive mode
};

// The defaults a run takes, written into settings: port 80 over HTTP; over
// FTP the user "anonymous", kDefaultResourcePassword and port 21.
void ApplyResourceDefaults(ResourceServerSettings& settings);

// Milliseconds of the system's monotonic clock.
std::int64_t SteadyMs();
// The clock of a run's time limit, in milliseconds.
using ResourceClock = std::function<std::int64_t()>;

// The limits of a run (settable for tests).
struct ResourceLimits {
    long ConnectTimeoutSec = 30;
    long LowSpeedBytesPerSec = 1;  // a transfer below this ...
    long LowSpeedTimeSec = 60;     // ... for this long is abandoned
    std::int64_t RunLimitMs = 5 * 60 * 1000;
    std::int64_t MaxBytes = 25'000'000;  // per file
};

// The outcome of one name of the download list.
struct ResourceFetch {
    std::string Name;
    bool Fetched = false;
    long Error = 0;  // libcurl's code, an HTTP status, or kOverrunError
    std::string Description;
    // The run's time was spent when it failed: the file itself may be fine.
    bool OutOfTime = false;
};

class ResourceDownload : public QObject {
public:
    ResourceDownload(std::string cacheFolder, ResourceLoaderPort& port);
    ~ResourceDownload() override;

    // The time limits of a run.
    ResourceLimits& Limits() { return limits_; }
    const ResourceLimits& Limits() const { return limits_; }
    struct Hooks {
        // The clock of the time limit; empty: SteadyMs.
        ResourceClock Clock;
        // The forms debug log (enter and exit lines); empty: none.
        DebugSink Debug;
    };
    Hooks& Calls() { return hooks_; }
    const Hooks& Calls() const { return hooks_; }
    // The clock reading at which a run ends, for several runs that share one
    // time limit; none: a run ends Limits.RunLimitMs after its start.
    const std::optional<std::int64_t>& Deadline() const { return sharedDeadline_; }
    void SetDeadline(std::optional<std::int64_t> at) { sharedDeadline_ = at; }
    // Where the forms window is (the progress window is placed over it).
    const WindowPlace& FormsWindow() const { return formsWindow_; }
    void SetFormsWindow(WindowPlace place) { formsWindow_ = place; }

    // Names not to fetch (they failed from this server before, for the same
    // form): passed over like names the cache holds.
    const std::set<std::string>& Skip() const { return skip_; }
    void SetSkip(std::set<std::string> names) { skip_ = std::move(names); }

    // Starts a run for the names of resourceList (names separated by blanks,
    // a quoted name runs to its closing quote): trims the cache, then fetches
    // every allowed name that the cache does not hold. The defaults of the
    // run are written into settings. done runs when the run has ended (at
    // once when nothing is fetched, and from the destructor when a run is
    // still under way then). False, and nothing done, while a run is under
    // way.
    //
    // A server that cannot be reached (refused, no such host, no connection
    // within the connect limit, or its login refused) ends the run at the
    // first file that finds it so: the rest of its files would fail alike.
    bool Start(ResourceServerSettings& settings, const std::string& resourceList, std::function<void()> done = {});
    // The same, waiting until the run has ended. The wait lets window events
    // run through the platform, one short step at a time; the run is ended
    // (Abort) when events may not run there or when stop says so between two
    // steps (the program is ending). Called during a run it does nothing.
    void Run(Platform& platform, ResourceServerSettings& settings, const std::string& resourceList,
             const std::function<bool()>& stop = {});
    bool Running() const { return running_; }
    // Ends a run at once: the file under way is dropped, the rest not tried.
    void Abort();

    // The names tried by the last run, in order.
    const std::vector<ResourceFetch>& Results() const { return results_; }
    // The last run ended because its server could not be reached.
    bool ServerUnreachable() const { return unreachable_; }
    // The server a run's settings name, as one text (after the defaults):
    // runs with the same key fetch from the same place as the same user.
    static std::string ServerKey(ResourceServerSettings settings);
    ResourceLoader& Loader() { return loader_; }

    // The names of a resource list, by the form script's token rule.
    static std::vector<std::string> ListNames(const std::string& resourceList);

private:
    struct Transfer;
    void StartNext();
    bool StartAttempt();
    void Step();
    void FinishAttempt(long error, const std::string& description, bool unreachable = false);
    // The transfer under way ended with libcurl's result, which says that
    // its server cannot be reached.
    bool ServerNotReached(int result) const;
    void EndFile(bool fetched, long error, const std::string& description);
    void Finish();
    void Log(const char* type, const char* text)
    {
        if (hooks_.Debug) hooks_.Debug(DebugCategory::Routines, type, text);
    }
    std::uint32_t Tick() const { return static_cast<std::uint32_t>(clock_.elapsed()); }
    std::int64_t Now() const { return hooks_.Clock ? hooks_.Clock() : SteadyMs(); }
    bool TimeLeft() const { return Now() < deadline_; }

    std::string cacheFolder_;
    ResourceLoader loader_;
    QTimer timer_;
    QElapsedTimer clock_;
    std::int64_t deadline_ = 0;  // by Now()
    ResourceLimits limits_;
    Hooks hooks_;
    std::optional<std::int64_t> sharedDeadline_;
    WindowPlace formsWindow_;
    std::set<std::string> skip_;
    void* multi_ = nullptr;
    std::unique_ptr<Transfer> transfer_;
    bool running_ = false;
    bool ftp_ = false;
    bool portGiven_ = false;
    bool logExit_ = false;
    bool unreachable_ = false;
    std::string base_;  // URL up to the name
    ResourceServerSettings server_;
    std::vector<std::string> list_;
    std::size_t next_ = 0;
    int attempt_ = 0;
    std::int64_t attemptLeftMs_ = 0;  // the run's time left when the attempt began
    std::vector<ResourceFetch> results_;
    std::function<void()> done_;
};

} // namespace mv::forms
