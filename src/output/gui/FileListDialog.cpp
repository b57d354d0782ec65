/*
 * Runs a modal file chooser whose state lives in the shared FileList model, while the widgets only
 * show it. The constructor fills the boxes from the model first and connects the signals
 * afterwards, so the filling does not change the model. From then on a folder, drive or type
 * choice goes to the model first, and the lists are redrawn from what the model then holds. OK
 * lets the model judge the name and closes only if it agrees; every other way out goes through
 * reject(), which sets the shared cancel flag.
 */
#include "output/gui/FileListDialog.h"

#include "platform/gui/ModalLoop.h"
#include "platform/gui/TwipsPlacer.h"
#include "shell/App.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>

namespace mv {

namespace {
QString Q(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }
std::string S(const QString& s) { return s.toLocal8Bit().toStdString(); }
// Turns the model's pattern into Qt name filters. Qt takes "*.*" literally and would hide a name
// without a dot, such as README, so that pattern and an empty one both become "*".
QStringList Filters(const std::string& pattern)
{
    if (pattern.empty() || pattern == "*.*") return {QStringLiteral("*")};
    return {Q(pattern)};
}
} // namespace

FileListDialog::FileListDialog(App& app, QWidget* parent) : QDialog(parent), app_(app), model_(app.output.fileList())
{
    // At least 1, because both values are divisors below.
    const int tx = std::max(1, app.render.TwipsPerPixelX());
    const int ty = std::max(1, app.render.TwipsPerPixelY());
    const TwipsPlacer at(tx, ty);

    setWindowTitle(Q(model_.Caption));
    // The controls are placed in twips for the small dialog font.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    // Twips become pixels by integer division: at 15 twips per pixel the dialog is 6960 / 15 = 464
    // by 2970 / 15 = 198.
    setFixedSize(6960 / tx, 2970 / ty);

    auto* nameFrame = at.Add<QGroupBox>({120, 60, 2655, 2835}, QStringLiteral("File Name"), this);
    CurrentFile = at.Add<QComboBox>({120, 240, 2415, 300}, nameFrame);
    CurrentFile->setEditable(true);
    CurrentFileList = at.Add<QListView>({120, 600, 2415, 1395}, nameFrame);
    at.Add<QLabel>({120, 2145, 1350, 255}, QStringLiteral("List files of type:"), nameFrame);
    CurrentFileExtension = at.Add<QComboBox>({120, 2400, 2415, 315}, nameFrame);

    auto* dirFrame = at.Add<QGroupBox>({2880, 60, 2655, 2835}, QStringLiteral("Directories"), this);
    TopDirectory = at.Add<QLabel>({120, 240, 2415, 255}, dirFrame);
    CurrentFileDir = at.Add<QListView>({120, 500, 2415, 1525}, dirFrame);
    at.Add<QLabel>({120, 2145, 1350, 255}, QStringLiteral("Drives:"), dirFrame);
    CurrentFileDrive = at.Add<QComboBox>({120, 2400, 2415, 315}, dirFrame);

    FileListOK = at.Add<QPushButton>({5640, 130, 1215, 375}, QStringLiteral("OK"), this);
    FileListCancel = at.Add<QPushButton>({5640, 600, 1215, 375}, QStringLiteral("Cancel"), this);

    ChainTabOrder({CurrentFile, CurrentFileList, CurrentFileExtension, CurrentFileDir, CurrentFileDrive, FileListOK,
                   FileListCancel});

    CentreOver(this, parent);

    // The file list: files of the folder matching the pattern.
    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files | QDir::Hidden);
    // Files that do not match the pattern are hidden; by default Qt would show them greyed out.
    files_->setNameFilterDisables(false);
    CurrentFileList->setModel(files_);
    // The folder list: the folder's sub-folders and its parent.
    dirs_ = new QFileSystemModel(this);
    // NoDot drops only ".", so ".." stays in the list as the way up to the parent.
    dirs_->setFilter(QDir::AllDirs | QDir::NoDot);
    CurrentFileDir->setModel(dirs_);

    for (const std::string& entry : model_.TypeEntries)
        CurrentFileExtension->addItem(Q(entry));
    CurrentFileExtension->setCurrentIndex(model_.TypeIndex);
    for (const std::string& drive : FileList::Drives())
        CurrentFileDrive->addItem(Q(drive));
    // The drive box must show the model's drive before its signal is connected, or this would
    // count as a drive change by the user.
    CurrentFileDrive->setCurrentText(Q(FileList::DriveOf(model_.CurrentFolder())));
    ShowFolder();
    CurrentFile->setEditText(QString());
    // Nothing is connected yet, so emptying the box does not reach the model; a name left from an
    // earlier use is cleared here by hand.
    model_.Name.clear();

    connect(CurrentFile, &QComboBox::editTextChanged, this, [this](const QString& t) { model_.Name = S(t); });
    connect(CurrentFileList, &QListView::clicked, this, [this](const QModelIndex& index) {
        CurrentFile->setEditText(files_->fileName(index));
    });
    connect(CurrentFileExtension, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (syncing_) return;
        model_.ChooseType(index);
        // The pattern is read after ChooseType, which has just been given the new index. Emptying
        // the box next also empties model_.Name through editTextChanged.
        files_->setNameFilters(Filters(model_.Pattern));
        CurrentFile->setEditText(QString());
    });
    connect(CurrentFileDir, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        ChangeFolder(dirs_->filePath(index));
    });
    connect(CurrentFileDrive, &QComboBox::currentIndexChanged, this, [this](int index) { DriveChanged(index); });
    connect(FileListOK, &QPushButton::clicked, this, [this] { FileListOK_Click(); });
    connect(FileListCancel, &QPushButton::clicked, this, [this] { FileListCancel_Click(); });
    CurrentFile->installEventFilter(this);
    // An editable combo box types into an inner line edit, which receives the key presses itself,
    // so it needs the filter as well as the box.
    CurrentFile->lineEdit()->installEventFilter(this);
    CurrentFileList->installEventFilter(this);
}

void FileListDialog::ShowFolder()
{
    const QString folder = Q(model_.CurrentFolder());
    TopDirectory->setText(folder);
    files_->setNameFilters(Filters(model_.Pattern));
    // setRootPath makes the model load the folder and returns its index; the view needs that index
    // to show the folder and not the top of the file system.
    CurrentFileList->setRootIndex(files_->setRootPath(folder));
    CurrentFileDir->setRootIndex(dirs_->setRootPath(folder));
}

void FileListDialog::ChangeFolder(const QString& folder)
{
    // The path of the ".." entry still ends in "..", and cleanPath folds it: C:/work/sub/..
    // becomes C:/work. If the model refuses the folder, the lists and the name stay as they were.
    if (!model_.ChangeFolder(S(QDir::cleanPath(folder))))
        return;
    ShowFolder();
    CurrentFile->setEditText(Q(model_.Name));
}

// Tries the chosen drive until the model accepts it or the user gives up. An index of -1 means
// that no drive is selected, and there is nothing to try.
void FileListDialog::DriveChanged(int index)
{
    if (syncing_ || index < 0) return;
    // Taken before the first attempt, so the way back does not depend on what a failed ChangeDrive
    // leaves in the model.
    const std::string remembered = model_.CurrentFolder();
    for (;;) {
        const std::string drive = S(CurrentFileDrive->itemText(index));
        if (model_.ChangeDrive(drive)) {
            ShowFolder();
            CurrentFile->setEditText(Q(model_.Name));
            return;
        }
        const auto answer = AskModal(
            app_.platform, QMessageBox::Warning, this, QStringLiteral("File List"),
            QStringLiteral("Cannot read drive ") + Q(drive) + QStringLiteral(".\r\n\r\n") +
                QStringLiteral("Please verify the drive door is closed, the disk is formatted and free of errors."),
            QMessageBox::Retry | QMessageBox::Cancel);
        if (answer != QMessageBox::Retry) {
            // Back to the drive of the folder the dialog had.
            syncing_ = true;
            CurrentFileDrive->setCurrentText(Q(FileList::DriveOf(remembered)));
            syncing_ = false;
            return;
        }
    }
}

void FileListDialog::FileListOK_Click()
{
    // The flag may still be set from a dialog cancelled earlier, so it is cleared before the model
    // handles OK.
    app_.settings.ClearDialogCancelled();
    model_.Name = S(CurrentFile->currentText());
    // A refused name keeps the dialog open, with the cursor back in the name box.
    if (!model_.OK()) {
        CurrentFile->setFocus();
        return;
    }
    accept();
}

// Goes through reject(), so the button sets the cancel flag just as Esc does.
void FileListDialog::FileListCancel_Click()
{
    reject();
}

void FileListDialog::reject()
{
    // Cancel, Esc and the close box.
    app_.settings.MarkDialogCancelled();
    QDialog::reject();
}

void FileListDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CurrentFile->setFocus();
}

// Catches Enter in the name box, its line edit and the file list. Returning true swallows the key,
// so it never reaches the dialog's default-button handling; a second Enter then presses the
// focused OK.
bool FileListDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter moves to OK; the dialog does not close.
            FileListOK->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace mv
