#pragma once
// The pure pieces of block transmission and format mode: the transmit text
// of one row, the field searches over one row's field runs, and the reading
// of the host's Enter-key definition. They take every input as an argument,
// so the procedures of FunctionKeys and the tests share them.
//
// Run strings are those of display memory (DisplayMemory.h): "" or a count
// byte, then (code, length) pairs, the last one open (length 0).

#include "host/EscSequence.h"
#include <string>
#include <string_view>

namespace mv::block {

// The transmit text of a row: its characters with the escape sequences and
// shift characters that reproduce its enhancement, field and character-set
// runs, cut to the columns StartCol..EndCol (inclusive). A code that began
// before StartCol is not repeated. TerminatorCol becomes -1 or the 1-based
// position of the row's first RS when the text is not empty (else it keeps
// the caller's value).
std::string ConvertEnhBuf(const std::string& text, const std::string& cntl, const std::string& form,
                          const std::string& shift, int StartCol, int EndCol, int& TerminatorCol);
// The same, appending to out (no allocation when out has room).
void AppendConvertedRow(std::string& out, const std::string& text, const std::string& cntl,
                        const std::string& form, const std::string& shift, int StartCol, int EndCol,
                        int& TerminatorCol);

// Removes every SO and SI character.
void RemoveShifts(std::string& s);

} // namespace mv::block

namespace mv::fields {

// Which runs count as a field: "[" and "{" (transmittable) or "[" only.
enum class Kind { Transmittable, Unprotected };
// What the search at a column falls back to when the column is in no field.
enum class Fallback { NextTransmittable, NextUnprotected, None };

// Start of the first field of the kind beginning at or after col; width =
// its length (an open run reaches maxWidth). -1 none (width 0).
int FindNext(const std::string& form, int col, int maxWidth, Kind kind, int& width);
// The field holding col, reported from col on; else the fallback searched
// from the start of the run holding col. When moveCol, col is left at that
// run's start (several runs only). -1 none.
int FindAt(const std::string& form, int& col, int maxWidth, Fallback fallback, int& width, bool moveCol);
// Start of the last unprotected field beginning before col; width = its
// stored length (0 for the open run). -1 none (width -1).
int FindPrev(const std::string& form, int col, int& width);
// Columns of the unprotected field from col to its end; -1 none.
int WidthAt(const std::string& form, int col, int maxWidth);
// Start of the first unprotected run of the row, -1 none.
int FirstUnprotected(const std::string& form);

// Row text with w blanks at column c, cut to maxWidth columns. A text
// shorter than c keeps all its characters and the blanks follow them.
std::string BlankColumns(const std::string& text, int c, int w, int maxWidth);

} // namespace mv::fields

namespace mv::enterkey {

// The host's Enter-key definition, ESC &f <params> <letter> <data>: the
// parsed sequence, its payload the data collected after the letter.
struct Definition {
    enum Status { Done, NeedMore, Invalid } status = Invalid;
    int more = 0;          // NeedMore: characters still to collect
    enum Target { None, MainKey, NumpadKey, Reset, SmartMode } target = None;
    // The key's new meaning (0 Return, 1 Enter, 2 Tab; Reset: the numeric
    // pad's, the main key becoming Return) or the smart mode (0/1).
    int value = 0;
    int option = -1;       // the preferences option it selects (0..4), -1 none
};
Definition Parse(const EscSequence& seq);

} // namespace mv::enterkey
