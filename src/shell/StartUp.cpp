// Start-up and shutdown of the program (the splash window's steps, headless),
// the serial-port list and the splash timer.
#include "shell/App.h"
#include "shell/Shell.h"
#include "comm/SerialPort.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>
#include <stdexcept>
#include <unistd.h>

namespace mv {

namespace {

// The number after a device name's stem ("/dev/ttyS3" with stem "ttyS" -> 3), -1 if none.
int deviceNumber(const std::string& path, const std::string& stem)
{
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0)
        return -1;
    std::string digits = name.substr(stem.size());
    if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
        return -1;
    return std::stoi(digits);
}

// The number that follows "COM " in a port name; 0 when it is not a positive number.
int comNumber(const std::string& name)
{
    if (name.size() <= 4)
        return 0;
    std::string digits = name.substr(4);
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
        return 0;
    return std::stoi(digits);
}

} // namespace

// How the system's serial devices become "COM n" names:
//   - the built-in ports /dev/ttyS<k> are COM k+1 (/dev/ttyS0 = COM 1, ...);
//   - every other serial device (USB adapters /dev/ttyUSB<k>, then modems and
//     adapters /dev/ttyACM<k>, then any other device by name) follows the
//     built-in ports, numbered on from the highest built-in number;
//   - with no device at all, COM 1 to COM 4 stand for /dev/ttyS0 to /dev/ttyS3.
// Each name keeps its device path (SerialPortDevices) for the connection code.
void Shell::BuildSerialPortList(const std::vector<std::string>& devicePaths)
{
    SerialPortNames.clear();
    SerialPortDevices.clear();
    SerialPortCount = 0;

    std::vector<std::pair<int, std::string>> builtIn;
    std::vector<std::tuple<int, int, std::string>> others;  // (group, number, path)
    int highest = 0;
    for (const std::string& path : devicePaths) {
        if (int k = deviceNumber(path, "ttyS"); k >= 0) {
            builtIn.emplace_back(k + 1, path);
            highest = std::max(highest, k + 1);
        } else if (int u = deviceNumber(path, "ttyUSB"); u >= 0) {
            others.emplace_back(0, u, path);
        } else if (int a = deviceNumber(path, "ttyACM"); a >= 0) {
            others.emplace_back(1, a, path);
        } else {
            others.emplace_back(2, 0, path);
        }
    }
    std::stable_sort(others.begin(), others.end());

    std::vector<std::pair<std::string, std::string>> found;  // in the order found
    for (auto& [n, path] : builtIn)
        found.emplace_back("COM " + std::to_string(n), path);
    for (auto& [group, k, path] : others)
        found.emplace_back("COM " + std::to_string(++highest), path);
    if (found.empty())
        for (int n = 1; n <= 4; ++n)
            found.emplace_back("COM " + std::to_string(n), "/dev/ttyS" + std::to_string(n - 1));

    // Ascending by the number after "COM "; equal numbers stand in the reverse
    // of the order in which they were found.
    std::reverse(found.begin(), found.end());
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return comNumber(a.first) < comNumber(b.first);
    });
    for (auto& [name, path] : found) {
        SerialPortNames.push_back(name);
        SerialPortDevices.push_back(path);
    }
    SerialPortCount = static_cast<int>(SerialPortNames.size());
}

void Shell::BuildSerialPortList() { BuildSerialPortList(SystemSerialDevices()); }

void Shell::EnsureSerialPortList()
{
    // A built list is never empty (the four default names stand in).
    if (SerialPortNames.empty())
        BuildSerialPortList();
}

std::string Shell::SerialPortDevice(const std::string& name) const
{
    for (size_t i = 0; i < SerialPortNames.size() && i < SerialPortDevices.size(); ++i) {
        if (SerialPortNames[i].size() == name.size() &&
            std::equal(name.begin(), name.end(), SerialPortNames[i].begin(),
                       [](char a, char b) { return std::toupper((unsigned char)a) == std::toupper((unsigned char)b); }))
            return SerialPortDevices[i];
    }
    return {};
}

// ---- The splash window's state --------------------------------------------

void Shell::SetScriptLabel(const std::string& text)
{
    scriptLabel_ = text;
    StartUpWindow().SplashChanged();
}

void Shell::ShowSplash(bool visible)
{
    splashVisible_ = visible;
    StartUpWindow().SplashChanged();
}

void Shell::EnablePictureInterval(bool enabled)
{
    pictureIntervalEnabled_ = enabled;
    if (!enabled)
        PictureInterval.stop();
    else if (!PictureInterval.isActive())
        PictureInterval.start();
}

void Shell::PictureInterval_Timer()
{
    if (!pictureIntervalEnabled_)
        return;
    EnablePictureInterval(false);
    if (commandLine_.empty()) {
        DisplayTerminal();
        return;
    }
    ReportNoConnection();
}

void Shell::ScriptConnectionFailed()
{
    if (!scriptActive_ || commandLine_.empty())
        return;
    // The timer starts afresh with the runner's next pass: a script still
    // active a minute on is told again.
    EnablePictureInterval(false);
    ReportNoConnection();
}

void Shell::ReportNoConnection()
{
    SetScriptLabel("Unable to make connection");
    app_.platform.beep();
    if (app_.output.TraceMode())
        app_.output.StopTrace();
}

void Shell::DisplayTerminal()
{
    // Once the program is ending (a script's end can still ask), the main
    // window stays hidden.
    if (mainUnloadStarted_ || shutDownDone_)
        return;
    int err = 0;
    try {
        err = StartUpWindow().ShowTerminal();
    } catch (...) {
        errors_.ReportException("DisplayTerminal", std::current_exception());
        return;
    }
    if (err != 0) {
        errors_.ReportError("DisplayTerminal", err, "");
        return;
    }
    session_.TerminalShown();
}

// ---- Start-up ----------------------------------------------------------------

namespace {

// A script's ADDR or DIAL argument: host:port, or for ADDR "host port".
void SplitScriptAddress(const std::string& command, std::string& address, std::string& port)
{
    if (auto colon = address.find(':'); colon != std::string::npos) {
        port = address.substr(colon + 1);
        address.erase(colon);
    } else if (command == "ADDR") {
        if (auto blank = address.find(' '); blank != std::string::npos) {
            port = address.substr(blank + 1);
            address.erase(blank);
        }
    }
}

} // namespace

void Shell::SayFolderShared()
{
    const std::string& tag = files_.RunTag();
    app_.platform.Desktop().OpenPlainMessage(
        "Morvex",
        "Another copy of Morvex is using the program folder " + files_.ProgramFolder() +
            ".\n\nThis copy keeps its own log, trace, record and script files in its temp folder (named as " +
            ProgramFiles::RunFileName("mvlog.txt", tag) + "), which go once no copy uses the folder. Both copies "
            "read and save the same settings file: the settings of the copy that ends last are the ones kept.",
        nullptr);
}

StartUpResult Shell::StartUp(const std::string& commandLine)
{
    commandLine_ = commandLine;

    // Steps 1 to 5: failures are passed over (except the fonts'). The
    // folders are made first: the stale files go under this run's lock of
    // the program folder.
    files_.MakeProgramFolders();
    files_.RemoveStaleFiles();
    if (files_.SharedFolder()) folderSharedTimer_.start();
    // The host is called before the fonts are registered (the font
    // database's first use takes a while): its answer is on its way while
    // start-up goes on.
    ConnectAheadOfScript();
    if (!RegisterFontsStep())
        return StartUpResult::EndProgram;
    windowsNT5_ = true;
    // The serial-port list is built when first needed (EnsureSerialPortList).

    // From step 6 on a failure is reported and start-up goes on after it.
    auto step = [this](auto&& action) { errors_.RunReportedStep("Morva.Form_Load", action); };

    step([&] { StartUpCoreState(); });
    step([&] {
        PictureInterval.setInterval(commandLine.empty() ? 4000 : 60000);
        EnablePictureInterval(false);
    });
    step([&] {
        files_.ForgetTempFiles();
    });
    step([&] {
        // Twips per pixel: 1440 twips to the inch over the screen's logical resolution.
        double dpiX = 96, dpiY = 96;
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            if (QScreen* screen = gui->primaryScreen()) {
                dpiX = screen->logicalDotsPerInchX();
                dpiY = screen->logicalDotsPerInchY();
            }
        }
        twipsPerPixelX_ = dpiX > 0 ? static_cast<int>(std::nearbyint(1440.0 / dpiX)) : 15;
        twipsPerPixelY_ = dpiY > 0 ? static_cast<int>(std::nearbyint(1440.0 / dpiY)) : 15;
    });
    step([&] { RegMVFontsStep(); });
    // Step 13 (centring the splash window) is the window's.
    step([&] { app_.host.download.MakeCopyFile(); });

    // Step 15: the command-line script.
    bool dropped = false;
    bool unrunnableScript = false;
    step([&] {
        ScriptFileName = commandLine;
        if (ScriptFileName.empty())
            return;
        SetScriptLabel("Executing Script");
        if (files_.FileOpenError(ScriptFileName) != 0) {
            ScriptFileName.clear();
            dropped = true;
            return;
        }
        std::string failedFile;
        if (int err = app_.host.PrepareScriptFile(failedFile); err != 0) {
            // A file the program cannot take as a script (a line beyond
            // the limit, a read error), or a work copy it cannot write, is
            // reported under the file that failed and dropped; the program
            // then connects nowhere, the script's host or another.
            errors_.NoteLastError({}, {});
            errors_.ReportError("PrepareScriptFile", err, failedFile);
            ScriptFileName.clear();
            dropped = true;
            unrunnableScript = true;
            return;
        }
        files_.CloseFileNumber(ScriptFileNumber);
        files_.OpenFileNumber(ScriptFileNumber, files_.ProgramPath("temp/mvscript.txt"), FileMode::Input);
        ScriptConnectCmd = app_.host.ReadScriptCommand(ScriptConnectAddr);
        if (ScriptConnectCmd != "ADDR" && ScriptConnectCmd != "DIAL") {
            files_.CloseFileNumber(ScriptFileNumber);
            ScriptConnectCmd.clear();
            ScriptConnectAddr.clear();
            ScriptFileName.clear();
            dropped = true;
            return;
        }
        SplitScriptAddress(ScriptConnectCmd, ScriptConnectAddr, ScriptConnectPort);
        scriptActive_ = true;
        scriptAutoConnect_ = true;
    });
    if (dropped) {
        // A dropped script: the program goes on as without a command line.
        // Its work copy is of no further use and may hold what the script
        // would have typed at the host.
        ::unlink(files_.ProgramPath("temp/mvscript.txt").c_str());
        commandLine_.clear();
        PictureInterval.setInterval(4000);
        SetScriptLabel("");
        if (unrunnableScript) {
            app_.comm.EndConnectAhead();
            noConnectionAtLoad_ = true;
        } else {
            ConnectAhead();
        }
        return StartUpResult::ScriptDropped;
    }
    ConnectAhead();
    return StartUpResult::Continue;
}

void Shell::StartUpCoreState()
{
    scriptActive_ = false;
    scriptAutoConnect_ = false;
    ScriptFileName.clear();
    ScriptCommand.clear();
    scriptArgument_.clear();
    ScriptConnectCmd.clear();
    ScriptConnectAddr.clear();
    ScriptConnectPort.clear();
    scriptFormsMode_ = 0;
    app_.host.Replies.MarkHostReady();
}

void Shell::ConnectAheadOfScript()
{
    // The command-line script's first command, read from the file as step 15
    // will read it. Whatever that step then finds, the connection made here
    // is taken only when it goes where the load connects.
    if (commandLine_.empty()) {
        ConnectAhead();
        return;
    }
    try {
        ScriptTarget target;
        target.command = app_.host.PeekScriptCommand(commandLine_, target.address);
        if (target.command != "ADDR" && target.command != "DIAL") return;
        SplitScriptAddress(target.command, target.address, target.port);
        app_.comm.ConnectAhead(app_.settings.StoredConnection(), target);
    } catch (...) {
    }
}

void Shell::ConnectAhead()
{
    // The script's address and the stored settings are known now: the
    // connection the main window's load makes is begun here, so that the
    // host's answer is on its way while the windows are made. Nothing of it
    // shows before that load takes it over; whatever goes wrong here is
    // that load's to find and report.
    try {
        app_.comm.ConnectAhead(app_.settings.StoredConnection(),
                               ScriptTarget{ScriptConnectCmd, ScriptConnectAddr, ScriptConnectPort});
    } catch (...) {
    }
}

// ---- Shutdown -------------------------------------------------------------------

void Shell::ShutDown()
{
    if (shutDownDone_)
        return;
    shutDownDone_ = true;
    EnablePictureInterval(false);
    StartUpWindow().StopHeartbeat();
    // A form script waiting for its files (the shutdown may run inside that
    // wait) ends: the fetch is dropped, its partial file deleted, and the
    // script builds nothing more.
    app_.forms.Link.CancelResources();
    app_.forms.Script.Halt();
    ReleaseFontsStep();
    // A form download still running at the end is incomplete: it does not
    // stay in the cache as the form to show.
    if (app_.host.download.Active())
        app_.host.download.Abandon();
    files_.CloseAllFiles();
    files_.DeleteTempFiles();
    // A script still running leaves its work copy behind; the next start
    // makes a new one, so it goes with the temporary files.
    if (!commandLine_.empty())
        ::unlink(files_.ProgramPath("temp/mvscript.txt").c_str());
}

} // namespace mv
