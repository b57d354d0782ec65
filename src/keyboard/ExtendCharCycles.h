#pragma once
// The extended-character cycles as a table: element c holds the variant
// that follows c (0 none); every cycle comes back to its base character.

#include <array>
#include <string>

namespace mv {

std::array<int, 257> BuildExtendCharTable(const std::string& language, const std::string& hostCharacterSet);

} // namespace mv
