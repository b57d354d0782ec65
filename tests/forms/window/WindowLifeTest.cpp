// The forms window's life without a window: load and first activation, the
// polling timer, size steps and maximising with the values kept, the exit
// refused while the host's forms application runs, and the hand-back.

#include "comm/CommTestAccess.h"
#include "shell/ShellTestAccess.h"
#include "support/TestApp.h"

#include "comm/Transport.h"
#include "forms/SizeTable.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <filesystem>

namespace mvtest {
namespace {

using mv::forms::kTrue;
using mv::forms::LiveControl;

// The form with one object of each kind, as the app's downloaded form file.
void WriteAllObjectsForm(mv::App& app)
{
    std::filesystem::create_directories(std::filesystem::path(app.host.download.FormFilePath()).parent_path());
    std::filesystem::copy_file(std::string(MORVEX_TEST_DATA) + "/forms/objects/all_objects.txt",
                               app.host.download.FormFilePath());
}

class WindowLifeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(std::filesystem::path(FormPath()).parent_path());
        std::filesystem::copy_file(std::string(MORVEX_TEST_DATA) + "/forms/objects/all_objects.txt", FormPath(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::string FormPath() { return app->host.download.FormFilePath(); }
    // The window shown and its first tick run: the form is built.
    void Start(int screenWidth = 1024, int screenHeight = 768)
    {
        win.screenWidth = screenWidth;
        win.screenHeight = screenHeight;
        app->forms.PlexaShow();
        life.PollingTimer_Timer();
    }
    // One of the two windows is always there for the user.
    bool SomeWindowShown() { return win.visible || term.visible; }
    mv::forms::CheckRecord& Check(int i) { return *app->forms.Model.CheckAt(i); }
    mv::forms::CursorRecord& Entry(int i) { return *app->forms.Model.CursorAt(i); }

    TestApp app;
    mv::WindowLife& life = app->forms.Life;
    mv::LinkReading& reading = app->host.reading;
    mv::forms::RecordingPlexaWindow& win = life.Headless();
    mv::RecordingTerminalWindow& term = app->shell.HeadlessWindow;
    std::vector<std::string>& messages = app->platform.messages;
};

TEST_F(WindowLifeTest, LoadAndFirstActivationTakeTheTerminalsPlace)
{
    mv::RawShell(app->shell).HeartbeatEnabled = true;
    app->forms.PlexaShow();
    // The load step: step 2 with its metrics, 826 x 650 pixels, centred.
    EXPECT_TRUE(life.Loaded());
    EXPECT_EQ(life.SizeIndex(), 2);
    EXPECT_EQ(app->forms.Script.CharWidth(), 8);
    EXPECT_EQ(app->forms.Script.CharHeight(), 16);
    EXPECT_EQ(win.width, 826);
    EXPECT_EQ(win.height, 650);
    EXPECT_TRUE(win.centred);
    EXPECT_TRUE(messages.empty());  // 96 dpi: no large-font warning
    // The first activation: the terminal hidden and its heartbeat stopped,
    // white layers, the window reading the link, its first tick in 1 ms.
    EXPECT_TRUE(win.visible);
    EXPECT_FALSE(term.visible);
    EXPECT_FALSE(app->shell.HeartbeatEnabled());
    EXPECT_TRUE(app->forms.PlexaWindowActive());
    EXPECT_TRUE(app->forms.Script.Layers().cursor.Exists());
    EXPECT_TRUE(reading.FormsReads());
    EXPECT_TRUE(reading.Timer().isActive());
    EXPECT_EQ(reading.Timer().interval(), 1);
    EXPECT_FALSE(life.PlexaInitialized());

    // The first tick builds the form from the cached script.
    life.PollingTimer_Timer();
    EXPECT_TRUE(life.PlexaInitialized());
    EXPECT_EQ(reading.Timer().interval(), 25);
    EXPECT_TRUE(reading.Timer().isActive());
    EXPECT_EQ(life.ResizeCount(), 1);
    EXPECT_EQ(life.PollCount(), 0);  // no poll on the first tick
    EXPECT_EQ(win.caption, "Order entry");
    EXPECT_EQ(app->forms.Model.ObjTypeCount()[mv::forms::kCheck], 2);
    // The form's pixels reached the picture (the background's colour, 90 90
    // 80 per cent).
    EXPECT_EQ(QColor(win.picture.pixel(5, 5)), QColor(230, 230, 204));
    life.PollingTimer_Timer();
    EXPECT_EQ(life.PollCount(), 1);

    // A later activation only repaints.
    const size_t copies = win.copies.size();
    life.Form_Activate();
    EXPECT_GT(win.copies.size(), copies);
    EXPECT_EQ(life.ResizeCount(), 1);
}

// The warning opens over the window once it is up, without waiting for its
// OK (the window's tick reads the host meanwhile); a show of the loaded
// window does not warn again.
TEST_F(WindowLifeTest, LargeFontsWarnOncePerLoad)
{
    win.dpiY = 120;
    bool upWhenWarned = false;
    app->platform.Headless().holdPlainMessages = true;
    app->forms.PlexaShow();
    upWhenWarned = win.visible;
    const std::vector<std::string>& plain = app->platform.Headless().plainMessages;
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].rfind("Changing Large-Font Setting: MVShow is best viewed", 0), 0u);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(upWhenWarned);
    EXPECT_TRUE(app->platform.Headless().PlainMessageUp());
    app->forms.PlexaShow();
    EXPECT_EQ(plain.size(), 1u);
    app->platform.Headless().ClosePlainMessage();
}

TEST_F(WindowLifeTest, FirstTickWithoutFormBuildsNothingAndPolls)
{
    std::filesystem::remove(FormPath());
    Start();
    EXPECT_TRUE(life.PlexaInitialized());
    EXPECT_EQ(reading.Timer().interval(), 25);
    EXPECT_EQ(life.ResizeCount(), 0);
    EXPECT_EQ(app->forms.Model.ObjectCount(), 0);
    life.PollingTimer_Timer();
    EXPECT_EQ(life.PollCount(), 1);
}

// The first resize's step for the screen, and the size a normal window of
// that step gets.
TEST_F(WindowLifeTest, FirstResizeTakesTheStepThatFits)
{
    struct Case {
        int screen;
        int step;
    };
    for (const Case c : {Case{600, 1}, Case{640, 1}, Case{800, 2}, Case{1024, 2}, Case{1280, 2}}) {
        TestApp fresh;
        WriteAllObjectsForm(*fresh);
        mv::forms::RecordingPlexaWindow& w = fresh->forms.Life.Headless();
        w.screenWidth = c.screen;
        w.screenHeight = c.screen * 3 / 4;
        fresh->forms.PlexaShow();
        fresh->forms.Life.PollingTimer_Timer();
        EXPECT_EQ(fresh->forms.Life.SizeIndex(), c.step) << c.screen;
        const mv::forms::SizeTableRow& row = mv::forms::SizeRow(c.step);
        EXPECT_EQ(fresh->forms.Script.CharWidth(), row.CharWidth) << c.screen;
        EXPECT_FLOAT_EQ(fresh->forms.Script.ScaleFactor(), row.ScaleFactor) << c.screen;
        const int wd = static_cast<int>(std::nearbyint(800 * row.ScaleFactor + 17 + 9));
        if (c.screen > wd && w.screenHeight > static_cast<int>(std::nearbyint(23 + 600 * row.ScaleFactor + 27))) {
            EXPECT_EQ(w.state, 0) << c.screen;
            EXPECT_EQ(w.width, wd) << c.screen;
            // The form area is the step's 800 x 600 scaled.
            EXPECT_EQ(fresh->forms.Model.DisplayWidth(), static_cast<int>(std::nearbyint(800 * row.ScaleFactor)));
        } else {
            EXPECT_EQ(w.state, 2) << c.screen;  // maximised by the program
            EXPECT_TRUE(fresh->forms.Life.MaximizedByProgram()) << c.screen;
        }
        EXPECT_EQ(fresh->forms.Model.ObjTypeCount()[mv::forms::kCheck], 2) << c.screen;
    }
}

// The Size button cycles through the steps that fit; with a modifier
// downwards. A screen narrower than the smallest step keeps step 1.
TEST_F(WindowLifeTest, SizeButtonCyclesTheFittingSteps)
{
    struct Case {
        int screen;
        int shift;
        std::vector<int> steps;
    };
    for (const Case& c : {Case{1024, 0, {3, 1, 2, 3}}, Case{1024, 1, {1, 3, 2, 1}}, Case{1280, 0, {3, 4, 1, 2}},
                          Case{600, 0, {1, 1}}, Case{600, 4, {1, 1}}}) {
        TestApp fresh;
        mv::forms::RecordingPlexaWindow& w = fresh->forms.Life.Headless();
        w.screenWidth = c.screen;
        w.screenHeight = 1024;
        fresh->forms.PlexaShow();
        fresh->forms.Life.PollingTimer_Timer();
        std::vector<int> seen;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            fresh->forms.Life.PXcmd_MouseUp(1, c.shift);
            seen.push_back(fresh->forms.Life.SizeIndex());
        }
        EXPECT_EQ(seen, c.steps) << c.screen << " shift " << c.shift;
    }
}

TEST_F(WindowLifeTest, SizeStepsAndMaximiseKeepValuesAndFocus)
{
    Start(1280, 1024);
    mv::forms::FormsModel& m = app->forms.Model;
    Check(1).Value = kTrue;
    Entry(1).Text = "Ann";
    const int focus = m.GetObjectIndexByName("express");
    ASSERT_GT(focus, 0);
    m.SetCurFocusObj(focus);
    auto kept = [&](const std::string& when) {
        EXPECT_EQ(Check(1).Value, kTrue) << when;
        EXPECT_EQ(Entry(1).Text, "Ann") << when;
        EXPECT_EQ(m.CurFocusObj(), focus) << when;
        EXPECT_EQ(m.ObjTypeCount()[mv::forms::kCheck], 2) << when;
    };
    for (int step : {3, 4, 1}) {
        life.PXcmd_MouseUp(1, 0);
        ASSERT_EQ(life.SizeIndex(), step);
        EXPECT_EQ(app->forms.Script.CharWidth(), mv::forms::SizeRow(step).CharWidth);
        kept("size step " + std::to_string(step));
    }
    // The user maximises: the largest step that fits the screen.
    win.SetWindowState(2);
    life.Form_Resize();
    EXPECT_EQ(life.SizeIndex(), 4);
    EXPECT_FALSE(life.MaximizedByProgram());
    kept("maximised");
    // Back to normal from a step made for this screen: step 1.
    win.SetWindowState(0);
    life.Form_Resize();
    EXPECT_EQ(life.SizeIndex(), 1);
    kept("restored");
    // Minimised and restored.
    win.SetWindowState(1);
    life.Form_Resize();
    win.SetWindowState(0);
    life.Form_Resize();
    kept("minimise and restore");
    // The focus goes back to the open live control on the next tick, else
    // nowhere new.
    EXPECT_TRUE(life.FocusRestoreRequest());
    app->forms.Model.Headless().controls[LiveControl::EntryBox1].visible = true;
    life.PollingTimer_Timer();
    EXPECT_FALSE(life.FocusRestoreRequest());
    EXPECT_EQ(win.focus, "EntryBox(1)");
}

// The user maximises a normal window and restores it: it comes back at the
// step it had, at that step's size.
TEST_F(WindowLifeTest, MaximiseAndRestoreGiveBackTheStep)
{
    struct Case {
        int screenWidth, screenHeight;
        int clicks;  // of the Size button before the maximise
        int normal, maximised;
    };
    // Screens wider than the largest step's give the step back as well.
    for (const Case c : {Case{1024, 768, 0, 2, 3}, Case{1280, 1024, 0, 2, 4}, Case{1280, 1024, 1, 3, 4},
                         Case{1280, 1024, 3, 1, 4}, Case{1600, 1200, 0, 2, 4}, Case{1600, 1200, 1, 3, 4},
                         Case{1920, 1200, 0, 2, 4}}) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + " at step " + std::to_string(c.normal));
        TestApp fresh;
        WriteAllObjectsForm(*fresh);
        mv::WindowLife& l = fresh->forms.Life;
        mv::forms::RecordingPlexaWindow& w = l.Headless();
        w.screenWidth = c.screenWidth;
        w.screenHeight = c.screenHeight;
        fresh->forms.PlexaShow();
        l.PollingTimer_Timer();
        for (int i = 0; i < c.clicks; ++i) l.PXcmd_MouseUp(1, 0);
        ASSERT_EQ(l.SizeIndex(), c.normal);
        ASSERT_EQ(w.state, 0);
        const int width = w.width, height = w.height;
        w.SetWindowState(2);
        l.Form_Resize();
        EXPECT_EQ(l.SizeIndex(), c.maximised);
        w.SetWindowState(0);
        l.Form_Resize();
        EXPECT_EQ(l.SizeIndex(), c.normal);
        EXPECT_EQ(w.state, 0);
        EXPECT_EQ(w.width, width);
        EXPECT_EQ(w.height, height);
        EXPECT_EQ(fresh->forms.Script.CharWidth(), mv::forms::SizeRow(c.normal).CharWidth);
    }
}

TEST_F(WindowLifeTest, SizeStepKeepsAnUnsavedPickSelection)
{
    Start(1280, 1024);
    mv::forms::FormsModel& m = app->forms.Model;
    mv::forms::RecordingFormsWindow& boxes = m.Headless();
    for (std::string line : {"colour:|Post|Courier|Air|*|Post|", "extras:|a|b|c|*|a|"})
        app->forms.Commands.ExecuteHostCmd(line);
    // The user picks in the open box and, before leaving it, steps the size;
    // the redraws that follow the rebuild keep the pick, and leaving the box
    // commits it.
    struct Case {
        const char* list;
        LiveControl box;
        std::function<void()> pick;
        std::function<bool()> kept;
        std::vector<std::string> committed;
    };
    auto& single = boxes.controls[LiveControl::SinglePickBox];
    auto& multi = boxes.controls[LiveControl::MultiPickBox];
    const std::vector<Case> cases = {
        {"colour", LiveControl::SinglePickBox, [&] { single.listIndex = 1; }, [&] { return single.listIndex == 1; },
         {"", "Courier"}},
        {"extras", LiveControl::MultiPickBox, [&] { multi.selected = {true, true, false}; },
         [&] { return multi.selected == std::vector<bool>{true, true, false}; }, {"", "a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const int list = m.GetObjectIndexByName(c.list);
        ASSERT_GT(list, 0);
        m.SetCurFocusObj(list);
        app->forms.Redraw.DisplayCursor();
        ASSERT_TRUE(boxes.controls[c.box].visible);
        c.pick();
        life.PXcmd_MouseUp(1, 0);
        app->forms.Redraw.DisplayCursor();  // the heartbeat's next call
        app->forms.Redraw.DisplayCursor();
        EXPECT_TRUE(boxes.controls[c.box].visible);
        EXPECT_TRUE(c.kept()) << "the box shows the pick made before the size step";
        EXPECT_EQ(m.CurFocusObj(), list);
        if (c.box == LiveControl::SinglePickBox) app->forms.Input.SinglePickBox_KeyDown(Qt::Key_Tab, 0);
        else app->forms.Input.MultiPickBox_KeyDown(Qt::Key_Tab, 0);
        const mv::forms::PickRecord* p = m.PickAt(m.EntryIndex(list));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::vector<std::string>(p->SelList.begin(), p->SelList.begin() + p->SelCount + 1), c.committed);
    }
}

// Leaving a pick list sends it only when its value changed: a size step
// made while the box is open, with no pick made in it, changes nothing.
TEST_F(WindowLifeTest, LeavingAnUnchangedPickListSendsNothing)
{
    mv::RecordingTransport* link = AttachRecordingLink(*app);
    app->host.Replies.MarkHostReady();
    Start(1280, 1024);
    mv::forms::FormsModel& m = app->forms.Model;
    mv::forms::RecordingFormsWindow& boxes = m.Headless();
    auto& single = boxes.controls[LiveControl::SinglePickBox];
    auto& multi = boxes.controls[LiveControl::MultiPickBox];
    struct Case {
        const char* list;
        LiveControl box;
        bool sizeStep;
        std::function<void()> pick;  // null: no pick made
        std::string sent;
    };
    const std::vector<Case> cases = {
        {"colour", LiveControl::SinglePickBox, false, nullptr, ""},
        {"colour", LiveControl::SinglePickBox, true, nullptr, ""},
        {"colour", LiveControl::SinglePickBox, true, [&] { single.listIndex = 2; }, "COLOUR:|Post|Courier|Air|*|Air|\r"},
        {"extras", LiveControl::MultiPickBox, false, nullptr, ""},
        {"extras", LiveControl::MultiPickBox, true, nullptr, ""},
        {"extras", LiveControl::MultiPickBox, true, [&] { multi.selected = {true, true, false}; },
         "EXTRAS:|a|b|c|*|a|b|\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + (c.sizeStep ? ", a size step" : "") + (c.pick ? ", a pick" : ""));
        for (std::string line : {"colour:|Post|Courier|Air|*|Courier|", "extras:|a|b|c|*|a|c|"})
            app->forms.Commands.ExecuteHostCmd(line);
        const int list = m.GetObjectIndexByName(c.list);
        ASSERT_GT(list, 0);
        m.SetCurFocusObj(list);
        app->forms.Redraw.DisplayCursor();
        ASSERT_TRUE(boxes.controls[c.box].visible);
        if (c.pick) c.pick();
        if (c.sizeStep) {
            life.PXcmd_MouseUp(1, 0);
            app->forms.Redraw.DisplayCursor();
        }
        link->sent.clear();
        if (c.box == LiveControl::SinglePickBox) app->forms.Input.SinglePickBox_KeyDown(Qt::Key_Tab, 0);
        else app->forms.Input.MultiPickBox_KeyDown(Qt::Key_Tab, 0);
        EXPECT_NE(m.CurFocusObj(), list);
        EXPECT_EQ(link->sent, c.sent);
    }
}

TEST_F(WindowLifeTest, SizeStepMarksOnlyTheObjectUnderThePointer)
{
    Start(1280, 1024);
    mv::forms::FormsModel& m = app->forms.Model;
    mv::forms::RecordingFormsWindow& w = m.Headless();
    int logo = 0;
    for (int i = 1; i <= m.ObjectCount() && !logo; ++i)
        if (std::string n; m.EntryType(i) == mv::forms::kClickMap && m.EntryName(i, n)) logo = i;
    ASSERT_GT(logo, 0);
    const mv::forms::PictureLayers& layers = app->forms.Script.Layers();
    // The click map's mark: a grey frame on its own top-left pixel.
    auto marked = [&](double scale) {
        const int x = static_cast<int>(std::nearbyint(500 * scale)), y = static_cast<int>(std::nearbyint(20 * scale));
        return layers.cursor.image.pixel(x, y) != layers.data.image.pixel(x, y);
    };
    // The pointer crosses the map, then goes down to the Size button.
    app->forms.Input.PlexaWindow_MouseMove(0, 0, 550, 60);
    ASSERT_EQ(m.CurMouseObj(), logo);
    ASSERT_TRUE(marked(1.0));
    w.pointerOnPicture = false;
    life.PXcmd_MouseUp(1, 0);
    ASSERT_EQ(life.SizeIndex(), 3);
    app->forms.Redraw.DisplayCursor();
    EXPECT_EQ(m.CurMouseObj(), 0);
    EXPECT_FALSE(marked(1.25)) << "no mark where the pointer is not";
    // A size step with the pointer resting on the picture marks the object
    // under it as the new step lays the form out.
    w.pointerOnPicture = true;
    w.pointerX = 880;  // the map's middle at step 4 (scale 1.6)
    w.pointerY = 96;
    life.PXcmd_MouseUp(1, 0);
    ASSERT_EQ(life.SizeIndex(), 4);
    EXPECT_EQ(m.CurMouseObj(), logo);
    EXPECT_EQ(m.OldMouseObj(), logo);
    EXPECT_TRUE(marked(1.6));
}

TEST_F(WindowLifeTest, StepThatDoesNotFitMaximisesAndAFittingOneRestores)
{
    Start(1024, 768);
    life.PXcmd_MouseUp(1, 0);  // step 3: 1026 pixels do not fit 1024
    EXPECT_EQ(life.SizeIndex(), 3);
    EXPECT_EQ(win.state, 2);
    EXPECT_TRUE(life.MaximizedByProgram());
    life.PXcmd_MouseUp(1, 0);  // step 1 fits: normal again
    EXPECT_EQ(life.SizeIndex(), 1);
    EXPECT_EQ(win.state, 0);
    EXPECT_FALSE(life.MaximizedByProgram());
    EXPECT_EQ(win.width, static_cast<int>(std::nearbyint(800 * 0.8 + 17 + 9)));
}

// Without a window manager a maximise does nothing and nothing keeps the
// window on the screen: the program places it itself. Each step either
// lies wholly on the screen at its own size, or takes the screen's whole
// free area where the step does not fit, with scroll bars for the rest.
TEST_F(WindowLifeTest, WithoutAWindowManagerTheWindowStaysOnTheScreen)
{
    struct Case {
        int screenWidth, screenHeight;
        std::vector<int> steps;  // the first step, then each press of Size
    };
    for (const Case& c : {Case{800, 600, {2, 1, 2, 1}}, Case{640, 480, {1, 1}}, Case{1280, 1024, {2, 3, 4, 1, 2}}}) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
        TestApp fresh;
        WriteAllObjectsForm(*fresh);
        mv::WindowLife& l = fresh->forms.Life;
        mv::forms::RecordingPlexaWindow& w = l.Headless();
        w.managed = false;
        w.screenWidth = c.screenWidth;
        w.screenHeight = c.screenHeight;
        fresh->forms.PlexaShow();
        // Loaded larger than a small screen, it is not left above or left of it.
        EXPECT_GE(w.left, 0);
        EXPECT_GE(w.top, 0);
        l.PollingTimer_Timer();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            if (i > 0) l.PXcmd_MouseUp(1, 0);
            SCOPED_TRACE("step " + std::to_string(l.SizeIndex()));
            EXPECT_EQ(l.SizeIndex(), c.steps[i]);
            EXPECT_EQ(w.state, 0);  // nothing asked of a window manager that is not there
            const mv::forms::SizeTableRow& row = mv::forms::SizeRow(l.SizeIndex());
            const int formWidth = static_cast<int>(std::nearbyint(800 * row.ScaleFactor));
            const int formHeight = static_cast<int>(std::nearbyint(600 * row.ScaleFactor));
            const bool fits = c.screenWidth > formWidth + 17 + 9 && c.screenHeight > formHeight + 23 + 27;
            EXPECT_EQ(l.MaximizedByProgram(), !fits);
            if (fits) {
                EXPECT_EQ(w.clientWidth, formWidth + 17);
                EXPECT_EQ(fresh->forms.Model.DisplayWidth(), formWidth);
            } else {
                EXPECT_EQ(w.WindowArea(), (mv::forms::ScreenArea{0, 0, c.screenWidth, c.screenHeight}));
                // The form is larger than its area: the bars reach the rest.
                const bool across = fresh->forms.Model.DisplayWidth() < formWidth;
                const bool down = fresh->forms.Model.DisplayHeight() < formHeight;
                EXPECT_TRUE(across || down);
                EXPECT_EQ(fresh->forms.Marks.HorizontalScroll().Enabled, across);
                EXPECT_EQ(fresh->forms.Marks.VerticalScroll().Enabled, down);
            }
            EXPECT_GE(w.left, 0);
            EXPECT_GE(w.top, 0);
            EXPECT_LE(w.left + w.clientWidth, c.screenWidth);
            EXPECT_LE(w.top + w.clientHeight, c.screenHeight);
        }
    }
}

TEST_F(WindowLifeTest, ExitRefusedWhileTheHostApplicationRuns)
{
    Start();
    app->host.download.SetHostFormsAppActive(true);
    std::vector<std::string>& warnings = app->platform.Headless().plainMessages;

    // The polling tick sees the request first: one warning, the window back.
    app->forms.RequestExit();
    life.PollingTimer_Timer();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Improper Exit Warning: Please exit your application in a\r", 0), 0u);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(SomeWindowShown());
    EXPECT_TRUE(win.visible);
    EXPECT_TRUE(app->forms.PlexaWindowActive());
    EXPECT_FALSE(app->forms.PlexaExitRequest());
    for (int i = 0; i < 3; ++i) life.PollingTimer_Timer();
    EXPECT_EQ(warnings.size(), 1u);  // not once a tick
    EXPECT_TRUE(app->forms.Script.Layers().cursor.Exists());  // nothing released

    // The heartbeat sees it first.
    app->host.download.SetHostFormsAppActive(true);
    app->forms.RequestExit();
    app->host.CurBlinkTimer_Timer();
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_FALSE(app->forms.PlexaExitRequest());
    EXPECT_TRUE(win.visible);
    EXPECT_TRUE(life.Loaded());

    // The user closes the window.
    app->host.download.SetHostFormsAppActive(true);
    EXPECT_FALSE(life.Close());
    EXPECT_EQ(warnings.size(), 3u);
    EXPECT_TRUE(win.visible);
    EXPECT_TRUE(app->forms.PlexaWindowActive());
}

TEST_F(WindowLifeTest, RepeatedExitRequestsShowOneWarningAtATime)
{
    Start();
    app->host.download.SetHostFormsAppActive(true);
    mv::RecordingDesktop& desktop = app->platform.Headless();
    desktop.holdPlainMessages = true;  // the user leaves the box up

    // The host asks again and again, the user closes the window too: while
    // the warning is up, each refusal adds nothing and the window polls on.
    for (int i = 0; i < 300; ++i) {
        app->host.download.SetHostFormsAppActive(true);  // no link here to keep it
        app->forms.RequestExit();
        if (i % 2 == 0) life.PollingTimer_Timer();
        else app->host.CurBlinkTimer_Timer();
    }
    app->host.download.SetHostFormsAppActive(true);
    EXPECT_FALSE(life.Close());
    ASSERT_EQ(desktop.plainMessages.size(), 1u);
    EXPECT_TRUE(desktop.PlainMessageUp());
    EXPECT_TRUE(app->shell.ImproperExitWarningUp());
    EXPECT_TRUE(app->forms.PlexaWindowActive());
    EXPECT_TRUE(win.visible);
    EXPECT_TRUE(reading.FormsReads());

    // Closed: the next refusal shows it again.
    desktop.ClosePlainMessage();
    EXPECT_FALSE(app->shell.ImproperExitWarningUp());
    app->host.download.SetHostFormsAppActive(true);
    app->forms.RequestExit();
    life.PollingTimer_Timer();
    EXPECT_EQ(desktop.plainMessages.size(), 2u);
    desktop.ClosePlainMessage();
}

TEST_F(WindowLifeTest, HandBackShowsAndEnablesTheTerminal)
{
    // A finished download: the terminal disabled, the heartbeat restarted
    // once the window is up.
    app->host.ShowFormsWindow();
    EXPECT_FALSE(term.enabled);
    EXPECT_FALSE(term.visible);
    EXPECT_TRUE(app->shell.HeartbeatEnabled());
    EXPECT_TRUE(reading.FormsReads());
    life.PollingTimer_Timer();
    ASSERT_GT(app->forms.Model.ObjectCount(), 0);

    // The host ends the form: the polling tick hides and releases.
    app->forms.RequestExit();
    life.PollingTimer_Timer();
    EXPECT_FALSE(win.visible);
    EXPECT_FALSE(app->forms.PlexaWindowActive());
    EXPECT_FALSE(reading.FormsReads());
    EXPECT_EQ(app->forms.Model.ObjectCount(), 0);
    EXPECT_FALSE(app->forms.Script.Layers().cursor.Exists());
    EXPECT_TRUE(term.visible);
    EXPECT_TRUE(term.enabled);
    EXPECT_TRUE(app->shell.HeartbeatEnabled());
    EXPECT_TRUE(messages.empty());
    // The cached form stays for the host's request to show it again.
    EXPECT_TRUE(std::filesystem::exists(FormPath()));
    // The heartbeat clears the request and unloads the window.
    app->host.CurBlinkTimer_Timer();
    EXPECT_FALSE(app->forms.PlexaExitRequest());
    EXPECT_FALSE(life.Loaded());
    EXPECT_TRUE(term.visible);

    // The next show loads the window afresh.
    app->forms.PlexaShow();
    EXPECT_TRUE(life.Loaded());
    EXPECT_TRUE(reading.FormsReads());
    EXPECT_EQ(reading.Timer().interval(), 1);
    EXPECT_FALSE(life.PlexaInitialized());
}

// The host ends the form and the polling tick releases the window; the
// user's close (or a hard reset from the form) takes it away before the
// heartbeat does: the host's request is met and nothing of it is left.
TEST_F(WindowLifeTest, ClosingTheWindowMeetsTheHostsExitRequest)
{
    Start();
    app->forms.RequestExit();
    life.PollingTimer_Timer();
    ASSERT_FALSE(app->forms.PlexaWindowActive());
    ASSERT_TRUE(life.Close());
    EXPECT_FALSE(app->forms.PlexaExitRequest());
    EXPECT_FALSE(life.Loaded());
}

TEST_F(WindowLifeTest, LinkGoingDownEndsTheHostApplication)
{
    Start();
    app->host.download.SetHostFormsAppActive(true);
    // The heartbeat runs while the window is up (it was shown after a
    // download); the link is down.
    app->host.CurBlinkTimer_Timer();
    EXPECT_FALSE(app->host.download.HostFormsAppActive());
    app->host.download.SetHostFormsAppActive(true);
    life.PollingTimer_Timer();
    EXPECT_FALSE(app->host.download.HostFormsAppActive());
    // So the user's close now goes through.
    EXPECT_TRUE(life.Close());
    EXPECT_TRUE(term.visible);
}

// The close box while the host application runs: the warning, and a close
// soon after its OK asks whether to hard reset the terminal. Yes hands the
// terminal back and reloads it; No, or a close long after the OK, keeps the
// form with the warning.
TEST_F(WindowLifeTest, CloseSoonAfterTheWarningOffersTheHardReset)
{
    app->shell.Files().MakeProgramFolders();
    double now = 500;
    app->platform.SetClock([&] { return now; });
    mv::RecordingDesktop& desktop = app->platform.Headless();
    desktop.holdPlainMessages = true;
    Start();
    struct Case {
        const char* what;
        double after;  // seconds from the warning's OK to the next close
        bool asked;
    } cases[] = {
        {"at once", 0, true},
        {"within the time", mv::WindowLife::HardResetOfferSeconds, true},
        {"too late", mv::WindowLife::HardResetOfferSeconds + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->host.download.SetHostFormsAppActive(true);
        const std::size_t warnings = desktop.plainMessages.size(), questions = desktop.questions.size();
        EXPECT_FALSE(life.CloseBox());
        ASSERT_EQ(desktop.plainMessages.size(), warnings + 1);
        EXPECT_FALSE(life.CloseBox()) << "the warning is still up: nothing more";
        EXPECT_EQ(desktop.plainMessages.size(), warnings + 1);
        EXPECT_EQ(desktop.questions.size(), questions);
        now += 5;  // reading it
        desktop.ClosePlainMessage();
        now += c.after;
        EXPECT_FALSE(life.CloseBox());
        EXPECT_EQ(desktop.questions.size(), questions + (c.asked ? 1 : 0));
        EXPECT_EQ(desktop.plainMessages.size(), warnings + (c.asked ? 1 : 2));
        if (!c.asked) desktop.ClosePlainMessage();
        EXPECT_TRUE(app->forms.PlexaWindowActive());
        EXPECT_TRUE(app->host.download.HostFormsAppActive());
        EXPECT_FALSE(term.visible);
    }
    ASSERT_EQ(desktop.questions.back().rfind("Hard Reset: ", 0), 0u);
    // The question says what the reset does to the host session.
    std::string question = desktop.questions.back();
    std::replace(question.begin(), question.end(), '\r', ' ');
    EXPECT_NE(question.find("Hard reset the terminal now? The form closes and the terminal window comes back; "
                            "over Telnet the host session ends and the terminal connects again."),
              std::string::npos)
        << question;

    // Yes: the terminal's hard reset, with the form handed back first.
    const int loads = app->shell.LoadCount();
    desktop.questionAnswer = true;
    now += 100;
    EXPECT_FALSE(life.CloseBox());
    ASSERT_TRUE(desktop.PlainMessageUp());
    now += 1;
    desktop.ClosePlainMessage();
    EXPECT_FALSE(life.CloseBox());
    EXPECT_FALSE(app->forms.PlexaWindowActive());
    EXPECT_FALSE(life.Loaded());
    EXPECT_FALSE(win.visible);
    EXPECT_TRUE(term.visible);
    EXPECT_TRUE(app->shell.HeartbeatEnabled());
    EXPECT_FALSE(app->host.download.HostFormsAppActive());
    EXPECT_EQ(app->shell.LoadCount(), loads + 1);
}

TEST_F(WindowLifeTest, ScrollBarsMoveTheViewInCells)
{
    // A form twice as tall as the window of step 2, blue in its lower half.
    WriteFileBytes(FormPath(), "/BACKGROUND (WIDTH 800 HEIGHT 1200 FILL 100 100 100)\r\n"
                               "/BOX (0 600 800 1200 FILL 0 0 100 PENCOLOR 0 0 100)\r\n");
    Start(1024, 768);
    ASSERT_EQ(life.SizeIndex(), 2);
    EXPECT_TRUE(win.vbar.Enabled);
    EXPECT_EQ(win.vbar.Max, 38);  // 600 pixels of 16: 37.5 to the even 38
    EXPECT_FALSE(win.hbar.Enabled);
    const QRgb white = mv::forms::PixelOf(0xFFFFFF), blue = mv::forms::PixelOf(0xFF0000);
    EXPECT_EQ(win.picture.pixel(5, 5), white);

    // A disabled bar's event does nothing.
    life.ScrollBar_Change(false, 3);
    EXPECT_EQ(app->forms.Redraw.View.Xoffset, 0);
    // The vertical bar moves the view in cells.
    life.ScrollBar_Change(true, 38);
    EXPECT_EQ(app->forms.Redraw.View.Yoffset, 38);
    EXPECT_EQ(win.picture.pixel(5, 5), blue);  // layer row 608
    // The same value again: nothing is copied.
    const size_t copies = win.copies.size();
    life.ScrollBar_Change(true, 38);
    EXPECT_EQ(win.copies.size(), copies);
    life.ScrollBar_Change(true, 0);
    EXPECT_EQ(win.picture.pixel(5, 5), white);

    // A size step keeps the place in the form, rescaled to the new range.
    life.ScrollBar_Change(true, 38);
    life.PXcmd_MouseUp(1, 4);  // down to step 1
    ASSERT_EQ(life.SizeIndex(), 1);
    EXPECT_EQ(win.vbar.Max, app->forms.Redraw.View.Yoffset);
}

TEST_F(WindowLifeTest, ResizeWaitsForTheStartAndFollowsTheDisplayMode)
{
    app->forms.PlexaShow();
    // Before the first tick a resize event changes nothing.
    life.Form_Resize();
    EXPECT_EQ(life.ResizeCount(), 0);
    EXPECT_EQ(life.OldSizeIndex(), 0);
    life.PollingTimer_Timer();
    ASSERT_EQ(life.ResizeCount(), 1);
    // A tick with the display unchanged does not resize; a new width or
    // colour depth resizes once.
    life.PollingTimer_Timer();
    EXPECT_EQ(life.ResizeCount(), 1);
    win.screenWidth = 640;
    life.PollingTimer_Timer();
    life.PollingTimer_Timer();
    EXPECT_EQ(life.ResizeCount(), 2);
    EXPECT_EQ(life.OldHorzRes(), 640);
    win.depth = 16;
    life.PollingTimer_Timer();
    life.PollingTimer_Timer();
    EXPECT_EQ(life.ResizeCount(), 3);
    EXPECT_EQ(app->forms.Model.ObjTypeCount()[mv::forms::kCheck], 2);
}

TEST_F(WindowLifeTest, PaintBeforeStartOrDuringARebuildDoesNothing)
{
    app->forms.PlexaShow();
    const size_t copies = win.copies.size();
    life.PlexaWindow_Paint();
    EXPECT_EQ(win.copies.size(), copies);
    life.PollingTimer_Timer();
    app->forms.Model.SetIgnorePaintEvent(true);
    const size_t built = win.copies.size();
    life.PlexaWindow_Paint();
    EXPECT_EQ(win.copies.size(), built);
    app->forms.Model.SetIgnorePaintEvent(false);
    life.PlexaWindow_Paint();
    EXPECT_GT(win.copies.size(), built);
}


// ---- The window over a link with the host application running --------------

const std::string ESC = "\x1b";

class FormOnALinkTest : public WindowLifeTest {
protected:
    void SetUp() override
    {
        WindowLifeTest::SetUp();
        link = mvtest::GoOnlineOverRecordingLink(*app);
    }
    // The host sends bytes; the window's next tick polls them.
    void Receive(const std::string& bytes)
    {
        mv::RawComm(app->comm).NetInBuf += bytes;
        life.PollingTimer_Timer();
    }
    std::string Waiting() { return app->host.input.Waiting().str(); }

    mv::RecordingTransport* link = nullptr;
};

// A form the window cannot serve (its layers too large to make) while the
// host application runs: the fatal message, then the window goes without
// the improper-exit warning, the terminal comes back with a line saying
// why, and the host's next form opens as usual.
TEST_F(FormOnALinkTest, AFormThatCannotBeServedHandsTheTerminalBackAndTheNextFormOpens)
{
    Start();
    app->host.download.SetHostFormsAppActive(true);
    mv::RecordingDesktop& desktop = app->platform.Headless();
    desktop.holdPlainMessages = true;
    ASSERT_TRUE(app->forms.PlexaWindowActive());

    Receive(ESC + "%kF/BACKGROUND (WIDTH 9999 HEIGHT 9999)\r\n/ENTRYBOX (10 10 12 lost)\r\n" + ESC + "%kC" +
            "after the form\r\n");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Fatal Forms Mode Error: ", 0), 0u);
    EXPECT_TRUE(desktop.plainMessages.empty()) << desktop.plainMessages.front();  // no improper-exit warning
    EXPECT_FALSE(app->forms.PlexaWindowActive());
    EXPECT_FALSE(life.Loaded());
    EXPECT_FALSE(win.visible);
    EXPECT_FALSE(reading.FormsReads());
    EXPECT_TRUE(term.visible);
    EXPECT_TRUE(term.enabled);
    EXPECT_TRUE(app->shell.HeartbeatEnabled());
    // The host application still runs; what followed the form, and the line,
    // wait for the terminal.
    EXPECT_TRUE(app->host.download.HostFormsAppActive());
    const std::string waiting = Waiting();
    EXPECT_NE(waiting.find("after the form\r\n"), std::string::npos) << waiting;
    EXPECT_NE(waiting.find("\r\n<Fatal Forms Mode Error: the form's bitmaps could not be created>\r\n"),
              std::string::npos)
        << waiting;

    // The host's next form, read by the terminal, opens the window afresh.
    mv::RawComm(app->comm).NetInBuf += ESC + "%kF" + mvtest::ReadFileBytes(std::string(MORVEX_TEST_DATA) +
                                                          "/forms/objects/all_objects.txt") +
                          ESC + "%kC";
    for (int i = 0; i < 10 && !app->forms.PlexaWindowActive(); ++i) app->host.CurBlinkTimer_Timer();
    ASSERT_TRUE(app->forms.PlexaWindowActive());
    life.PollingTimer_Timer();
    EXPECT_TRUE(life.Loaded());
    EXPECT_TRUE(win.visible);
    EXPECT_FALSE(term.visible);
    EXPECT_EQ(win.caption, "Order entry");
    EXPECT_EQ(app->forms.Model.ObjTypeCount()[mv::forms::kCheck], 2);
    EXPECT_TRUE(desktop.plainMessages.empty());
}

// The hard-reset question stays open while the window polls on. Yes counts
// only for the form it was asked about, still up and still held by the host
// application; after the host took the form down, the link closed or
// another form came, Yes does nothing.
struct LateAnswerCase {
    const char* what;
    std::function<void(FormOnALinkTest&)> meanwhile;
    bool resets;
};

void PrintTo(const LateAnswerCase& c, std::ostream* os) { *os << c.what; }

class HardResetAnswerTest : public FormOnALinkTest, public ::testing::WithParamInterface<LateAnswerCase> {
public:
    void Meanwhile(const std::string& bytes)
    {
        Receive(bytes);
        life.PollingTimer_Timer();
        // The warning a refused take-down brings is read and closed.
        while (app->platform.Headless().PlainMessageUp()) app->platform.Headless().ClosePlainMessage();
    }
    void CloseLink() { link->open = false; }
    void Tick() { life.PollingTimer_Timer(); }
};

TEST_P(HardResetAnswerTest, AnAnswerCountsOnlyForTheFormItWasAskedAbout)
{
    const LateAnswerCase& c = GetParam();
    double now = 500;
    app->platform.SetClock([&] { return now; });
    mv::RecordingDesktop& desktop = app->platform.Headless();
    desktop.holdPlainMessages = true;
    desktop.holdQuestions = true;
    Start();
    app->host.download.SetHostFormsAppActive(true);
    EXPECT_FALSE(life.CloseBox());
    ASSERT_TRUE(desktop.PlainMessageUp());
    now += 2;
    desktop.ClosePlainMessage();
    now += 2;
    EXPECT_FALSE(life.CloseBox());
    ASSERT_TRUE(desktop.QuestionUp());
    ASSERT_EQ(desktop.questions.back().rfind("Hard Reset: ", 0), 0u);

    // The question is up; the window's ticks go on.
    life.PollingTimer_Timer();
    c.meanwhile(*this);
    const int loads = app->shell.LoadCount();
    const bool activeBefore = app->forms.PlexaWindowActive();
    const std::string caption = win.caption;
    desktop.AnswerQuestion(true);
    EXPECT_EQ(app->shell.LoadCount(), loads + (c.resets ? 1 : 0));
    if (c.resets) {
        EXPECT_FALSE(app->forms.PlexaWindowActive());
        EXPECT_FALSE(life.Loaded());
        EXPECT_TRUE(term.visible);
    } else {
        // Whatever the events left is left alone.
        EXPECT_EQ(app->forms.PlexaWindowActive(), activeBefore);
        EXPECT_EQ(win.caption, caption);
    }
}

INSTANTIATE_TEST_SUITE_P(
    WhileTheQuestionIsUp, HardResetAnswerTest,
    ::testing::Values(
        LateAnswerCase{"nothing happens", [](FormOnALinkTest&) {}, true},
        LateAnswerCase{"the host takes the form down",
                       [](FormOnALinkTest& t) { static_cast<HardResetAnswerTest&>(t).Meanwhile(ESC + "%kR"); },
                       false},
        LateAnswerCase{"the host ends its application",
                       [](FormOnALinkTest& t) { static_cast<HardResetAnswerTest&>(t).Meanwhile(ESC + "%kE"); },
                       false},
        LateAnswerCase{"the link closes",
                       [](FormOnALinkTest& t) {
                           auto& h = static_cast<HardResetAnswerTest&>(t);
                           h.CloseLink();
                           h.Tick();
                       },
                       false},
        LateAnswerCase{"another form comes",
                       [](FormOnALinkTest& t) {
                           static_cast<HardResetAnswerTest&>(t).Meanwhile(
                               ESC + "%kF/CAPTION (Second form)\r\n/ENTRYBOX (10 10 12 next)\r\n" + ESC + "%kC");
                       },
                       false}),
    [](const ::testing::TestParamInfo<LateAnswerCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

} // namespace
} // namespace mvtest
