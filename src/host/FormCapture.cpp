// Form download capture: while a download runs, a poll's text goes into
// cache/form.txt (and the forms copy file) until the end marker ESC %kC; an
// escape sequence of another kind, the time limit without data or a form
// larger than MaxFormDownloadBytes abandon it (the terminal's rules).

#include "host/FormCapture.h"
#include "platform/Platform.h"
#include "host/ControlChars.h"
#include "forms/CacheName.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace mv {

namespace {
const std::string kEndMarker = std::string(1, ctl::ESC) + "%kC";
} // namespace

std::string FormCapture::FormFilePath() const
{
    return links_.files->ProgramPath("cache/form.txt");
}

void FormCapture::CloseCopy()
{
    if (!PXLogOpen) return;
    links_.files->CloseFileNumber(PXTempFileNumber_);
    PXLogOpen = false;
}

void FormCapture::MakeCopyFile()
{
    PXTempFileNumber_ = links_.files->MakeTempFileName("px", PXTempFileName_);
    PXLogOpen = false;
}

void FormCapture::DeleteCopyFile()
{
    links_.files->CloseFileNumber(PXTempFileNumber_);
    PXLogOpen = false;
    std::error_code ec;
    std::filesystem::remove(PXTempFileName_, ec);
}

int FormCapture::OpenCaptureFile()
{
    host_needs::ProgramFiles& shell = *links_.files;
    // Still open from an earlier download (or a reader of the form).
    if (shell.FileNumberOpen(FormFileNumber)) return 55;
    // The download goes to a new file of its own beside the form, made
    // exclusively (so never through a link someone left in the cache), and
    // takes the form's place only when it is complete. Made owner-only: the
    // form may hold the resource server's login.
    static constexpr char kTail[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static std::mt19937 pick{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kTail - 2);
    int err = 58;
    for (int attempt = 0; attempt < 100 && err == 58; ++attempt) {
        std::string name = std::string("cache/") + forms::kFormTempPrefix;
        for (int i = 0; i < 6; ++i) name += kTail[letter(pick)];
        capturePath_ = shell.ProgramPath(name);
        err = shell.OpenFileNumber(FormFileNumber, capturePath_, FileMode::OutputNew, 0600);
    }
    if (err != 0) capturePath_.clear();
    return err;
}

void FormCapture::DropCaptureFile()
{
    if (capturePath_.empty()) return;
    links_.files->CloseFileNumber(FormFileNumber);
    std::remove(capturePath_.c_str());
    capturePath_.clear();
}

void FormCapture::PlaceCaptureFile()
{
    if (capturePath_.empty()) return;
    host_needs::ProgramFiles& shell = *links_.files;
    shell.CloseFileNumber(FormFileNumber);
    // The rename replaces whatever stands at form.txt, a link included,
    // and leaves what a link named as it was.
    const std::string path = FormFilePath();
    if (std::rename(capturePath_.c_str(), path.c_str()) != 0) {
        std::remove(capturePath_.c_str());
        shell.ReportError("PollingCommBuffer(ExecPlexa)", 75, path);
    }
    capturePath_.clear();
}

void FormCapture::Stop()
{
    // What has come of a download so far is the form, as it stands.
    if (FormFileDownload) PlaceCaptureFile();
    FormDownloadStart = 0;
    FormFileDownload = false;
}

void FormCapture::Open()
{
    host_needs::ProgramFiles& shell = *links_.files;
    // No form is written once the program's exit has begun.
    if (links_.steps->Exiting()) {
        Stop();
        return;
    }
    if (shell.FileOpenError(FormFilePath()) != 0)
        shell.MakeProgramFolders();  // the cache folder, when it is missing
    int err = OpenCaptureFile();
    if (err == 55) {
        // Still open from an earlier download: one more try after 0.1 s.
        if (links_.outbox && links_.outbox->PassRunning()) {
            links_.outbox->Post({.kind = Effect::Kind::Pause, .seconds = 0.1});
            links_.outbox->Post({.kind = Effect::Kind::ReopenFormFile});
            return;
        }
        shell.MVPause(0.1);
        OpenAgain();
        return;
    }
    Opened(err);
}

void FormCapture::OpenAgain()
{
    const int err = OpenCaptureFile();
    if (err == 55) {
        Stop();
        return;
    }
    Opened(err);
}

void FormCapture::Opened(int err)
{
    host_needs::ProgramFiles& shell = *links_.files;
    if (err != 0) {
        shell.ReportError("PollingCommBuffer(ExecPlexa)", err, capturePath_.empty() ? FormFilePath() : capturePath_);
        Stop();
        return;
    }
    CloseCopy();
    if (PXTempFileNumber_ != 0)
        PXLogOpen = shell.OpenFileNumber(PXTempFileNumber_, PXTempFileName_, FileMode::Append, 0600) == 0;
    FormDownloadBytes_ = 0;
    PXCopyStartSize_ = 0;
    if (PXLogOpen) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(PXTempFileName_, ec);
        if (!ec)
            PXCopyStartSize_ = size;
    }
    FormFileDownload = true;
    ++formsOpened_;
    FormDownloadStart = platform_.MonotonicSeconds();
}

bool FormCapture::ShowCachedForm(bool localMode)
{
    host_needs::ProgramFiles& shell = *links_.files;
    Stop();
    const std::string form = FormFilePath();
    const bool exists = shell.FileOpenError(form) == 0;
    if (exists && !PXTempFileName_.empty()) {
        CloseCopy();
        std::error_code ec;
        std::filesystem::copy_file(form, PXTempFileName_, std::filesystem::copy_options::overwrite_existing, ec);
        // The copy takes the form's mode; like the form, it is its owner's.
        std::filesystem::permissions(PXTempFileName_,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace, ec);
    }
    if (localMode) LocalFormMode_ = true;
    showRequested_ = true;
    return exists;
}

void FormCapture::Abandon()
{
    CloseCopy();
    DropCaptureFile();
    links_.files->CloseFileNumber(FormFileNumber);
    std::remove(FormFilePath().c_str());
    FormFileDownload = false;
    FormDownloadStart = 0;
}

void FormCapture::AbandonOversize()
{
    const bool copyOpen = PXLogOpen;
    Abandon();
    // The copy file loses what this download added to it.
    if (copyOpen) {
        std::error_code ec;
        std::filesystem::resize_file(PXTempFileName_, PXCopyStartSize_, ec);
    }
    FormDownloadBytes_ = 0;
    links_.files->ReportError("PollingCommBuffer(ExecPlexa)", 61, FormFilePath());
}

FormCapture::Step FormCapture::Capture(ReceiveQueue& text, const Rules& rules)
{
    host_needs::ProgramFiles& shell = *links_.files;
    const double now = platform_.MonotonicSeconds();
    auto write = [&](std::string_view piece) {
        if (piece.empty())
            return;
        FormDownloadBytes_ += piece.size();
        shell.WriteFileText(FormFileNumber, std::string(piece));
        if (PXLogOpen)
            shell.WriteFileText(PXTempFileNumber_, std::string(piece));
    };
    // Text that would take the form past its size limit abandons the
    // download; the text goes on to the interpreter.
    auto tooLarge = [&](std::size_t more) { return FormDownloadBytes_ + more > MaxFormDownloadBytes; };

    // Text after the time limit belongs to the interpreter again: the
    // download is abandoned before the text is looked at.
    if (std::fabs(now - FormDownloadStart) >= FormDownloadTimeout) {
        Abandon();
        return Step::Settled;
    }
    // With the limit counted from the last data, new bytes since the last
    // pass renew it.
    if (rules.limitFromLastData && text.size() != FormHeldBack_)
        FormDownloadStart = now;
    FormHeldBack_ = 0;

    if (!rules.strayEscAbandons) {
        // Every ESC that does not begin the end marker is dropped; the text
        // around it is written on.
        for (std::size_t p = text.find(ctl::ESC); p != std::string_view::npos; p = text.find(ctl::ESC, p)) {
            const std::string_view from = text.view().substr(p, kEndMarker.size());
            if (kEndMarker.compare(0, from.size(), from) == 0) break;
            text.erase(p);
        }
    }

    const std::string_view waiting = text.view();
    const std::size_t esc = waiting.find(ctl::ESC);
    if (esc == std::string_view::npos) {
        if (tooLarge(waiting.size())) {
            AbandonOversize();
            return Step::Settled;
        }
        write(waiting);
        text.clear();
        return Step::Settled;
    }
    const std::string_view marker = waiting.substr(esc, kEndMarker.size());
    if (kEndMarker.compare(0, marker.size(), marker) == 0 && tooLarge(esc)) {
        AbandonOversize();
        return Step::Settled;
    }
    if (marker.size() < kEndMarker.size() && kEndMarker.compare(0, marker.size(), marker) == 0) {
        // The start of an end marker whose rest has not arrived: write the
        // text before it and hold the marker back for the next reception.
        write(waiting.substr(0, esc));
        text.consume(esc);
        FormHeldBack_ = text.size();
        return Step::HeldBack;
    }
    if (marker == kEndMarker) {
        write(waiting.substr(0, esc));
        CloseCopy();
        PlaceCaptureFile();
        text.consume(esc + kEndMarker.size());
        FormDownloadStart = 0;
        FormFileDownload = false;
        LocalFormMode_ = false;
        return Step::Finished;
    }
    // A foreign escape sequence: the download is abandoned; the text before
    // the ESC goes with the deleted file, the sequence is interpreted.
    Abandon();
    text.consume(esc);
    return Step::Settled;
}

} // namespace mv
