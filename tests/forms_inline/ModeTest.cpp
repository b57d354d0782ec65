// Entering and leaving the in-terminal forms mode, and the keys of its
// overlay controls with a recording host on the line.

#include "OverlayFixture.h"

#include "comm/Transport.h"
#include "forms_inline/FormsInline.h"
#include "forms_inline/FormsInlineTestAccess.h"
#include "forms_inline/InlineOverlay.h"
#include "support/TestApp.h"
#include "display/RenderingTestAccess.h"
#include "forms_inline/InlineObjectsTestAccess.h"

#include <gtest/gtest.h>

using namespace mv;
using namespace mv::forms;

namespace {

// Drives the in-terminal forms mode through its entry, its exit and the key handlers of its
// overlay controls. KeyTerm puts a recording overlay and a recording line into a running
// application; a test then adds objects through f, sets the focus, calls the handlers directly and
// reads the outcome from ov, wire and o. Its references point into app, so app must stay the first
// member. The mode tests use a plain TestApp: they set values, enter, overwrite them, leave, and
// compare the result with the first values.
struct KeyTerm {
    mvtest::TestApp app{300};
    FormsInline& fi;
    InlineObjects& o;
    mvtest::InlineForm f;
    RecordingOverlay* ov;
    RecordingTransport* wire;
    KeyTerm() : fi(app->formsInline), o(fi.Objects()), f(o)
    {
        auto overlay = std::make_unique<RecordingOverlay>();
        // The raw pointer is taken before the move, because FormsInline owns the overlay
        // afterwards and the tests still have to look into it.
        ov = overlay.get();
        fi.SetOverlay(std::move(overlay));
        wire = mvtest::OnlineRecordingLink(*app);
        app->host.Replies.MarkHostReady();
        // Gives the text buffer thirty lines first and then puts the view back at the top, so the
        // cell rows of the objects are not shifted by scrolling.
        for (int i = 0; i < 30; ++i) {
            app->mem.UpdateTextBuf("\r\n");
        }
        app->mem.SetTopRow(0);
        // Sets the flag directly instead of calling EnterPlexaMode, which would also change the
        // window, the colour button and the pointer.
        mv::RawFormsInline(fi).InTerminalFormsMode = true;
    }
    void Type(const std::string& text, int align = 0)
    {
        for (char ch : text) {
            int key = static_cast<unsigned char>(ch);
            // Plays the part of the real control: a character is added to its text unless the key
            // press handler has taken it. The align value picks which of the recorded entry
            // controls receives the text.
            if (!fi.Overlay_KeyPress(key)) ov->entry[align] += ch;
        }
    }
};

TEST(InlineOverlayKeys, TypingIntoAnEntrySendsItsRecordInCellMode)
{
    KeyTerm t;
    const int name = t.f.Entry("NAME", 2, 10, 10);
    const int city = t.f.Entry("CITY", 3, 10, 10);
    t.f.Check("OK", 10, 100);
    t.o.SetCellMode(1);
    t.o.SetCurFocusObj(t.f.Pos(kEntryBox, name));
    // The tab position is set by hand to match the focused object; NAME was added first, so it is
    // tab stop 1.
    RawInlineObjects(t.o).TabIndex = 1;
    t.ov->keyPreview = false;

    t.Type("abc\t");
    EXPECT_EQ(t.ov->entry[0], "abc") << "Tab never reaches the control";
    int shift = 0;
    // The key press above just swallowed the Tab character. The move to the next object, and the
    // sending of the record, happen in this key down call.
    EXPECT_TRUE(t.fi.CursorBox_KeyDown(0, Qt::Key_Tab, shift));
    EXPECT_EQ(t.wire->sent, "NAME:abc\r");
    EXPECT_EQ(t.o.Cursor()[name].Text, "abc");
    EXPECT_EQ(t.o.CurFocusObj(), t.f.Pos(kEntryBox, city));
    EXPECT_FALSE(t.ov->keyPreview) << "between two entry boxes the keys stay in the overlays";

    // To the check box: CITY's value goes out and the terminal takes the keys.
    t.fi.CursorBox_KeyDown(0, Qt::Key_Down, shift);
    EXPECT_EQ(t.o.CurFocusObj(), t.f.Pos(kCheck, 1));
    // A record goes out on leaving the box even when nothing was typed, here as the name, a colon
    // and the carriage return.
    EXPECT_EQ(t.wire->sent, "NAME:abc\rCITY:\r");
    EXPECT_TRUE(t.ov->keyPreview);
}

TEST(InlineOverlayKeys, KeysLeftToTheControls)
{
    KeyTerm t;
    t.f.Entry("A", 2, 10, 10);
    t.f.Entry("B", 3, 10, 10);
    t.f.Pick("P", 4, 10, 10, {"x", "y"}, {}, 1, 2);
    t.o.SetCurFocusObj(1);
    RawInlineObjects(t.o).TabIndex = 1;
    // The shift value goes in and comes out again: a handler that leaves a key to the control can
    // still clear Shift, and shiftAfter holds what the control would then see. In these rows Shift
    // survives just for Shift+Home in an entry box.
    struct {
        const char* what;
        bool list;
        int key, shift;
        bool taken;
        int shiftAfter;
    } cases[] = {
        {"Shift+Home selects in the box", false, Qt::Key_Home, Qt::ShiftModifier, false, Qt::ShiftModifier},
        {"Shift+End moves the caret", false, Qt::Key_End, Qt::ShiftModifier, false, 0},
        {"Shift+Left", false, Qt::Key_Left, Qt::ShiftModifier, false, 0},
        {"letters", false, Qt::Key_A, 0, false, 0},
        {"Enter", false, Qt::Key_Return, 0, false, 0},
        {"Page Up in a list", true, Qt::Key_PageUp, 0, false, 0},
        {"Up within a list", true, Qt::Key_Up, 0, false, 0},
        {"Down within a list", true, Qt::Key_Down, 0, false, 0},
        {"Shift+Home in a list", true, Qt::Key_Home, Qt::ShiftModifier, false, 0},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, since the handler writes to it.
        int shift = c.shift;
        const bool taken = c.list ? t.fi.CursorDir_KeyDown(c.key, shift) : t.fi.CursorBox_KeyDown(0, c.key, shift);
        EXPECT_EQ(taken, c.taken) << c.what;
        EXPECT_EQ(shift, c.shiftAfter) << c.what;
        // A key left to the control must not move the focus as well.
        EXPECT_EQ(t.o.CurFocusObj(), 1) << c.what;
    }
    // The focus is on the first of three objects, so going back from it wraps round to the last
    // one.
    int shift = Qt::ShiftModifier;
    EXPECT_TRUE(t.fi.CursorBox_KeyDown(0, Qt::Key_Tab, shift));
    EXPECT_EQ(t.o.CurFocusObj(), 3) << "Shift+Tab goes to the previous object";
    // Shift has to be set again because the call before may have changed it. Without it, Up would
    // stay within the list, as in the table above.
    shift = Qt::ShiftModifier;
    EXPECT_TRUE(t.fi.CursorDir_KeyDown(Qt::Key_Up, shift));
    EXPECT_EQ(t.o.CurFocusObj(), 2) << "Shift+Up leaves the list";
    // When the list gets the focus, the form stops previewing keys and the changed mark starts
    // from zero.
    t.fi.CursorPick_GotFocus();
    EXPECT_FALSE(t.ov->keyPreview);
    EXPECT_EQ(t.o.FocusValueChanged(), 0);
}

TEST(InlineMode, EntryAndExitGiveTheTerminalBack)
{
    mvtest::TestApp app{300};
    FormsInline& fi = app->formsInline;
    // These values differ from the ones set after the entry, so a value that is not put back shows
    // up: scheme 3 against 7, cursor 2 against 0, margins 2 and 70 against 0 and 199.
    app->settings.SetColorScheme(3, false);
    app->settings.SetDrawnCursorShape(2);
    app->mem.SetMargins(2, 70);
    RawRendering(app->render).TextOriginX = 8;
    RawRendering(app->render).TextOriginY = 8;

    // The values to put back are taken here, so the settings above must be in place before this
    // call.
    fi.EnterPlexaMode();
    EXPECT_TRUE(fi.InTerminalFormsMode());
    EXPECT_EQ(fi.Objects().ObjectCount(), 0);
    EXPECT_FALSE(app->render.ColorButton().Enabled) << "the colour button is off while the form is up";
    EXPECT_EQ(app->render.ColorButton().Caption, "");
    EXPECT_EQ(app->render.TerminalPointer(), 1) << "an arrow over the form";
    app->render.ColorButton_MouseUp(1, 0);
    EXPECT_EQ(app->settings.ColorIndex(), 3) << "a click on the disabled button does nothing";
    // The form's look.
    app->settings.SetColorScheme(7, true);
    app->settings.SetDrawnCursorShape(0);
    app->mem.SetMargins(0, 199);
    RawRendering(app->render).TextOriginX = 0;
    RawRendering(app->render).TextOriginY = 0;

    // Button index 1 leaves the mode on; index 0 is the one that exits and restores the terminal.
    fi.ApplCmd_Click(1);
    EXPECT_TRUE(fi.InTerminalFormsMode());
    fi.ApplCmd_Click(0);
    EXPECT_FALSE(fi.InTerminalFormsMode());
    EXPECT_EQ(app->settings.ColorIndex(), 3);
    EXPECT_FALSE(app->settings.InverseVideo());
    EXPECT_EQ(app->settings.CursorShape(), 2);
    EXPECT_EQ(app->mem.LeftMargin(), 2);
    EXPECT_EQ(app->mem.RightMargin(), 70);
    EXPECT_EQ(app->render.TextOriginX(), 8);
    EXPECT_EQ(app->render.ColorButton().Caption, "color");
    EXPECT_TRUE(app->render.ColorButton().Enabled);
    EXPECT_EQ(app->render.TerminalPointer(), 0) << "the pointer from before the entry";
}

// The settings' own values come back: inverse video as -1 (the "&Invert
// Color" command then turns it off, and the file holds -1 or 0), and the
// maximised state, with the window and the menu's check mark.
TEST(InlineMode, ExitPutsBackInverseVideoAndTheMaximisedStateAsTheSettingsHoldThem)
{
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised at the entry" : "normal at the entry");
        mvtest::TestApp app{300};
        FormsInline& fi = app->formsInline;
        Settings& st = app->settings;
        Rendering& r = app->render;
        st.SetInverseVideo(true);
        st.SetWindowMaximized(maximised);
        r.SetWindowState(maximised ? 2 : 0);

        fi.EnterPlexaMode();
        // The form's look and a window state of its own.
        st.SetInverseVideo(false);
        // The opposite of the state at the entry in both rounds, so the exit has something to undo
        // whichever way the window began.
        st.SetWindowMaximized(!maximised);
        r.SetWindowState(maximised ? 0 : 2);
        // Drops the check marks recorded so far; what is found below can then come just from the
        // exit.
        app->shell.HeadlessWindow.menuChecks.clear();
        fi.ExitPlexaMode();

        EXPECT_EQ(st.InverseVideo(), -1);
        EXPECT_EQ(st.WindowMaximized(), maximised);
        EXPECT_EQ(r.Window().WindowState, maximised ? 2 : 0);
        const auto& checks = app->shell.HeadlessWindow.menuChecks;
        ASSERT_FALSE(checks.empty());
        EXPECT_EQ(checks.back().key, "ChangeSizeMax");
        EXPECT_EQ(checks.back().checked, maximised);

        app->shell.Files().MakeProgramFolders();
        const std::string file = app.home() + "/config/default.mvd";
        // The file name must be set before the clicks below, which write the new value into this
        // file.
        st.SetSettingsFileName(file);
        ASSERT_EQ(st.CreateSettingsFile(file), 0);
        // Returns the text between "InverseVideo = ", which is 15 characters long, and the
        // carriage return. A missing setting gives an empty string, which matches neither expected
        // value.
        const auto stored = [&] {
            const std::string text = mvtest::ReadFileBytes(file);
            const std::size_t at = text.find("InverseVideo = ");
            return at == std::string::npos ? std::string() : text.substr(at + 15, text.find('\r', at) - at - 15);
        };
        EXPECT_EQ(stored(), "-1");
        // One click turns -1 into 0 and the next turns 0 back into -1; setting and file have to
        // agree after both.
        r.InvertColor_Click();
        EXPECT_EQ(st.InverseVideo(), 0);
        EXPECT_EQ(stored(), "0");
        r.InvertColor_Click();
        EXPECT_EQ(st.InverseVideo(), -1);
        EXPECT_EQ(stored(), "-1");
    }
}

TEST(InlineMode, WallpaperPutsBackTheCursorStyleOfTheEntry)
{
    for (int shape : {0, 1, 2}) {
        for (const std::string word : {"STATIC", "SCROLL"}) {
            SCOPED_TRACE("cursor " + std::to_string(shape) + ", WALLPAPER " + word);
            mvtest::TestApp app{300};
            FormsInline& fi = app->formsInline;
            app->shell.Files().MakeProgramFolders();
            app->settings.SetDrawnCursorShape(shape);
            // The cursor style is remembered at this point, before the first form hides the cursor
            // by setting shape 0.
            fi.EnterPlexaMode();
            mvtest::WriteFileBytes(app.home() + "/cache/form.txt", "/MODE (FORM)\r\n");
            fi.ExecPlexaForm();
            EXPECT_EQ(app->settings.CursorShape(), 0) << "a form hides the cursor";
            // The second script starts with the cursor already hidden. For shapes 1 and 2 the
            // result therefore shows that the style comes from the entry and not from the moment
            // before WALLPAPER.
            mvtest::WriteFileBytes(app.home() + "/cache/form.txt", "/MODE (FORM)\r\n/MODE (WALLPAPER " + word + ")\r\n");
            fi.ExecPlexaForm();
            EXPECT_EQ(app->settings.CursorShape(), shape);
        }
    }
}

TEST(InlineMode, EntryCentresTheWindowInTheNormalState)
{
    for (int state : {0, 2}) {
        mvtest::TestApp app{300};
        Rendering& r = app->render;
        r.SetWindowState(state);
        // Starts in the corner, so that a window left alone can be told from a centred one.
        r.SetWindowOrigin(0, 0);
        app->formsInline.EnterPlexaMode();
        const MainWindowGeometry& w = r.Window();
        if (state == 0) {
            // The window is measured in twips and the screen in pixels, hence the factor before
            // the width is subtracted and the rest halved.
            EXPECT_DOUBLE_EQ(w.Left, (r.ScreenWidth() * r.TwipsPerPixelX() - w.Width) / 2);
            EXPECT_DOUBLE_EQ(w.Top, (r.ScreenHeight() * r.TwipsPerPixelY() - w.Height) / 2);
            EXPECT_GT(w.Left, 0);
        } else {
            EXPECT_EQ(w.Left, 0) << "a maximised window stays where it is";
            EXPECT_EQ(w.Top, 0);
        }
    }
}

TEST(InlineMode, ExecPlexaFormAloneKeepsTheTerminalsSettings)
{
    mvtest::TestApp app{300};
    FormsInline& fi = app->formsInline;
    app->shell.Files().MakeProgramFolders();
    mvtest::WriteFileBytes(app.home() + "/cache/form.txt", "/TERM (FULLBRIGHT 255)\r\n/CHECK (10 10 OK)\r\n");
    app->settings.SetDrawnCursorShape(2);
    RawRendering(app->render).TextOriginX = 8;
    // Running a form without EnterPlexaMode switches the mode on and must also save the terminal's
    // values, or the exit below would have nothing to give back.
    fi.ExecPlexaForm();
    EXPECT_TRUE(fi.InTerminalFormsMode());
    ASSERT_TRUE(fi.Snapshot().has_value());
    app->settings.SetDrawnCursorShape(0);
    RawRendering(app->render).TextOriginX = 0;
    fi.ExitPlexaMode();
    EXPECT_EQ(app->settings.CursorShape(), 2);
    EXPECT_EQ(app->render.TextOriginX(), 8);
    // The saved values are dropped on the way out, so a later entry starts with new ones.
    EXPECT_FALSE(fi.Snapshot().has_value());
}

} // namespace
