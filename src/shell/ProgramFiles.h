#pragma once
// The program's folder and its files: the folders made under it, the files
// opened under numbers 1 to 255 that stay open across procedures, and the
// temporary files handed out under temp/. One of the shell's components;
// the rest of the program is handed it on its own.

#include "display/DisplayNeeds.h"
#include "host/HostNeeds.h"

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace mv {

class ErrorReports;
class Platform;

class ProgramFiles : public host_needs::ProgramFiles, public display_needs::ProgramFiles {
public:
    // folder: the program folder as the options give it ("" for the default).
    ProgramFiles(Platform& platform, const std::string& folder);
    ~ProgramFiles();
    ProgramFiles(const ProgramFiles&) = delete;
    ProgramFiles& operator=(const ProgramFiles&) = delete;
    // A failed write is reported through the error reports.
    void Connect(ErrorReports& errors) { errors_ = &errors; }

    // The one folder every part of the program uses: App::options.programFolder
    // when set, else $MORVEX_HOME, else ~/.local/share/morvex (XDG data home).
    const std::string& ProgramFolder() const { return programFolder_; }
    // ProgramFolder() + "/" + relative ("temp/mvdebug.txt" ...). While
    // another run shares the folder (SharedFolder), the files of temp/ that
    // a run writes under fixed names (the log, the trace, the record
    // captures, the script's work copy ...) are this run's own:
    // "temp/mvlog.txt" gives temp/mvlog-<tag>.txt.
    std::string ProgramPath(const std::string& relative) const;
    // Another run held the program folder when this one started.
    bool SharedFolder() const { return !runTag_.empty(); }
    // This run's tag in the names of its own ("" when it has the folder to itself).
    const std::string& RunTag() const { return runTag_; }
    // name ("mvlog.txt") as the run of tag names it: "mvlog-<tag>.txt".
    static std::string RunFileName(const std::string& name, const std::string& tag);
    // The folder chosen when no option is given (environment, then XDG).
    static std::string DefaultProgramFolder();
    // Makes fonts, temp, config and cache under the program folder; failures are ignored.
    void MakeProgramFolders();
    // Start-up's first step: the temporary files an earlier run of the
    // program left in temp/, cache/ and config/ (a run that was killed, or ended with
    // record mode or the log still on) go - the program's own names only
    // (StaleFileName), never another file. Every run holds the program
    // folder's run lock, shared, for its life (the system lets go of it when
    // the process ends, however it ends): the files go only when this start
    // gets the lock to itself, so a run that lives keeps everything it
    // uses, and this run takes names of its own (SharedFolder). When the
    // folder cannot be locked (a file system without locks) nothing goes.
    // True when the files were removed.
    bool RemoveStaleFiles();
    // A name the program gives a temporary file of its own in folder
    // ("temp", "cache" or "config"), a run's own names of temp/ included.
    static bool StaleFileName(const std::string& folder, const std::string& name);

    // Files are opened under numbers 1 to 255 and stay open across procedures
    // (3 trace, 4 escape trace, 5 form download, 6 log, 9/10 record captures,
    // 11 script work file). Results are error numbers, 0 for success.
    int OpenFileNumber(int FileNumber, const std::string& Path, FileMode Mode,
                       unsigned Permissions = 0666);
    int CloseFileNumber(int FileNumber);
    void CloseAllFiles();
    bool FileNumberOpen(int FileNumber) const;
    std::string FileNumberPath(int FileNumber) const;
    // The lowest number not in use (0 when all are).
    int FreeFile() const;
    // Reads one line: it ends at CR or CR LF (a lone LF stays in the line).
    // 62 at the end of the file, 52 for a number that is not open, 59 for a
    // line longer than MaxLineLength (Line then holds its first bytes).
    int LineInput(int FileNumber, std::string& Line);
    static constexpr size_t MaxLineLength = 64 * 1024;
    bool EndOfFile(int FileNumber);
    // Writes bytes as they are (no line end). A write that fails leaves a
    // regular file as it was before it (no torn line stays at its end).
    int WriteFileText(int FileNumber, const std::string& Text);

    // ---- Module utilities --------------------------------------------------
    // Hands out a free temporary name under temp/ and a file number from 18 to
    // 255 (0 and "" when none). The file is created empty, exclusively and
    // readable by its owner only, so nobody else can take the name meanwhile.
    // At most 238 such files exist at once: a number comes free when the
    // files named under it are removed (and it is not open).
    int MakeTempFileName(const std::string& Prefix, std::string& FileName);
    void DeleteTempFiles();
    // Start-up's fresh list: no temporary file handed out yet.
    void ForgetTempFiles()
    {
        tempFileNames_.clear();
        tempFileNumbers_.clear();
        tempFileCount_ = 0;
        lastTempFileNumber_ = 17;
    }
    const std::vector<std::string>& TempFileNames() const { return tempFileNames_; }
    int TempFileCount() const { return tempFileCount_; }
    int LastTempFileNumber() const { return lastTempFileNumber_; }
    int FileOpenError(const std::string& Path) const;
    static std::string TakeToken(std::string& Text, const std::string& Delim);
    static std::string TakeTokenWithDelimiter(std::string& Text, const std::string& Delim);
    // Writes Text and CR LF to an open numbered file. A failed write is
    // reported once per file, naming the file, and its error number
    // returned (0 on success).
    int MVFileWrite(const std::string& Text, int FileNumber);
    // Waits Seconds while window events run (a re-entry point).
    void MVPause(double Seconds);
    // The error reports, as the host's files see them.
    void ReportError(const std::string& ProcName, int ErrNumber, const std::string& Detail);
    // Seeds the temporary-name generator (the sequence is the same in every run).
    std::mt19937& TempNameRandom() { return tempNameRandom_; }

private:
    struct OpenFile {
        std::FILE* fp = nullptr;
        std::string path;
        FileMode mode = FileMode::Input;
        bool writeErrorReported = false;
    };
    std::map<int, OpenFile> files_;
    std::set<int> badNumberReported_;
    int lastTempFileNumber_ = 17;
    std::vector<std::string> tempFileNames_;
    std::vector<int> tempFileNumbers_;  // the number each name was handed out with
    int tempFileCount_ = 0;
    std::mt19937 tempNameRandom_;
    std::string programFolder_;
    int runLockFd_ = -1;  // the program folder, held with a shared lock (RemoveStaleFiles)
    std::string runTag_;  // set while another run shares the folder (ProgramPath)
    Platform& platform_;
    ErrorReports* errors_ = nullptr;
};

} // namespace mv
