#pragma once
// The morvex program built next to the tests (empty when it is not there).

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace mvtest {

inline QString ProgramPath()
{
    const QDir dir(QCoreApplication::applicationDirPath());
    for (const char* rel : {"../morvex", "morvex"}) {
        const QString path = dir.absoluteFilePath(rel);
        if (QFileInfo(path).isExecutable()) return QFileInfo(path).canonicalFilePath();
    }
    return {};
}

} // namespace mvtest
