#include "host/LinkReading.h"

#include "host/HostStream.h"
#include "platform/Platform.h"
#include "host/ControlChars.h"
#include "comm/Comm.h"
#include "display/Rendering.h"

#include <QAbstractEventDispatcher>

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

const char* ReaderName(LinkReading::Reader r)
{
    switch (r) {
    case LinkReading::Reader::Terminal: return "the terminal's receive poll";
    case LinkReading::Reader::Forms: return "the forms window's poll";
    case LinkReading::Reader::None: break;
    }
    return "no reader";
}

} // namespace

LinkReading::LinkReading()
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(TickInterval);
    QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { Tick(); });
    soon_.setSingleShot(true);
    soon_.setInterval(0);
    QObject::connect(&soon_, &QTimer::timeout, &context_, [this] { ReadNow(); });
    // Repeating: a heartbeat that sleeps on after its blink step keeps it
    // running as it is.
    blink_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&blink_, &QTimer::timeout, &context_, [this] { BlinkDue(); });
    frame_.setTimerType(Qt::PreciseTimer);
    frame_.setSingleShot(true);
    QObject::connect(&frame_, &QTimer::timeout, &context_, [this] { EndFrame(); });
}

LinkReading::~LinkReading()
{
    timer_.stop();
    soon_.stop();
    blink_.stop();
    frame_.stop();
}

// ---- The readers ------------------------------------------------------------

void LinkReading::Start()
{
    stopped_ = false;
    SetTerminalHeartbeat(true);
}

void LinkReading::SetTerminalHeartbeat(bool on)
{
    if (stopped_) return;
    links_->steps->NoteHeartbeat(on);
    // Started, the heartbeat's next tick comes a whole tick from now (the
    // forms window's ticks, while it reads, keep their pace).
    if (on && tickTerminal_ && !formsJoined_) {
        asleep_ = false;
        blink_.stop();
        timer_.start(TickInterval);
        return;
    }
    Rearm();
}

void LinkReading::Stop()
{
    stopped_ = true;
    links_->steps->NoteHeartbeat(false);
    soon_.stop();
    if (frame_.isActive()) {
        frame_.stop();
        links_->painter->HoldPaints(false);
    }
    Rearm();
}

void LinkReading::TickTerminal(bool on)
{
    tickTerminal_ = on;
    // Each time the event loop is about to wait, a heartbeat that sleeps
    // with its blink clock stopped looks whether the events just run left
    // it work (a connection's notice, text cut to the terminal).
    if (on && !settledWatched_) {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &context_, [this] { Settled(); });
            settledWatched_ = true;
        }
    }
    Rearm();
}

void LinkReading::Settled()
{
    if (asleep_ && !blink_.isActive() && TerminalTicks() && links_->steps->DisplayMemoryReady() && host_->TickHasWork())
        Wake();
}

void LinkReading::JoinForms()
{
    formsJoined_ = true;
    missed_ = 0;
    if (stopped_) return;
    asleep_ = false;
    blink_.stop();
    timer_.start(FirstFormsTick);
}

void LinkReading::FormsBuilt() { RegularTicks(); }

void LinkReading::RegularTicks()
{
    // (A running timer takes the new interval from now on.)
    if (timer_.interval() != TickInterval) timer_.setInterval(TickInterval);
}

void LinkReading::LeaveForms()
{
    // The host the window's reading held back is released: the terminal
    // may not read for a while (its display paused), and the host waits on
    // no window that is gone.
    ReleaseHost();
    formsJoined_ = false;
    missed_ = 0;
    RegularTicks();
    Rearm();
}

void LinkReading::Rearm()
{
    const bool run = !stopped_ && (formsJoined_ || (tickTerminal_ && links_->steps->HeartbeatEnabled()));
    if (!run) {
        timer_.stop();
        blink_.stop();
        asleep_ = false;
        return;
    }
    // Asleep, the heartbeat's next tick is its blink step's.
    if (asleep_ && TerminalTicks()) return;
    asleep_ = false;
    blink_.stop();
    if (!timer_.isActive()) timer_.start(TickInterval);
}

bool LinkReading::TerminalTicks() const
{
    return !stopped_ && !formsJoined_ && tickTerminal_ && links_->steps->HeartbeatEnabled();
}

// ---- Asleep when nothing happens ------------------------------------------------

void LinkReading::Sleep()
{
    timer_.stop();
    asleep_ = true;
    sleptAt_ = host_->Clock();
    // The blink step is the tick that finds the count past BlinkTicks - 1.
    sleepTicks_ = std::max(1, BlinkTicks + 1 - host_->BlinkTickCount());
    // Nothing blinks (the cursor off, no blinking text in the window): no
    // tick runs until something happens, not even the blink step. The
    // blink clock stands still meanwhile; a receive poll, or a paint that
    // draws something, wakes the heartbeat.
    if (!links_->painter->BlinkStepsWanted()) {
        blink_.stop();
        links_->painter->BlinkClockStopped();
        return;
    }
    const int due = sleepTicks_ * TickInterval;
    if (!blink_.isActive() || blink_.interval() != due) blink_.start(due);
}

void LinkReading::BlinkDue()
{
    if (!asleep_) {
        blink_.stop();
        return;
    }
    asleep_ = false;
    // The ticks slept through count as ticks of the blink clock: this one
    // is its step. It ends asleep again, or with the ticks running.
    host_->SkipTicks(sleepTicks_ - 1);
    Tick();
    if (asleep_) return;
    blink_.stop();
    if (TerminalTicks() && !timer_.isActive()) timer_.start(TickInterval);
}

void LinkReading::Wake()
{
    if (!asleep_) return;
    asleep_ = false;
    blink_.stop();
    const double slept = host_->Clock() - sleptAt_;
    const int ticks = static_cast<int>(slept * 1000.0 / TickInterval);
    host_->SkipTicks(std::clamp(ticks, 0, sleepTicks_ - 1));
    timer_.start(TickInterval);
}

void LinkReading::EndFrame()
{
    links_->painter->HoldPaints(false);
    links_->steps->RunStep("CarryOutRepaint", [this] { links_->painter->CarryOutRepaint(); });
}

bool LinkReading::SomeoneReads() const
{
    if (formsJoined_) return true;
    // The terminal reads once its display memory exists (its first load).
    return links_->steps->HeartbeatEnabled() && links_->steps->DisplayMemoryReady();
}

// ---- Receive flow control ------------------------------------------------------

void LinkReading::SendFlowControlDue()
{
    // One of each, not one per pass: a host that reads its input as data (a
    // network link) would otherwise find it full of DC3 and stop reading.
    HostInput& input = *input_;
    const char c = input.FlowControlDue(FlowControlEnabled());
    if (c == 0) return;
    links_->linkOut->xmitchar(std::string(1, c), false);
    input.FlowControlSent(c);
}

void LinkReading::ReleaseHost()
{
    // The flag goes first: on a serial link the transmit routine would
    // otherwise send a DC1 of its own before this one.
    if (input_->TakeXoff()) links_->linkOut->xmitchar(std::string(1, ctl::DC1), false);
}

// ---- Reading ------------------------------------------------------------------

void LinkReading::ReadSoon()
{
    if (stopped_ || soon_.isActive()) return;
    soon_.start();
}

void LinkReading::ReadNow()
{
    if (stopped_ || !SomeoneReads()) return;
    // A reader at work takes it when its turn ends, or the next tick does;
    // the forms window, while it has joined, at its next tick.
    Turn turn(*this, Reader::Terminal);
    if (!turn) return;
    // Within a frame of the picture last drawn, this delivery is part of a
    // burst: it is read now, and what it draws is painted when that frame
    // ends, so the picture is drawn at most once a frame (one clock reading
    // a delivery, none an item). Counted from the drawing, not from the last
    // read: a read that drew nothing holds back no text that follows it.
    const double sinceDrawn = (host_->Clock() - links_->painter->LastDrawnTime()) * 1000.0;
    if (sinceDrawn >= 0 && sinceDrawn < FrameInterval && !frame_.isActive()) {
        links_->painter->HoldPaints(true);
        frame_.start(std::max(1, static_cast<int>(std::ceil(FrameInterval - sinceDrawn))));
    }
    links_->steps->RunStep("PollingCommBuffer", [this] { host_->PollInTurn(); });
}

void LinkReading::Tick()
{
    // Each reader's tick takes the turn itself: inside a turn (a box one
    // opened, a print job, a wait of its script, a key's poll) both wait
    // for the next tick, and the rule finds the reader at work.
    const std::uint64_t before = reads_;
    if (formsJoined_) links_->formsTick->PollingTimer_Timer();
    // The forms window may have left in its tick: the terminal reads then.
    if (tickTerminal_ && links_->steps->HeartbeatEnabled()) {
        const std::uint64_t blinks = host_->BlinkSteps();
        links_->steps->HeartbeatTick();
        if (blinkUpkeep_ && host_->BlinkSteps() != blinks) blinkUpkeep_();
    }
    CheckRule(before);
    // A tick that outlasted the interval (a form read in it) has the next
    // one a whole interval after it ended, not at once: what the tick left
    // for the event loop (a resize's follow-up) comes first.
    if (timer_.isActive() && timer_.remainingTime() == 0) timer_.start();
    // Nothing for the next tick to do: the heartbeat sleeps until its blink
    // step or a receive poll.
    if (TerminalTicks() && links_->steps->DisplayMemoryReady() && !host_->TickHasWork()) Sleep();
}

void LinkReading::CarryOutEffects()
{
    if (carrying_) return;
    HostStream& host = *host_;
    if (host.PassRunning()) {
        Platform::ReportFault("the core's effects were to be carried out inside its pass");
        return;
    }
    // Inside the turn of the poll that read them; posted outside any (a
    // key's insertion, a menu's reset) they take one, so that no tick reads
    // the bytes behind them while they let events run.
    const Turn turn(*this, Reader::None);
    carrying_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{carrying_};
    // Those posted while one runs (a command given as a print job lets
    // events run) come after it, before the next pass.
    while (host.outbox.Waiting()) {
        for (const Effect& effect : host.outbox.Take()) host.CarryOut(effect);
    }
}

bool LinkReading::DataWaiting() const
{
    const HostInput& input = host_->input;
    return !input.empty() || !links_->linkIn->NetInBuf().empty() || input.LinkPaused();
}

bool LinkReading::ReaderAtWork() const
{
    return turnHeld_ || links_->formRun->Running();
}

void LinkReading::CheckRule(std::uint64_t readsBefore)
{
    if (reads_ != readsBefore) {
        missed_ = 0;
        stallReported_ = false;
        return;
    }
    if (!SomeoneReads() || !DataWaiting() || ReaderAtWork()) {
        missed_ = 0;
        return;
    }
    // A tick may pass without reading (the forms window builds its form on
    // its first tick, or answers the host's request to close); the next
    // one reads.
    if (++missed_ < 2) return;
    missed_ = 0;
    if (!stallReported_) {
        stallReported_ = true;
        ++stalls_;
        const std::size_t waiting = host_->input.size() + links_->linkIn->NetInBuf().size();
        Platform::ReportFault(std::string(ReaderName(formsJoined_ ? Reader::Forms : Reader::Terminal)) +
                              " read nothing for two ticks while " + std::to_string(waiting) +
                              " bytes waited" + (host_->input.LinkPaused() ? " and the link was paused" : "") +
                              ", with no reader at work: the link is read in its place");
    }
    ReadInPlace();
}

void LinkReading::ReadInPlace()
{
    // The rule reads in place only with no turn held (no reader at work),
    // for the reader of now: the turn is always taken here.
    const Turn turn(*this, Current());
    if (formsJoined_) links_->steps->RunStep("PlexaPolling", [this] { links_->forms->PlexaPolling(); });
    else links_->steps->RunStep("PollingCommBuffer", [this] { host_->PollInTurn(); });
}

} // namespace mv
