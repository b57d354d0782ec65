#include "display/gui/TerminalView.h"

#include "display/gui/CaptionLabel.h"
#include "display/gui/TerminalOverlay.h"
#include "forms_inline/FormsInline.h"

#include "keyboard/FuncKeyRow.h"
#include "keyboard/FunctionKeys.h"
#include "platform/gui/TextFit.h"
#include "shell/App.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QHideEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>
#include <type_traits>

namespace mv {

// The terminal picture: shows SourceDC as it stands. Pixels are copied 1:1
// in logical pixels; on a high-density screen Qt enlarges them by the whole
// device pixel ratio without smoothing.
class TerminalView::Picture : public QWidget {
public:
    Picture(TerminalView* view, App& app) : QWidget(view), view_(view), app_(app)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    // Only the part asked for is drawn (after a typed character, its
    // cells), the picture where it covers it and the background around it.
    void paintEvent(QPaintEvent* e) override
    {
        onScreen = true;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const Rendering& r = app_.render;
        const QRect asked = e->rect();
        const QRect picture = r.SourceDC().isNull() ? QRect() : r.SourceDC().rect().intersected(asked);
        const QColor back = QColor::fromRgb(Rendering::ToQRgb(r.TermBackColor()));
        for (const QRect& around : QRegion(asked).subtracted(QRegion(picture))) p.fillRect(around, back);
        if (!picture.isEmpty()) p.drawImage(picture.topLeft(), r.SourceDC(), picture);
    }
    void hideEvent(QHideEvent*) override { onScreen = false; }

public:
    // Painted since it was last shown: what is drawn now reaches the screen.
    bool onScreen = false;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (view_->keyHandler && view_->keyHandler(e)) return;
        QWidget::keyPressEvent(e);
    }
    bool focusNextPrevChild(bool) override { return false; }  // Tab belongs to the terminal
    void mousePressEvent(QMouseEvent* e) override { Mouse(e); }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(e); }
    void Mouse(QMouseEvent* e)
    {
        if (view_->mouseHandler && view_->mouseHandler(e)) return;
        e->ignore();
    }

private:
    TerminalView* view_;
    App& app_;
};

// One on-screen function key: a raised panel with two caption lines drawn in
// the caption face.
class TerminalView::KeyPanel : public QWidget {
public:
    KeyPanel(TerminalView* view, QWidget* parent, App& app, int index)
        : QWidget(parent), view_(view), app_(app), index_(index)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);  // the key's picture covers it
    }

    // Draws the key again when what it shows changed; true when it does.
    bool Refresh()
    {
        std::string look = FunctionKeyLook(app_.render, app_.fkeys, index_, width(), height());
        if (look == look_) return false;
        look_ = std::move(look);
        update();
        return true;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, DrawFunctionKey(app_.render, app_.fkeys, index_, width(), height()));
    }
    // The key's handlers take twips from the key's corner, or from the
    // caption label's corner when the pointer is on a label.
    void Mouse(QMouseEvent* e, bool down)
    {
        if (e->button() != Qt::LeftButton) return;
        Rendering& rd = app_.render;
        FunctionKeys& fk = app_.fkeys;
        const int tppX = std::max(1, rd.TwipsPerPixelX()), tppY = std::max(1, rd.TwipsPerPixelY());
        const QPoint pt = e->position().toPoint();
        const Qt::KeyboardModifiers m = e->modifiers();
        const int shift = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
        const ControlRect* onLabel = nullptr;
        for (const ControlRect* l : {&rd.CntlLabel1()[index_], &rd.CntlLabel2()[index_]}) {
            const QRect lr(l->Left / tppX, l->Top / tppY, l->Width / tppX, l->Height / tppY);
            if (l->Visible && lr.contains(pt)) onLabel = l;
        }
        int X = pt.x() * tppX, Y = pt.y() * tppY;
        if (onLabel) {
            X -= onLabel->Left;
            Y -= onLabel->Top;
            if (down) fk.CntlLabel_MouseDown(index_, X, Y);
            else fk.CntlLabel_MouseUp(index_, shift, X, Y);
        } else {
            if (down) fk.ControlButton_MouseDown(index_, X, Y);
            else fk.ControlButton_MouseUp(index_, shift, X, Y);
        }
        if (!down && view_->functionKeyClicked) view_->functionKeyClicked(index_);
        view_->SyncFromModel();
    }
    void mousePressEvent(QMouseEvent* e) override { Mouse(e, true); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, false); }

private:
    TerminalView* view_;
    App& app_;
    int index_;
    std::string look_;
};

// The host's message panel: shows the picture DisplayTermMsg wrote.
class TerminalView::MsgPanel : public QWidget {
public:
    MsgPanel(QWidget* parent, App& app) : QWidget(parent), app_(app)
    {
        setFocusPolicy(Qt::ClickFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);  // filled in its colour
    }

    // Draws the panel again when its picture or colour changed; true when it does.
    bool Refresh()
    {
        const Rendering& r = app_.render;
        const std::pair<qint64, int> look{r.TermMsgImage().cacheKey(), r.TermMsgBackColor()};
        if (look == look_) return false;
        look_ = look;
        update();
        return true;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const Rendering& r = app_.render;
        p.fillRect(rect(), QColor::fromRgb(Rendering::ToQRgb(r.TermMsgBackColor())));
        if (!r.TermMsgImage().isNull()) p.drawImage(0, 0, r.TermMsgImage());
    }
    void focusInEvent(QFocusEvent*) override { app_.render.TermMsgPanel_GotFocus(); }

private:
    App& app_;
    std::pair<qint64, int> look_{-1, -1};
};

// What the controls were set from at the last sync that set them. A part
// is set again only when something it is set from differs; the scroll bars
// are compared with the bars themselves, which the user moves too.
struct TerminalView::Sources {
    bool statusSet = false;
    // The status bar: the picture's, the vertical bar's and the bar's own
    // places and its panels and buttons with their captions and colours.
    std::array<ControlRect, 16> status;
    int twipsPerPixel = 0;
    bool locked = false, insert = false, echo = false;
    QFont commFont, insertFont;
    // One key of the row: its place, and everything its picture is drawn
    // from (the captions and their places, faces and colours, the key's
    // colour and bevel, the pixel scale; see FunctionKeyLook).
    struct Key {
        bool set = false;
        ControlRect button, label1, label2;
        std::string caption1, caption2;
        int back = 0, bevel = 0, twipsX = 0, twipsY = 0;
    };
    std::array<Key, 12> keys;
    bool messageSet = false;
    ControlRect message;
};

namespace {

// The value kept is brought up to now; true when it differed.
template <class T>
bool Keep(T& kept, const T& now)
{
    if (kept == now) return false;
    kept = now;
    return true;
}

QFrame* MakePanel(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    f->setFocusPolicy(Qt::NoFocus);
    return f;
}

QLabel* MakeLabelPanel(QLabel* l)
{
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    // Its own background in the status bar's colour: a new caption (the
    // cursor's place at every echo) repaints the label alone, not the bar
    // and its frame beneath it.
    l->setAutoFillBackground(true);
    l->setFocusPolicy(Qt::NoFocus);
    return l;
}

// The indicator's designed box, grown about its centre to the room its
// caption needs (needW x needH), and kept inside its panel.
QRect FitInPanel(const QRect& designed, int needW, int needH, const QWidget& panel)
{
    QRect r = designed;
    const QPoint centre = designed.center();
    r.setWidth(std::min(std::max(designed.width(), needW), panel.width()));
    r.setHeight(std::min(std::max(designed.height(), needH), panel.height()));
    r.moveCenter(centre);
    r.moveLeft(std::clamp(r.left(), 0, std::max(0, panel.width() - r.width())));
    r.moveTop(std::clamp(r.top(), 0, std::max(0, panel.height() - r.height())));
    return r;
}

QPushButton* MakeButton(QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TerminalView::TerminalView(App& app, QWidget* parent)
    : QWidget(parent), app_(app), shown_(std::make_unique<Sources>())
{
    setFocusPolicy(Qt::NoFocus);
    picture_ = new Picture(this, app_);
    for (int i = 0; i < 12; ++i) {
        keys_[i] = new KeyPanel(this, picture_, app_, i);
        keys_[i]->hide();
    }
    msgPanel_ = new MsgPanel(picture_, app_);
    msgPanel_->hide();
    vbar_ = new QScrollBar(Qt::Vertical, this);
    vbar_->setFocusPolicy(Qt::NoFocus);
    statusBar_ = new QFrame(this);
    statusBar_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    keyboardPanel_ = MakePanel(statusBar_);
    keyboardLight_ = new QFrame(keyboardPanel_);
    keyboardLight_->setStyleSheet("background-color: #ff0000; border-radius: 3px;");
    // The cursor's place: a new caption at nearly every echo.
    cursorPosition_ = MakeLabelPanel(new CaptionLabel(statusBar_));
    commStatus_ = MakeLabelPanel(new QLabel(statusBar_));
    emptyPanel_ = MakePanel(statusBar_);
    insertStatus_ = new QLabel(emptyPanel_);
    insertStatus_->setAlignment(Qt::AlignCenter);
    cornerPanel_ = MakePanel(statusBar_);
    screenSizeButton_ = MakeButton(statusBar_);
    fontButton_ = MakeButton(statusBar_);
    colorButton_ = MakeButton(statusBar_);
    echoButton_ = MakeButton(statusBar_);
    stopStartButton_ = MakeButton(statusBar_);
    hbar_ = new QScrollBar(Qt::Horizontal, statusBar_);
    hbar_->setFocusPolicy(Qt::NoFocus);

    for (QWidget* w : {static_cast<QWidget*>(statusBar_), static_cast<QWidget*>(keyboardPanel_),
                       static_cast<QWidget*>(cursorPosition_), static_cast<QWidget*>(emptyPanel_),
                       static_cast<QWidget*>(cornerPanel_), static_cast<QWidget*>(screenSizeButton_),
                       static_cast<QWidget*>(colorButton_)})
        w->installEventFilter(this);

    Rendering& r = app_.render;
    connect(fontButton_, &QPushButton::clicked, this, [this] { app_.render.FontButton_Click(); });
    connect(echoButton_, &QPushButton::clicked, this, [this] { app_.render.EchoButton_Click(); });
    connect(stopStartButton_, &QPushButton::clicked, this, [this] {
        if (stopStartClicked) stopStartClicked();
    });
    connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) {
        if (syncing_) return;
        app_.render.UserSetVScroll(v, vbar_->isSliderDown());
    });
    connect(vbar_, &QScrollBar::sliderReleased, this, [this] {
        app_.render.UserSetVScroll(vbar_->value(), false);
    });
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) {
        if (syncing_) return;
        app_.render.UserSetHScroll(v, hbar_->isSliderDown());
    });
    connect(hbar_, &QScrollBar::sliderReleased, this, [this] {
        app_.render.UserSetHScroll(hbar_->value(), false);
    });

    r.SetView(this);
    // The overlay controls of a form drawn in the terminal window.
    app_.formsInline.SetOverlay(std::make_unique<TerminalOverlay>(app_, picture_));
    SyncFromModel();
    // A key, click or menu command asks for its repaint; it is made once
    // the events it raised have run, before the event loop waits again.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TerminalView::RepaintWhenSettled);
}

void TerminalView::RepaintWhenSettled()
{
    // The paint's end brings the controls up to date (PaintEnded).
    app_.render.CarryOutRepaint();
}

void TerminalView::FocusTerminal() { picture_->setFocus(Qt::OtherFocusReason); }
bool TerminalView::IsForeground() { return window()->isActiveWindow(); }
void TerminalView::BringToFront() { window()->raise(); }
void TerminalView::LayoutChanged()
{
    SyncFromModel();
    picture_->update();
}
void TerminalView::WindowUpdated()
{
    // The part of the picture drawn since the last time. With none reported,
    // the whole picture if anything was drawn on it since (its key changed),
    // else nothing: the call then only brings the controls up to date.
    const QRect changed = app_.render.TakeChangedPicture();
    const qint64 key = app_.render.SourceDC().cacheKey();
    QRect show;
    if (changed == app_.render.SourceDC().rect() || (changed.isEmpty() && key != shownPicture_))
        show = picture_->rect();
    else if (!changed.isEmpty())
        show = changed;
    shownPicture_ = key;
    // Inside a paint the part waits for its end, which sets the caption and
    // the bars and then shows them with the picture (PaintEnded).
    if (app_.render.Displaying()) {
        paintShows_ |= show;
        return;
    }
    if (!show.isNull()) picture_->update(show);
    // The controls are set at once, so that the window draws them with the
    // picture in one go.
    SyncFromModel();
}

bool TerminalView::PictureOnScreen() { return picture_ && picture_->onScreen && picture_->isVisible(); }

void TerminalView::PaintEnded()
{
    SyncFromModel();
    // The paint reaches the screen now, not at a later turn of the event
    // loop: the picture's part and the controls set above (a typed
    // character's echo and the cursor's place in the status bar) are drawn
    // and sent to the window in one go. Drawing the widgets lets no event
    // run.
    const QRect show = std::exchange(paintShows_, QRect());
    if (show.isNull()) return;
    if (picture_->paintingActive()) picture_->update(show);
    else picture_->repaint(show);
}

QWidget* TerminalView::TerminalWindow() const
{
    return picture_;
}

TerminalView::~TerminalView()
{
    if (&app_.render.View() == this) app_.render.SetView(nullptr);
    app_.formsInline.SetOverlay(nullptr);
}

void TerminalView::SyncFromModel()
{
    const Rendering& r = app_.render;
    bool set = SyncStatusBar();
    set |= SyncScrollBars();
    set |= SyncKeyRow();
    set |= SyncMessagePanel();
    if (set) ++controlSyncs_;
    if (const int pointer = r.TerminalPointer(); pointer != pointerShown_) {
        pointerShown_ = pointer;
        if (pointer == 1) picture_->setCursor(Qt::ArrowCursor);
        else picture_->unsetCursor();
    }
    // Drawing on the picture changes its key; a change WindowUpdated did not
    // pass on shows whole.
    if (r.SourceDC().cacheKey() != shownPicture_) {
        shownPicture_ = r.SourceDC().cacheKey();
        picture_->update();
    }
}

bool TerminalView::SyncStatusBar()
{
    const Rendering& r = app_.render;
    Sources& shown = *shown_;
    {
        const ControlRect* now[] = {
            &r.TerminalWindow(), &r.TermVScrollRect(), &r.TermStatusPanel(), &r.KeyBoardPanel(),
            &r.KeyBoardStatus(), &r.CursorPosition(), &r.CommStatusPanel(), &r.EmptyPanel(),
            &r.InsertStatus(), &r.CornerPanel(), &r.ScreenSizeButton(), &r.FontButton(),
            &r.ColorButton(), &r.EchoButton(), &r.StopStartButton(), &r.TermHScrollRect()};
        static_assert(std::extent_v<decltype(now)> == std::tuple_size_v<decltype(Sources::status)>);
        // The cursor's place changes at nearly every echo: when its caption
        // is all that changed, the caption alone is set.
        constexpr std::size_t kCursorPlace = 5;
        const bool placeMoved = Keep(shown.status[kCursorPlace].Caption, now[kCursorPlace]->Caption);
        bool changed = !shown.statusSet;
        for (std::size_t i = 0; i < std::size(now); ++i) changed |= Keep(shown.status[i], *now[i]);
        changed |= Keep(shown.twipsPerPixel, r.TwipsPerPixelX());
        changed |= Keep(shown.locked, app_.keyboard.KeyboardLocked());
        changed |= Keep(shown.insert, app_.keyboard.InsertMode());
        changed |= Keep(shown.echo, app_.comm.EchoButtonEnabled());
        changed |= Keep(shown.commFont, commStatus_->font());
        changed |= Keep(shown.insertFont, insertStatus_->font());
        if (!changed) {
            if (!placeMoved) return false;
            cursorPosition_->setText(QString::fromLatin1(r.CursorPosition().Caption.c_str()));
            return true;
        }
        shown.statusSet = true;
    }

    const int tpp = std::max(1, r.TwipsPerPixelX());
    auto px = [&](const ControlRect& c) { return QRect(c.Left, c.Top, c.Width, c.Height); };
    auto tw = [&](const ControlRect& c) {
        return QRect(c.Left / tpp, c.Top / tpp, c.Width / tpp, c.Height / tpp);
    };
    picture_->setGeometry(px(r.TerminalWindow()));
    vbar_->setGeometry(px(r.TermVScrollRect()));
    statusBar_->setGeometry(px(r.TermStatusPanel()));
    keyboardPanel_->setGeometry(tw(r.KeyBoardPanel()));
    keyboardLight_->setGeometry(tw(r.KeyBoardStatus()));
    keyboardLight_->setVisible(app_.keyboard.KeyboardLocked());
    // Its size is fixed: a new caption (at nearly every echo) then asks the
    // status bar for no new layout.
    const QRect place = tw(r.CursorPosition());
    cursorPosition_->setFixedSize(place.size());
    cursorPosition_->move(place.topLeft());
    cursorPosition_->setText(QString::fromLatin1(r.CursorPosition().Caption.c_str()));
    commStatus_->setText(QString::fromLatin1(r.CommStatusPanel().Caption.c_str()));
    // The buttons stand right to left from the scroll bar, each at least as
    // wide as its caption needs in the font here (the pause button as wide
    // as the wider of its two, so that pausing moves nothing); a button
    // that grows moves those to its left over. The scroll bar after them
    // gives them up to half its width, the empty panel before them the
    // rest.
    const std::pair<QPushButton*, const ControlRect*> buttons[] = {
        {screenSizeButton_, &r.ScreenSizeButton()}, {fontButton_, &r.FontButton()},
        {colorButton_, &r.ColorButton()}, {echoButton_, &r.EchoButton()},
        {stopStartButton_, &r.StopStartButton()}};
    std::array<QRect, std::size(buttons)> placed;
    int buttonsMoved = 0;
    for (std::size_t i = std::size(buttons); i-- > 0;) {
        const auto& [b, c] = buttons[i];
        int need = ButtonFitWidth(b, QString::fromLatin1(c->Caption.c_str()));
        if (b == stopStartButton_)
            need = std::max(ButtonFitWidth(b, Rendering::kPauseCaption), ButtonFitWidth(b, Rendering::kResumeCaption));
        QRect g = tw(*c);
        const int grow = c->Visible ? std::max(0, need - g.width()) : 0;
        g.translate(-buttonsMoved - grow, 0);
        g.setWidth(g.width() + grow);
        buttonsMoved += grow;
        placed[i] = g;
    }
    QRect bar = tw(r.TermHScrollRect());
    const int fromBar = std::min(buttonsMoved, bar.width() / 2);
    for (QRect& g : placed) g.translate(fromBar, 0);
    bar.setLeft(bar.left() + fromBar);
    buttonsMoved -= fromBar;
    // The link panel grows to the room its caption needs in the font here
    // ("com 1 at 19200 baud"), into the empty panel after it and never past
    // the buttons; the empty panel keeps its right edge, less the room the
    // buttons took.
    if (commStatus_->text() != commMeasured_.first || commStatus_->font() != commMeasured_.second) {
        commMeasured_ = {commStatus_->text(), commStatus_->font()};
        commRoom_ = commStatus_->text().isEmpty() ? 0 : TextFitWidth(commStatus_);
    }
    QRect comm = tw(r.CommStatusPanel());
    QRect empty = tw(r.EmptyPanel());
    const int commEnd = comm.left() + comm.width();
    const int room = std::max(comm.width(), placed[0].left() - comm.left());
    comm.setWidth(std::min(std::max(comm.width(), commRoom_), room));
    const int grown = comm.left() + comm.width() - commEnd;
    empty.setRight(std::max(empty.left(), empty.right() - buttonsMoved));
    empty.setLeft(std::min(empty.left() + grown, empty.right()));
    commStatus_->setGeometry(comm);
    emptyPanel_->setGeometry(empty);
    emptyPanel_->setVisible(r.EmptyPanel().Visible && empty.width() > 2);
    insertStatus_->setText(QString::fromLatin1(r.InsertStatus().Caption.c_str()));
    // The caption's room in the font here, measured when either changes.
    if (insertStatus_->text() != insertMeasured_.first || insertStatus_->font() != insertMeasured_.second) {
        insertMeasured_ = {insertStatus_->text(), insertStatus_->font()};
        const QFontMetrics fm(insertStatus_->font());
        const bool empty = insertStatus_->text().isEmpty();
        insertRoom_ = QSize(empty ? 0 : fm.horizontalAdvance(insertStatus_->text()) + 2, empty ? 0 : fm.height());
    }
    // The indicator keeps its place from the empty panel's right edge.
    insertStatus_->setGeometry(FitInPanel(tw(r.InsertStatus()).translated(-grown - buttonsMoved, 0),
                                          insertRoom_.width(), insertRoom_.height(), *emptyPanel_));
    insertStatus_->setVisible(app_.keyboard.InsertMode());
    cornerPanel_->setGeometry(tw(r.CornerPanel()));
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        const auto& [b, c] = buttons[i];
        b->setGeometry(placed[i]);
        b->setText(QString::fromLatin1(c->Caption.c_str()));
        b->setVisible(c->Visible);
        // The echo button is usable as the link says (once, so that it is
        // not drawn again for a state it had a moment ago).
        b->setEnabled(b == echoButton_ ? app_.comm.EchoButtonEnabled() : c->Enabled);
    }
    hbar_->setGeometry(bar);
    // Text colours: the control-character mode on the status panel, pause on the button.
    auto textColor = [](QWidget* w, QPalette::ColorRole role, int color) {
        const QColor c = QColor::fromRgb(Rendering::ToQRgb(color));
        if (w->palette().color(role) == c) return;
        QPalette p = w->palette();
        p.setColor(role, c);
        w->setPalette(p);
    };
    textColor(commStatus_, QPalette::WindowText, r.CommStatusPanel().ForeColor);
    textColor(stopStartButton_, QPalette::ButtonText, r.StopStartButton().ForeColor);
    return true;
}

bool TerminalView::SyncScrollBars()
{
    const Rendering& r = app_.render;
    auto sync = [this](QScrollBar* bar, const ScrollBarState& s) {
        // As the bar keeps them: its maximum at least its minimum, its value between.
        const int max = std::max(s.Min, s.Max);
        if (bar->minimum() == s.Min && bar->maximum() == max && bar->value() == std::clamp(s.Value, s.Min, max)
            && bar->singleStep() == s.SmallChange && bar->pageStep() == s.LargeChange
            && bar->testAttribute(Qt::WA_ForceDisabled) != s.Enabled)
            return false;
        syncing_ = true;
        bar->setRange(s.Min, s.Max);
        bar->setValue(s.Value);
        bar->setSingleStep(s.SmallChange);
        bar->setPageStep(s.LargeChange);
        bar->setEnabled(s.Enabled);
        syncing_ = false;
        return true;
    };
    const bool v = sync(vbar_, r.TermVScroll());
    const bool h = sync(hbar_, r.TermHScroll());
    return v || h;
}

bool TerminalView::SyncKeyRow()
{
    // Only what changed is drawn again: a typed character's echo repaints
    // its cells, not the keys over the picture or the picture as a whole.
    const Rendering& r = app_.render;
    const FunctionKeys& fk = app_.fkeys;
    bool set = false;
    for (std::size_t i = 0; i < 12; ++i) {
        Sources::Key& k = shown_->keys[i];
        bool changed = !k.set;
        changed |= Keep(k.button, r.ControlButton()[i]);
        changed |= Keep(k.label1, r.CntlLabel1()[i]);
        changed |= Keep(k.label2, r.CntlLabel2()[i]);
        changed |= Keep(k.caption1, fk.CntlLabel1()[i]);
        changed |= Keep(k.caption2, fk.CntlLabel2()[i]);
        changed |= Keep(k.back, fk.ButtonBackColor()[i]);
        changed |= Keep(k.bevel, fk.ButtonBevel()[i]);
        changed |= Keep(k.twipsX, r.TwipsPerPixelX());
        changed |= Keep(k.twipsY, r.TwipsPerPixelY());
        if (!changed) continue;
        k.set = true;
        const ControlRect& c = r.ControlButton()[i];
        keys_[i]->setGeometry(QRect(c.Left, c.Top, c.Width, c.Height));
        keys_[i]->setVisible(c.Visible);
        keys_[i]->Refresh();
        set = true;
    }
    return set;
}

bool TerminalView::SyncMessagePanel()
{
    const ControlRect& c = app_.render.TermMsgPanel();
    bool set = false;
    if (Keep(shown_->message, c) || !shown_->messageSet) {
        shown_->messageSet = true;
        msgPanel_->setGeometry(QRect(c.Left, c.Top, c.Width, c.Height));
        msgPanel_->setVisible(c.Visible);
        set = true;
    }
    // Its picture is its own: drawn again when it changed.
    return msgPanel_->Refresh() || set;
}

int TerminalView::WindowStateNow() const
{
    const Qt::WindowStates s = window()->windowState();
    if (s & Qt::WindowMinimized) return 1;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) return 2;
    return 0;
}

void TerminalView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The window lays the view out from its own size: the two agree now.
    if (window() != this) frameRoom_ = window()->size() - size();
    Rendering& r = app_.render;
    if (r.BuildCount() == 0) return;  // the window is not laid out yet: its load sizes it
    const double w = (width() + 8.0) * r.TwipsPerPixelX();
    const double h = (height() + 46.0) * r.TwipsPerPixelY();
    if (w == r.Window().Width && h == r.Window().Height && WindowStateNow() == r.Window().WindowState) {
        SyncFromModel();
        return;
    }
    r.WindowResized(w, h, WindowStateNow());
    if (app_.mem.ScreenChanged()) r.RequestRepaint();
    SyncFromModel();
}

void TerminalView::ApplyWindowGeometry()
{
    const Rendering& r = app_.render;
    const int wantW = static_cast<int>(r.Window().Width / std::max(1, r.TwipsPerPixelX())) - 8;
    const int wantH = static_cast<int>(r.Window().Height / std::max(1, r.TwipsPerPixelY())) - 46;
    QWidget* top = window();
    if (top == this) {
        resize(wantW, wantH);
    } else if (WindowStateNow() == 0) {
        // The room the menu bar and the other parts of the window take, as
        // measured when the window last laid this view out. The window
        // system confirms a new size later: until then the window may have
        // the size asked for last while this view still has its old one, so
        // that their difference now would count a pending change twice (a
        // second request in one resize left the status bar under the
        // window's edge).
        QSize room = frameRoom_;
        if (!room.isValid()) {
            if (QLayout* layout = top->layout()) {
                layout->invalidate();
                layout->activate();
            }
            room = top->size() - size();
        }
        top->resize(QSize(wantW, wantH) + room);
    }
    if (WindowStateNow() == 0 && r.Window().Left >= 0 && r.Window().Top >= 0) {
        const QPoint pos(static_cast<int>(r.Window().Left / std::max(1, r.TwipsPerPixelX())),
                         static_cast<int>(r.Window().Top / std::max(1, r.TwipsPerPixelY())));
        if (top->pos() != pos && (r.Window().Left != 0 || r.Window().Top != 0)) top->move(pos);
    }
}

void TerminalView::ApplyWindowState(int state)
{
    QWidget* top = window();
    if (state == 2) top->showMaximized();
    else if (state == 1) top->showMinimized();
    else top->showNormal();
}

bool TerminalView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease) return QWidget::eventFilter(watched, event);
    auto* me = static_cast<QMouseEvent*>(event);
    Rendering& r = app_.render;
    if (watched == statusBar_) r.TermStatusPanel_MouseUp();
    else if (watched == keyboardPanel_) r.KeyBoardPanel_MouseUp();
    else if (watched == cursorPosition_) r.CursorPosition_MouseUp();
    else if (watched == emptyPanel_) r.EmptyPanel_MouseUp();
    else if (watched == cornerPanel_) r.CornerPanel_MouseUp();
    else if (watched == screenSizeButton_) { QWidget::eventFilter(watched, event); r.ScreenSizeButton_MouseUp(); return false; }
    else if (watched == colorButton_) {
        const Qt::KeyboardModifiers m = me->modifiers();
        const int shift = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0)
            | (m & Qt::AltModifier ? 4 : 0);
        r.ColorButton_MouseUp(static_cast<int>(me->button()), shift);
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mv
