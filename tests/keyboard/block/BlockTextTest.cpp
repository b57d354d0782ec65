// The transmit text of one row, the field searches over a row's field runs,
// field blanking and the reading of the host's Enter-key definition.

#include "keyboard/BlockText.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using namespace std::string_literals;

// A run string from its count and (code, length) pairs.
std::string Runs(int count, std::initializer_list<std::pair<char, int>> pairs)
{
    // The first byte is the number of columns covered by the runs before the last one, 25 for Row
    // below. It is passed in, not added up here, so a new fixture has to keep it in step with its
    // pairs.
    std::string s(1, static_cast<char>(count));
    for (auto [code, len] : pairs) {
        s += code;
        // Length 0 marks the last run as open, reaching to the end of the row. It is stored as a
        // NUL byte, so these strings must be handled by size and never as C strings.
        s += static_cast<char>(len);
    }
    return s;
}

const std::string E = "\x1b";
const std::string SO = "\x0e";
const std::string SI = "\x0f";

// One row of the display as four strings: the plain text, and run strings for enhancements, fields
// and character sets. An empty run string means the row has none of that kind.
struct ConvertCase {
    const char* name;
    std::string text, cntl, form, shift;
    // Both ends are included: columns 1 to 3 of "ABCDE" give "BCD".
    int start, end;
    std::string expected;
    int terminator;  // TerminatorCol afterwards (the caller's value is 99)
};

// A code is sent where its run begins inside the range, ahead of the character in that column, in
// the order set, enhancement, field. A run that begins just past the last character is sent too,
// but only if the range reaches the end of the text.
TEST(ConvertEnhBuf, RowsAndRanges)
{
    // B covers column 0 and @ runs from column 1 on. A range of column 1 alone therefore gives the
    // @ code and "B", without the B code of the run before it.
    const std::string twoRuns = Runs(1, {{'B', 1}, {'@', 0}});
    const ConvertCase cases[] = {
        {"plain row", "ABC", "", "", "", 0, 2, "ABC", -1},
        {"plain row, middle", "ABCDE", "", "", "", 1, 3, "BCD", -1},
        {"enhancement at 0 and 1", "AB", twoRuns, "", "", 0, 1, E + "&dB" + "A" + E + "&d@" + "B", -1},
        {"code before the range is not repeated", "AB", twoRuns, "", "", 1, 1, E + "&d@" + "B", -1},
        {"range ending before the second run", "AB", twoRuns, "", "", 0, 0, E + "&dB" + "A", -1},
        {"open field from column 0", "ABCDE", "", Runs(0, {{'[', 0}}), "", 0, 4, E + "[" + "ABCDE", -1},
        {"character sets", "ABCDE", "", "", Runs(4, {{'I', 2}, {'O', 2}, {'I', 0}}), 0, 4,
         SI + "AB" + SO + "CD" + SI + "E", -1},
        {"other alternate set sends nothing", "AB", "", "", Runs(1, {{'A', 1}, {'I', 0}}), 0, 1, "A" + SI + "B", -1},
        {"lower-case enhancement", "XY", Runs(0, {{'c', 0}}), "", "", 0, 1, E + "&dsC" + "XY", -1},
        {"security code S", "XY", Runs(0, {{'S', 0}}), "", "", 0, 1, E + "&dS" + "XY", -1},
        {"blank enhancement code sends nothing", "XY", Runs(1, {{' ', 1}, {'A', 0}}), "", "", 0, 1,
         "X" + E + "&dA" + "Y", -1},
        {"field marks", "ab12", "", Runs(4, {{'[', 2}, {']', 2}, {'{', 0}}), "", 0, 3,
         E + "[" + "ab" + E + "]" + "12" + E + "{", -1},
        {"order: set, enhancement, field", "Q", Runs(0, {{'B', 0}}), Runs(0, {{'[', 0}}), Runs(0, {{'O', 0}}), 0,
         0, SO + E + "&dB" + E + "[" + "Q", -1},
        {"run beginning at the end of the text", "AB", Runs(2, {{'@', 2}, {'B', 0}}), "", "", 0, 1,
         E + "&d@" + "AB" + E + "&dB", -1},
        {"trailing code only when the range reaches the end", "AB", Runs(2, {{'@', 2}, {'B', 0}}), "", "", 0, 0,
         E + "&d@" + "A", -1},
        {"range past the text", "AB", "", "", "", 5, 9, "", -1},
        {"range past the text with runs", "AB", twoRuns, "", "", 5, 9, "", -1},
        {"reversed range", "ABC", "", "", "", 2, 1, "", -1},
        {"block terminator position", "AB\x1e" "C", "", "", "", 0, 3, "AB\x1e" "C", 3},
        {"empty text keeps the caller's terminator", "", "", "", "", 0, 0, "", 99},
    };
    for (const ConvertCase& c : cases) {
        // 99 tells an untouched value from a written one: -1 means the search found no block
        // terminator, while empty text leaves the 99 in place.
        int terminator = 99;
        EXPECT_EQ(mv::block::ConvertEnhBuf(c.text, c.cntl, c.form, c.shift, c.start, c.end, terminator), c.expected)
            << c.name;
        EXPECT_EQ(terminator, c.terminator) << c.name;
    }
}

// ---- Field searches ---------------------------------------------------------

// Row fixture: " " 10 columns, "[" 5, "{" 5, "]" 5, "[" to the end (80 wide).
const std::string Row = Runs(25, {{' ', 10}, {'[', 5}, {'{', 5}, {']', 5}, {'[', 0}});

// Unprotected takes only '[' runs; Transmittable takes '{' runs as well. From column 11 of Row the
// first therefore skips to 25 and the second stops at 15.
TEST(FieldSearch, NextFieldsByKind)
{
    using mv::fields::Kind;
    struct Case {
        std::string form;
        int col;
        Kind kind;
        // For an open run the width is the display width less the start: 80 - 25 = 55. Nothing
        // holds it at zero, so a start of 100 gives -20.
        int start, width;
    } cases[] = {
        {Row, 0, Kind::Unprotected, 10, 5},
        {Row, 11, Kind::Unprotected, 25, 55},           // open run reaches the display width
        {Row, 11, Kind::Transmittable, 15, 5},          // transmit-only field counts
        {Row, 26, Kind::Transmittable, -1, 0},          // none left
        {Runs(10, {{' ', 10}, {'[', 0}}), 0, Kind::Unprotected, 10, 70},
        {Runs(0, {{']', 0}}), 0, Kind::Transmittable, -1, 0},
        {"", 0, Kind::Transmittable, -1, 0},
        {Runs(100, {{' ', 100}, {'[', 0}}), 0, Kind::Unprotected, 100, -20},  // width shrank under the field
    };
    for (const Case& c : cases) {
        // No case expects 77, so a search that left the width unwritten would show; finding no
        // field has to set it to 0.
        int width = 77;
        EXPECT_EQ(mv::fields::FindNext(c.form, c.col, 80, c.kind, width), c.start) << c.col;
        EXPECT_EQ(width, c.width) << c.col;
    }
}

// Inside a field the result is the column itself and the width is what remains of the field:
// column 12 of the field at 10 to 14 leaves 3. Outside one, the fallback names the search that
// goes on from there, and its result and width are returned.
TEST(FieldSearch, FieldAtAColumn)
{
    using mv::fields::Fallback;
    struct Case {
        const char* name;
        std::string form;
        int col;
        Fallback fallback;
        // The column is passed by reference and comes back as the start of the run it was in, 21
        // becoming 20. It stays as it was for a row with a single run, a row without runs and a
        // column at the display width.
        int result, width, colAfter;
    } cases[] = {
        {"inside an open field: from the column on", Row, 12, Fallback::NextTransmittable, 12, 3, 10},
        {"inside a transmit-only field", Row, 17, Fallback::NextTransmittable, 17, 3, 15},
        {"transmit-only field is a field for the unprotected search too", Row, 17, Fallback::NextUnprotected, 17,
         3, 15},
        {"protected: the next transmittable field", Row, 21, Fallback::NextTransmittable, 25, 55, 20},
        {"before the first field", Row, 5, Fallback::NextTransmittable, 10, 5, 0},
        {"no fallback", Row, 5, Fallback::None, -1, 77, 0},
        {"column 0 in a field", Runs(5, {{'[', 5}, {']', 0}}), 0, Fallback::None, 0, 5, 0},
        {"column 0 outside a field", Row, 0, Fallback::NextUnprotected, 10, 5, 0},
        {"single open field", Runs(0, {{'[', 0}}), 30, Fallback::None, 30, 50, 30},
        {"single protected run", Runs(0, {{']', 0}}), 30, Fallback::NextTransmittable, -1, 0, 30},
        {"column at the display width", Row, 80, Fallback::NextTransmittable, -1, 77, 80},
        {"no field runs", "", 3, Fallback::NextTransmittable, -1, 77, 3},
    };
    for (const Case& c : cases) {
        int col = c.col;
        // Here 77 is also an expected result: it stays when no search for a next field is made,
        // whereas a fallback search that finds nothing sets 0.
        int width = 77;
        EXPECT_EQ(mv::fields::FindAt(c.form, col, 80, c.fallback, width, true), c.result) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(col, c.colAfter) << c.name;
    }
}

TEST(FieldSearch, PreviousFieldAndWidth)
{
    int width = 0;
    // The '{' run at 15 is nearer but is passed over, as this search wants unprotected fields
    // only.
    EXPECT_EQ(mv::fields::FindPrev(Row, 20, width), 10);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(mv::fields::FindPrev(Row, 30, width), 25);
    EXPECT_EQ(width, 0);  // the open run's stored length
    // A field that starts at the given column does not count as previous, and the width is then
    // -1, not 0.
    EXPECT_EQ(mv::fields::FindPrev(Row, 10, width), -1);
    EXPECT_EQ(width, -1);

    // The width counts from the column to the end of its field: 15 - 11 = 4. A row that is one
    // open run is measured to the display width instead, 80 - 30 = 50, and there a transmit-only
    // run counts too.
    struct Case {
        std::string form;
        int col, width;
    } cases[] = {
        {Row, 11, 4},
        {Row, 16, -1},  // transmit-only is no unprotected field
        {Row, 30, -1},  // the open run holds nothing here
        {Runs(0, {{'{', 0}}), 30, 50},
        {Runs(5, {{'[', 5}, {']', 0}}), 0, 5},
        {Row, 0, -1},
        {Row, 80, -1},
        {"", 3, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(mv::fields::WidthAt(c.form, c.col, 80), c.width) << c.col;
    EXPECT_EQ(mv::fields::FirstUnprotected(Runs(8, {{' ', 8}, {']', 0}})), -1);
    EXPECT_EQ(mv::fields::FirstUnprotected(Row), 10);
}

TEST(FieldSearch, Blanking)
{
    // Columns 6 to 11 are blanked and the text after them keeps its place.
    EXPECT_EQ(mv::fields::BlankColumns("LABEL:abcdef  MORE", 6, 6, 80), "LABEL:        MORE");
    EXPECT_EQ(mv::fields::BlankColumns("abcdef", 0, 3, 80), "   def");
    EXPECT_EQ(mv::fields::BlankColumns("ab", 5, 3, 80), "ab   ");  // beyond the text: blanks appended
    // Columns 4 to 8 are asked for, but the row may not grow past 6.
    EXPECT_EQ(mv::fields::BlankColumns("abcdef", 4, 5, 6), "abcd  ");  // cut to the display width
}

// ---- Enter-key definition ---------------------------------------------------

TEST(EnterKeyDefinition, SequencesAndCodes)
{
    using D = mv::enterkey::Definition;
    // params, letter and data are joined into ESC &f, the parameters, the final letter and the
    // bytes after it. value, option and target are compared only for Done and more only for
    // NeedMore, so those figures in other rows have no effect.
    struct Case {
        const char* name;
        std::string params;
        char letter;
        std::string data;
        D::Status status;
        D::Target target;
        // more is how many further bytes to wait for. With no data it is 2, enough to tell "<>"
        // from "<!"; after "<!" it is 4, the three digits and ">".
        int value, option, more;
    } cases[] = {
        {"numpad coded 150: Tab", "211", 'P', "<!150>", D::Done, D::NumpadKey, 2, 4, 0},
        {"numpad empty form: Tab", "211", 'P', "<>", D::Done, D::NumpadKey, 2, 4, 0},
        {"numpad 149: Return", "211", 'P', "<!149>", D::Done, D::NumpadKey, 0, 2, 0},
        {"numpad 154: Enter", "211", 'P', "<!154>", D::Done, D::NumpadKey, 1, 3, 0},
        {"numpad 999: invalid", "211", 'P', "<!999>", D::Invalid, D::None, 0, -1, 0},
        {"main 154: Enter", "1m 149", 'P', "<!154>", D::Done, D::MainKey, 1, 1, 0},
        {"main empty form: Return", "1m149", 'P', "<>", D::Done, D::MainKey, 0, 0, 0},
        {"main other code: Return", "1m149", 'P', "<!211>", D::Done, D::MainKey, 0, 0, 0},
        {"main with 2m: invalid", "2m149", 'P', "<>", D::Invalid, D::None, 0, -1, 0},
        {"numpad with an m value: invalid", "1m211", 'P', "<>", D::Invalid, D::None, 0, -1, 0},
        {"nothing after P yet", "211", 'P', "", D::NeedMore, D::None, 0, -1, 2},
        {"coded form under way", "211", 'P', "<!", D::NeedMore, D::None, 0, -1, 4},
        {"data not starting with <", "211", 'P', "x>", D::Invalid, D::None, 0, -1, 0},
        {"coded form without !", "211", 'P', "<x150>", D::Invalid, D::None, 0, -1, 0},
        {"coded form without >", "211", 'P', "<!150x", D::Invalid, D::None, 0, -1, 0},
        {"smart mode off", "0", 'S', "", D::Done, D::SmartMode, 0, -1, 0},
        {"smart mode on", "7", 'S', "", D::Done, D::SmartMode, 1, -1, 0},
        {"unknown parameter letter", "1x ", 'S', "", D::Invalid, D::None, 0, -1, 0},
        {"number too long for 32 bits", "99999999999", 'S', "", D::Invalid, D::None, 0, -1, 0},
        {"reset: the numeric pad to Tab", "", 'R', "", D::Done, D::Reset, 2, 4, 0},
    };
    for (const Case& c : cases) {
        const std::string params = c.params;
        const std::string text = std::string("\x1b&f") + params + c.letter + c.data;
        mv::EscSequence seq;
        // The length covers ESC, &, f, the parameters and the final letter, but not the data: for
        // "211" and P it is 7, and the data begins at index 7 of the text.
        seq.Parse(text, static_cast<int>(4 + params.size()));
        const D d = mv::enterkey::Parse(seq);
        EXPECT_EQ(d.status, c.status) << c.name;
        if (c.status == D::Done) {
            EXPECT_EQ(d.target, c.target) << c.name;
            EXPECT_EQ(d.value, c.value) << c.name;
            EXPECT_EQ(d.option, c.option) << c.name;
        }
        if (c.status == D::NeedMore) {
            EXPECT_EQ(d.more, c.more) << c.name;
        }
    }
}

} // namespace
