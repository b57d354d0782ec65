// Numbered files, temporary files and the small file utilities.
#include "shell/ProgramFiles.h"

#include "shell/ErrorReports.h"

#include "forms/CacheName.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv {

ProgramFiles::ProgramFiles(Platform& platform, const std::string& folder)
    : programFolder_(folder.empty() ? DefaultProgramFolder() : folder), platform_(platform)
{
    while (programFolder_.size() > 1 && programFolder_.back() == '/')
        programFolder_.pop_back();
}

ProgramFiles::~ProgramFiles()
{
    if (runLockFd_ >= 0) ::close(runLockFd_);
}

void ProgramFiles::ReportError(const std::string& ProcName, int ErrNumber, const std::string& Detail)
{
    errors_->ReportError(ProcName, ErrNumber, Detail);
}

std::string ProgramFiles::DefaultProgramFolder()
{
    if (const char* home = std::getenv("MORVEX_HOME"); home && *home)
        return home;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::string(data) + "/morvex";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/morvex";
}

namespace {

// The files of temp/ that a run writes under fixed names.
constexpr const char* kRunFileNames[] = {
    "mvlog.txt",   "mvdebug.txt", "mvrec.txt",    "mvprnt.txt",  "mvesc.txt",
    "TxtBufs.txt", "pxdebug.txt", "response.txt", "mvscript.txt", "PrintList.txt",
};

} // namespace

std::string ProgramFiles::RunFileName(const std::string& name, const std::string& tag)
{
    const auto dot = name.rfind('.');
    return name.substr(0, dot) + "-" + tag + name.substr(dot);
}

std::string ProgramFiles::ProgramPath(const std::string& relative) const
{
    if (!runTag_.empty() && relative.compare(0, 5, "temp/") == 0) {
        const std::string name = relative.substr(5);
        for (const char* own : kRunFileNames)
            if (name == own) return programFolder_ + "/temp/" + RunFileName(name, runTag_);
    }
    return programFolder_ + "/" + relative;
}

void ProgramFiles::MakeProgramFolders()
{
    // The program folder itself may be missing on a first start (a fresh
    // per-user data folder): make it and its parents first.
    std::string partial;
    for (size_t i = 0; i <= programFolder_.size(); ++i) {
        if (i == programFolder_.size() || (programFolder_[i] == '/' && i > 0)) {
            partial = programFolder_.substr(0, i);
            ::mkdir(partial.c_str(), 0700);
        }
    }
    for (const char* sub : {"fonts", "temp", "config", "cache"})
        ::mkdir(ProgramPath(sub).c_str(), 0700);
}


int ProgramFiles::OpenFileNumber(int FileNumber, const std::string& Path, FileMode Mode,
                          unsigned Permissions)
{
    if (FileNumber < 1 || FileNumber > 255)
        return 52;
    if (files_.count(FileNumber))
        return 55;
    if (Path.empty())
        return 75;
    int flags = O_CLOEXEC;
    const char* fmode = "rb";
    switch (Mode) {
    case FileMode::Input:
        flags |= O_RDONLY;
        break;
    case FileMode::Output:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        fmode = "wb";
        break;
    case FileMode::Append:
        flags |= O_WRONLY | O_CREAT | O_APPEND;
        fmode = "ab";
        break;
    case FileMode::OutputNew:
        flags |= O_WRONLY | O_CREAT | O_EXCL;
        fmode = "wb";
        break;
    }
    // Opening never waits (a FIFO without a peer); the file then works in
    // blocking mode. A file to read must be a regular file.
    int fd = ::open(Path.c_str(), flags | O_NONBLOCK, Permissions);
    if (fd < 0)
        return ErrorReports::ErrorNumberFromErrno(errno, Path);
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
        (Mode == FileMode::Input && !S_ISREG(st.st_mode))) {
        ::close(fd);
        return 75;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* fp = ::fdopen(fd, fmode);
    if (!fp) {
        int err = errno;
        ::close(fd);
        return ErrorReports::ErrorNumberFromErrno(err, Path);
    }
    files_[FileNumber] = OpenFile{fp, Path, Mode, false};
    badNumberReported_.erase(FileNumber);
    return 0;
}

int ProgramFiles::CloseFileNumber(int FileNumber)
{
    auto it = files_.find(FileNumber);
    if (it == files_.end())
        return 0;  // closing a file that is not open does nothing
    int result = std::fclose(it->second.fp) == 0 ? 0 : ErrorReports::ErrorNumberFromErrno(errno, it->second.path);
    files_.erase(it);
    return result;
}

void ProgramFiles::CloseAllFiles()
{
    while (!files_.empty())
        CloseFileNumber(files_.begin()->first);
}

bool ProgramFiles::FileNumberOpen(int FileNumber) const
{
    return files_.count(FileNumber) != 0;
}

std::string ProgramFiles::FileNumberPath(int FileNumber) const
{
    auto it = files_.find(FileNumber);
    return it == files_.end() ? std::string() : it->second.path;
}

int ProgramFiles::FreeFile() const
{
    for (int n = 1; n <= 255; ++n)
        if (!files_.count(n))
            return n;
    return 0;
}

int ProgramFiles::LineInput(int FileNumber, std::string& Line)
{
    auto it = files_.find(FileNumber);
    if (it == files_.end())
        return 52;
    if (it->second.mode != FileMode::Input)
        return 54;
    std::FILE* fp = it->second.fp;
    Line.clear();
    int c = std::getc(fp);
    if (c == EOF)
        return std::ferror(fp) ? 57 : 62;
    while (c != EOF && c != '\r') {
        // A line longer than any the program writes is not one of its files.
        if (Line.size() >= MaxLineLength)
            return 59;
        Line.push_back(static_cast<char>(c));
        c = std::getc(fp);
    }
    if (c == '\r') {
        int next = std::getc(fp);
        if (next != '\n' && next != EOF)
            std::ungetc(next, fp);
    }
    return std::ferror(fp) ? 57 : 0;
}

bool ProgramFiles::EndOfFile(int FileNumber)
{
    auto it = files_.find(FileNumber);
    if (it == files_.end() || it->second.mode != FileMode::Input)
        return true;
    int c = std::getc(it->second.fp);
    if (c == EOF)
        return true;
    std::ungetc(c, it->second.fp);
    return false;
}

int ProgramFiles::WriteFileText(int FileNumber, const std::string& Text)
{
    auto it = files_.find(FileNumber);
    if (it == files_.end())
        return 52;
    if (it->second.mode == FileMode::Input)
        return 54;
    std::FILE* fp = it->second.fp;
    // Where the file ended before this write (every write is flushed, so
    // nothing waits in the stream's buffer): a write that goes in only in
    // part is taken back, and the file keeps the whole lines it had.
    const int fd = ::fileno(fp);
    struct stat st{};
    off_t before = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        before = it->second.mode == FileMode::Append ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
    errno = 0;
    if (std::fwrite(Text.data(), 1, Text.size(), fp) != Text.size() || std::fflush(fp) != 0) {
        const int err = errno ? errno : EIO;
        std::clearerr(fp);
        if (before >= 0 && ::ftruncate(fd, before) == 0)
            ::fseeko(fp, before, SEEK_SET);
        errno = err;
        return ErrorReports::ErrorNumberFromErrno(err, it->second.path);
    }
    return 0;
}

int ProgramFiles::MVFileWrite(const std::string& Text, int FileNumber)
{
    int err = WriteFileText(FileNumber, Text + "\r\n");
    if (err == 0)
        return 0;
    // One report per file: a log that keeps failing must not bury the user
    // in error windows, but the failure is never passed off as success.
    bool report = false;
    if (auto it = files_.find(FileNumber); it != files_.end()) {
        report = !it->second.writeErrorReported;
        it->second.writeErrorReported = true;
    } else {
        report = badNumberReported_.insert(FileNumber).second;
    }
    if (report) {
        errors_->NoteLastError(err == 52 ? "Bad file number." : ErrorReports::ErrnoDescription(errno), "MVFileWrite");
        // The file by its path; a number that is not open, as a number prints.
        auto open = files_.find(FileNumber);
        ReportError("MVFileWrite", err, open != files_.end() ? open->second.path : " " + std::to_string(FileNumber));
    }
    return err;
}

int ProgramFiles::FileOpenError(const std::string& Path) const
{
    if (Path.empty())
        return 75;
    int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return ErrorReports::ErrorNumberFromErrno(errno, Path);
    // Only a regular file counts: a folder, device, FIFO or socket is 75.
    struct stat st{};
    int result = (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ? 0 : 75;
    ::close(fd);
    return result;
}

int ProgramFiles::MakeTempFileName(const std::string& Prefix, std::string& FileName)
{
    std::string p = Prefix;
    int k = 5;
    if (p.empty()) {
        p = "mvt";
    } else {
        p = p.substr(0, 3);
        k = 8 - static_cast<int>(p.size());
    }
    // The numbers 18 to 255 are handed out in turn; once all have been, a
    // number comes free again when every file named under it is gone and it
    // is not open, so the limit counts the files that exist.
    int number = lastTempFileNumber_ + 1;
    if (lastTempFileNumber_ >= 255) {
        std::set<int> taken;
        for (size_t i = 0; i < tempFileNames_.size() && i < tempFileNumbers_.size(); ++i)
            if (::access(tempFileNames_[i].c_str(), F_OK) == 0)
                taken.insert(tempFileNumbers_[i]);
        number = 0;
        for (int n = 18; n <= 255 && number == 0; ++n)
            if (!taken.count(n) && !files_.count(n))
                number = n;
        if (number == 0) {
            FileName.clear();
            return 0;
        }
    }
    const double scale = std::pow(10.0, k);
    const long long modulus = static_cast<long long>(scale);
    double r = std::generate_canonical<double, 32>(tempNameRandom_);
    long long n = static_cast<long long>(std::nearbyint(r * scale));
    auto digits = [&](long long v) {
        std::string d = std::to_string(v % modulus);
        return std::string(k - d.size(), '0') + d;
    };
    const double start = platform_.MonotonicSeconds();
    for (;;) {
        std::string candidate = ProgramPath("temp/" + p + digits(n) + ".tmp");
        // Create the name exclusively: the name is ours once this succeeds,
        // with no gap in which another process could take it.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            FileName = candidate;
            break;
        }
        if (errno != EEXIST || platform_.MonotonicSeconds() - start > 10.0) {
            FileName.clear();
            return 0;
        }
        ++n;
    }
    if (tempFileCount_ % 10 == 0)
        tempFileNames_.reserve(tempFileCount_ + 10);
    ++tempFileCount_;
    tempFileNames_.push_back(FileName);
    tempFileNumbers_.push_back(number);
    lastTempFileNumber_ = std::max(lastTempFileNumber_, number);
    return number;
}

namespace {

bool AllDigits(std::string_view s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// What mkstemp puts in place of its XXXXXX: six letters and digits.
bool UniqueTail(std::string_view s)
{
    if (s.size() != 6) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// Takes the lock shared; a start that has it to itself for its cleaning
// holds it only for a moment.
void HoldShared(int fd)
{
    for (int tries = 0; tries < 200; ++tries) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) return;
        if (errno != EWOULDBLOCK && errno != EINTR) return;
        ::usleep(10000);
    }
}

} // namespace

bool ProgramFiles::StaleFileName(const std::string& folder, const std::string& name)
{
    const std::string_view n = name;
    if (folder == "temp") {
        static constexpr const char* kFixed[] = {
            "mvdebug.txt",   // the communications trace
            "response.txt",  // the in-terminal forms' reply file
            "mvscript.txt",  // a command-line script's work copy
        };
        // The record captures and the log's spool stay: a normal end keeps
        // them too, and they are all there is of a record or log whose
        // run was cut short.
        for (const char* fixed : kFixed)
            if (n == fixed) return true;
        // MakeTempFileName's names: a prefix the program uses (the forms
        // download's copy, a held print job or dump, the default), digits to
        // eight characters, ".tmp".
        for (std::string_view prefix : {"px", "PRT", "mvt"})
            if (n.size() == 12 && n.substr(0, prefix.size()) == prefix && n.substr(8) == ".tmp" &&
                AllDigits(n.substr(prefix.size(), 8 - prefix.size())))
                return true;
        // The files of a run that shared the folder with another, under the
        // names of its own (RunFileName): that run is gone.
        for (std::string_view own : kRunFileNames) {
            const std::size_t dot = own.rfind('.');
            const std::string_view stem = own.substr(0, dot), ending = own.substr(dot);
            if (n.size() > own.size() + 1 && n.substr(0, stem.size()) == stem && n[stem.size()] == '-' &&
                n.substr(n.size() - ending.size()) == ending &&
                AllDigits(n.substr(stem.size() + 1, n.size() - own.size() - 1)))
                return true;
        }
        return false;
    }
    if (folder == "config") {
        // A settings file's replacement while it is written (".default.mvd.new"
        // in earlier versions, ".default.mvd.new.XXXXXX" now), of the program's
        // settings and pointer files.
        if (n.size() < 2 || n[0] != '.') return false;
        std::string_view rest = n.substr(1);
        if (const std::size_t at = rest.rfind(".new."); at != std::string_view::npos && UniqueTail(rest.substr(at + 5)))
            rest = rest.substr(0, at + 4);
        if (rest.size() < 4 || rest.substr(rest.size() - 4) != ".new") return false;
        rest.remove_suffix(4);
        return rest.size() > 4 && (rest.substr(rest.size() - 4) == ".mvd" || rest.substr(rest.size() - 4) == ".mvx");
    }
    if (folder == "cache") {
        // A resource still coming, and the form file's replacement while it
        // is written.
        for (std::string_view prefix : {std::string_view(".resource-"), std::string_view(forms::kFormTempPrefix)})
            if (n.size() == prefix.size() + 6 && n.substr(0, prefix.size()) == prefix &&
                UniqueTail(n.substr(prefix.size())))
                return true;
    }
    return false;
}

bool ProgramFiles::RemoveStaleFiles()
{
    if (runLockFd_ < 0) {
        runLockFd_ = ::open(programFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (runLockFd_ < 0) return false;
    }
    const bool alone = ::flock(runLockFd_, LOCK_EX | LOCK_NB) == 0;
    // Another run holds the folder: this run's files of temp/ take names of
    // their own, so that neither run writes or removes the other's.
    if (!alone && errno == EWOULDBLOCK) runTag_ = std::to_string(::getpid());
    if (alone) {
        for (const char* folder : {"temp", "cache", "config"}) {
            DIR* dir = ::opendir(ProgramPath(folder).c_str());
            if (!dir) continue;
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                // A folder of such a name is not removed (unlinkat refuses it).
                if (StaleFileName(folder, name)) ::unlinkat(::dirfd(dir), name.c_str(), 0);
            }
            ::closedir(dir);
        }
    }
    HoldShared(runLockFd_);
    return alone;
}

void ProgramFiles::DeleteTempFiles()
{
    for (int i = 0; i < tempFileCount_ && i < static_cast<int>(tempFileNames_.size()); ++i)
        if (FileOpenError(tempFileNames_[i]) == 0)
            ::unlink(tempFileNames_[i].c_str());
}

namespace {

// The text before the first Delim (all of it when there is none), taken off
// Text. Only one character goes with the delimiter, and the token keeps it when
// keepDelimiter is set.
std::string TakeTokenFrom(std::string& Text, const std::string& Delim, bool keepDelimiter)
{
    if (Text.empty())
        return {};
    size_t p = Delim.empty() ? std::string::npos : Text.find(Delim);
    std::string result;
    if (p == std::string::npos) {
        result = Text;
        Text.clear();
    } else {
        result = Text.substr(0, keepDelimiter ? p + 1 : p);
        Text.erase(0, p + 1);
    }
    return result;
}

} // namespace

std::string ProgramFiles::TakeToken(std::string& Text, const std::string& Delim)
{
    return TakeTokenFrom(Text, Delim, false);
}

std::string ProgramFiles::TakeTokenWithDelimiter(std::string& Text, const std::string& Delim)
{
    return TakeTokenFrom(Text, Delim, true);
}

void ProgramFiles::MVPause(double Seconds)
{
    platform_.WaitWithEvents(Seconds);
}

} // namespace mv
