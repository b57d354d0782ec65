#pragma once
// The forms window's host link: while the window is up its poll reads the
// link itself (the terminal's poll is idle), captures form downloads through
// the download capture, carries out the ESC %k sequences and hands the host's
// command lines to HostCommands; the replies (function keys and values) go
// out through the reply gate and the window's own transmit rules.
//
// The state that belongs to others stays with its owner: the waiting text
// (HostInput), the download and its files (FormCapture), the reply waiting
// for the host's DC1 (ReplyGate), the link (Comm).

#include "forms/FormsNeeds.h"
#include "forms/ResourceDownload.h"
#include "forms/ResourceLoader.h"
#include "host/HostNeeds.h"
#include "output/TraceLog.h"
#include "platform/Platform.h"

#include <cstddef>
#include <functional>
#include <utility>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace mv {

class Settings;

class FormCapture;
class Forms;
class HostInput;
class LinkReading;
class ReceiveQueue;
class ReplyGate;

// The platform's desktop at the time of each call: a desktop installed after
// the forms subsystem was made is the one used. The windows that wait for
// their close run as the platform runs them (counted, refused where events
// may not run).
class CurrentDesktop : public DesktopPort {
public:
    explicit CurrentDesktop(Platform& platform) : platform_(platform) {}
    void Beep() override { platform_.Desktop().Beep(); }
    bool OpenFile(const std::string& path) override { return platform_.Desktop().OpenFile(path); }
    bool OpenUrl(const std::string& url) override { return platform_.Desktop().OpenUrl(url); }
    void MessageBox(const std::string& title, const std::string& text) override
    {
        platform_.messageBox(title, text);
    }
    void ErrorWindow(const std::string& caption, const std::string& message, const std::string& line) override
    {
        platform_.errorWindow(caption, message, line);
    }
    void OpenErrorWindow(const std::string& caption, const std::string& message, const std::string& line,
                         std::function<void()> closed) override
    {
        platform_.Desktop().OpenErrorWindow(caption, message, line, std::move(closed));
    }
    void ErrorWindowRepeated(int repeats) override { platform_.Desktop().ErrorWindowRepeated(repeats); }
    void OpenPlainMessage(const std::string& title, const std::string& text, std::function<void()> closed) override
    {
        platform_.Desktop().OpenPlainMessage(title, text, std::move(closed));
    }

private:
    Platform& platform_;
};

class FormsLink {
public:
    // forms: the window this link belongs to (its model, script, commands,
    // life and debug log).
    FormsLink(Forms& forms, Platform& platform) : forms_(forms), platform_(platform) {}

    // The collaborators, handed over once the program has made them all.
    struct Links {
        // The host's parts: the waiting text, the download capture, the
        // reply waiting for the host's DC1, and who reads the link.
        HostInput* input = nullptr;
        FormCapture* download = nullptr;
        ReplyGate* replies = nullptr;
        LinkReading* reading = nullptr;
        Comm* comm = nullptr;
        Shell* shell = nullptr;
        TraceLog* trace = nullptr;
        Settings* settings = nullptr;
    };
    void Connect(const Links& links) { links_ = links; }

    // ---- The poll ------------------------------------------------------------
    // One poll: passes until nothing is left to do, in the turn of the
    // step that called it (LinkReading::Turn); while the host's error box is
    // up nothing is read.
    void PlexaPolling();
    // Counted as the host's sequences come: forms whose download began
    // (ESC %kF), and the host's requests to take the form down (ESC %kR,
    // ESC %kE). What a question asked about the form up then is measured by.
    std::uint64_t FormsStarted() const { return formsStarted_; }
    std::uint64_t HandBackRequests() const { return handBackRequests_; }

    // The escape sequence being assembled.
    const std::string& EscBuffer() const { return escBuffer_; }
    bool EscInProgress() const { return escInProgress_; }
    int EscState() const { return escState_; }  // 1: the sequence waits for its second character
    // The beginning of a host command line whose end has not come.
    const std::string& PendingHostLine() const { return pendingHostLine_; }
    // A command line is kept up to this many bytes; the rest of it is dropped.
    static constexpr std::size_t MaxHostLine = 1u << 20;
    // A window that loads starts with no sequence and no command line half
    // read: what an earlier window left of them (a shell's prompt after its
    // application ended, the start of a sequence when the link went) is
    // dropped, and the new form's first line is read whole.
    void StartAfresh()
    {
        ResetEscState();
        pendingHostLine_.clear();
    }

    // Continues the sequence in EscBuffer from the waiting text and carries
    // it out once complete. Leaves EscSequence empty; returns 0 (the new
    // EscState).
    int EscProcessor(std::string& EscSequence);
    // Position (from 1) of the first terminator of an escape sequence in
    // buffer, searched from its first character (skipFirst false) or its
    // second; 0 when there is none.
    std::size_t FindEndEscSequence(std::string_view buffer, bool skipFirst);

    // ---- Replies ---------------------------------------------------------------
    void XmitFunctionKey(const std::string& KeyAction);
    void XmitOneValue(int ObjIndex, int SecondObjIndex, float X, float Y);
    // The record of ObjectList entry ObjIndex (empty: none), as XmitOneValue
    // sends it.
    std::string BuildValueRecord(int ObjIndex, int SecondObjIndex, float X, float Y);
    // An entry box's text as a record carries it: "|" as backslash "|",
    // CR LF as "|".
    static std::string EncodeLineBreaks(const std::string& text);
    // The forms window's transmit routine.
    void xmitchar(const std::string& text, bool AllowAutoLF);
    // The reload button shows (the cached form without a host application):
    // nothing is transmitted meanwhile.
    bool ReloadButtonVisible() const;

    // ---- Resources ---------------------------------------------------------------
    // Fetches the form's resource files (the script's /RESOURCESERVER line).
    void DownloadResources();
    // Ends the running fetches at once (the window goes while a script
    // waits for them, the program ends): the file under way is dropped, the
    // rest not tried.
    void CancelResources();
    // Makes the progress window when a desktop is up; empty (or a null
    // result): the recording twin stands in.
    void SetMakeLoaderWindow(std::function<std::unique_ptr<forms::ResourceLoaderPort>()> make)
    {
        makeLoaderWindow_ = std::move(make);
    }
    // Where the forms window lies on the screen, for the progress window
    // (empty: not known).
    void SetFormsWindowPlace(std::function<forms::WindowPlace()> place) { formsWindowPlace_ = std::move(place); }
    // The limits of every run (tests shorten them). The resource lines of one
    // run of a form share one time limit, read on ResourceClock (empty: the
    // system's monotonic clock).
    const forms::ResourceLimits& ResourceLimits() const { return resourceLimits_; }
    void SetResourceLimits(const forms::ResourceLimits& limits) { resourceLimits_ = limits; }
    void SetResourceClock(forms::ResourceClock clock) { resourceClock_ = std::move(clock); }
    // The last run and its progress window (null before the first run).
    forms::ResourceDownload* LastResourceRun() { return resources_.get(); }
    forms::ResourceLoaderPort* LastLoaderPort() { return loaderPort_.get(); }

private:
    std::function<std::unique_ptr<forms::ResourceLoaderPort>()> makeLoaderWindow_;
    std::function<forms::WindowPlace()> formsWindowPlace_;
    forms::ResourceLimits resourceLimits_;
    forms::ResourceClock resourceClock_;
    std::string escBuffer_;
    bool escInProgress_ = false;
    int escState_ = 0;
    std::string pendingHostLine_;
    ReceiveQueue& Queue();
    bool Pass();
    void ResetEscState()
    {
        escInProgress_ = false;
        escBuffer_.clear();
        escState_ = 0;
    }
    // Moves n characters (all when more) from the waiting text to EscBuffer.
    void MoveToEscBuffer(std::size_t n);
    // The forms control sequence ESC %k ... in EscBuffer.
    void FormsControl(std::size_t end);  // end: the terminator's position (from 1)
    void StartDownload();
    void InterpretDownloadedForm();
    // Text of a command line before its end: appended to PendingHostLine.
    void AppendToLine(std::string_view text);
    void ExecutePendingLine();
    // The host's DC1: the host counts as ready, and a waiting forms record
    // goes out.
    void HostReady();
    void SendRecord(const std::string& record);
    void Trace(const char* label, const std::string& data);
    void DebugStatus(const std::string& text, bool routinesOnly = true);
    // "enter" on construction and "exit" at the end of a routine's scope,
    // while forms debugging and its Routines category are on.
    struct Routine {
        Routine(FormsLink& link, const char* name);
        ~Routine();
        FormsLink& link;  // public: the guard's own link, read by its end
        const char* name;
    };

    Forms& forms_;
    Platform& platform_;
    Links links_;
    std::unique_ptr<forms::ResourceLoaderPort> loaderPort_;
    std::unique_ptr<forms::ResourceDownload> resources_;
    // The script run whose resource lines share resourceDeadline_.
    std::uint64_t resourceRun_ = 0;
    std::int64_t resourceDeadline_ = 0;
    // A script's run waits for its files.
    bool waiting_ = false;
    // What could not be fetched for the form: servers that could not be
    // reached and, by server, the files that failed.
    struct FailedResources {
        std::uint64_t Form = 0;  // FormCapture::FormsOpened of the form
        std::set<std::string> Unreachable;
        std::map<std::string, std::set<std::string>> Names;
    } failed_;
    std::uint64_t formsStarted_ = 0;
    std::uint64_t handBackRequests_ = 0;
};

} // namespace mv
