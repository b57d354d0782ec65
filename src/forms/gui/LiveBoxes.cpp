/*
 * Keeps four Qt controls, two text boxes, a list and a drop-down, as the live boxes of a form and
 * routes their keys to the forms input. A key event at a box passes through one filter: the
 * waiting queue may keep it, function keys are diverted to the hold that pairs presses with
 * releases, then the input's handler may take it, and only what is left reaches the control.
 * Queued keys are sent later through the same filter. Text goes in and out as Latin-1. Until
 * SetInput gives an input, the filter lets every event through to the controls.
 */
#include "forms/gui/LiveBoxes.h"

#include "forms/FormsInput.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace mv::forms::gui {

namespace {

QString Latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
std::string Latin1(const QString& s) { return s.toLatin1().toStdString(); }

// The lowest byte is red and the third is blue, so 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor Bgr(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The multi-line box keeps line breaks as CR LF in its text, as the records do.
QString ToEditor(const std::string& s)
{
    QString t = Latin1(s);
    // The pairs have to go first: replacing lone CRs first would turn each CR LF into two line
    // breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace

// Hands the controls' key events to the forms input: a key its handler takes
// does not reach the control. Plain Home and End reach the control as
// Ctrl+Home and Ctrl+End (the start and end of the whole text or list).
class LiveBoxKeyFilter : public QObject {
public:
    explicit LiveBoxKeyFilter(LiveBoxes& boxes) : boxes_(boxes) {}
    FormsInput* input = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // While forwarding_ is set, the event is the Ctrl key sent from below; it must go straight
        // to the control, as the handlers have already seen the original key.
        if (!input || forwarding_) return false;
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        // A kept key comes back through this filter when the queue hands it on, and Keep then lets
        // it pass.
        if (boxes_.Keys().Keep(ke)) return true;
        // This is Qt's whole modifier mask, not the Shift key alone.
        const int shift = static_cast<int>(ke->modifiers());
        int key = ke->key();
        // The window sees the function keys first; they never reach a box.
        if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
            FunctionKeyHold& keys = boxes_.FunctionKeys();
            if (event->type() == QEvent::KeyPress) keys.Press(key, shift, ke->timestamp());
            else keys.Release(key, shift, ke->timestamp(), ke->isAutoRepeat());
            return true;
        }
        // From here on only presses matter; releases of other keys go to the control.
        if (event->type() != QEvent::KeyPress) return false;
        bool taken = false;
        int index = -1;
        if (watched == boxes_.Widget(LiveControl::EntryBox0)) index = 0;
        else if (watched == boxes_.Widget(LiveControl::EntryBox1)) index = 1;
        if (index >= 0) taken = input->EntryBox_KeyDown(index, key, shift);
        else if (watched == boxes_.Widget(LiveControl::SinglePickBox)) taken = input->SinglePickBox_KeyDown(key, shift);
        else if (watched == boxes_.Widget(LiveControl::MultiPickBox)) taken = input->MultiPickBox_KeyDown(key, shift);
        else return false;
        if (taken) return true;
        // The character that follows the key.
        const QString text = ke->text();
        // Only Tab and Return are offered as characters; other typed characters go to the control
        // once the key handler has declined them.
        if (text.size() == 1 && (text[0] == QLatin1Char('\t') || text[0] == QLatin1Char('\r'))) {
            const int ascii = text[0].unicode();
            const bool swallowed = index >= 0 ? input->EntryBox_KeyPress(index, ascii)
                                              : (ascii == 9);  // the pick boxes drop only Tab
            if (swallowed) return true;
        }
        // The comparison is exact, so Home or End with Shift, or with the keypad modifier, goes to
        // the control unchanged.
        if ((key == Qt::Key_Home || key == Qt::Key_End) && ke->modifiers() == Qt::NoModifier) {
            // The one-line box's whole text is its line, and it has no
            // Ctrl+Home or Ctrl+End of its own.
            if (auto* line = qobject_cast<QLineEdit*>(watched)) {
                if (key == Qt::Key_Home) line->home(false);
                else line->end(false);
                return true;
            }
            QKeyEvent ctrl(QEvent::KeyPress, key, Qt::ControlModifier, ke->text());
            forwarding_ = true;
            QCoreApplication::sendEvent(watched, &ctrl);
            forwarding_ = false;
            return true;
        }
        return false;
    }

private:
    LiveBoxes& boxes_;
    // True only while the Ctrl+Home or Ctrl+End event is being delivered, which sendEvent does
    // before it returns.
    bool forwarding_ = false;
};

namespace {

constexpr int kRepeatWaitMs = 20;  // a repeat's press follows its release at once
constexpr int kKeysRetryMs = 5;    // the next try while the form is still busy

bool FunctionKey(int key) { return key >= Qt::Key_F1 && key <= Qt::Key_F12; }

} // namespace

FunctionKeyHold::FunctionKeyHold()
{
    timer_.setSingleShot(true);
    timer_.setInterval(kRepeatWaitMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Flush(); });
}

// Reports the held release now, if there is one. pending_ is cleared before the call, so a nested
// Flush cannot report the same release twice.
void FunctionKeyHold::Flush()
{
    if (!pending_) return;
    pending_ = false;
    timer_.stop();
    if (input_) input_->Form_KeyUp(key_, shift_);
}

// Tells a held key's repeat from a new press by the timestamp. With F5 released at 1000, an F5
// press also stamped 1000 cancels that release and sends only another key down; a press stamped
// 1015 sends the key up first, then the key down. A zero time counts as unknown and never matches.
// The result is whether the form took the key.
bool FunctionKeyHold::Press(int key, int shift, unsigned long long time)
{
    if (!FunctionKey(key)) return false;
    if (pending_ && key == key_ && time != 0 && time == time_) {
        // A repeat: the key is still held.
        pending_ = false;
        timer_.stop();
    } else {
        Flush();
    }
    return input_ && input_->Form_KeyDown(key, shift);
}

// Does not report the release at once but holds it for kRepeatWaitMs, so that a repeat's press can
// still cancel it. Releases already marked as repeats are dropped. The result only says whether it
// was a function key.
bool FunctionKeyHold::Release(int key, int shift, unsigned long long time, bool autoRepeat)
{
    if (!FunctionKey(key)) return false;
    if (autoRepeat) return true;
    // Another key's release may still be held; it is reported before its fields are overwritten.
    Flush();
    pending_ = true;
    key_ = key;
    shift_ = shift;
    time_ = time;
    timer_.start();
    return true;
}

WaitingKeys::WaitingKeys()
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { HandOn(); });
}

void WaitingKeys::TryLater(int ms)
{
    // A timer already running keeps its time, so a later call cannot put off a try that is due
    // sooner.
    if (!timer_.isActive()) timer_.start(ms);
}

// Returns true when the key is queued or dropped, so the caller must stop its delivery, and false
// when it should go on as usual.
bool WaitingKeys::Keep(const QKeyEvent* e)
{
    // The key HandOn is sending right now is known by its address; without this test it would be
    // queued again while others wait behind it.
    if (!input_ || e == current_) return false;
    const bool press = e->type() == QEvent::KeyPress;
    bool pressKept = false;
    if (!press) {
        // Looked up before the early return below, so down_ forgets the key even when its release
        // is not queued.
        const auto held = down_.find(e->key());
        pressKept = held != down_.end();
        if (pressKept) down_.erase(held);
    }
    // Once a key waits, later ones wait behind it even if the form is free again; otherwise they
    // would overtake it.
    if (keys_.empty() && !input_->KeysMustWait()) return false;
    if (press) {
        // A press beyond the limit is dropped with a beep. It is not entered in down_, so its
        // release is not taken for that of a kept press.
        if (presses_ >= kMaxPresses) {
            if (beep_) beep_();
            return true;
        }
        ++presses_;
        // The release of a kept press is queued whatever the length, so the key does not seem to
        // stay down.
        down_.insert(e->key());
    } else if (!pressKept && keys_.size() >= 2 * kMaxPresses) {
        return true;  // the release of a key whose press was dropped
    }
    // A copy is needed because Qt's own event does not outlive its delivery.
    keys_.emplace_back(e->clone());
    // Handed on from the event loop, once this key's delivery is over.
    TryLater(0);
    return true;
}

// Sends the waiting keys in order until the queue is empty, the form is busy again or there is
// nobody to receive them.
void WaitingKeys::HandOn()
{
    // A try from an event loop inside a key being handed on: that one goes on.
    if (handing_) return;
    handing_ = true;
    while (!keys_.empty()) {
        // A new form's focus is drawn first: its box then holds the
        // object's value, and the keys go on from there.
        if (input_) input_->DrawPendingFocus();
        // The keys stay queued, and the last line of this method sets the next try.
        if (input_ && input_->KeysMustWait()) break;
        // Asked again for each key, since the one before may have moved the focus or hidden a box.
        QWidget* to = holder_ ? holder_() : nullptr;
        // With no receiver the queue is dropped, and the press count and held keys are reset with
        // it so that they still agree.
        if (!to) {
            keys_.clear();
            presses_ = 0;
            down_.clear();
            break;
        }
        // Taken off the queue before it is sent: its handling may add keys, or run an event loop
        // in which Keep is called.
        const std::unique_ptr<QKeyEvent> key = std::move(keys_.front());
        keys_.pop_front();
        if (key->type() == QEvent::KeyPress) --presses_;
        current_ = key.get();
        QCoreApplication::sendEvent(to, key.get());
        current_ = nullptr;
    }
    handing_ = false;
    if (!keys_.empty()) TryLater(kKeysRetryMs);
}

// Chooses the receiver in this order: the focused box if visible, the picture if it has the focus,
// the first visible box, then the picture, which may be null. A hidden window gives null, which
// makes HandOn drop its keys.
QWidget* LiveBoxes::KeyHolder() const
{
    const QWidget* top = entry0_->window();
    if (!top->isVisible()) return nullptr;
    QWidget* focused = top->focusWidget();
    const LiveControl boxes[] = {LiveControl::EntryBox0, LiveControl::EntryBox1, LiveControl::SinglePickBox,
                                 LiveControl::MultiPickBox};
    for (LiveControl c : boxes)
        if (focused == Widget(c) && focused->isVisible()) return focused;
    if (picture_ && focused == picture_) return picture_;
    for (LiveControl c : boxes)
        if (Widget(c)->isVisible()) return Widget(c);
    return picture_;
}

LiveBoxes::LiveBoxes(QWidget* parent)
    : entry0_(new QLineEdit(parent)),
      entry1_(new QPlainTextEdit(parent)),
      multi_(new QListWidget(parent)),
      single_(new QComboBox(parent)),
      filter_(std::make_unique<LiveBoxKeyFilter>(*this))
{
    entry0_->setObjectName("EntryBox0");
    entry1_->setObjectName("EntryBox1");
    multi_->setObjectName("MultiPickBox");
    single_->setObjectName("SinglePickBox");
    multi_->setSelectionMode(QAbstractItemView::MultiSelection);
    // Tab is then a character for this box and does not move the focus.
    entry1_->setTabChangesFocus(false);
    // The several-line box keeps to its entry box's character limit as the
    // one-line box does: what an edit adds past it is cut off.
    QObject::connect(entry1_->document(), &QTextDocument::contentsChange, entry1_,
                     [this](int position, int, int charsAdded) {
                         // The document reports the place and size of a change before the editor's
                         // textChanged, so KeepEntry1Limit finds them ready.
                         lastAddedAt_ = position;
                         lastAdded_ = charsAdded;
                     });
    QObject::connect(entry1_, &QPlainTextEdit::textChanged, entry1_, [this] { KeepEntry1Limit(); });
    for (LiveControl c : {LiveControl::EntryBox0, LiveControl::EntryBox1, LiveControl::MultiPickBox,
                          LiveControl::SinglePickBox}) {
        Widget(c)->hide();
        Widget(c)->installEventFilter(filter_.get());
    }
}

LiveBoxes::~LiveBoxes()
{
    // The controls belong to the parent and may outlive this object.
    for (LiveControl c : {LiveControl::EntryBox0, LiveControl::EntryBox1, LiveControl::MultiPickBox,
                          LiveControl::SinglePickBox})
        Widget(c)->removeEventFilter(filter_.get());
}

// The filter, the function key hold and the waiting queue must all work with the same input, so it
// is set here for the three together.
void LiveBoxes::SetInput(FormsInput* input)
{
    filter_->input = input;
    fkeys_.SetInput(input);
    keys_.SetInput(input);
    keys_.SetHolder([this] { return KeyHolder(); });
}

QWidget* LiveBoxes::Widget(LiveControl c) const
{
    switch (c) {
    case LiveControl::EntryBox0: return entry0_;
    case LiveControl::EntryBox1: return entry1_;
    case LiveControl::MultiPickBox: return multi_;
    case LiveControl::SinglePickBox: return single_;
    }
    return entry0_;
}

void LiveBoxes::HideLiveControl(LiveControl c) { Widget(c)->hide(); }

// Also lifts the character limit: 32767 is the one-line box's Qt default, and 0 means no limit for
// the several-line box.
void LiveBoxes::EmptyLiveControl(LiveControl c)
{
    switch (c) {
    case LiveControl::EntryBox0:
        entry0_->clear();
        entry0_->setMaxLength(32767);
        break;
    case LiveControl::EntryBox1:
        entry1_->clear();
        maxChars1_ = 0;
        break;
    case LiveControl::MultiPickBox: multi_->clear(); break;
    case LiveControl::SinglePickBox: single_->clear(); break;
    }
}

// While the several-line box is blocked its textChanged is silent too, so text set then is not cut
// to the limit.
void LiveBoxes::BlockLiveControlSignals(bool blocked)
{
    for (LiveControl c : {LiveControl::EntryBox0, LiveControl::EntryBox1, LiveControl::MultiPickBox,
                          LiveControl::SinglePickBox})
        Widget(c)->blockSignals(blocked);
}

bool LiveBoxes::LiveControlVisible(LiveControl c) const { return Widget(c)->isVisible(); }

std::string LiveBoxes::EntryBoxText(LiveControl c) const
{
    if (c != LiveControl::EntryBox1) return Latin1(entry0_->text());
    QString text = entry1_->toPlainText();
    // Each line break grows to two characters: three characters with a break in the middle come
    // back as four.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return Latin1(text);
}

int LiveBoxes::SinglePickListIndex() const { return single_->currentIndex(); }
int LiveBoxes::MultiPickLineCount() const { return multi_->count(); }
bool LiveBoxes::MultiPickSelected(int line) const
{
    const QListWidgetItem* item = multi_->item(line);
    return item && item->isSelected();
}

// A negative height keeps the present height; a negative width becomes 0.
void LiveBoxes::PlaceLiveControl(LiveControl c, int left, int top, int width, int height)
{
    QWidget* w = Widget(c);
    w->setGeometry(left, top, std::max(0, width), height >= 0 ? height : w->height());
}

void LiveBoxes::MoveLiveControl(LiveControl c, int left, int top) { Widget(c)->move(left, top); }

void LiveBoxes::SetLiveControlColours(LiveControl c, int foreColour, int backColour)
{
    QWidget* w = Widget(c);
    QPalette p = w->palette();
    // Several roles are set because the kinds of control do not all paint their text and
    // background from the same ones.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(role, Bgr(foreColour));
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        p.setColor(role, Bgr(backColour));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// An empty face or a size of 0 or less leaves that part of the font as it is.
void LiveBoxes::SetLiveControlFont(LiveControl c, const std::string& face, int pointSize)
{
    QFont f = Widget(c)->font();
    if (!face.empty()) f.setFamily(Latin1(face));
    if (pointSize > 0) f.setPointSize(pointSize);
    Widget(c)->setFont(f);
}

// Zero or less means no limit of the form's own. A new limit for the several-line box does not cut
// its present text; it is applied at the next edit that adds something.
void LiveBoxes::SetEntryBoxMaxLength(LiveControl c, int maxLength)
{
    if (c == LiveControl::EntryBox0) entry0_->setMaxLength(maxLength > 0 ? maxLength : 32767);
    else if (c == LiveControl::EntryBox1) maxChars1_ = std::max(0, maxLength);
}

// Cuts the end of the last edit until the text fits. With a limit of 10 and 8 characters present,
// adding x, a line break, y and z at the end gives 13, which is 3 over; z and y take off one each
// and the break two, so only x stays and the length is 9.
void LiveBoxes::KeepEntry1Limit()
{
    const int added = lastAdded_;
    lastAdded_ = 0;
    if (maxChars1_ <= 0 || added <= 0) return;
    const QString text = entry1_->toPlainText();
    int over = static_cast<int>(text.size() + text.count(QLatin1Char('\n'))) - maxChars1_;
    if (over <= 0) return;
    // Only what the edit added is cut, from its end: text the box was given
    // stays even when it is longer (a line break counts as two).
    const int first = std::clamp(lastAddedAt_, 0, static_cast<int>(text.size()));
    const int last = std::min(first + added, static_cast<int>(text.size()));
    int start = last;
    while (start > first && over > 0) {
        over -= text.at(start - 1) == QLatin1Char('\n') ? 2 : 1;
        --start;
    }
    if (start == last) return;
    // Removing text would raise textChanged and call this method again.
    const QSignalBlocker quiet(entry1_);
    QTextCursor cur(entry1_->document());
    cur.setPosition(start);
    cur.setPosition(last, QTextCursor::KeepAnchor);
    cur.removeSelectedText();
    entry1_->setTextCursor(cur);
}

void LiveBoxes::SetEntryBoxAlignment(LiveControl c, int alignment)
{
    // 1 is right, 2 is centred and any other value is left.
    const Qt::Alignment a = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    if (c == LiveControl::EntryBox0) {
        entry0_->setAlignment(a | Qt::AlignVCenter);
    } else if (c == LiveControl::EntryBox1) {
        QTextOption o = entry1_->document()->defaultTextOption();
        o.setAlignment(a);
        entry1_->document()->setDefaultTextOption(o);
    }
}

void LiveBoxes::SetEntryBoxText(LiveControl c, const std::string& text)
{
    if (c == LiveControl::EntryBox1) entry1_->setPlainText(ToEditor(text));
    else entry0_->setText(Latin1(text));
}

// For the several-line box a CR followed by LF is not counted. In "ab", CR LF, "cd", position 4
// becomes 3, just before the c; position 3, between CR and LF, becomes 2, before the break.
void LiveBoxes::SetEntryBoxCaret(LiveControl c, int position)
{
    if (c == LiveControl::EntryBox1) {
        // The position counts CR LF as two characters, the editor one.
        const std::string all = EntryBoxText(c);
        int pos = 0;
        for (int i = 0; i < position && i < static_cast<int>(all.size()); ++i)
            if (!(all[static_cast<size_t>(i)] == '\r' && i + 1 < static_cast<int>(all.size()) &&
                  all[static_cast<size_t>(i) + 1] == '\n'))
                ++pos;
        QTextCursor cur = entry1_->textCursor();
        // The document's count includes its closing paragraph mark, so the last valid caret
        // position is one less.
        cur.setPosition(std::min(pos, static_cast<int>(entry1_->document()->characterCount()) - 1));
        entry1_->setTextCursor(cur);
    } else {
        entry0_->setCursorPosition(position);
    }
}

void LiveBoxes::AddPickItem(LiveControl c, const std::string& text, int position)
{
    if (c == LiveControl::SinglePickBox) {
        // Adding to an empty combo box chooses nothing.
        const int chosen = single_->currentIndex();
        single_->insertItem(position, Latin1(text));
        if (chosen < 0) single_->setCurrentIndex(-1);
    }
    else if (c == LiveControl::MultiPickBox) multi_->insertItem(position, Latin1(text));
}

// Puts the items, in their given order, before any rows already there.
void LiveBoxes::InsertPickItems(LiveControl c, std::span<const std::string> items)
{
    if (items.empty()) return;
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(items.size()));
    for (const std::string& item : items) texts.append(Latin1(item));
    // One insertion of all the rows: the views lay themselves out once.
    if (c == LiveControl::SinglePickBox) {
        const int chosen = single_->currentIndex();
        single_->insertItems(0, texts);
        if (chosen < 0) single_->setCurrentIndex(-1);
    } else if (c == LiveControl::MultiPickBox) {
        multi_->insertItems(0, texts);
    }
}

void LiveBoxes::SetSinglePickListIndex(int index) { single_->setCurrentIndex(index); }

void LiveBoxes::SetMultiPickSelection(const std::vector<bool>& selected)
{
    // Runs of selected lines become the ranges of one selection.
    QAbstractItemModel* model = multi_->model();
    QItemSelection selection;
    const int lines = multi_->count();
    for (int k = 0; k < lines;) {
        if (static_cast<size_t>(k) >= selected.size() || !selected[static_cast<size_t>(k)]) {
            ++k;
            continue;
        }
        const int first = k;
        while (k < lines && static_cast<size_t>(k) < selected.size() && selected[static_cast<size_t>(k)]) ++k;
        // k already stands one past the run, so its last line is k - 1.
        selection.select(model->index(first, 0), model->index(k - 1, 0));
    }
    multi_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void LiveBoxes::SetMultiPickSelected(int line, bool selected)
{
    if (QListWidgetItem* item = multi_->item(line)) item->setSelected(selected);
}

// Gives an empty string for a line out of range and for the entry boxes.
std::string LiveBoxes::PickItemText(LiveControl c, int line) const
{
    if (c == LiveControl::SinglePickBox) return line >= 0 && line < single_->count() ? Latin1(single_->itemText(line)) : "";
    if (c == LiveControl::MultiPickBox)
        if (const QListWidgetItem* item = multi_->item(line)) return Latin1(item->text());
    return "";
}

void LiveBoxes::ShowLiveControl(LiveControl c)
{
    Widget(c)->show();
    // Brings the box above sibling widgets that overlap it.
    Widget(c)->raise();
}

void LiveBoxes::FocusLiveControl(LiveControl c) { Widget(c)->setFocus(Qt::OtherFocusReason); }

} // namespace mv::forms::gui
