#pragma once
// A private Xvfb for a test: the server picks a free display and writes its
// number, which this reads. The server ends with the QProcess.

#include <QProcess>
#include <QString>

#include <string>

namespace mvtest {

// Starts xvfb (its path) on server with the given screen; the display's
// number without the colon, or empty when it did not start or gave none
// (why in *failure).
inline QString StartPrivateXServer(QProcess& server, const QString& xvfb, std::string* failure,
                                   const QString& screen = "1280x1024x24")
{
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
    if (!server.waitForStarted(10000)) {
        *failure = "Xvfb did not start";
        return {};
    }
    QString display;
    for (int k = 0; k < 100 && display.isEmpty(); ++k) {
        server.waitForReadyRead(100);
        display = QString::fromLatin1(server.readAllStandardOutput()).trimmed();
    }
    if (display.isEmpty()) *failure = "Xvfb gave no display number";
    return display;
}

} // namespace mvtest
