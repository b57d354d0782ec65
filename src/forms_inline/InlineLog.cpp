// The in-terminal forms log.

#include "forms_inline/InlineLog.h"

#include <QLocale>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv {

// Formats and writes a plain text log through a stdio handle that the object owns. OpenPXLogFile
// opens the file, sets the open flag and writes the heading through Write; ClosePXLogFile writes
// the closing lines and drops the handle. Write needs both the flag and the handle, so lines sent
// before a successful open or after the close vanish silently.
InlineLog::~InlineLog()
{
    if (file_) std::fclose(file_);
}

std::string InlineLog::StampLine(const QDateTime& now)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const std::string time = english.toString(now.time(), "hh:mm AP").toStdString();
    const std::string date = english.toString(now.date(), "MMM d yyyy").toStdString();
    const int blanks = 63 - static_cast<int>(time.size() + date.size());
    // With "09:05 AM" (8) and "Mar 7 2024" (10) this pads 45 blanks; longer texts get none.
    return time + std::string(static_cast<size_t>(std::max(0, blanks)), ' ') + date;
}

void InlineLog::OpenPXLogFile(const std::string& path, const QDateTime& now)
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // Created for its owner alone; an older file is narrowed to that too.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        file_ = ::fdopen(fd, "ab");
        // A failed fdopen leaves the descriptor with the caller, so it is closed here.
        if (!file_) ::close(fd);
    }
    formsLogOpen_ = file_ != nullptr;
    if (!formsLogOpen_) return;
    syntaxCheckNumber_ = 0;
    const std::string rule(63, '=');
    Write(StampLine(now));
    Write(rule);
    Write(std::string(23, ' ') + "Plexa Log File");
    Write(rule);
}

void InlineLog::ClosePXLogFile()
{
    // Must come before the flag is cleared, since Write skips lines once it is false.
    if (formsLogOpen_) {
        Write(" ");
        Write(std::string(63, '='));
    }
    formsLogOpen_ = false;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void InlineLog::Write(const std::string& line)
{
    if (!formsLogOpen_ || !file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fwrite("\r\n", 1, 2, file_);
    std::fflush(file_);
}

} // namespace mv
