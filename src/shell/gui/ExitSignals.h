#pragma once
// SIGTERM, SIGHUP (a desktop logout) and SIGINT (Ctrl+C in the shell that
// started the program) end the program the normal way: the handler only
// writes the signal's number into a socket pair; the event loop reads it and
// runs the program's own exit. A signal that was ignored when the program
// started (nohup ignores SIGHUP, a shell's background job SIGINT) stays
// ignored. Once the program's exit has begun, a further signal changes
// nothing: the handler stays in place until the process has ended, so a
// second Ctrl+C a moment after the first cannot cut the exit short.

#include <QObject>

#include <csignal>
#include <functional>

class QSocketNotifier;

namespace mv {

class ExitSignals : public QObject {
    Q_OBJECT
public:
    // The signals taken, in this order.
    static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

    // onSignal runs in the event loop with the signal's number. One instance
    // at a time; the previous handlers return when it is destroyed.
    explicit ExitSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    ~ExitSignals() override;
    bool installed() const { return installed_; }
    // The exit has begun: signals from now on are dropped, and the handler
    // is left in place when this instance goes, until the process ends.
    void HoldUntilExit();

private:
    static constexpr int kCount = sizeof kSignals / sizeof kSignals[0];
    static void Handler(int signal);
    void ReadSignals();

    std::function<void(int)> onSignal_;
    int fds_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction old_[kCount] {};
    bool taken_[kCount] {};
    bool installed_ = false;
    bool holding_ = false;
};

} // namespace mv
