// Form download capture: while a download runs, the receive poll's text goes
// into cache/form.txt (and the forms copy file) until the end marker
// ESC %kC; a foreign escape sequence, five seconds without data or a form
// larger than MaxFormDownloadBytes abandon it.

#include "host/HostStream.h"
#include "shell/App.h"
#include "shell/ControlChars.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace mv {

namespace {
const std::string kEndMarker = std::string(1, ctl::ESC) + "%kC";
} // namespace

void HostDialogue::AbandonFormDownload()
{
    Shell& shell = app_.shell;
    if (PXLogOpen) {
        shell.CloseFileNumber(shell.PXTempFileNumber);
        PXLogOpen = false;
    }
    shell.CloseFileNumber(FormFileNumber);
    std::remove(FormFilePath().c_str());
    FormFileDownload = false;
    FormDownloadStart = 0;
}

void HostDialogue::AbandonOversizeFormDownload()
{
    Shell& shell = app_.shell;
    const bool copyOpen = PXLogOpen;
    AbandonFormDownload();
    // The copy file loses what this download added to it.
    if (copyOpen) {
        std::error_code ec;
        std::filesystem::resize_file(shell.PXTempFileName, PXCopyStartSize_, ec);
    }
    FormDownloadBytes_ = 0;
    shell.ReportError("PollingCommBuffer(ExecPlexa)", 61, FormFilePath());
}

HostDialogue::DownloadOutcome HostDialogue::CaptureFormDownload()
{
    Shell& shell = app_.shell;
    const double now = app_.platform.MonotonicSeconds();
    auto write = [&](std::string_view text) {
        if (text.empty())
            return;
        FormDownloadBytes_ += text.size();
        shell.WriteFileText(FormFileNumber, std::string(text));
        if (PXLogOpen)
            shell.WriteFileText(shell.PXTempFileNumber, std::string(text));
    };
    // Text that would take the form past its size limit abandons the
    // download; the text goes on to the terminal.
    auto tooLarge = [&](std::size_t more) { return FormDownloadBytes_ + more > MaxFormDownloadBytes; };
    auto settle = [&] {
        host().InEscSequence = false;
        host().EscSeqBuffer.clear();
        host().EscBytesPending = 0;
        return host().input.ReceiveBuffer.empty() ? DownloadOutcome::RestartPass : DownloadOutcome::Continue;
    };

    // Text after five seconds of silence belongs to the terminal again: the
    // download is abandoned before the text is looked at.
    if (std::fabs(now - FormDownloadStart) >= FormDownloadTimeout) {
        AbandonFormDownload();
        return settle();
    }
    // New bytes since the last pass renew the time limit.
    if (host().input.ReceiveBuffer.size() != FormHeldBack_)
        FormDownloadStart = now;
    FormHeldBack_ = 0;

    const std::string_view waiting = host().input.ReceiveBuffer.view();
    const std::size_t esc = waiting.find(ctl::ESC);
    if (esc == std::string_view::npos) {
        if (tooLarge(waiting.size())) {
            AbandonOversizeFormDownload();
            return settle();
        }
        write(waiting);
        host().input.ReceiveBuffer.clear();
        return settle();
    }
    const std::string_view marker = waiting.substr(esc, kEndMarker.size());
    if (kEndMarker.compare(0, marker.size(), marker) == 0 && tooLarge(esc)) {
        AbandonOversizeFormDownload();
        return settle();
    }
    if (marker.size() < kEndMarker.size() && kEndMarker.compare(0, marker.size(), marker) == 0) {
        // The start of an end marker whose rest has not arrived: write the
        // text before it and hold the marker back for the next reception.
        write(waiting.substr(0, esc));
        host().input.ReceiveBuffer.consume(esc);
        FormHeldBack_ = host().input.ReceiveBuffer.size();
        return DownloadOutcome::EndPoll;
    }
    if (marker == kEndMarker) {
        write(waiting.substr(0, esc));
        if (PXLogOpen) {
            shell.CloseFileNumber(shell.PXTempFileNumber);
            PXLogOpen = false;
        }
        host().input.ReceiveBuffer.consume(esc + kEndMarker.size());
        host().EscSeqBuffer.clear();
        FormDownloadStart = 0;
        FormFileDownload = false;
        LocalFormMode = false;
        // The forms window takes over the link and the text after the marker.
        app_.forms.PlexaShow();
        return DownloadOutcome::EndPoll;
    }
    // A foreign escape sequence: the download is abandoned; the text before
    // the ESC goes with the deleted file, the sequence is interpreted.
    AbandonFormDownload();
    host().input.ReceiveBuffer.consume(esc);
    return settle();
}

} // namespace mv
