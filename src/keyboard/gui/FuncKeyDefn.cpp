/*
 * Runs the dialog in which the eight user function keys get their captions, attribute and command
 * string. Form_Load fills the boxes and keeps a snapshot of them; OK and the close box both go
 * through WriteBack, which merges the user's changes with the keys' present values and stores
 * them. Cancel marks the dialog finished so that nothing is stored. The event filter handles
 * typing in the command strings and remembers the last edit box for the check box to return to.
 * DefnFuncKeys_Click opens the dialog and afterwards refreshes the function keys unless it was
 * cancelled.
 */
#include "keyboard/gui/FuncKeyDefn.h"

#include "display/GlyphAtlas.h"
#include "platform/DialogEdits.h"
#include "platform/gui/ModalLoop.h"
#include "shell/App.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace mv {

namespace {

// Control codes 0-31 appear in the command boxes as 224-255, so Esc (27) is shown as character
// 251.
constexpr int DisplayOffset = 224;
constexpr int CommandColumnMinimum = 16;  // characters of a command-string box at the least
constexpr int CommandColumnWide = 32;     // and where the screen has room

// The width a line box needs to show `chars` characters of its font whole.
int LineBoxWidth(const QLineEdit* e, int chars)
{
    // Measured with W as a wide letter. If W is 12 pixels wide, the frame 2 and the text margins
    // 0, a box for 8 characters needs 96 + 4 + 4 + 1 = 105 pixels.
    const QFontMetrics fm(e->font());
    const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
    const QMargins m = e->textMargins();
    // Two pixels of the box's own margin on each side and one for the caret.
    return fm.horizontalAdvance(QString(chars, QLatin1Char('W'))) + 2 * frame + 2 * 2 + m.left() + m.right() + 1;
}

QFont LargeFont(const App& app)
{
    std::string name = app.shell.KeyDefnFontName();
    // The font name ends at its first NUL, if it holds one.
    if (const auto z = name.find('\0'); z != std::string::npos) name.resize(z);
    QFont f(QString::fromLatin1(name.c_str()));
    // Without font merging Qt does not borrow missing glyphs from another font.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferBitmap | QFont::NoFontMerging));
    f.setPixelSize(20);
    return f;
}

} // namespace

// Copies the values the terminal holds at this moment. WriteBack calls it again when storing,
// since they may have changed since the dialog opened.
UserKeyValues UserKeyValues::Of(const FunctionKeys& fk)
{
    UserKeyValues v;
    for (std::size_t i = 0; i < 8; ++i) {
        v.Label1[i] = fk.FuncKeyLabel1()[FunctionKeys::UserKeySet][i];
        v.Label2[i] = fk.FuncKeyLabel2()[FunctionKeys::UserKeySet][i];
        v.Attr[i] = fk.UserKeyAttr()[i];
        v.String[i] = fk.UserKeyString[i];
    }
    return v;
}

QString FuncKeyDefn::DisplayForm(const std::string& text)
{
    QString out;
    // The loop variable must be unsigned: as a signed char, a byte of 128 or more would be
    // negative and be taken for a control code.
    for (unsigned char c : text) out += QChar(c < 32 ? c + DisplayOffset : c);
    return out;
}

std::string FuncKeyDefn::StoredForm(const QString& text)
{
    std::string out;
    for (QChar q : text) {
        int u = q.unicode();
        // The euro sign, U+20AC, is found at 128. The search covers 128-159, the codes whose
        // Unicode values can lie above 255.
        if (u > 255) {
            // A typed character outside Latin-1: its code in the program's
            // character set, where it has one.
            int code = -1;
            for (int c = 128; c < 160; ++c)
                if (Cp1252ToUnicode(static_cast<unsigned char>(c)) == u) code = c;
            // A character without a code is dropped, so the stored string may be shorter than the
            // text in the box.
            if (code < 0) continue;
            u = code;
        }
        // Reverses DisplayForm for control codes: 251 becomes 27 again.
        out += static_cast<char>(u >= DisplayOffset ? u - DisplayOffset : u);
    }
    return out;
}

FuncKeyDefn::FuncKeyDefn(App& app, QWidget* parent) : QDialog(parent), app_(app)
{
    setObjectName("FuncKeyDefn");
    setWindowTitle("User Function Key Definitions");
    setModal(true);
    const QFont large = LargeFont(app_);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Attribute"), 0, 1);
    auto* labelHead = new QLabel("Label");
    labelHead->setAlignment(Qt::AlignCenter);
    grid->addWidget(labelHead, 0, 2, 1, 2);
    grid->addWidget(new QLabel("Command String"), 0, 4);
    for (int k = 0; k < 8; ++k) {
        KeyLabel[k] = new QLabel(QString("f%1").arg(k + 1));
        KeyLabel[k]->setFrameStyle(QFrame::Panel | QFrame::Raised);
        KeyLabel[k]->setAlignment(Qt::AlignCenter);
        KeyLabel[k]->installEventFilter(this);
        KeyAttr[k] = new QComboBox;
        KeyAttr[k]->setEditable(true);
        // Typed text is not added to the list, so the indexes 0 to 2 keep meaning Normal, Local
        // and Transmit.
        KeyAttr[k]->setInsertPolicy(QComboBox::NoInsert);
        KeyAttr[k]->addItems({"Normal", "Local", "Transmit"});
        KeyAttr[k]->setFont(large);
        // textEdited reports the user's typing but not changes made by the program, so filling the
        // boxes does not set the flag. Picking an item from the list clears it again.
        connect(KeyAttr[k]->lineEdit(), &QLineEdit::textEdited, this, [this, k] { attrTypedOver_[k] = true; });
        connect(KeyAttr[k], &QComboBox::activated, this, [this, k] { attrTypedOver_[k] = false; });
        KeyAttr[k]->installEventFilter(this);
        KeyLine1[k] = new QLineEdit;
        KeyLine2[k] = new QLineEdit;
        KeyValue[k] = new QLineEdit;
        // The same limit of 8 that Boxes() applies when it reads the captions.
        for (QLineEdit* e : {KeyLine1[k], KeyLine2[k]}) e->setMaxLength(8);
        KeyValue[k]->setMaxLength(255);
        for (QLineEdit* e : {KeyLine1[k], KeyLine2[k], KeyValue[k]}) {
            e->setFont(large);
            e->installEventFilter(this);
        }
        // Every column holds its whole caption or entry, however small the
        // screen: the caption lines their 8 characters, the command strings
        // at least 16 (they scroll).
        KeyLabel[k]->setMinimumWidth(KeyLabel[k]->sizeHint().width());
        KeyAttr[k]->setMinimumWidth(KeyAttr[k]->sizeHint().width());
        for (QLineEdit* e : {KeyLine1[k], KeyLine2[k]}) e->setFixedWidth(LineBoxWidth(e, 8));
        KeyValue[k]->setMinimumWidth(LineBoxWidth(KeyValue[k], CommandColumnMinimum));
        grid->addWidget(KeyLabel[k], k + 1, 0);
        grid->addWidget(KeyAttr[k], k + 1, 1);
        grid->addWidget(KeyLine1[k], k + 1, 2);
        grid->addWidget(KeyLine2[k], k + 1, 3);
        grid->addWidget(KeyValue[k], k + 1, 4);
    }

    auto* side = new QVBoxLayout;
    static const char* const captions[3] = {"OK", "Cancel", "Reset Defaults"};
    for (int n = 0; n < 3; ++n) {
        FuncCmd[n] = new QPushButton(captions[n]);
        // Keeps the dialog from pressing a button for an Enter typed elsewhere. The event filter
        // handles Enter on the button that has the focus.
        FuncCmd[n]->setAutoDefault(false);
        FuncCmd[n]->installEventFilter(this);
        connect(FuncCmd[n], &QPushButton::clicked, this, [this, n] { FuncCmd_Click(n); });
        side->addWidget(FuncCmd[n]);
    }
    auto* boxRow = new QHBoxLayout;
    DspFuncBox = new QCheckBox;
    // Takes the focus by mouse only, so the box is not a stop in the Tab order.
    DspFuncBox->setFocusPolicy(Qt::ClickFocus);
    DspFuncBox->installEventFilter(this);
    boxRow->addWidget(DspFuncBox);
    boxRow->addWidget(new QLabel("Type in control characters"));
    side->addLayout(boxRow);
    side->addStretch();

    auto* top = new QHBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(side);

    // Tab order: the buttons, then each key's row from left to right.
    QWidget* prev = FuncCmd[2];
    // Each call links just two widgets, so the chain has to be built in order, with prev carrying
    // its end from one row to the next.
    setTabOrder(FuncCmd[0], FuncCmd[1]);
    setTabOrder(FuncCmd[1], FuncCmd[2]);
    for (int k = 0; k < 8; ++k)
        for (QWidget* w : {static_cast<QWidget*>(KeyAttr[k]), static_cast<QWidget*>(KeyLine1[k]),
                           static_cast<QWidget*>(KeyLine2[k]), static_cast<QWidget*>(KeyValue[k])}) {
            setTabOrder(prev, w);
            prev = w;
        }

    grid->setColumnStretch(4, 1);

    Form_Load();
    // The command strings widen to 32 characters where the screen has room.
    const QSize least = minimumSizeHint();
    QSize want = sizeHint().expandedTo(least);
    // Frame and margins cancel out in the difference, leaving the width of 16 more characters.
    want.setWidth(std::max(want.width(), least.width() + LineBoxWidth(KeyValue[0], CommandColumnWide)
                                             - LineBoxWidth(KeyValue[0], CommandColumnMinimum)));
    if (QScreen* s = QGuiApplication::primaryScreen())
        want.setWidth(std::max(least.width(), std::min(want.width(), s->availableGeometry().width())));
    resize(want);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
    FuncCmd[0]->setFocus(Qt::OtherFocusReason);
    // No edit box has been visited yet, so a click on the check box has none to return to.
    LastFocusBox = 0;
}

void FuncKeyDefn::Form_Load()
{
    cancelled_ = false;
    app_.settings.ClearDialogCancelled();
    const FunctionKeys& fk = app_.fkeys;
    for (int k = 0; k < 8; ++k) {
        const auto i = static_cast<size_t>(k);
        KeyLine1[k]->setText(QString::fromLatin1(fk.FuncKeyLabel1()[FunctionKeys::UserKeySet][i].c_str()));
        KeyLine2[k]->setText(QString::fromLatin1(fk.FuncKeyLabel2()[FunctionKeys::UserKeySet][i].c_str()));
        const int attr = fk.UserKeyAttr()[i];
        // An attribute outside 0-2 is shown as no selection.
        KeyAttr[k]->setCurrentIndex(attr >= 0 && attr <= 2 ? attr : -1);
        attrTypedOver_[i] = false;
        KeyValue[k]->setText(DisplayForm(fk.UserKeyString[i]));
    }
    DspFuncBox->setChecked(true);
    // Taken once the boxes are filled, and through the same Boxes() that WriteBack uses. An
    // untouched box therefore reads the same both times, even where the conversion to the screen
    // and back alters a value.
    opened_ = Boxes();
}

UserKeyValues FuncKeyDefn::Boxes() const
{
    UserKeyValues v;
    for (int k = 0; k < 8; ++k) {
        const auto i = static_cast<size_t>(k);
        v.Label1[i] = KeyLine1[k]->text().left(8).toLatin1().toStdString();
        v.Label2[i] = KeyLine2[k]->text().left(8).toLatin1().toStdString();
        // The combo's index need not follow text typed over it, so the flag decides and such an
        // attribute reads as -1.
        v.Attr[i] = attrTypedOver_[i] ? -1 : KeyAttr[k]->currentIndex();
        v.String[i] = StoredForm(KeyValue[k]->text());
    }
    return v;
}

void FuncKeyDefn::FuncCmd_Click(int Index)
{
    switch (Index) {
    case 0:
        cancelled_ = false;
        app_.settings.ClearDialogCancelled();
        // Must come before done(), while cancelled_ and done_ are both still false; otherwise
        // WriteBack returns at once.
        WriteBack();
        done(QDialog::Accepted);
        break;
    case 1:
        cancelled_ = true;
        app_.settings.MarkDialogCancelled();
        // Makes any later WriteBack, such as one from a close event, do nothing.
        done_ = true;
        done(QDialog::Rejected);
        break;
    case 2:
        for (int k = 0; k < 8; ++k) {
            KeyLine1[k]->setText(QString("   f%1").arg(k + 1));
            KeyLine2[k]->clear();
            // The default string is Esc and a letter counted up from p, so f1 gets Esc p and f8
            // gets Esc w. Only the boxes change here; the keys themselves wait for OK or the close
            // box.
            KeyValue[k]->setText(DisplayForm(std::string(1, '\x1b') + static_cast<char>('p' + k)));
            KeyAttr[k]->setCurrentIndex(2);
            attrTypedOver_[static_cast<size_t>(k)] = false;
        }
        break;
    default: break;
    }
}

void FuncKeyDefn::WriteBack()
{
    // Lets the edits be stored once at most, and not at all after Cancel.
    if (done_ || cancelled_) return;
    done_ = true;
    // What the user left as it opened keeps the terminal's value: the host
    // may have defined a key while the dialog was up.
    FunctionKeys& fk = app_.fkeys;
    const UserKeyValues v = TakeEdits(opened_, Boxes(), UserKeyValues::Of(fk));
    for (int k = 0; k < 8; ++k) {
        const auto i = static_cast<size_t>(k);
        fk.StoreUserKey(k, v.Label1[i], v.Label2[i], v.Attr[i], v.String[i]);
    }
}

void FuncKeyDefn::closeEvent(QCloseEvent* event)
{
    // Closing the window stores the edits as OK does.
    WriteBack();
    event->accept();
    // Ends with Accepted so that DefnFuncKeys_Click does not take the closing for a dialog that
    // failed to open and cancel it.
    QDialog::done(QDialog::Accepted);
}

// QDialog brings Esc here. Since the base method is not called, the dialog simply stays open when
// no form waits.
void FuncKeyDefn::reject()
{
    // Esc leaves the dialog only for a form that waits for it: as the close
    // box does, the edits kept.
    if (app_.shell.Session().FormWaits()) close();
}

// Returns true when the key has been dealt with and false to leave it to the line box. With the
// check box on, control keys are entered as characters; with it off, they mostly keep their
// editing effect.
bool FuncKeyDefn::KeyValue_KeyPress(int k, QKeyEvent* e)
{
    QLineEdit* box = KeyValue[k];
    const int key = e->key();
    // Keys that type nothing keep their ordinary effect; so does Delete.
    if (key == Qt::Key_Delete || e->text().isEmpty()) return false;
    int c = e->text().at(0).unicode();
    // True when Ctrl is held without Shift, Alt or Meta. The keypad flag is masked out and makes
    // no difference.
    const bool ctrlAlone = (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        == Qt::ControlModifier;
    // These keys are set by key code, so their values do not depend on the text Qt delivers.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) c = 13;
    else if (key == Qt::Key_Escape) c = 27;
    else if (key == Qt::Key_Backspace) c = 8;
    else if (key == Qt::Key_Tab) return false;  // Tab moves on in both states
    auto insert = [box](int code) { box->insert(QString(QChar(code))); };
    if (DspFuncBox->isChecked()) {
        // Enter goes in as 13 + 224 = 237, which StoredForm turns back into 13. Should Ctrl+[
        // arrive as plain 91, it becomes 91 + 160 = 251, that is Esc, and Ctrl+a as 97 becomes
        // 225, that is 1. Ctrl with a character from 32 to 63 is swallowed and enters nothing.
        if (c < 32) insert(c + DisplayOffset);
        else if (ctrlAlone && c >= 32 && c <= 63) {
        } else if (ctrlAlone && c >= 64 && c <= 95) insert(c + 160);
        else if (ctrlAlone && c >= 96 && c <= 127) insert(c + 128);
        else insert(c);
        return true;
    }
    if (c == 13) {
        // Acts as Tab: on to the next key's attribute, or to OK after f8.
        if (k < 7) KeyAttr[k + 1]->setFocus(Qt::TabFocusReason);
        else FuncCmd[0]->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Consumed here so that the key does not travel on to the dialog.
    if (c == 27) return true;  // not a closing key here
    if (c >= 32) {
        insert(c);
        return true;
    }
    // Backspace and the other control characters go on to the line box, which edits as usual.
    return false;
}

// LastFocusBox numbers the edit boxes: 1-8 for the first caption lines, 9-16 for the second, 17-24
// for the command strings, and 0 for none. The command string of f3 (k = 2) is 19, and 19 - 17
// leads back to index 2.
bool FuncKeyDefn::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    for (int k = 0; k < 8; ++k) {
        if (watched == KeyValue[k]) {
            if (t == QEvent::KeyPress) return KeyValue_KeyPress(k, static_cast<QKeyEvent*>(event));
            if (t == QEvent::FocusIn) {
                // Coming back to the same command string skips the selection, so the caret stays
                // in place after a detour to the check box.
                if (LastFocusBox != k + 17) {
                    LastFocusBox = k + 17;
                    QLineEdit* box = KeyValue[k];
                    // The zero timer selects after the current event has been handled, so a mouse
                    // click that gave the focus does not undo the selection. Naming the box as
                    // context drops the call if the box is destroyed first.
                    if (box->cursorPosition() == 0) QTimer::singleShot(0, box, [box] { box->selectAll(); });
                }
            }
            return false;
        }
        if (watched == KeyLine1[k] || watched == KeyLine2[k]) {
            if (t == QEvent::FocusIn) {
                LastFocusBox = k + (watched == KeyLine1[k] ? 1 : 9);
                auto* box = static_cast<QLineEdit*>(watched);
                QTimer::singleShot(0, box, [box] { box->selectAll(); });
            }
            return false;
        }
        if (watched == KeyAttr[k]) {
            if (t == QEvent::FocusIn) LastFocusBox = 0;
            return false;
        }
        if (watched == KeyLabel[k]) {
            // A click on the key's name leads to the first field of its row.
            if (t == QEvent::MouseButtonRelease) KeyAttr[k]->setFocus(Qt::MouseFocusReason);
            return false;
        }
    }
    for (int n = 0; n < 3; ++n) {
        if (watched != FuncCmd[n]) continue;
        // A button or attribute box with the focus clears the remembered edit box.
        if (t == QEvent::FocusIn) LastFocusBox = 0;
        if (t == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                FuncCmd_Click(n);
                return true;
            }
        }
        return false;
    }
    if (watched == DspFuncBox) {
        if (t == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                DspFuncBox->toggle();
                return true;
            }
        }
        if (t == QEvent::MouseButtonRelease) {
            // After the click has toggled the box, back to the last edit box
            // (its caret where it was).
            QTimer::singleShot(0, this, [this] {
                const int n = LastFocusBox;
                QLineEdit* box = nullptr;
                if (n >= 1 && n <= 8) box = KeyLine1[n - 1];
                else if (n >= 9 && n <= 16) box = KeyLine2[n - 9];
                else if (n >= 17 && n <= 24) box = KeyValue[n - 17];
                if (box) box->setFocus(Qt::OtherFocusReason);
            });
        }
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

void DefnFuncKeys_Click(App& app, QWidget* parent)
{
    // A pending extended-character entry is ended before the dialog takes over the keyboard.
    if (app.keyboard.ExtendCharState() > 0) app.keyboard.TurnOffExtendCharMode();
    app.settings.ClearDialogCancelled();
    bool cancelled = false;
    {
        FuncKeyDefn dialog(app, parent);
        // Esc does not cancel this dialog: one that could not open is
        // cancelled as its Cancel button cancels.
        if (ExecModal(app.platform, dialog) != QDialog::Accepted && !dialog.Cancelled()) dialog.FuncCmd_Click(1);
        // Copied out because the dialog is destroyed at the end of this block, before the keys are
        // refreshed and the terminal gets the focus.
        cancelled = dialog.Cancelled();
    }
    FunctionKeys& fk = app.fkeys;
    if (!cancelled) {
        app.settings.UpdateNewSetting("NewFuncKeyConfig", 0);
        // Selects the user key set, so that the redraw shows the new captions when the function
        // keys are visible.
        fk.SetKeyPath(FunctionKeys::UserKeySet);
        if (fk.FuncKeysVisible()) fk.SetFunctionKeys(fk.CurFuncPath());
    }
    // Done after Cancel as well as after OK.
    app.render.FocusTerminal();
}

} // namespace mv
