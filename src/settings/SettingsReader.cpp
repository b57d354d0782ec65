// The settings file reader: matches lines by key text and stores values.

#include "settings/Settings.h"

#include "comm/ConnectionSettings.h"
#include "display/DisplayMemory.h"
#include "settings/SettingsFiles.h"
#include "comm/Comm.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace mv {

using namespace settingsfile;

namespace {
constexpr size_t kKeyTextStart = 500;  // byte 501, 0-based
constexpr size_t kStep = 100;

// A connection key's value goes into c; false for the other keys.
bool AssignConnectionValue(ConnectionSettings& c, int index, const std::string& value)
{
    // A number, or nothing when it does not fit a 32-bit integer.
    auto number = [&]() { return Settings::RoundToLong(Settings::ReadNumber(value)); };
    auto inRange = [&](int lo, int hi) -> std::optional<int> {
        auto n = number();
        if (n && *n >= lo && *n <= hi) return n;
        return std::nullopt;  // out of range: the setting keeps its value
    };
    switch (index) {
    case 1: c.BaudRate = value; return true;
    case 2: c.CommPort = value; return true;
    case 3: c.HandShakeProtocol = value; return true;
    case 4: c.RespondToEnqFlag = value == "Yes"; return true;
    case 5: c.Parity = value; return true;
    case 6: c.DataBits = value; return true;
    case 7: c.StopBits = value; return true;
    case 8: c.EchoMode = value == "On"; return true;
    case 15: if (auto n = inRange(0, 1)) c.ConnectType = *n; return true;
    case 16: if (auto n = inRange(1, 65535)) c.TelnetPort = *n; return true;
    case 17: c.TelnetTerminalType = value; return true;
    case 23: if (auto n = number()) c.NSVTPort = *n; return true;
    case 24: if (auto n = inRange(0, 3)) c.NetworkType = *n; return true;
    case 70: c.DialPrefix = value; return true;
    case 83: c.SSHUser = value; return true;
    default: break;
    }
    if (index >= 18 && index <= 22) { c.TelnetAddr[size_t(index - 18)] = value; return true; }
    if (index >= 35 && index <= 59) { c.TelnetAddr[size_t(index - 30)] = value; return true; }
    if (index >= 60 && index <= 69) {
        c.PhoneNumbers[size_t(index - 60)] = value == "[direct connect]" ? std::string(kDirectConnectEntry) : value;
        return true;
    }
    return false;
}
} // namespace

int Settings::ReadKeyText(const std::string& path, std::string& text)
{
    text.clear();
    int fd = -1;
    if (OpenRegularFile(path, O_RDONLY, fd) != 0) return -1;

    // The file as the program writes it, whatever editor saved it last: a
    // UTF-8 byte-order mark at its start is passed over and a line feed
    // without its carriage return (Unix line ends, or a line edited with
    // them) reads as CR LF, so the header takes its written size and the key
    // text starts where the writer put it.
    std::string ready;  // read and made regular, not yet handed out
    bool atStart = true, endOfFile = false, lastWasCr = false;
    auto readMore = [&]() -> int {
        char raw[512];
        ssize_t r;
        do r = ::read(fd, raw, sizeof raw);
        while (r < 0 && errno == EINTR);
        if (r < 0) return ErrorNumberFromErrno(errno);
        if (r == 0) {
            endOfFile = true;
            return 0;
        }
        std::string_view chunk(raw, size_t(r));
        if (atStart) {
            // A regular file's first read gives the mark whole.
            atStart = false;
            if (chunk.substr(0, 3) == "\xEF\xBB\xBF") chunk.remove_prefix(3);
        }
        for (char ch : chunk) {
            if (ch == '\n' && !lastWasCr) ready.push_back('\r');
            ready.push_back(ch);
            lastWasCr = ch == '\r';
        }
        return 0;
    };
    // Fills buf with up to n bytes; fewer only at the end of the file.
    auto readUpTo = [&](char* buf, size_t n, size_t& got) -> int {
        while (ready.size() < n && !endOfFile)
            if (int e = readMore(); e != 0) return e;
        got = std::min(n, ready.size());
        ready.copy(buf, got);
        ready.erase(0, got);
        return 0;
    };

    // Steps of 100 bytes from byte 501; a step that begins with NUL (or lies
    // past the end) ends the text, so the rest of the file is never read. The
    // missing end of a last, partial step is not file content and is not taken.
    char buf[kKeyTextStart > kStep ? kKeyTextStart : kStep];
    size_t got = 0;
    int err = readUpTo(buf, kKeyTextStart, got);
    if (err == 0 && got == kKeyTextStart) {
        for (;;) {
            err = readUpTo(buf, kStep, got);
            if (err != 0 || got == 0 || buf[0] == '\0') break;
            text.append(buf, got);
            if (got < kStep) break;
        }
    }
    ::close(fd);
    if (err != 0) {
        text.clear();
        return err;
    }
    return text.empty() ? -1 : 0;
}

void Settings::DecodeUserKey(int k, const std::string& value)
{
    const size_t i = size_t(k);
    const char attr = value.empty() ? '\0' : value[0];
    userKeyAttr_[i] = attr == 'L' ? 1 : attr == 'T' ? 2 : 0;
    funcKeyLabel1_[5][i] = TrimRight(value.size() > 1 ? std::string_view(value).substr(1, 8) : "");
    funcKeyLabel2_[5][i] = TrimRight(value.size() > 9 ? std::string_view(value).substr(9, 8) : "");
    std::string out;
    const std::string enc = value.size() > 17 ? value.substr(17) : std::string();
    for (size_t p = 0; p < enc.size();) {
        if (enc[p] == '\\') {
            const std::string digits = enc.substr(p + 1, 3);
            p += 1 + digits.size();
            const std::optional<int> code = RoundToLong(ReadNumber(digits));
            if (code && *code >= 0 && *code <= 255) out.push_back(char(*code));
        } else {
            out.push_back(enc[p++]);
        }
    }
    userKeyString_[i] = out;
}

void Settings::AssignReadValue(int index, const std::string& value)
{
    // The connection's keys change a copy of its settings, which it then takes.
    ConnectionSettings c = links_.connection->connection();
    if (AssignConnectionValue(c, index, value)) {
        links_.connection->SetConnection(c);
        return;
    }
    // A number, or nothing when it does not fit a 32-bit integer.
    auto number = [&]() { return RoundToLong(ReadNumber(value)); };
    auto inRange = [&](int lo, int hi) -> std::optional<int> {
        auto n = number();
        if (n && *n >= lo && *n <= hi) return n;
        return std::nullopt;  // out of range: the setting keeps its value
    };
    auto setWidth = [&](int width) {
        links_.mem->SetDisplayWidth(width);
        links_.mem->SetMargins(links_.mem->LeftMargin(), width - 1);
    };

    switch (index) {
    case 9: if (auto n = inRange(0, 3)) fontIndex_ = *n; return;
    case 10: case 12: return;
    case 11: if (auto n = inRange(0, 12)) colorIndex_ = *n; return;
    case 13:
        if (auto n = number()) printFontHeight_ = (*n < 0 || *n > 25) ? 9 : *n;
        return;
    // Any value but 0 is inverse video, kept as -1.
    case 14: if (auto n = number()) SetInverseVideo(*n != 0); return;
    case 25: case 26: {
        // Window positions in twips; a value no screen can have keeps the
        // stored default.
        const double v = double(float(ReadNumber(value)));
        if (!std::isfinite(v) || v < -491520.0 || v > 491520.0) return;
        (index == 25 ? leftPosition_ : topPosition_) = v;
        return;
    }
    case 27: keyboardEnterKey_ = value == "Enter" ? 1 : 0; return;
    case 28: numpadEnterKey_ = value == "Enter" ? 1 : value == "Tab" ? 2 : 0; return;
    case 29:
        controlCodeFlag_ = value == "True";
        // Put the control-character handling into effect and save key 29
        // through the menu command of the stored mode.
        if (controlCodeFlag_) links_.keyboard->XmitCntlChar_Click();
        else links_.keyboard->ProcessCntlChar_Click();
        return;
    case 30: {
        const double v = ReadNumber(value);
        setWidth(v == 599 ? 200 : v == 899 ? 132 : 80);
        return;
    }
    case 31: windowMaximized_ = value == "Yes"; return;
    case 32: capsLockMode_ = value == "True"; return;
    case 33:
        cursorStyle_ = value == "Underline" ? 1 : 2;
        cursorShape_ = cursorStyle_;
        savedCursorShape_ = cursorStyle_;
        return;
    case 34: functionKeyLayout_ = value == "Natural" ? 1 : value == "Natural Elite" ? 2 : 0; return;
    case 71: language_ = value; return;
    case 72: hostCharacterSet_ = Upper(value) == "ROMAN 8/9" ? "Roman8" : "Latin1"; return;
    case 81: {
        const auto n = number();
        if (n) setWidth(*n == 200 || *n == 132 ? *n : 80);
        return;
    }
    case 82: smartReturnMode_ = value == "True"; return;
    case 84: return;  // a stored password is ignored: it is asked for when connecting
    default: break;
    }
    if (index >= 73 && index <= 80) DecodeUserKey(index - 73, value);
}

int Settings::ReadSettingsFile(const std::string& FileName)
{
    // Keys noted for a rewrite are in the file before it is read.
    WriteNotedKeys();
    MakeProgramFolders();
    if (FileOpenError(FileName) != 0) return 0;

    std::string text;
    if (int r = ReadKeyText(FileName, text); r != 0) return r;

    KeyNameMatcher keys(settingsKeys_.data(), SettingsKeyCount);
    ForEachKeyLine(text, [&](const std::string& name, const std::string& rawValue) {
        // A value longer than any setting needs is cut: a window title, a
        // host name or a key string of megabytes serves nobody.
        const std::string value = Trim(rawValue).substr(0, MaxValueLength);
        // A line without a value neither sets nor takes its key.
        if (value.empty()) return;
        if (int k = keys.Take(name); k != 0) AssignReadValue(k, value);
    });
    return 0;
}

ConnectionSettings Settings::StoredConnection() const
{
    ConnectionSettings c;
    std::string file;
    if (!PointedSettingsFile(file)) file = DefaultSettingsFilePath();
    if (FileOpenError(file) != 0) return c;
    std::string text;
    if (ReadKeyText(file, text) != 0) return c;
    KeyNameMatcher keys(settingsKeys_.data(), SettingsKeyCount);
    ForEachKeyLine(text, [&](const std::string& name, const std::string& rawValue) {
        const std::string value = Trim(rawValue).substr(0, MaxValueLength);
        if (value.empty()) return;
        if (int k = keys.Take(name); k != 0) AssignConnectionValue(c, k, value);
    });
    return c;
}

} // namespace mv
