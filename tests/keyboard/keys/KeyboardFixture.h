#pragma once
// A terminal driven through its key handlers, with a recording link.

#include "comm/CommTestAccess.h"
#include "host/stream/HostTestSupport.h"
#include "keyboard/KeyInput.h"

#include <memory>
#include <string>
#include <vector>

namespace kbtest {

using mv::KeyInput;

inline KeyInput Char(char c, int shift = 0)
{
    KeyInput k;
    const unsigned char u = static_cast<unsigned char>(c);
    k.vk = (u >= 'a' && u <= 'z') ? u - 32 : (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ? u : mv::vk::Punctuation;
    if (u == ' ') k.vk = mv::vk::Space;
    k.shift = shift;
    k.ch = u;
    return k;
}
inline KeyInput Key(int vk, int shift = 0, int ch = -1, bool keypad = false)
{
    return KeyInput{vk, shift, ch, keypad};
}
inline KeyInput Return() { return Key(mv::vk::Enter, 0, 13); }
inline KeyInput KeypadEnter() { return Key(mv::vk::Enter, 0, 13, true); }
inline KeyInput Tab(int shift = 0) { return Key(mv::vk::Tab, shift, 9); }
inline KeyInput EscKey() { return Key(mv::vk::Esc, 0, 27); }
inline KeyInput F(int n, int shift = 0) { return Key(mv::vk::F1 + n - 1, shift); }

struct KeyTerm : hosttest::Term {
    KeyTerm()
    {
        app().comm.SetAutoLF(false);
        // A person's keys come apart in time: each reading of the clock is
        // a quarter of a second after the last, so that every key that
        // rings the bell is heard (bells closer together ring once).
        app().platform.SetClock([now = std::make_shared<double>(1000)] { return *now += 0.25; });
    }
    // Press and release, as a person types.
    void press(const KeyInput& k)
    {
        app().keyboard.KeyPressed(k);
        app().keyboard.KeyReleased(k);
    }
    void type(const std::vector<KeyInput>& keys)
    {
        for (const KeyInput& k : keys) press(k);
    }
    void type(const std::string& text)
    {
        for (char c : text) press(Char(c));
    }
    void telnetEcho()
    {
        auto& c = app().comm;
        mv::RawComm(c).TelnetConnected = true;
        mv::RawComm(c).DontEchoSent = true;
        mv::RawComm(c).LocalEchoSuppressed = false;
    }
    int bells() { return t->platform.beepCount; }
    std::string sent() const { return link->sent; }
};

} // namespace kbtest
