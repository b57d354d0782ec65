#pragma once
// SIGTERM and SIGHUP (a desktop logout) end the program the normal way: the
// handler only writes the signal's number into a socket pair; the event loop
// reads it and runs the program's own exit.

#include <QObject>

#include <csignal>
#include <functional>

class QSocketNotifier;

namespace mv {

class ExitSignals : public QObject {
    Q_OBJECT
public:
    // onSignal runs in the event loop with the signal's number. One instance
    // at a time; the previous handlers return when it is destroyed.
    explicit ExitSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    ~ExitSignals() override;
    bool installed() const { return installed_; }

private:
    static void Handler(int signal);
    void ReadSignals();

    std::function<void(int)> onSignal_;
    int fds_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction oldTerm_ {};
    struct sigaction oldHup_ {};
    bool installed_ = false;
};

} // namespace mv
