// Translation of the window's key events into key codes and characters.

#include "keyboard/KeyInput.h"

#include <Qt>
#include <gtest/gtest.h>

namespace {

TEST(KeyInputFromQt, KeysModifiersAndCharacters)
{
    struct Row {
        const char* name;
        int key;
        unsigned mods;
        QString text;
        int vk, shift, ch;
        bool keypad;
    };
    const unsigned S = Qt::ShiftModifier, C = Qt::ControlModifier, A = Qt::AltModifier, K = Qt::KeypadModifier;
    const Row rows[] = {
        {"letter", Qt::Key_A, 0, "a", 65, 0, 'a', false},
        {"shifted letter", Qt::Key_A, S, "A", 65, 1, 'A', false},
        {"Ctrl+letter with empty text", Qt::Key_C, C, "", 67, 2, 3, false},
        {"Ctrl+letter with its control text", Qt::Key_Y, C, "\x19", 89, 2, 25, false},
        {"Alt+letter types nothing", Qt::Key_B, A, "b", 66, 4, -1, false},
        {"back tab is Tab with Shift", Qt::Key_Backtab, S, "", 9, 1, 9, false},
        {"Tab", Qt::Key_Tab, 0, "\t", 9, 0, 9, false},
        {"Return", Qt::Key_Return, 0, "\r", 13, 0, 13, false},
        {"keypad Enter", Qt::Key_Enter, K, "\r", 13, 0, 13, true},
        {"Delete types nothing", Qt::Key_Delete, 0, QString(QChar(0x7f)), 46, 0, -1, false},
        {"Home", Qt::Key_Home, S, "", 36, 1, -1, false},
        {"F9", Qt::Key_F9, 0, "", 120, 0, -1, false},
        {"Pause", Qt::Key_Pause, 0, "", 19, 0, -1, false},
        {"Escape", Qt::Key_Escape, 0, "\x1b", 27, 0, 27, false},
        {"Backspace", Qt::Key_Backspace, 0, "\b", 8, 0, 8, false},
        {"accented letter", Qt::Key_Eacute, 0, QString(QChar(0xE9)), 186, 0, 0xE9, false},
        {"euro sign takes its 8-bit code", 0x20AC, 0, QString(QChar(0x20AC)), 186, 0, 128, false},
        {"a character outside the set", Qt::Key_unknown, 0, QString(QChar(0x4E00)), 186, 0, -1, false},
        {"keypad digit", Qt::Key_5, K, "5", 101, 0, '5', true},
        {"AltGr character", Qt::Key_At, 0, "@", 186, 0, '@', false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const mv::KeyInput k = mv::KeyInputFromQt(r.key, r.mods, r.text);
        EXPECT_EQ(k.vk, r.vk);
        EXPECT_EQ(k.shift, r.shift);
        EXPECT_EQ(k.ch, r.ch);
        EXPECT_EQ(k.keypad, r.keypad);
    }
}

} // namespace
