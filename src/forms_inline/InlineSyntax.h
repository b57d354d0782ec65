#pragma once
// The checker of form scripts of the older dialect: every line with a fault
// is echoed, followed by one message per finding. Headless; FormsInline
// writes what it returns into the in-terminal forms log.

#include <string>
#include <vector>

namespace mv::inline_syntax {

struct Limits {
    int FormMode = 0;         // the form mode a check starts with (0 wallpaper)
    int BackBitmapRows = 0;   // text rows the back picture holds
    int CellHeight = 16, CellWidth = 8;
};

// The heading of check number n: " " line not included.
std::string Heading(int checkNumber);

// The findings of one script (the lines to log after the heading), up to
// its end or its /START line.
std::vector<std::string> Check(const std::string& script, const Limits& limits);

} // namespace mv::inline_syntax
