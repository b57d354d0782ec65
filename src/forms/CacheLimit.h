#pragma once
// The cache limit: before a resource download the files of the cache folder
// that the current form does not need are kept below 25,000 kilobytes, the
// oldest going first.

#include <cstdint>
#include <string>
#include <vector>

namespace mv::forms {

// 25,000 kilobytes of 1,000 bytes.
inline constexpr std::int64_t kMaxCacheSizeKB = 25000;

// One counted file of the cache folder.
struct CacheCandidate {
    std::string Stamp;  // last modification, local time, yyyymmddhhmmss
    std::string Name;
    std::int64_t SizeKB = 0;
};

// A length in bytes counted in whole kilobytes: bytes / 1000 + 0.5 rounded
// to the nearest whole number, an exact half to the even one.
std::int64_t CacheSizeKB(std::int64_t bytes);

// The counted files of cacheFolder in listing order: ordinary visible files
// (no links, folders or dot files), without the form script in any letter
// case and without every file whose name occurs in resourceList.
std::vector<CacheCandidate> CacheCandidates(const std::string& cacheFolder, const std::string& resourceList);

// Deletes the oldest counted files (ties by name) while they add up to
// maxKB or more; a single counted file is never deleted. Returns the names
// deleted (or tried: a file that will not go still counts as freed).
std::vector<std::string> TrimCache(const std::string& cacheFolder, const std::string& resourceList,
                                   std::int64_t maxKB = kMaxCacheSizeKB);

} // namespace mv::forms
