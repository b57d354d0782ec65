/*
 * Turns a Qt key event into the KeyInput record that the key handlers work from. KeyInputFromQt
 * first maps the Qt key to a virtual-key code, then builds the modifier mask, and settles the
 * character last, because the character rules test the finished code and mask. Keys that type
 * nothing leave early with ch still -1. CodeOfChar brings the event's UTF-16 text down to the
 * program's 8-bit set. Nothing is remembered from one event to the next.
 */
#include "keyboard/KeyInput.h"

#include <Qt>
#include <array>

namespace mv {

namespace {

// Characters 128-159 of the program's 8-bit set (0: unused code).
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int VirtualKey(int qtKey, bool keypad)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // 65-90 as the letters
    // A keypad 5 becomes 96 + 5 = 101, while the 5 of the main block stays 53.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return keypad ? vk::Numpad0 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F16) return vk::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return vk::Backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Enter;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Ctrl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return vk::Alt;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_CapsLock: return vk::CapsLock;
    case Qt::Key_Escape: return vk::Esc;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::PageUp;
    case Qt::Key_PageDown: return vk::PageDown;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_NumLock: return vk::NumLock;
    case Qt::Key_ScrollLock: return vk::ScrollLock;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Select: return 41;
    case Qt::Key_Print: return 42;
    case Qt::Key_Execute: return 43;
    case Qt::Key_SysReq: return 44;
    case Qt::Key_Help: return 47;
    case Qt::Key_Asterisk: return keypad ? 106 : vk::Punctuation;
    case Qt::Key_Plus: return keypad ? 107 : vk::Punctuation;
    case Qt::Key_Minus: return keypad ? 109 : vk::Punctuation;
    case Qt::Key_Period: return keypad ? 110 : vk::Punctuation;
    case Qt::Key_Slash: return keypad ? 111 : vk::Punctuation;
    // Other keys below 0x01000000 share one non-zero code, so TypesNothing lets them through and
    // their text decides the character. The rest give 0, which counts as typing nothing.
    default: return (qtKey > 0 && qtKey < 0x01000000) || qtKey == Qt::Key_unknown ? vk::Punctuation : 0;
    }
}

// The keys whose press types no character (navigation, function and modifier keys).
bool TypesNothing(int v)
{
    // Space (32) and the digits from 48 lie just outside the second range, and the keypad
    // operators 106-111 lie just below F1.
    return (v >= vk::Shift && v <= vk::CapsLock) || (v >= vk::PageUp && v <= 47) ||
           (v >= vk::F1 && v <= 135) || v == vk::NumLock || v == vk::ScrollLock || v == 12 || v == 0;
}

} // namespace

int CodeOfChar(char16_t c)
{
    // These codes equal their Unicode values. U+0080 to U+009F are left to the table, which holds
    // none of them, so they give -1.
    if (c < 128 || (c >= 160 && c <= 255)) return c;
    for (std::size_t k = 0; k < kHigh.size(); ++k)
        if (kHigh[k] != 0 && kHigh[k] == c) return static_cast<int>(128 + k);
    return -1;
}

KeyInput KeyInputFromQt(int qtKey, unsigned modifiers, const QString& text)
{
    KeyInput in;
    in.keypad = (modifiers & Qt::KeypadModifier) != 0;
    in.vk = VirtualKey(qtKey, in.keypad);
    if (modifiers & Qt::ShiftModifier) in.shift |= 1;
    if (modifiers & Qt::ControlModifier) in.shift |= 2;
    if (modifiers & Qt::AltModifier) in.shift |= 4;
    if (qtKey == Qt::Key_Backtab) in.shift |= 1;
    if (TypesNothing(in.vk)) return in;
    // Alt without Ctrl makes a menu key, not a character.
    if ((in.shift & 4) && !(in.shift & 2)) return in;
    switch (in.vk) {
    case vk::Backspace: in.ch = 8; return in;
    case vk::Tab: in.ch = 9; return in;
    case vk::Enter: in.ch = 13; return in;
    case vk::Esc: in.ch = 27; return in;
    default: break;
    }
    // Ctrl+C gives 67 - 65 + 1 = 3, worked out from the key code before the text is looked at.
    if ((in.shift & 2) && in.vk >= 'A' && in.vk <= 'Z') {
        in.ch = in.vk - 'A' + 1;
        return in;
    }
    // Empty text, or text of several UTF-16 units such as a surrogate pair, leaves ch at -1.
    if (text.size() == 1) in.ch = CodeOfChar(text.at(0).unicode());
    if (in.ch == 127) in.ch = -1;
    return in;
}

} // namespace mv
