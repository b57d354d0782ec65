#pragma once
// The program's own file dialog over app.output's fileList: name box, file
// list with its type filter, folder list and drive list, OK and Cancel.
// Closing sets the shared cancel flag; OK leaves the chosen path in
// fileList.FileListPath.

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QPushButton;

namespace mv {

class App;
class FileList;

class FileListDialog : public QDialog {
    Q_OBJECT
public:
    explicit FileListDialog(App& app, QWidget* parent = nullptr);

    QComboBox* CurrentFile = nullptr;
    QListView* CurrentFileList = nullptr;
    QComboBox* CurrentFileExtension = nullptr;
    QLabel* TopDirectory = nullptr;
    QListView* CurrentFileDir = nullptr;
    QComboBox* CurrentFileDrive = nullptr;
    QPushButton* FileListOK = nullptr;
    QPushButton* FileListCancel = nullptr;

    void FileListOK_Click();
    void FileListCancel_Click();
    // The folder list moved to a folder.
    void ChangeFolder(const QString& folder);
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowFolder();
    void DriveChanged(int index);
    App& app_;
    FileList& model_;
    QFileSystemModel* files_ = nullptr;
    QFileSystemModel* dirs_ = nullptr;
    bool syncing_ = false;
};

} // namespace mv
