/*
 * Lays real Qt widgets over the terminal picture for an inline form, and routes their focus and
 * keys to the form's code. A Place call fills and styles a control and returns the rectangle it
 * really got; Show then makes it visible and gives it the focus. From there focus and key events
 * pass through eventFilter to FormsInline before the control sees them. Readers and Hide work on
 * what exists, while Show, SetEntryText and the Place calls create the controls first. The widgets
 * belong to the terminal picture and are held by QPointer, so each use checks for null.
 */
#include "display/gui/TerminalOverlay.h"

#include "forms_inline/FormsInline.h"
#include "shell/App.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>

#include <algorithm>

namespace mv {

namespace {

// The lowest byte is red and the third is blue: 0xFF8000 gives red 0, green 128, blue 255.
QColor Colour(int c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QString Latin1(const std::string& s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Reverse of Latin1; characters outside Latin-1 do not survive the conversion.
std::string Bytes(const QString& s)
{
    return s.toLatin1().toStdString();
}

// Sets the same pair of colours under several palette roles because the control kinds draw with
// different ones: edits and lists use Base and Text, a combo box may use Button and ButtonText. A
// font size of 0 or less leaves the font's default size.
void Style(QWidget* w, const OverlayPlace& p)
{
    QFont font(QString::fromStdString(p.font));
    if (p.fontSize > 0) font.setPixelSize(p.fontSize);
    w->setFont(font);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, Colour(p.back));
    pal.setColor(QPalette::Window, Colour(p.back));
    pal.setColor(QPalette::Button, Colour(p.back));
    pal.setColor(QPalette::Text, Colour(p.fore));
    pal.setColor(QPalette::WindowText, Colour(p.fore));
    pal.setColor(QPalette::ButtonText, Colour(p.fore));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Reads the geometry back after it was set, since Qt may bound a widget's size and the result can
// differ from the one asked for. The other fields of the place pass through unchanged.
OverlayPlace Taken(const QWidget* w, OverlayPlace p)
{
    const QRect g = w->geometry();
    p.x = g.x(), p.y = g.y(), p.w = g.width(), p.h = g.height();
    return p;
}

} // namespace

TerminalOverlay::TerminalOverlay(App& app, QWidget* terminal) : app_(app), terminal_(terminal) {}

void TerminalOverlay::MakeControls()
{
    if (made_ || !terminal_) return;
    // Set once and not cleared, so controls destroyed along with the terminal are not made again.
    made_ = true;
    QWidget* terminal = terminal_;
    // Indexed by the entry box number: 0 left, 1 right, 2 centre.
    static const Qt::Alignment kAlign[3] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    for (int a = 0; a < 3; ++a) {
        auto* e = new QLineEdit(terminal);
        e->setObjectName(QStringLiteral("CursorBox%1").arg(a));
        e->setAlignment(kAlign[a] | Qt::AlignVCenter);
        e->setFrame(false);
        e->hide();
        e->installEventFilter(this);
        box_[a] = e;
    }
    pick_ = new QComboBox(terminal);
    pick_->setObjectName(QStringLiteral("CursorPick"));
    pick_->hide();
    pick_->installEventFilter(this);
    dir_ = new QListWidget(terminal);
    dir_->setObjectName(QStringLiteral("CursorDir"));
    dir_->setSelectionMode(QAbstractItemView::MultiSelection);
    dir_->hide();
    dir_->installEventFilter(this);
}

TerminalOverlay::~TerminalOverlay()
{
    // The controls are not deleted here, as their parent owns them; those it has already destroyed
    // read as null.
    for (auto& e : box_)
        if (e) e->removeEventFilter(this);
    if (pick_) pick_->removeEventFilter(this);
    if (dir_) dir_->removeEventFilter(this);
}

// Looks a control up without creating it; null for an unknown number or a control that does not
// exist.
QWidget* TerminalOverlay::Made(int c) const
{
    if (c >= 0 && c < 3) return box_[c];
    if (c == kPickControl) return pick_;
    if (c == kListControl) return dir_;
    return nullptr;
}

QWidget* TerminalOverlay::Control(int c)
{
    MakeControls();
    return Made(c);
}

std::string TerminalOverlay::EntryText(int a) const
{
    return a >= 0 && a < 3 && box_[a] ? Bytes(box_[a]->text()) : std::string();
}

void TerminalOverlay::SetEntryText(int a, const std::string& text)
{
    MakeControls();
    if (a >= 0 && a < 3 && box_[a]) box_[a]->setText(Latin1(text));
}

bool TerminalOverlay::EntryShown(int a) const
{
    // isHidden tells the control's own state: a box that was shown still counts while its window
    // is minimized or hidden.
    return a >= 0 && a < 3 && box_[a] && !box_[a]->isHidden();
}

std::string TerminalOverlay::PickText() const
{
    return pick_ ? Bytes(pick_->currentText()) : std::string();
}

bool TerminalOverlay::PickShown() const
{
    return pick_ && !pick_->isHidden();
}

std::vector<std::string> TerminalOverlay::ListSelection() const
{
    std::vector<std::string> out;
    if (!dir_) return out;
    // Walks the rows, so the result is in list order, not in the order of selection.
    for (int i = 0; i < dir_->count(); ++i)
        if (dir_->item(i)->isSelected()) out.push_back(Bytes(dir_->item(i)->text()));
    return out;
}

bool TerminalOverlay::ListShown() const
{
    return dir_ && !dir_->isHidden();
}

void TerminalOverlay::FocusTerminal()
{
    if (!terminal_) return;
    // Undoes ReleaseTerminal, which leaves the terminal reachable by click only.
    terminal_->setFocusPolicy(Qt::StrongFocus);
    terminal_->setFocus(Qt::OtherFocusReason);
}

void TerminalOverlay::Reset()
{
    // Hide goes through Made, so a reset before first use creates nothing.
    for (int c = 0; c <= kListControl; ++c) Hide(c);
    for (auto& e : box_)
        if (e) e->clear();
    if (pick_) pick_->clear();
    if (dir_) dir_->clear();
}

void TerminalOverlay::Hide(int control)
{
    if (QWidget* w = Made(control); w && !w->isHidden()) w->hide();
}

OverlayPlace TerminalOverlay::PlaceEntry(int align, const OverlayPlace& place, const std::string& text, int maxLength)
{
    MakeControls();
    QLineEdit* e = align >= 0 && align < 3 ? box_[align].data() : nullptr;
    if (!e) return place;
    Style(e, place);
    e->setGeometry(place.x, place.y, std::max(1, place.w), std::max(1, place.h));
    // The limit comes before the text, because setText cuts to the limit in force and one left
    // from an earlier field could shorten the new text. 0 or less means no limit of the form's
    // own, and 32767 is QLineEdit's default.
    e->setMaxLength(maxLength > 0 ? maxLength : 32767);
    e->setText(Latin1(text));
    return Taken(e, place);
}

OverlayPlace TerminalOverlay::PlacePick(const OverlayPlace& place, const std::vector<std::string>& items, int current)
{
    MakeControls();
    if (!pick_) return place;
    pick_->clear();
    // The font must be set before sizeHint is asked for the height below.
    Style(pick_, place);
    // The combo box keeps the height its font gives it.
    pick_->setGeometry(place.x, place.y, std::max(1, place.w), pick_->sizeHint().height());
    const OverlayPlace taken = Taken(pick_, place);
    for (const std::string& s : items) pick_->addItem(Latin1(s));
    // Adding to an empty combo box selects its first item, so no choice has to be set as -1. With
    // 3 items, current 2 picks the last and current 3 picks none.
    pick_->setCurrentIndex(current >= 0 && current < pick_->count() ? current : -1);
    return taken;
}

OverlayPlace TerminalOverlay::PlaceList(const OverlayPlace& place, const std::vector<std::string>& items,
                                        const std::vector<int>& selected)
{
    MakeControls();
    if (!dir_) return place;
    dir_->clear();
    Style(dir_, place);
    dir_->setGeometry(place.x, place.y, std::max(1, place.w), std::max(1, place.h));
    const OverlayPlace taken = Taken(dir_, place);
    for (const std::string& s : items) dir_->addItem(Latin1(s));
    // Row numbers outside the list are skipped, as item() returns null for them.
    for (int k : selected)
        if (k >= 0 && k < dir_->count()) dir_->item(k)->setSelected(true);
    if (selected.empty()) dir_->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    return taken;
}

void TerminalOverlay::Show(int control)
{
    QWidget* w = Control(control);
    if (!w) return;
    w->show();
    // Puts the control above its siblings, the other children of the terminal picture.
    w->raise();
    w->setFocus(Qt::OtherFocusReason);
    if (control >= 0 && control < 3) box_[control]->end(false);  // the caret after the text
}

bool TerminalOverlay::TerminalHasFocus() const
{
    return terminal_ && terminal_->hasFocus();
}

void TerminalOverlay::ReleaseTerminal()
{
    if (terminal_) terminal_->setFocusPolicy(Qt::ClickFocus);
}

// Returning true keeps the event from the control, false lets it through. A key press goes to the
// KeyDown handler first; only if that neither takes it nor changes the shift state does its
// character go to Overlay_KeyPress.
bool TerminalOverlay::eventFilter(QObject* watched, QEvent* event)
{
    FormsInline& fi = app_.formsInline;
    if (event->type() == QEvent::FocusIn) {
        if (watched == pick_.data()) fi.CursorPick_GotFocus();
        else if (watched == dir_.data()) fi.CursorDir_GotFocus();
        return false;
    }
    if (event->type() != QEvent::KeyPress || forwarding_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int held = static_cast<int>(key->modifiers());
    int shift = held;
    bool taken = false;
    if (watched == pick_.data()) taken = fi.CursorPick_KeyDown(key->key(), shift);
    else if (watched == dir_.data()) taken = fi.CursorDir_KeyDown(key->key(), shift);
    else
        for (int a = 0; a < 3; ++a)
            if (watched == box_[a].data()) taken = fi.CursorBox_KeyDown(a, key->key(), shift);
    if (taken) return true;
    if (shift != held) {
        // The handler cleared the shift state: the control gets the key without it.
        const int kept = held & ~static_cast<int>(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // Only Shift, Ctrl and Alt are replaced by the handler's value; other modifiers stay. For
        // Ctrl with a keypad key and shift set to 0, the copy carries the keypad modifier alone.
        QKeyEvent plain(QEvent::KeyPress, key->key(), Qt::KeyboardModifiers(kept | shift), key->text(),
                        key->isAutoRepeat(), key->count());
        // sendEvent runs this filter again before it returns; without the flag the copy would go
        // to the form's handler a second time.
        forwarding_ = true;
        QCoreApplication::sendEvent(watched, &plain);
        forwarding_ = false;
        return true;
    }
    const QString text = key->text();
    // Keys that produce no text, such as the arrows, go straight to the control.
    if (text.isEmpty()) return false;
    // Only the first character counts, and one beyond Latin-1 becomes 0, which skips the form's
    // handler.
    int ascii = text.at(0).unicode() < 256 ? text.at(0).unicode() : 0;
    if (ascii == 0) return false;
    fi.Overlay_KeyPress(ascii);
    return ascii == 0;
}

} // namespace mv
