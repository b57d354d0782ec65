// The receive poll: gathers link input into ReceiveBuffer, runs the script,
// applies flow control and the ENQ answer, and interprets the waiting text one
// line, text piece or escape sequence per pass until nothing waits.

#include "host/HostStream.h"
#include "host/Roman8.h"
#include "comm/ConnectionSettings.h"
#include "comm/Transport.h"
#include "platform/Platform.h"
#include "host/ControlChars.h"
#include "comm/Comm.h"
#include "display/DisplayMemory.h"
#include "display/Rendering.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace mv {

namespace {
// dst becomes a copy of n bytes at src (src never lies within dst); the
// storage already held is reused.
void CopyBytes(std::string& dst, const char* src, std::size_t n)
{
    dst.clear();
    dst.append(src, n);
}

inline bool IsRoman8(const std::string& charset) { return !charset.empty() && charset[0] == 'R' && charset == "Roman8"; }
// Line-end repaints are skipped while this much network input waits.
constexpr std::size_t kRepaintBacklog = 10000;
} // namespace

void HostStream::PutBack(const std::string& s)
{
    if (s.empty()) return;
    input.ReceiveBuffer.prepend(s);
}

bool HostStream::Holding() const
{
    return holdUntil_ > 0 && platform_.MonotonicSeconds() < holdUntil_;
}

void HostStream::PollingCommBuffer()
{
    // Asked for outside the reader's ticks (a key, paste, a link's handler):
    // a turn of its own. While one is held (the call comes from events a
    // step lets run, or from inside the poll itself) it reads nothing: what
    // the caller appended waits for the running poll's next pass or the
    // next tick. Nor while the forms window reads: what waits is the
    // window's, at its next tick.
    const LinkReading::Turn turn(reading, LinkReading::Reader::Terminal);
    if (!turn) {
        reading.Wake();
        return;
    }
    PollInTurn();
}

void HostStream::PollInTurn()
{
    {
        exitPoll_ = 0;
        const LinkReading::ReadStep step(reading, LinkReading::Reader::Terminal);
        for (;;) {
            {
                // The passes let no events run: what would (a window, a
                // print job, a pause) waits in the outbox.
                const Outbox::Pass pass(outbox);
                const Platform::NoEvents bar(platform_);
                // The settings the passes change are written once they end.
                const Settings::HeldWrites settingsWrites(*links_.settings);
                while (PollPass() && exitPoll_ == 0) {
                }
            }
            exitPoll_ &= static_cast<std::uint8_t>(~EndForEffects);
            if (!outbox.Waiting()) break;
            // A pass ended for its effects: they run now, in order, and the
            // next pass reads on after them. A pass run while they were
            // carried out (a held key's text) ended there too: the flag it
            // set is not the next pass's.
            reading.CarryOutEffects();
            exitPoll_ &= static_cast<std::uint8_t>(~EndForEffects);
            // The forms window's show ends the poll: what follows the form
            // is the window's to read.
            if (exitPoll_ & EndForFormsWindow) break;
        }
        // The burst is over: the queue gives back what it grew.
        input.ReleaseSpare();
    }
    // What the poll did may leave work for the ticks (the forms window's
    // close, a hold, the link's end): a sleeping heartbeat ticks again.
    reading.Wake();
}

void HostStream::CarryOut(const Effect& effect)
{
    switch (effect.kind) {
    case Effect::Kind::EndRecordMode: links_.records->TurnOffRecordMode(); break;
    case Effect::Kind::PrintMemory: links_.printer->PrintTerminalMemory(false); break;
    case Effect::Kind::PrintFile:
        if (effect.held) links_.printer->PrintHeldFile(effect.path, effect.fileNumber);
        else links_.printer->PrintTermFile(effect.path, effect.fileNumber);
        break;
    case Effect::Kind::EndLogging: links_.records->TurnOffLogging(effect.logType); break;
    case Effect::Kind::Pause: links_.files->MVPause(effect.seconds); break;
    case Effect::Kind::ReopenFormFile: download.OpenAgain(); break;
    case Effect::Kind::HardReset:
        links_.steps->ResetHard_Click();
        links_.userKeys->InitFunctionKeys();
        links_.settings->UpdateNewSetting("NewFuncKeyConfig", 0);
        break;
    case Effect::Kind::ShowFormsWindow: ShowFormsWindow(); break;
    case Effect::Kind::RunHeldKey: RunHeldKey(); break;
    case Effect::Kind::UnloadMainWindow: {
        int cancel = 0;
        links_.steps->Form_Unload(cancel);
        break;
    }
    }
}

void HostStream::ShowFormsWindow()
{
    host_needs::ProgramSteps& shell = *links_.steps;
    // A box over the terminal window is answered first: the request stays,
    // and the poll reads nothing past the form until the window has shown.
    if (shell.FormsShowWaits()) {
        download.RequestShow();
        return;
    }
    if (download.LocalFormMode()) {
        links_.forms->PlexaShow();
        return;
    }
    shell.SetWindowEnabled(false);
    reading.SetTerminalHeartbeat(false);
    links_.forms->PlexaShow();
    // A window that did not come up has handed the terminal back already.
    if (links_.formsState->PlexaWindowActive()) reading.SetTerminalHeartbeat(true);
}

namespace {
void TraceReceived(void* trace, const std::string& piece)
{
    static_cast<host_needs::TraceLog*>(trace)->TraceLogLine("Received:", piece);
}
} // namespace

bool HostStream::PollPass()
{
    const bool more = PollPassSteps();
    links_.painter->CarryOutRepaint();
    return more;
}

void HostStream::AskForFormsWindow()
{
    download.TakeShowRequest();
    outbox.Post({.kind = Effect::Kind::ShowFormsWindow});
    exitPoll_ |= EndForFormsWindow;
}

bool HostStream::PollPassSteps()
{
    // Once the program's exit has begun nothing more is taken from the host:
    // what waits (a form download behind a box the exit closed) stays unread.
    if (links_.steps->Exiting()) return false;
    // A form the forms window took while it could not serve it waits for
    // the window afresh, and what came after it waits for that form: the
    // window is shown before the terminal reads a byte (once the failed
    // window has gone; until then nothing is read).
    if (download.ShowRequested()) {
        if (!reading.FormsReads()) AskForFormsWindow();
        return false;
    }
    Transport* const link = links_.linkIn->link();
    const bool serialLink = link && link->IsSerial();

    passClock_ = -1;
    TakeInput(link, serialLink);
    if (!TextMayMove()) return false;
    AnswerEnq();
    if (download.Active()) {
        if (const std::optional<bool> ended = CaptureDownload()) return *ended;
    }

    // Set where a pass has just run the per-pass steps of the next one and
    // found them idle: while it holds, an item that lets no events run is
    // followed by the next at once (see the end of the pass).
    bool quiet = false;
    for (;;) {
        bool escIsText = false;
        const ItemEnd end = HandOffEscape(escIsText);
        if (end == ItemEnd::Stop) return false;
        if (end == ItemEnd::Text) TakeTextChunk(escIsText);
        if (end != ItemEnd::Sequence && quiet && QuietItems()) continue;
        if (!EndOfPass(link, serialLink)) return true;
        quiet = true;
    }
}

// 1. Input, and 2. the script's turn.
void HostStream::TakeInput(Transport* link, bool serialLink)
{
    Comm& comm = *links_.linkIn;
    if (!comm.RemoteMode()) {
        if (serialLink) comm.link()->ReadInput();
        comm.DropNetInput();
        ApplyBackPressure();
    } else {
        comm.HandNetInput(input, link, links_.trace->TraceMode() ? &TraceReceived : nullptr, links_.trace);
        ApplyBackPressure();
        RunScriptTurn();
    }
}

// 3. and 4.: false when nothing waits, the display is paused or ESC @ holds,
// or the text a DC1 left posted an effect.
bool HostStream::TextMayMove()
{
    // 3. Nothing waiting, or the display paused: the text keeps waiting.
    // A backlog taken whole (a form download swallows everything waiting)
    // empties the queue without passing the lower mark item by item: a host
    // stopped by our DC3 is released here, or it would wait for good.
    if (input.ReceiveBuffer.empty()) {
        if (input.XoffSent() && links_.keys->DisplayRunning()) SendFlowControl();
        if (links_.keys->DisplayRunning() && !Holding()) TakeTextLeftByDC1();
        return false;
    }
    if (!links_.keys->DisplayRunning()) return false;

    // 4. Flow control.
    SendFlowControl();

    // ESC @ holds every later character for a second; the heartbeat calls
    // the poll again, so window events go on meanwhile.
    if (holdUntil_ > 0) {
        if (Holding()) return false;
        holdUntil_ = 0;
    }
    TakeTextLeftByDC1();
    return exitPoll_ == 0;
}

void HostStream::TakeTextLeftByDC1()
{
    // The text after a DC1 whose reply sent a DC2 was left in display memory
    // when the insertion ended there: no item follows in that pass, and the
    // next pass shows it before anything else, as it would have been shown
    // had the DC1 ended its reception. A display-functions mode that its
    // text ends ends once it is shown.
    if (!links_.mem->TextWaiting()) return;
    links_.mem->UpdateTextBuf();
    EndDisplayFunctionsIfDue();
}

// 6. Form download capture: the pass's result when the capture ends it.
std::optional<bool> HostStream::CaptureDownload()
{
    switch (download.Capture(input.ReceiveBuffer, FormCapture::TerminalRules)) {
    case FormCapture::Step::Finished:
        // The forms window takes over the link and the text after the marker.
        escSeqBuffer_.clear();
        AskForFormsWindow();
        return false;
    case FormCapture::Step::HeldBack:
        return false;
    case FormCapture::Step::Settled:
        DropSequence();
        break;
    }
    // All waiting text was taken: the pass starts again at its input step.
    if (input.empty()) return true;
    return std::nullopt;
}

// 7. Escape hand-off: an escape sequence is collected or run, or the item is
// text (escIsText: an ESC in it is taken as text).
HostStream::ItemEnd HostStream::HandOffEscape(bool& escIsText)
{
    const bool displayFunctions = links_.modes->DisplayFunctions();
    if (displayFunctions) {
        DropSequence();
        escIsText = true;
    } else if (inEscSequence_) {
        if (!input.ReceiveBuffer.empty()) EscCollector();
        if (exitPoll_) return ItemEnd::Stop;
        return ItemEnd::Sequence;
    } else if (links_.records->RecordModeState() != 0) {
        escIsText = true;
    } else if (input.ReceiveBuffer[0] == static_cast<unsigned char>(ctl::ESC)) {
        if (input.ReceiveBuffer.size() == 1) {
            escSeqBuffer_.assign(1, ctl::ESC);
            ConsumeFront(1);
            inEscSequence_ = true;
            escBytesPending_ = 1;
        } else {
            // A sequence with a terminator that has arrived whole is taken at
            // once; the collector then finds its end where the search below
            // stopped (within the same length cap).
            std::size_t take = 2;
            const unsigned char c2 = input.ReceiveBuffer[1];
            if (c2 == '&' || c2 == '*' || c2 == '%') {
                if (RunWholeSequenceInPlace()) return ItemEnd::Done;
                const std::size_t k = FindTerminator(input.ReceiveBuffer.view(), 2, MaxEscSequenceLength);
                if (k != std::string_view::npos) take = k + 1;
            }
            CopyBytes(escSeqBuffer_, input.ReceiveBuffer.data(), take);
            ConsumeFront(take);
            EscCollector();
            if (exitPoll_) return ItemEnd::Stop;
        }
        return ItemEnd::Sequence;
    }
    return ItemEnd::Text;
}

// 8. Text chunk: one line through its CR, the text before the next ESC,
// or everything; then 9. filter, convert, insert.
bool HostStream::TakeTextChunk(bool escIsText)
{
    // One scan for the first CR or ESC: it never reads past the piece it
    // takes, so a long burst costs linear time.
    std::string_view v = input.ReceiveBuffer.view();
    const char* base = v.data();
    const std::size_t size = v.size();
    std::size_t p = 0;
    unsigned char codes = 0xff;  // every byte of the piece or'ed together, when known
    // The filter acts on its controls as it meets them, the insertion on a
    // DC1 only after the filter is done: a piece ends before a control the
    // filter acts on (FilterActsOn) that follows a DC1, so the two are acted
    // on in the order they came, as when a reception ends between them.
    bool dc1 = false;
    if (escIsText) {
        for (; p < size; ++p) {
            const unsigned char c = static_cast<unsigned char>(base[p]);
            if (c >= 32) continue;
            if (c == ctl::CR || (dc1 && FilterActsOn(c))) break;
            dc1 = dc1 || c == ctl::DC1;
        }
    } else {
        // Printable text up to the next sequence (or the end) needs no
        // filter and, short of the line's end, goes straight over the
        // cursor row. Roman-8 text takes this way too when it holds no
        // code above 127: below that the set reads as it stands.
        codes = 0;
        while (p < size && static_cast<unsigned char>(base[p]) >= 32) codes |= static_cast<unsigned char>(base[p++]);
        if (p > 0 && (p == size || base[p] == ctl::ESC) &&
            (codes < 128 || !IsRoman8(links_.settings->HostCharacterSet())) &&
            links_.mem->OverwriteText(std::string_view(base, p))) {
            ConsumeFront(p);
            chunkEndedInEsc_ = false;
            links_.userKeys->HostAnswered();
            return true;
        }
        for (; p < size; ++p) {
            const unsigned char c = static_cast<unsigned char>(base[p]);
            if (c < 32) {
                if (c == ctl::CR || c == ctl::ESC || (dc1 && FilterActsOn(c))) break;
                dc1 = dc1 || c == ctl::DC1;
            }
            codes |= c;
        }
    }
    std::size_t n = p;
    bool lineEnd = false;
    if (p < size && base[p] == ctl::CR) {
        n = p + 1;
        lineEnd = true;
    }
    std::string& piece = piece_;
    CopyBytes(piece, base, n);
    ConsumeFront(n);
    if (lineEnd) {
        // A line's end asks for a repaint (at most every 80 ms), not
        // during a cut, not while a large backlog waits.
        // The clock is read once a pass, at its first line end.
        if (!links_.tabs->CutInProgress() && links_.linkIn->NetInBuf().size() < kRepaintBacklog) {
            if (passClock_ < 0) passClock_ = Clock();
            links_.painter->RequestRepaintIfDue(passClock_);
        }
    }

    // 9. Filter, convert, insert.
    if (!piece.empty()) {
        FilterTextChunk(piece);
        // Below 128 Roman-8 reads as it stands.
        if (codes >= 128 && !piece.empty() && IsRoman8(links_.settings->HostCharacterSet())) Roman8toLatin1InPlace(piece);
        // A DC2 in it released a held key: the piece is inserted after it.
        if (heldKey_.holdText) {
            if (!piece.empty() || links_.mem->TextWaiting()) heldKey_.answeredAfter = true;
            heldKey_.text.append(piece);
            piece.clear();
            return false;
        }
    }
    if (!piece.empty() || links_.mem->TextWaiting()) {
        links_.mem->UpdateTextBuf(piece);
        piece.clear();  // keeps its storage for the next pass
        links_.userKeys->HostAnswered();
        // A key its DC1 left for after the pass: the host counts as answered
        // after the key as well.
        if (heldKey_.posted) heldKey_.answeredAfter = true;
    }
    EndDisplayFunctionsIfDue();
    return false;
}

void HostStream::EndDisplayFunctionsIfDue()
{
    // Not while text a DC1 left waits: it is shown in the mode first.
    if (displayFunctionsEnd_ && !links_.mem->TextWaiting()) {
        displayFunctionsEnd_ = false;
        links_.modes->SetDisplayFunctions(false);
    }
}

// After an item that let no events run: the next item may follow at once.
bool HostStream::NextItemAtOnce()
{
    // The item let no events run: input, script, hold, download and link are
    // as the per-pass steps found them, and the waiting amount only fell.
    // While those steps stay idle, the next item follows at once.
    // Text a DC1 left waiting goes first, in the next pass.
    return !input.ReceiveBuffer.empty() && !exitPoll_ && !links_.mem->TextWaiting() &&
           !input.BackPressureMayResume() && input.FlowControlQuiet(reading.FlowControlEnabled()) &&
           input.EnqQuiet(links_.linkIn->connection().RespondToEnqFlag);
}

// After an item that let no events run, with the per-pass steps found idle:
// the items that follow at once are taken here, one after another, while
// each is an ESC &a or ESC &d that has arrived whole or printable text that
// goes straight over the cursor row. Such an item changes nothing the
// hand-off and the check between items read (the modes, the link's
// flow-control and ENQ settings) but the waiting amount and exitPoll_, so
// the rest is read once. True: the next item follows at once, by the
// general road; false: the pass ends its turn (EndOfPass).
bool HostStream::QuietItems()
{
    if (!NextItemAtOnce()) return false;
    // What HandOffEscape would find first: the general road's cases.
    if (links_.modes->DisplayFunctions() || inEscSequence_ || links_.records->RecordModeState() != 0) return true;
    const bool flowControl = reading.FlowControlEnabled();
    const bool answerEnq = links_.linkIn->connection().RespondToEnqFlag;
    const ReceiveQueue& waiting = input.ReceiveBuffer;
    for (;;) {
        if (waiting[0] == static_cast<unsigned char>(ctl::ESC)) {
            if (!RunWholeSequenceInPlace()) return true;
            // Not a result these handlers give: the collector takes it on.
            if (inEscSequence_) return NextItemAtOnce();
        } else if (!TakeTextChunk(false)) {
            // The chunk took the filter and the insertion routine, which may
            // change any mode: everything is read again.
            return NextItemAtOnce();
        }
        // NextItemAtOnce, with what these items cannot change read once.
        if (waiting.empty() || exitPoll_ || input.BackPressureMayResume() || !input.FlowControlQuiet(flowControl) ||
            !input.EnqQuiet(answerEnq))
            return false;
    }
}

// 10. The end of the pass: true when the next piece follows at once, after
// the next pass's flow-control and ENQ steps have run here.
bool HostStream::EndOfPass(Transport* link, bool serialLink)
{
    Comm& comm = *links_.linkIn;
    // 10. The waiting text is used up: show the result.
    if (input.ReceiveBuffer.empty()) {
        if (!links_.tabs->CutInProgress()) links_.painter->RequestRepaint();
        return false;
    }
    // More text waits. When the next pass would find no new input, no script
    // turn, no hold, no form download and no text a DC1 left waiting, only
    // its flow-control and ENQ steps have work: they run here and the next
    // piece follows at once.
    if (!exitPoll_ && !links_.mem->TextWaiting() && comm.link() == link && !serialLink && comm.NetInBuf().empty() &&
        !links_.script->ScriptActive() && links_.keys->DisplayRunning() && !(holdUntil_ > 0) && !download.Active()) {
        // The waiting amount only falls here: only a paused link can change,
        // once it falls below half the cap.
        if (comm.RemoteMode() && input.BackPressureMayResume()) ApplyBackPressure();
        SendFlowControl();
        AnswerEnq();
        return true;
    }
    return false;
}

void HostStream::ApplyBackPressure()
{
    Comm& comm = *links_.linkIn;
    input.ApplyBackPressure(comm.link(), comm.NetInBuf().size());
}

void HostStream::AnswerEnq()
{
    if (input.TakeEnq(links_.linkIn->connection().RespondToEnqFlag)) links_.linkOut->xmitchar(std::string(1, ctl::ACK), false);
}

} // namespace mv
