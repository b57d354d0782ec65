// The function-key row: what every key does in every key set and state, from
// the keyboard, on screen and from the host's handshake.

#include "KeyboardFixture.h"
#include "edit/EditTestAccess.h"
#include "display/RenderingTestAccess.h"
#include "keyboard/FunctionKeysTestAccess.h"
#include "output/OutputTestAccess.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace kbtest;

namespace {

const std::string ESC = "\x1b";
const std::string DC1 = "\x11";
const std::string DC2 = "\x12";

struct FkTerm : KeyTerm {
    FkTerm()
    {
        auto& fk = app().fkeys;
        app().host.Replies.MarkHostReady();
        fk.InitFunctionKeys();
        fk.SetKeyPath(0);
        fk.SetFunctionKeys(0);
    }
    mv::FunctionKeys& fk() { return app().fkeys; }
    void show(int set)
    {
        fk().SetKeyPath(set);
        fk().SetFunctionKeys(set);
    }
    // A press and release on on-screen key i at X, Y twips.
    void click(int i, int X = 100, int Y = 100, int shift = 0)
    {
        fk().ControlButton_MouseDown(i, X, Y);
        fk().ControlButton_MouseUp(i, shift, X, Y);
    }
    void host(const std::string& bytes) { feed(bytes); }
};

struct Case {
    const char* name;
    std::function<void(FkTerm&)> setup;
    std::function<void(FkTerm&)> act;
    std::string sent;
    int bells;
    std::function<void(FkTerm&)> check;
};

TEST(FuncKeys, KeysBySetAndState)
{
    auto none = [](FkTerm&) {};
    auto set = [](int n) { return [n](FkTerm& t) { t.show(n); }; };
    auto keys = [](std::vector<KeyInput> k) { return [k](FkTerm& t) { t.type(k); }; };
    auto record = [](int n) {
        return [n](FkTerm& t) {
            t.show(n);
            mv::RawOutput(t.app().output).RecordModeState = 1;
        };
    };
    const Case cases[] = {
        {"f4 of the system keys shows the modes", none, keys({F(4)}), "", 0,
         [](FkTerm& t) {
             EXPECT_EQ(t.fk().CurFuncPath(), 3);
             EXPECT_EQ(t.fk().CntlLabel1()[0], "  Line");
             EXPECT_EQ(t.fk().CntlLabel2()[3], "  Mode *");  // remote mode is on
             EXPECT_EQ(t.fk().CntlLabel1()[8], "Extended");
         }},
        {"f1 of device modes goes back to device control", set(2), keys({F(1)}), "", 0,
         [](FkTerm& t) {
             EXPECT_EQ(t.fk().CurFuncPath(), 1);
             EXPECT_EQ(t.fk().CntlLabel2()[1], "Printer*");  // the printer is a record destination
         }},
        {"record mode: f1 rings in every set", record(0), [](FkTerm& t) {
             for (int s : {0, 1, 2, 3, 5}) {
                 t.show(s);
                 t.fk().ExecFuncKey(s, 0, 0);
             }
         }, "", 5, [](FkTerm& t) { EXPECT_EQ(t.fk().CurFuncPath(), 5); }},
        {"record mode: f2 of device modes ends it", record(2), keys({F(2)}), "S\r", 0,
         [](FkTerm& t) {
             EXPECT_EQ(t.app().output.RecordModeState(), 0);
             EXPECT_EQ(t.fk().CntlLabel2()[1], "  Mode");
         }},
        {"record mode: f2 of the configuration set is silent", record(4), keys({F(2)}), "", 0,
         [](FkTerm& t) { EXPECT_EQ(t.app().output.RecordModeState(), 1); }},
        {"record mode: user keys and F12 ring, nothing goes out", record(5), keys({F(3), F(12)}), "", 2, nullptr},
        {"line modify twice on screen: marked, then plain", set(3), keys({F(1)}), "", 0,
         [](FkTerm& t) {
             EXPECT_EQ(t.fk().CntlLabel2()[0], " Modify*");
             EXPECT_EQ(t.fk().XmitMode() & 1, 1);
             t.type({F(1)});
             EXPECT_EQ(t.fk().CntlLabel2()[0], " Modify");
         }},
        {"line modify from another set changes only the table", none,
         [](FkTerm& t) { t.fk().ExecFuncKey(3, 0, 0); }, "", 0,
         [](FkTerm& t) {
             EXPECT_EQ(t.fk().FuncKeyLabel2()[3][0], " Modify*");
             EXPECT_EQ(t.fk().CntlLabel2()[0], "Control");
         }},
        {"modify all and block mode keep their caption spacing", set(3), keys({F(2), F(3)}), "", 0,
         [](FkTerm& t) {
             EXPECT_EQ(t.fk().CntlLabel2()[1], "  All  *");
             EXPECT_EQ(t.fk().CntlLabel2()[2], " Mode  *");
             EXPECT_EQ(t.fk().XmitMode(), 6);
         }},
        {"memory lock with strap A sends ESC l and does not lock locally",
         [](FkTerm& t) {
             t.show(3);
             t.app().keyboard.SetStrapA(true);
         },
         keys({F(6)}), ESC + "l", 0, [](FkTerm& t) {
             EXPECT_TRUE(t.app().mem.MemoryLock());
             EXPECT_EQ(t.fk().CntlLabel2()[5], "  Lock");
         }},
        {"memory lock without strap A locks the display",
         [](FkTerm& t) {
             t.show(3);
             t.feed("a\r\nb\r\nc");
         },
         keys({F(6)}), "", 0, [](FkTerm& t) {
             EXPECT_TRUE(t.app().mem.MemoryLock());
             EXPECT_EQ(t.fk().CntlLabel2()[5], "  Lock *");
         }},
        {"display functions with strap A sends ESC Y", [](FkTerm& t) {
             t.show(3);
             t.app().keyboard.SetStrapA(true);
         }, keys({F(7)}), ESC + "Y", 0, [](FkTerm& t) {
             EXPECT_TRUE(t.fk().DisplayFunctions());
             EXPECT_EQ(t.fk().CntlLabel2()[6], "Functns");
         }},
        {"remote and auto LF keys switch their modes", set(3), keys({F(4), F(8)}), "", 0,
         [](FkTerm& t) {
             EXPECT_FALSE(t.app().comm.RemoteMode());
             EXPECT_TRUE(t.app().comm.AutoLF());
             EXPECT_EQ(t.fk().CntlLabel2()[3], "  Mode");
             EXPECT_EQ(t.fk().CntlLabel2()[7], "   LF *");
         }},
        {"file destination: the start-up mark, then the updater's form",
         [](FkTerm& t) {
             t.app().output.SetRecordDestinations(6);
             t.fk().InitFunctionKeys();
             t.show(1);
             EXPECT_EQ(t.fk().CntlLabel2()[3], "  File*");
         },
         keys({F(4), F(4)}), "", 0, [](FkTerm& t) {
             EXPECT_EQ(t.fk().CntlLabel2()[3], "  File *");
             EXPECT_EQ(t.app().output.RecordDestinations(), 6);
         }},
        {"f5 of the system keys hides the row", none, keys({F(5)}), "", 0,
         [](FkTerm& t) { EXPECT_FALSE(t.fk().FuncKeysVisible()); }},
        {"Shift+f2 of the user keys sends ESC q with f2's attribute", [](FkTerm& t) {
             t.show(5);
             t.fk().SetUserKeyString(1, "whatever");
         }, keys({F(2, 1)}), ESC + "q\r", 0, nullptr},
        {"Shift+f2 of a Local user key runs ESC q locally", [](FkTerm& t) {
             t.show(5);
             t.fk().SetUserKeyAttr(1, 1);
         }, keys({F(2, 1)}), "", 0, nullptr},
        {"Normal user key in remote mode: one character at a time", [](FkTerm& t) {
             t.show(5);
             t.fk().SetUserKeyString(0, "ls\r");
             t.fk().SetUserKeyAttr(0, 0);
         }, keys({F(1)}), "ls\r", 0, [](FkTerm& t) { EXPECT_FALSE(t.fk().UserKeyRunning()); }},
        {"a user key with attribute -1 does nothing but drop the selection", [](FkTerm& t) {
             t.show(5);
             t.fk().SetUserKeyAttr(0, -1);
             mv::RawEdit(t.app().edit).SelectActive = true;
         }, keys({F(1)}), "", 0, [](FkTerm& t) { EXPECT_FALSE(t.app().edit.SelectActive()); }},
        {"F9 twice with nothing typed: armed blue, then the colour back", none, [](FkTerm& t) {
             RawRendering(t.app().render).CntlLabel1[8].ForeColor = 0x123456;
             t.type({F(9)});
             EXPECT_EQ(t.app().render.CntlLabel1()[8].ForeColor, 0xFF0000);
             EXPECT_EQ(t.app().render.CntlLabel2()[8].ForeColor, 0xFF0000);
             EXPECT_EQ(t.app().keyboard.ExtendCharState(), 1);
             t.type({F(9)});
         }, "", 0, [](FkTerm& t) {
             EXPECT_EQ(t.app().keyboard.ExtendCharState(), 0);
             EXPECT_EQ(t.app().render.CntlLabel1()[8].ForeColor, 0x123456);
         }},
        {"F10 shows the user keys and the row, F11 the system keys", [](FkTerm& t) {
             mv::RawFunctionKeys(t.fk()).FuncKeysVisible = false;
         }, keys({F(10)}), "", 0, [](FkTerm& t) {
             EXPECT_EQ(t.fk().CurFuncPath(), 5);
             EXPECT_TRUE(t.fk().FuncKeysVisible());
             t.fk().ExecFuncKey(5, 10, 0);
             EXPECT_EQ(t.fk().CurFuncPath(), 0);
         }},
        {"F10 disabled does nothing, even in record mode", [](FkTerm& t) {
             int off = 2;
             t.fk().EnableFuncKey(0, 9, off);
             mv::RawOutput(t.app().output).RecordModeState = 1;
         }, [](FkTerm& t) { t.fk().ExecFuncKey(0, 9, 0); }, "", 0,
         [](FkTerm& t) { EXPECT_EQ(t.fk().CurFuncPath(), 0); }},
        {"F12 ends insert mode and runs Enter", [](FkTerm& t) {
             t.app().keyboard.SetInsertStatus();
             t.feed("abc");
         }, [](FkTerm& t) { t.fk().ExecFuncKey(3, 11, 0); }, "abc\r", 0, [](FkTerm& t) {
             EXPECT_FALSE(t.app().keyboard.InsertMode());
             EXPECT_TRUE(t.app().keyboard.KeyboardLocked());
         }},
        {"index 12 and -1 do nothing", none, [](FkTerm& t) {
             t.fk().ExecFuncKey(0, 12, 0);
             t.fk().ExecFuncKey(5, -1, 0);
         }, "", 0, [](FkTerm& t) { EXPECT_EQ(t.fk().CurFuncPath(), 0); }},
        {"on screen: a release at the hit area's far corner runs the key", none,
         [](FkTerm& t) { t.click(3, 900, 500); }, "", 0, [](FkTerm& t) {
             EXPECT_EQ(t.fk().CurFuncPath(), 3);
             EXPECT_EQ(t.fk().ButtonBevel()[3], 2);
         }},
        {"on screen: f2 takes no release below its short area, locked keyboard rings elsewhere",
         [](FkTerm& t) { t.app().keyboard.SetKeyboardLocked(true); }, [](FkTerm& t) {
             t.click(1, 0, 301);  // f2 is silent
             t.click(0, 901, 10);  // f1 outside: bell at the press and at the release
         }, "", 2, [](FkTerm& t) { EXPECT_EQ(t.fk().CurFuncPath(), 0); }},
        {"on screen: the hit area grows with the key", [](FkTerm& t) {
             RawRendering(t.app().render).ControlButton[3].Width = 120;  // 1800 twips
             RawRendering(t.app().render).ControlButton[3].Height = 66;  // 990 twips
         }, [](FkTerm& t) {
             t.click(3, 1801, 10);
             EXPECT_EQ(t.fk().CurFuncPath(), 0);
             t.click(3, 1800, 990);
         }, "", 0, [](FkTerm& t) { EXPECT_EQ(t.fk().CurFuncPath(), 3); }},
        {"on screen: the pressed look lasts from press to release", none, [](FkTerm& t) {
             t.fk().ControlButton_MouseDown(6, 10, 10);
             EXPECT_EQ(t.fk().ButtonBevel()[6], 1);
             t.fk().ControlButton_MouseUp(6, 0, 10, 10);
         }, "", 0, [](FkTerm& t) { EXPECT_EQ(t.fk().ButtonBevel()[6], 2); }},
        {"menu entries refuse on a locked keyboard", [](FkTerm& t) {
             t.app().keyboard.SetKeyboardLocked(true);
         }, [](FkTerm& t) { t.fk().ExecFuncKeyMenu(9); }, "", 0,
         [](FkTerm& t) { EXPECT_EQ(t.fk().CurFuncPath(), 0); }},
        {"menu entry F10 runs the key", none, [](FkTerm& t) { t.fk().ExecFuncKeyMenu(9); }, "", 0,
         [](FkTerm& t) { EXPECT_EQ(t.fk().CurFuncPath(), 5); }},
        {"a waiting Transmit key queues the next click and rings at the second; the right DC1 runs it",
         [](FkTerm& t) {
             t.show(5);
             t.fk().SetStrapG(true);  // every Transmit key asks with DC2 first
         },
         [](FkTerm& t) {
             t.type({F(1)});
             EXPECT_TRUE(t.fk().UserKeyWaiting());
             t.click(2);  // f3 queued
             t.click(3);  // f4: bell, dropped
             EXPECT_EQ(t.fk().PendingFuncKey(), 2);
             t.type({F(5)});  // the keyboard follows the same rule: bell
             t.host(DC1);  // releases f1's text
             EXPECT_EQ(t.fk().PendingFuncKey(), 2);
             EXPECT_EQ(t.sent(), DC2 + ESC + "p\r");
             t.host(DC1);  // runs the queued f3: it asks with DC2 again
         },
         DC2 + ESC + "p\r" + DC2, 2, [](FkTerm& t) {
             EXPECT_EQ(t.fk().PendingFuncKey(), -1);
             t.host(DC1);
             EXPECT_EQ(t.sent(), DC2 + ESC + "p\r" + DC2 + ESC + "r\r");
         }},
        {"a user key started eight levels deep inside user keys is refused with the bell", [](FkTerm& t) {
             t.show(5);
             mv::RawFunctionKeys(t.fk()).UserKeyDepth = mv::FunctionKeys::MaxUserKeyDepth;
         }, [](FkTerm& t) { t.fk().ExecFuncKey(5, 0, 0); }, "", 1,
         [](FkTerm& t) { EXPECT_EQ(t.fk().UserKeyDepth(), mv::FunctionKeys::MaxUserKeyDepth); }},
        {"a Local key that runs itself from the keyboard comes to an end at the nesting limit, with the bell",
         [](FkTerm& t) {
             t.show(5);
             t.fk().SetUserKeyString(0, "*" + ESC + "&f1E");
             t.fk().SetUserKeyAttr(0, 1);
         }, keys({F(1)}), "", 1, [](FkTerm& t) {
             EXPECT_EQ(t.fk().UserKeyDepth(), 0);
             EXPECT_FALSE(t.fk().UserKeyRunning());
             // The key pressed, then each key its text runs inside the last.
             const std::string line = t.line(0);
             EXPECT_EQ(std::count(line.begin(), line.end(), '*'), mv::FunctionKeys::MaxUserKeyDepth + 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FkTerm t;
        if (c.setup) c.setup(t);
        const int bells0 = t.bells();
        t.link->sent.clear();
        c.act(t);
        EXPECT_EQ(t.sent(), c.sent);
        EXPECT_EQ(t.bells() - bells0, c.bells);
        if (c.check) c.check(t);
    }
}

TEST(FuncKeys, SystemKeyCaptionsFollowTheCaseOfTheFirstUserCaption)
{
    struct Row {
        const char* first;
        const char* f9top;
        const char* f10top;
    } rows[] = {
        {"   f1", "Extended", "  User"},  // a small letter and a digit: as written
        {"  ab", "extended", "  user"},
        {"  AB", "EXTENDED", "  USER"},
        {"Ab", "Extended", "  User"},
        {"12345678X", "Extended", "  User"},  // no letter in the first eight
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.first);
        FkTerm t;
        mv::RawFunctionKeys(t.fk()).FuncKeyLabel1[5][0] = r.first;
        t.show(5);
        EXPECT_EQ(t.fk().CntlLabel1()[8], r.f9top);
        EXPECT_EQ(t.fk().CntlLabel1()[9], r.f10top);
        EXPECT_EQ(t.fk().CntlLabel2()[8], std::string(r.f9top) == "EXTENDED" ? "  CHAR"
                                        : std::string(r.f9top) == "extended" ? "  char" : "  Char");
        t.show(0);
        EXPECT_EQ(t.fk().CntlLabel1()[8], "Extended");
    }
}

TEST(FuncKeys, DefaultsAndGreying)
{
    FkTerm t;
    auto& fk = t.fk();
    EXPECT_EQ(fk.UserKeyString[2], ESC + "r");
    EXPECT_EQ(fk.UserKeyAttr()[2], 2);
    for (int s = 0; s < mv::FunctionKeys::KeySets; ++s)
        for (int k = 0; k < mv::FunctionKeys::KeysPerSet; ++k)
            EXPECT_EQ(fk.FuncKeyEnabled()[s][k], s == 0 && (k == 9 || k == 10)) << s << "," << k;
    auto& r = t.app().render;
    int flag = 2;
    fk.EnableFuncKey(0, 8, flag);
    EXPECT_EQ(r.CntlLabel1()[8].ForeColor, 0x808080);
    EXPECT_EQ(r.CntlLabel2()[8].ForeColor, 0x808080);
    RawRendering(r).CntlLabel1[5].ForeColor = 0x111111;
    flag = 2;
    fk.EnableFuncKey(3, 5, flag);  // set 3 is not shown: only the table
    EXPECT_FALSE(fk.FuncKeyEnabled()[3][5]);
    EXPECT_EQ(r.CntlLabel1()[5].ForeColor, 0x111111);
    flag = 0;  // re-apply: the key is disabled
    fk.EnableFuncKey(3, 5, flag);
    EXPECT_EQ(flag, 2);
    t.show(0);
    flag = 1;
    fk.EnableFuncKey(0, 5, flag);
    EXPECT_EQ(r.CntlLabel1()[5].ForeColor, 0xFFFFFF);
    // With room for eight keys only, hiding and showing never shows F9-F12.
    RawRendering(r).TwelveKeyRow = false;
    mv::RawFunctionKeys(fk).FuncKeysVisible = false;
    fk.FuncKeyVisibility();
    mv::RawFunctionKeys(fk).FuncKeysVisible = true;
    fk.FuncKeyVisibility();
    EXPECT_TRUE(r.ControlButton()[7].Visible);
    EXPECT_FALSE(r.ControlButton()[8].Visible);
}

} // namespace
