// Form download capture: while a download runs, a poll's text goes into
// cache/form.txt (and the forms copy file) until the end marker ESC %kC; an
// escape sequence of another kind, the time limit without data or a form
// larger than MaxFormDownloadBytes abandon it (the terminal's rules).

#include "host/FormCapture.h"
#include "platform/Platform.h"
#include "host/ControlChars.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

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

void FormCapture::Open()
{
    host_needs::ProgramFiles& shell = *links_.files;
    // No form is written once the program's exit has begun.
    if (links_.steps->Exiting()) {
        Stop();
        return;
    }
    const std::string path = FormFilePath();
    if (shell.FileOpenError(path) != 0)
        shell.MakeProgramFolders();  // the cache folder, when it is missing
    // The form may hold the resource server's login: its owner's only.
    int err = shell.OpenFileNumber(FormFileNumber, path, FileMode::Output, 0600);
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
    const std::string path = FormFilePath();
    const int err = links_.files->OpenFileNumber(FormFileNumber, path, FileMode::Output, 0600);
    if (err == 55) {
        Stop();
        return;
    }
    Opened(err);
}

void FormCapture::Opened(int err)
{
    host_needs::ProgramFiles& shell = *links_.files;
    const std::string path = FormFilePath();
    if (err != 0) {
        shell.ReportError("PollingCommBuffer(ExecPlexa)", err, path);
        Stop();
        return;
    }
    // A form file left by an earlier download keeps its mode when it is
    // written anew: it is made owner-only too.
    ::chmod(path.c_str(), 0600);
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
