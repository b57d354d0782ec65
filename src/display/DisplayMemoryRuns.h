#pragma once
// Run-string editing for the rows of CntlBuf, FormBuf and ShiftBuf.
// Format (see DisplayMemory.h): "" or count byte, then (code, length) pairs,
// the last pair open (length 0). These functions take every input they need
// as arguments, so the editors of DisplayMemory and the tests share them.
// A result whose count or lengths would not fit a byte is never produced:
// such an edit leaves the string unchanged.

#include <string>
#include <vector>

namespace mv::runs {

struct Run {
    char code;
    int len;  // 0 for the open last run
};

// Pairs of a well-formed run string ("" gives none).
std::vector<Run> Decode(const std::string& s);
// Run string from pairs; the last pair is made open and the count is the sum
// of the lengths. Returns false (and leaves out untouched) when a value does
// not fit a byte or the pairs are empty.
bool Encode(const std::vector<Run>& pairs, std::string& out);
// Whether s is "" or a well-formed run string.
bool WellFormed(const std::string& s);

// End column of the closed run that holds column c, 0 when s is "", holds
// only the open run, or c lies in the open run.
int ClosedRunEnd(const std::string& s, int c);

// Set code x from column c to the end of the run that holds c.
void SetCode(std::string& s, char x, int c);
// The same, stopping at the end SE of the character-set run that holds c
// (shift = the row's ShiftBuf): the enhancement edit of ModCntlBuf.
void SetEnhancement(std::string& s, char x, int c, const std::string& shift);
// Column col has been removed from a row whose text is now textLen long.
void DeleteColumn(std::string& s, int col, int textLen, int rightMargin, bool strapC);
// The row is cleared from column col to its end.
void ClearFromColumn(std::string& s, int col, int textLen);

// Position of the run that holds a column, kept by text insertion.
struct Pos {
    int index = 0;   // 1-based position of the pair's code byte, 0 = empty string
    int start = 0;
    int length = 0;
};
Pos Locate(const std::string& s, int col);
void Follow(const std::string& s, Pos& p, int col);
void StepBack(const std::string& s, Pos& p, int col);
// k columns inserted at col inside the run at p (insert mode).
void AdjustForInsert(std::string& s, const Pos& p, int col, int k, int rightMargin, bool strapC);
// Runs that begin at column width or beyond hold no character of the row:
// they go, and the run that holds the last column becomes the open one.
void DropPastWidth(std::string& s, int width);
// SO/SI: character-set code x from column col; cntl = the row's CntlBuf with
// cntlPos the enhancement run holding col. Returns the new ShiftBuf position.
Pos SetCharSet(std::string& shift, const Pos& shiftPos, char x, int col,
               const std::string& cntl, const Pos& cntlPos);

} // namespace mv::runs
