#pragma once
// Our own thin layer in place of the desktop services the terminal calls on:
// the clock, the event loop, the bell, opening files and addresses, and the
// modal windows. The windowed program installs real handlers; headless use
// (tests, tools) keeps the defaults, which record what was asked.

#include "platform/CountedScope.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mv {

// The desktop services the terminal calls on: the bell, the desktop's file
// and address handlers, the message box and the modal error window. The
// windowed program installs its own (platform/gui); without it the
// recording twin notes what was asked.
class DesktopPort {
public:
    virtual ~DesktopPort() = default;
    virtual void Beep() = 0;
    virtual bool OpenFile(const std::string& path) = 0;  // in the desktop's viewer
    virtual bool OpenUrl(const std::string& url) = 0;
    virtual void MessageBox(const std::string& title, const std::string& text) = 0;
    // The modal error window: caption, message and the report line below it
    // (empty when the message stands alone). Returns when it has been closed.
    virtual void ErrorWindow(const std::string& caption, const std::string& message,
                             const std::string& line) = 0;
    // Shows the error window and returns without waiting for it; closed runs
    // once the window has been closed. A desktop whose window is closed by
    // the time ErrorWindow returns has closed run before this returns.
    virtual void OpenErrorWindow(const std::string& caption, const std::string& message,
                                 const std::string& line, std::function<void()> closed)
    {
        ErrorWindow(caption, message, line);
        if (closed) closed();
    }
    // The error in the open window has been reported again: repeats times
    // since the window opened.
    virtual void ErrorWindowRepeated(int repeats) { (void)repeats; }
    // A modal message box with an OK button and no icon whose text is shown
    // as plain text, whatever it holds (text from the host). Returns without
    // waiting; closed runs once the box has been closed.
    virtual void OpenPlainMessage(const std::string& title, const std::string& text,
                                  std::function<void()> closed)
    {
        MessageBox(title, text);
        if (closed) closed();
    }
    // A modal question with the buttons Yes and No. Returns without
    // waiting; answered runs once the box has been closed, with true only
    // for Yes. A desktop that cannot ask shows the text and answers No.
    virtual void OpenQuestion(const std::string& title, const std::string& text,
                              std::function<void(bool yes)> answered)
    {
        MessageBox(title, text);
        if (answered) answered(false);
    }
    // A message about the form the forms window shows, opened over that
    // window as OpenPlainMessage opens a box: it has no meaning once the
    // window has closed, and goes with it (FormsWindowClosed), closed
    // running as after its OK.
    virtual void OpenFormMessage(const std::string& title, const std::string& text,
                                 std::function<void()> closed)
    {
        OpenPlainMessage(title, text, std::move(closed));
    }
    // The forms window has closed and the terminal window shows in its
    // place: the form's messages go; every other box open over the forms
    // window stays up, over the terminal window.
    virtual void FormsWindowClosed() {}
    // A modal box opened without waiting over one of the windows (a
    // message, a question) is up, still to be answered. The error window is
    // not one: it stands in front of whichever window shows.
    virtual bool BoxUp() const { return false; }
};

class RecordingDesktop : public DesktopPort {
public:
    void Beep() override { ++beepCount; }
    bool OpenFile(const std::string& path) override
    {
        openedFiles.push_back(path);
        return openResult;
    }
    bool OpenUrl(const std::string& url) override
    {
        openedUrls.push_back(url);
        return openResult;
    }
    void MessageBox(const std::string& title, const std::string& text) override
    {
        messages.push_back(title + ": " + text);
    }
    void ErrorWindow(const std::string& caption, const std::string& message,
                     const std::string& line) override
    {
        errorWindows.push_back({caption, message, line});
    }
    // With holdErrorWindows set a window stays up until CloseErrorWindow, as
    // one the user has not closed yet; otherwise it is closed at once.
    void OpenErrorWindow(const std::string& caption, const std::string& message,
                         const std::string& line, std::function<void()> closed) override
    {
        if (!holdErrorWindows) {
            DesktopPort::OpenErrorWindow(caption, message, line, std::move(closed));
            return;
        }
        ErrorWindow(caption, message, line);
        errorWindowClosed_ = std::move(closed);
    }
    void ErrorWindowRepeated(int repeats) override
    {
        if (!errorWindows.empty()) errorWindows.back().repeats = repeats;
    }
    // With holdPlainMessages set a box stays up until ClosePlainMessage.
    void OpenPlainMessage(const std::string& title, const std::string& text,
                          std::function<void()> closed) override
    {
        plainMessages.push_back(title + ": " + text);
        if (!holdPlainMessages) {
            if (closed) closed();
            return;
        }
        plainMessageClosed_ = std::move(closed);
        plainMessageUp_ = true;
        heldFormMessage_ = false;
    }
    // Noted, and answered at once with questionAnswer; with holdQuestions
    // set it stays open (events run meanwhile) until AnswerQuestion.
    void OpenQuestion(const std::string& title, const std::string& text,
                      std::function<void(bool yes)> answered) override
    {
        questions.push_back(title + ": " + text);
        if (holdQuestions) {
            questionAnswered_ = std::move(answered);
            return;
        }
        if (answered) answered(questionAnswer);
    }
    bool QuestionUp() const { return static_cast<bool>(questionAnswered_); }
    // The user answers the question that is up (nothing when none is).
    void AnswerQuestion(bool yes)
    {
        auto answered = std::move(questionAnswered_);
        questionAnswered_ = nullptr;
        if (answered) answered(yes);
    }
    // Held as a plain message is (ClosePlainMessage closes it too); the
    // forms window's close closes it as well.
    void OpenFormMessage(const std::string& title, const std::string& text,
                         std::function<void()> closed) override
    {
        OpenPlainMessage(title, text, std::move(closed));
        heldFormMessage_ = plainMessageUp_;
    }
    void FormsWindowClosed() override
    {
        ++formsWindowCloses;
        if (FormMessageUp()) ClosePlainMessage();
    }
    bool BoxUp() const override { return plainMessageUp_ || QuestionUp(); }
    bool FormMessageUp() const { return plainMessageUp_ && heldFormMessage_; }
    bool PlainMessageUp() const { return plainMessageUp_; }
    void ClosePlainMessage()
    {
        auto closed = std::move(plainMessageClosed_);
        plainMessageClosed_ = nullptr;
        plainMessageUp_ = false;
        if (closed) closed();
    }
    bool ErrorWindowUp() const { return static_cast<bool>(errorWindowClosed_); }
    // The user closes the window that is up (nothing when none is).
    void CloseErrorWindow()
    {
        auto closed = std::move(errorWindowClosed_);
        errorWindowClosed_ = nullptr;
        if (closed) closed();
    }

    bool openResult = true;  // what the viewer and the browser answer
    int beepCount = 0;
    std::vector<std::string> openedFiles;
    std::vector<std::string> openedUrls;
    std::vector<std::string> messages;
    struct ErrorWindowRecord {
        std::string caption, message, line;
        int repeats = 0;  // further reports while it was up
    };
    std::vector<ErrorWindowRecord> errorWindows;
    bool holdErrorWindows = false;
    std::vector<std::string> plainMessages;
    bool holdPlainMessages = false;
    std::vector<std::string> questions;
    bool questionAnswer = false;
    bool holdQuestions = false;
    int formsWindowCloses = 0;

private:
    bool heldFormMessage_ = false;  // the box held up is a form's message
    std::function<void()> errorWindowClosed_;
    std::function<void()> plainMessageClosed_;
    bool plainMessageUp_ = false;  // held up (one that asks to hear of its close or not)
    std::function<void(bool yes)> questionAnswered_;
};

class Platform {
    // Declared first: the references below name its members.
    RecordingDesktop headless_;

public:
    Platform();

    // Seconds on a monotonic clock (never jumps, never wraps at midnight).
    double MonotonicSeconds() const;
    // Replaces the clock (tests step it by hand); an empty function gives
    // the steady clock back.
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }

    // ---- Letting events run ------------------------------------------------
    // The program's own work lets pending events run only through
    // LetEventsRun and WaitWithEvents, and only where the terminal's rules
    // call for it (a script's waits, the pause, a download's progress, a
    // print job between its pages); a modal window's own loop runs through
    // RunModal (the windows' dialogs and boxes through platform/gui/
    // ModalLoop). Whatever runs meanwhile may read the host's next form,
    // close a window or take a click: a caller that holds a form object, an
    // index or a widget across such a step looks it up again afterwards, or
    // stops.
    //
    // Lets pending events run once (nothing without an application object).
    void LetEventsRun();
    // How many let-events-run steps and modal loops are on the stack now;
    // 0 while the event loop delivers on its own.
    int EventsDepth() const { return eventsDepth_; }
    // While one of these lives (drawing, a caller holding parts of a form),
    // a step that would let events run does not: it is reported as a fault
    // and returns at once (a timed wait takes no time).
    class NoEvents : CountedScope {
    public:
        explicit NoEvents(Platform& platform) : CountedScope(platform.noEvents_) {}
    };
    bool EventsBarred() const { return noEvents_ > 0; }
    // How many modal windows (RunModal's loops: a dialog, a message box, the
    // error window) are open now.
    int ModalDepth() const { return modalDepth_; }
    // Runs loop, a nested event loop of a modal window (a message box, a
    // dialog's exec, the error window), counted in EventsDepth while it
    // runs, and returns true. Where events may not run it does not run
    // loop: it reports a fault and returns false, and the caller takes the
    // window as cancelled. what names the window in the report.
    bool RunModal(const std::string& what, const std::function<void()>& loop);

    // ---- Faults --------------------------------------------------------------
    // A state the program must never reach (events let run while drawing, a
    // link with data waiting that nobody reads). The program goes on: the
    // fault goes to the process's fault sink, which the program points at
    // its trace and the test builds at a failing test.
    using FaultSink = std::function<void(const std::string& what)>;
    static void SetFaultSink(FaultSink sink);
    static void ReportFault(const std::string& what);

    // The desktop (the recording twin until one is installed).
    DesktopPort& Desktop() { return *desktop_; }
    void SetDesktop(DesktopPort* desktop) { desktop_ = desktop ? desktop : &headless_; }
    void beep() { desktop_->Beep(); }
    bool openFile(const std::string& path) { return desktop_->OpenFile(path); }
    bool openUrl(const std::string& url) { return desktop_->OpenUrl(url); }
    // The desktop's modal windows, run as RunModal runs them: where events
    // may not run they do not open.
    void messageBox(const std::string& title, const std::string& text)
    {
        RunModal("the message box \"" + title + "\"", [&] { desktop_->MessageBox(title, text); });
    }
    void errorWindow(const std::string& caption, const std::string& message, const std::string& line)
    {
        RunModal("the error window", [&] { desktop_->ErrorWindow(caption, message, line); });
    }
    void openErrorWindow(const std::string& caption, const std::string& message, const std::string& line,
                         std::function<void()> closed)
    {
        desktop_->OpenErrorWindow(caption, message, line, std::move(closed));
    }
    void errorWindowRepeated(int repeats) { desktop_->ErrorWindowRepeated(repeats); }

    // A message's lines as the desktop's widgets break them: CR LF and a lone
    // CR (how the program's messages separate their lines) become LF.
    static std::string DisplayLines(const std::string& text);

    // Waits the given seconds while pending events run (a local event loop
    // ended by a timer; with 0 or less, events run once). A re-entry point,
    // counted as LetEventsRun is.
    void WaitWithEvents(double seconds);
    // Replaces the timed wait above (the fuzz target lets the events run
    // once and moves its own clock on instead); an empty function gives the
    // local event loop back.
    void SetWait(std::function<void(double seconds)> wait) { wait_ = std::move(wait); }

    // What the recording twin noted. The references below are shorthands the
    // tests read and clear its records through; the program never does.
    RecordingDesktop& Headless() { return headless_; }
    int& beepCount = headless_.beepCount;
    std::vector<std::string>& openedFiles = headless_.openedFiles;
    std::vector<std::string>& openedUrls = headless_.openedUrls;
    std::vector<std::string>& messages = headless_.messages;
    using ErrorWindowRecord = RecordingDesktop::ErrorWindowRecord;
    std::vector<ErrorWindowRecord>& errorWindows = headless_.errorWindows;

private:
    DesktopPort* desktop_ = &headless_;
    std::function<double()> clock_;
    std::function<void(double seconds)> wait_;
    int eventsDepth_ = 0;
    int modalDepth_ = 0;
    int noEvents_ = 0;
    // A step that may let events run: false (and reported) while barred.
    bool EnterEvents(const std::string& what);
};

} // namespace mv
