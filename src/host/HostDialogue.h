// Members of HostStream that the receive poll, the escape dispatcher and the
// heartbeat call but that are built with the rest of the host dialogue: the
// command-line script runner, the form-download capture, the function-key
// definition, configuration, own-sequence, status-reply and device-control
// handlers. This file is included inside the body of class HostStream
// (HostStream.h); it is not a stand-alone header.
//
// Every parameterised handler below gets, as the dispatcher's contract says,
// either a private copy of the collected sequence (NewEscSeq, ESC first, with
// EscSeqBuffer already emptied) and the 1-based position i of its last
// character, or reads EscSeqBuffer in place. It returns an EscResult:
// 0 done, -1 incomplete (wait for EscBytesPending characters, or for the next
// terminator when that is 0), -2 not accepted (drop the sequence).
//
// The bodies live in Script.cpp, FormDownload.cpp, UserKeyDefinitions.cpp,
// Config.cpp, OwnSequences.cpp, Replies.cpp and DeviceControl.cpp.

// ---- Command-line script -----------------------------------------------
// A script command that waits (IDLE, LOCL, XMIT) holds the received text
// until this monotonic time, while the event loop runs on.
double ScriptWaitUntil = 0;
bool ScriptWaitStarted = false;   // the current command's wait has begun
// Carries out the current command; false when it has to wait.
bool ExecScriptCommand();
// One turn of the script runner in a pass of the receive poll: executes
// commands until one has to wait. Returns at once unless a script is active.
void RunScriptTurn();
// Writes the script's work copy from ScriptFileName (start-up): 0, or the
// error number (59 for a line longer than the program takes).
int PrepareScriptFile();
// Reads the next command of the work copy: its keyword; the argument text
// goes to Argument.
std::string ReadScriptCommand(std::string& Argument);

// ---- Form download capture ---------------------------------------------
// What the capture decided for the current pass of the poll.
enum class DownloadOutcome {
    EndPoll,      // the poll ends now (download finished, forms window shown, ...)
    RestartPass,  // all waiting text was consumed: start the pass again at its input step
    Continue,     // go on with the text left in ReceiveBuffer
};
// A form download (ESC %kF ... ESC %kC) is being captured into the cache file.
bool FormFileDownload = false;
// Runs while FormFileDownload is set, between the ENQ answer and the escape hand-off.
DownloadOutcome CaptureFormDownload();
// The download's file cache/form.txt (file 5) and the forms link state.
static constexpr int FormFileNumber = 5;
// Text older than this since the download's last received byte abandons it.
static constexpr double FormDownloadTimeout = 5.0;
double FormDownloadStart = 0;     // monotonic time of the download's start, then of its last received byte
bool PXLogOpen = false;           // the forms copy file receives the downloaded text too
bool LocalFormMode = false;       // the forms window shows the cached form without a download
bool HostFormsAppActive = false;  // a host forms application runs (the program refuses to exit)
std::string FormFilePath() const;
// Opens the form file for a download (ESC %kF); starts the capture on success.
void OpenFormFile();
// Ends a download: closes and deletes the form file.
void AbandonFormDownload();
// Bytes of a partial end marker held back in ReceiveBuffer at the last pass.
std::size_t FormHeldBack_ = 0;

// ---- ESC &f: user-key definition, execution, configuration save/restore --
// Reads EscSeqBuffer in place (payload follows the terminator); ends B D E K L.
int EscDefineUserKey(int& i);
// A user key whose text runs itself (ESC &f n E in a Local key) would loop
// for ever: at most this many keys run at the host's request in a second.
static constexpr int MaxHostKeyRunsPerSecond = 100;
double HostKeyBurstStart_ = -1e9;
int HostKeyBurstCount_ = 0;

// ---- Terminal configuration ----------------------------------------------
int EscTermModes(const std::string& NewEscSeq, int i);    // ESC &k
int EscTermStraps(const std::string& NewEscSeq, int i);   // ESC &s
int EscTermConfig(const std::string& NewEscSeq, int i);   // ESC &x
int EscPrintOptions(const std::string& NewEscSeq, int i); // ESC %p
// The escape trace (strap N): temp/mvesc.txt, file 4, open while the strap is set.
static constexpr int EscTraceFileNumber = 4;
std::string EscTraceFilePath() const;
// Opens a fresh trace when EscLogStrap is set, else closes and prints it.
void SwitchEscTrace();

// ---- The program's own ESC % sequences -------------------------------------
// ESC %k: forms-window link. Sets ExitPoll when it has shown the forms window.
int EscFormsLink(const std::string& NewEscSeq, int i);
int EscColorScheme(const std::string& NewEscSeq, int i);  // ESC %x
int EscNetworkType(const std::string& NewEscSeq, int i);  // ESC %c
int EscDisplayDump(const std::string& NewEscSeq, int i);  // ESC %d

// ---- Status and identity replies -------------------------------------------
// The reply of kind StatusID (-1 to 8; StatusIDdevice 4 or 6 for kind 6),
// terminator included.
std::string BuildTerminalStatus(int StatusID, int StatusIDdevice);
// The send-or-defer rule for a status request with ReplyDataType code
// ReplyCode: sends the reply at once, sends DC2, or leaves it waiting in
// BlockDataType for the host's DC1.
void SendOrDeferStatus(int ReplyCode, int StatusID, int StatusIDdevice);
int EscStatusRequest(const std::string& NewEscSeq, int i); // ESC *s

// ---- Display width and device control ------------------------------------
int EscDisplayWidth(const std::string& NewEscSeq, int i);   // ESC &w
int EscDeviceControl(const std::string& NewEscSeq, int i);  // ESC &p
