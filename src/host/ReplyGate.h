#pragma once
// The reply gate: the one owner of the transmission or reply that waits for
// the host's DC1 (BlockBuffer), its kind (BlockDataType) and the host's ready
// signal (DC1Received), and of the DC1/DC2 handshake around them.
//
// Producers (status and cursor-sense replies, the block read, Enter, the
// transmitting user keys, the modified-line transmission, pasted text) put a
// reply here, send it or hold it, and mark the host busy or ready through the
// operations below; nothing else writes these three fields. The gate reaches
// the terminal only through its Port: one transmit path, one place where
// window events may run, the reply table of the waiting kinds and the
// host-ready step (keyboard unlock, a function key held for the host). It
// never transmits or runs keys by itself, so it can be driven on its own.
//
// Kinds (BlockDataType): 0 nothing waits; a positive kind waits for the DC1;
// a negative kind first asks the host with DC2 (at the next DC1 only the DC2
// goes out and the kind turns positive, so the reply follows at the DC1 after
// that).


#include "forms_inline/FormsInlineNeeds.h"
#include "keyboard/KeyboardNeeds.h"
#include <string>
#include <string_view>

namespace mv {

class ReplyGate {
public:
    // How the reply of a kind goes out at the DC1, as the reply table built it.
    struct Built {
        bool autoLF = true;      // transmit with the auto-LF rule
        bool runHeldKey = true;  // a function key waiting for the host may run afterwards
    };

    // What the gate needs from the terminal around it.
    class Port {
    public:
        virtual ~Port() = default;
        // The transmit routine (auto-LF allowed or not).
        virtual void Transmit(const std::string& bytes, bool autoLF) = 0;
        // Builds the reply of the waiting kind into the gate (SetReply,
        // AppendReply, ClearReply); a kind that keeps what waits leaves it.
        virtual Built BuildReply(int kind, ReplyGate& gate) = 0;
        // The host is ready: the keyboard unlock and, when runHeldKey, the
        // function key held back for the host.
        virtual void HostReadyStep(bool runHeldKey) = 0;
    };

    void Attach(Port& port) { port_ = &port; }

    // ---- State (read by anyone) ------------------------------------------
    const std::string& BlockBuffer() const { return BlockBuffer_; }
    int BlockDataType() const { return BlockDataType_; }
    bool DC1Received() const { return DC1Received_; }

    // ---- The kind of a request -------------------------------------------
    // The reply kind for reply code `code` of request class `datatype`
    // (1 user key, 2 status / cursor sense / block read, 3 transmitting user
    // key, 4 modified line, 5 Enter) under the handshake straps: 0 send at
    // once, |code| wait for the DC1, -|code| ask with DC2 first.
    struct Straps {
        bool G = false, H = false;   // handshake straps
        bool block = false;          // block mode
        bool lineTransfer = false;   // line (not page) block transfers
    };
    static int RequestKind(int code, int datatype, const Straps& straps);

    // ---- The waiting reply -----------------------------------------------
    void SetReply(std::string reply) { BlockBuffer_ = std::move(reply); }
    void AppendReply(std::string_view text) { BlockBuffer_.append(text); }
    void PrependReply(std::string_view text) { BlockBuffer_.insert(0, text); }
    void ClearReply() { BlockBuffer_.clear(); }
    // Sets the kind of what waits (the producer's decision).
    void Hold(int kind) { BlockDataType_ = kind; }
    // Transmits the waiting reply now and empties it (the kind stays).
    void SendNow(bool autoLF);

    // ---- The handshake ---------------------------------------------------
    // Sends DC2 (with CR and auto-LF when withCR) and turns the kind positive;
    // the host's ready signal is left as it is.
    void SendDC2(bool withCR = false);
    // A negative kind while the host is ready: DC2 now, the kind positive and
    // the host busy. True when the DC2 went out; otherwise the DC2 is paid
    // at the next DC1.
    bool AskHostWhenReady();
    // Holds kind; a negative kind asks the host at once when it is ready.
    // Returns kind: 0 means the caller sends its reply now.
    int Offer(int kind);
    void MarkHostReady() { DC1Received_ = true; }
    void MarkHostBusy() { DC1Received_ = false; }

    // The host's DC1: sends an owed DC2 (true: the text insertion that met
    // the DC1 ends there), or builds and sends the reply of the waiting kind,
    // unlocks and runs a held key, and marks the host ready (false).
    bool OnDC1();

    // ---- Resets ----------------------------------------------------------
    // Soft reset: nothing waits for the DC1 and the host counts as ready.
    void SoftReset()
    {
        BlockBuffer_.clear();
        DC1Received_ = true;
    }
    // The load's defaults: no reply waits.
    void LoadDefaults() { BlockBuffer_.clear(); }

private:
    Port* port_ = nullptr;
    std::string BlockBuffer_;   // transmission or reply waiting for the host's DC1
    int BlockDataType_ = 0;     // its kind; < 0: send DC2 first
    bool DC1Received_ = false;  // a DC1 came since the last handshaked transmission
};

} // namespace mv
