#pragma once
// What the terminal's core (the receive pass, the interpreter, the form
// download capture and display memory's insertion) asks of the world
// outside it, as values. The core never opens a window, starts a print job,
// runs a function key held back for the host, ends the program or waits
// with events running while a pass runs: it posts the effect to its
// outbox, the pass ends after the item that posted it, and the link's
// reading (LinkReading::CarryOutEffects) carries the queue out, in order,
// once the pass has returned and before the next pass reads a byte. So the
// order of effects and bytes is the one the terminal's rules give, and the
// pass itself lets no events run.
//
// Kept out of the outbox, as plain calls: state changes of the core's own
// parts, the bytes it transmits (a reply, DC1/DC3, ACK, typed text: they go
// out in the order they are made, and a write lets no events run), the
// bell (the desktop's beep returns at once) and error reports (the error
// window opens without waiting).

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mv {

struct Effect {
    enum class Kind : std::uint8_t {
        // The record's terminator arrived: record mode ends, the capture is
        // printed and the user is asked where to save it.
        EndRecordMode,
        // ESC 0: display memory goes to the printer (a job that lets events
        // run between its pages).
        PrintMemory,
        // A finished trace file is printed (path, file number). The path
        // names the effect's own copy of it when held is set, made as the
        // effect was posted: what runs before the print (the trace started
        // again in the same sequence, say) cannot change what is printed.
        PrintFile,
        // Logging ends (its type): the log is closed and printed.
        EndLogging,
        // A wait with events running (seconds).
        Pause,
        // The form file, still open from an earlier download, is opened a
        // second time (after its pause).
        ReopenFormFile,
        // ESC E: the hard reset and its reload.
        HardReset,
        // A finished download or ESC %kX: the forms window loads and shows
        // the form.
        ShowFormsWindow,
        // ESC %kE: the main window's unload, which ends the program.
        UnloadMainWindow,
        // The host's DC1 or DC2 releases the function key held back for it:
        // the key runs (a command, a script, a window), then the text the
        // insertion had not reached is inserted.
        RunHeldKey,
    };
    Kind kind{};
    double seconds = 0;   // Pause
    std::string path{};   // PrintFile
    int fileNumber = 0;   // PrintFile
    bool held = false;    // PrintFile: path is the effect's own copy
    int logType = 0;      // EndLogging
};

// The core's queue of effects. A pass (Outbox::Pass) marks the time effects
// wait in it; one posted outside a pass (a key's insertion, a menu's reset)
// is carried out at once, as the caller's own step.
class Outbox {
public:
    using Carrier = std::function<void()>;
    // Who carries the queue out (the link's reading).
    void SetCarrier(Carrier carrier) { carrier_ = std::move(carrier); }

    // Inside a pass the pass's end flag gets PassEnded: the pass ends
    // after its item, and the effect runs before the next byte is read.
    static constexpr std::uint8_t PassEnded = 2;
    void SetPassEndFlag(std::uint8_t* flag) { passEnd_ = flag; }

    void Post(Effect effect) { Enqueue(std::move(effect), false); }
    // An effect that comes before those the pass has posted so far: the
    // function key a DC1 releases in text whose end, further on, posted its
    // own already (a record's terminator, found as the insertion starts).
    // Outside a pass it is carried out at once, as a posted one is.
    void PostAhead(Effect effect) { Enqueue(std::move(effect), true); }
    bool Waiting() const { return !queue_.empty(); }
    bool PassRunning() const { return passes_ > 0; }
    // The effects waiting, oldest first; the queue is left empty.
    std::vector<Effect> Take()
    {
        std::vector<Effect> taken;
        taken.swap(queue_);
        return taken;
    }

    // Lives while a pass runs.
    class Pass {
    public:
        explicit Pass(Outbox& box) : box_(box) { ++box_.passes_; }
        ~Pass() { --box_.passes_; }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        Outbox& box_;
    };

private:
    void Enqueue(Effect effect, bool ahead)
    {
        if (ahead && passes_ > 0) queue_.insert(queue_.begin(), std::move(effect));
        else queue_.push_back(std::move(effect));
        if (passes_ > 0) {
            if (passEnd_) *passEnd_ |= PassEnded;
            return;
        }
        if (carrier_) carrier_();
    }

    std::vector<Effect> queue_;
    int passes_ = 0;
    std::uint8_t* passEnd_ = nullptr;
    Carrier carrier_;
};

} // namespace mv
