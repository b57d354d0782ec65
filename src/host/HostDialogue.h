#pragma once
// The host dialogue: the command-line script runner, the function-key
// definition, configuration, own-sequence, status-reply and device-control
// handlers. The host stream (HostStream.h)
// is built on it: the receive poll and the escape dispatcher call these
// operations, and these reach the rest of the host stream through host().
//
// Every parameterised handler gets the sequence as the collector parsed it
// (EscSequence.h) and answers an EscResult. The bodies live in Script.cpp,
// UserKeyDefinitions.cpp, Config.cpp, OwnSequences.cpp, Replies.cpp and
// DeviceControl.cpp.

#include "host/EscSequence.h"
#include "host/HostNeeds.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace mv {

class DisplayMemory;
class HostStream;
class Platform;
class Shell;

class HostDialogue {
public:
    explicit HostDialogue(Platform& platform) : platform_(platform) {}

    // The host stream's collaborators, handed over once the program's
    // subsystems are all made (HostStream::Connect). The concrete ones are
    // used where public fields of theirs are read or written.
    struct Links {
        DisplayMemory* mem = nullptr;
        DisplayMemory* memState = nullptr;
        Keyboard* keys = nullptr;
        Keyboard* editKeys = nullptr;
        FunctionKeys* modes = nullptr;
        FunctionKeys* userKeys = nullptr;
        FunctionKeys* blockReplies = nullptr;
        host_needs::HostTabStops* tabs = nullptr;
        Settings* settings = nullptr;
        Rendering* painter = nullptr;
        Rendering* sizing = nullptr;
        host_needs::TraceLog* trace = nullptr;
        host_needs::RecordModes* records = nullptr;
        host_needs::Printer* printer = nullptr;
        Comm* linkOut = nullptr;
        Comm* linkIn = nullptr;
        Comm* line = nullptr;
        host_needs::ProgramFiles* files = nullptr;
        host_needs::ProgramSteps* steps = nullptr;
        host_needs::CommandScript* script = nullptr;
        host_needs::FormsWindow* forms = nullptr;
        host_needs::FormsWindowUpkeep* formsState = nullptr;
        host_needs::FormsWindowTick* formsTick = nullptr;
        host_needs::FormRunState* formRun = nullptr;
        FormsInline* inlineForms = nullptr;
    };

    // ---- Command-line script -----------------------------------------------
    // A script command that waits (IDLE, LOCL, XMIT) holds the received text
    // until this monotonic time, while the event loop runs on.
    double ScriptWaitUntil = 0;
    bool ScriptWaitStarted = false;   // the current command's wait has begun
    // WAIT searches only the text that came since its last search (and the
    // pattern's length less one byte before it): ReceiveBuffer's byte numbers
    // at that search, of the next byte to arrive and of the front byte.
    bool ScriptWaitSearched_ = false;
    std::uint64_t ScriptWaitSearchedTo_ = 0;
    std::uint64_t ScriptWaitSearchedFront_ = 0;
    // Where WAIT's text begins in ReceiveBuffer, npos while it has not come.
    std::size_t FindScriptWaitText(const std::string& text);
    // Carries out the current command; false when it has to wait.
    bool ExecScriptCommand();
    // One turn of the script runner in a pass of the receive poll: executes
    // commands until one has to wait. Returns at once unless a script is active.
    void RunScriptTurn();
    // Writes the script's work copy from ScriptFileName (start-up): 0, or the
    // error number (59 for a line longer than the program takes), with the
    // file that failed (the script or its work copy, and the system's reason
    // when it gave one) in failedFile.
    int PrepareScriptFile(std::string& failedFile);
    // Reads the next command of the work copy: its keyword; the argument text
    // goes to Argument.
    std::string ReadScriptCommand(std::string& Argument);
    // The command a script file starts with, read from the file itself as its
    // work copy would give it (start-up looks ahead with it); empty when the
    // file cannot be read or holds none.
    std::string PeekScriptCommand(const std::string& path, std::string& Argument);

    // ---- ESC &f: user-key definition, execution, configuration save/restore --
    // Reads EscSeqBuffer in place (payload follows the terminator); ends B D E K L.
    EscResult EscDefineUserKey(const EscSequence& seq);
    // Every ESC &f n E runs its key. A key's text that is interpreted here
    // (a Local key, a Normal key's echo) may itself hold ESC &f n E: that key
    // counts as run inside the first one, and a chain deeper than the user
    // keys' nesting limit is refused with the bell (a key that names itself
    // would never end). The text each run appended to ReceiveBuffer is noted
    // by the numbers of its bytes there, with the depth of the run.
    struct HostKeyText {
        std::uint64_t from = 0, to = 0;  // byte numbers [from, to) in ReceiveBuffer
        int depth = 0;
    };
    std::deque<HostKeyText> HostKeyTexts_;
    // The depth a key run by a sequence whose last byte is numbered last would have.
    int HostKeyRunDepth(std::uint64_t last);

    // ---- Terminal configuration ----------------------------------------------
    EscResult EscTermModes(const EscSequence& seq);    // ESC &k
    EscResult EscTermStraps(const EscSequence& seq);   // ESC &s
    EscResult EscTermConfig(const EscSequence& seq);   // ESC &x
    EscResult EscPrintOptions(const EscSequence& seq); // ESC %p
    // The escape trace (strap N): temp/mvesc.txt, file 4, open while the strap is set.
    static constexpr int EscTraceFileNumber = 4;
    std::string EscTraceFilePath() const;
    // Opens a fresh trace when EscLogStrap is set, else closes and prints it.
    void SwitchEscTrace();

    // ---- The program's own ESC % sequences -------------------------------------
    // ESC %k: forms-window link. Ends the poll when it asks for the forms window.
    EscResult EscFormsLink(const EscSequence& seq);
    EscResult EscColorScheme(const EscSequence& seq);  // ESC %x
    EscResult EscNetworkType(const EscSequence& seq);  // ESC %c
    EscResult EscDisplayDump(const EscSequence& seq);  // ESC %d

    // ---- Status and identity replies -------------------------------------------
    // The reply of kind StatusID (-1 to 8; StatusIDdevice 4 or 6 for kind 6),
    // terminator included.
    std::string BuildTerminalStatus(int StatusID, int StatusIDdevice);
    // The send-or-defer rule for a status request with ReplyDataType code
    // ReplyCode: sends the reply at once, sends DC2, or leaves it waiting in
    // BlockDataType for the host's DC1.
    void SendOrDeferStatus(int ReplyCode, int StatusID, int StatusIDdevice);
    EscResult EscStatusRequest(const EscSequence& seq); // ESC *s

    // ---- Display width and device control ------------------------------------
    EscResult EscDisplayWidth(const EscSequence& seq);   // ESC &w
    EscResult EscDeviceControl(const EscSequence& seq);  // ESC &p

protected:
    Platform& platform_;
    Links links_;
    HostStream& host();
};

} // namespace mv
