// A modal window's own event loop is a step that lets events run: it is
// counted in EventsDepth while it runs, and where events may not run it does
// not open, is reported, and its opener takes it as cancelled.
#include "support/TestApp.h"

#include "comm/SshUi.h"
#include "comm/gui/SetTerminal.h"
#include "comm/gui/SshLogin.h"
#include "keyboard/gui/FuncKeyDefn.h"
#include "output/FileList.h"
#include "output/gui/OutputWindows.h"
#include "platform/Platform.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/PlatformGui.h"
#include "settings/gui/TermSetupForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Closes every modal window that comes up and notes its title: a window
// that opens where it must not is seen, and the test goes on.
struct ModalWatcher {
    ModalWatcher()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                shown.push_back(w->windowTitle().toStdString());
                w->close();
            }
        });
        timer.start();
    }
    QTimer timer;
    std::vector<std::string> shown;
};

} // namespace

TEST(ModalLoop, WhereEventsMayNotRunAModalWindowDoesNotOpenIsReportedAndReturnsAsCancelled)
{
    mvtest::TestApp app(60);
    mv::App& a = *app;
    mv::InstallDesktopPlatform(a);
    mv::InstallSshWindows(a);
    mv::OutputWindows windows(a);
    mv::Platform& platform = a.platform;
    a.fkeys.SetKeyPath(0);

    struct Case {
        const char* name;
        // Opens the window; true when its opener took it as done (OK, Yes, a
        // file chosen, a login given).
        std::function<bool()> open;
    } const cases[] = {
        {"a message box", [&] { platform.messageBox("Find String", "String not found."); return false; }},
        {"the error window", [&] { platform.errorWindow("Morvex Error", "File not found.", "[  53:   OpenFile ]"); return false; }},
        {"a dialog",
         [&] {
             QDialog dialog;
             dialog.setWindowTitle("A dialog");
             bool rejected = false;
             QObject::connect(&dialog, &QDialog::rejected, [&] { rejected = true; });
             const int result = mv::ExecModal(platform, dialog);
             EXPECT_TRUE(rejected) << "cancelled as Esc cancels it";
             return result != QDialog::Rejected;
         }},
        {"a question",
         [&] {
             return mv::AskModal(platform, QMessageBox::Question, nullptr, "Save Record File",
                                 "File exists. Replace current file?", QMessageBox::Yes | QMessageBox::No) ==
                    QMessageBox::Yes;
         }},
        {"the replace question", [&] { return windows.ConfirmReplace(app.home()); }},
        {"the file dialog",
         [&] {
             mv::FileList list;
             list.InitFileList(a.shell.Files().ProgramFolder(), 1, "Save Record File As");
             return windows.ShowFileList(list);
         }},
        {"the connection settings",
         [&] {
             mv::ConnectSettings_Click(a, nullptr, {});
             return !a.settings.DialogCancelled();
         }},
        {"the terminal preferences",
         [&] {
             mv::TermSetup_Click(a, nullptr);
             return !a.settings.DialogCancelled();
         }},
        {"the user-key definitions",
         [&] {
             mv::DefnFuncKeys_Click(a, nullptr);
             // OK (or the close box) selects the user keys.
             return a.fkeys.CurFuncPath() == mv::FunctionKeys::UserKeySet || !a.settings.DialogCancelled();
         }},
        {"the SSH login",
         [&] {
             std::string user, password;
             return a.comm.sshUi()->AskLogin({}, user, password);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalWatcher watcher;
        mvtest::ProgramFaults faults;
        bool done = true;
        {
            const mv::Platform::NoEvents barred(platform);
            done = c.open();
            EXPECT_EQ(platform.EventsDepth(), 0);
        }
        EXPECT_FALSE(done) << "a window that never opened was taken as done";
        EXPECT_TRUE(watcher.shown.empty()) << "it opened: " << watcher.shown.front();
        EXPECT_EQ(faults.reported.size(), 1u);
        for (const std::string& fault : faults.reported)
            EXPECT_NE(fault.find("while events may not run"), std::string::npos) << fault;
    }
    // Nothing asked was noted either.
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.errorWindows.empty());
}

TEST(ModalLoop, AModalWindowIsCountedWhileItsLoopRuns)
{
    mvtest::TestApp app(60);
    mv::App& a = *app;
    mv::InstallDesktopPlatform(a);
    mv::Platform& platform = a.platform;

    struct Case {
        const char* name;
        std::function<void()> open;  // returns once the window has been closed
    } const cases[] = {
        {"a dialog",
         [&] {
             QDialog dialog;
             EXPECT_EQ(mv::ExecModal(platform, dialog), QDialog::Accepted);
         }},
        {"a question",
         [&] {
             EXPECT_EQ(mv::AskModal(platform, QMessageBox::Question, nullptr, "Question", "text",
                                    QMessageBox::Yes | QMessageBox::No),
                       QMessageBox::Yes);
         }},
        {"a message box", [&] { platform.messageBox("Find String", "String not found."); }},
        {"the error window", [&] { platform.errorWindow("Morvex Error", "File not found.", "[  53:   OpenFile ]"); }},
        {"a dialog inside a wait with events",
         [&] {
             QTimer::singleShot(0, [&] {
                 QDialog dialog;
                 mv::ExecModal(platform, dialog);
             });
             platform.WaitWithEvents(0.2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int depthInside = -1;
        bool closed = false;
        // The window's own loop runs this, reads the count and closes the
        // window (a question is answered Yes).
        std::function<void()> closeOnce;
        closeOnce = [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) {
                QTimer::singleShot(0, closeOnce);  // not up yet (the wait comes first)
                return;
            }
            depthInside = platform.EventsDepth();
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->button(QMessageBox::Yes))
                box->button(QMessageBox::Yes)->click();
            else if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->accept();
            closed = true;
        };
        QTimer::singleShot(0, closeOnce);
        const bool nested = std::string(c.name).find("inside") != std::string::npos;
        c.open();
        EXPECT_TRUE(closed);
        EXPECT_EQ(depthInside, nested ? 2 : 1);
        EXPECT_EQ(platform.EventsDepth(), 0);
    }
}
