/*
 * Measures the cache folder and deletes its oldest unneeded files until the total falls below a
 * limit. TrimCache takes the list from CacheCandidates, sorts it by stamp and unlinks from the
 * front, subtracting each rounded size from a running total. Both functions open the folder
 * themselves and return an empty list when that fails.
 */
#include "forms/CacheLimit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace mv::forms {

namespace {

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string LocalStamp(std::time_t t)
{
    std::tm tm{};
    // Fourteen zeros keep the width and sort before real dates, so a file whose time cannot be
    // converted counts as the oldest.
    if (!::localtime_r(&t, &tm)) return std::string(14, '0');
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

} // namespace

std::int64_t CacheSizeKB(std::int64_t bytes)
{
    if (bytes <= 0) return 0;
    const std::int64_t q = bytes / 1000;
    // Worked values: 1000 bytes give 1.5 and so 2, 2000 give 2.5 and also 2, 2001 give 3; a single
    // byte already counts as 1.
    const std::int64_t r = bytes % 1000;
    // q + r/1000 + 0.5: with r = 0 an exact half (to the even one), else
    // strictly between q + 0.5 and q + 1.5, which is q + 1 (r = 500 exactly).
    if (r == 0) return (q % 2 == 0) ? q : q + 1;
    return q + 1;
}

std::vector<CacheCandidate> CacheCandidates(const std::string& cacheFolder, const std::string& resourceList)
{
    std::vector<CacheCandidate> out;
    if (cacheFolder.empty()) return out;
    const int dirFd = ::open(cacheFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return out;
    if (DIR* dir = ::fdopendir(::dup(dirFd))) {
        // The stream owns the duplicated descriptor and closedir closes it; dirFd stays open for
        // fstatat.
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name.empty() || name[0] == '.') continue;
            if (UpperAscii(name) == "FORM.TXT") continue;
            if (resourceList.find(name) != std::string::npos) continue;
            struct stat st{};
            if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
            out.push_back({LocalStamp(st.st_mtime), name, CacheSizeKB(static_cast<std::int64_t>(st.st_size))});
        }
        ::closedir(dir);
    }
    ::close(dirFd);
    return out;
}

std::vector<std::string> TrimCache(const std::string& cacheFolder, const std::string& resourceList,
                                   std::int64_t maxKB)
{
    std::vector<std::string> deleted;
    std::vector<CacheCandidate> files = CacheCandidates(cacheFolder, resourceList);
    if (files.size() < 2) return deleted;
    std::int64_t total = 0;
    for (const CacheCandidate& c : files) total += c.SizeKB;
    if (total < maxKB) return deleted;
    std::sort(files.begin(), files.end(), [](const CacheCandidate& a, const CacheCandidate& b) {
        // Stamps have a fixed width with the year first, so text order is clock order.
        return a.Stamp != b.Stamp ? a.Stamp < b.Stamp : a.Name < b.Name;
    });
    const int dirFd = ::open(cacheFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return deleted;
    for (const CacheCandidate& c : files) {
        ::unlinkat(dirFd, c.Name.c_str(), 0);
        deleted.push_back(c.Name);
        total -= c.SizeKB;
        // With files of 10000, 9000 and 8000 KB and a limit of 25000, the total of 27000 drops to
        // 17000 after the oldest, and the rest stay.
        if (total < maxKB) break;
    }
    ::close(dirFd);
    return deleted;
}

} // namespace mv::forms
