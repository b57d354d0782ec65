/*
 * Opens the form cache file under one shared file number for a script run, and rebuilds that file
 * from the received copy. Reading goes through FormTxtLines, whose Open, ReadLine and Close belong
 * in that order because they all act on that number. PlexaResize waits until the number is free,
 * filters the copy with CopyLineWord and OneTimeCommand, and swaps the result in by a rename.
 */
#include "forms/FormCacheFile.h"

#include "forms/CacheName.h"
#include "platform/Platform.h"
#include "shell/Shell.h"
#include "host/FormCapture.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv::forms {

namespace {

bool OpenFormTxt(Shell& shell, FileMode mode)
{
    const std::string path = FormTxtPath(shell.Files());
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Only error 55 is worth another attempt. Three busy attempts cost two pauses, about 0.2
        // second, and end in false without a report.
        const int err = shell.Files().OpenFileNumber(kFormFileNumber, path, mode, 0600);
        if (err == 0) return true;
        if (err != 55) {
            shell.Errors().ReportError("OpenFormTxtToWrite", err, path);
            return false;
        }
        if (attempt < 3) shell.Files().MVPause(0.1);
    }
    return false;
}

bool ReadWhole(const std::string& path, std::string& out)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char block[1 << 16];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) out.append(block, n);
    // fread gives 0 both at the end and on an error, so the stream is asked which it was before it
    // is closed.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

std::string FormTxtPath(const ProgramFiles& shell)
{
    return shell.ProgramPath("cache/form.txt");
}

bool OpenFormTxtToRead(Shell& shell)
{
    return OpenFormTxt(shell, FileMode::Input);
}

bool OpenFormTxtToWrite(Shell& shell)
{
    return OpenFormTxt(shell, FileMode::Output);
}

bool FormTxtLines::Open()
{
    if (shell_.Files().FileOpenError(FormTxtPath(shell_.Files())) != 0) return false;
    // Frees the number first; still open from an earlier use, it would make the open below spend
    // its attempts on error 55.
    shell_.Files().CloseFileNumber(kFormFileNumber);
    return OpenFormTxtToRead(shell_);
}

bool FormTxtLines::ReadLine(std::string& line)
{
    const int err = shell_.Files().LineInput(kFormFileNumber, line);
    return err == 0 || err == 59;
}

void FormTxtLines::Close()
{
    shell_.Files().CloseFileNumber(kFormFileNumber);
}

std::string CopyLineWord(const std::string& line)
{
    const auto slash = line.find('/');
    if (slash == std::string::npos) return {};
    const auto blank = line.find(' ', slash + 1);
    // For "/play a.wav" the slash is at 0 and the blank at 5, so 4 characters are taken and the
    // result is "PLAY".
    std::string word = line.substr(slash + 1, blank == std::string::npos ? std::string::npos : blank - slash - 1);
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return word;
}

bool OneTimeCommand(const std::string& word)
{
    for (const char* w : {"PLAY", "PURGE", "RESOURCES", "RESOURCESERVER", "SETMARK", "WAITUNTIL"})
        if (word == w) return true;
    return false;
}

bool PlexaResize(ProgramFiles& shell, FormCapture& capture, Platform& platform)
{
    // Its wait lets window events run: a rewrite asked for meanwhile is the
    // same rewrite.
    static bool running = false;
    if (running) return false;
    // Declared after the test above, so a refused nested call does not clear the flag of the call
    // still running.
    struct Guard {
        ~Guard() { running = false; }
    } guard;
    running = true;
    const std::string& copyPath = capture.PXTempFileName();
    if (copyPath.empty() || shell.FileOpenError(copyPath) != 0) return false;

    // form.txt may be open as file 5 (a download or a run): wait a little.
    const double began = platform.MonotonicSeconds();
    while (shell.FileNumberOpen(kFormFileNumber)) {
        if (platform.MonotonicSeconds() - began >= 0.5) return false;
        shell.MVPause(0.1);
    }
    capture.CloseCopy();

    std::string copy;
    if (!ReadWhole(copyPath, copy)) return false;
    std::string text;
    TextScriptLines lines(copy);
    std::string line;
    while (lines.ReadLine(line)) {
        if (OneTimeCommand(CopyLineWord(line))) continue;
        text += line;
        text += "\r\n";
    }

    const std::string formPath = FormTxtPath(shell);
    // mkostemp writes the real name over the X's, so tmp is what rename and unlink use later.
    std::string tmp = shell.ProgramPath(std::string("cache/") + kFormTempPrefix + "XXXXXX");
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);  // owner-only
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < text.size();) {
        // write may take only part of the text; done moves on by what was taken.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // close stands first so that the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), formPath.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace mv::forms
