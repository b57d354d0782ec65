// Repaints on request: callers ask, and the paint is made once, at the end of
// a poll pass, a heartbeat tick or when the window's events have settled.
#include "RenderFixture.h"
#include "host/HostStreamTestAccess.h"
#include "comm/Transport.h"
#include "display/gui/TerminalView.h"
#include "keyboard/KeyboardTestAccess.h"

#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <functional>

using namespace rendertest;

namespace {

class RepaintRequestTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        SetRow(0, "first row");
        PaintAll();
        copies = app->render.WindowCopies();
    }
    // Row 0 gets new text, marked as the program marks it; no paint yet.
    void ChangeRowZero(const std::string& text)
    {
        mv::RawMemory(app->mem).TextBuf1[0] = text;
        app->mem.LowerRowChanged(0, 0);
        app->mem.MarkScreenChanged();
    }
    // The glyph of row 0's first cell as the paint would draw it.
    bool ShowsFirstCellOf(char c) { return SameImage(Cell(0, 0), Expected(TextFace(), c, Background(), Ink())); }
    int Background() { return app->render.TermBackColor(); }
    int Ink() { return app->render.TermTextColor(); }

    int copies = 0;
};

TEST_F(RepaintRequestTest, RequestsWaitAndAreCarriedOutOnceTogether)
{
    mv::Rendering& r = app->render;
    ChangeRowZero("xyz");
    r.RequestRepaint();
    r.RequestRepaint();
    EXPECT_TRUE(r.RepaintPending());
    EXPECT_EQ(r.WindowCopies(), copies) << "asking paints nothing";
    EXPECT_TRUE(ShowsFirstCellOf('f'));

    EXPECT_TRUE(r.CarryOutRepaint());
    EXPECT_EQ(r.WindowCopies(), copies + 1) << "two requests, one paint";
    EXPECT_TRUE(ShowsFirstCellOf('x'));
    EXPECT_FALSE(r.RepaintPending());
    EXPECT_FALSE(r.CarryOutRepaint()) << "nothing asked for since";
    EXPECT_EQ(r.WindowCopies(), copies + 1);
}

// A view that asks for and carries out a repaint while the paint copies the
// picture to it, as a handler run from inside the paint would.
class ReenteringView : public mv::RecordingTerminalView {
public:
    explicit ReenteringView(mv::Rendering& r) : r_(r) {}
    void WindowUpdated() override
    {
        ++windowUpdates;
        if (windowUpdates > 1) return;
        r_.RequestRepaint();
        nestedResult = r_.CarryOutRepaint() ? 1 : 0;
    }
    int nestedResult = -1;

private:
    mv::Rendering& r_;
};

TEST_F(RepaintRequestTest, ARequestMadeDuringThePaintWaitsForTheNextCarryOut)
{
    mv::Rendering& r = app->render;
    ReenteringView view(r);
    r.SetView(&view);
    ChangeRowZero("abc");
    r.RequestRepaint();
    EXPECT_TRUE(r.CarryOutRepaint());
    EXPECT_EQ(view.nestedResult, 0) << "the paint is not entered a second time";
    EXPECT_TRUE(r.RepaintPending()) << "the request made meanwhile is kept";
    EXPECT_TRUE(r.CarryOutRepaint());
    EXPECT_FALSE(r.RepaintPending());
    r.SetView(nullptr);
}

TEST_F(RepaintRequestTest, TheLineEndRequestKeepsTheIntervalSinceTheLastPaint)
{
    mv::Rendering& r = app->render;
    double now = 100.0;
    app->platform.SetClock([&] { return now; });
    r.RequestRepaint();
    r.CarryOutRepaint();  // LastPaintTime = 100
    struct Row { double at; bool pending; };
    for (const Row& row : {Row{100.05, false}, Row{100.08, false}, Row{100.081, true}, Row{99.9, true}}) {
        now = row.at;
        r.RequestRepaintIfDue();
        EXPECT_EQ(r.RepaintPending(), row.pending) << row.at;
        r.CarryOutRepaint();
        now = 100.0;
        r.RequestRepaint();
        r.CarryOutRepaint();
    }
    app->platform.SetClock(nullptr);
}

TEST_F(RepaintRequestTest, EveryPollPassEndsWithThePendingRepaint)
{
    // Whatever ends the pass (nothing waiting, the display paused, the text
    // used up), a repaint asked for before it or during it has been made.
    app->comm.AttachLink(std::unique_ptr<mv::Transport>(new mv::RecordingTransport()));
    app->settings.SetHostCharacterSet("Latin1");
    struct Row { const char* what; std::string text; bool displayRunning; };
    const Row rows[] = {
        {"nothing waiting", "", true},
        {"display paused", "pqr\r\n", false},
        {"text used up", "\rqrs", true},
    };
    for (const Row& row : rows) {
        mv::RawKeyboard(app->keyboard).DisplayRunning = row.displayRunning;
        ChangeRowZero("xyz");
        app->render.RequestRepaint();  // as a key handler does before it runs the poll
        if (!row.text.empty()) app->comm.ReceiveFromLink(row.text);
        app->host.PollingCommBuffer();
        EXPECT_FALSE(app->render.RepaintPending()) << row.what;
        const char first = app->mem.TextBuf1()[app->mem.TopRow()][0];
        EXPECT_EQ(first, row.displayRunning && !row.text.empty() ? 'q' : 'x') << row.what;
        EXPECT_TRUE(ShowsFirstCellOf(first)) << row.what;
        app->host.input.Discard();
        app->comm.DropNetInput();
    }
}

TEST_F(RepaintRequestTest, TheHeartbeatTickEndsWithItsBlinkPaint)
{
    mv::Rendering& r = app->render;
    const bool phase = r.BlinkPhase();
    mv::RawHost(app->host).BlinkTickCount = 6;
    app->host.CurBlinkTimer_Timer();
    EXPECT_NE(r.BlinkPhase(), phase);
    EXPECT_FALSE(r.RepaintPending());
    EXPECT_FALSE(r.BlinkRequest()) << "the blink step was painted within the tick";

    // A request from anywhere else is made by the next tick too.
    ChangeRowZero("tick");
    r.RequestRepaint();
    app->host.CurBlinkTimer_Timer();
    EXPECT_FALSE(r.RepaintPending());
    EXPECT_TRUE(ShowsFirstCellOf('t'));
}

TEST_F(RepaintRequestTest, TheViewCarriesOutTheRequestWhenEventsHaveSettled)
{
    mv::TerminalView view(*app);
    mv::Rendering& r = app->render;
    r.SetScreenDimensions(24, 80);
    r.BuildTermForm();
    PaintAll();
    ChangeRowZero("zed");
    r.RequestRepaint();
    EXPECT_TRUE(ShowsFirstCellOf('f'));
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(r.RepaintPending());
    EXPECT_TRUE(ShowsFirstCellOf('z'));
}

} // namespace

namespace {

// The smallest rectangle holding every pixel in which two pictures differ.
QRect Differences(const QImage& a, const QImage& b)
{
    QRect d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) d |= QRect(x, y, 1, 1);
    return d;
}

} // namespace

// The window is handed only the part of the picture a paint drew; every
// pixel that changed lies in it, and a typed character's echo is a strip of
// its line, not the whole window.
TEST_F(RepaintRequestTest, ThePaintReportsThePartOfThePictureItDrew)
{
    mv::Rendering& r = app->render;
    mv::DisplayMemory& m = app->mem;
    app->settings.SetDrawnCursorShape(2);
    PaintAll();
    struct Row {
        const char* what;
        std::function<void()> change;
        bool wholeWindow;
        int mostCells;  // the widest it may be, in cells; 0 = the line
    };
    const Row rows[] = {
        {"the cursor goes to the end of row 0", [&] { mv::RawMemory(m).CurRow = 0; mv::RawMemory(m).CurCol = 9; m.MarkScreenChanged(); }, false, 0},
        {"a character is echoed at the cursor",
         [&] { ChangeRowZero("first row!"); mv::RawMemory(m).CurCol = 10; }, false, 2},
        {"row 0 shortened", [&] { ChangeRowZero("first"); }, false, 5},
        {"the cursor moves along the row", [&] { mv::RawMemory(m).CurRow = 0; mv::RawMemory(m).CurCol = 7; m.MarkScreenChanged(); }, false, 0},
        {"the cursor moves down a line", [&] { mv::RawMemory(m).CurRow = 1; mv::RawMemory(m).CurCol = 0; m.MarkScreenChanged(); }, false, 0},
        {"the cursor blinks", [&] { r.BlinkStep(); }, false, 0},
        {"a full repaint", [&] { r.RequestFullRepaint(); }, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        (void)r.TakeChangedPicture();
        const QImage before = r.SourceDC().copy();
        row.change();
        r.RequestRepaint();
        r.CarryOutRepaint();
        const QRect changed = r.TakeChangedPicture();
        const QRect differs = Differences(before, r.SourceDC());
        EXPECT_TRUE(changed.contains(differs) || differs.isEmpty())
            << "drawn " << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
        if (row.wholeWindow)
            EXPECT_EQ(changed, r.SourceDC().rect());
        else
            EXPECT_LE(changed.height(), 2 * r.CellHeight()) << "more than the line was handed over";
        if (row.mostCells > 0) {
            EXPECT_LE(changed.width(), row.mostCells * r.CellWidth()) << "more than the changed cells";
        }
        EXPECT_TRUE(r.TakeChangedPicture().isEmpty()) << "taking it empties it";
    }
}
