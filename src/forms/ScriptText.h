#pragma once
// The form script's text rules: tokens, numbers, whole and scaled numbers,
// colours and the parameter part of a command line.

#include "forms/DrawingState.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mv::forms {

// Takes the next token from the remaining parameter text (which it
// shortens). Blanks are spaces only; a token that begins with a double quote
// runs to the next double quote (or to the end when none follows).
std::string NextToken(std::string& remaining);

// Trims blanks (spaces) at both ends.
std::string TrimBlanks(const std::string& s);
// The text without its trailing blanks.
std::string TrimRightBlanks(const std::string& s);

// Lower-cased (ASCII letters; bytes above 127 stay as they are).
std::string LowerAscii(std::string s);

// The parameter part as the command bodies take it: trimmed, then its first
// and last character dropped (a part shorter than two characters is kept).
std::string StripEnclosing(const std::string& part);

// The leading decimal number of a token (sign, digits, point, fraction);
// 0 when the token does not begin with one.
double NumberOf(const std::string& token);

// Rounds to the nearest integer, an exact half to the even one; nothing
// when the result does not fit 32 bits (the assignment then fails).
std::optional<std::int32_t> WholeOf(double value);

// A server port that a form may name: 1 to 65535.
constexpr bool ServerPortAllowed(std::int64_t port) { return port >= 1 && port <= 65535; }

// A value in design units times the scale of the size step, computed in
// double precision and rounded as WholeOf.
std::optional<std::int32_t> ScaledOf(double value, float scaleFactor);

// Percentages to a colour value 0x00BBGGRR: each above 100 counts as 100,
// x 255 / 100, rounded halves to even; negatives are not raised.
Colour ConvertToHEXColor(std::int32_t red, std::int32_t green, std::int32_t blue);

// Upper-cases ASCII letters.
std::string UpperAscii(std::string s);

// A /FONT line's words that switch a style on or off, applied to a drawing
// state's font; false for any other word.
template <typename FontState>
bool FontStyleWord(const std::string& word, FontState& s)
{
    if (word == "NOBOLD") s.FontWeight = 100;
    else if (word == "BOLD") s.FontWeight = 700;
    else if (word == "UNDERLINE") s.FontUnderline = 1;
    else if (word == "NOUNDERLINE") s.FontUnderline = 0;
    else if (word == "ITALICS") s.FontItalic = 1;
    else if (word == "NOITALICS") s.FontItalic = 0;
    else if (word == "STRIKEOUT") s.FontStrikeout = 1;
    else if (word == "NOSTRIKEOUT") s.FontStrikeout = 0;
    else return false;
    return true;
}

} // namespace mv::forms
