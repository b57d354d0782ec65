#include "shell/Shell.h"

#include "host/HostStream.h"
#include "platform/Platform.h"
#include "shell/ControlChars.h"
#include "display/Rendering.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace mv {

Shell::Shell(App& app, Platform& platform, const AppOptions& options)
    : HeadlessStartUpWindow(app), HeadlessWindow(app), Commands([this] { return WorkUnderWay(); }), app_(app),
      platform_(platform)
{
    programFolder_ = options.programFolder.empty() ? DefaultProgramFolder()
                                                        : options.programFolder;
    while (programFolder_.size() > 1 && programFolder_.back() == '/')
        programFolder_.pop_back();
    documentationAddress_ = FindDocumentation(DocumentationCandidates({}));
    PictureInterval.setSingleShot(true);
    QObject::connect(&PictureInterval, &QTimer::timeout, [this] { PictureInterval_Timer(); });
    fileTypeTimer_.setSingleShot(true);
    fileTypeTimer_.setInterval(0);
    QObject::connect(&fileTypeTimer_, &QTimer::timeout, [this] { RegisterFileType(); });
}

Shell::~Shell()
{
    CloseAllFiles();
    // What was made after the shutdown (by whatever ran on before the
    // program ended) goes as well.
    if (shutDownDone_)
        DeleteTempFiles();
    if (runLockFd_ >= 0) ::close(runLockFd_);
}

void Shell::Connect(const Links& links)
{
    keys_ = links.keys;
    click_ = links.click;
    screen_ = links.screen;
    keyColours_ = links.keyColours;
    trace_ = links.trace;
    hostState_ = links.hostState;
    formsLog_ = links.formsLog;
}

bool Shell::WorkUnderWay() const
{
    // Both are only ever on the stack: the event loop delivering on its own
    // finds neither.
    return platform_.EventsDepth() > 0 || hostState_->PollRunning();
}

std::string Shell::DefaultProgramFolder()
{
    if (const char* home = std::getenv("MORVEX_HOME"); home && *home)
        return home;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::string(data) + "/morvex";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/morvex";
}

std::string Shell::ProgramPath(const std::string& relative) const
{
    return programFolder_ + "/" + relative;
}

void Shell::MakeProgramFolders()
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

void Shell::AboutMorvex_Click()
{
    if (keys_->ExtendCharState() > 0)
        keys_->TurnOffExtendCharMode();
    Window().ShowAbout();
    click_->ClearIgnoreNextClick();
    screen_->RequestFullRepaint();
}

std::vector<std::string> Shell::DocumentationCandidates(const std::string& programExecutable)
{
    std::vector<std::string> candidates;
    if (!programExecutable.empty()) {
        // <prefix>/bin/morvex -> <prefix>/share/doc/morvex/README.md
        const auto slash = programExecutable.rfind('/');
        if (slash != std::string::npos)
            candidates.push_back(programExecutable.substr(0, slash) + "/../share/doc/morvex/README.md");
    }
#ifdef MORVEX_INSTALL_DOCDIR
    candidates.push_back(MORVEX_INSTALL_DOCDIR "/README.md");
#endif
#ifdef MORVEX_BUILD_DIR
    candidates.push_back(MORVEX_BUILD_DIR "/doc/README.md");
#endif
    return candidates;
}

std::string Shell::FindDocumentation(const std::vector<std::string>& candidates)
{
    for (const std::string& path : candidates) {
        struct stat st{};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            char resolved[PATH_MAX];
            return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
        }
    }
    return {};
}

void Shell::OnLineManual_Click()
{
    if (keys_->ExtendCharState() > 0)
        keys_->TurnOffExtendCharMode();
    // Opened by the desktop's viewer, never through a shell; the result is
    // not looked at and nothing is reported.
    if (!documentationAddress_.empty())
        platform_.openFile(documentationAddress_);
}

void Shell::OnlineFAQ_Click()
{
    OnLineManual_Click();
}

} // namespace mv
