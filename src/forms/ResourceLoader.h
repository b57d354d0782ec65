#pragma once
// The "Resource Loader" progress window of a resource download: which file
// is fetched, its size, the bytes arrived and their rate, a bar for the file
// and a line for the files started. ResourceLoader works out what the window
// shows; a ResourceLoaderPort shows it (the Qt window, or a recording twin).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mv::forms {

// Layout of the window in twips (15 to a pixel).
inline constexpr int kLoaderWidthTwips = 5250;
inline constexpr int kLoaderHeightTwips = 1950;
inline constexpr double kProgressFullTwips = 4215;
inline constexpr double kFilesBarStartTwips = 120;
inline constexpr double kFilesBarSpanTwips = 4200;
// The error number of a transfer that delivers more than it announced.
inline constexpr long kOverrunError = 25000;

// What the window shows.
struct ResourceLoaderView {
    std::string Text;    // "File: " and the name
    std::string Bytes;   // progress text or the failure's description
    std::string Length;  // size in kilobytes
    double ProgressWidth = 0;                 // twips, of kProgressFullTwips
    double FilesBarX2 = kFilesBarStartTwips;  // end of the files line, twips
    bool operator==(const ResourceLoaderView&) const = default;
};

// The forms window's place and size (any one unit, pixels in the program).
struct WindowPlace {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Visible = false;
};

// The window's place over the forms window: centred across; down the middle
// when the forms window is visible, a third of the way down when not.
void PlaceOver(const WindowPlace& forms, int ownWidth, int ownHeight, int& left, int& top);

class ResourceLoaderPort {
public:
    virtual ~ResourceLoaderPort() = default;
    // Makes the window and places it over the forms window.
    virtual void Load(const WindowPlace& forms) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Update(const ResourceLoaderView& view) = 0;
    // A message box with an OK button only, not waited for.
    virtual void Warn(const std::string& title, const std::string& text) = 0;
    virtual void Unload() = 0;
    // What the window's close box asks: true lets the window close. Empty
    // (and before it is set): the window closes.
    virtual void SetCloseHandler(std::function<bool()> handler) = 0;
};

// The twin of the window in tests: records what it is asked.
class RecordingResourceLoader : public ResourceLoaderPort {
public:
    void Load(const WindowPlace& forms) override
    {
        ++Loads;
        LoadedOver = forms;
        Loaded = true;
    }
    bool IsVisible() const override { return Visible; }
    void Show() override
    {
        ++Shows;
        Visible = true;
    }
    void Hide() override { Visible = false; }
    void Update(const ResourceLoaderView& view) override
    {
        Current = view;
        Views.push_back(view);
    }
    void Warn(const std::string& title, const std::string& text) override { Warnings.push_back(title + "|" + text); }
    void Unload() override
    {
        ++Unloads;
        Loaded = false;
        Visible = false;
    }
    void SetCloseHandler(std::function<bool()> handler) override { CloseHandler = std::move(handler); }
    // The user's close box: true when the window closed.
    bool Close()
    {
        if (CloseHandler && !CloseHandler()) return false;
        Visible = false;
        return true;
    }

    int Loads = 0, Shows = 0, Unloads = 0;
    bool Loaded = false, Visible = false;
    WindowPlace LoadedOver;
    ResourceLoaderView Current;
    std::vector<ResourceLoaderView> Views;
    std::vector<std::string> Warnings;
    std::function<bool()> CloseHandler;
};

class ResourceLoader {
public:
    explicit ResourceLoader(ResourceLoaderPort& port) : port_(port) {}
    // The window's close box no longer reaches a loader that is gone.
    ~ResourceLoader()
    {
        if (loaded_) port_.SetCloseHandler({});
    }
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    enum class Progress { Going, Complete, Overrun };

    // False while a download fetches: the window then refuses to close.
    bool ResourceDownloadDone() const { return resourceDownloadDone_; }
    void SetResourceDownloadDone(bool v) { resourceDownloadDone_ = v; }
    // The size the server announced for the current file; 0: unknown.
    std::int64_t TransferTotalSize() const { return transferTotalSize_; }
    void SetTransferTotalSize(std::int64_t v) { transferTotalSize_ = v; }
    // Bytes per second of the current transfer.
    std::int64_t TransferRate() const { return transferRate_; }
    void SetTransferRate(std::int64_t v) { transferRate_ = v; }
    std::uint32_t TransferStartTime() const { return transferStartTime_; }
    void SetTransferStartTime(std::uint32_t v) { transferStartTime_ = v; }

    // Makes the window over the forms window; its close box asks
    // CloseRequested until Unload.
    void Load(const WindowPlace& forms);
    bool Loaded() const { return loaded_; }
    // The display steps as file i of n (from 1) starts, without the show.
    void StartFile(int i, int n, const std::string& name);
    // Shows the window when it is hidden.
    void ShowIfHidden();
    void StartTransfer(std::uint32_t tick);
    // An FTP protocol line from the server: "213 " and a size.
    void ProtocolLine(const std::string& line);
    // An HTTP response header field.
    void Header(const std::string& name, const std::string& value);
    // bytes have arrived so far.
    Progress Transfer(std::int64_t bytes, std::uint32_t tick);
    // A fetch failed: its description is shown.
    void Failed(const std::string& description);
    // The end of a file: the bar is emptied.
    void EndFile();
    // The user's close box: true when the window may close.
    bool CloseRequested();
    void Unload();

    const ResourceLoaderView& View() const { return view_; }

    // Formatting helpers, exposed for tests.
    static std::string KbpsText(std::int64_t bytesPerSecond);
    static std::string LengthText(std::int64_t bytes);
    static std::int64_t Rate(std::int64_t bytes, std::uint32_t elapsedMs);

private:
    bool resourceDownloadDone_ = true;
    std::int64_t transferTotalSize_ = 0;
    std::int64_t transferRate_ = 0;
    std::uint32_t transferStartTime_ = 0;
    void Push() { port_.Update(view_); }
    void SetSize(std::int64_t bytes);

    ResourceLoaderPort& port_;
    ResourceLoaderView view_;
    bool loaded_ = false;
};

} // namespace mv::forms
