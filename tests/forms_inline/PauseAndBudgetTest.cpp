// The pause button with a form drawn in the terminal window (its sound, the
// wait at the end of a script, the mark), and the back picture's budget that
// the heartbeat keeps while such a form has a layout of its own.

#include "forms_inline/FormsInline.h"
#include "forms_inline/FormsInlineTestAccess.h"
#include "forms_inline/InlineScript.h"
#include "forms_inline/SoundPort.h"
#include "support/TestApp.h"
#include "display/RenderingTestAccess.h"
#include "shell/ShellTestAccess.h"
#include "forms_inline/InlineScriptTestAccess.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace mv;

namespace {

using Calls = std::vector<std::string>;

// ---------------------------------------------------------------- budget

TEST(BackBitmapBudget, HeightAndRowsFromScreenWidthAndDepth)
{
    struct Case { int width, depth, height, rows; };
    const Case cases[] = {
        {1280, 32, 2432, 150},  // 3125: above the limit
        {1920, 24, 2432, 150},  // 2778
        {1645, 32, 2432, 150},  // 2431.6 rounds to the limit itself
        {1646, 32, 2430, 150},  // 2430.1; 151.9 rows rounded, less two
        {1920, 32, 2083, 128},  // 2083.3; 130.2 rows
        {3840, 16, 2083, 128},
        {2000, 32, 2000, 123},  // 125 rows exactly
        {2560, 32, 1562, 96},   // 1562.5 to the even 1562; 97.6 rows
        {4000, 32, 1000, 60},   // 62.5 rows to the even 62
        {3840, 32, 1042, 63},   // 1041.7
        {7680, 32, 521, 31},    // 520.8; 32.6 rows
    };
    for (const Case& c : cases) {
        int height = -1, rows = -1;
        ASSERT_TRUE(Rendering::BackBitmapBudget(c.width, c.depth, height, rows)) << c.width << "x" << c.depth;
        EXPECT_EQ(height, c.height) << c.width << "x" << c.depth;
        EXPECT_EQ(rows, c.rows) << c.width << "x" << c.depth;
    }
    // Without a measurement nothing is set.
    for (const auto& [width, depth] : {std::pair{0, 32}, std::pair{1920, 0}, std::pair{-5, 32}}) {
        int height = 77, rows = 7;
        EXPECT_FALSE(Rendering::BackBitmapBudget(width, depth, height, rows));
        EXPECT_EQ(height, 77);
        EXPECT_EQ(rows, 7);
    }
}

struct BudgetApp {
    mvtest::TestApp app;
    BudgetApp()
    {
        app->render.SetDisplayMetrics(2560, 1440, 32);
        RawShell(app->shell).LastScreenWidthPixels = 2560;
        RawShell(app->shell).LastColorDepth = 32;
    }
    void Tick() { app->host.CurBlinkTimer_Timer(); }
};

TEST(BackBitmapBudget, TheHeartbeatSetsItForAFormWithALayoutOfItsOwn)
{
    BudgetApp b;
    EXPECT_EQ(b.app->render.FormBitmapHeight(), 2432);
    EXPECT_EQ(b.app->render.BackBitmapRows(), 152) << "the load's value for the default cell height";
    FormsInline& fi = b.app->formsInline;
    mv::RawFormsInline(fi).InTerminalFormsMode = true;
    mv::RawFormsInline(fi).InTerminalFormLayout = 1;
    RawInlineScript(fi.Script()).FormHeight = 600;
    b.Tick();
    EXPECT_EQ(b.app->render.FormBitmapHeight(), 1562);
    EXPECT_EQ(b.app->render.BackBitmapRows(), 96);
    // The next rebuild of the bitmaps makes the back picture that high.
    RawRendering(b.app->render).TerminalWindow.Width = 300;
    RawRendering(b.app->render).TerminalWindow.Height = 200;
    b.app->render.buildbitmap();
    EXPECT_EQ(b.app->render.BackDC().height(), 1562);
    // The screen changes: the next tick follows it.
    b.app->render.SetDisplayMetrics(1280, 1024, 32);
    RawShell(b.app->shell).LastScreenWidthPixels = 1280;
    b.Tick();
    EXPECT_EQ(b.app->render.FormBitmapHeight(), 2432);
    EXPECT_EQ(b.app->render.BackBitmapRows(), 150);
}

TEST(BackBitmapBudget, NothingChangesWithoutTheModeALayoutOrAForm)
{
    struct Case { const char* what; bool mode; int layout; int formHeight; };
    for (const Case& c : {Case{"mode off", false, 1, 600}, Case{"wallpaper", true, 0, 600},
                          Case{"no background yet", true, 1, 0}}) {
        BudgetApp b;
        FormsInline& fi = b.app->formsInline;
        mv::RawFormsInline(fi).InTerminalFormsMode = c.mode;
        mv::RawFormsInline(fi).InTerminalFormLayout = c.layout;
        RawInlineScript(fi.Script()).FormHeight = c.formHeight;
        b.Tick();
        EXPECT_EQ(b.app->render.FormBitmapHeight(), 2432) << c.what;
        EXPECT_EQ(b.app->render.BackBitmapRows(), 152) << c.what;
    }
}

// ---------------------------------------------------------------- pause

struct PauseApp {
    mvtest::TestApp app;
    RecordingSoundPort* sound = nullptr;
    PauseApp()
    {
        auto port = std::make_unique<RecordingSoundPort>();
        sound = port.get();
        app->formsInline.SetSoundPort(std::move(port));
    }
    void Click() { app->keyboard.StopStartButton_Click(); }
};

TEST(InlinePause, TheButtonPausesAndResumesTheSoundWhileTheModeIsOn)
{
    PauseApp p;
    mv::RawFormsInline(p.app->formsInline).InTerminalFormsMode = true;
    EXPECT_FALSE(p.app->keyboard.PauseActive());
    p.Click();
    EXPECT_TRUE(p.app->keyboard.PauseActive());
    EXPECT_EQ(p.sound->Calls, (Calls{"Pause MID", "Pause WAV"}));
    p.Click();
    EXPECT_FALSE(p.app->keyboard.PauseActive());
    EXPECT_EQ(p.sound->Calls, (Calls{"Pause MID", "Pause WAV", "Resume MID", "Resume WAV"}));
    // Paused with the mode on, resumed after it was left: what was paused plays on.
    p.Click();
    mv::RawFormsInline(p.app->formsInline).InTerminalFormsMode = false;
    p.Click();
    EXPECT_EQ(p.sound->Calls.size(), 8u);
    EXPECT_EQ(p.sound->Calls.back(), "Resume WAV");
}

TEST(InlinePause, ModeOffTheButtonLeavesTheSoundAlone)
{
    PauseApp p;
    p.Click();
    EXPECT_TRUE(p.app->keyboard.PauseActive());
    EXPECT_EQ(p.app->render.StopStartButton().Caption, "resume");
    // Switched on while paused: nothing was paused, so nothing resumes.
    mv::RawFormsInline(p.app->formsInline).InTerminalFormsMode = true;
    p.Click();
    EXPECT_FALSE(p.app->keyboard.PauseActive());
    EXPECT_EQ(p.app->render.StopStartButton().Caption, "pause");
    EXPECT_TRUE(p.sound->Calls.empty());
}

TEST(InlinePause, TheMarkKeepsItsDistanceFromTheClock)
{
    PauseApp p;
    mv::RawFormsInline(p.app->formsInline).InTerminalFormsMode = true;
    InlineScript& s = p.app->formsInline.Script();
    RawInlineScript(s).MarkTick = 1000;
    QElapsedTimer clock;
    clock.start();
    p.Click();
    QTest::qWait(250);
    p.Click();
    const qint64 paused = clock.elapsed();
    EXPECT_GE(s.MarkTick(), 1250);
    EXPECT_LE(s.MarkTick(), 1000 + paused + 2) << "two clocks, each whole milliseconds";
    // Without a pause it stays.
    const std::int64_t mark = s.MarkTick();
    QTest::qWait(50);
    EXPECT_EQ(s.MarkTick(), mark);
}

TEST(InlinePause, ASoundWaitThatWouldEndStaysWhilePaused)
{
    PauseApp p;
    FormsInline& fi = p.app->formsInline;
    mv::RawFormsInline(fi).InTerminalFormsMode = true;
    p.app->shell.Files().MakeProgramFolders();
    mvtest::WriteFileBytes(p.app.home() + "/cache/chime.wav", "x");
    mvtest::WriteFileBytes(p.app.home() + "/cache/form.txt", "/PLAY (CHIME.WAV)\r\n/WAITUNTIL (WAVEDONE)\r\n");
    RawRendering(p.app->render).BackDC = QImage(100, 700, QImage::Format_RGB32);
    // The sound has played to its end: the wait would end at the first poll.
    p.sound->Length[0] = 300;
    p.sound->Position[0] = 300;
    int done = 0;
    fi.Script().SetOnFinished([&] { ++done; });

    // Paused before the script ran, and paused while its wait runs.
    for (const bool pauseFirst : {true, false}) {
        done = 0;
        if (pauseFirst) p.Click();
        fi.buildbackform();
        if (!pauseFirst) p.Click();
        ASSERT_TRUE(p.app->keyboard.PauseActive());
        QTest::qWait(300);
        EXPECT_EQ(done, 0) << pauseFirst;
        EXPECT_TRUE(fi.Script().ScriptWaitActive()) << pauseFirst;
        p.Click();
        QTRY_COMPARE_WITH_TIMEOUT(done, 1, 2000);
        EXPECT_FALSE(fi.Script().ScriptWaitActive());
    }
}

// A script on a picture of its own, with the pause as a flag.
struct ScriptFixture {
    InlineObjects objs;
    int layout = 0;
    InlineScript script{objs, layout};
    RecordingSoundPort sound;
    QImage back{100, 100, QImage::Format_RGB32};
    InlineCanvas canvas;
    bool paused = false;
    int done = 0;
    ScriptFixture()
    {
        objs.Clear();
        canvas.Back = &back;
        script.SetSound(&sound);
        script.SetPauseActive([this] { return paused; });
        script.SetOnFinished([this] { ++done; });
    }
};

TEST(InlinePause, TheWaitsTimeStandsStillWhilePaused)
{
    // A timed wait, and a sound wait whose device never moves (its length
    // and the grace): neither counts the paused time.
    struct Case { const char* script; long long length; long long total; };
    for (const Case& c : {Case{"/WAITUNTIL (0.3)\n", 0, 300},
                          Case{"/WAITUNTIL (WAVEDONE)\n", 100, 100 + InlineScript::kSoundGraceMs}}) {
        ScriptFixture f;
        f.sound.Length[0] = c.length;
        f.paused = true;
        QElapsedTimer clock;
        clock.start();
        f.script.Run(c.script, f.canvas);
        QTest::qWait(600);
        EXPECT_EQ(f.done, 0) << c.script;
        f.paused = false;
        QTRY_COMPARE_WITH_TIMEOUT(f.done, 1, 6000);
        EXPECT_GE(clock.elapsed(), 600 + c.total - 50) << c.script;
    }
}

} // namespace
