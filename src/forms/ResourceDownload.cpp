#include "forms/ResourceDownload.h"

#include "forms/CacheLimit.h"
#include "forms/CacheName.h"
#include "forms/ScriptText.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace mv::forms {

namespace {

bool StartsWithNoCase(const std::string& s, const char* prefix)
{
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

std::string Escape(CURL* easy, const std::string& s)
{
    char* e = curl_easy_escape(easy, s.data(), static_cast<int>(s.size()));
    if (!e) return {};
    std::string out = e;
    curl_free(e);
    return out;
}

void CurlGlobalInit()
{
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

constexpr const char* kTempPattern = "/.resource-XXXXXX";

// One step of Run's wait, in seconds: the transfers turn on their own timer
// meanwhile, and the run's end is seen within a step.
constexpr double kWaitStep = 0.01;

// A server's reply as the progress window shows it: printable characters
// only, and not without end.
std::string ReplyText(const std::string& line)
{
    std::string out;
    for (char c : line) {
        if (out.size() >= 200) break;
        const auto u = static_cast<unsigned char>(c);
        out += (u < 32 || u == 127) ? ' ' : c;
    }
    return out;
}

// An FTP address goes through a proxy named in the environment (as libcurl
// reads it); the file then comes as an HTTP answer.
bool FtpProxyNamed()
{
    for (const char* v : {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"})
        if (const char* p = std::getenv(v); p && *p) return true;
    return false;
}

} // namespace

std::int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct ResourceDownload::Transfer {
    ResourceDownload* owner = nullptr;
    CURL* easy = nullptr;
    int fd = -1;
    std::string tempPath;
    std::int64_t count = 0;
    bool started = false;
    long abortError = 0;
    std::string abortDescription;
    bool complete = false;  // the announced size has arrived (HTTP)
    // FTP: the size command has gone out; its reply has come.
    bool sizeAsked = false;
    bool sizeAnswered = false;
    curl_slist* preQuote = nullptr;

    ~Transfer()
    {
        if (easy) curl_easy_cleanup(easy);
        if (preQuote) curl_slist_free_all(preQuote);
        if (fd >= 0) ::close(fd);
        if (!tempPath.empty()) ::unlink(tempPath.c_str());
    }

    static size_t OnData(char* data, size_t size, size_t n, void* self)
    {
        auto* t = static_cast<Transfer*>(self);
        const size_t len = size * n;
        ResourceDownload& d = *t->owner;
        if (!t->started) {
            t->started = true;
            d.loader_.StartTransfer(d.Tick());
        }
        t->count += static_cast<std::int64_t>(len);
        if (t->count > d.Limits().MaxBytes) {
            t->abortError = CURLE_FILESIZE_EXCEEDED;
            t->abortDescription = curl_easy_strerror(CURLE_FILESIZE_EXCEEDED);
            return 0;
        }
        const ResourceLoader::Progress progress = d.loader_.Transfer(t->count, d.Tick());
        if (progress == ResourceLoader::Progress::Overrun) {
            t->abortError = kOverrunError;
            t->abortDescription = "More data arrived than the server announced";
            return 0;
        }
        size_t done = 0;
        while (done < len) {
            const ssize_t w = ::write(t->fd, data + done, len - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                t->abortError = CURLE_WRITE_ERROR;
                t->abortDescription = curl_easy_strerror(CURLE_WRITE_ERROR);
                return 0;
            }
            done += static_cast<size_t>(w);
        }
        if (progress == ResourceLoader::Progress::Complete && !d.ftp_) {
            // All announced bytes are here: the transfer is stopped as done.
            // An FTP transfer is read to its end, so that a server that sends
            // more than it announced is seen.
            t->complete = true;
            return len == 0 ? 0 : len - 1;
        }
        return len;
    }

    static size_t OnHeader(char* data, size_t size, size_t n, void* self)
    {
        auto* t = static_cast<Transfer*>(self);
        const size_t len = size * n;
        std::string line(data, len);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        ResourceLoader& loader = t->owner->loader_;
        if (t->owner->ftp_) {
            loader.ProtocolLine(line);
            if (t->sizeAsked && !t->sizeAnswered) {
                // The answer to the size command. A refusal is shown, and
                // the transfer goes on without a size.
                t->sizeAnswered = true;
                if (!line.empty() && (line[0] == '4' || line[0] == '5')) loader.Failed(ReplyText(line));
            }
        } else if (const auto colon = line.find(':'); colon != std::string::npos) {
            loader.Header(line.substr(0, colon), line.substr(colon + 1));
        }
        return len;
    }

    // libcurl's trace: only the commands sent are looked at, for the one
    // whose answer is the size.
    static int OnTrace(CURL*, curl_infotype type, char* data, size_t size, void* self)
    {
        auto* t = static_cast<Transfer*>(self);
        if (type == CURLINFO_HEADER_OUT && size >= 5 && std::string(data, 5) == "SIZE ") t->sizeAsked = true;
        return 0;
    }
};

void ApplyResourceDefaults(ResourceServerSettings& s)
{
    if (StartsWithNoCase(s.Server, "http")) {
        if (s.Port <= 0) s.Port = 80;
    } else {
        if (s.User.empty()) s.User = "anonymous";
        if (s.Password.empty()) s.Password = kDefaultResourcePassword;
        if (s.Port <= 0) s.Port = 21;
    }
}

std::string ResourceDownload::ServerKey(ResourceServerSettings settings)
{
    ApplyResourceDefaults(settings);
    std::string server = settings.Server;
    if (server.empty() || server.back() != '/') server += '/';
    return server + '\n' + std::to_string(settings.Port) + '\n' + settings.User;
}

std::vector<std::string> ResourceDownload::ListNames(const std::string& resourceList)
{
    std::vector<std::string> names;
    std::string rest = resourceList;
    while (!TrimBlanks(rest).empty()) {
        std::string name = NextToken(rest);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

ResourceDownload::ResourceDownload(std::string cacheFolder, ResourceLoaderPort& port)
    : cacheFolder_(std::move(cacheFolder)), loader_(port)
{
    CurlGlobalInit();
    clock_.start();
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
}

ResourceDownload::~ResourceDownload()
{
    // A run still under way ends here; its waiter is told.
    Abort();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

bool ResourceDownload::Start(ResourceServerSettings& settings, const std::string& resourceList,
                             std::function<void()> done)
{
    if (running_) return false;
    running_ = true;
    unreachable_ = false;
    done_ = std::move(done);
    deadline_ = sharedDeadline_ ? *sharedDeadline_ : Now() + limits_.RunLimitMs;
    results_.clear();
    list_.clear();
    next_ = 0;
    const std::vector<std::string> names = ListNames(resourceList);
    if (names.empty()) {
        Finish();
        return true;
    }
    Log("enter", "DownloadResources");
    logExit_ = true;
    Log("enter", "TrimCache");
    TrimCache(cacheFolder_, resourceList);
    Log("exit", "TrimCache");
    for (const std::string& name : names) {
        // Names that are no plain file of the cache folder are never fetched.
        if (!CacheNameAllowed(name)) continue;
        if (skip_.count(name)) continue;
        if (const auto present = FindCacheFile(cacheFolder_, name)) {
            const int fd = ::open((cacheFolder_ + "/" + *present).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd >= 0) {
                ::close(fd);
                continue;
            }
        }
        list_.push_back(name);
    }
    // A run whose time is spent (an earlier run of the same limit took it)
    // fetches nothing.
    if (list_.empty() || !TimeLeft()) {
        list_.clear();
        Finish();
        return true;
    }

    // Over HTTP a port written into the address serves when the form gives
    // none; over FTP the port is the settings' alone.
    portGiven_ = settings.Port > 0;
    ApplyResourceDefaults(settings);
    server_ = settings;
    std::string path = server_.Server;
    if (path.empty() || path.back() != '/') path += '/';
    if (StartsWithNoCase(path, "http://")) {
        ftp_ = false;
        base_ = "http://" + path.substr(7);
    } else if (StartsWithNoCase(path, "ftp://")) {
        ftp_ = true;
        const std::string rest = path.substr(6);
        const auto slash = rest.find('/');
        const std::string host = rest.substr(0, slash);
        const std::string remote = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        base_ = "ftp://" + host + "/";
        CURL* easy = curl_easy_init();
        std::size_t from = 0;
        while (from < remote.size()) {
            const auto end = remote.find('/', from);
            const std::string part = remote.substr(from, end == std::string::npos ? std::string::npos : end - from);
            if (!part.empty()) base_ += Escape(easy, part) + "/";
            if (end == std::string::npos) break;
            from = end + 1;
        }
        curl_easy_cleanup(easy);
    } else {
        list_.clear();
        Finish();
        return true;
    }

    if (!multi_) multi_ = curl_multi_init();
    loader_.SetResourceDownloadDone(false);
    loader_.Load(formsWindow_);
    timer_.start();
    StartNext();
    return true;
}

void ResourceDownload::Run(Platform& platform, ResourceServerSettings& settings, const std::string& resourceList,
                           const std::function<bool()>& stop)
{
    if (running_ || !Start(settings, resourceList)) return;
    while (running_) {
        if (stop && stop()) {
            Abort();
            return;
        }
        if (platform.EventsBarred()) {
            // A wait that cannot let events run would never see the run end.
            Platform::ReportFault("a resource download waited where events may not run");
            Abort();
            return;
        }
        platform.WaitWithEvents(kWaitStep);
    }
}

void ResourceDownload::Abort()
{
    if (!running_) return;
    if (transfer_ && multi_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer_->easy);
    transfer_.reset();
    Finish();
}

void ResourceDownload::StartNext()
{
    while (running_) {
        if (next_ >= list_.size() || !TimeLeft()) {
            Finish();
            return;
        }
        loader_.StartFile(static_cast<int>(next_) + 1, static_cast<int>(list_.size()), list_[next_]);
        loader_.ShowIfHidden();
        attempt_ = 0;
        if (StartAttempt()) return;
        // No temporary file: the name fails at once, the next one runs.
        EndFile(false, CURLE_WRITE_ERROR, curl_easy_strerror(CURLE_WRITE_ERROR));
    }
}

bool ResourceDownload::StartAttempt()
{
    ++attempt_;
    auto t = std::make_unique<Transfer>();
    t->owner = this;
    std::string temp = cacheFolder_ + kTempPattern;
    t->fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (t->fd < 0) return false;
    t->tempPath = temp;
    t->easy = curl_easy_init();
    if (!t->easy) return false;
    CURL* e = t->easy;
    loader_.SetTransferTotalSize(0);
    const std::string url = base_ + Escape(e, list_[next_]);
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,ftp");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,ftp");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    if (ftp_ || portGiven_) curl_easy_setopt(e, CURLOPT_PORT, static_cast<long>(server_.Port));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, limits_.ConnectTimeoutSec);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, limits_.LowSpeedBytesPerSec);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits_.LowSpeedTimeSec);
    const std::int64_t left = deadline_ - Now();
    attemptLeftMs_ = left;
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(left < 1 ? 1 : left > LONG_MAX ? LONG_MAX : left));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.MaxBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // Credentials only ever travel here, never in the address or a label.
    if (ftp_ || !server_.User.empty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, server_.User.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, server_.Password.c_str());
    }
    if (ftp_) {
        if (!server_.Passive) curl_easy_setopt(e, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, 0L);
        if (!FtpProxyNamed()) {
            // The size is asked for by a command of its own whose refusal
            // does not end the fetch ("*"); the transfer is then read to its
            // end whatever size was announced. The name holds no control
            // character (CacheNameAllowed), so it cannot end the command.
            t->preQuote = curl_slist_append(nullptr, ("*SIZE " + list_[next_]).c_str());
            if (!t->preQuote) return false;
            curl_easy_setopt(e, CURLOPT_PREQUOTE, t->preQuote);
            curl_easy_setopt(e, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
            curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Transfer::OnTrace);
            curl_easy_setopt(e, CURLOPT_DEBUGDATA, t.get());
            curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
        }
    } else {
        curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    }
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) return false;
    transfer_ = std::move(t);
    return true;
}

void ResourceDownload::Step()
{
    if (!running_ || !transfer_) return;
    auto* multi = static_cast<CURLM*>(multi_);
    if (!TimeLeft()) {
        // The run's time is spent: the file under way fails, the rest is
        // not tried.
        curl_multi_remove_handle(multi, transfer_->easy);
        FinishAttempt(CURLE_OPERATION_TIMEDOUT, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
        return;
    }
    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE || !transfer_ || msg->easy_handle != transfer_->easy) continue;
        const CURLcode result = msg->data.result;
        bool unreachable = false;
        long error = 0;
        std::string description;
        long status = 0;
        if (!ftp_) curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &status);
        if (transfer_->abortError) {
            error = transfer_->abortError;
            description = transfer_->abortDescription;
        } else if (result != CURLE_OK && !transfer_->complete) {
            error = result;
            description = curl_easy_strerror(result);
            unreachable = ServerNotReached(result);
        } else if (!ftp_ && (status < 200 || status > 299)) {
            error = status > 0 ? status : static_cast<long>(CURLE_WEIRD_SERVER_REPLY);
            description = "HTTP status " + std::to_string(status);
        } else if (ftp_ && transfer_->count < loader_.TransferTotalSize()) {
            // The transfer ended before the announced size had arrived.
            error = CURLE_PARTIAL_FILE;
            description = curl_easy_strerror(CURLE_PARTIAL_FILE);
        }
        curl_multi_remove_handle(multi, transfer_->easy);
        FinishAttempt(error, description, unreachable);
        return;
    }
}

bool ResourceDownload::ServerNotReached(int result) const
{
    switch (result) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
        return true;
    case CURLE_OPERATION_TIMEDOUT: {
        // No connection within the connect limit; a timeout that the run's
        // own end set is no word on the server.
        curl_off_t connected = 0;
        curl_easy_getinfo(transfer_->easy, CURLINFO_CONNECT_TIME_T, &connected);
        return connected == 0 && attemptLeftMs_ > limits_.ConnectTimeoutSec * 1000;
    }
    default:
        return false;
    }
}

void ResourceDownload::FinishAttempt(long error, const std::string& description, bool unreachable)
{
    if (error == 0) {
        EndFile(true, 0, {});
        StartNext();
        return;
    }
    transfer_.reset();
    if (unreachable) {
        // Every other file of the run would fail the same way: the run ends
        // here, and says so once.
        EndFile(false, error, description);
        unreachable_ = true;
        const std::size_t rest = list_.size() - next_;
        if (hooks_.Debug)
            hooks_.Debug(DebugCategory::Routines, "status",
                  "The resource server cannot be reached (" + description + "): " + std::to_string(rest) +
                      (rest == 1 ? " more file" : " more files") + " not tried");
        Finish();
        return;
    }
    // A failed fetch is tried once more while the run has time left.
    if (attempt_ < 2 && TimeLeft() && StartAttempt()) return;
    EndFile(false, error, description);
    StartNext();
}

void ResourceDownload::EndFile(bool fetched, long error, std::string const& description)
{
    ResourceFetch r{list_[next_], fetched, error, description, !fetched && !TimeLeft()};
    if (fetched && transfer_) {
        ::close(transfer_->fd);
        transfer_->fd = -1;
        if (::rename(transfer_->tempPath.c_str(), (cacheFolder_ + "/" + r.Name).c_str()) == 0) {
            transfer_->tempPath.clear();
        } else {
            r.Fetched = false;
            r.Error = CURLE_WRITE_ERROR;
            r.Description = curl_easy_strerror(CURLE_WRITE_ERROR);
        }
    }
    transfer_.reset();
    if (!r.Fetched) {
        // The loader's message shows the failure until the next file
        // starts; the debug log keeps it.
        loader_.Failed(r.Description);
        if (hooks_.Debug) hooks_.Debug(DebugCategory::Routines, "status", r.Name + " could not be fetched: " + r.Description);
    }
    loader_.EndFile();
    results_.push_back(r);
    ++next_;
}

void ResourceDownload::Finish()
{
    timer_.stop();
    transfer_.reset();
    running_ = false;
    loader_.SetResourceDownloadDone(true);
    loader_.Unload();
    if (logExit_) {
        logExit_ = false;
        Log("exit", "DownloadResources");
    }
    if (auto done = std::move(done_)) {
        done_ = nullptr;
        done();
    }
}

} // namespace mv::forms
