/*
 * Sets up the shell, joins it to the other subsystems, and carries out the Help menu's commands.
 * The constructor ties the program's files to the error reports and arms three one-shot timers
 * without starting them. Connect must run before a menu command or WorkUnderWay, since these
 * follow the pointers in links_ without a null check. The documentation address is settled at
 * construction and only read when the manual is opened.
 */
#include "shell/Shell.h"

#include "host/HostStream.h"
#include "platform/Platform.h"
#include "host/ControlChars.h"
#include "display/Rendering.h"
#include "edit/Edit.h"
#include "keyboard/Keyboard.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace mv {

// The gate's lambda reads platform_ and links_, which are initialised after Commands, so it may be
// run only once construction is over.
Shell::Shell(App& app, Platform& platform, const AppOptions& options)
    : HeadlessStartUpWindow(app), HeadlessWindow(app), Commands([this] { return WorkUnderWay(); }), app_(app),
      platform_(platform), files_(platform, options.programFolder), errors_(platform, files_),
      session_(platform)
{
    // errors_ is built on files_, so the way back can only be joined here, when both exist.
    files_.Connect(errors_);
    // No executable path is known yet, so only the configured folders are searched.
    SetDocumentationAddress(FindDocumentation(DocumentationCandidates({})));
    PictureInterval.setSingleShot(true);
    QObject::connect(&PictureInterval, &QTimer::timeout, [this] { PictureInterval_Timer(); });
    fileTypeTimer_.setSingleShot(true);
    fileTypeTimer_.setInterval(0);
    QObject::connect(&fileTypeTimer_, &QTimer::timeout, [this] { RegisterFileType(); });
    folderSharedTimer_.setSingleShot(true);
    folderSharedTimer_.setInterval(0);
    QObject::connect(&folderSharedTimer_, &QTimer::timeout, [this] { SayFolderShared(); });
}

// Files are closed before any are deleted. Without a completed ShutDown the temporary files stay.
Shell::~Shell()
{
    files_.CloseAllFiles();
    // What was made after the shutdown (by whatever ran on before the
    // program ended) goes as well.
    if (shutDownDone_)
        files_.DeleteTempFiles();
}

void Shell::Connect(const Links& links)
{
    links_ = links;
    // Both pointers are dereferenced here, so neither may be null.
    errors_.Connect(*links.trace, *links.formsLog);
}

bool Shell::WorkUnderWay() const
{
    // Both are only ever on the stack: the event loop delivering on its own
    // finds neither.
    return platform_.EventsDepth() > 0 || links_.hostState->PollRunning();
}


void Shell::AboutMorvex_Click()
{
    if (links_.keys->ExtendCharState() > 0)
        links_.keys->TurnOffExtendCharMode();
    // The window is modal: the two steps below run after it closes.
    Window().ShowAbout();
    links_.click->ClearIgnoreNextClick();
    links_.screen->RequestFullRepaint();
}

std::vector<std::string> Shell::DocumentationCandidates(const std::string& programExecutable)
{
    std::vector<std::string> candidates;
    if (!programExecutable.empty()) {
        // <prefix>/bin/morvex -> <prefix>/share/doc/morvex/README.md
        const auto slash = programExecutable.rfind('/');
        // "/opt/bin/morvex" gives "/opt/bin/../share/doc/morvex/README.md"; a bare "morvex" adds
        // nothing.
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
        // stat follows symbolic links, so a link to a regular file counts, while a folder is
        // passed over.
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            char resolved[PATH_MAX];
            // Resolves the ".." of a candidate; if that fails, the path is returned as given.
            return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
        }
    }
    return {};
}

void Shell::OnLineManual_Click()
{
    if (links_.keys->ExtendCharState() > 0)
        links_.keys->TurnOffExtendCharMode();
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
