#pragma once
// The program's own file dialog as a model: caption, the dialog's own
// current folder, the type filter, the name box and the chosen path. The
// window (output/gui/FileListDialog) shows it; tests drive it directly.
//
// The dialog keeps its folder between uses and never changes the process's
// working directory.

#include <string>
#include <vector>

namespace mv {

class FileList {
public:
    std::string Caption = "Save File As";
    std::string Folder;   // the folder of the folder list and the file list
    std::string Drive;    // the volume (mount point) of the drive list
    // The two type entries; the pattern is the text between "[" and "]".
    std::vector<std::string> TypeEntries = {"All Files[*.*]", "Define Files[*.mvd]"};
    int TypeIndex = 1;
    std::string Pattern = "*.mvd";
    std::string Name;           // the name box
    std::string FileListPath;   // the chosen file, written by OK

    // Prepares the dialog. Steps in order; the first that fails ends it:
    // caption; the folder (must exist: else 76, path not found); the type
    // entry (Extension 0 "Define Files[*.mvd]", else "Text Files[*.txt]");
    // the drive. Returns 0 or the error number.
    int InitFileList(const std::string& PathDescription, int Extension, const std::string& CaptionString);

    // The folder to start from: the dialog's own, else the process's working directory.
    std::string CurrentFolder() const;

    // Files of the folder matching the pattern, and its sub-folders, sorted.
    std::vector<std::string> Files() const;
    std::vector<std::string> Folders() const;

    // The folder list changed: the name box takes the first matching file.
    bool ChangeFolder(const std::string& folder);
    // A type entry was chosen.
    void ChooseType(int index);
    // The drive list changed; false when the drive cannot be read.
    bool ChangeDrive(const std::string& root);

    // OK: false (the dialog stays open) while the name box is empty.
    bool OK();

    // The mounted volumes that can be read (drive list entries).
    static std::vector<std::string> Drives();
    // The volume that holds a path.
    static std::string DriveOf(const std::string& path);
    // Folder and name with one separator between them.
    static std::string JoinPath(const std::string& folder, const std::string& name);
    // The pattern of a type entry (the text between "[" and "]").
    static std::string EntryPattern(const std::string& entry);
};

} // namespace mv
