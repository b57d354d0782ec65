#pragma once
// What the session shows, kept in one place: which of its windows (the
// start-up window, the terminal window, the forms window) is the one mapped
// and active, and what becomes of the boxes open over them. Each change
// between the windows is one of the named switches below; each answers
// what is to show and says what becomes of the boxes over the window it
// hides or closes. The windows carry out what a switch answers (Shell,
// WindowLife); nothing else decides it.

namespace mv {

class DesktopPort;
class Platform;

class SessionWindows {
public:
    enum class Shown { StartUp, Terminal, Forms };

    explicit SessionWindows(Platform& platform) : platform_(platform) {}

    Shown Showing() const { return shown_; }

    // ---- The switches ----------------------------------------------------------
    // The terminal window was shown (a script's end, the splash's timer):
    // the start-up window has gone for good. The window itself is watched
    // until it is mapped, however late a window manager comes up
    // (KeepMappedWhileShown).
    void TerminalShown() { shown_ = Shown::Terminal; }
    // The host asks for the forms window: true while a box is open over the
    // terminal window, whose user answers it first. The show waits for the
    // answer (the host's request stays), and what the host sends after the
    // form waits with it.
    bool FormsShowWaits();
    // A form waits for the box over the terminal window to be answered: Esc
    // answers a box that Esc does not otherwise close, as its close box does.
    bool FormWaits() const { return formWaits_; }
    // The forms window took the terminal's place.
    void FormsShown()
    {
        shown_ = Shown::Forms;
        formWaits_ = false;
    }
    // The host handed the forms window back (or it closed for good): the
    // terminal window takes its place. The boxes about the form (the
    // improper-exit warning) go with the window; every other box open over
    // it stays up, over the terminal window.
    void FormsHandedBack();
    // The forms window was maximised by the user at the given size step;
    // the step it is restored to.
    void FormsMaximised(int normalStep);
    // The forms window comes back from maximised: the size step it had
    // before (0 when it was not maximised by the user).
    int FormsRestored();
    // The forms window loaded afresh for a new form: nothing of an earlier
    // maximise is carried into it.
    void FormsLoaded() { normalStep_ = 0; }

    // A box (a dialog, a message box) is open over the window shown.
    bool BoxOpen() const;

private:
    Platform& platform_;
    Shown shown_ = Shown::StartUp;
    bool formWaits_ = false;
    int normalStep_ = 0;
};

} // namespace mv
