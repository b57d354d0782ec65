#pragma once
// One key event as the key handlers see it: the virtual-key code, the
// modifier mask and the character the key yields.

#include <QString>

namespace mv {

struct KeyInput {
    int vk = 0;           // virtual-key code (Backspace 8, Tab 9, Enter 13, ..., F1 112)
    int shift = 0;        // 1 Shift, 2 Ctrl, 4 Alt
    int ch = -1;          // character code 0-255 the key yields, -1 none
    bool keypad = false;  // the key is on the numeric keypad (tells keypad Enter from Return)
};

// Virtual-key codes the handlers test.
namespace vk {
constexpr int Backspace = 8, Tab = 9, Enter = 13, Shift = 16, Ctrl = 17, Alt = 18, Pause = 19,
              CapsLock = 20, Esc = 27, Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36,
              Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46, Numpad0 = 96,
              F1 = 112, F9 = 120, F10 = 121, F11 = 122, F12 = 123, NumLock = 144, ScrollLock = 145,
              Punctuation = 186;
}

// Translates a Qt key event (Qt::Key, Qt::KeyboardModifiers, its text).
// Back tab is Tab with Shift; Ctrl+letter gives its control character 1-26
// when the text is empty; Alt alone and the keys that type nothing yield no
// character; text outside the program's 8-bit set yields none.
KeyInput KeyInputFromQt(int qtKey, unsigned modifiers, const QString& text);

// The 8-bit code (Latin-1 with the 128-159 extras) of a character, -1 when it has none.
int CodeOfChar(char16_t c);

} // namespace mv
