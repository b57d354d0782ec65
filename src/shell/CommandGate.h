#pragma once
// The commands a person gives through the main window: its menu items, their
// shortcuts and its close box. They run where the event loop delivers them
// on its own. One given while the program's own work is under way and lets
// events run (a print job between its pages, a record capture printing
// inside the receive poll, a script's wait, a reply waiting for the host,
// a modal box or dialog up) would run inside that work: a box it opened would hold the work, and the
// host with it, until the user closed it, and a reset or a new connection
// would change what the work holds. Such a command waits instead and runs
// as soon as that work has returned, in the order given.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstddef>
#include <deque>
#include <functional>

namespace mv {

class CommandGate {
public:
    // busy answers whether the program's own work is on the stack now.
    explicit CommandGate(std::function<bool()> busy);
    CommandGate(const CommandGate&) = delete;
    CommandGate& operator=(const CommandGate&) = delete;

    // Runs the command now when no work is under way and none waits before
    // it; else it waits (false). source names the command (its menu item,
    // its window): asked for again while it waits, it is not added a second
    // time, and it is dropped when source goes.
    bool Run(QObject* source, std::function<void()> command);
    // Commands waiting for the work to return.
    std::size_t Waiting() const { return waiting_.size(); }
    // Forgets what waits (the program is ending).
    void Clear() { waiting_.clear(); }

private:
    struct Entry {
        QPointer<QObject> source;
        bool guarded;  // source was given: the command goes with it
        std::function<void()> command;
    };
    // Runs what waits, one command at a time, while no work is under way; a
    // command that opens a modal box lets the next one wait until it has
    // returned.
    void RunWaiting();

    std::function<bool()> busy_;
    std::deque<Entry> waiting_;
    QTimer retry_;  // looks again whether the work has returned
    bool running_ = false;
};

} // namespace mv
