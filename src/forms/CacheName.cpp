/*
 * Checks file names against the rules for plain names and finds them in the cache folder.
 * FindCacheFile passes the name through CacheNameAllowed, tries the exact spelling, and lists the
 * folder only when that fails. The result is the spelling on disk, which can differ in case from
 * the one asked for.
 */
#include "forms/CacheName.h"
#include "forms/ScriptText.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv::forms {

namespace {

bool IsRegularNoLink(int dirFd, const std::string& name)
{
    struct stat st{};
    // The link itself is examined, not its target, so it fails the regular-file test.
    return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool CacheNameAllowed(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 32 || c == 127 || c == '/' || c == '\\') return false;
    // A drive designation ("C:name") is a path on the hosts' systems.
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;
    const std::string lower = LowerAscii(name);
    // The prefix ends in a dot: FORM.TXT.1 is refused, form.txt2 passes.
    if (lower == "form.txt" || lower.rfind(kFormTempPrefix, 0) == 0) return false;
    return true;
}

std::optional<std::string> FindCacheFile(const std::string& cacheFolder, const std::string& name)
{
    if (!CacheNameAllowed(name) || cacheFolder.empty()) return std::nullopt;
    const int dirFd = ::open(cacheFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return std::nullopt;
    std::optional<std::string> found;
    if (IsRegularNoLink(dirFd, name)) {
        found = name;
    } else if (DIR* dir = ::fdopendir(::dup(dirFd))) {
        const std::string want = LowerAscii(name);
        while (const dirent* e = ::readdir(dir)) {
            const std::string entry = e->d_name;
            if (LowerAscii(entry) == want && CacheNameAllowed(entry) && IsRegularNoLink(dirFd, entry)) {
                // If several spellings exist, the first in listing order wins.
                found = entry;
                break;
            }
        }
        ::closedir(dir);
    }
    ::close(dirFd);
    return found;
}

} // namespace mv::forms
