#pragma once
// Host data stream: heartbeat, receive poll, escape-sequence interpreter and replies.

#include "comm/CommNeeds.h"
#include "display/DisplayNeeds.h"
#include "keyboard/KeyboardNeeds.h"
#include "host/Effects.h"
#include "host/EscSequence.h"
#include "host/FormCapture.h"
#include "host/HostDialogue.h"
#include "host/HostInput.h"
#include "host/LinkReading.h"
#include "host/ReceiveQueue.h"
#include "host/ReplyGate.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace mv {

class Platform;
class Transport;

class HostStream : public HostDialogue {
public:
    // The main window's load puts this subsystem's working state to its
    // start values (its own fields only; see the table in MainWindowLoad.cpp).
    void ResetWorkingState();
    // The load's defaults of this subsystem's own state.
    void LoadDefaults();
    // The part of the terminal configuration the host may take and restore
    // (ESC &f ... B) that this subsystem owns.
    struct TermConfig {
        bool BellEnabled = true, StrapB = false, StrapC = false, EscLogStrap = false;
    };
    TermConfig TakeTermConfig() const;
    void RestoreTermConfig(const TermConfig& c);
    // The soft reset of this subsystem's own state (see the table in
    // MainWindowLoad.cpp).
    void SoftReset();
    explicit HostStream(Platform& platform);
    // Hands the host stream and its parts their collaborators (the
    // program's wiring, once every subsystem is made).
    void Connect(const Links& links);

    // ---- Replies that wait for the host's DC1 --------------------------------
    // The one owner of the waiting reply (BlockBuffer), its kind
    // (BlockDataType) and the host's ready signal (DC1Received): producers
    // anywhere call its operations, display memory hands it the host's DC1.
    // A public part: its state is private, and the others are handed it.
    ReplyGate Replies;

    // ---- Receive poll ------------------------------------------------------
    // The single interpreter of host data and local text, asked for by a
    // key, paste or a link's handler: it runs in a turn of its own (the
    // link's reading's rule, LinkReading.h). A call that comes while a turn
    // is held (inside the poll, or in the events a step of the turn lets
    // run) returns at once; what the caller appended to the host input is
    // taken by the running poll's next pass, or the next tick.
    void PollingCommBuffer();
    // The poll itself, for the holder of the turn: the heartbeat's tick,
    // the read a delivery asks for, the rule's read in place.
    void PollInTurn();
    // Shows the forms window a poll asked for: after a finished download the
    // main window is disabled and the heartbeat restarted once the window is
    // up (it then only keeps the window's marks current); for the cached
    // form the heartbeat is left as the window leaves it.
    void ShowFormsWindow();

    // The receive queue and its writers' operations (HostInput.h): keys,
    // paste, echo and notices append with input.AppendLocal. A public part
    // (its state private), as are the two below.
    HostInput input;
    // The form download and the forms link (FormCapture.h). A forms window
    // it asks for is shown before the poll reads on (AskForFormsWindow).
    FormCapture download;
    // Who reads the link, the terminal or the forms window, and the one
    // timer that ticks them (LinkReading.h).
    LinkReading reading;
    // A poll is running: its passes, and the effects carried out between
    // them.
    bool PollRunning() const { return reading.Active() == LinkReading::Reader::Terminal; }
    // The core's effects (Effects.h): posted by the pass and by display
    // memory's insertion, carried out by the link's reading once the pass
    // has returned. A pass ends after an item that posted one, and the poll
    // goes on with the next pass once they have run.
    Outbox outbox;
    // A pass is running: nothing lets events run (Platform::NoEvents).
    bool PassRunning() const { return outbox.PassRunning(); }
    // Carries out one effect (the link's reading calls it, in order).
    void CarryOut(const Effect& effect);
    // The host's DC1 (from display memory's insertion) or DC2 (from the
    // filter) releases the function key held back for it, inside a pass:
    // the key runs once the pass has returned (RunHeldKey), as it would
    // have at that point of the text. At a DC1 the insertion ends there and
    // the text after it follows the key; at a DC2 the whole text piece,
    // filtered, waits for the key.
    enum class HeldKeyAt : std::uint8_t { DC1, DC2 };
    void RunHeldKeyAfterPass(HeldKeyAt at);
    // The forms window is to show the form (a finished download, ESC %kX,
    // or a form the forms window took while it could not serve it): the
    // show is posted to the outbox, the running pass ends after its item and
    // the poll once the show has run. What follows the form stays in the
    // queue, for the forms window to read.
    void AskForFormsWindow();

    // The queue is not refilled from the link above this many waiting bytes,
    // and the link is asked to stop reading (back-pressure).
    static constexpr std::size_t ReceiveBufferCap = HostInput::Cap;
    // The host input's back-pressure on the current link, counting the
    // network input not yet taken. The poll calls it on every pass and the
    // network links after every delivery.
    void ApplyBackPressure();

    // ---- Escape-sequence collector (shared with the dispatcher) ------------
    const std::string& EscSeqBuffer() const { return escSeqBuffer_; }  // the sequence collected so far, ESC first
    int EscBytesPending() const { return escBytesPending_; }            // characters still expected
    bool InEscSequence() const { return inEscSequence_; }               // a sequence is incomplete and continues
    // A handler of another subsystem that read the sequence in place asks
    // for n more characters of it; a mode change abandons a half-collected one.
    void AwaitEscBytes(int n) { escBytesPending_ = n; }
    // Such a handler is done with the sequence: the collected text goes.
    void EndInPlaceSequence() { escSeqBuffer_.clear(); }
    void AbandonEscSequence() { inEscSequence_ = false; }
    // A pending sequence longer than this is dropped: far beyond the longest
    // legal one (ESC &f with 255 payload characters).
    static constexpr std::size_t MaxEscSequenceLength = 1024;
    // A payload after the terminator has its own limits: the longest string
    // of ESC %f, and the message of ESC &j.
    static constexpr int MaxRemapStringLength = 1024;
    static constexpr int MaxLabelMessageLength = 255;
    static constexpr std::size_t MaxEscPayloadLength = MaxRemapStringLength;
    // The payload the parsed sequence carries after its terminator, for
    // ESC &j, ESC &f ending in P and ESC %f; -2 refused.
    static int InPlacePayloadLength(const EscSequence& seq);

    void EscCollector();                 // continue or start the pending sequence
    void EscDispatch();                  // run the collected sequence
    int TakeThroughTerminator();         // waiting text through the next terminator
    void DropSequence()                  // forget the pending sequence
    {
        escSeqBuffer_.clear();
        escBytesPending_ = 0;
        inEscSequence_ = false;
    }
    // A whole sequence of length bytes at the front of ReceiveBuffer whose
    // handler reads it in place and lets no events run (ESC &a, ESC &d):
    // carried out without being collected. False (nothing done) for others.
    bool RunWholeSequenceInPlace();
    // The end rule of ESC &, ESC *, ESC %: ! or @ to ^.
    static bool SequenceTerminator(unsigned char c) { return EscSequence::IsTerminator(c); }
    // Position of the first terminator in s from index from, looking at no
    // more than limit characters; npos when none.
    static std::size_t FindTerminator(std::string_view s, std::size_t from, std::size_t limit);

    // ---- Received-text filter ----------------------------------------------
    // Filters one chunk of displayable text in place; may hand the rest of
    // the chunk back to ReceiveBuffer when it ends a mode.
    void FilterTextChunk(std::string& TextChunk);
    // A control the filter acts on itself in the mode it filters in now
    // whose act must not come before that of a DC1 ahead of it (DC2 and
    // BEL, in record mode and in display-functions mode DC2); the others
    // stay for the insertion. In display-functions mode the filter acts on
    // a DC1 as well, but that step (the host ready, a key held for it) is
    // one the insertion of an earlier DC1 takes too, so the two give the
    // same in either order.
    bool FilterActsOn(unsigned char c) const;
    void HostReadyStep();

    // ---- Heartbeat --------------------------------------------------------
    // One 25 ms tick of the terminal, as the link's reading ticks it: the
    // window's upkeep, the receive poll while the terminal reads the link,
    // the blink clock and the paint. Inside a reader's turn it does nothing.
    void CurBlinkTimer_Timer();
    // The link has delivered data (a network link's delivery, a serial
    // port's input). The receive poll runs as soon as the event that
    // delivered it has returned, where the heartbeat would run it, so the
    // host's answer is shown without waiting for the next tick; deliveries
    // before that share one poll. A burst (deliveries that follow closely on
    // one another) is read as it comes and painted once a frame (LinkReading).
    void LinkDataArrived();
    // What the heartbeat's next tick has to do besides its blink step: text
    // or link input waiting, the link's reading paused, an ESC @ hold or a
    // script's wait, a form download's capture, a running script, a form
    // drawn in the window, a serial line to watch. Without any of them the
    // heartbeat sleeps until its blink step (LinkReading::Wake).
    bool TickHasWork() const;
    // Ticks the sleeping heartbeat let go by: they count for the blink step.
    void SkipTicks(int n) { blinkTickCount_ += n; }
    double Clock() const;
    // Local text waits to be shown: one receive poll runs once the event loop
    // is free again (as after a delivery), never inside the caller's step.
    void PollSoon() { reading.ReadSoon(); }
    // A new connection: a host our DC3 held is released first.
    void ReleaseHeldHost() { reading.ReleaseHost(); }
    // (BlinkRequest, BlinkPhase and BlinkCycle are the painter's.)
    int BlinkTickCount() const { return blinkTickCount_; }  // ticks since the last blink step
    int TickCount() const { return tickCount_; }            // ticks run so far (for the window and tests)
    std::uint64_t BlinkSteps() const { return blinkSteps_; } // blink steps made so far

    // ---- Two-character and cursor sequences ----------------------------------
    void ExecEscChar(unsigned char c);  // ESC and one character
    void SendCursorSense(int ReplyCode);  // ESC a (4) and ESC ` (5)
    void SendBlockRead();                 // ESC d
    // ESC @: received text waits until this monotonic time (0: no hold); the
    // heartbeat resumes the poll afterwards, so events keep running meanwhile.
    double HoldUntil() const { return holdUntil_; }
    bool Holding() const;
    // A script's wait holds the received text until at least t.
    void HoldAtLeastUntil(double t) { holdUntil_ = std::max(holdUntil_, t); }
    // The hold ends now (a replay or a test that does not wait it out).
    void EndHold() { holdUntil_ = 0; }
    // SO selects the line-drawing set (ESC ) B), else the other alternate set.
    bool AltSetLineDrawing() const { return altSetLineDrawing_; }

    // ---- Enhancement and addressing sequences --------------------------------
    EscResult EscEnhancement(const EscSequence& seq);   // ESC &d
    // ESC &d's enhancement code from the cursor (variant: ESC &ds, for the
    // escape trace).
    void EnhanceFromCursor(char code, bool variant);
    EscResult EscScreenMode(const EscSequence& seq);    // ESC *d
    EscResult EscCursorAddress(const EscSequence& seq); // ESC &a
    EscResult EscRingAddress(const EscSequence& seq);   // ESC %a

    // ---- Terminal configuration state (set by ESC &k, &s) --------------------
    // (StrapA is the keyboard's; StrapD, StrapG, StrapH are the function keys'.)
    bool StrapB() const { return config_.StrapB; }            // reported only
    bool StrapC() const { return config_.StrapC; }            // end-of-line wrap of text insertion inhibited
    bool EscLogStrap() const { return config_.EscLogStrap; }  // strap N: the escape trace
    bool BellEnabled() const { return config_.BellEnabled; }  // BEL rings
    // Sets strap B, C or N (another letter is ignored); the escape trace
    // follows strap N only when the caller switches it.
    void SetStrap(char strap, bool on);
    void SetBellEnabled(bool on) { config_.BellEnabled = on; }
    // Non-zero: the reader's own Xon/Xoff on a serial link (the connection's
    // handshake setting), kept by the link's reading.
    int HandShakeMode() const { return reading.HandShakeMode(); }
    void SetHandShakeMode(int mode) { reading.SetHandShakeMode(mode); }
    // The bell. Bells that come closer together than the beep lasts ring
    // once: a flood of BEL costs the window system one beep a tenth of a
    // second, not one for each.
    void MVBell();

    // ---- Parameterised sequences the host stream handles itself ----------------
    EscResult EscAcceptedWithoutEffect(const EscSequence& seq);  // ESC &q, ESC &v
    EscResult EscTerminalStatus(const EscSequence& seq);         // ESC *y
    EscResult EscUserKeyFamily(const EscSequence& seq);          // ESC &f
    EscResult EscLabelControl(const EscSequence& seq);           // ESC &j
    EscResult EscKeyRemap(const EscSequence& seq);               // ESC %f

private:
    friend struct HostStreamTestAccess;  // test fixtures that set a filter or clock state directly

    // Per call: why the running pass ends after its item (0: it goes on).
    // The forms window is to be shown (the poll ends), or an effect was
    // posted (the outbox is carried out and the next pass reads on); the
    // outbox marks the latter here, so the pass's own checks see both.
    enum : std::uint8_t { EndForFormsWindow = 1, EndForEffects = Outbox::PassEnded };
    std::uint8_t exitPoll_ = 0;
    // A function key its DC1 or DC2 left for after the pass, and what the
    // steps around it did that is to follow it.
    struct HeldKey {
        bool posted = false;         // its effect waits
        bool hostReady = false;      // the host's ready flag as the key is to find it
        bool readyAfter = false;     // the host is marked ready after the key
        bool answeredAfter = false;  // ... and answered
        bool endInsertion = false;   // at a DC1: the insertion is to end there
        bool holdText = false;       // at a DC2: the text piece waits for the key
        std::string text;            // that piece, filtered
    } heldKey_;
    void RunHeldKey();
    bool lastWasLF_ = false;       // record filter: the last character was LF
    bool chunkEndedInEsc_ = false; // display-functions filter: an ESC open at the last chunk's end
    // The filter met the Z that ends display-functions mode: the mode ends
    // once the text through the Z is shown (in the mode).
    bool displayFunctionsEnd_ = false;
    int blinkTickCount_ = 0;
    int tickCount_ = 0;
    std::uint64_t blinkSteps_ = 0;
    double holdUntil_ = 0;
    double lastBell_ = -1;  // the clock's time of the last beep, -1 none yet
    bool altSetLineDrawing_ = true;
    TermConfig config_;            // set by ESC &k and &s

    // The escape-sequence collector's state (EscCollector.cpp).
    std::string escSeqBuffer_;
    int escBytesPending_ = 0;
    bool inEscSequence_ = false;
    EscSequence escSeq_;           // the sequence being handled, parsed (storage reused)
    // Collects the payload the sequence carries (InPlacePayloadLength), then
    // runs a handler of another subsystem that reads EscSeqBuffer in place.
    EscResult WithPayload(const EscSequence& seq, int (*handler)(const Links&, const EscSequence&));
    std::string piece_;            // the current pass's text piece (storage reused)
    double passClock_ = -1;        // the clock as the pass read it at its first line end (-1: not yet)
    std::string escCopy_;          // a handler's private copy of the sequence (storage reused)
    void ConsumeFront(std::size_t n) { input.ReceiveBuffer.consume(n); }
    void PutBack(const std::string& s);
    // One pass; false ends the poll. Every pass ends with the repaint it
    // or anything before it asked for.
    bool PollPass();
    bool PollPassSteps();          // the pass's steps
    // The pass's flow control: the link's reading sends the byte due.
    void SendFlowControl() { reading.KeepFlowControl(); }
    void AnswerEnq();              // the pass's ENQ answer
    // The pass's steps (ReceivePoll.cpp).
    enum class ItemEnd { Stop, Sequence, Done, Text };
    void TakeInput(Transport* link, bool serialLink);
    bool TextMayMove();
    // The text a DC1 whose reply sent a DC2 left in display memory is shown.
    void TakeTextLeftByDC1();
    std::optional<bool> CaptureDownload();
    ItemEnd HandOffEscape(bool& escIsText);
    bool TakeTextChunk(bool escIsText);  // true: written straight over the cursor row
    bool NextItemAtOnce();
    bool QuietItems();
    bool EndOfPass(Transport* link, bool serialLink);
    // The filter met the Z that ends display-functions mode, and the text
    // through it is shown: the mode ends.
    void EndDisplayFunctionsIfDue();

    // The reply gate's way to the terminal (ReplyPort.cpp).
    class TerminalReplyPort : public ReplyGate::Port {
    public:
        explicit TerminalReplyPort(HostStream& host) : host_(host) {}
        void Transmit(const std::string& bytes, bool autoLF) override;
        ReplyGate::Built BuildReply(int kind, ReplyGate& gate) override;
        void HostReadyStep(bool runHeldKey) override;

    private:
        HostStream& host_;
    };
    TerminalReplyPort replyPort_;
};

} // namespace mv
