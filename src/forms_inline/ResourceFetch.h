#pragma once
// How a form drawn in the terminal window has its resource files fetched:
// in-process, through the forms resource downloader.

#include <functional>
#include <string>

namespace mv {

struct ResourceRequest {
    std::string Server, User, Password;  // the password is never written anywhere
    int Port = 0;
    bool Passive = false;
    std::string ResourceList;  // names, each followed by one blank
    std::string CacheFolder;   // where the fetched files go
};

class ResourceFetch {
public:
    virtual ~ResourceFetch() = default;
    // Starts fetching; done(ok) is called once when it ends. False when the
    // fetch cannot start (done is then never called).
    virtual bool Start(const ResourceRequest& request, std::function<void(bool ok)> done) = 0;
    virtual std::string LastError() const = 0;
};

} // namespace mv
