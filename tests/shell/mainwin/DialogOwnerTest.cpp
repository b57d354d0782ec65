// Every dialog and message box opens over its own window, the main window,
// whatever window is active when it is asked for: the active window may be
// a box on its way out (an error window the user has just closed), and a
// dialog resting on it would go with it or never be shown by the desktop.
#include "support/ShownTerminal.h"

#include "comm/SshUi.h"
#include "comm/gui/SshLogin.h"
#include "output/FileList.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/PrintScreen.h"
#include "platform/gui/PlatformGui.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

TEST(DialogOwner, EachDialogOpensOverItsOwnWindowNotOverTheActiveOne)
{
    mvtest::ShownTerminal w;
    ASSERT_TRUE(w.load && w.t && w.active);
    mv::App& app = *w.app;
    mv::InstallDesktopPlatform(app);
    mv::InstallSshWindows(app);
    mv::OutputWindows windows(app);
    app.output.SetWindows(&windows);  // the print dialog's Setup asks app.output
    mv::Platform& platform = app.platform;

    // Another box is the active window when the dialog is asked for.
    QMessageBox other(QMessageBox::NoIcon, "Other box", "on its way out");
    other.setModal(false);

    struct Case {
        const char* name;
        std::function<void()> open;
        // Set for a dialog opened from another: what the user does in the
        // first box (its owner is then the second's).
        std::function<void(QDialog*)> openSecond;
    } const cases[] = {
        {"File > Print...", [&] { windows.ShowPrintDialog(); }, {}},
        {"File > Printer Setup...", [&] { windows.ShowPrinterSetup(); }, {}},
        {"the print dialog's Setup: over the print dialog", [&] { windows.ShowPrintDialog(); },
         [](QDialog* box) {
             if (auto* print = qobject_cast<mv::PrintScreen*>(box))
                 QMetaObject::invokeMethod(print->Setup, &QPushButton::click, Qt::QueuedConnection);
         }},
        {"the file dialog",
         [&] {
             mv::FileList list;
             list.InitFileList(app.shell.Files().ProgramFolder(), 1, "Save Record File As");
             windows.ShowFileList(list);
         },
         {}},
        {"the replace question", [&] { windows.ConfirmReplace(app.shell.Files().ProgramFolder()); }, {}},
        {"a message", [&] { platform.Desktop().MessageBox("Message", "text"); }, {}},
        {"a plain message", [&] { platform.Desktop().OpenPlainMessage("Message", "text", {}); }, {}},
        {"a question", [&] { platform.Desktop().OpenQuestion("Question", "text", {}); }, {}},
        {"the SSH login",
         [&] {
             std::string user, password;
             app.comm.sshUi()->AskLogin({}, user, password);
         },
         {}},
        {"the SSH host key", [&] { app.comm.sshUi()->AskUnknownHostKey("127.0.0.1", 22, "ssh-ed25519", "SHA256:x"); },
         {}},
        {"an SSH prompt",
         [&] {
             std::string answer;
             app.comm.sshUi()->AskKeyboardPrompt({}, "", "Password:", false, answer);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        ASSERT_EQ(QApplication::activeWindow(), &other);

        // Each box that comes up: its owner is noted, then the user closes
        // it (the first of two opens the second instead, and closes after it).
        const size_t expectedBoxes = c.openSecond ? 2 : 1;
        std::vector<QDialog*> boxes;
        std::vector<QWidget*> owners;
        QTimer watcher;
        watcher.setInterval(10);
        int ticks = 0;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || box == &other) return;
            if (std::find(boxes.begin(), boxes.end(), box) != boxes.end()) {
                // A box that stays up when it should have gone: closed, so the test ends.
                if (++ticks == 500) {
                    ADD_FAILURE() << "a box stayed up";
                    box->reject();
                }
                return;
            }
            boxes.push_back(box);
            owners.push_back(box->parentWidget());
            if (boxes.size() < expectedBoxes) {
                c.openSecond(box);
                return;
            }
            box->reject();
            if (boxes.size() == 2) QTimer::singleShot(0, boxes[0], [first = boxes[0]] { first->reject(); });
        });
        watcher.start();
        c.open();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return boxes.size() == expectedBoxes && !QApplication::activeModalWidget(); }, 5000));
        watcher.stop();
        ASSERT_EQ(owners.size(), expectedBoxes);
        EXPECT_EQ(owners[0], w.t) << "over the main window";
        if (expectedBoxes == 2) {
            EXPECT_EQ(owners[1], boxes[0]) << "over the dialog it was opened from";
        }
        QApplication::processEvents();
    }
    other.hide();
    app.output.SetWindows(nullptr);
}
