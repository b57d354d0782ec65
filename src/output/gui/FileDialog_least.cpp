#include "output/gui/FileDialog_least.h"

#include "shell/App.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace mv {

void InstallRecordFileDialogs(App& app)
{
    app.output.chooseRecordFile = [] {
        // The name is taken as typed: no extension is added, and the
        // replace question is the program's own.
        const QString name = QFileDialog::getSaveFileName(
            QApplication::activeWindow(), QStringLiteral("Save Record File As"), QDir::currentPath(),
            QStringLiteral("Text Files (*.txt);;All Files (*)"), nullptr, QFileDialog::DontConfirmOverwrite);
        return std::string(name.toLocal8Bit().constData());
    };
    app.output.confirmReplace = [](const std::string&) {
        return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("Save Record File"),
                                     QStringLiteral("File exists. Replace current file?"),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
}

} // namespace mv
