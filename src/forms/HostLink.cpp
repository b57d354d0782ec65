// The forms window's poll: the link's input, the ENQ answer, the download
// capture, the ESC %k sequences and the host's command lines.

#include "forms/HostLink.h"

#include "comm/ConnectionSettings.h"
#include "comm/Transport.h"
#include "forms/FormScript.h"
#include "forms/Forms.h"
#include "host/HostStream.h"
#include "host/Roman8.h"
#include "host/ControlChars.h"
#include "comm/Comm.h"
#include "shell/Shell.h"
#include "settings/Settings.h"

#include <algorithm>

namespace mv {

namespace {

void TraceReceived(void* trace, const std::string& piece)
{
    static_cast<TraceLog*>(trace)->TraceLogLine("Received:", piece);
}

bool StartsAnyLongSequence(char c) { return c == '&' || c == '*' || c == '%' || c == ')'; }

// The whole number of a parameter made of digits only (0 when empty); any
// value above 1 reads as 2, which no letter acts on.
int SmallParameter(const std::string& digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    if (digits.size() - first > 1) return 2;
    return digits[first] - '0';
}

} // namespace

ReceiveQueue& FormsLink::Queue() { return links_.input->ReceiveBuffer; }

void FormsLink::Trace(const char* label, const std::string& data)
{
    if (links_.trace->TraceMode()) links_.trace->TraceLogLine(label, data);
}

void FormsLink::DebugStatus(const std::string& text, bool routinesOnly)
{
    forms::FormsDebugLog& log = forms_.DebugLog;
    if (!log.DebugActive() || (routinesOnly && !log.DebugRoutines())) return;
    log.WriteToDebugFile("status", text);
}

FormsLink::Routine::Routine(FormsLink& l, const char* n) : link(l), name(n)
{
    forms::FormsDebugLog& log = link.forms_.DebugLog;
    if (log.DebugActive() && log.DebugRoutines()) log.WriteToDebugFile("enter", name);
}

FormsLink::Routine::~Routine()
{
    forms::FormsDebugLog& log = link.forms_.DebugLog;
    if (log.DebugActive() && log.DebugRoutines()) log.WriteToDebugFile("exit", name);
}

void FormsLink::PlexaPolling()
{
    // The steps below let window events run (redraws, the script's waits);
    // the window's ticks that come meanwhile wait for the turn this poll
    // runs in.
    const LinkReading::ReadStep step(*links_.reading, LinkReading::Reader::Forms);
    while (Pass()) {
    }
    if (Queue().empty()) links_.input->ReleaseSpare();
}

bool FormsLink::Pass()
{
    Comm& comm = *links_.comm;
    HostInput& input = *links_.input;
    FormCapture& download = *links_.download;
    Forms& forms = forms_;
    ReceiveQueue& rb = Queue();
    Transport* const link = comm.link();

    // The host's error box holds the form where it is: nothing more is read
    // or carried out until the user has closed it.
    if (forms.Commands.ErrorBoxUp()) return false;
    // A form that came while the window's fatal message is up waits for the
    // window afresh, and what follows it waits for that form.
    if (forms.Life.ServingFailed() && download.ShowRequested()) return false;
    // Once the program's exit has begun nothing more is taken from the host.
    if (links_.shell->Exiting()) return false;

    // 1. The link's input; in local mode whatever arrives is thrown away.
    if (!comm.RemoteMode()) {
        if (link && link->IsSerial()) link->ReadInput();
        comm.DropNetInput();
    } else {
        comm.HandNetInput(input, link, links_.trace->TraceMode() ? &TraceReceived : nullptr, links_.trace);
    }
    input.ApplyBackPressure(link, comm.NetInBuf().size());
    // The receive flow control of the reader, as the terminal's poll has it:
    // a host stopped by DC3 (while the terminal captured this form, or
    // while a burst waits here) gets its DC1 once the queue has drained.
    links_.reading->KeepFlowControl();

    // 2.
    if (rb.empty()) return false;
    // 3.
    DebugStatus("PlexaPolling - Len(ReceiveBuffer) = " + std::to_string(rb.size()));

    // 4. Every ENQ waiting is answered. (Answering one per pass would let
    // a host line that holds a second ENQ take it away unanswered, and the
    // host would wait for its ACK for good.)
    bool answered = false;
    while (input.TakeEnq(comm.connection().RespondToEnqFlag)) {
        xmitchar(std::string(1, ctl::ACK), false);
        answered = true;
    }
    if (answered && rb.empty()) return true;

    // 5. The download capture. Every pass of it resets the escape state, so
    // a sequence never spans a download.
    if (download.Active()) {
        const FormCapture::Step step = download.Capture(rb, FormCapture::FormsWindowRules);
        ResetEscState();
        switch (step) {
        case FormCapture::Step::Finished:
            if (forms.Life.ServingFailed()) {
                // The window cannot draw it: once the window has gone, the
                // terminal's poll opens it afresh for this form.
                download.RequestShow();
                return false;
            }
            InterpretDownloadedForm();
            // A form that took the window away (it could not be served, or
            // the window was closed under it) leaves the rest to the
            // terminal's poll.
            if (forms.Script.Halted()) return false;
            return !rb.empty();
        case FormCapture::Step::HeldBack:
            // The start of the end marker waits for its rest, which only a
            // later poll can bring.
            return false;
        case FormCapture::Step::Settled:
            // All written, or the download abandoned: what is left is host data.
            if (rb.empty()) return true;
            break;
        }
    }

    std::string sequence;
    // 6. A sequence waits for more.
    if (escInProgress_) {
        if (!rb.empty()) escState_ = EscProcessor(sequence);
        if (forms.PlexaExitRequest()) return false;
        return !rb.empty();
    }

    // 7. A sequence starts.
    if (rb[0] == static_cast<unsigned char>(ctl::ESC)) {
        if (rb.size() == 1) {
            escBuffer_.assign(1, ctl::ESC);
            rb.consume(1);
            escInProgress_ = true;
            escState_ = 1;
            return false;
        }
        escBuffer_ = rb.take(2);
        escState_ = EscProcessor(sequence);
        if (forms.PlexaExitRequest()) return false;
        return !rb.empty();
    }

    // 8. A host command line, ended by CR (dropped) or by the ESC of the
    // next sequence (kept).
    const std::string_view text = rb.view();
    const std::size_t cr = text.find(ctl::CR);
    const std::size_t esc = text.find(ctl::ESC);
    if (cr != std::string_view::npos && (esc == std::string_view::npos || cr < esc)) {
        AppendToLine(text.substr(0, cr));
        rb.consume(cr + 1);
        ExecutePendingLine();
    } else if (esc != std::string_view::npos) {
        AppendToLine(text.substr(0, esc));
        rb.consume(esc);
        ExecutePendingLine();
    } else {
        AppendToLine(text);
        rb.consume(rb.size());
    }
    // 9.
    return !rb.empty();
}

void FormsLink::AppendToLine(std::string_view text)
{
    if (text.find(ctl::DC1) != std::string_view::npos) HostReady();
    const std::size_t room = MaxHostLine > pendingHostLine_.size() ? MaxHostLine - pendingHostLine_.size() : 0;
    pendingHostLine_.append(text.substr(0, std::min(room, text.size())));
}

void FormsLink::ExecutePendingLine()
{
    if (pendingHostLine_.empty()) return;
    std::string line;
    line.reserve(pendingHostLine_.size());
    for (char c : pendingHostLine_) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 12 || (u >= 14 && u <= 31)) continue;
        line.push_back(c);
    }
    pendingHostLine_.clear();
    if (line.empty()) return;
    if (links_.settings->HostCharacterSet() == "Roman8") line = Roman8toLatin1(line);
    forms_.Commands.ExecuteHostCmd(line);
}

void FormsLink::InterpretDownloadedForm()
{
    Forms& forms = forms_;
    // The capture leaves the form file open for writing; the interpreter
    // reads it from the start.
    links_.shell->Files().CloseFileNumber(FormCapture::FormFileNumber);
    // A download ends the display of the cached form: the reload button,
    // which holds back every record while it shows, goes with it.
    if (forms.Model.LocalFormMode() != links_.download->LocalFormMode()) forms.Life.BuildLayout();
    forms.Script.SetNewFormLoaded(true);
    forms::FileScriptLines lines(links_.download->FormFilePath());
    forms.Script.InterpretScript(lines);
}

// ---- Escape sequences ------------------------------------------------------------

std::size_t FormsLink::FindEndEscSequence(std::string_view buffer, bool skipFirst)
{
    const Routine routine(*this, "FindEndEscSequence");
    const std::size_t p = HostStream::FindTerminator(buffer, skipFirst ? 1 : 0, buffer.size());
    return p == std::string_view::npos ? 0 : p + 1;
}

void FormsLink::MoveToEscBuffer(std::size_t n)
{
    ReceiveQueue& rb = Queue();
    n = std::min(n, rb.size());
    escBuffer_.append(rb.data(), n);
    rb.consume(n);
}

int FormsLink::EscProcessor(std::string& EscSequence)
{
    const Routine routine(*this, "EscProcessor");
    ReceiveQueue& rb = Queue();
    EscSequence.clear();
    // A sequence that runs on past the longest one the terminal collects is
    // dropped; the text after it is host data again.
    auto waitForMore = [&] {
        if (escBuffer_.size() > HostStream::MaxEscSequenceLength) {
            ResetEscState();
            return 0;
        }
        escInProgress_ = true;
        return 0;
    };

    if (escState_ > 0) {
        MoveToEscBuffer(static_cast<std::size_t>(escState_));
        escState_ = 0;
        escInProgress_ = false;
    } else if (escInProgress_) {
        const std::size_t p = FindEndEscSequence(rb.view(), false);
        if (p == 0) {
            MoveToEscBuffer(rb.size());
            return waitForMore();
        }
        MoveToEscBuffer(p);
    }
    if (escBuffer_.size() < 2) return waitForMore();

    const char c = escBuffer_[1];
    if (StartsAnyLongSequence(c)) {
        std::size_t end = FindEndEscSequence(escBuffer_, true);
        if (end == 0) {
            if (rb.empty()) return waitForMore();
            const std::size_t p = FindEndEscSequence(rb.view(), false);
            if (p == 0) {
                MoveToEscBuffer(rb.size());
                return waitForMore();
            }
            MoveToEscBuffer(p);
            end = escBuffer_.size();
        }
        if (c == '%' && escBuffer_.size() >= 3 && escBuffer_[2] == 'k') FormsControl(end);
    } else if (escBuffer_.size() > 2) {
        // A two-character sequence: what came with it is host data.
        rb.prepend(std::string_view(escBuffer_).substr(2));
    }
    ResetEscState();
    return 0;
}

void FormsLink::FormsControl(std::size_t end)
{
    Forms& forms = forms_;
    FormCapture& download = *links_.download;
    std::string parameter;
    const std::string sequence = escBuffer_.substr(0, end);
    for (std::size_t i = 3; i < sequence.size(); ++i) {
        const char ch = sequence[i];
        if (ch >= '0' && ch <= '9') {
            parameter.push_back(ch);
            continue;
        }
        switch (ch) {
        case 'F':
            if (SmallParameter(parameter) <= 1) StartDownload();
            parameter.clear();
            break;
        case 'C':
        case 'D':
            parameter.clear();
            break;
        case 'E': {
            // The forms application has ended: the window closes and the
            // terminal's poll reads the sequence again and ends the program.
            download.SetHostFormsAppActive(false);
            Queue().prepend(std::string(1, ctl::ESC) + "%kE");
            forms.RequestExit();
            ++handBackRequests_;
            break;
        }
        case 'U': {
            const int n = SmallParameter(parameter);
            if (n <= 1) download.SetHostFormsAppActive(n == 1);
            parameter.clear();
            break;
        }
        case 'X':
            // The cached form is shown again as it is; it is not interpreted.
        {
            const bool cached = download.ShowCachedForm(false);
            download.TakeShowRequest();
            if (cached) {
                forms.Life.FormLoaded();
                forms.PlexaShow();
            }
            break;
        }
        case 'R':
            forms.RequestExit();
            ++handBackRequests_;
            break;
        default:
            break;  // Z, blank, lower-case letters and punctuation
        }
    }
}

void FormsLink::StartDownload()
{
    Forms& forms = forms_;
    FormCapture& download = *links_.download;
    links_.shell->Files().MakeProgramFolders();  // the temp folder of the copy file
    if (download.HasCopyFile()) download.DeleteCopyFile();
    else download.MakeCopyFile();
    download.Open();
    if (!download.Active()) return;
    ++formsStarted_;
    forms.Life.FormLoaded();
    forms.Model.InitializeObjects();
    forms.Script.SetNewFormLoaded(true);
    forms.Redraw.SetInitializeCursor(true);
}

} // namespace mv
