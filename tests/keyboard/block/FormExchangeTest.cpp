// A scripted host puts a form on the screen in format and block mode; the
// user fills the fields and presses Enter; the host receives the fields.

#include "keyboard/keys/KeyboardFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kbtest::KeyInput;
using kbtest::KeyTerm;

const std::string E = "\x1b";
const std::string DC1 = "\x11";
const std::string DC2 = "\x12";
const std::string US = "\x1f";
const std::string RS = "\x1e";

// Name: an 8-column field, Age: a 3-column field, a protected line below.
const std::string Form = E + "H" + E + "J" + "Name:" + E + "[" + "        " + E + "]" + " Age:" + E + "[" + "   " + E +
                         "]" + "\r\n" + "Note: protected";

TEST(FormExchange, FieldsReachTheHostWithSeparatorsAndTerminator)
{
    struct EnterKey {
        const char* name;
        std::string setup;  // what the host sends besides the form
        KeyInput key;
    } keys[] = {
        {"Return in smart mode", "", kbtest::Return()},
        {"keypad Enter made Enter by the host", E + "&f211P<!154>", kbtest::KeypadEnter()},
        {"F12", "", kbtest::F(12)},
    };
    for (const EnterKey& k : keys) {
        SCOPED_TRACE(k.name);
        KeyTerm t;
        // Page transfers, block mode, format mode, then the DC1 that lets the user type.
        t.feed(k.setup + Form + E + "&s1D" + E + "&k1B" + E + "W" + DC1);
        EXPECT_EQ(t.mem().CurCol(), 5);  // on the first field

        t.type("Bob");
        t.press(kbtest::Tab());
        t.type("42");
        EXPECT_EQ(t.line(0), "Name:Bob      Age:42 ");
        EXPECT_EQ(t.sent(), "");  // block mode: typing stays local

        t.press(k.key);
        EXPECT_EQ(t.sent(), DC2);  // the terminal asks; the data waits for the host
        EXPECT_TRUE(t.app().keyboard.KeyboardLocked());
        t.link->sent.clear();

        t.feed(DC1);
        EXPECT_EQ(t.sent(), "Bob     " + US + "42 " + RS);
        EXPECT_FALSE(t.app().keyboard.KeyboardLocked());
        EXPECT_EQ(t.mem().CurRow(), 0);  // the first field's row, at its left margin
        EXPECT_EQ(t.mem().CurCol(), 0);
    }
}

TEST(FormExchange, LineTransfersSendTheFieldAtTheCursor)
{
    KeyTerm t;
    t.feed(Form + E + "&k1B" + E + "W" + DC1);
    t.type("Al");
    t.press(kbtest::Key(mv::vk::Home, 0));  // back to the field's start
    t.press(kbtest::F(12));
    EXPECT_EQ(t.sent(), DC2 + "\r");
    t.link->sent.clear();
    t.feed(DC1);
    EXPECT_EQ(t.sent(), "Al      \r");
    EXPECT_EQ(t.mem().CurCol(), 12);  // the field's last column
}

TEST(FormExchange, BlockReadOfTheFieldsWaitsForTheDC1)
{
    KeyTerm t;
    t.feed(Form + E + "&s1D" + E + "&k1B" + E + "W" + DC1);
    t.type("Zed");
    t.feed(E + "&s1H" + E + "d");  // strap H: from the top of memory
    EXPECT_EQ(t.sent(), "");
    t.feed(DC1);
    EXPECT_EQ(t.sent(), "Zed     " + US + "   " + RS);
}

} // namespace
