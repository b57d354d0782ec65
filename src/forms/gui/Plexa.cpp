#include "forms/gui/Plexa.h"

#include "forms/FormsModel.h"
#include "platform/gui/TextFit.h"
#include "platform/gui/WindowManager.h"
#include "shell/App.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace mv::forms::gui {

namespace {

// Qt's modifiers as the tool buttons read them: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftMask(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

int ButtonOf(Qt::MouseButton b) { return static_cast<int>(b); }
int ButtonsOf(Qt::MouseButtons b) { return static_cast<int>(b.toInt()); }

// How long ago an input event was made, in seconds, where its timestamp is
// read on this system's monotonic clock in milliseconds (as a local X
// server stamps its events); 0 where it is not
// (an event made up by a test, a server on another machine), and for an
// event stamped more than a minute ago, which no busy spell explains.
double InputEventAge(quint64 timestamp)
{
    using namespace std::chrono;
    constexpr std::int32_t kLongestAgeMs = 60000;
    const auto nowMs = static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    // Both run on 32 bits: the difference is right across a wrap.
    const auto age = static_cast<std::int32_t>(nowMs - static_cast<std::uint32_t>(timestamp));
    return age > 0 && age <= kLongestAgeMs ? age / 1000.0 : 0;
}

// A typed character as a key press (0 for none or more than one).
int KeyAsciiOf(const QKeyEvent* e)
{
    const QString t = e->text();
    if (t.size() != 1) return 0;
    const char16_t u = t.at(0).unicode();
    return u < 256 ? static_cast<int>(u) : 0;
}

} // namespace

// ---- The picture -------------------------------------------------------------

PlexaPicture::PlexaPicture(App& app, QWidget* parent) : QWidget(parent), app_(app)
{
    setObjectName("PlexaWindow");
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlexaPicture::Grow(int w, int h)
{
    w = std::max({w, width(), backing_.width(), 1});
    h = std::max({h, height(), backing_.height(), 1});
    if (w == backing_.width() && h == backing_.height()) return;
    QImage grown(w, h, QImage::Format_RGB32);
    grown.fill(Qt::white);
    if (!backing_.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, backing_);
    }
    backing_ = grown;
}

void PlexaPicture::Copy(const WindowCopy& c, const QImage& layer)
{
    if (c.Width <= 0 || c.Height <= 0 || layer.isNull()) return;
    const QRect target(int(c.WindowX), int(c.WindowY), int(c.Width), int(c.Height));
    Grow(target.right() + 1, target.bottom() + 1);
    {
        QPainter p(&backing_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(target.topLeft(), layer, QRect(int(c.LayerX), int(c.LayerY), int(c.Width), int(c.Height)));
    }
    update(target);
}

void PlexaPicture::Clear()
{
    Grow(width(), height());
    backing_.fill(Qt::white);
    update();
}

void PlexaPicture::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect r = event->rect();
    p.fillRect(r, Qt::white);
    if (!backing_.isNull()) p.drawImage(r.topLeft(), backing_, r);
}

void PlexaPicture::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The repaint runs once Qt has shown the window, never while Qt walks
    // the window's widgets to show them (a closed message box among them is
    // deleted as soon as events run, and Qt would then touch freed memory).
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) app_.forms.Life.PlexaWindow_Paint();
    });
}

void PlexaPicture::mousePressEvent(QMouseEvent* e)
{
    const QPointF p = e->position();
    app_.forms.Input.PlexaWindow_MouseDown(ButtonOf(e->button()), int(e->modifiers()), float(p.x()),
                                           float(p.y()), InputEventAge(e->timestamp()));
}

void PlexaPicture::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF p = e->position();
    app_.forms.Input.PlexaWindow_MouseMove(ButtonsOf(e->buttons()), int(e->modifiers()), float(p.x()),
                                           float(p.y()));
}

void PlexaPicture::mouseReleaseEvent(QMouseEvent* e)
{
    const QPointF p = e->position();
    app_.forms.Input.PlexaWindow_MouseUp(ButtonOf(e->button()), int(e->modifiers()), float(p.x()),
                                         float(p.y()));
}

// ---- The window ---------------------------------------------------------------

Plexa::Plexa(App& app, QWidget* parent)
    : QWidget(parent, Qt::Window), Live(this), app_(app)
{
    setObjectName("Plexa");
    setWindowTitle(WindowLife::kCaption);
    PlexaWindow = new PlexaPicture(app, this);
    PlexaWindow->setGeometry(0, 0, 800, 600);
    VerticalScroll = new QScrollBar(Qt::Vertical, this);
    VerticalScroll->setObjectName("VerticalScroll");
    StatusPanel0 = new QFrame(this);
    StatusPanel0->setObjectName("StatusPanel0");
    StatusPanel0->setFrameShape(QFrame::Panel);
    StatusPanel1 = new QFrame(this);
    StatusPanel1->setObjectName("StatusPanel1");
    HorizontalScroll = new QScrollBar(Qt::Horizontal, StatusPanel0);
    HorizontalScroll->setObjectName("HorizontalScroll");
    // The bars and panels never keep the keyboard focus: the keys stay
    // with the form.
    for (QWidget* w : {static_cast<QWidget*>(VerticalScroll), static_cast<QWidget*>(HorizontalScroll),
                       static_cast<QWidget*>(StatusPanel0), static_cast<QWidget*>(StatusPanel1)})
        w->setFocusPolicy(Qt::NoFocus);
    const char* captions[3] = {"refresh", "size", "reload"};
    for (int i = 0; i < 3; ++i) {
        PXcmd[i] = new QPushButton(captions[i], StatusPanel0);
        PXcmd[i]->setObjectName(QString("PXcmd%1").arg(i));
        PXcmd[i]->setFocusPolicy(Qt::NoFocus);
        QObject::connect(PXcmd[i], &QPushButton::clicked, this, [this, i] {
            app_.forms.Life.PXcmd_MouseUp(i, ShiftMask(QGuiApplication::keyboardModifiers()));
        });
    }
    PXcmd[2]->hide();
    for (QScrollBar* bar : {VerticalScroll, HorizontalScroll}) {
        const bool vertical = bar == VerticalScroll;
        bar->setMinimum(0);
        bar->setSingleStep(1);
        bar->setEnabled(false);
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this, vertical](int value) {
            if (!applyingBar_) app_.forms.Life.ScrollBar_Change(vertical, value);
        });
    }

    // The window previews the keys of the picture; the live controls hand
    // theirs to the key handlers themselves.
    PlexaWindow->installEventFilter(this);
    Live.SetInput(&app_.forms.Input);
    Live.Keys().SetBeep([this] { app_.platform.beep(); });
    Live.SetPicture(PlexaWindow);

    resize(817, 623);
    app_.forms.Model.SetWindow(this);
    app_.forms.Life.SetWindow(this);
}

Plexa::~Plexa()
{
    if (&app_.forms.Life.Window() == this) app_.forms.Life.SetWindow(nullptr);
    if (&app_.forms.Model.Window() == this) app_.forms.Model.SetWindow(nullptr);
}

void Plexa::ApplyLayout(const FormsLayout& l)
{
    const int T = std::max(1, app_.render.TwipsPerPixelX());
    auto px = [T](int twips) { return static_cast<int>(std::lround(double(twips) / T)); };
    PlexaWindow->setGeometry(l.PlexaLeft, l.PlexaTop, std::max(0, l.PlexaWidth), std::max(0, l.PlexaHeight));
    VerticalScroll->setGeometry(l.VScrollLeft, l.VScrollTop, l.VScrollWidth, std::max(0, l.VScrollHeight));
    StatusPanel0->setGeometry(l.Status0Left, l.Status0Top, std::max(0, l.Status0Width), l.Status0Height);
    StatusPanel1->setGeometry(l.Status1Left, l.Status1Top, l.Status1Width, l.Status1Height);
    HorizontalScroll->setGeometry(px(l.HScrollLeft), px(l.HScrollTop), px(l.HScrollWidth), px(l.HScrollHeight));
    // The tool buttons stand right to left before the scroll bar ("size",
    // "refresh", "reload"). Their sizes were chosen for one font
    // resolution: where a caption needs more in the window's font (a font
    // resolution of 120 dots an inch, say) the button grows to the left,
    // those to its left moving with it, and in height as far as the status
    // bar lets it.
    const QRect placed[3] = {
        QRect(px(l.RefreshLeft), px(l.RefreshTop), px(l.RefreshWidth), px(l.RefreshHeight)),
        QRect(px(l.SizeLeft), px(l.SizeTop), px(l.SizeWidth), px(l.SizeHeight)),
        QRect(px(l.ReloadLeft), px(l.ReloadTop), px(l.ReloadWidth), px(l.ReloadHeight)),
    };
    const int bar = StatusPanel0->height();
    int grown = 0;
    for (int i : {1, 0, 2}) {
        QRect g = placed[i].translated(-grown, 0);
        const int wide = std::max(g.width(), ButtonFitWidth(PXcmd[i], PXcmd[i]->text()));
        const int high = std::max(g.height(), std::min(bar, TextFitHeight(PXcmd[i], wide)));
        g.setLeft(g.right() + 1 - wide);
        g.setHeight(high);
        if (g.bottom() >= bar) g.moveTop(std::max(0, bar - high));
        grown += wide - placed[i].width();
        PXcmd[i]->setGeometry(g);
    }
    PXcmd[2]->setVisible(l.ReloadVisible);
    if (l.ControlsSized) {
        QFont font(QString::fromStdString(l.ControlFontName));
        font.setPointSize(std::max(1, l.ControlFontSize));
        for (LiveControl c : {LiveControl::EntryBox0, LiveControl::EntryBox1, LiveControl::MultiPickBox,
                              LiveControl::SinglePickBox})
            Live.Widget(c)->setFont(font);
    }
}

void Plexa::ApplyTabOrder(const std::vector<TabOrderEntry>&)
{
    // The keys are the form's own (the picture and the live controls take
    // the focus; Tab is a key of the form): Qt's tab chain is not used.
}

void Plexa::ShowDebugPanel(const std::string& title, int left, int top)
{
    if (!debugPanel_) {
        debugPanel_ = new QFrame(this, Qt::Tool);
        debugPanel_->setFrameShape(QFrame::Panel);
        for (int i = 0; i < 6; ++i) {
            debugOptions_[i] = new QCheckBox(QString("Option %1").arg(i), debugPanel_);
            debugOptions_[i]->setGeometry(8, 8 + 22 * i, 200, 20);
        }
        debugPanel_->resize(216, 8 + 22 * 6 + 8);
    }
    debugPanel_->setWindowTitle(QString::fromStdString(title));
    debugPanel_->move(mapToGlobal(QPoint(left, top)));
    debugPanel_->show();
}

void Plexa::HideDebugPanel()
{
    if (debugPanel_) debugPanel_->hide();
}

bool Plexa::DebugOptionChecked(int index)
{
    return debugPanel_ && index >= 0 && index < 6 && debugOptions_[index]->isChecked();
}

void Plexa::SetDebugOptionChecked(int index, bool checked)
{
    if (!debugPanel_) {
        ShowDebugPanel("", 0, 0);
        debugPanel_->hide();
    }
    if (index >= 0 && index < 6) debugOptions_[index]->setChecked(checked);
}

int Plexa::PlexaInnerWidth() { return PlexaWindow->width(); }
int Plexa::PlexaInnerHeight() { return PlexaWindow->height(); }

bool Plexa::PointerOnPicture(float& x, float& y)
{
    const QPoint p = PlexaWindow->mapFromGlobal(QCursor::pos());
    x = float(p.x());
    y = float(p.y());
    return isVisible() && PlexaWindow->rect().contains(p) && QApplication::widgetAt(QCursor::pos()) == PlexaWindow;
}

void Plexa::ShowWindow()
{
    show();
    raise();
    activateWindow();
    KeepMappedWhileShown(*this);
}

void Plexa::HideWindow() { hide(); }

void Plexa::SetCaption(const std::string& caption) { setWindowTitle(QString::fromLatin1(caption.c_str())); }

void Plexa::SetWindowSize(int w, int h, bool centre)
{
    // The size counts the caption and the frame; Qt sizes the inner area.
    resize(std::max(1, w - 9), std::max(1, h - 27));
    if (centre) {
        const int sw = ScreenWidth(), sh = ScreenHeight();
        QRect area = screen() ? screen()->geometry() : QRect(0, 0, sw, sh);
        move(area.x() + (sw - w) / 2, area.y() + (sh - h) / 2);
    }
}

int Plexa::WindowState()
{
    const Qt::WindowStates s = windowState();
    if (s & Qt::WindowMinimized) return 1;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) return 2;
    return 0;
}

void Plexa::SetWindowState(int state)
{
    Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == 1) s |= Qt::WindowMinimized;
    else if (state == 2) s |= Qt::WindowMaximized;
    setWindowState(s);
}

void Plexa::BringToFront()
{
    if (!isVisible()) return;
    raise();
    activateWindow();
}

int Plexa::ScreenWidth()
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1024;
}

int Plexa::ScreenHeight()
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}

int Plexa::BitsPerPixel()
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->depth() : 24;
}

int Plexa::LogicalDpiY()
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? static_cast<int>(std::lround(s->logicalDotsPerInchY())) : 96;
}

bool Plexa::WindowManaged() { return WindowManagerRunning(); }

ScreenArea Plexa::AvailableArea()
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect r = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    return {r.x(), r.y(), r.width(), r.height()};
}

ScreenArea Plexa::WindowArea()
{
    const QRect r = geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

void Plexa::SetWindowArea(const ScreenArea& a)
{
    setGeometry(a.Left, a.Top, std::max(1, a.Width), std::max(1, a.Height));
}

void Plexa::ApplyScrollBar(bool vertical, const ScrollBarValues& v)
{
    QScrollBar* bar = vertical ? VerticalScroll : HorizontalScroll;
    applyingBar_ = true;
    // A bar that is off keeps its range for the next size step, but Qt draws
    // a thumb for any range, off or not: shown, it has none.
    bar->setMaximum(v.Enabled ? std::max(0, v.Max) : 0);
    bar->setPageStep(std::max(1, v.LargeChange));
    bar->setValue(v.Value);
    bar->setEnabled(v.Enabled);
    applyingBar_ = false;
}

void Plexa::CopyToPicture(const WindowCopy& copy, const QImage& cursorLayer)
{
    PlexaWindow->Copy(copy, cursorLayer);
}

void Plexa::ClearPicture() { PlexaWindow->Clear(); }

void Plexa::FocusLiveControl(LiveControl c) { Live.Widget(c)->setFocus(Qt::OtherFocusReason); }

void Plexa::FocusPicture() { PlexaWindow->setFocus(Qt::OtherFocusReason); }

bool Plexa::PictureHasFocus() { return PlexaWindow->hasFocus(); }

void Plexa::SetPictureTabStop(bool on) { PlexaWindow->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); }

bool Plexa::event(QEvent* event)
{
    // While the focus is between two controls the keys come to the window
    // itself: they wait for the control that gets the keyboard.
    const QEvent::Type t = event->type();
    if ((t == QEvent::KeyPress || t == QEvent::KeyRelease) && Live.Keys().Keep(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::event(event);
}

void Plexa::closeEvent(QCloseEvent* event)
{
    if (app_.forms.Life.CloseBox()) event->accept();
    else event->ignore();
}

void Plexa::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    app_.forms.Life.Form_Resize();
}

void Plexa::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        app_.forms.Life.Form_Resize();
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // The keyboard goes to the form's control at once, before Qt gives
        // it to the control the window held when it was last active.
        app_.forms.Life.WindowActivated();
        // A later activation of the started window repaints it, once Qt has
        // delivered the activation to all the windows it concerns: nothing
        // of the repaint runs while Qt holds a window for its delivery (a
        // closed message box, deleted as soon as events run).
        QTimer::singleShot(0, this, [this] {
            if (isActiveWindow() && app_.forms.Life.PlexaInitialized()) app_.forms.Life.PaintWindow();
        });
    }
}

bool Plexa::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease) return QWidget::eventFilter(watched, event);
    auto* e = static_cast<QKeyEvent*>(event);
    // A key typed while the focus moves waits for the object that gets it.
    if (Live.Keys().Keep(e)) return true;
    FormsInput& in = app_.forms.Input;
    const int key = e->key();
    const int mods = int(e->modifiers());
    // The window's own keys first (key preview), then the control's; a
    // held F-key's repeats are no key-ups.
    FunctionKeyHold& keys = Live.FunctionKeys();
    if (t == QEvent::KeyRelease) return keyPreview_ && keys.Release(key, mods, e->timestamp(), e->isAutoRepeat());
    if (keyPreview_ && keys.Press(key, mods, e->timestamp())) return true;
    const int ascii = KeyAsciiOf(e);
    if (watched == PlexaWindow) {
        if (in.PlexaWindow_KeyDown(key, mods)) return true;
        if (ascii) in.PlexaWindow_KeyPress(ascii);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mv::forms::gui
