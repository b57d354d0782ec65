#pragma once
// The resource fetch of the forms drawn in the terminal window: the forms
// resource downloader run in this process, its progress shown through a
// resource loader port (the recording twin unless one is given).

#include "forms_inline/ResourceFetch.h"

#include <memory>
#include <string>

namespace mv {

namespace forms {
class ResourceDownload;
class ResourceLoaderPort;
class RecordingResourceLoader;
} // namespace forms

class DownloaderResourceFetch : public ResourceFetch {
public:
    // port: the progress window; null keeps a recording twin of it.
    explicit DownloaderResourceFetch(forms::ResourceLoaderPort* port = nullptr);
    ~DownloaderResourceFetch() override;

    // Starts the downloader on the request's names into its cache folder;
    // false while a fetch runs or without a cache folder. done(ok) tells
    // whether every name was fetched (it runs inside Start when there is
    // nothing to fetch).
    bool Start(const ResourceRequest& request, std::function<void(bool ok)> done) override;
    std::string LastError() const override { return error_; }

    // The downloader of the last start (null before the first); its limits
    // may be set for a test.
    forms::ResourceDownload* Download() { return download_.get(); }
    // The longest run of one fetch in milliseconds.
    long long RunLimitMs() const { return runLimitMs_; }

private:
    long long runLimitMs_;
    std::unique_ptr<forms::RecordingResourceLoader> twin_;
    forms::ResourceLoaderPort* port_;
    std::unique_ptr<forms::ResourceDownload> download_;
    std::string folder_;
    std::string error_;
};

} // namespace mv
