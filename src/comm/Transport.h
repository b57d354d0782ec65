#pragma once
// The link to the host as the terminal sees it: bytes out, whether it is
// open, and (for a serial line) the bytes waiting to be read. The serial,
// Telnet and SSH links implement it; network links deliver what they receive
// through Comm::ReceiveFromLink.

#include <string>
#include <string_view>
#include <vector>

namespace mv {

// Telnet command codes the terminal sends.
namespace telnetcmd {
inline constexpr int WILL = 251;
inline constexpr int WONT = 252;
inline constexpr int DO = 253;
inline constexpr int DONT = 254;
inline constexpr int BREAK = 243;
} // namespace telnetcmd

class Transport {
public:
    virtual ~Transport() = default;

    // The link is up (serial port open, Telnet connected, SSH socket open).
    virtual bool IsOpen() const = 0;
    // A serial line (its input is read by the poll, Xon/Xoff applies to it).
    virtual bool IsSerial() const { return false; }
    // A Telnet session (option requests and commands can be sent).
    virtual bool IsTelnet() const { return false; }
    // Sends bytes as they are (a Telnet link doubles IAC in them).
    virtual void Send(std::string_view bytes) = 0;
    // Serial lines: returns and removes the waiting input. Others: nothing.
    virtual std::string ReadInput() { return std::string(); }
    // Asks the link to stop (true) or resume (false) reading from the host,
    // so that the host's own flow control holds data back while the terminal
    // has too much waiting.
    virtual void SetReceivePaused(bool paused) { (void)paused; }
    // Closes the link.
    virtual void Close() {}

    // Serial lines: waits at most ms milliseconds for the output to drain,
    // without letting other events run.
    virtual void WaitOutputDrained(int ms) { (void)ms; }
    // Serial lines: holds the line in the break state (true) or releases it.
    virtual void SetBreak(bool on) { (void)on; }
    // Telnet: sends IAC command option (command WILL, WONT, DO or DONT).
    virtual void SendOption(int command, int option) { (void)command, (void)option; }
    // Telnet: sends IAC and a command code (BREAK).
    virtual void SendCommand(int code) { (void)code; }
};

// A link that records what the terminal sent; for tests and tools. As a
// Telnet link (telnet = true) it writes option requests and commands into
// `sent` as their IAC bytes.
class RecordingTransport : public Transport {
public:
    bool open = true;
    bool serial = false;
    bool telnet = false;
    bool receivePaused = false;
    bool breakOn = false;
    std::string sent;          // every byte sent, in order
    std::vector<std::string> chunks;  // each Send call's bytes
    std::string serialInput;   // bytes a serial host has sent, read by ReadInput
    int pauseChanges = 0;
    int drainWaits = 0;        // WaitOutputDrained calls
    int breakChanges = 0;

    bool IsOpen() const override { return open; }
    bool IsSerial() const override { return serial; }
    bool IsTelnet() const override { return telnet; }
    void Send(std::string_view bytes) override
    {
        sent.append(bytes.data(), bytes.size());
        chunks.emplace_back(bytes);
    }
    std::string ReadInput() override
    {
        std::string out;
        out.swap(serialInput);
        return out;
    }
    void SetReceivePaused(bool paused) override
    {
        if (paused != receivePaused) ++pauseChanges;
        receivePaused = paused;
    }
    void Close() override { open = false; }
    void WaitOutputDrained(int) override { ++drainWaits; }
    void SetBreak(bool on) override
    {
        if (on != breakOn) ++breakChanges;
        breakOn = on;
    }
    void SendOption(int command, int option) override
    {
        if (!telnet) return;
        sent += '\xff';
        sent += static_cast<char>(command);
        sent += static_cast<char>(option);
    }
    void SendCommand(int code) override
    {
        if (!telnet) return;
        sent += '\xff';
        sent += static_cast<char>(code);
    }
};

} // namespace mv
