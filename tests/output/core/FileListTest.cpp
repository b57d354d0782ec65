// The program's own file dialog: preparation, folder and type changes, OK,
// Cancel, the drive list, and the window over the model.
#include "output/gui/FileListDialog.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;
using mv::FileList;

namespace {

// Runs the dialog's model, FileList, against real files in the test's home folder, then the
// FileListDialog window over the model that Output holds. InitFileList comes first and sets the
// caption, folder, type entries and filter; later type and folder changes work on that state, and
// OK joins folder and name into FileListPath. The window test reads its outcome from the same
// model and from the DialogCancelled setting.
class FileListTest : public ::testing::Test {
protected:
    mvtest::TestApp t;
    std::string dir;
    void SetUp() override
    {
        dir = t.home() + "/files";
        fs::create_directories(dir + "/sub");
        // The names are not in order here, so the sorted lists expected below cannot simply repeat
        // this sequence. "noext" has no dot, which tells a true all-files filter from one that
        // wants an extension.
        for (const char* name : {"b.txt", "a.txt", "set.mvd", "noext", "c.log"})
            mvtest::WriteFileBytes(dir + "/" + name, "x");
    }
};

TEST_F(FileListTest, PreparationAndTypeEntries)
{
    FileList f;
    const std::string cwd = fs::current_path();
    EXPECT_EQ(f.InitFileList(dir, 1, "Save Record File As"), 0);
    // Preparing again with the same arguments must rebuild the type entries, not append to them:
    // there are still two.
    EXPECT_EQ(f.InitFileList(dir, 1, "Save Record File As"), 0);
    EXPECT_EQ(f.TypeEntries, (std::vector<std::string>{"All Files[*.*]", "Text Files[*.txt]"}));
    EXPECT_EQ(f.Files(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(f.Folders(), std::vector<std::string>{"sub"});
    EXPECT_EQ(f.Caption, "Save Record File As");
    EXPECT_EQ(fs::current_path(), cwd);  // the dialog keeps its own folder

    EXPECT_EQ(f.InitFileList(dir, 0, "Open File"), 0);
    // The second argument decides the pattern of entry 1, which is also the filter in force after
    // preparation; entry 0 stays the all-files choice.
    EXPECT_EQ(f.TypeEntries[1], "Define Files[*.mvd]");
    EXPECT_EQ(f.Files(), std::vector<std::string>{"set.mvd"});
    f.ChooseType(0);  // every file, dotted or not
    EXPECT_EQ(f.Files(), (std::vector<std::string>{"a.txt", "b.txt", "c.log", "noext", "set.mvd"}));

    // A folder that does not exist: path not found, after the caption.
    EXPECT_EQ(f.InitFileList(dir + "/none", 1, "Save As"), 76);
    EXPECT_EQ(f.Caption, "Save As");
    // The failed call has already replaced the caption, but the folder is still the last one that
    // could be opened.
    EXPECT_EQ(f.Folder, dir);
}

TEST_F(FileListTest, FolderChangeAndOK)
{
    FileList f;
    f.InitFileList(dir + "/sub", 1, "x");
    EXPECT_TRUE(f.ChangeFolder(dir + "/sub/.."));
    // The path is stored resolved, without the "sub/.." it was given as.
    EXPECT_EQ(f.Folder, dir);
    EXPECT_EQ(f.Name, "a.txt");  // the first matching file
    f.Name.clear();
    EXPECT_FALSE(f.OK());  // an empty name keeps the dialog open
    f.Name = "out.txt";
    ASSERT_TRUE(f.OK());
    EXPECT_EQ(f.FileListPath, dir + "/out.txt");
    EXPECT_FALSE(f.ChangeFolder(dir + "/missing"));
    EXPECT_EQ(f.Folder, dir);

    // A slash is added only where the folder does not end in one, so "/" and "x.txt" give
    // "/x.txt", not "//x.txt".
    struct Case {
        std::string folder, name, path;
    } joins[] = {{"/", "x.txt", "/x.txt"}, {"/tmp", "x.txt", "/tmp/x.txt"}, {"/tmp/", "y", "/tmp/y"}};
    for (const Case& c : joins)
        EXPECT_EQ(FileList::JoinPath(c.folder, c.name), c.path);
}

TEST_F(FileListTest, DrivesAreTheMountedVolumes)
{
    const auto drives = FileList::Drives();
    ASSERT_FALSE(drives.empty());
    // DriveOf must spell a volume exactly as Drives lists it, or the folder's drive could not be
    // found in the list.
    EXPECT_NE(std::find(drives.begin(), drives.end(), FileList::DriveOf(dir)), drives.end());
    FileList f;
    f.InitFileList(dir, 1, "x");
    EXPECT_TRUE(f.ChangeDrive(f.Drive));
    EXPECT_EQ(f.Folder, dir);  // the drive of the folder keeps the folder
    EXPECT_FALSE(f.ChangeDrive(t.home() + "/no/such/volume"));
}

TEST_F(FileListTest, WindowOKCancelAndEmptyName)
{
    mv::Output& out = t->output;
    // The model is prepared before the window is built, because the window takes its title and
    // selected type from it.
    out.fileList().InitFileList(dir, 1, "Save Record File As");
    mv::FileListDialog dialog(*t);
    EXPECT_EQ(dialog.windowTitle(), "Save Record File As");
    EXPECT_EQ(dialog.CurrentFileExtension->currentText(), "Text Files[*.txt]");

    dialog.show();
    dialog.CurrentFile->setEditText("");
    dialog.FileListOK->click();
    EXPECT_TRUE(dialog.isVisible());  // stays open
    // An OK refused for an empty name must not count as a cancel.
    EXPECT_FALSE(t->settings.DialogCancelled());

    dialog.CurrentFile->setEditText("typed name.txt");
    dialog.FileListOK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(out.fileList().FileListPath, dir + "/typed name.txt");

    mv::FileListDialog again(*t);
    again.show();
    // The key goes to the combo box's inner line edit, so this also shows that Escape reaches the
    // dialog while a name is being typed.
    QTest::keyClick(again.CurrentFile->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
    EXPECT_TRUE(t->settings.DialogCancelled());
}

} // namespace
