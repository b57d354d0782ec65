// The main window's activation and the desktop's file type for scripts
// (*.mvt, application/x-morvex): a per-user desktop entry and a
// shared-mime-info package, written only when they differ from what is in
// place, then the desktop's databases brought up to date. The updaters run
// as programs with argument lists, never through a shell.
#include "shell/App.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace mv {

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes through a temporary file beside the target, renamed over it. The
// temporary file is made new (a link or file left at its name is removed
// first, never written through), with the mode a new file gets.
bool WriteReplacing(const std::string& path, const std::string& bytes)
{
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// Started on its own (nothing waits for it): its output goes nowhere, its
// error output to ours.
void RunUpdater(const char* program, const std::string& folder)
{
    const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(program));
    if (exe.isEmpty()) return;
    QProcess p;
    p.setProgram(exe);
    p.setArguments({QString::fromStdString(folder)});
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.startDetached();
}

} // namespace

void Shell::Form_Activate()
{
    ++activationCount_;
    App& a = app_;
    // Each step runs even when one before it failed. Activations come
    // often: each step is reported once while it keeps failing.
    const auto step = [this](const char* name, auto&& action) { errors_.RunStep(name, action); };
    // Step 1: the file type, once the event loop turns (see RegisterFileType).
    step("Form_Activate: file type", [&] {
        if (fileAssociationEnabled_ && !programExecutable_.empty()) fileTypeTimer_.start();
    });
    step("Form_Activate: splash", [&] {
        if (splashVisible_) ShowSplash(false);
    });
    step("Form_Activate: repaint", [&] {
        a.render.RequestFullRepaint();
    });
    step("Form_Activate: script keys", [&] {
        if (!scriptAutoConnect_) return;
        fontButtonEnabled_ = false;
        a.render.ClearFontButtonCaption();
        Window().MenusChanged();
        int disable = 2;
        a.fkeys.EnableFuncKey(0, 8, disable);
        if (a.fkeys.FuncKeysVisible() && a.fkeys.CurFuncPath() != 5)
            a.fkeys.ShowKeySet(5);
    });
    step("Form_Activate: to the front", [&] {
        a.render.View().BringToFront();
    });
    a.edit.ClearIgnoreNextClick();
}

void Shell::RegisterFileType()
{
    // Files that cannot be written are noted in the trace only.
    errors_.RunStep("RegisterFileType", [this] {
        if (fileAssociationEnabled_ && !programExecutable_.empty())
            RegisterFileAssociation(XdgDataHome(), programExecutable_);
    }, StepFailure::TraceOnly);
}

std::string Shell::XdgDataHome()
{
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') return x;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

std::string Shell::DesktopExecArgument(const std::string& path)
{
    if (path.empty()) return {};
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string arg;
    if (path.find_first_of(reserved) == std::string::npos) {
        arg = path;
    } else {
        arg = "\"";
        for (char c : path) {
            if (c == '\n' || c == '\r') return {};
            if (c == '"' || c == '`' || c == '$' || c == '\\') arg += '\\';
            arg += c;
        }
        arg += '"';
    }
    // Field codes: a literal percent sign is doubled.
    std::string withPercent;
    for (char c : arg) {
        withPercent += c;
        if (c == '%') withPercent += '%';
    }
    // The key's value is a string: its own escape for the backslash.
    std::string value;
    for (char c : withPercent) {
        if (c == '\\') value += "\\\\";
        else value += c;
    }
    return value;
}

std::string Shell::DesktopEntryText(const std::string& programPath)
{
    const std::string exec = DesktopExecArgument(programPath);
    if (exec.empty()) return {};
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Morvex\n"
           "Comment=Terminal emulator for block-mode hosts\n"
           "Exec=" + exec + " %f\n"
           "Terminal=false\n"
           "MimeType=application/x-morvex;\n"
           "Categories=Network;RemoteAccess;\n";
}

std::string Shell::MimePackageText()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/x-morvex\">\n"
           "    <comment>Morvex script</comment>\n"
           "    <glob pattern=\"*.mvt\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

int Shell::RegisterFileAssociation(const std::string& dataHome, const std::string& programPath)
{
    if (dataHome.empty()) return 0;
    int written = 0;
    const std::string mimePath = dataHome + "/mime/packages/morvex.xml";
    const std::string mime = MimePackageText();
    if (ReadAll(mimePath) != mime && WriteReplacing(mimePath, mime)) {
        ++written;
        RunUpdater("update-mime-database", dataHome + "/mime");
    }
    const std::string entryPath = dataHome + "/applications/morvex.desktop";
    const std::string entry = DesktopEntryText(programPath);
    if (!entry.empty() && ReadAll(entryPath) != entry && WriteReplacing(entryPath, entry)) {
        ++written;
        RunUpdater("update-desktop-database", dataHome + "/applications");
    }
    return written;
}

} // namespace mv
