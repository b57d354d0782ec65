// Line settings QSerialPort has no call for, made on the port's handle: any
// rate through the kernel's custom-rate termios, and software and hardware
// flow control together; and whether the device holds its output back.
// Kept apart from <termios.h>, whose structures clash with the kernel's own.

#include <asm/termbits.h>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>

namespace mv::serialio {

bool SetCustomRate(int fd, long rate)
{
    struct termios2 tio;
    if (::ioctl(fd, TCGETS2, &tio) != 0) return false;
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = static_cast<speed_t>(rate);
    tio.c_ospeed = static_cast<speed_t>(rate);
    if (::ioctl(fd, TCSETS2, &tio) != 0) return false;
    // A driver that cannot run at the rate picks another one.
    struct termios2 check;
    if (::ioctl(fd, TCGETS2, &check) != 0) return false;
    const long got = static_cast<long>(check.c_ospeed);
    return got > 0 && (got * 100 >= rate * 98) && (got * 100 <= rate * 102);
}

bool SetXonAndRts(int fd)
{
    struct termios2 tio;
    if (::ioctl(fd, TCGETS2, &tio) != 0) return false;
    tio.c_cflag |= CRTSCTS;
    tio.c_iflag |= IXON | IXOFF;
    return ::ioctl(fd, TCSETS2, &tio) == 0;
}

// The device is there (its line settings can be read and it has not hung
// up), its output is under flow control (XON/XOFF or CTS), and it takes no
// more output now: bytes wait in its driver, or it has no room for any. A
// device that went away fails the first two; a line without flow control is
// never held.
bool OutputHeld(int fd)
{
    struct termios2 tio;
    if (fd < 0 || ::ioctl(fd, TCGETS2, &tio) != 0) return false;
    if (!(tio.c_iflag & IXON) && !(tio.c_cflag & CRTSCTS)) return false;
    pollfd p{fd, POLLOUT, 0};
    int ready;
    do ready = ::poll(&p, 1, 0);
    while (ready < 0 && errno == EINTR);
    if (ready < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return false;
    int waiting = 0;
    if (::ioctl(fd, TIOCOUTQ, &waiting) == 0 && waiting > 0) return true;
    return !(p.revents & POLLOUT);
}

} // namespace mv::serialio
