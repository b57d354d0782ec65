#pragma once
// Byte and file helpers shared by the settings file's writer, reader,
// pointer file and rewriter.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::settingsfile {

// Leading and trailing blanks removed (blanks only, as the file format uses).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// ASCII letters upper-cased.
std::string Upper(std::string_view s);

// The file error numbers of the error reporter for an errno value
// (53 not found, 61 disk full, 70 permission denied, 75 access error, ...).
int ErrorNumberFromErrno(int err, const std::string& path = {});
// Opens a regular file without waiting (a FIFO never blocks the open):
// 0 and fd open in blocking mode, else the error number and fd -1. Anything
// but a regular file (folder, device, FIFO, socket) is 75.
int OpenRegularFile(const std::string& path, int flags, int& fd);
// 0 when the file opens for reading, else its error number (anything but a
// regular file is 75).
int FileOpenError(const std::string& path);
// 0 when nothing of that name exists or it is a regular file (following
// links), else 75: the file may be written.
int NotRegularFileError(const std::string& path);
// Reads at most length bytes from offset of a regular file. 0 with opened
// False when it cannot be opened, 0 with the bytes (fewer at the end of the
// file) when read, else the error number of a failed read.
int ReadFileAt(const std::string& path, size_t offset, size_t length, std::string& bytes, bool& opened);

// 12 blanks, 58 stars, CR LF.
std::string StarLine();
// The text after n blanks, n = (80 - length) / 2 - 1, halves to even.
std::string Centred(const std::string& text);
// Host and phone keys, whose line is left out when the value is empty.
bool IsOptionalKey(int index);
// The key text right-aligned to end in column 40, the value, CR LF.
std::string KeyLine(const std::string& keyText, const std::string& value);

// Walks the key lines of a file's key text: line feeds are dropped, a line
// ends at CR and the first empty line ends the walk. Each line is handed on as
// its name (the text before '=', trimmed and upper-cased) and its raw value
// (the text after '=' as it stands; empty when the line has no '='). Each
// caller trims the value by its own rule.
void ForEachKeyLine(const std::string& text,
                    const std::function<void(const std::string& name, const std::string& rawValue)>& onLine);

// Matches the names of key lines to key numbers 1..count; a key is matched
// once, by the first line that names it.
class KeyNameMatcher {
public:
    // keyTexts[1..count] are the key texts as written ("Name = "); their last
    // three characters are not part of the name.
    KeyNameMatcher(const std::string* keyTexts, int count);
    // The first key not yet taken whose name is upperName, now taken; 0 when
    // there is none.
    int Take(const std::string& upperName);

private:
    std::vector<std::string> names_;
    std::vector<bool> taken_;
};

} // namespace mv::settingsfile
