// Line settings QSerialPort has no call for, made on the port's handle: any
// rate through the kernel's custom-rate termios, and software and hardware
// flow control together. Kept apart from <termios.h>, whose structures clash
// with the kernel's own.

#include <asm/termbits.h>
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

} // namespace mv::serialio
