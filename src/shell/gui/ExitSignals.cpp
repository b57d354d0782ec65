#include "shell/gui/ExitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace mv {

namespace {
// The write end for the handler; -1 while no instance is installed.
volatile std::sig_atomic_t g_writeFd = -1;
} // namespace

void ExitSignals::Handler(int signal)
{
    // Only async-signal-safe calls here: write(2), errno saved around it.
    const int saved = errno;
    const int fd = g_writeFd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

ExitSignals::ExitSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal))
{
    if (g_writeFd >= 0)
        return;  // another instance has the signals
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds_) != 0)
        return;
    g_writeFd = fds_[0];
    notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadSignals(); });

    struct sigaction action {};
    action.sa_handler = &ExitSignals::Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kCount; ++i) {
        // A signal ignored as the program was started is left ignored.
        if (::sigaction(kSignals[i], nullptr, &old_[i]) != 0) continue;
        if (!(old_[i].sa_flags & SA_SIGINFO) && old_[i].sa_handler == SIG_IGN) continue;
        taken_[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
    installed_ = true;
}

ExitSignals::~ExitSignals()
{
    if (installed_) {
        // Held, the handler stays and finds no socket: a signal is dropped.
        if (!holding_)
            for (int i = 0; i < kCount; ++i)
                if (taken_[i]) ::sigaction(kSignals[i], &old_[i], nullptr);
        g_writeFd = -1;
    }
    delete notifier_;
    // Held, the socket pair stays open to the end as well: a handler that
    // runs in another thread at this moment never writes into a descriptor
    // the number has been given to again.
    if (holding_)
        return;
    for (int fd : fds_)
        if (fd >= 0)
            ::close(fd);
}

void ExitSignals::HoldUntilExit()
{
    holding_ = installed_;
}

void ExitSignals::ReadSignals()
{
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(fds_[1], bytes, sizeof bytes);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            if (onSignal_ && !holding_)
                onSignal_(bytes[i]);
    }
}

} // namespace mv
