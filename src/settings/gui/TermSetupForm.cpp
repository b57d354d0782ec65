/*
 * Shows the terminal preferences as a modal Qt dialog and turns its outcome into a
 * TermSetupResult. The constructor builds the controls and fills them from the settings, keeping
 * that first state in opened_; OK compares the controls with it, so only what the user changed
 * overrides the settings. The options share one array, KeyDefnOption: 0 and 1 for the keyboard's
 * Enter key, 2 to 4 for the numeric pad's, 5 to 7 for the widths 200, 132 and 80. TermSetup_Click
 * runs the dialog and applies the result once the form is gone.
 */
#include "settings/gui/TermSetupForm.h"

#include "platform/gui/ModalLoop.h"
#include "shell/App.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mv {

namespace {

// Each byte becomes one character, read as Latin-1.
QString Text(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// Changes a copy of the widget's own font, so its face and size stay as they are.
void SetRegularWeight(QWidget* w)
{
    QFont f = w->font();
    f.setBold(false);
    w->setFont(f);
}

} // namespace

TermSetupForm::TermSetupForm(App& app, QWidget* parent) : QDialog(parent), app_(app)
{
    setModal(true);
    // Must run before Form_Load, which installs the key filter on the child widgets that exist by
    // then and sets their values.
    BuildControls();
    Form_Load();
}

void TermSetupForm::BuildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setSpacing(4);

    // Top: the "Display" frame and the buttons.
    DisplaySizeFrame = new QGroupBox("Display", this);
    // The button groups, like the frames and controls, have a parent within the dialog, so Qt
    // deletes them together with it.
    auto* widthGroup = new QButtonGroup(this);
    auto* dl = new QVBoxLayout(DisplaySizeFrame);
    const char* widthCaptions[] = {"200 characters wide", "132 characters wide", "80 characters wide"};
    for (int i = 0; i < 3; ++i) {
        // The captions run from wide to narrow: i = 0 is option 5 for 200 characters, i = 2 is
        // option 7 for 80. Form_Load and Choices rely on this order.
        KeyDefnOption[std::size_t(5 + i)] = new QRadioButton(widthCaptions[i], DisplaySizeFrame);
        widthGroup->addButton(KeyDefnOption[std::size_t(5 + i)]);
        dl->addWidget(KeyDefnOption[std::size_t(5 + i)]);
    }
    OK = new QPushButton("OK", this);
    Cancel = new QPushButton("Cancel", this);
    // Neither button is the window's default: Enter does nothing.
    OK->setAutoDefault(false);
    Cancel->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(DisplaySizeFrame, 1);
    top->addLayout(buttons);
    root->addLayout(top);

    // The two Enter-key frames and the note.
    KeyDefnFrame[1] = new QGroupBox("Num Enter Key", this);
    auto* numGroup = new QButtonGroup(this);
    auto* nl = new QVBoxLayout(KeyDefnFrame[1]);
    const char* numCaptions[] = {"= Return", "= Enter", "= Tab"};
    for (int i = 0; i < 3; ++i) {
        // The offset 2 plus the numeric pad's code gives the option, so "= Tab", code 2, is option
        // 4.
        KeyDefnOption[std::size_t(2 + i)] = new QRadioButton(numCaptions[i], KeyDefnFrame[1]);
        numGroup->addButton(KeyDefnOption[std::size_t(2 + i)]);
        nl->addWidget(KeyDefnOption[std::size_t(2 + i)]);
    }
    KeyDefnFrame[0] = new QGroupBox("KB Enter Key", this);
    auto* kbGroup = new QButtonGroup(this);
    auto* kl = new QVBoxLayout(KeyDefnFrame[0]);
    const char* kbCaptions[] = {"= Return", "= Enter"};
    for (int i = 0; i < 2; ++i) {
        KeyDefnOption[std::size_t(i)] = new QRadioButton(kbCaptions[i], KeyDefnFrame[0]);
        kbGroup->addButton(KeyDefnOption[std::size_t(i)]);
        kl->addWidget(KeyDefnOption[std::size_t(i)]);
    }
    kl->addStretch();
    KeyLabel = new QLabel("Note: The F12 Function Key in Morvex always acts as an ENTER key.", this);
    KeyLabel->setWordWrap(true);
    KeyLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    SetRegularWeight(KeyLabel);
    auto* keys = new QHBoxLayout;
    keys->addWidget(KeyDefnFrame[1]);
    keys->addWidget(KeyDefnFrame[0]);
    keys->addWidget(KeyLabel, 1);
    root->addLayout(keys);

    SmartReturnFrame = new QGroupBox("Smart Enter Key Mode", this);
    SetRegularWeight(SmartReturnFrame);
    SmartReturnBox = new QCheckBox("When in Block Mode, all \"Enter\" keys = ENTER.", SmartReturnFrame);
    auto* sl = new QVBoxLayout(SmartReturnFrame);
    sl->addWidget(SmartReturnBox);
    root->addWidget(SmartReturnFrame);

    KeyDefnFrame[2] = new QGroupBox("Terminal Options", this);
    TermModeButton[0] = new QCheckBox("Caps Only Mode", KeyDefnFrame[2]);
    TermModeButton[1] = new QCheckBox("Block Cursor", KeyDefnFrame[2]);
    LanguageBox = new QComboBox(KeyDefnFrame[2]);
    HostCodeSet = new QComboBox(KeyDefnFrame[2]);
    KeybrdStyleBox = new QComboBox(KeyDefnFrame[2]);
    // The entries are added in list order, so a combo box's index is the same position that
    // TermSetupChoices holds.
    for (const std::string& n : LanguageNames()) LanguageBox->addItem(Text(n));
    for (const std::string& n : HostCodeNames()) HostCodeSet->addItem(Text(n));
    for (const std::string& n : KeyboardLayoutNames()) KeybrdStyleBox->addItem(Text(n));
    auto* ol = new QGridLayout(KeyDefnFrame[2]);
    ol->addWidget(TermModeButton[0], 0, 0);
    ol->addWidget(TermModeButton[1], 0, 1);
    // Adds one caption and list pair to grid row r; row 0 is taken by the two check boxes.
    auto row = [&](int r, const char* caption, QComboBox* list) {
        auto* label = new QLabel(caption, KeyDefnFrame[2]);
        SetRegularWeight(label);
        SetRegularWeight(list);
        ol->addWidget(label, r, 0);
        ol->addWidget(list, r, 1);
    };
    row(1, "Language Preference:", LanguageBox);
    row(2, "Host Uses:", HostCodeSet);
    row(3, "Keyboard Layout:", KeybrdStyleBox);
    root->addWidget(KeyDefnFrame[2]);

    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { Cancel_Click(); });
}

void TermSetupForm::Form_Load()
{
    // Key preview: every control's keys pass the dialog first.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    QWidget* order[] = {OK,
                        Cancel,
                        KeyDefnOption[5],
                        KeyDefnOption[6],
                        KeyDefnOption[7],
                        KeyDefnOption[2],
                        KeyDefnOption[3],
                        KeyDefnOption[4],
                        KeyDefnOption[0],
                        KeyDefnOption[1],
                        TermModeButton[0],
                        TermModeButton[1],
                        SmartReturnBox,
                        KeybrdStyleBox,
                        LanguageBox,
                        HostCodeSet};
    // setTabOrder links one pair at a time, so the chain has to be laid from front to back; the 16
    // controls make 15 links.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    // The designed size (4745 by 6450 twips), larger only when the font needs it.
    const Rendering& r = app_.render;
    // The lower bound of 1 keeps a zero twips value from dividing by zero. At 15 twips per pixel
    // the designed size comes to 316 by 430 pixels.
    const QSize designed(4745 / std::max(1, r.TwipsPerPixelX()), 6450 / std::max(1, r.TwipsPerPixelY()));
    // expandedTo takes the larger width and the larger height separately, so a big font can
    // stretch one without the other.
    setFixedSize(designed.expandedTo(sizeHint()));
    setWindowTitle("Terminal Preferences");

    const TermSetupChoices c = LoadTermSetup(app_.settings);
    // Both Enter codes index the array unchecked; LoadTermSetup has just repaired them to values
    // that have an option.
    KeyDefnOption[std::size_t(c.KeyboardEnter)]->setChecked(true);
    KeyDefnOption[std::size_t(2 + c.NumpadEnter)]->setChecked(true);
    // A width of 0 matches none of these and leaves all three options clear.
    if (c.Width == 80) KeyDefnOption[7]->setChecked(true);
    else if (c.Width == 132) KeyDefnOption[6]->setChecked(true);
    else if (c.Width == 200) KeyDefnOption[5]->setChecked(true);
    TermModeButton[1]->setChecked(c.BlockCursor);
    TermModeButton[0]->setChecked(c.CapsOnly);
    SmartReturnBox->setChecked(c.SmartReturn);
    // An index of -1 leaves a list without a selection, so a layout it does not know is not shown
    // as another one.
    KeybrdStyleBox->setCurrentIndex(c.KeyboardLayoutIndex);
    HostCodeSet->setCurrentIndex(c.HostCodeIndex);
    LanguageBox->setCurrentIndex(c.LanguageIndex);
    // A stored language that is none of the list's shows as it is stored.
    LanguageBox->setPlaceholderText(" " + Text(app_.settings.Language()));
    SetWidthEnabled(c.WidthEnabled);
    // Read back from the controls rather than copied from c, and only after all of them are set.
    // Both sides of the later comparison then come from Choices, so a value the controls cannot
    // show does not count as an edit.
    opened_ = Choices();
    OK->setFocus();
}

void TermSetupForm::SetWidthEnabled(bool enabled)
{
    // Only the enabled state changes; the selected width stays marked while the options are
    // disabled.
    for (std::size_t i : {5u, 6u, 7u}) KeyDefnOption[i]->setEnabled(enabled);
}

TermSetupChoices TermSetupForm::Choices() const
{
    TermSetupChoices c;
    // With no option selected the width is 0, which TermSetupOK does not take as a width to set.
    c.Width = KeyDefnOption[5]->isChecked() ? 200 : KeyDefnOption[6]->isChecked() ? 132
                                               : KeyDefnOption[7]->isChecked() ? 80 : 0;
    // One option can answer for all three, since SetWidthEnabled switches them together.
    c.WidthEnabled = KeyDefnOption[5]->isEnabled();
    // The reverse of Form_Load's offset: options 2, 3 and 4 give the codes 0, 1 and 2, and none
    // selected gives -1.
    c.NumpadEnter = KeyDefnOption[2]->isChecked() ? 0 : KeyDefnOption[3]->isChecked() ? 1
                                                    : KeyDefnOption[4]->isChecked() ? 2 : -1;
    c.KeyboardEnter = KeyDefnOption[0]->isChecked() ? 0 : 1;
    c.CapsOnly = TermModeButton[0]->isChecked();
    c.SmartReturn = SmartReturnBox->isChecked();
    c.BlockCursor = TermModeButton[1]->isChecked();
    c.LanguageIndex = LanguageBox->currentIndex();
    c.HostCodeIndex = HostCodeSet->currentIndex();
    c.KeyboardLayoutIndex = KeybrdStyleBox->currentIndex();
    return c;
}

void TermSetupForm::OK_Click()
{
    // The settings are read again at this moment, so a change the host made while the dialog was
    // open survives unless the user edited the same choice. The result has to be in place before
    // accept ends the modal loop.
    result_ = TermSetupOK(app_.settings, ConfirmedTermSetup(app_.settings, opened_, Choices()));
    accept();
}

void TermSetupForm::Cancel_Click()
{
    app_.settings.MarkDialogCancelled();
    // A fresh result has DialogCancelled set, which makes ApplyTermSetup return at once.
    result_ = TermSetupResult{};
    // The base class is named on purpose: a plain reject() would come back through the override
    // below to Cancel_Click and never end.
    QDialog::reject();
}

void TermSetupForm::reject()
{
    // Esc and the window's close box cancel.
    Cancel_Click();
}

// Returning true swallows the key before the watched control sees it; returning false lets it
// through.
bool TermSetupForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Esc in an open list closes only the list (the list's own
            // handling); on the dialog and its other controls it cancels.
            const auto* w = qobject_cast<QWidget*>(watched);
            // The key went to a widget in a popup window of its own, such as an open list, which
            // closes itself on Esc.
            if (w && w->window() != this && w->window()->windowType() == Qt::Popup) return false;
            // Esc can also reach another control while a list is open; then the list is closed
            // here and the dialog stays.
            for (QComboBox* list : {LanguageBox, HostCodeSet, KeybrdStyleBox})
                if (list->view() && list->view()->isVisible()) {
                    list->hidePopup();
                    return true;
                }
            Cancel_Click();
            return true;
        }
        // Typed characters are discarded (the lists are pick-only, Enter does
        // nothing); the space bar still ticks a check box or option.
        const bool space = key->key() == Qt::Key_Space && qobject_cast<QAbstractButton*>(watched);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Keys without text, such as the arrows, pass, and so do Ctrl and Alt combinations. Enter
        // carries a text and is dropped here, as is a space typed on a combo box, which is not a
        // button.
        if (!key->text().isEmpty() && !space && !tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TermSetup_Click(App& app, QWidget* parent, const std::function<void(TermSetupForm&)>& configure)
{
    // An extended-character entry still in progress is ended before the dialog takes over the
    // keyboard.
    if (app.keyboard.ExtendCharState() > 0) app.keyboard.TurnOffExtendCharMode();
    TermSetupResult result;
    {
        TermSetupForm form(app, parent);
        form.SetWidthEnabled(!app.formsInline.InTerminalFormsMode());
        // Runs before the dialog is shown but after the constructor filled opened_, so controls
        // changed here count as the user's edits when OK is pressed. An empty function is skipped.
        if (configure) configure(form);
        ExecModal(app.platform, form);
        // Taken while the form still exists; the block ends its life before the terminal is
        // rebuilt.
        result = form.Result();
    }
    ApplyTermSetup(app.settings, result);
    // The keyboard focus goes back to the terminal after a cancelled dialog too.
    app.render.FocusTerminal();
}

} // namespace mv
