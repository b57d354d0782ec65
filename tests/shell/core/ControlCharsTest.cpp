// The shared control characters and the editing keys' sequences.
#include "host/ControlChars.h"

#include <gtest/gtest.h>

#include <string>

TEST(ControlConstants, HoldTheirBytes)
{
    namespace ctl = mv::ctl;
    const std::pair<char, int> singles[] = {
        {ctl::NUL, 0},     {ctl::ACK, 6},       {ctl::BS, 8},       {ctl::CR, 13},
        {ctl::DC1, 17},    {ctl::DC2, 18},      {ctl::DC3, 19},     {ctl::ENQ, 5},
        {ctl::ESC, 27},    {ctl::FF, 12},       {ctl::LF, 10},      {ctl::Quote, 34},
        {ctl::RS, 30},     {ctl::SI, 15},       {ctl::SO, 14},      {ctl::TAB, 9},
        {ctl::US, 31},     {ctl::TelnetIAC, 255},  {ctl::TelnetSB, 250},  {ctl::TelnetSE, 240},
        {ctl::TelnetTTYPE, 24}, {ctl::TelnetIS, 0},
    };
    // Where char is signed, the byte 255 reads back as -1. The cast to unsigned char lets
    // TelnetIAC, TelnetSB and TelnetSE compare equal to their codes.
    for (const auto& [value, code] : singles)
        EXPECT_EQ(static_cast<unsigned char>(value), code);

    // A Telnet reply built from them keeps its NUL byte.
    auto one = [](char c) { return std::string(1, c); };
    const std::string reply = one(ctl::TelnetIAC) + one(ctl::TelnetSB) + one(ctl::TelnetTTYPE) +
                              one(ctl::TelnetIS) + "hp" + one(ctl::TelnetIAC) + one(ctl::TelnetSE);
    // The length 8 is given because a string built from the literal alone would end at its zero
    // byte, after three characters. The escape \x00 stops before the h, which is not a hexadecimal
    // digit.
    EXPECT_EQ(reply, std::string("\xFF\xFA\x18\x00hp\xFF\xF0", 8));
}

TEST(ControlConstants, EditKeySequences)
{
    namespace ctl = mv::ctl;
    // Each sequence is exactly two bytes, ESC and a letter whose case matters: 'M' deletes a line
    // while 'm' turns memory lock off.
    const std::pair<std::string_view, char> keys[] = {
        {ctl::EditKeyBackTab, 'i'},       {ctl::EditKeyDeleteChar, 'P'},   {ctl::EditKeyDeleteLine, 'M'},
        {ctl::EditKeyDisplayFunctionsOn, 'Y'}, {ctl::EditKeyCursorDown, 'B'}, {ctl::EditKeyHomeDown, 'F'},
        {ctl::EditKeyHomeUp, 'H'},        {ctl::EditKeyInsertCharOff, 'R'}, {ctl::EditKeyInsertCharOn, 'Q'},
        {ctl::EditKeyInsertLine, 'L'},    {ctl::EditKeyCursorLeft, 'D'},   {ctl::EditKeyMemoryLockOff, 'm'},
        {ctl::EditKeyMemoryLockOn, 'l'},  {ctl::EditKeyCursorRight, 'C'},  {ctl::EditKeyPrevPage, 'V'},
        {ctl::EditKeyNextPage, 'U'},      {ctl::EditKeyCursorUp, 'A'},
    };
    for (const auto& [seq, letter] : keys)
        EXPECT_EQ(std::string(seq), std::string({'\x1B', letter})) << letter;
    // Tab is a single byte without ESC, so it cannot stand in the table above.
    EXPECT_EQ(ctl::EditKeyTab, "\t");
}
