// The system's serial ports on Qt Serial Port, in a module of its own
// ("morvex-serial.so", beside the program in the build tree, in lib/morvex
// of an installed program): the program opens it when a serial connection
// or the serial-port list first needs it (comm/SerialPort.h), so that a
// session that never uses a serial line does not load Qt Serial Port.
#include "comm/SerialPort.h"
#include "comm/SerialModule.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace mv {

namespace serialio {
bool SetCustomRate(int fd, long rate);
bool SetXonAndRts(int fd);
bool OutputHeld(int fd);
} // namespace serialio

namespace {

// The rates the system's serial layer names itself.
bool StandardRate(long rate)
{
    static const long kRates[] = {50,    75,    110,   134,    150,    200,    300,    600,
                                  1200,  1800,  2400,  4800,   9600,   19200,  38400,  57600,
                                  115200, 230400, 460800, 500000, 576000, 921600, 1000000,
                                  1152000, 1500000, 2000000, 2500000, 3000000, 3500000, 4000000};
    for (long r : kRates)
        if (r == rate) return true;
    return false;
}

class SystemSerialPort : public SerialPort {
public:
    SystemSerialPort()
    {
        QObject::connect(&port_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
            if (e != QSerialPort::ResourceError || !port_.isOpen()) return;
            // A port that cannot take more output now (the host holds it
            // with XOFF or CTS) is reported like a device that went away.
            // Its bytes stay buffered and go out once the line is released.
            // The device itself tells them apart: the report carries only a
            // message, worded by the system and its language, and nothing
            // keeps the system's error code until it arrives.
            if (serialio::OutputHeld(static_cast<int>(port_.handle()))) {
                port_.clearError();
                return;
            }
            failed_ = true;
        });
        QObject::connect(&port_, &QSerialPort::readyRead, [this] {
            if (inputArrived) inputArrived();
        });
    }
    ~SystemSerialPort() override { port_.close(); }

    bool IsOpen() const override { return port_.isOpen(); }

    int Open(const SerialConfig& c) override
    {
        Close();
        failed_ = false;
        if (c.device.empty()) return serialerr::NoSuchPort;
        const long rate = SerialRate(c.baudRate);
        port_.setPortName(QString::fromLocal8Bit(c.device.c_str()));
        if (!port_.open(QIODevice::ReadWrite)) return OpenError();

        // Each setting the device refuses is told apart, so that the notice
        // names the one that failed.
        bool rateOk = true;
        if (StandardRate(rate)) rateOk = port_.setBaudRate(static_cast<qint32>(rate));
        const QSerialPort::Parity parity = c.parity == 'E'   ? QSerialPort::EvenParity
                                           : c.parity == 'O' ? QSerialPort::OddParity
                                           : c.parity == 'M' ? QSerialPort::MarkParity
                                           : c.parity == 'S' ? QSerialPort::SpaceParity
                                                             : QSerialPort::NoParity;
        const bool parityOk = port_.setParity(parity);
        const bool dataBitsOk = port_.setDataBits(c.dataBits == 7   ? QSerialPort::Data7
                                                  : c.dataBits == 6 ? QSerialPort::Data6
                                                  : c.dataBits == 5 ? QSerialPort::Data5
                                                                    : QSerialPort::Data8);
        const bool stopBitsOk = port_.setStopBits(c.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
        port_.setFlowControl(c.handshaking == 2 ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
        port_.setDataTerminalReady(true);
        if (c.handshaking != 2 && c.handshaking != 3) port_.setRequestToSend(true);
        // QSerialPort writes its whole line setting on each change: the
        // settings made on the handle come last.
        if (c.handshaking == 3) serialio::SetXonAndRts(static_cast<int>(port_.handle()));
        if (!StandardRate(rate)) rateOk = rate > 0 && serialio::SetCustomRate(static_cast<int>(port_.handle()), rate);
        const int refused = !rateOk       ? serialerr::BadRate
                            : !parityOk   ? serialerr::BadParity
                            : !dataBitsOk ? serialerr::BadDataBits
                            : !stopBitsOk ? serialerr::BadStopBits
                                          : 0;
        if (refused != 0) {
            port_.close();
            return refused;
        }
        port_.clearError();
        return 0;
    }

    void Close() override
    {
        if (port_.isOpen()) port_.close();
    }

    void Send(std::string_view bytes) override
    {
        if (!port_.isOpen() || bytes.empty()) return;
        port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
        // Out now, not when the event loop next looks at the port: a typed
        // key reaches the host before anything is repainted. What the port
        // cannot take yet stays buffered.
        port_.flush();
    }

    std::string ReadInput() override
    {
        if (!port_.isOpen()) return {};
        const QByteArray in = port_.readAll();
        return std::string(in.constData(), static_cast<std::size_t>(in.size()));
    }

    void WaitOutputDrained(int ms) override
    {
        QElapsedTimer clock;
        clock.start();
        while (port_.isOpen() && port_.bytesToWrite() > 0) {
            const qint64 left = ms - clock.elapsed();
            if (left <= 0) break;
            if (!port_.waitForBytesWritten(static_cast<int>(left))) break;
        }
    }

    void SetBreak(bool on) override
    {
        if (port_.isOpen()) port_.setBreakEnabled(on);
    }

    void SetReceivePaused(bool paused) override
    {
        // A bounded read buffer stops reading from the device; the driver's
        // own buffer and the line's flow control hold the rest back.
        port_.setReadBufferSize(paused ? 1 : 0);
    }

    void ClearBuffers() override
    {
        if (port_.isOpen()) port_.clear(QSerialPort::AllDirections);
    }

    SerialLineState LineState() override
    {
        SerialLineState s;
        s.failed = failed_;
        if (!port_.isOpen()) return s;
        const int fd = static_cast<int>(port_.handle());
        int bits = 0;
        if (::ioctl(fd, TIOCMGET, &bits) == 0) {
            s.carrierKnown = true;
            s.carrier = (bits & TIOCM_CAR) != 0;
        }
        struct serial_icounter_struct counts {};
        if (::ioctl(fd, TIOCGICOUNT, &counts) == 0) {
            s.countersKnown = true;
            s.overruns = static_cast<long>(counts.overrun) + static_cast<long>(counts.buf_overrun);
        }
        return s;
    }

    long InBufferCount() const override { return static_cast<long>(port_.bytesAvailable()); }
    long OutBufferCount() const override { return static_cast<long>(port_.bytesToWrite()); }

private:
    int OpenError()
    {
        const QSerialPort::SerialPortError e = port_.error();
        const QString text = port_.errorString();
        port_.clearError();
        switch (e) {
        case QSerialPort::DeviceNotFoundError: return serialerr::NoSuchPort;
        case QSerialPort::OpenError: return serialerr::AlreadyOpen;
        case QSerialPort::PermissionError:
            if (text == qt_error_string(EBUSY)) return serialerr::Busy;
            if (text.contains(QLatin1String("lock"), Qt::CaseInsensitive)) return serialerr::Locked;
            return serialerr::CannotOpen;
        default: return serialerr::CannotOpen;
        }
    }

    QSerialPort port_;
    bool failed_ = false;
};

} // namespace

} // namespace mv

// The module's entries (comm/SerialModule.h).
extern "C" __attribute__((visibility("default"))) mv::SerialPort* morvex_new_serial_port()
{
    return new mv::SystemSerialPort();
}

extern "C" __attribute__((visibility("default"))) void morvex_serial_devices(std::vector<std::string>* paths)
{
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths->push_back(info.systemLocation().toStdString());
}
