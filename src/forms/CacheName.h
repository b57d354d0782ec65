#pragma once
// The one gate for file names that come from a form script or the host
// (pictures, purges, resources): a plain file name inside the cache folder,
// matched without regard to case, never through a link.

#include <optional>
#include <string>

namespace mv::forms {

// A plain file name: not empty, no "/" or "\", no drive designation, no
// control characters, not "." or "..", and none of the program's own files of the cache folder
// (form.txt and the temporary files of its replacement).
bool CacheNameAllowed(const std::string& name);

// The name on disk of the regular file in the cache folder whose name
// equals name without regard to case (an exact match first); nothing when
// the name is not allowed, or no such file exists, or it is a link.
std::optional<std::string> FindCacheFile(const std::string& cacheFolder, const std::string& name);

// The temporary names that the replacement of form.txt uses begin so.
inline constexpr const char* kFormTempPrefix = "form.txt.";

} // namespace mv::forms
