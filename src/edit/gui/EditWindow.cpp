/*
 * Joins the Edit model to the Qt window: the edit menu, mouse events in the terminal picture, the
 * find dialog, the tab-stop panel, the clipboard and the paste timer. User input is passed to
 * Edit's methods, and Refresh or Sync then copies Edit's state back to the widgets. Edit calls the
 * other way through the port, which the EditWindow constructor sets near its end and the
 * destructor takes away first. The find dialog and the panel are built when first needed and then
 * kept. Text crosses between Qt and Edit as Latin-1.
 */
#include "edit/gui/EditWindow.h"

#include "platform/gui/ModalLoop.h"
#include "platform/gui/TextFit.h"
#include "platform/gui/TwipsPlacer.h"

#include "display/gui/TerminalView.h"
#include "shell/App.h"
#include "shell/gui/Terminal.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

namespace mv {

// ------------------------------------------------------------ mouse events

PictureMouse PictureMouseFromQt(const QMouseEvent& e)
{
    PictureMouse m;
    switch (e.type()) {
    case QEvent::MouseButtonPress: m.kind = PictureMouse::Press; break;
    case QEvent::MouseButtonRelease: m.kind = PictureMouse::Release; break;
    case QEvent::MouseButtonDblClick: m.kind = PictureMouse::DoubleClick; break;
    default: m.kind = PictureMouse::Move; break;
    }
    // A move has no button of its own, so it reports the buttons held, summed: left and right
    // together give 1 + 2 = 3. A press, release or double click reports just the button that
    // caused it.
    const Qt::MouseButton b = m.kind == PictureMouse::Move ? Qt::NoButton : e.button();
    const Qt::MouseButtons held = e.buttons();
    auto code = [](Qt::MouseButtons bs) {
        return (bs & Qt::LeftButton ? 1 : 0) | (bs & Qt::RightButton ? 2 : 0) | (bs & Qt::MiddleButton ? 4 : 0);
    };
    m.button = m.kind == PictureMouse::Move ? code(held) : code(b);
    const Qt::KeyboardModifiers mods = e.modifiers();
    m.shift = (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) | (mods & Qt::AltModifier ? 4 : 0);
    m.x = static_cast<float>(e.position().x());
    m.y = static_cast<float>(e.position().y());
    return m;
}

// The double click is passed no position: TerminalWindow_DblClick works from the mouse button and
// place already kept in Edit.
void DispatchPictureMouse(App& app, const PictureMouse& m)
{
    Edit& ed = app.edit;
    switch (m.kind) {
    case PictureMouse::Press: ed.TerminalWindow_MouseDown(m.button, m.shift, m.x, m.y); break;
    case PictureMouse::Move: ed.TerminalWindow_MouseMove(m.button, m.shift, m.x, m.y); break;
    case PictureMouse::Release: ed.TerminalWindow_MouseUp(m.button, m.shift, m.x, m.y); break;
    // The double click stands in for the second press: the press is not run again.
    case PictureMouse::DoubleClick: ed.TerminalWindow_DblClick(); break;
    }
}

// ------------------------------------------------------------ find dialog

class FindStringDialog : public QDialog {
public:
    FindStringDialog(App& app, QWidget* parent) : QDialog(parent), app_(app)
    {
        setWindowTitle("Find String");
        setFixedSize(designed_);  // 5550 x 1515 twips
        QFont small = font();
        small.setPixelSize(11);
        setFont(small);
        // Places are given in twips at 15 to the pixel: the boxes' left edge of 1065 becomes 71.
        const TwipsPlacer at(15, 15);
        FindWhat = at.Add<QLabel>({240, 150, 765, 240}, "Find what", this);
        FindText = at.Add<QComboBox>({1065, 120, 3135, 300}, this);
        FindText->setEditable(true);
        ReplaceWhat = at.Add<QLabel>({195, 465, 765, 615}, "Replace  with what (optional)", this);
        ReplaceWhat->setAlignment(Qt::AlignRight | Qt::AlignTop);
        ReplaceWhat->setWordWrap(true);
        ReplaceText = at.Add<QComboBox>({1065, 600, 3135, 300}, this);
        ReplaceText->setEditable(true);
        CaseMatch = at.Add<QCheckBox>({1065, 1080, 3135, 300}, " Match upper and lower case characters", this);
        OK = at.Add<QPushButton>({4320, 120, 1095, 255}, "OK", this);
        Cancel = at.Add<QPushButton>({4320, 600, 1095, 255}, "Cancel", this);
        FitToFont();
        // With auto-default off neither button takes Enter for itself, so the key is left to
        // keyPressEvent, which counts it as OK.
        OK->setAutoDefault(false);
        Cancel->setAutoDefault(false);
        ChainTabOrder({FindText, ReplaceText, CaseMatch, OK, Cancel});
        QObject::connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
        QObject::connect(Cancel, &QPushButton::clicked, this, [this] { Cancel_Click(); });
        // 0 compares with case and 1 without, so a checked box stands for 0.
        QObject::connect(CaseMatch, &QCheckBox::toggled, this, [this](bool on) { compare_ = on ? 0 : 1; });
    }

    // Shows the dialog modally with the prefill; returns when it is hidden.
    std::optional<FindAnswer> Run(const std::string& prefill)
    {
        if (parentWidget()) {
            const QRect p = parentWidget()->geometry();
            move(p.left() + (p.width() - width()) / 2, p.top() + (p.height() - height()) / 2);
        }
        FindText->setEditText(QString::fromLatin1(prefill.c_str()));
        ReplaceText->setEditText(QString());
        // compare_ is set directly, because toggled is not sent when the check box already has the
        // wanted state.
        compare_ = app_.edit.FindCompareMode();
        CaseMatch->setChecked(compare_ == 0);
        FindText->setFocus();
        // Emptied before the dialog runs, so that a dialog ended without OK gives no answer,
        // rather than the one from the run before.
        answer_.reset();
        ExecModal(app_.platform, *this);
        return answer_;
    }

    QLabel* FindWhat;
    QComboBox* FindText;
    QLabel* ReplaceWhat;
    QComboBox* ReplaceText;
    QCheckBox* CaseMatch;
    QPushButton* OK;
    QPushButton* Cancel;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape) return Cancel_Click();
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return OK_Click();
        QDialog::keyPressEvent(e);
    }
    // Qt calls reject when the window's close button is used, and it ends as Cancel does.
    // Cancel_Click calls done, not reject, so there is no loop.
    void reject() override { Cancel_Click(); }

private:
    // The designed places hold where the font fits them; where a caption
    // needs more room its control grows, and the columns to its right and
    // the dialog move out to make way.
    void FitToFont()
    {
        const int gap = 4;
        // The wider label decides where the boxes start: with the boxes designed at 71, a label
        // edge of 80 moves them to 84, while one of 60 leaves them.
        const int labels = std::max(GrowToText(FindWhat), GrowToText(ReplaceWhat));
        const int boxLeft = std::max(FindText->x(), labels + gap);
        for (QWidget* w : {static_cast<QWidget*>(FindText), static_cast<QWidget*>(ReplaceText),
                           static_cast<QWidget*>(CaseMatch)})
            w->move(boxLeft, w->y());
        GrowToText(CaseMatch);
        // QRect's right() is the last pixel inside, hence the 1. As designed the boxes end at 71 +
        // 209 = 280, and 280 + 8 = 288 is where the buttons stand, so nothing moves.
        const int boxes = std::max(FindText->geometry().right(), ReplaceText->geometry().right()) + 1;
        const int buttonLeft = std::max(OK->x(), boxes + 2 * gap);
        int right = 0, bottom = 0;
        for (QPushButton* b : {OK, Cancel}) {
            b->move(buttonLeft, b->y());
            GrowToText(b);
        }
        for (QWidget* w : {static_cast<QWidget*>(FindWhat), static_cast<QWidget*>(ReplaceWhat),
                           static_cast<QWidget*>(FindText), static_cast<QWidget*>(ReplaceText),
                           static_cast<QWidget*>(CaseMatch), static_cast<QWidget*>(OK),
                           static_cast<QWidget*>(Cancel)}) {
            // The far edges after the moves. As designed they are 288 + 73 = 361 and 72 + 20 = 92,
            // the numbers taken off below, so the dialog keeps its 370 by 101.
            right = std::max(right, w->geometry().right() + 1);
            bottom = std::max(bottom, w->geometry().bottom() + 1);
        }
        // The designed margins to the right of the buttons and below the check box.
        setFixedSize(std::max(designed_.width(), right + designed_.width() - 361),
                     std::max(designed_.height(), bottom + designed_.height() - 92));
    }

    void OK_Click()
    {
        // The answer is filled before the dialog is hidden, as Run returns it once the modal loop
        // ends. Characters outside Latin-1 do not survive the conversion.
        answer_ = FindAnswer{FindText->currentText().toLatin1().toStdString(),
                             ReplaceText->currentText().toLatin1().toStdString(), compare_};
        FindText->setFocus();
        hide();
        done(QDialog::Accepted);
    }
    void Cancel_Click()
    {
        answer_.reset();
        FindText->setFocus();
        done(QDialog::Rejected);
    }

    App& app_;
    const QSize designed_{370, 101};
    int compare_ = 1;
    std::optional<FindAnswer> answer_;
};

// ------------------------------------------------------------ tab panel

namespace {

// Draws the 200 columns at full length and is moved sideways behind its parent frame by
// TabPanelWidget. Drawing and clicking share Edit's pitch and an offset of 5 pixels, so a change
// to that offset must be made in Edit::RulerColumnAt too.
class Ruler : public QWidget {
public:
    Ruler(App& app, QWidget* parent) : QWidget(parent), app_(app) { setFocusPolicy(Qt::ClickFocus); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Edit& ed = app_.edit;
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const double pitch = ed.RulerColumnPitch();
        p.setPen(Qt::black);
        p.drawLine(QPointF(5, 16), QPointF(200 * pitch + 5, 16));
        for (int i = 0; i <= 200; ++i) {
            const double x = 5 + i * pitch;
            // Tick tops: a tenth column gets a line of 16 pixels, a fifth one 8 and the rest 4;
            // column 20 starts at 0, column 25 at 8, column 27 at 12.
            const double top = i % 10 == 0 ? 0 : i % 5 == 0 ? 8 : 12;
            p.drawLine(QPointF(x, top), QPointF(x, 16));
        }
        std::string face = app_.render.TermFontTable()[1];
        if (const auto z = face.find('\0'); z != std::string::npos) face.resize(z);
        QFont f(QString::fromLatin1(face.c_str()));
        f.setPixelSize(9);
        p.setFont(f);
        const int ascent = QFontMetrics(f).ascent();
        for (int n = 1; n <= 20; ++n) {
            // A label such as 30 is drawn as two digits on either side of its tick: at a pitch of
            // 6 the tick is at 185, the 3 starts at 179 and the 0 at 186.
            const double base = 10 * n * pitch;
            const QString num = QString::number(n);
            const double left = n < 10 ? base - (n >= 2 ? 1 : 0) : base - pitch - 1;
            p.drawText(QPointF(left, ascent), num);
            p.drawText(QPointF(base + pitch, ascent), "0");
        }
        p.setPen(Qt::NoPen);
        for (int c = 1; c <= 200; ++c) {
            if (!ed.PanelTabStops()[static_cast<std::size_t>(c - 1)]) continue;
            p.setBrush(QColor(128, 128, 128));
            p.drawEllipse(QPointF(pitch * c + 5, 19.5), 1.5, 1.5);
        }
        p.setBrush(QColor(255, 0, 0));
        for (int c : {ed.PanelLeftMargin(), ed.PanelRightMargin()}) p.drawRect(QRectF(pitch * c + 5 - 1.5, 18, 3, 3));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The position is relative to this widget, which itself moves when scrolled, so it needs
        // no scroll offset.
        app_.edit.TabRuler_MouseDown(static_cast<float>(e->position().x()));
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override { app_.edit.port().Focus(1); }

private:
    App& app_;
};

} // namespace

// Keeps no tab stops or margins itself: its controls call Edit, and Sync brings back what Edit
// made of the input, such as a margin cut to its limits.
class TabPanelWidget : public QFrame {
public:
    TabPanelWidget(App& app, QWidget* parent) : QFrame(parent), app_(app)
    {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setAutoFillBackground(true);
        frame_ = new QFrame(this);
        frame_->setAutoFillBackground(true);
        QPalette red = frame_->palette();
        red.setColor(QPalette::Window, QColor(255, 0, 0));
        frame_->setPalette(red);
        ruler_ = new Ruler(app_, frame_);
        scroll_ = new QScrollBar(Qt::Horizontal, this);
        scroll_->setRange(0, 100);
        scroll_->setSingleStep(1);
        scroll_->setPageStep(10);
        QObject::connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
            // Sync's own setRange and setValue can also raise this signal; without the check they
            // would be reported to Edit as scrolling by the user.
            if (syncing_) return;
            app_.edit.TabScroll_Change(v);
            ruler_->move(-8 * v, 0);
        });
        inner_ = new QFrame(this);
        inner_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const TwipsPlacer at(15, 15);
        const char* labels[6] = {"left", "right", "tab", "margin", "margin", "every"};
        const int lx[3] = {90, 1410, 2730}, lw[3] = {495, 495, 450};
        QFont small = font();
        small.setPixelSize(10);
        inner_->setFont(small);
        for (int i = 0; i < 6; ++i) {
            // Six labels in two rows of three: i % 3 picks the column and i < 3 the upper row, so
            // i = 4 is the "margin" under "right".
            auto* l = at.Add<QLabel>({lx[i % 3], i < 3 ? 60 : 225, lw[i % 3], 195}, labels[i], inner_);
            QFont tiny = small;
            tiny.setPixelSize(9);
            l->setFont(tiny);
        }
        const int bx[3] = {630, 1935, 3225}, ax[3] = {1110, 2430, 3705};
        for (int i = 0; i < 3; ++i) {
            box_[i] = at.Add<QLineEdit>({bx[i], 90, 465, 315}, inner_);
            box_[i]->setMaxLength(i == 2 ? 3 : 4);
            box_[i]->installEventFilter(this);
            // textEdited is sent for the user's typing and not for setText, so the texts Sync
            // writes do not come back as input.
            QObject::connect(box_[i], &QLineEdit::textEdited, this, [this, i](const QString& t) {
                app_.edit.TabBox_Change(i, t.toLatin1().toStdString());
            });
            apply_[i] = at.Add<QPushButton>({ax[i], 90, 225, 315}, inner_);
            // A click here must leave the focus in the box; taking it would run the box's FocusOut
            // handling before the click is handled.
            apply_[i]->setFocusPolicy(Qt::NoFocus);
            QObject::connect(apply_[i], &QPushButton::clicked, this, [this, i] {
                app_.edit.TabApply_Click(i);
                Sync();
            });
        }
        clearAll_ = at.Add<QPushButton>({4770, 90, 690, 315}, "reset", inner_);
        cancel_ = at.Add<QPushButton>({5460, 90, 690, 315}, "cancel", inner_);
        close_ = at.Add<QPushButton>({6150, 90, 690, 315}, "ok", inner_);
        QObject::connect(clearAll_, &QPushButton::clicked, this, [this] { app_.edit.TabClearAll_Click(); Sync(); });
        QObject::connect(cancel_, &QPushButton::clicked, this, [this] { app_.edit.TabCancel_Click(); });
        QObject::connect(close_, &QPushButton::clicked, this, [this] { app_.edit.TabClose_Click(); });
        ChainTabOrder({close_, box_[0], box_[1], box_[2], clearAll_, cancel_});
        hide();
    }

    void Sync()
    {
        Edit& ed = app_.edit;
        syncing_ = true;
        const int w = ed.TabPanelWidth();
        setGeometry(0, 0, w, ed.TabPanelHeight());
        const int rw = std::max(0, w - 6);
        frame_->setGeometry(3, 3, rw, 30);
        ruler_->resize(1616 + 8, 30);
        scroll_->setGeometry(3, 33, rw, 21);
        // Read before setRange, which can already cut the value.
        const int before = scroll_->value();
        scroll_->setRange(0, ed.TabScrollMax());
        scroll_->setValue(ed.TabScrollValue());
        // A request made by DrawTabRuler, taken once. The ruler then stands at its left end
        // although the scroll bar may not, and the move below waits for a change of value so that
        // later calls leave it there.
        if (ed.RulerAtStart()) {
            ed.ClearRulerAtStart();
            ruler_->move(0, 0);
        } else if (before != scroll_->value()) {
            ruler_->move(-8 * scroll_->value(), 0);
        }
        scroll_->setEnabled(ed.TabScrollEnabled());
        inner_->setGeometry(ed.SetTabPanelLeft() / 15, 56, 464, 33);
        for (int i = 0; i < 3; ++i) {
            const QString t = QString::fromLatin1(ed.TabBoxText()[static_cast<std::size_t>(i)].c_str());
            // setText would put the cursor at the end and drop the selection, so a text that
            // already agrees is left alone.
            if (box_[i]->text() != t) box_[i]->setText(t);
        }
        syncing_ = false;
        // Showing and hiding can send focus events whose handlers call Sync again, so this waits
        // until the values are in place and syncing_ is off.
        if (isVisible() != ed.TabPanelVisible()) {
            setVisible(ed.TabPanelVisible());
            if (ed.TabPanelVisible()) raise();
        }
        ruler_->update();
    }

    void Focus(int target)
    {
        // Targets are 1 for ok, 2 for the ruler and 3 to 5 for the boxes, matching the 3 + Index
        // of TabApply_Click; other numbers do nothing here. EditWindow deals with 0.
        if (target == 1) close_->setFocus();
        else if (target == 2) ruler_->setFocus();
        else if (target >= 3 && target <= 5) box_[target - 3]->setFocus();
    }

protected:
    // Keys the panel's controls leave: Esc cancels the panel, Enter on a
    // button presses it.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape) {
            app_.edit.TabCancel_Click();
            return;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget())) {
                b->click();
                return;
            }
        }
        QFrame::keyPressEvent(e);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // This filter sees a box's events before the box does: true ends the event here, false
        // lets the box handle it as well.
        int i = -1;
        for (int k = 0; k < 3; ++k)
            if (watched == box_[k]) i = k;
        if (i < 0) return QFrame::eventFilter(watched, event);
        Edit& ed = app_.edit;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* e = static_cast<QKeyEvent*>(event);
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                ed.TabApply_Click(i);
                Sync();
                return true;
            }
            if (e->key() == Qt::Key_Backspace) {
                // Backspace empties the whole box. clear() does not send textEdited, so Edit's
                // copy is emptied separately.
                ed.TabBox_Backspace(i);
                box_[i]->clear();
                return true;
            }
            const QString t = e->text();
            // Printable characters other than 0 to 9 are swallowed; keys without text, such as the
            // arrows, and control characters go on to the box.
            if (!t.isEmpty() && t[0].isPrint() && !(t[0] >= '0' && t[0] <= '9')) return true;
            return false;
        }
        case QEvent::FocusIn:
            ed.TabBox_GotFocus(i);
            Sync();
            box_[i]->selectAll();
            return false;
        case QEvent::FocusOut:
            // Hiding the panel also takes the focus from its box; the check keeps that from being
            // handled as leaving the box.
            if (isVisible()) {
                ed.TabBox_LostFocus(i);
                Sync();
            }
            return false;
        case QEvent::MouseButtonDblClick:
            box_[i]->selectAll();
            return true;
        default:
            return false;
        }
    }

private:
    App& app_;
    QFrame* frame_;
    Ruler* ruler_;
    QScrollBar* scroll_;
    QFrame* inner_;
    QLineEdit* box_[3];
    QPushButton* apply_[3];
    QPushButton* clearAll_;
    QPushButton* cancel_;
    QPushButton* close_;
    bool syncing_ = false;
};

// ------------------------------------------------------------ the window side

EditWindow::EditWindow(App& app, Terminal& terminal) : QObject(&terminal), app_(app), terminal_(terminal)
{
    QMenu* menu = terminal.EditMenu;
    menu->addSeparator();
    CutSelection = menu->addAction("Cu&t");
    CopySelection = menu->addAction("&Copy");
    PasteSelection = menu->addAction("&Paste");
    menu->addSeparator();
    SelectAll = menu->addAction("Select &All");
    menu->addSeparator();
    DefineFind = menu->addAction("&Find...");
    FindStringMenu = menu->addAction("&Do Same Find Again");
    ReplaceString = menu->addAction("&Replace");
    Edit& ed = app_.edit;
    // Each command runs through the shell's command gate, as the main
    // window's own: at once, or once the work under way has returned.
    auto command = [this](QAction* item, auto&& op) {
        // op is copied into both closures, because the gate may run it after this handler has
        // returned. Refresh belongs inside, so that the window shows the state after the command.
        connect(item, &QAction::triggered, this, [this, item, op] {
            app_.shell.Commands.Run(item, [this, op] {
                op();
                Refresh();
            });
        });
    };
    command(CutSelection, [&ed] { ed.CutSelection_Click(); });
    command(CopySelection, [&ed] { ed.CopySelection_Click(); });
    command(PasteSelection, [&ed] { ed.PasteSelection_Click(); });
    command(SelectAll, [&ed] { ed.SelectAll_Click(); });
    command(DefineFind, [&ed] { ed.DefineFind_Click(); });
    command(FindStringMenu, [&ed] { ed.FindStringMenu_Click(); });
    command(ReplaceString, [&ed] { ed.ReplaceString_Click(); });


    view_ = terminal.view();
    view_->mouseHandler = [this](QMouseEvent* e) {
        DispatchPictureMouse(app_, PictureMouseFromQt(*e));
        Refresh();
        return true;
    };
    terminal.installEventFilter(this);

    // The upkeep goes with the heartbeat's blink step (every 150 ms), so a
    // sleeping heartbeat wakes for both at once.
    app_.host.reading.SetBlinkUpkeep([this] {
        // Read before the upkeep, which may change it. A full refresh is needed while a dragged
        // selection scrolls the text; other steps just sync the menus.
        const bool autoScroll = app_.edit.SelectMouseDown() && app_.edit.SelectAutoScroll();
        app_.edit.HeartbeatUpkeep();
        SyncMenus();
        if (autoScroll) Refresh();
    });
    pasteTimer_.setInterval(10);
    connect(&pasteTimer_, &QTimer::timeout, this, [this] {
        app_.edit.PasteTick(app_.platform.MonotonicSeconds());
        Refresh();
    });
    // Whether the clipboard holds text is kept up to date by its own signal,
    // so that the heartbeat's check asks no other program. The first look is
    // taken when it is first wanted, not on the way to the first window: it
    // asks the clipboard's owner, and the answer's formats load the image
    // plugins.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { CheckClipboard(); });
    // The port is set once the menu entries exist, as Edit's calls through it reach SyncMenus,
    // which uses them unchecked.
    ed.SetPort(this);
    SyncMenus();
}

EditWindow::~EditWindow()
{
    // The window's menus and panel may be gone already: the port goes first.
    app_.edit.SetPort(nullptr);
    // The upkeep closure holds this object, so it must be gone before the object is; the same goes
    // for the mouse handler below.
    app_.host.reading.SetBlinkUpkeep(nullptr);
    app_.edit.PasteAbort();
    if (view_) view_->mouseHandler = nullptr;
}

bool EditWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A paste waiting for the host ends with the window.
    if (watched == &terminal_ && event->type() == QEvent::Close) app_.edit.PasteAbort();
    return QObject::eventFilter(watched, event);
}

void EditWindow::Refresh()
{
    app_.render.RequestRepaint();
    if (view_) view_->SyncFromModel();
    SyncTabPanel();
    SyncMenus();
}

void EditWindow::SyncMenus()
{
    const Edit& ed = app_.edit;
    // While control codes are on, the shortcuts below are cleared, so the menu does not claim
    // those Ctrl combinations.
    const bool local = !app_.settings.ControlCodeFlag();
    // The shortcuts change with the control-code mode alone: the heartbeat's
    // upkeep (every blink step) looks at the mode and sets nothing else.
    if (shortcutsLocal_ != static_cast<int>(local)) {
        shortcutsLocal_ = local;
        const std::pair<QAction*, QKeyCombination> items[] = {
            {CutSelection, Qt::CTRL | Qt::Key_X},   {CopySelection, Qt::CTRL | Qt::Key_C},
            {PasteSelection, Qt::CTRL | Qt::Key_V}, {SelectAll, Qt::CTRL | Qt::Key_A},
            {DefineFind, Qt::CTRL | Qt::Key_F},     {FindStringMenu, Qt::CTRL | Qt::Key_D},
            {ReplaceString, Qt::CTRL | Qt::Key_R},
        };
        for (const auto& [action, keys] : items) action->setShortcut(local ? QKeySequence(keys) : QKeySequence());
    }
    // The entries without shortcuts are always enabled; the selection logic
    // enables and disables only Cut and Copy with their shortcuts, and the
    // clipboard's content Paste.
    CutSelection->setEnabled(!local || ed.CutSelectionEnabled());
    CopySelection->setEnabled(!local || ed.CopySelectionEnabled());
    PasteSelection->setEnabled(!local || ed.PasteSelectionEnabled());
}

bool EditWindow::ClipboardHasText()
{
    if (!clipboardChecked_) CheckClipboard();
    return clipboardHasText_;
}

void EditWindow::CheckClipboard()
{
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    clipboardHasText_ = d && d->hasText() && !d->text().isEmpty();
    clipboardChecked_ = true;
}

std::string EditWindow::ClipboardText()
{
    QString t = QGuiApplication::clipboard()->text();
    // Lines end in CR LF, as the paste expects.
    t.replace("\r\n", "\n");
    // Lone CRs are turned after the pairs; the other way round a CR LF would become two line ends.
    // The last step then widens each LF alike.
    t.replace('\r', '\n');
    t.replace("\n", "\r\n");
    return t.toLatin1().toStdString();
}

void EditWindow::SetClipboardText(const std::string& text)
{
    QClipboard* cb = QGuiApplication::clipboard();
    cb->clear();
    // The length is given, so a zero byte in the text does not end it early.
    cb->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

QDialog* EditWindow::FindDialog()
{
    if (!find_) find_ = new FindStringDialog(app_, &terminal_);
    return find_;
}

std::optional<FindAnswer> EditWindow::ShowFindDialog(const std::string& findText)
{
    FindDialog();
    std::optional<FindAnswer> answer = find_->Run(findText);
    if (view_) view_->TerminalWindow()->setFocus();
    return answer;
}

void EditWindow::SetBusy(bool busy)
{
    // Qt stacks override cursors, so each call with true needs one with false to match.
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void EditWindow::EditStateChanged() { SyncMenus(); }

void EditWindow::SetPasteTimer(bool running)
{
    if (running) pasteTimer_.start();
    else pasteTimer_.stop();
}

// The tab-stop panel is built when first shown; until then there is nothing to sync.
void EditWindow::SyncTabPanel()
{
    // Once built, the panel is synced even when Edit has it hidden, since Sync is what hides it.
    if (!panel_ && !app_.edit.TabPanelVisible()) return;
    if (!panel_) {
        if (!view_) return;
        panel_ = new TabPanelWidget(app_, view_);
    }
    panel_->Sync();
}

void EditWindow::TabPanelChanged() { SyncTabPanel(); }

void EditWindow::Focus(int target)
{
    if (target == 0) {
        if (view_) view_->TerminalWindow()->setFocus();
        return;
    }
    if (!panel_) {
        if (!view_) return;
        panel_ = new TabPanelWidget(app_, view_);
    }
    panel_->Focus(target);
}

} // namespace mv
