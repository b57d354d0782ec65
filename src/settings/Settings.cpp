// The key table, the defaults, the text helpers, the file helpers and the
// settings file writer.

#include "settings/Settings.h"

#include "comm/ConnectionSettings.h"
#include "display/DisplayMemory.h"
#include "settings/SettingsFiles.h"
#include "shell/Shell.h"
#include "comm/Comm.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv {

namespace {

const char* const kKeyTexts[Settings::SettingsKeyCount + 1] = {
    "",
    "Baud Rate = ", "Communication Port = ", "HandShake Protocol = ", "Respond to ENQ = ",
    "Parity = ", "Number of Data Bits = ", "Number of Stop Bits = ", "Echo = ",
    "Font Index = ", "Size Index = ", "Color Index = ", "AutoSave = ",
    "PrintFontHeight = ", "InverseVideo = ", "Connect Type = ", "Telnet Port = ",
    "Telnet Terminal Type = ",
    "TelnetAddr1 = ", "TelnetAddr2 = ", "TelnetAddr3 = ", "TelnetAddr4 = ", "TelnetAddr5 = ",
    "NSVT port = ", "Network Type = ", "Left Position = ", "Top Position = ",
    "Keyboard Enter Key = ", "Numpad Enter Key = ", "Control Code Flag = ", "MaxRow = ",
    "Window Maximized = ", "Caps Lock Mode = ", "Cursor Style = ", "Function Key Layout = ",
    "TelnetAddr6 = ", "TelnetAddr7 = ", "TelnetAddr8 = ", "TelnetAddr9 = ", "TelnetAddr10 = ",
    "TelnetAddr11 = ", "TelnetAddr12 = ", "TelnetAddr13 = ", "TelnetAddr14 = ", "TelnetAddr15 = ",
    "TelnetAddr16 = ", "TelnetAddr17 = ", "TelnetAddr18 = ", "TelnetAddr19 = ", "TelnetAddr20 = ",
    "TelnetAddr21 = ", "TelnetAddr22 = ", "TelnetAddr23 = ", "TelnetAddr24 = ", "TelnetAddr25 = ",
    "TelnetAddr26 = ", "TelnetAddr27 = ", "TelnetAddr28 = ", "TelnetAddr29 = ", "TelnetAddr30 = ",
    "Phone Number1 = ", "Phone Number2 = ", "Phone Number3 = ", "Phone Number4 = ",
    "Phone Number5 = ", "Phone Number6 = ", "Phone Number7 = ", "Phone Number8 = ",
    "Phone Number9 = ", "Phone Number10 = ",
    "Dial-out prefix = ", "Language = ", "Host Character Set = ",
    "F1 = ", "F2 = ", "F3 = ", "F4 = ", "F5 = ", "F6 = ", "F7 = ", "F8 = ",
    "Max Display Width = ", "Smart Return Mode = ", "SSH User Login = ", "SSH Login Password = ",
};

const char* Word(bool value, const char* yes, const char* no) { return value ? yes : no; }

// Whether the regular file at path holds exactly these bytes.
bool FileHolds(const std::string& path, const std::string& bytes)
{
    int fd = -1;
    if (settingsfile::OpenRegularFile(path, O_RDONLY, fd) != 0 || fd < 0) return false;
    std::string held(bytes.size() + 1, '\0');
    size_t got = 0;
    while (got < held.size()) {
        const ssize_t n = ::read(fd, held.data() + got, held.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    return got == bytes.size() && held.compare(0, got, bytes) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Byte helpers

namespace settingsfile {

std::string Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s)
{
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s)
{
    size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ') --e;
    return std::string(s.substr(0, e));
}

std::string Upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}

int ErrorNumberFromErrno(int err, const std::string& path)
{
    return ErrorReports::ErrorNumberFromErrno(err, path);
}

int OpenRegularFile(const std::string& path, int flags, int& fd)
{
    fd = -1;
    if (path.empty()) return 75;
    // O_NONBLOCK: opening a FIFO must not wait for a writer. Only a regular
    // file is read or written; a device, FIFO, socket or folder is refused.
    const int f = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (f < 0) return ErrorNumberFromErrno(errno, path);
    struct stat st {};
    if (::fstat(f, &st) != 0) {
        const int err = ErrorNumberFromErrno(errno, path);
        ::close(f);
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(f);
        return 75;
    }
    ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) & ~O_NONBLOCK);
    fd = f;
    return 0;
}

int FileOpenError(const std::string& path)
{
    int fd = -1;
    const int err = OpenRegularFile(path, O_RDONLY, fd);
    if (fd >= 0) ::close(fd);
    return err;
}

int NotRegularFileError(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;  // missing: it may be created
    return S_ISREG(st.st_mode) ? 0 : 75;
}

int ReadFileAt(const std::string& path, size_t offset, size_t length, std::string& bytes, bool& opened)
{
    bytes.clear();
    opened = false;
    int fd = -1;
    if (OpenRegularFile(path, O_RDONLY, fd) != 0) return 0;
    opened = true;
    bytes.resize(length);
    size_t got = 0;
    int result = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, bytes.data() + got, length - got, off_t(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            result = ErrorNumberFromErrno(errno);
            break;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    bytes.resize(result == 0 ? got : 0);
    return result;
}

} // namespace settingsfile

using namespace settingsfile;

// ---------------------------------------------------------------------------

Settings::Settings()
{
    for (int i = 0; i <= SettingsKeyCount; ++i) settingsKeys_[size_t(i)] = kKeyTexts[i];
}

void Settings::Connect(const Links& links)
{
    links_ = links;
    settingsFileName_ = DefaultSettingsFilePath();
}

void Settings::SetDefaults()
{
    links_.connection->SetConnectionDefaults();
    links_.mem->SetDisplayWidth(80);
    links_.mem->ClearMargins();
    keyboardEnterKey_ = 0;
    numpadEnterKey_ = 0;
    smartReturnMode_ = true;
    capsLockMode_ = false;
    cursorStyle_ = 1;
    cursorShape_ = 1;
    savedCursorShape_ = 1;
    functionKeyLayout_ = 0;
    language_ = "English";
    hostCharacterSet_ = "Roman8";
    dialogCancelled_ = false;
    fontIndex_ = 1;
    colorIndex_ = 9;
    inverseVideo_ = 0;
    printFontHeight_ = 10;
    leftPosition_ = -999;
    topPosition_ = -999;
    windowMaximized_ = false;
    controlCodeFlag_ = false;
    termConfigSaved_ = false;
    settingsFileName_ = DefaultSettingsFilePath();
}

// ---------------------------------------------------------------------------
// Paths

std::string Settings::ProgramFolder() const { return links_.folders->ProgramFolder(); }
std::string Settings::ConfigFolder() const { return ProgramFolder() + "/config"; }
std::string Settings::PointerFilePath() const { return ConfigFolder() + "/default.mvx"; }
std::string Settings::DefaultSettingsFilePath() const { return ConfigFolder() + "/default.mvd"; }

void Settings::MakeProgramFolders() const { links_.folders->MakeProgramFolders(); }

void Settings::ReportError(const std::string& procedure, int number, const std::string& detail)
{
    reportedErrors_.push_back({procedure, number, detail});
    links_.errors->ReportError(procedure, number, detail);
}

// ---------------------------------------------------------------------------
// Numbers

double Settings::ReadNumber(std::string_view text)
{
    // Blanks (and tabs, line feeds) are skipped wherever they stand.
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s.push_back(c);

    size_t i = 0;
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num.push_back(s[i++]);
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { num.push_back(s[i++]); digits = true; }
    if (i < s.size() && s[i] == '.') {
        num.push_back(s[i++]);
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') { num.push_back(s[i++]); digits = true; }
    }
    if (!digits) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp.push_back(s[j++]);
        size_t start = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp.push_back(s[j++]);
        if (j > start) num += exp;
    }
    return std::strtod(num.c_str(), nullptr);
}

std::optional<int> Settings::RoundToLong(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(saved);
    if (r < double(INT_MIN) || r > double(INT_MAX)) return std::nullopt;
    return int(r);
}

std::string Settings::FormatSingle(double value)
{
    const float f = float(value);
    if (f == 0.0f) return "0";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.7G", double(f));
    std::string s = buf;
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
    return s;
}

// ---------------------------------------------------------------------------
// Values

std::string Settings::UserKeySetting(int k) const
{
    std::string v;
    const int attr = userKeyAttr_[size_t(k)];
    v += attr == 1 ? 'L' : attr == 2 ? 'T' : 'N';
    for (const std::string* label : {&funcKeyLabel1_[5][size_t(k)], &funcKeyLabel2_[5][size_t(k)]}) {
        std::string cap = (*label + "        ").substr(0, 8);
        // Captions come from the host: a control character must not add or
        // cut lines of the file.
        for (char& c : cap)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        v += cap;
    }
    for (char c : userKeyString_[size_t(k)]) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03u", unsigned(u));
            v += buf;
        } else {
            v.push_back(c);
        }
    }
    return v;
}

std::optional<std::string> Settings::KeyValueText(int index) const
{
    const ConnectionSettings& c = links_.connection->connection();
    switch (index) {
    case 1: return c.BaudRate;
    case 2: return c.CommPort;
    case 3: return c.HandShakeProtocol;
    case 4: return Word(c.RespondToEnqFlag, "Yes", "No");
    case 5: return c.Parity;
    case 6: return c.DataBits;
    case 7: return c.StopBits;
    case 8: return Word(c.EchoMode, "On", "Off");
    case 9: return std::to_string(fontIndex_);
    case 11: return std::to_string(colorIndex_);
    case 13: return std::to_string(printFontHeight_);
    case 14: return std::to_string(inverseVideo_);
    case 15: return std::to_string(c.ConnectType);
    case 16: return std::to_string(c.TelnetPort);
    case 17: return c.TelnetTerminalType;
    case 23: return std::to_string(c.NSVTPort);
    case 24: return std::to_string(c.NetworkType);
    case 25: return FormatSingle(leftPosition_);
    case 26: return FormatSingle(topPosition_);
    case 27: return keyboardEnterKey_ == 0 ? "Return" : "Enter";
    case 28: return numpadEnterKey_ == 1 ? "Enter" : numpadEnterKey_ == 2 ? "Tab" : "Return";
    case 29: return Word(controlCodeFlag_, "True", "False");
    case 31: return Word(windowMaximized_, "Yes", "No");
    case 32: return Word(capsLockMode_, "True", "False");
    case 33: return cursorStyle_ == 1 ? "Underline" : "Block";
    case 34: return functionKeyLayout_ == 1 ? "Natural" : functionKeyLayout_ == 2 ? "Natural Elite" : "Standard";
    case 70: return Trim(c.DialPrefix);
    case 71: return language_;
    case 72: return hostCharacterSet_ == "Roman8" ? "Roman 8/9" : "ISO Latin-1";
    case 81: return std::to_string(links_.mem->MaxDisplayWidth());
    case 82: return Word(smartReturnMode_, "True", "False");
    case 83: return Trim(c.SSHUser);
    case 84: return std::string();  // the password is never written
    default: break;
    }
    if (index >= 18 && index <= 22) return c.TelnetAddr[size_t(index - 18)];
    if (index >= 35 && index <= 59) return c.TelnetAddr[size_t(index - 30)];
    if (index >= 60 && index <= 69) return c.PhoneNumbers[size_t(index - 60)];
    if (index >= 73 && index <= 80) return UserKeySetting(index - 73);
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Layout

namespace settingsfile {

std::string StarLine() { return std::string(12, ' ') + std::string(58, '*') + "\r\n"; }

std::string Centred(const std::string& text)
{
    const double n = (80.0 - double(text.size())) / 2.0 - 1.0;
    const int blanks = std::max(0, Settings::RoundToLong(n).value_or(0));
    return std::string(size_t(blanks), ' ') + text;
}

bool IsOptionalKey(int index)
{
    return (index >= 18 && index <= 22) || (index >= 35 && index <= 69);
}

std::string KeyLine(const std::string& keyText, const std::string& value)
{
    const size_t pad = keyText.size() < 40 ? 40 - keyText.size() : 0;
    return std::string(pad, ' ') + keyText + value + "\r\n";
}

void ForEachKeyLine(const std::string& text,
                    const std::function<void(const std::string& name, const std::string& rawValue)>& onLine)
{
    std::string clean;
    clean.reserve(text.size());
    for (char ch : text)
        if (ch != '\n') clean.push_back(ch);

    size_t pos = 0;
    while (pos < clean.size()) {
        size_t cr = clean.find('\r', pos);
        if (cr == std::string::npos) cr = clean.size();
        const std::string line = clean.substr(pos, cr - pos);
        pos = cr + 1;
        if (line.empty()) break;
        const size_t eq = line.find('=');
        const std::string name = Upper(Trim(eq == std::string::npos ? line : line.substr(0, eq)));
        onLine(name, eq == std::string::npos ? std::string() : line.substr(eq + 1));
    }
}

KeyNameMatcher::KeyNameMatcher(const std::string* keyTexts, int count)
    : names_(size_t(count) + 1), taken_(size_t(count) + 1, false)
{
    for (int k = 1; k <= count; ++k) {
        const std::string& key = keyTexts[k];
        names_[size_t(k)] = Upper(key.substr(0, key.size() >= 3 ? key.size() - 3 : 0));
    }
}

int KeyNameMatcher::Take(const std::string& upperName)
{
    for (size_t k = 1; k < names_.size(); ++k) {
        if (!taken_[k] && names_[k] == upperName) {
            taken_[k] = true;
            return int(k);
        }
    }
    return 0;
}

} // namespace settingsfile

std::string Settings::BuildHeader(const std::string& FileName)
{
    std::string name = Trim(FileName);
    // A name too long for its line keeps its end, where the file's own name
    // stands, so the header stays 490 bytes.
    if (name.size() > 79) name = "..." + name.substr(name.size() - 76);
    std::string nameLine = Centred(name);
    nameLine.resize(80, ' ');
    std::string h;
    h += "\r\n\r\n";
    h += StarLine() + StarLine();
    h += "\r\n\r\n";
    h += Centred("Marbolite Terminal") + "\r\n";
    h += Centred("Configuration Settings") + "\r\n";
    h += "\r\n";
    h += nameLine + "\r\n";
    h += "\r\n\r\n";
    h += StarLine() + StarLine();
    h += "\r\n\r\n";
    return h;
}

std::string Settings::BuildClosing() { return "\r\n\r\n" + StarLine() + StarLine(); }

const std::vector<int>& Settings::WriteOrder()
{
    static const std::vector<int> order = [] {
        std::vector<int> o = {31, 25, 26, 81, 9, 11, 14, 13, 33, 27, 28, 82, 32, 34};
        for (int k = 73; k <= 80; ++k) o.push_back(k);
        for (int k : {71, 72, 29}) o.push_back(k);
        for (int k = 1; k <= 8; ++k) o.push_back(k);
        for (int k : {15, 16, 17, 23, 24}) o.push_back(k);
        for (int k = 18; k <= 22; ++k) o.push_back(k);
        for (int k = 35; k <= 59; ++k) o.push_back(k);
        o.push_back(70);
        for (int k = 60; k <= 69; ++k) o.push_back(k);
        o.push_back(83);
        o.push_back(84);
        return o;
    }();
    return order;
}

// ---------------------------------------------------------------------------
// Replacing a file

int Settings::WriteFileReplacing(const std::string& path, const std::string& bytes)
{
    namespace fs = std::filesystem;
    if (path.empty()) return 75;
    // Only a regular file is replaced: a device, FIFO, socket or folder of
    // that name (or a link to one) is left as it is.
    if (int err = NotRegularFileError(path); err != 0) return err;
    const fs::path target(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The replacement is written under a name of its own, made new: another
    // run of the program saving the same file at the same time writes its
    // own, and neither renames or removes the other's.
    std::string temp = (dir / ("." + target.filename().string() + ".new.XXXXXX")).string();

    // A file its owner made read-only is not replaced, whoever runs the
    // program (the superuser's access() would allow it).
    bool replacing = false;
    if (struct stat st {}; ::stat(path.c_str(), &st) == 0) {
        if (!(st.st_mode & S_IWUSR)) return 70;
        if (::access(path.c_str(), W_OK) != 0) return ErrorNumberFromErrno(errno);
        replacing = true;
        // The file already holds these bytes, with the access a replacement
        // would give it: there is nothing to write, and nothing to wait for
        // the disk for (the settings are saved as they were read at every
        // start).
        if ((st.st_mode & 07777) == 0600 && st.st_size == static_cast<off_t>(bytes.size()) &&
            st.st_uid == ::geteuid() && FileHolds(path, bytes))
            return 0;
    }

    // Made owner-only and exclusively (never through a link). A leftover of
    // an interrupted write goes at the next start (ProgramFiles::RemoveStaleFiles).
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return ErrorNumberFromErrno(err, temp);
    }
    ::fchmod(fd, 0600);
    size_t done = 0;
    int result = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            result = ErrorNumberFromErrno(errno);
            break;
        }
        done += size_t(n);
    }
    // Forced to the disk before it takes the place of a file, so that a
    // crash leaves the old contents or the new, never an empty file instead
    // of the old. A new file (a first start's) has nothing to lose: an empty
    // one reads as no settings and is written again.
    if (result == 0 && replacing && ::fsync(fd) != 0) result = ErrorNumberFromErrno(errno);
    if (::close(fd) != 0 && result == 0) result = ErrorNumberFromErrno(errno);
    if (result == 0 && ::rename(temp.c_str(), path.c_str()) != 0) result = ErrorNumberFromErrno(errno);
    if (result != 0) ::unlink(temp.c_str());
    return result;
}

// ---------------------------------------------------------------------------
// What may be overwritten with settings

bool Settings::IsSettingsText(std::string_view bytes)
{
    // A key as files name them: a letter, then letters, digits, blanks and
    // hyphens ("Dial-out prefix", "TelnetAddr12"). Keys the reader does not
    // know are allowed: it passes over them, and older files hold some.
    const auto isKeyName = [](std::string_view key) {
        if (key.empty() || !std::isalpha(static_cast<unsigned char>(key[0]))) return false;
        return std::all_of(key.begin(), key.end(), [](char ch) {
            const unsigned char c = static_cast<unsigned char>(ch);
            return std::isalnum(c) || c == ' ' || c == '-';
        });
    };
    if (bytes.empty()) return true;
    // A UTF-8 byte-order mark, as some editors write, stands before the text.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    bool sawKeyOrTitle = false;
    bool nameLineNext = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t lf = bytes.find('\n', pos);
        if (lf == std::string_view::npos) break;  // broken off: not judged
        std::string_view line = bytes.substr(pos, lf - pos);
        pos = lf + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string text = Trim(line);
        if (text.empty()) continue;
        if (nameLineNext) {
            // The header's file-name line: the name the file was written under.
            nameLineNext = false;
            if (text.find('=') == std::string::npos) continue;
        }
        if (text.find_first_not_of('*') == std::string::npos) continue;  // a star line
        if (text == "Marbolite Terminal") {
            sawKeyOrTitle = true;
            continue;
        }
        if (text == "Configuration Settings") {
            sawKeyOrTitle = true;
            nameLineNext = true;
            continue;
        }
        const size_t eq = text.find('=');
        if (eq == std::string::npos || !isKeyName(Trim(std::string_view(text).substr(0, eq)))) return false;
        sawKeyOrTitle = true;
    }
    return sawKeyOrTitle;
}

int Settings::SettingsTargetError(const std::string& path)
{
    if (path.empty()) return 75;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;  // missing: it is created
    if (!S_ISREG(st.st_mode)) return 75;
    if (!(st.st_mode & S_IWUSR)) return 70;
    std::string bytes;
    bool opened = false;
    if (int err = ReadFileAt(path, 0, size_t(st.st_size), bytes, opened); err != 0) return err;
    if (!opened) return FileOpenError(path);
    return IsSettingsText(bytes) ? 0 : 75;
}

// ---------------------------------------------------------------------------
// The writer

int Settings::CreateSettingsFile(const std::string& FileName)
{
    WriteNotedKeys();
    MakeProgramFolders();
    std::string bytes = BuildHeader(FileName);
    const ConnectionSettings& c = links_.connection->connection();
    for (int k : WriteOrder()) {
        // Host and phone lines are left out when their entry is empty.
        if (k >= 18 && k <= 22 && c.TelnetAddr[size_t(k - 18)].empty()) continue;
        if (k >= 35 && k <= 59 && c.TelnetAddr[size_t(k - 30)].empty()) continue;
        if (k >= 60 && k <= 69 && c.PhoneNumbers[size_t(k - 60)].empty()) continue;
        bytes += KeyLine(settingsKeys_[size_t(k)], KeyValueText(k).value_or(std::string()));
    }
    bytes += BuildClosing();
    // Only a settings file is replaced: a pointer to some other file leaves
    // that file as it is.
    if (int err = SettingsTargetError(FileName); err != 0) return err;
    return WriteFileReplacing(FileName, bytes);
}

} // namespace mv
