#pragma once
// The form download capture: the one owner of a form download's state, its
// cache file (cache/form.txt, file 5), the forms copy file (a temporary
// file made at start-up, which receives the same text) and the forms link's
// flags. ESC %k starts and ends downloads through it; a poll hands it the
// waiting text on every pass while a download runs.
//
// The terminal's poll and the forms window's poll capture alike except for
// the few rules in Rules. Neither shows the forms window from inside the
// capture: a finished download (or ESC %kX) leaves a request, which the
// terminal's poll posts as its outbox's show before it reads on
// (HostStream::AskForFormsWindow); one the forms window leaves while it
// cannot serve the form waits for the terminal's next pass.

#include "forms_inline/FormsInlineNeeds.h"
#include "host/Effects.h"
#include "host/HostNeeds.h"
#include "host/ReceiveQueue.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace mv {

class Platform;

class FormCapture {
public:
    explicit FormCapture(Platform& platform) : platform_(platform) {}
    // The program's files the capture writes, and its exit, which ends the
    // capturing.
    struct Links {
        host_needs::ProgramFiles* files = nullptr;
        host_needs::ProgramSteps* steps = nullptr;
        Outbox* outbox = nullptr;  // the terminal's: its pass pauses through it
    };
    void Connect(const Links& links) { links_ = links; }

    // What differs between the two polls' captures.
    struct Rules {
        // The time limit counts from the last received byte (else from the
        // download's start).
        bool limitFromLastData;
        // An ESC that does not begin the end marker abandons the download and
        // is interpreted (else only that ESC is dropped and the text is
        // written on).
        bool strayEscAbandons;
    };
    static constexpr Rules TerminalRules{true, true};
    static constexpr Rules FormsWindowRules{true, false};

    // The outcome of one pass's capture.
    enum class Step {
        Finished,  // the end marker came: the form is complete, the poll ends
        HeldBack,  // the start of an end marker waits for its rest: the poll ends
        Settled,   // text was written, or the download abandoned: the poll's
                   // escape state is reset and the pass goes on with what waits
    };
    // Captures the waiting text of a running download.
    Step Capture(ReceiveQueue& text, const Rules& rules);

    // ---- The download ---------------------------------------------------------
    // The download's cache file is file 5.
    static constexpr int FormFileNumber = 5;
    // Text this long after the time limit's start abandons the download.
    static constexpr double FormDownloadTimeout = 5.0;
    // A form larger than this is abandoned: the download is reported and
    // what it wrote is deleted.
    static constexpr std::uint64_t MaxFormDownloadBytes = 16u * 1024u * 1024u;

    bool Active() const { return FormFileDownload; }
    // The downloads begun so far: what the cached form is (a form shown
    // again is the same form until the next download begins).
    std::uint64_t FormsOpened() const { return formsOpened_; }
    std::string FormFilePath() const;
    // Opens the form file for a download (ESC %kF); starts the capture on
    // success. The copy file is opened for appending when it exists. A
    // form file still open from an earlier download is tried once more
    // after 0.1 s; inside the terminal's pass the pause and the second try
    // are its outbox's (the capture starts once they have run, before the
    // next pass reads the form's text).
    void Open();
    // The second try, after the pause.
    void OpenAgain();
    // Ends a download: closes and deletes the form file.
    void Abandon();
    // Ends a download that grew past MaxFormDownloadBytes: as above, the copy
    // file back to its size before the download, and the error reported.
    void AbandonOversize();
    // Ends a running download without deleting anything (ESC %kX): what
    // it wrote so far is the form.
    void Stop();
    // No download runs, the copy file is not written and no cached form is
    // shown without a host application (the window's load).
    void Reset()
    {
        DropCaptureFile();
        FormFileDownload = false;
        PXLogOpen = false;
        FormDownloadStart = 0;
        LocalFormMode_ = false;
    }
    // The time limit's start (monotonic seconds), 0 when no download runs.
    double StartTime() const { return FormDownloadStart; }
    // Tests and tools: the limit's start moves back by seconds.
    void AgeBy(double seconds) { FormDownloadStart -= seconds; }

    // ---- The copy file ------------------------------------------------------------
    const std::string& PXTempFileName() const { return PXTempFileName_; }
    int PXTempFileNumber() const { return PXTempFileNumber_; }
    bool HasCopyFile() const { return PXTempFileNumber_ != 0; }
    bool CopyOpen() const { return PXLogOpen; }
    // Makes the copy file's name and number (start-up, or the first ESC %kF).
    void MakeCopyFile();
    // Closes and deletes the copy file before a fresh download (ESC %k0F).
    void DeleteCopyFile();
    // Closes the copy file when a download writes it; it is written no more.
    void CloseCopy();

    // ---- The forms link ---------------------------------------------------------
    // ESC %kX: the forms window is to show the cached form (its copy made
    // from the cache file) without a download. localMode: the form is shown
    // without a host application (the terminal's ESC %kX); the forms
    // window's own ESC %kX leaves that flag as it is. True when the cache
    // file exists.
    bool ShowCachedForm(bool localMode = true);
    bool LocalFormMode() const { return LocalFormMode_; }
    // A host forms application runs (the program refuses to exit).
    bool HostFormsAppActive() const { return HostFormsAppActive_; }
    void SetHostFormsAppActive(bool active) { HostFormsAppActive_ = active; }
    // The forms window is to be shown (a finished download); the request is
    // taken once, by the terminal's pass that posts the show.
    void RequestShow() { showRequested_ = true; }
    bool ShowRequested() const { return showRequested_; }
    bool TakeShowRequest()
    {
        const bool r = showRequested_;
        showRequested_ = false;
        return r;
    }

private:
    // The form file's open has returned err: the capture starts, or the
    // failure is reported and nothing is captured.
    void Opened(int err);
    // The download's own file in the cache folder, opened as file 5 (55 when
    // file 5 is open); it takes the form's place when the download ends
    // (PlaceCaptureFile) or goes (DropCaptureFile).
    int OpenCaptureFile();
    void PlaceCaptureFile();
    void DropCaptureFile();
    Platform& platform_;
    Links links_;
    bool FormFileDownload = false;    // a download is being captured into the cache file
    double FormDownloadStart = 0;     // the time limit's start, 0 when no download runs
    bool PXLogOpen = false;           // the copy file receives the downloaded text too
    bool LocalFormMode_ = false;      // the forms window shows the cached form without a download
    bool HostFormsAppActive_ = false;
    bool showRequested_ = false;
    std::string capturePath_;         // the running download's file, "" when none
    std::string PXTempFileName_;      // the copy file
    int PXTempFileNumber_ = 0;        // its file number, 0 before it is made
    std::size_t FormHeldBack_ = 0;    // bytes of a partial end marker held back at the last pass
    std::uint64_t FormDownloadBytes_ = 0;  // written to the form file by this download
    std::uint64_t PXCopyStartSize_ = 0;    // the copy file's size when this download began
    std::uint64_t formsOpened_ = 0;
};

} // namespace mv
