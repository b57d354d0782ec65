/*
 * Shows the print dialog, runs the job from its OK handler and turns itself into a status display
 * meanwhile. The constructor fills the boxes from the current settings and keeps a snapshot of
 * them. OK compares the boxes with that snapshot and with the settings of the moment, and passes
 * the result to Output. The call returns when the job is over, and only then does the dialog
 * accept. While it exists, the static showing_ lets the output side find it and update the page
 * number.
 */
#include "output/gui/PrintScreen.h"

#include "platform/DialogEdits.h"
#include "platform/gui/TextFit.h"
#include "platform/gui/TwipsPlacer.h"
#include "shell/App.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace mv {

PrintScreen* PrintScreen::showing_ = nullptr;

namespace {

// Keeps a box's text to its limits on every change.
void LimitBox(QComboBox* box, int lo, int hi)
{
    // Setting corrected text fires the same signal again. The nested call ends there as long as
    // LimitBoxText leaves its own result unchanged, which is why the text is compared before it is
    // set.
    QObject::connect(box, &QComboBox::editTextChanged, box, [box, lo, hi](const QString& text) {
        const std::string limited = Output::LimitBoxText(text.toStdString(), lo, hi);
        if (limited != text.toStdString())
            box->setEditText(QString::fromStdString(limited));
    });
}

} // namespace

// Formats the live settings with the same limits as the boxes, so the strings can be compared
// directly with what Boxes() returns.
PrintChoices PrintChoices::Of(App& app)
{
    PrintChoices c;
    c.Copies = Output::LimitBoxText(std::to_string(app.output.PrintCopies()), 1, 99);
    c.FontSize = Output::LimitBoxText(std::to_string(app.settings.PrintFontHeight()), 1, 24);
    c.Header = app.output.PrintHeaderFlag();
    return c;
}

PrintScreen::PrintScreen(App& app, QWidget* parent) : QDialog(parent), app_(app)
{
    const int tx = std::max(1, app.render.TwipsPerPixelX());
    const int ty = std::max(1, app.render.TwipsPerPixelY());
    const TwipsPlacer at(tx, ty);

    setWindowTitle(QStringLiteral("Print"));
    // The controls are placed in twips for the small dialog font.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    // At 15 twips per pixel this gives 234 by 177 - 21 = 156 pixels, the size of the status panel,
    // which is 3515 by 2340 twips.
    setFixedSize(3515 / tx, 2655 / ty - 315 / ty);

    auto* frame = at.Add<QGroupBox>({120, 120, 1695, 1575}, QStringLiteral("Print Range"), this);
    PrintAll = at.Add<QRadioButton>({240, 360, 1215, 255}, QStringLiteral("All"), frame);
    PrintDisplay = at.Add<QRadioButton>({240, 720, 1215, 255}, QStringLiteral("Display"), frame);
    PrintSelection = at.Add<QRadioButton>({240, 1080, 1215, 255}, QStringLiteral("Selection"), frame);

    PrintOK = at.Add<QPushButton>({2055, 215, 1290, 375}, QStringLiteral("OK"), this);
    Setup = at.Add<QPushButton>({2055, 635, 1290, 375}, QStringLiteral("Setup"), this);
    PrintCancel = at.Add<QPushButton>({2055, 1055, 1290, 375}, QStringLiteral("Cancel"), this);
    PrintHeader = at.Add<QCheckBox>({2055, 1475, 255, 255}, this);
    at.Add<QLabel>({2355, 1505, 1100, 255}, QStringLiteral("Print Headers"), this);

    PFontSize = at.Add<QComboBox>({1080, 1840, 735, 315}, this);
    PFontSize->setEditable(true);
    auto* fontLabel = at.Add<QLabel>({225, 1795, 765, 465}, QStringLiteral("Printer Font Size"), this);
    fontLabel->setWordWrap(true);
    NumberOfCopies = at.Add<QComboBox>({2610, 1840, 735, 315}, this);
    NumberOfCopies->setEditable(true);
    at.Add<QLabel>({1910, 1900, 615, 255}, QStringLiteral("Copies"), this);

    // The panel lies over the whole dialog and stays hidden until OK. It fills its own background,
    // as otherwise the controls beneath would show through.
    StatusPanel = at.Add<QFrame>({0, 0, 3515, 2340}, this);
    StatusPanel->setFrameShape(QFrame::Panel);
    StatusPanel->setAutoFillBackground(true);
    StatusLabel = at.Add<QLabel>({1100, 805, 1500, 315}, QStringLiteral("Printing page:"), StatusPanel);
    StatusPageLabel = at.Add<QLabel>({2200, 805, 735, 315}, QStringLiteral("1"), StatusPanel);
    StatusCancel = at.Add<QPushButton>({1145, 1170, 1215, 375}, QStringLiteral("Cancel"), StatusPanel);
    StatusPanel->hide();
    // Must follow the creation of all controls, because it searches the dialog's children, and
    // come before the centring, because it may enlarge the dialog.
    FitToFont(tx);

    ChainTabOrder({PrintOK, Setup, PrintCancel, NumberOfCopies, PFontSize, PrintAll, PrintDisplay, PrintSelection,
                   StatusCancel});

    // Centred over the main window.
    CentreOver(this, parent);

    Output& out = app_.output;
    for (int i = 1; i <= 5; ++i)
        NumberOfCopies->addItem(QString::number(i));
    // Connected before the text is set, so the starting value is held to the limits as well as
    // what the user types.
    LimitBox(NumberOfCopies, 1, 99);
    NumberOfCopies->setEditText(QStringLiteral("1"));
    NumberOfCopies->setEditText(QString::number(out.PrintCopies()));
    for (int i = 7; i <= 12; ++i)
        PFontSize->addItem(QString::number(i));
    LimitBox(PFontSize, 1, 24);
    PFontSize->setEditText(QString::number(app_.settings.PrintFontHeight()));

    PrintAll->setChecked(true);
    PrintSelection->setEnabled(app_.edit.SelectActive());
    // The radio buttons share one parent and exclude each other, so checking Selection takes the
    // mark from All.
    if (app_.edit.SelectActive())
        PrintSelection->setChecked(true);
    PrintHeader->setChecked(out.PrintHeaderFlag());
    PrintOK->setDefault(true);

    connect(PrintOK, &QPushButton::clicked, this, [this] { PrintOK_Click(); });
    connect(PrintCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Setup, &QPushButton::clicked, this, [this] { app_.output.Windows().ShowPrinterSetup(); });
    // Only sets the cancel flag and does not close the dialog, which goes when the job has
    // returned to PrintOK_Click.
    connect(StatusCancel, &QPushButton::clicked, this, [this] { app_.settings.MarkDialogCancelled(); });
    // The snapshot comes after every box has its starting value; taken earlier, it would make
    // those values look like the user's edits.
    opened_ = Boxes();
    showing_ = this;
}

void PrintScreen::FitToFont(int tx)
{
    // The designed places hold where the font fits them. A caption that needs
    // more room grows its control; the page number moves right of the status
    // text, the print-header caption and the dialog widen as they need.
    for (QLabel* l : findChildren<QLabel*>()) GrowToText(l);
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (b != PrintHeader) GrowToText(b);
    const int space = QFontMetrics(StatusPageLabel->font()).horizontalAdvance(' ');
    // With a label at x 73, text 80 wide and a space of 3, the number goes to 156 and not to the
    // designed 2200 / 15 = 146.
    const int pageLeft = std::max(2200 / tx, StatusLabel->x() + TextFitWidth(StatusLabel) + space);
    StatusPageLabel->move(pageLeft, StatusPageLabel->y());
    const int margin = 120 / tx;
    int right = width(), bottom = height();
    for (QWidget* w : findChildren<QWidget*>()) {
        // Only children of the dialog and of the panel count, since the panel starts at 0,0 and
        // shares the dialog's coordinates. Controls inside the group box are placed relative to
        // it. The panel itself spans the dialog and would add a margin for nothing.
        if (w == StatusPanel || (w->parentWidget() != this && w->parentWidget() != StatusPanel)) continue;
        // Qt's right() is x + width - 1, hence the + 1. A control at x 157 and 73 wide has right()
        // 229; with a margin of 8 it needs 238, so a dialog 234 wide grows.
        right = std::max(right, w->geometry().right() + 1 + margin);
        bottom = std::max(bottom, w->geometry().bottom() + 1 + margin);
    }
    if (right > width() || bottom > height()) {
        setFixedSize(right, bottom);
        // The panel grows with the dialog, so that it still covers all the controls during a job.
        StatusPanel->resize(std::max(StatusPanel->width(), right), std::max(StatusPanel->height(), bottom));
    }
}

PrintScreen::~PrintScreen()
{
    // A dialog opened later may have taken the pointer over, and it must keep it.
    if (showing_ == this) showing_ = nullptr;
}

void PrintScreen::ShowPage(int page) { StatusPageLabel->setText(QString::number(page)); }

PrintChoices PrintScreen::Boxes() const
{
    PrintChoices c;
    c.Copies = NumberOfCopies->currentText().toStdString();
    c.FontSize = PFontSize->currentText().toStdString();
    c.Header = PrintHeader->isChecked();
    return c;
}

void PrintScreen::PrintOK_Click()
{
    // The range codes passed to Output are 3 for the selection, 2 for the display and 1 for all.
    const int range = PrintSelection->isChecked() ? 3 : PrintDisplay->isChecked() ? 2 : 1;
    setWindowTitle(QStringLiteral("Print Status"));
    // Raised above the controls, the panel keeps the mouse from OK while the job runs, and the
    // focus moves to its Cancel.
    StatusPanel->show();
    StatusPanel->raise();
    StatusCancel->setFocus();
    // The dialog stays alive while the job runs: Esc or the close box only
    // hide it, and it goes when the job has returned.
    const PrintChoices c = TakeEdits(opened_, Boxes(), PrintChoices::Of(app_));
    app_.output.PrintOK_Click(c.Copies, c.FontSize, range, c.Header);
    accept();
}

} // namespace mv
