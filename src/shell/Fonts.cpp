#include "shell/Fonts.h"

#include "shell/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdlib>
#include <map>
#include <vector>

namespace mv {

const std::array<const char*, 10> TerminalFontFiles = {
    "morvex1_.fon", "morvex2_.fon", "morvex3_.fon", "morvex4_.fon",
    "mvline1_.fon", "mvline2_.fon", "mvline3_.fon", "mvline4_.fon",
    "mvtep___.ttf", "mvtel___.fon",
};

namespace {

// The font database is one per process; so is the record of what we added
// to it: path -> the database's ids, newest last.
std::map<std::string, std::vector<int>>& Registered()
{
    static std::map<std::string, std::vector<int>> registered;
    return registered;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

bool IsRegularFile(const QString& path)
{
    QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool Readable(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly);
}

// Copies src to dst through a temporary name in dst's folder, so that a
// half-written file never stands under the final name. Fails when dst exists.
// The copy is not forced to the disk (that costs more than the rest of the
// start-up's file work): a copy that a crash left empty counts as missing at
// the next start (InstallProgramFonts).
bool CopyFileAtomically(const QString& src, const QString& dst)
{
    if (!IsRegularFile(src)) return false;
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) return false;
    const QString tmp = dst + QStringLiteral(".part");
    QFile::remove(tmp);
    {
        QFile out(tmp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        const bool written = out.write(bytes) == bytes.size();
        out.close();
        if (!written || out.error() != QFileDevice::NoError) {
            QFile::remove(tmp);
            return false;
        }
    }
    QFile::setPermissions(tmp, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                   | QFile::ReadOther);
    if (QFileInfo::exists(dst) || !QFile::rename(tmp, dst)) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

} // namespace

std::string TerminalFontPath(const std::string& programFolder, int index)
{
    return programFolder + "/fonts/" + TerminalFontFiles.at(static_cast<size_t>(index));
}

int RegisterTerminalFonts(const std::string& programFolder)
{
    for (int i = 0; i < static_cast<int>(TerminalFontFiles.size()); ++i) {
        const std::string path = TerminalFontPath(programFolder, i);
        int id = -1;
        // The font database lives in the GUI application; a missing file is
        // tested here so that no warning is printed for it.
        if (qGuiApp && IsRegularFile(Q(path)))
            id = QFontDatabase::addApplicationFont(Q(path));
        if (id < 0) return i;
        if (QFontDatabase::applicationFontFamilies(id).isEmpty()) {
            QFontDatabase::removeApplicationFont(id);
            return i;
        }
        Registered()[path].push_back(id);
    }
    return -1;
}

bool RegisterTerminalFontsAtStartUp(Shell& shell)
{
    const int failed = RegisterTerminalFonts(shell.Files().ProgramFolder());
    if (failed < 0) return true;
    shell.Errors().NoteMissingFontFile(TerminalFontPath(shell.Files().ProgramFolder(), failed));
    shell.Errors().ReportError("Morvex_Load", 5998, "");
    return false;
}

void ReleaseFonts(const std::string& programFolder)
{
    auto& registered = Registered();
    for (int i = 0; i < static_cast<int>(TerminalFontFiles.size()); ++i) {
        auto it = registered.find(TerminalFontPath(programFolder, i));
        if (it == registered.end()) continue;
        if (qGuiApp) QFontDatabase::removeApplicationFont(it->second.back());
        it->second.pop_back();
        if (it->second.empty()) registered.erase(it);
    }
}

bool TerminalFontRegistered(const std::string& path)
{
    return Registered().count(path) != 0;
}

std::string UserFontFolder()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::string(data) + "/fonts";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/fonts";
}

void RegMVFonts(const std::string& programFolder, const std::string& userFontFolder)
{
    const QString target = Q(userFontFolder.empty() ? UserFontFolder() : userFontFolder);
    const QDir source(Q(programFolder + "/mvfonts"));
    if (!source.exists()) return;
    // Regular files only (hidden and system ones included); a folder, a pipe
    // or a device is never opened.
    const QFileInfoList entries =
        source.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    bool folderMade = false;
    for (const QFileInfo& entry : entries) {
        if (!entry.isFile()) continue;
        const QString dst = target + QLatin1Char('/') + entry.fileName();
        if (Readable(dst)) continue;
        if (!folderMade) {
            QDir().mkpath(target);
            folderMade = true;
        }
        CopyFileAtomically(entry.filePath(), dst);
    }
}

int InstallProgramFonts(const std::string& programFolder)
{
    std::vector<QString> sources;
    if (const char* dir = std::getenv("MORVEX_FONT_SOURCE_DIR"); dir && *dir)
        sources.push_back(QString::fromLocal8Bit(dir));
#ifdef MORVEX_BUILD_DIR
    sources.push_back(QStringLiteral(MORVEX_BUILD_DIR "/fonts"));
#endif
#ifdef MORVEX_INSTALL_DATADIR
    sources.push_back(QStringLiteral(MORVEX_INSTALL_DATADIR "/fonts"));
#endif
    const QString fontsFolder = Q(programFolder + "/fonts");
    QDir().mkpath(fontsFolder);
    int missing = 0;
    for (const char* name : TerminalFontFiles) {
        const QString dst = fontsFolder + QLatin1Char('/') + QLatin1String(name);
        if (IsRegularFile(dst)) {
            // An empty file is no font: a copy cut short by a crash.
            if (QFileInfo(dst).size() > 0) continue;
            QFile::remove(dst);
        }
        bool copied = false;
        for (const QString& dir : sources) {
            const QString src = dir + QLatin1Char('/') + QLatin1String(name);
            if (IsRegularFile(src) && CopyFileAtomically(src, dst)) {
                copied = true;
                break;
            }
        }
        if (!copied) ++missing;
    }
    return missing;
}

} // namespace mv
