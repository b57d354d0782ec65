#pragma once
// Who reads the host link, decided in one place. Two readers take the
// receive queue: the terminal (its receive poll) and the forms window (its
// polling tick), never both. The forms window joins once its first
// activation has made its layers and leaves at its release; the terminal
// reads whenever it has not joined. One timer ticks whichever reads.
// The terminal's ticks run while they have work; with none they sleep from
// one blink step to the next, or, with nothing to blink, until something
// happens (Wake). A delivery is read when it arrives, not at a tick.
//
// Who may read when: one turn at a time, taken in one step (Turn) that
// also checks the reader: the terminal's steps read nothing while the forms
// window has joined, the window's nothing once it has left. The link is
// read, and what its bytes ask of the world outside the core (the effects)
// is carried out, only by the holder of the turn. It is taken by a tick of
// either reader, by the read a delivery asks for (ReadSoon), by a poll a
// key or a handler asks for (HostStream::PollingCommBuffer: a key's local
// text, a function key, Cut, the link's end), by the read in place of a
// reader that stalls (the rule below), and by the carrying of effects
// posted outside any turn (a key's insertion, a menu's reset); it is held until that step
// returns, through every box, print job and wait inside it. Whatever asks
// meanwhile, in the events such a step lets run, reads nothing: a tick
// waits for the next, a key's text waits in the queue for the running
// poll's next pass or the next tick. The effects a pass posts are carried
// out in its turn before the next pass reads a byte, and one posted while
// effects are carried out joins their queue: it runs after those before
// it, and before the next byte is read. So no poll runs inside another or
// inside a carrying, and no byte behind an effect is read before it.
//
// The rule: while the link has data waiting, the reader takes it within a
// tick, or a window the user can see and answer holds it (a box opened
// inside a turn, whose ticks wait with it; the pause, which the terminal's
// poll keeps itself). A reader that lets two ticks in a row go by with
// data waiting, while nothing of it is at work, is a fault: it is
// reported (Platform::ReportFault, once while it lasts) and the link is
// read in its place.
//
// Receive flow control is the reader's too, whichever window reads: both
// polls ask for it on every pass, so a DC3 sent while one of them reads is
// followed by its DC1 once the queue has drained below the lower mark, when
// the other reads by then as well.

#include "comm/ConnectionSettings.h"
#include "host/HostDialogue.h"
#include "host/HostInput.h"
#include "host/HostNeeds.h"
#include "comm/Comm.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace mv {

class HostStream;
class Rendering;

class LinkReading {
public:
    LinkReading();
    ~LinkReading();
    LinkReading(const LinkReading&) = delete;
    LinkReading& operator=(const LinkReading&) = delete;

    enum class Reader { None, Terminal, Forms };

    // The readers and what the rule looks at: the terminal's receive poll
    // (the host stream that owns this), the link's input, and of the host
    // stream's collaborators the link, the forms window's tick, poll and
    // form run, the shell's heartbeat and guarded steps, and the painter
    // (the paints a burst's frame holds). The record is the host stream's
    // own, read where it lives.
    void Connect(HostStream& host, HostInput& input, const HostDialogue::Links& links)
    {
        host_ = &host;
        input_ = &input;
        links_ = &links;
    }

    static constexpr int TickInterval = 25;   // ms
    static constexpr int FirstFormsTick = 1;  // ms, from the forms window's joining to its first tick
    static constexpr int BlinkTicks = 6;      // ticks from one blink step to the next
    static constexpr int FrameInterval = 16;  // ms: a burst of deliveries is painted once a frame

    // ---- The terminal's heartbeat ---------------------------------------------
    // The main window's load starts it (and undoes a Stop).
    void Start();
    // Its blink, repaint and upkeep and, while the forms window has not
    // joined, its receive poll: stopped while the forms window takes the
    // terminal's place (a form shown after a download starts it again, to
    // keep the window's marks current), started at the hand-back. Nothing
    // after a Stop. The program steps' HeartbeatEnabled tells its state.
    void SetTerminalHeartbeat(bool on);
    // The program ends: no tick and no read any more.
    void Stop();
    // The main window has the timer tick the terminal's heartbeat. Without
    // it (headless: tests and tools) the terminal's ticks are called by
    // hand, and the timer ticks only the forms window.
    void TickTerminal(bool on);

    // ---- The forms window ------------------------------------------------------
    // Joins: it reads from its next tick on (the first in FirstFormsTick ms)
    // in the terminal's place, until it leaves.
    void JoinForms();
    // Its first tick has built the form: its ticks come every TickInterval.
    void FormsBuilt();
    void LeaveForms();
    bool FormsReads() const { return formsJoined_; }

    // The link delivered data, or local text waits for the terminal: its
    // receive poll runs once the event loop is free again (never inside the
    // caller's step), in a turn of its own, if the terminal is the reader
    // then; while a turn is held the holder's poll or the next tick takes
    // it. Calls before that share one poll. A delivery within a frame of the picture last drawn
    // is part of a burst: it is read at once all the same, and what it draws
    // is painted at that frame's end, once for all the burst's deliveries of
    // the frame.
    void ReadSoon();

    // ---- Asleep when nothing happens ---------------------------------------------
    // The terminal's heartbeat runs while a tick has work (HostStream::
    // TickHasWork). Without any it sleeps after its tick: no tick runs until
    // the next blink step is due, which then runs as the tick it would have
    // been (the blink keeps its period), or until something happens. When
    // no blink step would change the window (Rendering::BlinkStepsWanted)
    // it sleeps until something happens, its blink clock standing still. A
    // receive poll (a delivery, a key, local text), a paint that draws
    // something, or events that left a tick work (local text without a
    // poll), wake it: the ticks run again from the next one on.
    void Wake();
    bool Asleep() const { return asleep_; }
    // Runs after each tick of the terminal's heartbeat that made its blink
    // step (the edit window's upkeep of the selection and its menus).
    void SetBlinkUpkeep(std::function<void()> upkeep) { blinkUpkeep_ = std::move(upkeep); }
    // While a burst's frame holds the paints: the painter paints nothing
    // until the frame ends.
    bool FrameHeld() const { return frame_.isActive(); }
    // Milliseconds until the held frame ends (-1 when none is held).
    int FrameLeft() const { return frame_.remainingTime(); }

    // One tick of the timer: the forms window's tick while it has joined,
    // then the terminal's while its heartbeat runs, then the rule.
    void Tick();

    // ---- The turn: the one way in ----------------------------------------------
    // Every step that reads the link or carries out effects starts here: the
    // readers' ticks, the read a delivery asks for, a key's or a handler's
    // poll, the carrying of effects, the read in place. A Turn is taken when
    // none is held (the rule above) and the step is the reader's of now:
    // who names the reader the step reads for (the terminal's poll reads
    // nothing while the forms window has joined, the window's tick nothing
    // once it has left), or None for a step that reads for neither itself
    // (the heartbeat's tick, whose poll runs only while the terminal reads;
    // the carrying of effects). A Turn refused takes nothing.
    class Turn {
    public:
        Turn(LinkReading& reading, Reader who) : reading_(reading), taken_(reading.MayTakeTurn(who))
        {
            if (taken_) reading_.turnHeld_ = true;
        }
        ~Turn()
        {
            if (taken_) reading_.turnHeld_ = false;
        }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        explicit operator bool() const { return taken_; }

    private:
        LinkReading& reading_;
        bool taken_;
    };
    bool InTurn() const { return turnHeld_; }
    // The reader of now: the forms window once it has joined, else the
    // terminal.
    Reader Current() const { return formsJoined_ ? Reader::Forms : Reader::Terminal; }
    bool MayTakeTurn(Reader who) const { return !turnHeld_ && (who == Reader::None || who == Current()); }

    // ---- Read steps ------------------------------------------------------------
    // Lives while a reader's read step runs (the terminal's receive poll,
    // the forms window's poll), inside the turn that called it: which reader
    // reads now, and the count of reads the rule looks at. (No step runs
    // beneath another: each is called only by the holder of a turn.)
    class ReadStep {
    public:
        ReadStep(LinkReading& reading, Reader who) : reading_(reading)
        {
            reading_.active_ = who;
            ++reading_.reads_;
        }
        ~ReadStep() { reading_.active_ = Reader::None; }
        ReadStep(const ReadStep&) = delete;
        ReadStep& operator=(const ReadStep&) = delete;

    private:
        LinkReading& reading_;
    };
    // The reader whose step runs now (None between steps).
    Reader Active() const { return active_; }

    // ---- The core's effects -------------------------------------------------------
    // Carries out the effects the host stream's outbox holds, oldest first,
    // with no pass running: a window, a print job or a pause let events run
    // here, where the terminal's rules have them (between two passes of the
    // poll, or once it has returned), in the turn of the poll that read
    // them, or in one of its own when none is held. Those posted meanwhile
    // follow in turn; a call while effects are being carried out leaves
    // them to it.
    void CarryOutEffects();
    bool CarryingOut() const { return carrying_; }

    // ---- Receive flow control ---------------------------------------------------
    // One DC3 when more than HostInput::StopAbove received characters wait,
    // one DC1 once fewer than HostInput::ResumeBelow do. The DC3 outstanding
    // is the host input's XoffSent, which the transmit routines take back
    // on a serial link.
    //
    // The link's flow control applies: a serial link with the handshake on
    // (the connection's handshake mode, non-zero), a network link with the
    // Telnet remote-flow-control option agreed.
    bool FlowControlEnabled() const
    {
        return links_->linkIn->connection().ConnectType == 0 ? handShakeMode_ != 0 : links_->linkIn->RemoteFlowControl();
    }
    int HandShakeMode() const { return handShakeMode_; }
    void SetHandShakeMode(int mode) { handShakeMode_ = mode; }
    // A reader's pass: the DC3 or DC1 due at the waiting amount of now goes
    // out (nothing when none is due or flow control does not apply).
    void KeepFlowControl()
    {
        if (!input_->FlowControlQuiet(FlowControlEnabled())) SendFlowControlDue();
    }
    // A host held by our DC3 is released with one DC1, whatever waits and
    // whether or not flow control applies now: the forms window goes, a
    // reset, a new connection. Nothing is sent while no DC3 is outstanding.
    void ReleaseHost();

    // ---- What tests and the trace look at ------------------------------------
    const QTimer& Timer() const { return timer_; }
    const QTimer& BlinkTimer() const { return blink_; }
    std::uint64_t ReadSteps() const { return reads_; }
    // Stalls found since the start (each reported once).
    int Stalls() const { return stalls_; }

private:
    // The timer runs while someone reads: the terminal's heartbeat or the
    // forms window.
    void Rearm();
    void RegularTicks();
    void ReadNow();
    void CheckRule(std::uint64_t readsBefore);
    // Bytes wait in the queue or in the link's input, or the link's reading
    // is paused for them.
    bool DataWaiting() const;
    // A reader is at work further down the stack: a turn is held (a poll
    // runs, a box or a print job opened inside one is up), or a form run
    // that the forms window's ticks wait for.
    bool ReaderAtWork() const;
    bool SomeoneReads() const;
    void ReadInPlace();
    void SendFlowControlDue();
    // The terminal's heartbeat alone runs the timer (not the forms window's).
    bool TerminalTicks() const;
    void Sleep();
    // The sleeping heartbeat's blink step is due: its tick runs.
    void BlinkDue();
    // The event loop is about to wait: a heartbeat asleep with its blink
    // clock stopped wakes if a tick now has work.
    void Settled();
    void EndFrame();

    HostStream* host_ = nullptr;
    HostInput* input_ = nullptr;  // the receive queue and the DC3 outstanding
    const HostDialogue::Links* links_ = nullptr;
    QObject context_;  // the receiver of the timers' calls
    QTimer timer_;
    // The read ReadSoon asks for: a zero-time shot, which the event loop
    // fires as soon as it is free (not a tick: it reads and does nothing
    // else).
    QTimer soon_;
    // The sleeping heartbeat's next tick, at its blink step's time.
    QTimer blink_;
    // A burst's frame: its paints are made when it ends.
    QTimer frame_;
    std::function<void()> blinkUpkeep_;
    bool asleep_ = false;
    double sleptAt_ = 0;     // monotonic seconds
    int sleepTicks_ = 0;     // ticks from falling asleep to the blink step
    bool formsJoined_ = false;
    bool stopped_ = false;
    bool tickTerminal_ = false;
    bool settledWatched_ = false;  // Settled runs before each wait of the event loop
    bool turnHeld_ = false;
    bool carrying_ = false;
    int handShakeMode_ = 0;
    Reader active_ = Reader::None;
    std::uint64_t reads_ = 0;
    int missed_ = 0;             // ticks in a row that read nothing while data waited
    bool stallReported_ = false; // reported; cleared once the reader reads again by itself
    int stalls_ = 0;
};

} // namespace mv
