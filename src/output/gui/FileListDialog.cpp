#include "output/gui/FileListDialog.h"

#include "platform/gui/ModalLoop.h"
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
QStringList Filters(const std::string& pattern)
{
    if (pattern.empty() || pattern == "*.*") return {QStringLiteral("*")};
    return {Q(pattern)};
}
} // namespace

FileListDialog::FileListDialog(App& app, QWidget* parent) : QDialog(parent), app_(app), model_(app.output.fileList())
{
    const int tx = std::max(1, app.render.TwipsPerPixelX());
    const int ty = std::max(1, app.render.TwipsPerPixelY());
    auto place = [tx, ty](QWidget* w, int l, int t, int wd, int h) { w->setGeometry(l / tx, t / ty, wd / tx, h / ty); };

    setWindowTitle(Q(model_.Caption));
    // The controls are placed in twips for the small dialog font.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    setFixedSize(6960 / tx, 2970 / ty);

    auto* nameFrame = new QGroupBox(QStringLiteral("File Name"), this);
    place(nameFrame, 120, 60, 2655, 2835);
    CurrentFile = new QComboBox(nameFrame);
    CurrentFile->setEditable(true);
    place(CurrentFile, 120, 240, 2415, 300);
    CurrentFileList = new QListView(nameFrame);
    place(CurrentFileList, 120, 600, 2415, 1395);
    auto* extLabel = new QLabel(QStringLiteral("List files of type:"), nameFrame);
    place(extLabel, 120, 2145, 1350, 255);
    CurrentFileExtension = new QComboBox(nameFrame);
    place(CurrentFileExtension, 120, 2400, 2415, 315);

    auto* dirFrame = new QGroupBox(QStringLiteral("Directories"), this);
    place(dirFrame, 2880, 60, 2655, 2835);
    TopDirectory = new QLabel(dirFrame);
    place(TopDirectory, 120, 240, 2415, 255);
    CurrentFileDir = new QListView(dirFrame);
    place(CurrentFileDir, 120, 500, 2415, 1525);
    auto* driveLabel = new QLabel(QStringLiteral("Drives:"), dirFrame);
    place(driveLabel, 120, 2145, 1350, 255);
    CurrentFileDrive = new QComboBox(dirFrame);
    place(CurrentFileDrive, 120, 2400, 2415, 315);

    FileListOK = new QPushButton(QStringLiteral("OK"), this);
    place(FileListOK, 5640, 130, 1215, 375);
    FileListCancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(FileListCancel, 5640, 600, 1215, 375);

    setTabOrder(CurrentFile, CurrentFileList);
    setTabOrder(CurrentFileList, CurrentFileExtension);
    setTabOrder(CurrentFileExtension, CurrentFileDir);
    setTabOrder(CurrentFileDir, CurrentFileDrive);
    setTabOrder(CurrentFileDrive, FileListOK);
    setTabOrder(FileListOK, FileListCancel);

    if (parent) {
        const QRect p = parent->frameGeometry();
        move(p.left() + (p.width() - width()) / 2, p.top() + (p.height() - height()) / 2);
    }

    // The file list: files of the folder matching the pattern.
    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files | QDir::Hidden);
    files_->setNameFilterDisables(false);
    CurrentFileList->setModel(files_);
    // The folder list: the folder's sub-folders and its parent.
    dirs_ = new QFileSystemModel(this);
    dirs_->setFilter(QDir::AllDirs | QDir::NoDot);
    CurrentFileDir->setModel(dirs_);

    for (const std::string& entry : model_.TypeEntries)
        CurrentFileExtension->addItem(Q(entry));
    CurrentFileExtension->setCurrentIndex(model_.TypeIndex);
    for (const std::string& drive : FileList::Drives())
        CurrentFileDrive->addItem(Q(drive));
    CurrentFileDrive->setCurrentText(Q(FileList::DriveOf(model_.CurrentFolder())));
    ShowFolder();
    CurrentFile->setEditText(QString());
    model_.Name.clear();

    connect(CurrentFile, &QComboBox::editTextChanged, this, [this](const QString& t) { model_.Name = S(t); });
    connect(CurrentFileList, &QListView::clicked, this, [this](const QModelIndex& index) {
        CurrentFile->setEditText(files_->fileName(index));
    });
    connect(CurrentFileExtension, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (syncing_) return;
        model_.ChooseType(index);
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
    CurrentFile->lineEdit()->installEventFilter(this);
    CurrentFileList->installEventFilter(this);
}

void FileListDialog::ShowFolder()
{
    const QString folder = Q(model_.CurrentFolder());
    TopDirectory->setText(folder);
    files_->setNameFilters(Filters(model_.Pattern));
    CurrentFileList->setRootIndex(files_->setRootPath(folder));
    CurrentFileDir->setRootIndex(dirs_->setRootPath(folder));
}

void FileListDialog::ChangeFolder(const QString& folder)
{
    if (!model_.ChangeFolder(S(QDir::cleanPath(folder))))
        return;
    ShowFolder();
    CurrentFile->setEditText(Q(model_.Name));
}

void FileListDialog::DriveChanged(int index)
{
    if (syncing_ || index < 0) return;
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
    app_.settings.ClearDialogCancelled();
    model_.Name = S(CurrentFile->currentText());
    if (!model_.OK()) {
        CurrentFile->setFocus();
        return;
    }
    accept();
}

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
