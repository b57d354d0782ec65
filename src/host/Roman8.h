#pragma once
// HP Roman-8 and the internal character set (code page 1252), converted at
// the line in both directions through two tables of 257 entries. Entries 0 to
// 127 (and 128 to 160 of the receiving table) keep their own code; entry 256
// is 0 and never read. Only codes 128 to 255 are ever looked up.

#include <array>
#include <string>

namespace mv {

// Entry c: the internal code of the received Roman-8 code c.
extern const std::array<int, 257> Roman8ToLatin1Table;
// Entry c: the Roman-8 code sent for the internal code c.
extern const std::array<int, 257> Latin1ToRoman8Table;

// Every character of code 128 to 255 replaced through the table; the text
// keeps its length.
std::string Roman8toLatin1(const std::string& romanstring);
std::string Latin1toRoman8(const std::string& latinstring);
// The same in place, for received text on its way to display memory.
void Roman8toLatin1InPlace(std::string& text);

} // namespace mv
