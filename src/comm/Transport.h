#pragma once
// The link to the host as the terminal sees it: bytes out, whether it is
// open, and (for a serial line) the bytes waiting to be read. The serial,
// Telnet and SSH links implement it; network links deliver what they receive
// through Comm::ReceiveFromLink.

#include <string>
#include <string_view>

namespace mv {

class Transport {
public:
    virtual ~Transport() = default;

    // The link is up (serial port open, Telnet connected, SSH socket open).
    virtual bool IsOpen() const = 0;
    // A serial line (its input is read by the poll, Xon/Xoff applies to it).
    virtual bool IsSerial() const { return false; }
    // Sends bytes as they are.
    virtual void Send(std::string_view bytes) = 0;
    // Serial lines: returns and removes the waiting input. Others: nothing.
    virtual std::string ReadInput() { return std::string(); }
    // Asks the link to stop (true) or resume (false) reading from the host,
    // so that the host's own flow control holds data back while the terminal
    // has too much waiting.
    virtual void SetReceivePaused(bool paused) { (void)paused; }
    // Closes the link.
    virtual void Close() {}
};

// A link that records what the terminal sent; for tests and tools.
class RecordingTransport : public Transport {
public:
    bool open = true;
    bool serial = false;
    bool receivePaused = false;
    std::string sent;          // every byte sent, in order
    std::string serialInput;   // bytes a serial host has sent, read by ReadInput
    int pauseChanges = 0;

    bool IsOpen() const override { return open; }
    bool IsSerial() const override { return serial; }
    void Send(std::string_view bytes) override { sent.append(bytes.data(), bytes.size()); }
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
};

} // namespace mv
