#include "platform/Platform.h"

#include <QCoreApplication>
#include <chrono>

namespace mv {

Platform::Platform()
{
    beep = [this] { ++beepCount; };
    openFile = [this](const std::string& path) { openedFiles.push_back(path); return true; };
    openUrl = [this](const std::string& url) { openedUrls.push_back(url); return true; };
    messageBox = [this](const std::string& title, const std::string& text) {
        messages.push_back(title + ": " + text);
    };
}

double Platform::MonotonicSeconds() const
{
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

void Platform::ProcessEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace mv
