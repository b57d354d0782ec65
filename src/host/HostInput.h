#pragma once
// The host input: the one owner of the receive queue (ReceiveBuffer), the
// text waiting for an interpreter. Every writer goes through it:
//  - the link: Pull moves what the link has received into the queue, up to
//    the cap, and ApplyBackPressure pauses and resumes the link's reading;
//  - local text: keys, pasted and cut text, local echo, replies shown
//    locally and connection notices are appended with AppendLocal, so the
//    keyboard and the host share one interpreter;
//  - the poll's own per-pass answers: the flow-control byte (DC1/DC3) due at
//    the waiting amount of now, and the ENQ to answer with ACK.
// Reading and consuming the waiting text is the interpreter's (the receive
// poll, the escape collector, the filter, the script and the download
// capture, all in src/host, and the forms window's poll while that window
// is up); everyone else only looks at it through Waiting().
//
// It knows no application object: whatever it decides to send is returned
// to the caller, which transmits it.

#include "comm/CommNeeds.h"
#include "keyboard/KeyboardNeeds.h"
#include "comm/Transport.h"
#include "display/DisplayNeeds.h"
#include "host/ReceiveQueue.h"
#include "host/ControlChars.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace mv {

class HostDialogue;
class HostStream;
struct HostInputTestAccess;

class HostInput {
public:
    // The queue is not refilled from the link above this many waiting
    // bytes, and the link is asked to stop reading (back-pressure).
    static constexpr std::size_t Cap = 1 << 20;
    // Receive flow control: DC3 above the upper mark, DC1 below the lower one.
    static constexpr std::size_t ResumeBelow = 10000;
    static constexpr std::size_t StopAbove = 50000;

    // ---- Looking at the waiting text -----------------------------------------
    const ReceiveQueue& Waiting() const { return ReceiveBuffer; }
    bool empty() const { return ReceiveBuffer.empty(); }
    std::size_t size() const { return ReceiveBuffer.size(); }

    // ---- Local text ------------------------------------------------------------
    // Appends text typed, pasted or echoed locally, or a notice, after what
    // waits; the next poll interprets it like host data.
    void AppendLocal(std::string_view text) { ReceiveBuffer.append(text); }
    void AppendLocal(char c) { ReceiveBuffer += c; }
    // Forgets everything waiting (the resets, a fresh window).
    void Discard() { ReceiveBuffer.clear(); }
    // Everything has been read: the storage a burst grew is given back.
    void ReleaseSpare() { ReceiveBuffer.releaseSpare(); }

    // ---- The link ----------------------------------------------------------------
    // Below the cap: the serial link's waiting input (link serial) and then
    // netIn (the network links' delivery, emptied) are appended. Each piece
    // is handed to trace(ctx, piece) first when trace is given. False when the
    // queue was at the cap and nothing was taken.
    using TraceFn = void (*)(void* ctx, const std::string& piece);
    bool Pull(Transport* link, std::string& netIn, TraceFn trace = nullptr, void* ctx = nullptr);
    // Pauses the link's reading while more than the cap waits here and in
    // netIn together, resumes it below half of it. Called on every pass of a
    // poll and after every delivery of a network link, so the waiting amount
    // stays bounded whether or not a poll runs.
    void ApplyBackPressure(Transport* link, std::size_t netInWaiting);
    // The link is paused and the waiting amount has fallen far enough for
    // it to read again.
    bool BackPressureMayResume() const { return linkPaused_ && ReceiveBuffer.size() < Cap / 2; }
    // The last back-pressure call paused the link's reading.
    bool LinkPaused() const { return linkPaused_; }

    // ---- Flow control --------------------------------------------------------
    // enabled: the link's flow control applies (a serial link with the
    // handshake on, a network link with remote flow control).
    // Nothing to send at the waiting amount of now.
    bool FlowControlQuiet(bool enabled) const
    {
        if (!enabled) return true;
        const std::size_t count = ReceiveBuffer.size();
        return XoffSent_ ? count >= ResumeBelow : count <= StopAbove;
    }
    // The byte due now: one DC3 when the backlog rises above the upper mark,
    // one DC1 once it falls below the lower one; 0 for none. The caller
    // sends it, then reports it with FlowControlSent (the transmit routine
    // looks at XoffSent while it sends).
    char FlowControlDue(bool enabled) const;
    void FlowControlSent(char c)
    {
        if (c == ctl::DC3) XoffSent_ = true;
        else if (c == ctl::DC1) XoffSent_ = false;
    }
    // The poll sent DC3 and has not yet sent DC1.
    bool XoffSent() const { return XoffSent_; }
    // A host held back by our DC3 is to be released by the caller (before a
    // transmission, at a reset): true when it was held, and it no longer is.
    bool TakeXoff()
    {
        const bool held = XoffSent_;
        XoffSent_ = false;
        return held;
    }

    // ---- ENQ -----------------------------------------------------------------
    // No waiting text is left to search for an ENQ (or none is answered).
    bool EnqQuiet(bool respond) const { return !respond || ReceiveBuffer.scanned() >= ReceiveBuffer.size(); }
    // Removes the first ENQ not yet searched; true when one was found (the
    // caller sends ACK). Text already searched is not searched again.
    bool TakeEnq(bool respond);

private:
    friend class HostDialogue;  // the interpreter consumes and gives back text
    friend class HostStream;
    friend class FormsLink;     // the forms window's poll reads it while the window is up
    friend struct HostInputTestAccess;
    ReceiveQueue ReceiveBuffer;  // text waiting for the interpreter
    bool XoffSent_ = false;
    bool linkPaused_ = false;    // the last back-pressure call paused the link
};

} // namespace mv
