// The view widget over a filled memory: it shows the painted picture, places
// the controls of the layout and hands the user's moves to the handlers.
#include "RenderFixture.h"
#include "display/DisplayMemoryTestAccess.h"
#include "display/gui/TerminalView.h"
#include "host/HostStreamTestAccess.h"
#include "keyboard/FunctionKeysTestAccess.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

using namespace rendertest;

class ViewTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        for (int row = 0; row < 60; ++row) {
            std::string text = "row " + std::to_string(row) + "  lorem ipsum dolor sit amet";
            SetRow(row, text, row % 4 == 1 ? Runs(static_cast<int>(text.size()), {{'@', 8}, {'B', 0}}) : "");
        }
        mv::RawMemory(app->mem).TopRow = 36;
        mv::RawMemory(app->mem).CurRow = 23;
        mv::RawMemory(app->mem).CurCol = 5;
        app->settings.SetDrawnCursorShape(2);
        mv::RawFunctionKeys(app->fkeys).CntlLabel1[0] = "  Line";
        mv::RawFunctionKeys(app->fkeys).CntlLabel2[0] = " Modify";
        view = std::make_unique<mv::TerminalView>(*app);
        app->render.SetScreenDimensions(24, 80);
        app->render.BuildTermForm();
        view->show();
        QApplication::processEvents();
        PaintAll();
        QApplication::processEvents();
    }
    void TearDown() override { view.reset(); }

    std::unique_ptr<mv::TerminalView> view;
};

TEST_F(ViewTest, ShowsThePictureAndTheControls)
{
    const mv::Rendering& r = app->render;
    EXPECT_EQ(view->size(), QSize(static_cast<int>(r.Window().Width / 15) - 8, static_cast<int>(r.Window().Height / 15) - 46));
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString dir = qEnvironmentVariable("MORVEX_SCREENSHOT_DIR", QDir::tempPath());
    shot.save(dir + "/morvex_view.png");
    // The picture is shown as composed (left of the vertical bar, above the
    // function keys).
    const QImage pic = r.SourceDC();
    for (QPoint p : {QPoint(10, 10), QPoint(100, 8 + 16 + 3), QPoint(300, 200)})
        EXPECT_EQ(shot.pixel(p) & 0xFFFFFF, pic.pixel(p) & 0xFFFFFF) << p.x() << "," << p.y();
    EXPECT_EQ(view->TermVScroll()->geometry(), QRect(r.TermVScrollRect().Left, 0, 17, r.TerminalWindow().Height));
    EXPECT_EQ(view->TermVScroll()->maximum(), r.TermVScroll().Max);
    EXPECT_EQ(view->TermVScroll()->value(), 59);
    int keys = 0;
    for (QObject* o : view->TerminalWindow()->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && w->height() == r.ControlButton()[0].Height) ++keys;
    EXPECT_EQ(keys, r.TwelveKeyRow() ? 12 : 8);
}

TEST_F(ViewTest, BarAndButtonsReachTheHandlers)
{
    mv::Rendering& r = app->render;
    view->TermVScroll()->setValue(40);  // the user moves the bar 19 rows up
    QApplication::processEvents();
    EXPECT_EQ(app->mem.TopRow(), 17);  // the cursor keeps its window line: row 17 + 23 = 40
    EXPECT_EQ(r.VScrollValue(), 40);
    EXPECT_EQ(view->TermVScroll()->value(), 40);
    const int scheme = app->settings.ColorIndex();
    QPushButton* color = nullptr;
    for (QPushButton* b : view->findChildren<QPushButton*>())
        if (b->text() == "color") color = b;
    ASSERT_NE(color, nullptr);
    QTest::mouseClick(color, Qt::LeftButton);
    EXPECT_EQ(app->settings.ColorIndex(), (scheme + 1) % 13);
    QTest::mouseClick(color, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(app->settings.ColorIndex(), scheme);
}

TEST_F(ViewTest, FollowsFontSizeChanges)
{
    mv::Rendering& r = app->render;
    r.ChangeFontSize_Click();
    QApplication::processEvents();
    EXPECT_EQ(app->settings.FontIndex(), 2);
    EXPECT_EQ(view->TerminalWindow()->width(), r.TerminalWindow().Width);
    EXPECT_EQ(r.SourceDC().width(), r.TerminalWindow().Width);
    EXPECT_EQ(r.ScreenRows(), 24);
    EXPECT_EQ(r.VisibleCols(), 80);
}

namespace {

// Notes the paint events of the widgets it watches: the region each asked for.
class PaintLog : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted[watched] += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    std::map<QObject*, QRegion> painted;
};

void Settle()
{
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// What the window draws again after a change: a character's cells after a
// paint of one line, one key after its caption changed, and the whole
// picture after a drawing the paint did not report.
TEST_F(ViewTest, OnlyWhatChangedIsDrawnAgain)
{
    mv::Rendering& r = app->render;
    QWidget* picture = view->TerminalWindow();
    std::vector<QWidget*> keys;
    for (QObject* o : picture->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && w->height() == r.ControlButton()[0].Height)
            keys.push_back(w);
    ASSERT_FALSE(keys.empty());
    PaintLog log;
    picture->installEventFilter(&log);
    for (QWidget* k : keys) k->installEventFilter(&log);
    Settle();

    auto keysPainted = [&] {
        int n = 0;
        for (QWidget* k : keys) n += log.painted.count(k) ? 1 : 0;
        return n;
    };
    // A line's text changes and is painted, as a host's echo is.
    log.painted.clear();
    mv::RawMemory(app->mem).TextBuf1[36 + 23] = "row 59 x";
    app->mem.LowerRowChanged(36 + 23, 0);
    app->mem.MarkScreenChanged();
    r.RequestRepaint();
    Settle();
    ASSERT_TRUE(log.painted.count(picture));
    const QRect asked = log.painted[picture].boundingRect();
    EXPECT_LE(asked.height(), 2 * r.CellHeight()) << "one line, not the picture";
    EXPECT_EQ(keysPainted(), 0) << "no key changed";

    // A caption changes: that key alone.
    log.painted.clear();
    mv::RawFunctionKeys(app->fkeys).CntlLabel1[1] = "  Other";
    view->SyncFromModel();
    Settle();
    EXPECT_EQ(keysPainted(), 1);
    EXPECT_FALSE(log.painted.count(picture));

    // Nothing changed: nothing drawn.
    log.painted.clear();
    view->SyncFromModel();
    Settle();
    EXPECT_TRUE(log.painted.empty());

    // A drawing on the picture that no paint reported shows whole.
    {
        QPainter p(&RawRendering(r).SourceDC);
        p.fillRect(QRect(0, 0, 4, 4), Qt::red);
    }
    view->SyncFromModel();
    Settle();
    ASSERT_TRUE(log.painted.count(picture));
    EXPECT_EQ(log.painted[picture].boundingRect(), picture->rect());
}

namespace {

// The heartbeat's tick that makes the blink step, and the events it leaves.
void BlinkStep(mv::App& app)
{
    mv::RawHost(app.host).BlinkTickCount = 6;
    app.host.CurBlinkTimer_Timer();
    Settle();
}

// The status bar's text panels and the keyboard-lock light, found by what they show.
bool ShowsLabel(const QWidget& view, const std::string& text)
{
    for (const QLabel* l : view.findChildren<QLabel*>())
        if (l->isVisible() && l->text() == QString::fromLatin1(text.c_str())) return true;
    return false;
}
bool ShowsLockLight(const QWidget& view)
{
    for (const QFrame* f : view.findChildren<QFrame*>())
        if (f->styleSheet().contains("#ff0000")) return f->isVisible();
    return false;
}

} // namespace

// The blink step draws the cursor's cell and nothing else: the status bar,
// the scroll bars and the key row are neither set again nor drawn, however
// many steps go by.
TEST_F(ViewTest, ABlinkStepDrawsTheCursorCellAlone)
{
    const mv::Rendering& r = app->render;
    QWidget* picture = view->TerminalWindow();
    PaintLog log;
    for (QWidget* w : view->findChildren<QWidget*>()) w->installEventFilter(&log);
    Settle();
    log.painted.clear();
    const int syncs = view->ControlSyncs();
    const std::string caption = r.CursorPosition().Caption;
    const QRect cell(CellX(5), CellY(23), r.CellWidth(), r.CellHeight());
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        const bool phase = r.BlinkPhase();
        BlinkStep(*app);
        ASSERT_NE(r.BlinkPhase(), phase);
        ASSERT_TRUE(log.painted.count(picture)) << "the cursor's phase is drawn";
        EXPECT_TRUE(cell.contains(log.painted[picture].boundingRect()));
        log.painted.erase(picture);
        EXPECT_TRUE(log.painted.empty()) << log.painted.size() << " other controls drawn";
        log.painted.clear();
    }
    EXPECT_EQ(view->ControlSyncs(), syncs) << "the controls were set again";
    EXPECT_EQ(r.CursorPosition().Caption, caption);
    EXPECT_TRUE(ShowsLabel(*view, caption));
}

// What changed on the bars shows at the next blink step at the latest: the
// host's own paint sets what it changed, the step what changed without one.
TEST_F(ViewTest, ABlinkStepShowsWhatChangedOnTheBars)
{
    mv::Rendering& r = app->render;
    std::vector<QWidget*> keys;
    for (QObject* o : view->TerminalWindow()->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && w->height() == r.ControlButton()[0].Height)
            keys.push_back(w);
    ASSERT_FALSE(keys.empty());
    PaintLog log;
    for (QWidget* k : keys) k->installEventFilter(&log);
    auto host = [this](const std::string& bytes) {
        app->comm.ReceiveFromLink(bytes);
        app->host.PollingCommBuffer();
    };
    struct Row {
        const char* what;
        std::function<void()> change;
        std::function<bool()> shown;
    };
    const Row rows[] = {
        {"the host locks the keyboard", [&] { host("\x1b" "c"); },
         [&] { return ShowsLockLight(*view) && !view->TermVScroll()->isEnabled(); }},
        {"the host unlocks it", [&] { host("\x1b" "b"); },
         [&] { return !ShowsLockLight(*view) && view->TermVScroll()->isEnabled(); }},
        {"the host sets insert mode", [&] { host("\x1bQ"); },
         [&] { return ShowsLabel(*view, r.InsertStatus().Caption) && !r.InsertStatus().Caption.empty(); }},
        {"the link panel's caption", [&] { r.SetCommStatusCaption("com 1 at 19200 baud"); },
         [&] { return ShowsLabel(*view, "com 1 at 19200 baud"); }},
        {"the cursor moves along its line", [&] { mv::RawMemory(app->mem).CurCol = 40; },
         [&] { return r.CursorPosition().Caption == " 60, 41" && ShowsLabel(*view, " 60, 41"); }},
        {"a key's caption", [&] { mv::RawFunctionKeys(app->fkeys).CntlLabel1[1] = "  Other"; },
         [&] { return log.painted.size() == 1; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Settle();
        log.painted.clear();
        const int syncs = view->ControlSyncs();
        row.change();
        BlinkStep(*app);
        EXPECT_TRUE(row.shown());
        EXPECT_GT(view->ControlSyncs(), syncs);
    }
}

namespace {

// Notes each paint with the window's update it was part of, and the cursor
// caption shown when the picture was first painted.
class UpdateLog : public QObject {
public:
    UpdateLog(QWidget* window, QWidget* picture, QLabel* caption)
        : window_(window), picture_(picture), caption_(caption)
    {
        for (QWidget* w : window->findChildren<QWidget*>()) w->installEventFilter(this);
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::UpdateRequest) ++updates;
        if (event->type() == QEvent::Paint) {
            painted.emplace_back(updates, watched);
            if (watched == picture_ && captionAtPicture.isNull()) captionAtPicture = caption_->text();
        }
        return false;
    }
    // The updates that painted something.
    std::set<int> Rounds() const
    {
        std::set<int> rounds;
        for (const auto& [round, w] : painted) rounds.insert(round);
        return rounds;
    }
    bool Painted(const QObject* w) const
    {
        return std::any_of(painted.begin(), painted.end(), [w](const auto& p) { return p.second == w; });
    }
    int updates = 0;
    std::vector<std::pair<int, QObject*>> painted;
    QString captionAtPicture;

private:
    QWidget* window_;
    QWidget* picture_;
    QLabel* caption_;
};

} // namespace

// The host's echo of a typed character is drawn in one update of the window:
// when the picture is painted, the status bar's cursor caption shows the
// cursor's new place already, and nothing is left for a second update.
TEST_F(ViewTest, AHostEchoAndTheCursorCaptionAreDrawnInOneUpdate)
{
    mv::Rendering& r = app->render;
    QWidget* picture = view->TerminalWindow();
    QLabel* caption = nullptr;
    for (QLabel* l : view->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == QString::fromLatin1(r.CursorPosition().Caption.c_str())) caption = l;
    ASSERT_NE(caption, nullptr);
    const std::string before = r.CursorPosition().Caption;
    for (const char* echo : {"x", "yz", "\b"}) {
        SCOPED_TRACE(echo);
        Settle();
        UpdateLog log(view.get(), picture, caption);
        app->comm.ReceiveFromLink(echo);
        app->host.PollingCommBuffer();
        Settle();
        const QString now = QString::fromLatin1(r.CursorPosition().Caption.c_str());
        ASSERT_TRUE(log.Painted(picture)) << "the echo is drawn";
        EXPECT_EQ(log.captionAtPicture.toStdString(), now.toStdString()) << "the caption the picture was drawn beside";
        EXPECT_TRUE(log.Painted(caption)) << "the caption is drawn again";
        EXPECT_EQ(log.Rounds().size(), 1u) << "updates that drew something";
    }
    EXPECT_NE(r.CursorPosition().Caption, before);
}

// The echo reaches the window with the paint that drew it, not at a later
// turn of the event loop: when the receive poll returns, before any event
// has run, the picture and the caption have been drawn together, and
// nothing is left to draw.
TEST_F(ViewTest, AHostEchoIsOnTheWindowWhenThePollReturns)
{
    const mv::Rendering& r = app->render;
    QWidget* picture = view->TerminalWindow();
    QLabel* caption = nullptr;
    for (QLabel* l : view->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == QString::fromLatin1(r.CursorPosition().Caption.c_str())) caption = l;
    ASSERT_NE(caption, nullptr);
    for (const char* echo : {"x", "\b", "yz"}) {
        SCOPED_TRACE(echo);
        Settle();
        UpdateLog log(view.get(), picture, caption);
        app->comm.ReceiveFromLink(echo);
        app->host.PollingCommBuffer();
        ASSERT_TRUE(log.Painted(picture)) << "the echo is drawn before the poll returns";
        EXPECT_TRUE(log.Painted(caption));
        EXPECT_EQ(log.captionAtPicture.toStdString(), r.CursorPosition().Caption);
        EXPECT_EQ(log.Rounds().size(), 1u);
        const std::size_t painted = log.painted.size();
        Settle();
        EXPECT_EQ(log.painted.size(), painted) << "drawn again later";
    }
}

TEST_F(RenderTest, ViewInAMainWindowGetsTheSizeForItsLines)
{
    QMainWindow top;
    top.menuBar()->addMenu("&File");
    auto* view = new mv::TerminalView(*app);
    top.setCentralWidget(view);
    mv::Rendering& r = app->render;
    r.SetScreenDimensions(24, 80);
    r.BuildTermForm();
    top.show();
    QApplication::processEvents();
    EXPECT_EQ(view->width(), static_cast<int>(r.Window().Width / 15) - 8);
    EXPECT_EQ(view->height(), static_cast<int>(r.Window().Height / 15) - 46);
    int rows = 0, cols = 0;
    r.GetTermDimensions(rows, cols);
    EXPECT_EQ(rows, 24);
    EXPECT_EQ(cols, 80);
    // A larger font: the window follows.
    r.ChangeFontSize_Click();
    QApplication::processEvents();
    EXPECT_EQ(view->width(), static_cast<int>(r.Window().Width / 15) - 8);
    EXPECT_EQ(r.ScreenRows(), 24);
    EXPECT_EQ(r.SourceDC().size(), QSize(view->width() - 17, view->height() - 25));
}
