// The terminal's keys and size changes with a form drawn in the terminal
// window: taken by the form while its mode is on, untouched while it is off.

#include "OverlayFixture.h"

#include "comm/Transport.h"
#include "forms_inline/FormsInline.h"
#include "forms_inline/FormsInlineTestAccess.h"
#include "forms_inline/InlineOverlay.h"
#include "keyboard/KeyInput.h"
#include "support/TestApp.h"
#include "display/RenderingTestAccess.h"

#include <gtest/gtest.h>

using namespace mv;
using namespace mv::forms;

namespace {

struct GateTerm {
    mvtest::TestApp app{300};
    FormsInline& fi;
    InlineObjects& o;
    mvtest::InlineForm f;
    RecordingTransport* wire;
    GateTerm() : fi(app->formsInline), o(fi.Objects()), f(o)
    {
        fi.SetOverlay(std::make_unique<RecordingOverlay>());
        wire = mvtest::OnlineRecordingLink(*app);
        app->host.Replies.MarkHostReady();
        for (int i = 0; i < 10; ++i) {
            app->mem.UpdateTextBuf("text\r\n");
        }
        f.Check("A", 10, 10);
        f.Check("B", 10, 30);
        f.Button("GO", 10, 60, 60, 80);
    }
    void On()
    {
        mv::RawFormsInline(fi).InTerminalFormsMode = true;
        mv::RawFormsInline(fi).InTerminalFormLayout = 1;
    }
};

TEST(InlineGates, HomeEndTabMoveTheFocusOnlyInTheMode)
{
    {
        GateTerm t;
        t.app->keyboard.ExecEndKey(0);
        t.app->keyboard.ExecTabKey(0);
        EXPECT_EQ(t.o.CurFocusObj(), 0) << "mode off: the terminal's own keys";
    }
    GateTerm t;
    t.On();
    const int row = t.app->mem.CurRow(), col = t.app->mem.CurCol();
    t.app->keyboard.ExecEndKey(0);
    EXPECT_EQ(t.o.CurFocusObj(), 2);
    t.app->keyboard.ExecHomeKey(0);
    EXPECT_EQ(t.o.CurFocusObj(), 1);
    t.app->keyboard.ExecTabKey(0);
    EXPECT_EQ(t.o.CurFocusObj(), 2);
    t.app->keyboard.ExecTabKey(1);
    EXPECT_EQ(t.o.CurFocusObj(), 1);
    EXPECT_EQ(t.app->mem.CurCol(), col) << "the terminal cursor stays";
    EXPECT_EQ(t.app->mem.CurRow(), row);

    // Wallpaper layout leaves the keys to the terminal.
    mv::RawFormsInline(t.fi).InTerminalFormLayout = 0;
    t.app->keyboard.ExecEndKey(0);
    EXPECT_EQ(t.o.CurFocusObj(), 1);
}

TEST(InlineGates, ArrowsMoveTheFocusOnlyInTheMode)
{
    const auto press = [](GateTerm& t, int key) {
        int code = key;
        t.app->keyboard.Form_KeyDown(code, 0);
        return code;
    };
    {
        GateTerm t;
        const int row = t.app->mem.CurRow();
        press(t, vk::Up);
        EXPECT_EQ(t.o.CurFocusObj(), 0) << "mode off: the terminal's own arrows";
        EXPECT_EQ(t.app->mem.CurRow(), row - 1);
    }
    GateTerm t;
    t.On();
    mv::RawFormsInline(t.fi).InTerminalFormLayout = 0;  // the arrows are the form's in either layout
    const int row = t.app->mem.CurRow(), col = t.app->mem.CurCol();
    // Nothing in focus and none focused by a key yet: taken, nothing moves.
    EXPECT_EQ(press(t, vk::Up), 0);
    EXPECT_EQ(t.o.CurFocusObj(), 0);
    t.o.SetCurFocusObj(1);
    EXPECT_EQ(press(t, vk::Down), 0);
    EXPECT_EQ(t.o.CurFocusObj(), 2);
    EXPECT_EQ(t.fi.KeyFocusObj(), 2);
    EXPECT_EQ(press(t, vk::Up), 0);
    EXPECT_EQ(t.o.CurFocusObj(), 1);
    // With the focus gone, Up gives it back to the object a key focused last.
    t.o.SetCurFocusObj(0);
    EXPECT_EQ(press(t, vk::Up), 0);
    EXPECT_EQ(t.o.CurFocusObj(), 1);
    EXPECT_EQ(t.app->mem.CurRow(), row) << "the terminal cursor stays";
    EXPECT_EQ(t.app->mem.CurCol(), col);
}

TEST(InlineGates, F12SendsTheFocusedButtonsAction)
{
    GateTerm t;
    t.On();
    t.o.SetCurFocusObj(3);
    t.app->fkeys.ExecFuncKey(0, 11, 0);
    EXPECT_EQ(t.wire->sent, "GO\r");
    // With a check box in focus F12 is the terminal's own Enter again.
    t.wire->sent.clear();
    t.o.SetCurFocusObj(1);
    mv::RawFormsInline(t.fi).ButtonFocusActive = true;
    t.app->fkeys.ExecFuncKey(0, 11, 0);
    EXPECT_EQ(t.wire->sent.find("GO"), std::string::npos);
}

TEST(InlineGates, EnterPressesTheFocusedObject)
{
    // Return typed in the terminal window, with the given object in focus.
    struct Case {
        const char* name;
        bool modeOn;
        int focus;           // ObjectList position; 0 none
        int cellMode;
        const char* sent;    // what reaches the host
        int checkA, radio2;  // the values after the key (kTrue/kFalse)
    };
    const Case cases[] = {
        {"check box toggles", true, 1, 0, "", kTrue, kFalse},
        {"check box in cell mode sends", true, 1, 1, "A:True\r", kTrue, kFalse},
        {"radio chosen in cell mode", true, 5, 1, "SIZE:2\r", kFalse, kTrue},
        {"button sends its action", true, 3, 0, "GO\r", kFalse, kFalse},
        {"no focus: the host's Return", true, 0, 0, "\r", kFalse, kFalse},
        {"mode off: the host's Return", false, 1, 0, "\r", kFalse, kFalse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GateTerm t;
        t.f.Radio("SIZE", 1, 10, 100, true);
        t.f.Radio("SIZE", 2, 10, 120);
        ASSERT_EQ(t.o.ObjectCount(), 5);
        if (c.modeOn) t.On();
        t.o.SetCellMode(c.cellMode);
        t.o.SetCurFocusObj(c.focus);
        KeyInput enter;
        enter.vk = vk::Enter;
        enter.ch = 13;
        t.app->keyboard.KeyPressed(enter);
        EXPECT_EQ(t.wire->sent, c.sent);
        EXPECT_EQ(t.o.Check()[1].Value, c.checkA);
        EXPECT_EQ(t.o.Radio()[2].Value, c.radio2);
        EXPECT_EQ(t.o.Radio()[1].Value, c.radio2 == kTrue ? kFalse : kTrue) << "one member of the group";
        EXPECT_FALSE(t.fi.ButtonPressShown());
        if (c.modeOn && c.focus > 0) {
            EXPECT_EQ(t.fi.KeyFocusObj(), c.focus);
        }
    }
}

TEST(InlineGates, FontSizeChangeKeepsTheValues)
{
    GateTerm t;
    t.On();
    t.o.Check()[1].Value = kTrue;
    t.app->render.ChangeFontSize_Click();
    EXPECT_TRUE(t.fi.Saved().Flags[kCheck]) << "kept for the rebuild";
    EXPECT_EQ(t.fi.Saved().CheckValues[1], kTrue);

    GateTerm off;
    off.app->render.ChangeFontSize_Click();
    EXPECT_FALSE(off.fi.Saved().Any());
    EXPECT_EQ(off.o.ObjectCount(), 3) << "mode off: the objects are left alone";
}

} // namespace

namespace {

TEST(InlineGates, ClicksOnObjects)
{
    GateTerm t;
    t.On();
    RawRendering(t.app->render).FontScale = 1.0;
    t.o.SetCellMode(1);
    // Over the first check box (10,10)-(22,22): tracked, then clicked.
    t.app->edit.TerminalWindow_MouseMove(0, 0, 15, 15);
    EXPECT_EQ(t.o.CurMouseObj(), 1);
    t.app->edit.TerminalWindow_MouseDown(1, 0, 15, 15);
    t.app->edit.TerminalWindow_MouseUp(1, 0, 15, 15);
    EXPECT_EQ(t.o.CurFocusObj(), 1);
    EXPECT_EQ(t.o.TabIndex(), 1);
    EXPECT_EQ(t.o.Check()[1].Value, kTrue);
    EXPECT_EQ(t.wire->sent, "A:True\r");
    EXPECT_FALSE(t.app->edit.SelectActive());
    // The button sends its action.
    t.app->edit.TerminalWindow_MouseDown(1, 0, 30, 70);
    t.app->edit.TerminalWindow_MouseUp(1, 0, 30, 70);
    EXPECT_EQ(t.wire->sent, "A:True\rGO\r");
}

TEST(InlineGates, ClicksWithTheModeOffAreTheTerminals)
{
    GateTerm t;  // objects exist, the mode is off
    t.app->edit.TerminalWindow_MouseMove(0, 0, 15, 15);
    t.app->edit.TerminalWindow_MouseDown(1, 0, 15, 15);
    t.app->edit.TerminalWindow_MouseUp(1, 0, 15, 15);
    EXPECT_EQ(t.o.CurMouseObj(), 0);
    EXPECT_EQ(t.o.CurFocusObj(), 0);
    EXPECT_EQ(t.o.Check()[1].Value, kFalse);
    EXPECT_EQ(t.wire->sent, "");
}

} // namespace
