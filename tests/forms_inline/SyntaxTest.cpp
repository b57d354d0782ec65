// The checker of older-dialect form scripts: which lines it echoes and the
// messages that follow them.

#include "forms_inline/InlineSyntax.h"

#include <gtest/gtest.h>

using namespace mv;
using Lines = std::vector<std::string>;

namespace {

// Starts with a space because it is joined straight onto the name of the offending value, so "
// Value of fill color" + kForm reads as one message line.
const std::string kForm =
    " must be in the following form:  &Hrrbbgg& where rr, bb, gg represent two-digit HEX numbers for red, blue, and green.";

TEST(InlineSyntax, Heading)
{
    // The middle part is 10 characters long for a one-digit number, so 26 + 10 + 27 makes 63. Two
    // digits keep the total at 63, while at three digits both sides are 26 and the heading grows
    // to 64.
    EXPECT_EQ(inline_syntax::Heading(1), std::string(26, '=') + "  File 1  " + std::string(27, '='));
    EXPECT_EQ(inline_syntax::Heading(42).size(), 63u);
    EXPECT_EQ(inline_syntax::Heading(100), std::string(26, '=') + "  File 100  " + std::string(26, '='));
}

// Each case checks one script and compares the whole list of lines. A line with findings is echoed
// once, however many messages follow it, and a line that passes is left out. Polygon vertices are
// numbered from 1, after the leading count: in 4 10 10 20 20 10 10 30 30 the pairs 1 and 3 are
// both 10 10.
TEST(InlineSyntax, Findings)
{
    inline_syntax::Limits lim;
    // 152 rows of 16 pixels give 2432, the bound quoted in the message for PIXELS 5000. In form
    // mode a y of 700 passes, though the same text is rejected without the mode line.
    lim.BackBitmapRows = 152;
    lim.CellHeight = 16;
    lim.CellWidth = 8;
    struct Case {
        const char* what;
        std::string script;
        // Echoed lines and their messages in the expected order, messages indented by four spaces;
        // empty when the script passes.
        Lines out;
    } cases[] = {
        {"empty script", "", {}},
        {"box of no width, colour not hex", "/BOX (10 10 10 50 FILL red)",
         {"/BOX (10 10 10 50 FILL red)", "    Box has 0 width.", "    Value of fill color" + kForm}},
        {"x2 outside", "/BOX (10 10 900 50)",
         {"/BOX (10 10 900 50)", "    Value of x2 coordinate is outside display boundaries."}},
        {"text below the wallpaper", "/TEXT (10 700 LJ hello)",
         {"/TEXT (10 700 LJ hello)", "    The value of the y coordinate is outside display boundaries."}},
        {"the same text in form mode", "/MODE (FORM)\r\n/TEXT (10 700 LJ hello)", {}},
        {"WALLPAPER FORM", "/MODE (WALLPAPER FORM)", {"/MODE (WALLPAPER FORM)", "    FORM is an invalid property."}},
        {"FORM CELL", "/MODE (FORM CELL)", {"/MODE (FORM CELL)", "    CELL is an invalid property."}},
        {"unknown words; other lines pass", "/PLAY (x)\r\nplain text\r\n\r\n/FOO\r\n/CHECK (1 2 A)",
         {"/PLAY (x)", "    Unknown command word.", "/FOO", "    Unknown command word."}},
        {"/START ends the check", "/start\r\n/FOO", {}},
        {"repeated vertex", "/POLYGON (4 10 10 20 20 10 10 30 30)",
         {"/POLYGON (4 10 10 20 20 10 10 30 30)", "    Polygon vertices 1 and 3 are the same."}},
        {"two vertices", "/POLYGON (2 10 10 20 20)",
         {"/POLYGON (2 10 10 20 20)", "    Polygon has too few vertices defined."}},
        {"sound files", "/SOUND (chime.WAV)\r\n/SOUND (chime.mp3)\r\n/SOUND (chime)",
         {"/SOUND (chime.mp3)", "    Sound file must have an extension of either .mid or .wav.", "/SOUND (chime)",
          "    Sound file must have an extension of either .mid or .wav."}},
        {"NUMROWS of a pick list", "/PICK (list1 3 10 20 NUMROWS 5)",
         {"/PICK (list1 3 10 20 NUMROWS 5)", "    Numrows is not a valid property for a pick list.",
          "    5 is an invalid property."}},
        {"a directory list too long", "/DIRECTORY (dir1 3 10 20 NUMROWS 40)",
         {"/DIRECTORY (dir1 3 10 20 NUMROWS 40)", "    Part of list is outside display boundaries."}},
        {"terminal rows", "/TERM (ROWS 60)", {"/TERM (ROWS 60)", "    The value of rows must be between 1 and 37."}},
        {"several findings, one echo", "/BUTTON (10 10 10 10)",
         {"/BUTTON (10 10 10 10)", "    Button has 0 width.", "    Button has 0 height.", "    Button action is missing."}},
        {"no parameters", "/RESOURCES", {"/RESOURCES", "    No parameters were specified."}},
        {"form length", "/BACKGROUND (PIXELS 5000)",
         {"/BACKGROUND (PIXELS 5000)", "    Value of form length must be <= 2432 pixels."}},
        {"missing corner", "/OVAL (10 10 20)",
         {"/OVAL (10 10 20)",
          "    Coordinate values are missing.  The upper-left and bottom-right corners of the defining rectangle are "
          "defined by an x and y coordinate."}},
        {"shared options", "/BUTTON (10 10 50 50 GO BORDER THICK &H00 SHADOW 2)",
         {"/BUTTON (10 10 50 50 GO BORDER THICK &H00 SHADOW 2)", "    Border must be either line, embossed, and recessed.",
          "    Shadow y offset and color are missing."}},
        {"missing column after a bad row", "/ENTRYBOX (name 99)",
         {"/ENTRYBOX (name 99)", "    Value of start row is outside display boundaries.",
          "    Values of start column and length are outside display boundaries."}},
        {"missing length alone: echoed only", "/ENTRYBOX (name 3 10)", {"/ENTRYBOX (name 3 10)"}},
        {"a purge without its date", "/PURGE (a.gif 1/1/99 b.gif)", {"/PURGE (a.gif 1/1/99 b.gif)", "    Date is missing."}},
    };
    // Comparing whole vectors also catches extra lines and a wrong order. EXPECT lets the
    // remaining cases run after a failure, and the label tells which case it was.
    for (const Case& c : cases) EXPECT_EQ(inline_syntax::Check(c.script, lim), c.out) << c.what;
}

} // namespace
