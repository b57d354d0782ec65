// The in-terminal forms' resource files fetched in this process by the forms
// resource downloader.

#include "forms_inline/DownloaderResourceFetch.h"

#include "forms/ResourceDownload.h"
#include "forms/ResourceLoader.h"
#include "forms_inline/InlineScript.h"

#include <algorithm>

namespace mv {

// Runs one resource fetch at a time through a ResourceDownload and turns its per-file results into
// a single yes or no and an error text. Start makes or reuses the downloader and hands it the
// server settings; the callback passed along reads the results at the end. port_ points at the
// caller's window or at twin_, so twin_ has to stay declared before port_.
DownloaderResourceFetch::DownloaderResourceFetch(forms::ResourceLoaderPort* port)
    : runLimitMs_(InlineScript::kResourceLimitMs),
      twin_(port ? nullptr : std::make_unique<forms::RecordingResourceLoader>()),
      port_(port ? port : twin_.get())
{
}

DownloaderResourceFetch::~DownloaderResourceFetch()
{
    // A fetch still under way ends before the fields its end reports to.
    download_.reset();
}

bool DownloaderResourceFetch::Start(const ResourceRequest& request, std::function<void(bool)> done)
{
    // Checked first, since replacing download_ further down would destroy a downloader in mid-run.
    if (download_ && download_->Running()) {
        error_ = "a fetch is under way";
        return false;
    }
    if (request.CacheFolder.empty()) {
        error_ = "no cache folder";
        return false;
    }
    // The folder is handed over when the downloader is made, so a changed folder needs a new one.
    if (!download_ || folder_ != request.CacheFolder) {
        download_ = std::make_unique<forms::ResourceDownload>(request.CacheFolder, *port_);
        folder_ = request.CacheFolder;
    }
    download_->Limits().RunLimitMs = runLimitMs_;
    // Cleared before Start, not after it, because the callback may run inside Start and set the
    // text.
    error_.clear();
    forms::ResourceServerSettings server;
    server.Server = request.Server;
    server.User = request.User;
    server.Password = request.Password;
    server.Port = request.Port;
    server.Passive = request.Passive;
    forms::ResourceDownload* d = download_.get();
    const bool started = d->Start(server, request.ResourceList, [this, d, done = std::move(done)] {
        const auto& results = d->Results();
        const auto failed = std::find_if(results.begin(), results.end(), [](const auto& r) { return !r.Fetched; });
        // Only the first failed name is reported; an empty result list counts as success.
        if (failed != results.end()) error_ = failed->Name + ": " + failed->Description;
        if (done) done(failed == results.end());
    });
    std::fill(server.Password.begin(), server.Password.end(), '\0');
    if (!started) error_ = "a fetch is under way";
    return started;
}

} // namespace mv
