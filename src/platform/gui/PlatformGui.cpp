#include "platform/gui/PlatformGui.h"

#include "shell/App.h"
#include "shell/gui/DisplayErrorForm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace mv {

void InstallDesktopPlatform(App& app)
{
    Platform& p = app.platform;
    p.beep = [] { QApplication::beep(); };
    // Files and addresses go to the desktop's own handlers, never to a shell.
    p.openFile = [](const std::string& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(path.c_str())));
    };
    p.openUrl = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(QString::fromLocal8Bit(url.c_str()), QUrl::StrictMode));
    };
    p.messageBox = [](const std::string& title, const std::string& text) {
        // The program separates a message's lines with CR, which a label
        // would not break on.
        QMessageBox::information(QApplication::activeWindow(), QString::fromLocal8Bit(title.c_str()),
                                 QString::fromLocal8Bit(Platform::DisplayLines(text).c_str()));
    };
    p.errorWindow = [](const std::string& caption, const std::string& message, const std::string& line) {
        DisplayErrorForm form;
        form.Show(caption, message, line);
    };
}

} // namespace mv
