#pragma once
// A serial port as the connection code uses it: opened with the stored line
// settings, read by the receive poll, written by the transmit routine, and
// watched on the heartbeat for carrier changes and overruns. The system's
// ports go through QSerialPort, in a module of their own; tests put their
// own port behind the same interface for what a pseudo-terminal cannot show.

#include "comm/Transport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mv {

// Open errors, as the connection notices know them.
namespace serialerr {
inline constexpr int NoSuchPort = 8002;      // " does not exist"
inline constexpr int AlreadyOpen = 8005;     // " is already open"
inline constexpr int BadRate = 8008;         // " does not support <rate> baud"
// A line setting other than the speed that the device refuses.
inline constexpr int BadParity = 8030;       // " does not support <parity> parity"
inline constexpr int BadDataBits = 8031;     // " does not support <n> data bits"
inline constexpr int BadStopBits = 8032;     // " does not support <n> stop bits"
inline constexpr int Locked = 8010;          // " is locked by another device"
inline constexpr int Busy = 8013;            // " is already open" (held by another program)
inline constexpr int CannotOpen = 8012;      // " cannot be opened"
} // namespace serialerr

struct SerialConfig {
    std::string device;        // the device path
    std::string baudRate;      // as stored ("19200")
    char parity = 'N';         // first letter of the parity setting
    int dataBits = 8;
    int stopBits = 1;
    int handshaking = 0;       // 0 none, 1 Xon/Xoff, 2 RTS/CTS, 3 both
};

// What the heartbeat reads of the line. A "known" flag is false where the
// driver does not report the value (a pseudo-terminal has neither).
struct SerialLineState {
    bool carrierKnown = false;
    bool carrier = false;
    bool countersKnown = false;
    long overruns = 0;
    bool failed = false;       // the device went away or stopped working
};

class SerialPort : public Transport {
public:
    bool IsSerial() const override { return true; }
    // Opens the device with the given settings: 0, or one of serialerr.
    virtual int Open(const SerialConfig& config) = 0;
    // Empties the receive and send buffers.
    virtual void ClearBuffers() = 0;
    virtual SerialLineState LineState() = 0;
    virtual long InBufferCount() const = 0;
    virtual long OutBufferCount() const = 0;
    // Called when input has arrived to be read (the system's port: its
    // readyRead); the poll still reads it.
    std::function<void()> inputArrived;
};

// The system's serial port (QSerialPort on the device path). It lives in a
// module of its own, opened by the first call here or to
// SystemSerialDevices; null when the module cannot be opened.
std::unique_ptr<SerialPort> MakeSystemSerialPort();
// The device paths of the system's serial ports; none without the module.
std::vector<std::string> SystemSerialDevices();

// The rate of a stored speed text: its whole number, 0 when it is none.
long SerialRate(const std::string& baudRate);

} // namespace mv
