// The shared control characters and the editing keys' sequences.
#include "support/TestApp.h"
#include "shell/ControlChars.h"

#include <gtest/gtest.h>

TEST(ControlConstants, HoldTheirBytes)
{
    mvtest::TestApp app(50);
    const mv::Shell& s = app->shell;
    const std::pair<const std::string*, int> singles[] = {
        {&s.ChrNUL, 0},     {&s.ChrACK, 6},       {&s.ChrBS, 8},       {&s.ChrCR, 13},
        {&s.ChrDC1, 17},    {&s.ChrDC2, 18},      {&s.ChrDC3, 19},     {&s.ChrENQ, 5},
        {&s.ChrESC, 27},    {&s.ChrFF, 12},       {&s.ChrLF, 10},      {&s.ChrQuote, 34},
        {&s.ChrRS, 30},     {&s.ChrSI, 15},       {&s.ChrSO, 14},      {&s.ChrTAB, 9},
        {&s.ChrUS, 31},     {&s.TelnetIAC, 255},  {&s.TelnetSB, 250},  {&s.TelnetSE, 240},
        {&s.TelnetTTYPE, 24}, {&s.TelnetIS, 0},
    };
    for (const auto& [value, code] : singles) {
        ASSERT_EQ(value->size(), 1u) << code;
        EXPECT_EQ(static_cast<unsigned char>((*value)[0]), code);
    }
    EXPECT_EQ(mv::ctl::TelnetIAC, s.TelnetIAC[0]);
    EXPECT_EQ(mv::ctl::RS, s.ChrRS[0]);

    // A Telnet reply built from them keeps its NUL byte.
    std::string reply = s.TelnetIAC + s.TelnetSB + s.TelnetTTYPE + s.TelnetIS + "hp" + s.TelnetIAC + s.TelnetSE;
    EXPECT_EQ(reply, std::string("\xFF\xFA\x18\x00hp\xFF\xF0", 8));
}

TEST(ControlConstants, EditKeySequences)
{
    mvtest::TestApp app(50);
    const mv::Shell& s = app->shell;
    const std::pair<const std::string*, char> keys[] = {
        {&s.EditKeyBackTab, 'i'},       {&s.EditKeyDeleteChar, 'P'},   {&s.EditKeyDeleteLine, 'M'},
        {&s.EditKeyDisplayFunctionsOn, 'Y'}, {&s.EditKeyCursorDown, 'B'}, {&s.EditKeyHomeDown, 'F'},
        {&s.EditKeyHomeUp, 'H'},        {&s.EditKeyInsertCharOff, 'R'}, {&s.EditKeyInsertCharOn, 'Q'},
        {&s.EditKeyInsertLine, 'L'},    {&s.EditKeyCursorLeft, 'D'},   {&s.EditKeyMemoryLockOff, 'm'},
        {&s.EditKeyMemoryLockOn, 'l'},  {&s.EditKeyCursorRight, 'C'},  {&s.EditKeyPrevPage, 'V'},
        {&s.EditKeyNextPage, 'U'},      {&s.EditKeyCursorUp, 'A'},
    };
    for (const auto& [seq, letter] : keys)
        EXPECT_EQ(*seq, std::string({'\x1B', letter})) << letter;
    EXPECT_EQ(s.EditKeyTab, "\t");
}
