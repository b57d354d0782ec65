/*
 * Models a file chooser over one folder, one name pattern and one name. The folder's files and
 * sub-folders are read from disk at each call, so the lists follow whatever folder and pattern are
 * set at that moment. Changing folder also refills the name, and changing drive works through the
 * folder change. Accepting joins folder and name into the chosen path.
 */
#include "output/FileList.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace mv {

namespace {
QString Q(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }
std::string S(const QString& s) { return s.toLocal8Bit().toStdString(); }

QStringList Filters(const std::string& pattern)
{
    // "*.*" means every file, dotted or not.
    if (pattern.empty() || pattern == "*.*")
        return {QStringLiteral("*")};
    return {Q(pattern)};
}
} // namespace

std::string FileList::EntryPattern(const std::string& entry)
{
    // The search for "]" starts at "[", so an earlier "]" is ignored. In "Define Files[*.mvd]" the
    // brackets are at 12 and 18, which gives 5 characters from 13: "*.mvd". Without both brackets
    // the result is empty, which Filters treats as every file.
    const auto open = entry.find('[');
    const auto close = entry.find(']', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos)
        return std::string();
    return entry.substr(open + 1, close - open - 1);
}

std::string FileList::JoinPath(const std::string& folder, const std::string& name)
{
    // Keeps the root folder "/" from giving "//name".
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string FileList::CurrentFolder() const
{
    return Folder.empty() ? S(QDir::currentPath()) : Folder;
}

int FileList::InitFileList(const std::string& PathDescription, int Extension, const std::string& CaptionString)
{
    Caption = CaptionString;
    const QFileInfo info(Q(PathDescription));
    if (PathDescription.empty() || !info.isDir())
        return 76;  // path not found
    Folder = S(QDir::cleanPath(info.absoluteFilePath()));
    // Keeps only the first entry, so repeated calls replace the second one instead of adding more,
    // and TypeIndex 1 stays right.
    TypeEntries.resize(1);
    TypeEntries.push_back(Extension != 0 ? "Text Files[*.txt]" : "Define Files[*.mvd]");
    TypeIndex = 1;
    Pattern = Extension != 0 ? "*.txt" : "*.mvd";
    Drive = DriveOf(Folder);
    return 0;
}

std::vector<std::string> FileList::Files() const
{
    std::vector<std::string> out;
    QDir dir(Q(CurrentFolder()));
    for (const QString& name : dir.entryList(Filters(Pattern), QDir::Files | QDir::Hidden, QDir::Name))
        out.push_back(S(name));
    return out;
}

std::vector<std::string> FileList::Folders() const
{
    std::vector<std::string> out;
    QDir dir(Q(CurrentFolder()));
    // Without QDir::Hidden, hidden folders are left out, while Files does list hidden files.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        out.push_back(S(name));
    return out;
}

bool FileList::ChangeFolder(const std::string& folder)
{
    const QFileInfo info(Q(folder));
    if (!info.isDir() || !info.isReadable())
        return false;
    Folder = S(QDir::cleanPath(info.absoluteFilePath()));
    const auto files = Files();
    // With no matching file the name becomes empty, and OK then refuses.
    Name = files.empty() ? std::string() : files.front();
    return true;
}

// Leaves Name as it is; an index out of range changes nothing.
void FileList::ChooseType(int index)
{
    if (index < 0 || index >= static_cast<int>(TypeEntries.size()))
        return;
    TypeIndex = index;
    Pattern = EntryPattern(TypeEntries[static_cast<size_t>(index)]);
}

bool FileList::ChangeDrive(const std::string& root)
{
    const QStorageInfo volume(Q(root));
    if (!volume.isValid() || !volume.isReady())
        return false;
    // The folder list goes to the drive's root (its current folder), unless
    // the dialog's folder already lies on it.
    std::string folder = Folder;
    if (folder.empty() || DriveOf(folder) != S(volume.rootPath()))
        folder = S(volume.rootPath());
    // Drive is set only after the folder change succeeds, so a refusal leaves folder, name and
    // drive as they were.
    if (!ChangeFolder(folder))
        return false;
    Drive = S(volume.rootPath());
    return true;
}

bool FileList::OK()
{
    if (Name.empty())
        return false;
    FileListPath = JoinPath(CurrentFolder(), Name);
    return true;
}

std::vector<std::string> FileList::Drives()
{
    std::vector<std::string> out;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady())
            out.push_back(S(v.rootPath()));
    // std::unique drops only neighbouring duplicates, so the sort must come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string FileList::DriveOf(const std::string& path)
{
    const QStorageInfo v(Q(path));
    return v.isValid() ? S(v.rootPath()) : std::string("/");
}

} // namespace mv
