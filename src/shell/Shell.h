#pragma once
// Application shell: program folders, numbered files and temporary files,
// start-up and shutdown state, the control-character constants, the error
// reporter and the help addresses. Headless: the windows (MV, Terminal,
// DisplayErrorForm, About) live in shell/gui and reach this state through
// app.shell and the hooks below.

#include "comm/CommNeeds.h"
#include "display/DisplayNeeds.h"
#include "edit/EditNeeds.h"
#include "forms/FormsNeeds.h"
#include "forms_inline/FormsInlineNeeds.h"
#include "host/HostNeeds.h"
#include "keyboard/KeyboardNeeds.h"
#include "output/OutputNeeds.h"
#include "shell/AppOptions.h"
#include "shell/CommandGate.h"
#include "shell/ErrorReports.h"
#include "shell/ProgramFiles.h"
#include "shell/SessionWindows.h"
#include "shell/ShellNeeds.h"
#include "host/StepFailure.h"
#include "shell/WindowPorts.h"
#include "settings/SettingsNeeds.h"

#include <QTimer>

#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mv {

class App;
class HostStream;
class Platform;
namespace forms {
class FormsDebugLog;
}

// What start-up (MV's load step, steps 1 to 15) tells its window.
enum class StartUpResult {
    Continue,       // go on: load the error window and the main window
    ScriptDropped,  // a command-line script was dropped: the program goes on as without one
    EndProgram,     // the fonts could not be registered: end at once, no shutdown steps
};

// The window whose exit the improper-exit warning refuses.
enum class ImproperExitOver { MainWindow, FormsWindow };

class Shell : public host_needs::ProgramSteps, public host_needs::CommandScript {
public:
    // The application object goes to the headless windows and the start-up.
    Shell(App& app, Platform& platform, const AppOptions& options);
    ~Shell();

    // What the shell uses of the other subsystems, handed over once
    // everything is made.
    struct Links {
        Keyboard* keys = nullptr;
        Edit* click = nullptr;
        Rendering* screen = nullptr;
        FunctionKeys* keyColours = nullptr;
        shell_needs::TraceLog* trace = nullptr;
        // The host's poll guard and the forms debug log, still read as fields.
        const HostStream* hostState = nullptr;
        forms::FormsDebugLog* formsLog = nullptr;
    };
    void Connect(const Links& links);

    // The program's folder and its numbered and temporary files, and the
    // error reports: the shell's two components that the rest of the
    // program is handed on their own.
    ProgramFiles& Files() { return files_; }
    const ProgramFiles& Files() const { return files_; }
    ErrorReports& Errors() { return errors_; }
    const ErrorReports& Errors() const { return errors_; }


    // ---- Start-up state ---------------------------------------------------
    bool WindowsNT5() const { return windowsNT5_; }
    int TwipsPerPixelX() const { return twipsPerPixelX_; }
    int TwipsPerPixelY() const { return twipsPerPixelY_; }
    // "COM n" names in ascending order of n, and the device path of each
    // (same index). See BuildSerialPortList for how devices get their numbers.
    // Public: the connection dialog and the link read them, and the tests'
    // fixtures give a serial line of their own (a socat pair) a name.
    std::vector<std::string> SerialPortNames;
    std::vector<std::string> SerialPortDevices;
    int SerialPortCount = 0;
    // Builds the list from the system's serial ports (QSerialPortInfo, in the serial module).
    void BuildSerialPortList();
    // The list is built when first needed (the settings dialog, a serial
    // connection): the system's scan is slow and most sessions never use it.
    // A list already built (or given) is kept.
    void EnsureSerialPortList();
    // Builds the list from the given device paths (/dev/ttyS0 ...).
    void BuildSerialPortList(const std::vector<std::string>& devicePaths);
    // Device path of a "COM n" name ("" when unknown).
    std::string SerialPortDevice(const std::string& name) const;

    // Command-line script state (start-up takes in the first command; the
    // script runner reads the rest from file 11). Public: the script runner
    // (host/Script.cpp) takes each command from here and clears it, and the
    // connection steps and dialog take and change the script's own
    // connection; the tests arrange both.
    std::string ScriptFileName, ScriptCommand;
    const std::string& ScriptArgument() const { return scriptArgument_; }
    std::string ScriptConnectCmd, ScriptConnectAddr, ScriptConnectPort;
    bool ScriptActive() const { return scriptActive_; }
    bool ScriptAutoConnect() const { return scriptAutoConnect_; }
    int ScriptFormsMode() const { return scriptFormsMode_; }
    const std::string& ScriptFile() const { return ScriptFileName; }
    const std::string& PendingScriptCommand() const { return ScriptCommand; }
    void ClearScriptCommand() { ScriptCommand.clear(); }
    const std::string& ScriptConnectAddress() const { return ScriptConnectAddr; }
    // The script runner's next command with its argument, and its EXIT.
    void SetScriptCommand(std::string command, std::string argument)
    {
        ScriptCommand = std::move(command);
        scriptArgument_ = std::move(argument);
    }
    void EndScript() { scriptActive_ = false; }

    // ---- The two windows (shell/WindowPorts.h) -----------------------------
    // The windowed program installs its windows; without them the recording
    // twins stand in. Public: the tests read what the twins recorded.
    RecordingStartUpWindow HeadlessStartUpWindow;
    RecordingTerminalWindow HeadlessWindow;
    StartUpWindowPort& StartUpWindow() { return *startUpWindow_; }
    TerminalWindowPort& Window() { return *window_; }
    void SetWindowEnabled(bool on) { Window().SetEnabled(on); }
    // Which of the session's windows shows, and what becomes of the boxes
    // over them, at each switch between them.
    SessionWindows& Session() { return session_; }
    bool FormsShowWaits() override { return session_.FormsShowWaits(); }
    void SetStartUpWindow(StartUpWindowPort* port) { startUpWindow_ = port ? port : &HeadlessStartUpWindow; }
    void SetWindow(TerminalWindowPort* port) { window_ = port ? port : &HeadlessWindow; }
    // The main window's menu commands and its close box go through here
    // (shell/CommandGate.h): given while the receive poll or other work of
    // the program lets events run, they wait until it has returned. A public
    // part (its queue private): the windows give their commands to it.
    CommandGate Commands;
    // The program's own work is on the stack (a step letting events run, or
    // the receive poll).
    bool WorkUnderWay() const;

    // ---- The splash window's state (MV) ------------------------------------
    // The window mirrors these through SplashChanged; the script runner sets
    // them through SetScriptLabel / ShowSplash / EnablePictureInterval.
    const std::string& ScriptLabel() const { return scriptLabel_; }
    bool SplashVisible() const { return splashVisible_; }
    // One-shot start-up timer; fires PictureInterval_Timer. Public: the
    // tests' fixtures fire or stop it instead of waiting out its seconds.
    QTimer PictureInterval;
    bool PictureIntervalEnabled() const { return pictureIntervalEnabled_; }
    void SetScriptLabel(const std::string& text);
    void ShowSplash(bool visible);
    void EnablePictureInterval(bool enabled);
    void PictureInterval_Timer();
    // The connection a running script waits for could not be made (refused,
    // timed out, its login cancelled or refused): the start-up window says
    // "Unable to make connection" at once, as its timer would after its
    // minute. The script stays active.
    void ScriptConnectionFailed();
    // Start-up found another run using the program folder: says so, and what
    // it means for this run's files and settings, once the event loop turns
    // (the start-up window is up then, and the box stands in front of it).
    void SayFolderShared();

    // Start-up steps 1 to 15, headless. commandLine = the text after the
    // program's name. Once the script's address is read the connection of
    // the stored settings is begun (Comm::ConnectAhead), for the main
    // window's load to take over.
    StartUpResult StartUp(const std::string& commandLine);
    // The core's state that start-up sets before the main window's load,
    // with no window, font or file: no script, and the host counts as ready
    // (a first request's DC2 goes out at once). The replay starts from it
    // too.
    void StartUpCoreState();
    const std::string& CommandLine() const { return commandLine_; }
    // Shutdown steps 1, 3, 4 and 5 (timer, fonts, files, temporary files);
    // the windows do the rest.
    void ShutDown();
    bool ShutDownDone() const { return shutDownDone_; }
    // The program's exit has begun (the settings are being saved, or the
    // shutdown has run): nothing more is taken from the host, and no form
    // fetches its files.
    bool Exiting() const { return mainUnloadStarted_ || shutDownDone_; }

    // ---- The main window, as far as the shell shows it ---------------------
    // Shows the main window through the start-up window; a failure is reported.
    void DisplayTerminal();

    // ---- The main window's life (MainWindowLoad.cpp, MainWindowExit.cpp) ----
    // The main window's load step: heartbeat, defaults, function keys, the
    // settings file read and written back, display memory, font limit,
    // placement, key row and connection. Runs at start-up and again for every
    // hard reset (HardResetInProgress set), which keeps the window's place and
    // the tables built on the first load.
    void Form_Load();
    bool HardResetInProgress() const { return hardResetInProgress_; }
    bool FirstLoadDone() const { return firstLoadDone_; }
    bool LoadRunning() const { return loadRunning_; }  // Form_Load is running (it is never entered twice)
    bool HardResetRequested() const { return hardResetRequested_; }
    int LoadCount() const { return loadCount_; }       // loads completed
    // Display memory exists: the heartbeat's tick runs only from then on.
    bool DisplayMemoryReady() const { return displayMemoryReady_; }
    // One heartbeat tick, as the link's reading delivers it every 25 ms.
    void HeartbeatTick();
    // The terminal's heartbeat runs (set by the link's reading, host/LinkReading.h).
    bool HeartbeatEnabled() const { return heartbeatEnabled_; }
    void NoteHeartbeat(bool on) { heartbeatEnabled_ = on; }
    // A step of the program's own work, run and reported by the error reports.
    bool RunStep(const char* name, const std::function<void()>& step, StepFailure failure = StepFailure::Reported)
    {
        return errors_.RunStep(name, step, failure);
    }
    static constexpr int HeartbeatInterval = 25;  // ms
    // Activation: file type registered, splash hidden, screen repainted, the
    // key row adapted to a script's own connection, window to the front.
    void Form_Activate();
    int ActivationCount() const { return activationCount_; }
    // The File menu's Exit (and Alt+F4).
    void ExitTerminal_Click();
    // The main window's unload step: refused while a host forms application
    // runs (except on the way out after a termination signal), else restores
    // a saved configuration, saves the settings, tidies up and ends the
    // program (EndProgram). Runs at most once.
    void Form_Unload(int& Cancel);
    // The "Improper Exit Warning" of a refused exit (the main window's and
    // the forms window's). It does not wait for the user; one box is up at
    // a time and a refusal while it is up adds nothing.
    // Shows the warning unless it is up; confirmed runs when the user has
    // closed the box this call opened.
    // Over the forms window it is about that window's form and goes with it.
    void ShowImproperExitWarning(std::function<void()> confirmed = {},
                                 ImproperExitOver over = ImproperExitOver::MainWindow);
    bool ImproperExitWarningUp() const { return *improperExitUp_; }
    bool MainUnloadStarted() const { return mainUnloadStarted_; }
    // The main window's unload step would refuse now: a host forms
    // application runs and no termination signal ends the program.
    bool ExitRefused() const;
    int UnloadCount() const { return unloadCount_; }
    // Unloads the main window unless its unload has already begun.
    void UnloadMainWindow();
    // The two resets (menu, host ESC E and ESC g).
    void ResetHard_Click();
    void ResetSoft_Click();
    // 1: the Restore, Size and Maximize items go (the window keeps its size);
    // 2: the default system menu returns. Others: nothing.
    void AdjustSystemMenu(int Action);
    bool SystemMenuReduced() const { return systemMenuReduced_; }
    // The items of a system menu that action 1 keeps (texts as the menu
    // holds them, accelerator marks and shortcuts included).
    static std::vector<std::string> ReduceSystemMenu(const std::vector<std::string>& items);

    // Built on the first load: the key row's system colours (red + 256 green
    // + 65536 blue) and the face of the user-key definition dialog.
    int MenuTextColor() const { return menuTextColor_; }
    int ButtonLightColor() const { return buttonLightColor_; }
    int ButtonFaceColor() const { return buttonFaceColor_; }
    const std::string& KeyDefnFontName() const { return keyDefnFontName_; }
    // The 3-D light colour made from the face colour when the two are equal.
    static int LightenColor(int face);
    // The heartbeat's light colour when the system's equals the face colour:
    // halfway from face to highlight, component by component.
    static int BlendColor(int face, int highlight);
    // Reads the desktop's text, button-face and 3-D light colours; false,
    // and nothing changed, while the button face is the one held.
    bool ReadSystemColors();
    // The screen as the heartbeat last measured it (pixels, bits per pixel).
    int LastScreenWidthPixels() const { return lastScreenWidthPixels_; }
    int LastColorDepth() const { return lastColorDepth_; }
    // The heartbeat's window upkeep: a changed button-face colour recolours
    // the key row, a changed screen width caps the font size.
    void HeartbeatSystemColors();
    void HeartbeatScreenMetrics();
    // Main-window menu items the load step sets.
    bool UndoCommandEnabled() const { return undoCommandEnabled_; }
    bool DefnFuncKeysEnabled() const { return defnFuncKeysEnabled_; }
    bool UpdateDebugModeChecked() const { return updateDebugModeChecked_; }
    void SetDefnFuncKeysEnabled(bool on) { defnFuncKeysEnabled_ = on; }
    void SetDebugModeChecked(bool on) { updateDebugModeChecked_ = on; }
    bool FontButtonEnabled() const { return fontButtonEnabled_; }


    // ---- The desktop's file type (FileAssociation.cpp) -------------------------
    // Activation registers *.mvt as application/x-morvex opened by this
    // program, when enabled (the windowed program enables it). The files are
    // compared and written when the event loop next turns (FileTypeTimer), so
    // the window is on screen first; the database updaters run on their own.
    bool FileAssociationEnabled() const { return fileAssociationEnabled_; }
    void EnableFileAssociation() { fileAssociationEnabled_ = true; }
    void RegisterFileType();
    // The absolute path of the program (the windowed program sets it).
    const std::string& ProgramExecutable() const { return programExecutable_; }
    void SetProgramExecutable(std::string path) { programExecutable_ = std::move(path); }
    // $XDG_DATA_HOME when absolute, else $HOME/.local/share.
    static std::string XdgDataHome();
    // Writes <dataHome>/applications/morvex.desktop and
    // <dataHome>/mime/packages/morvex.xml when their content differs, then
    // runs the desktop's database updaters. Returns the number of files
    // written (0 when everything was in place or could not be written).
    static int RegisterFileAssociation(const std::string& dataHome, const std::string& programPath);
    static std::string DesktopEntryText(const std::string& programPath);
    static std::string MimePackageText();
    // A program path as one argument of a desktop entry's Exec key ("" when
    // it cannot be expressed there, e.g. it holds a line break).
    static std::string DesktopExecArgument(const std::string& path);

    // The main window's caption (the script's HEAD and the connections set
    // it through SetTerminalCaption, which shows it).
    const std::string& TerminalCaption() const { return terminalCaption_; }
    void SetTerminalCaption(std::string caption)
    {
        terminalCaption_ = std::move(caption);
        Window().CaptionChanged();
    }

    // ---- Help ---------------------------------------------------------------
    // The program's documentation installed with it (README.md), as a local
    // file: the installed copy, else the build tree's. "" when none is found.
    const std::string& DocumentationAddress() const { return documentationAddress_; }
    // The windowed program looks for it beside the executable it runs.
    void SetDocumentationAddress(std::string address)
    {
        documentationAddress_ = std::move(address);
        errors_.NoteDocumentationAddress(documentationAddress_);
    }
    // The first of the candidates that is a regular file ("" when none is).
    static std::string FindDocumentation(const std::vector<std::string>& candidates);
    // Where the documentation is looked for: beside an installed program
    // (<prefix>/share/doc/morvex), the configured install folder, the build tree.
    static std::vector<std::string> DocumentationCandidates(const std::string& programExecutable);
    // Both open the documentation through the desktop (nothing when there is none).
    void OnLineManual_Click();
    void OnlineFAQ_Click();
    // The Help menu's About item: shows the About window modally, then has
    // the whole screen repainted.
    void AboutMorvex_Click();


    // Seeds the temporary-name generator (the sequence is the same in every run).

private:
    // The start-up window's "Unable to make connection", with the beep.
    void ReportNoConnection();
    friend struct ShellTestAccess;

    // The splash window's label and visibility (ScriptLabel, SplashVisible).
    std::string scriptLabel_;
    bool splashVisible_ = false;
    bool shutDownDone_ = false;
    bool loadRunning_ = false;
    int loadCount_ = 0;
    bool mainUnloadStarted_ = false;
    bool updateDebugModeChecked_ = false;
    bool scriptActive_ = false;
    bool noConnectionAtLoad_ = false;  // a script that could not run: the load connects nowhere
    bool heartbeatEnabled_ = false;
    bool systemMenuReduced_ = false;
    int buttonLightColor_ = 0xE3E3E3;
    int buttonFaceColor_ = 0xF0F0F0;
    std::string programExecutable_;
    std::string terminalCaption_ = "Morvex";
    std::string documentationAddress_;


    // The main window's load in its order (MainWindowLoad.cpp), each group
    // of operations run as reported steps: the subsystems' working state and
    // forms state; the first load's colours and controls; defaults, key
    // captions and the settings file; display memory and the font size; the
    // window's place; status bar, key row and the connection. A failing
    // step is reported and the load goes on (LoadStep).
    void LoadStep(const std::function<void()>& action);
    void LoadWorkingState();
    void LoadFirstTables();
    void LoadDefaultsAndSettingsFile(bool buildTables);
    void LoadDisplayMemory(bool reset);
    void LoadWindowPlacement(bool reset, int keptLeft, int keptTop);
    void LoadKeyRowAndConnection(bool buildTables);

    // The font steps of start-up and shutdown (StartUpFonts.cpp).
    bool RegisterFontsStep();
    void RegMVFontsStep();
    void ConnectAhead();
    // Before the fonts: the connection ahead, to the script's first ADDR.
    void ConnectAheadOfScript();
    void ReleaseFontsStep();


    // The improper-exit warning is up (a box closed after the shell has
    // gone writes nowhere).
    std::shared_ptr<bool> improperExitUp_ = std::make_shared<bool>(false);
    int buttonHighlightColor_ = 0xFFFFFF;  // read only for the blend below
    QTimer fileTypeTimer_;  // zero-delay one-shot; fires RegisterFileType
    QTimer folderSharedTimer_;  // zero-delay one-shot; fires SayFolderShared
    bool firstLoadDone_ = false;  // the first load has run (its tables exist)
    bool hardResetRequested_ = false;  // a hard reset asked for while a load ran: run once more
    bool pictureIntervalEnabled_ = false;
    int scriptFormsMode_ = 0;
    int twipsPerPixelY_ = 15;
    bool windowsNT5_ = true;  // always a current system here
    int activationCount_ = 0;
    bool displayMemoryReady_ = false;
    bool fontButtonEnabled_ = true;
    std::string keyDefnFontName_ = std::string("Morvex Large") + '\0';
    int twipsPerPixelX_ = 15;  // 1440 / logical dots per inch, rounded
    bool undoCommandEnabled_ = false;
    std::string commandLine_;
    bool defnFuncKeysEnabled_ = true;
    bool fileAssociationEnabled_ = false;
    bool hardResetInProgress_ = false;
    int lastColorDepth_ = 0;
    std::string scriptArgument_;
    bool scriptAutoConnect_ = false;
    int unloadCount_ = 0;  // unloads that went ahead
    int lastScreenWidthPixels_ = 0;
    int menuTextColor_ = 0x000000;
    StartUpWindowPort* startUpWindow_ = &HeadlessStartUpWindow;
    TerminalWindowPort* window_ = &HeadlessWindow;
    // The start-up, the main window's load and exit put the whole program
    // together (StartUp*.cpp, MainWindow*.cpp); the rest of the shell uses
    // what Connect hands over.
    App& app_;
    Platform& platform_;
    Links links_;  // the collaborators, as Connect hands them over
    ProgramFiles files_;
    ErrorReports errors_;
    SessionWindows session_;
};

} // namespace mv
