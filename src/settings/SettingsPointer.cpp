// The default-file pointer config/default.mvx and the File menu's commands.

#include "settings/Settings.h"

#include "display/ViewPort.h"
#include "settings/SettingsFiles.h"
#include "display/Rendering.h"
#include "forms_inline/FormsInline.h"
#include "shell/Shell.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv {

using namespace settingsfile;

namespace {

constexpr size_t kNameField = 427;  // byte 428, 0-based
constexpr size_t kNameFieldLength = 60;
constexpr int kNameTooLong = 5995;
// The most of the file the name field can lie in: a byte-order mark and the
// bytes up to the field's end, none of them widened by a line end.
constexpr size_t kHeadLength = 3 + kNameField + kNameFieldLength;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The pointer file's first bytes as the program writes them, by the same
// rule as the settings file's reader, whatever editor saved it last: a UTF-8
// byte-order mark at its start is passed over and a line feed without its
// carriage return reads as CR LF. The field's place is counted in this text.
std::string RegularHead(std::string_view raw)
{
    if (raw.substr(0, kByteOrderMark.size()) == kByteOrderMark) raw.remove_prefix(kByteOrderMark.size());
    std::string text;
    bool lastWasCr = false;
    for (char ch : raw) {
        if (ch == '\n' && !lastWasCr) text.push_back('\r');
        text.push_back(ch);
        lastWasCr = ch == '\r';
    }
    return text;
}

// Where the name field starts in the file as it lies on disk (raw, its first
// bytes): the offset whose place in the regular text is the field's. Past the
// end of the file both advance together. A bare line feed whose carriage
// return would be the last byte before the field leaves no such offset:
// blankFirst then says that the line feed is to be blanked first, and the
// field starts after it.
size_t NameFieldOnDisk(std::string_view raw, bool& blankFirst)
{
    blankFirst = false;
    size_t at = raw.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    size_t place = 0;
    bool lastWasCr = false;
    for (; at < raw.size(); ++at) {
        if (place == kNameField) return at;
        const size_t width = raw[at] == '\n' && !lastWasCr ? 2 : 1;
        if (place + width > kNameField) {
            blankFirst = true;
            return at + 1;
        }
        place += width;
        lastWasCr = raw[at] == '\r';
    }
    return at + (kNameField - place);
}

std::string Normal(const std::string& path)
{
    return std::filesystem::path(path).lexically_normal().string();
}

// Printable text in UTF-8 (how the system's file names are written): no
// control character (C0, DEL or C1) and no byte that is not part of a
// well-formed character.
bool PrintableUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7F) return false;
            ++i;
            continue;
        }
        size_t length = 0;
        char32_t code = 0, least = 0;
        if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1F, least = 0x80;
        else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0F, least = 0x800;
        else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07, least = 0x10000;
        else return false;
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (code >= 0x80 && code <= 0x9F) return false;
        i += length;
    }
    return true;
}

// A name the pointer file may give: printable, ending in a file's name (not
// in "/", "." or ".."), and not naming a folder. Anything else is damage,
// and a settings file is never read from or made under it.
bool UsableSettingsName(const std::string& name, const std::string& path)
{
    if (Trim(name).empty() || !PrintableUtf8(name)) return false;
    const size_t slash = name.find_last_of('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return false;
    struct stat st {};
    return !(::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

} // namespace

// The name as the pointer file stores it: relative to the program folder
// when the file lies inside it, so that a long program-folder path does not
// use up the 60-character field.
static std::string PointerName(const std::string& folder, const std::string& fileName)
{
    const std::string base = Normal(folder + "/");
    const std::string full = Normal(fileName);
    if (!base.empty() && full.size() > base.size() && full.compare(0, base.size(), base) == 0)
        return full.substr(base.size());
    return fileName;
}

// The settings file a usable pointer file names; false without one.
bool Settings::PointedSettingsFile(std::string& path) const
{
    // Only the file's start up to the name field is read: whatever else the
    // pointer names (a large or endless file) is never read through.
    const std::string pointer = PointerFilePath();
    std::string bytes;
    bool opened = false;
    if (ReadFileAt(pointer, 0, kHeadLength, bytes, opened) != 0 || !opened) return false;
    // Bytes past the end of the file read as NUL.
    const std::string head = RegularHead(bytes);
    std::string field(kNameFieldLength, '\0');
    const std::string stored = head.size() > kNameField ? head.substr(kNameField, kNameFieldLength) : std::string();
    field.replace(0, stored.size(), stored);
    std::string name = Trim(field);
    name = name.substr(0, name.find('\0'));
    name = name.substr(0, name.find('\r'));
    path = !name.empty() && name[0] != '/' ? ProgramFolder() + "/" + name : name;
    return UsableSettingsName(name, path);
}

std::string Settings::GetDefaultFile()
{
    // A damaged pointer file counts as none: the default settings file is
    // used and the pointer made anew, so that the program is never left
    // without a settings file it can save to.
    std::string path;
    if (!PointedSettingsFile(path)) return DefaultFileWithNewPointer();
    return path;
}

std::string Settings::DefaultFileWithNewPointer()
{
    // The default file is used all the same; a pointer that could not be
    // written is said, so that nobody takes it for made.
    if (int err = MakeDefaultFile(); err != 0) ReportError("MakeDefaultFile", err, PointerFilePath());
    return DefaultSettingsFilePath();
}

int Settings::MakeDefaultFile()
{
    MakeProgramFolders();
    std::string b;
    b += "\r\n\r\n";
    b += StarLine() + StarLine();
    b += Centred("Marbolite Terminal") + "\r\n";
    b += Centred("Default File Name") + "\r\n";
    b += StarLine() + StarLine();
    b += "\r\n\r\n";
    b += std::string(12, ' ') + "Default File Name = ";
    b += PointerName(ProgramFolder(), settingsFileName_) + "\r\n";
    return WriteFileReplacing(PointerFilePath(), b);
}

int Settings::UpdateDefaultFile(const std::string& FileName)
{
    MakeProgramFolders();
    const std::string pointer = PointerFilePath();
    if (int err = FileOpenError(pointer); err != 0) return err;
    // The name field is overwritten in place; the rest of the file stays.
    int fd = -1;
    if (int err = OpenRegularFile(pointer, O_RDWR, fd); err != 0) return err;
    // A pointer file its owner made read-only stays as it is, whoever runs
    // the program.
    if (struct stat st {}; ::fstat(fd, &st) != 0 || !(st.st_mode & S_IWUSR)) {
        ::close(fd);
        return 70;
    }
    const std::string name = PointerName(ProgramFolder(), FileName);
    // The field is where the reader looks for it: a file with a byte-order
    // mark or Unix line ends has it at another offset than the program's own.
    std::string head(kHeadLength, '\0');
    size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = ::pread(fd, head.data() + got, head.size() - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = ErrorNumberFromErrno(errno);
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    head.resize(got);
    bool blankFirst = false;
    const size_t field = NameFieldOnDisk(head, blankFirst);
    auto writeAt = [fd](const std::string& bytes, size_t offset) -> int {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return ErrorNumberFromErrno(errno);
            }
            done += size_t(n);
        }
        return 0;
    };
    int result = blankFirst ? writeAt(" ", field - 1) : 0;
    if (result == 0) result = writeAt(std::string(kNameFieldLength, ' '), field);
    if (result == 0) result = writeAt(name, field);
    if (::close(fd) != 0 && result == 0) result = ErrorNumberFromErrno(errno);
    return result;
}

void Settings::EndExtendedCharacterEntry()
{
    if (links_.keyboard->ExtendCharState() > 0) links_.keyboard->TurnOffExtendCharMode();
}

void Settings::FocusTerminalWindow()
{
    links_.screen->View().FocusTerminal();
}

void Settings::SaveFile_Click()
{
    EndExtendedCharacterEntry();
    int r = CreateSettingsFile(settingsFileName_);
    if (r != 0) {
        ReportError("CreateSettingsFile", r, settingsFileName_);
    } else {
        r = UpdateDefaultFile(settingsFileName_);
        if (r != 0) ReportError("UpdateDefaultFile", r, settingsFileName_);
    }
    FocusTerminalWindow();
}

void Settings::OpenFile_Click(const std::optional<std::string>& chosenPath)
{
    EndExtendedCharacterEntry();
    if (!links_.inlineForms->InTerminalFormsMode() && chosenPath) OpenChosenFile(*chosenPath);
    FocusTerminalWindow();
}

void Settings::OpenChosenFile(const std::string& chosenPath)
{
    const std::string remembered = settingsFileName_;
    settingsFileName_ = chosenPath;

    const size_t slash = settingsFileName_.rfind('/');
    const std::string last = slash == std::string::npos ? settingsFileName_ : settingsFileName_.substr(slash + 1);
    if (last.empty()) {
        settingsFileName_ = remembered;
        return;
    }
    if (PointerName(ProgramFolder(), settingsFileName_).size() > kNameFieldLength) {
        ReportError("OpenFile", kNameTooLong, "");
        settingsFileName_ = remembered;
        return;
    }
    if (FileOpenError(settingsFileName_) != 0) {
        ReportError("OpenFile", 53, settingsFileName_);
        settingsFileName_ = remembered;
        return;
    }
    int r = UpdateDefaultFile(settingsFileName_);
    if (r > 0) {
        ReportError("OpenFile", r, PointerFilePath());
        settingsFileName_ = remembered;
        return;
    }
    r = ReadSettingsFile(settingsFileName_);
    if (r > 0) {
        // The pointer file names the new file from here on.
        ReportError("ReadSettingsFile", r, settingsFileName_);
        settingsFileName_ = remembered;
        return;
    }
    // The hard reset runs start-up again: defaults, the file the pointer now
    // names read and written back, everything applied.
    links_.mainWindow->ResetHard_Click();
}

void Settings::SaveFileAs_Click(const std::optional<std::string>& chosenPath)
{
    EndExtendedCharacterEntry();
    dialogCancelled_ = !chosenPath.has_value();
    if (chosenPath) SaveAsChosenFile(*chosenPath);
    FocusTerminalWindow();
}

void Settings::SaveAsChosenFile(const std::string& chosenPath)
{

    // Force the extension: within the last component, everything after its
    // first period becomes "mvd"; without a period ".mvd" is added.
    std::string path = chosenPath;
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find('.', start);
    if (dot == std::string::npos) path += ".mvd";
    else path = path.substr(0, dot + 1) + "mvd";

    if (PointerName(ProgramFolder(), path).size() > kNameFieldLength) {
        ReportError("SaveFileAs", kNameTooLong, "");
        return;
    }
    settingsFileName_ = path;
    int r = CreateSettingsFile(settingsFileName_);
    if (r != 0) {
        ReportError("CreateSettingsFile", r, settingsFileName_);
        return;
    }
    r = UpdateDefaultFile(settingsFileName_);
    if (r != 0) ReportError("UpdateDefaultFile", r, PointerFilePath());
}

} // namespace mv
