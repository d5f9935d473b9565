// The output directory dialog: "New Folder", "Ok" and "Cancel" on real folders.
#include "tests/settings_dialog/DialogRig.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace varnelo::testing {
namespace {

// Fixture giving each test a fresh rig plus a second temporary folder, folder_, that the tree
// browses and where folders get made. Because folder_ starts empty and holds nothing else,
// entries() shows exactly what a click created on disk.
class DirectoryDialogTest : public ::testing::Test {
protected:
    // The settings dialog is moved and shown before the folder dialog, so the folder dialog's
    // position can be compared with a window whose place is known. An invalid temporary folder
    // stops the test before anything is shown.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        rig_.settingsDialog.move(140, 90);
        rig_.settingsDialog.show();
        rig_.folderDialog.show();
    }
    // Hides every top-level widget, including windows the dialogs laid over themselves, so none
    // stays on screen while the fixture's members are destroyed.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
    }
    // Selects a folder in the tree the way a click does.
    QModelIndex select(const QString& path) {
        // The index comes from the dialog's own model by path. An unknown path is reported with
        // the path but does not stop the test. The index is returned so callers can expand it and
        // count the rows under it.
        const QModelIndex index = rig_.folderDialog.folderModel->index(path);
        EXPECT_TRUE(index.isValid()) << path.toStdString();
        rig_.folderDialog.folderTree->setCurrentIndex(index);
        return index;
    }
    // Hidden entries are listed too, and "." and ".." are left out, so any stray file or folder
    // would show in the comparison.
    QStringList entries() const {
        return QDir(folder_.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Members are destroyed in reverse order, so folder_ is removed from disk before the rig and
    // its folder model go away.
    DialogRig rig_;
    QTemporaryDir folder_;
};

// Each case traced: "/srv/rec" gets "/" plus the name; "/srv/rec/" and "/" already end with a
// slash, so the name is appended directly, giving "/srv/rec/New Folder" and "/New Folder". A space
// in the folder's own name is kept as is.
TEST(NewFolderPath, AddsASlashOnlyWhenThePathHasNone) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"/srv/rec", "/srv/rec/New Folder"},
        {"/srv/rec/", "/srv/rec/New Folder"},
        {"/", "/New Folder"},
        {"/srv/My Music", "/srv/My Music/New Folder"},
    };
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ(OutputFolderDialog::newFolderPath(folder), expected) << folder.toStdString();
}

TEST_F(DirectoryDialogTest, WindowHasItsCaptionSizeAndLiesOverTheSettingsDialog) {
    EXPECT_EQ(rig_.folderDialog.windowTitle(), "Output Directory");
    EXPECT_EQ(rig_.folderDialog.size(), QSize(247, 269));
    // Equal to the settings dialog's position, which SetUp placed at (140, 90).
    EXPECT_EQ(rig_.folderDialog.pos(), rig_.settingsDialog.pos());
    EXPECT_EQ(rig_.folderDialog.folderTree->geometry(), QRect(4, 4, 237, 229));
    EXPECT_EQ(rig_.folderDialog.newFolderButton->text(), "New Folder");
    EXPECT_EQ(rig_.folderDialog.okButton->text(), "Ok");
    EXPECT_EQ(rig_.folderDialog.cancelButton->text(), "Cancel");
    // Folders only: a file beside a folder is not in the tree.
    QDir(folder_.path()).mkdir("sub");
    QFile file(folder_.filePath("song.ogg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFileSystemModel* model = rig_.folderDialog.folderModel;
    const QModelIndex parent = select(folder_.path());
    rig_.folderDialog.folderTree->expand(parent);
    // The model reads folders on a worker thread and announces each with directoryLoaded. Each
    // wait may take up to 5 s, and a timeout fails the test.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    // Because "sub" exists, the row count turns non-zero once the folder has been read. Looping
    // covers a signal that was emitted for a different folder.
    while (model->rowCount(parent) == 0) {
        ASSERT_TRUE(loaded.wait(5000));
    }
    EXPECT_TRUE(model->index(folder_.filePath("sub")).isValid());
    // Exactly one row, the folder "sub". The file song.ogg is filtered out.
    EXPECT_EQ(model->rowCount(parent), 1);
}

TEST_F(DirectoryDialogTest, NewFolderTwiceCreatesOneFolderAndReportsNothing) {
    QFileSystemModel* model = rig_.folderDialog.folderModel;
    const QModelIndex parent = select(folder_.path());
    rig_.folderDialog.folderTree->expand(parent);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    // An empty folder leaves the row count at 0, so the loop waits instead for the signal that
    // carries folder_'s path. QSignalSpy records each emission's arguments as a QVariantList.
    while (!loaded.contains(QVariantList{folder_.path()})) // the empty folder was read
        ASSERT_TRUE(loaded.wait(5000));

    // The folder is checked right after the click, with no wait, so the creation happens inside
    // the click's handling.
    QTest::mouseClick(rig_.folderDialog.newFolderButton, Qt::LeftButton);
    EXPECT_EQ(entries(), QStringList{"New Folder"});
    EXPECT_TRUE(QFileInfo(folder_.filePath("New Folder")).isDir());
    // The tree shows it under the selected folder at once, whose selection stays.
    ASSERT_EQ(model->rowCount(parent), 1);
    EXPECT_EQ(model->index(0, 0, parent).data().toString(), "New Folder");
    EXPECT_EQ(rig_.folderDialog.selectedPath(), folder_.path());

    // Now that "New Folder" exists, a second click leaves the disk unchanged, shows no message
    // box, and keeps the selection.
    QTest::mouseClick(rig_.folderDialog.newFolderButton, Qt::LeftButton);
    EXPECT_EQ(entries(), QStringList{"New Folder"}); // no numbered name tried
    EXPECT_EQ(rig_.folderDialog.selectedPath(), folder_.path());
    EXPECT_TRUE(rig_.boxes.texts.isEmpty());
}

// The tree has no expand buttons at the top level and does not follow
// changes on disk by itself.
TEST_F(DirectoryDialogTest, TreeHasNoTopLevelButtonsAndDoesNotRefreshItself) {
    EXPECT_FALSE(rig_.folderDialog.folderTree->rootIsDecorated());
    QFileSystemModel* model = rig_.folderDialog.folderModel;
    const QModelIndex parent = select(folder_.path());
    rig_.folderDialog.folderTree->expand(parent);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    while (!loaded.contains(QVariantList{folder_.path()}))
        ASSERT_TRUE(loaded.wait(5000));
    ASSERT_EQ(model->rowCount(parent), 0);
    // The folder is made behind the dialog's back, with a spy on row insertions set up first.
    QSignalSpy inserted(model, &QFileSystemModel::rowsInserted);
    ASSERT_TRUE(QDir(folder_.path()).mkdir("Made Elsewhere"));
    // A watching tree shows it within a few milliseconds.
    EXPECT_FALSE(inserted.wait(1500));
    EXPECT_EQ(model->rowCount(parent), 0);
}

// folder_ plus a trailing "/" stands in for a root path. newFolderPath only computes the path, so
// the test makes the folder itself.
TEST_F(DirectoryDialogTest, NewFolderInAFolderWhosePathEndsWithASlash) {
    // A root folder's path ends with its separator; none is added.
    const QString root = folder_.path() + "/";
    const QString made = OutputFolderDialog::newFolderPath(root);
    EXPECT_EQ(made, folder_.path() + "/New Folder");
    EXPECT_TRUE(QDir().mkdir(made));
    EXPECT_EQ(entries(), QStringList{"New Folder"});
}

// With the selection cleared, selectedPath() is empty. The two checks cover where a path built
// from an empty string could land: a relative name in the working directory, or the name under the
// root.
TEST_F(DirectoryDialogTest, NewFolderWithNothingSelectedDoesNothing) {
    rig_.folderDialog.folderTree->clearSelection();
    ASSERT_EQ(rig_.folderDialog.selectedPath(), "");
    QTest::mouseClick(rig_.folderDialog.newFolderButton, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists("New Folder"));
    EXPECT_FALSE(QFileInfo::exists("/New Folder"));
}

// OK stores the choice under [output] "path" and in the settings dialog's folder box. It does not
// write "dir", which the settings dialog's own OK writes from that box.
TEST_F(DirectoryDialogTest, OkRecordsTheFolderAsPathAndInTheDirectoryBox) {
    select(folder_.path());
    QTest::mouseClick(rig_.folderDialog.okButton, Qt::LeftButton);
    EXPECT_EQ(rig_.settings.readString("output", "path", "<absent>"), folder_.path());
    EXPECT_EQ(rig_.settingsDialog.outputFolderEdit->text(), folder_.path());
    EXPECT_EQ(rig_.settings.readString("output", "dir", "<absent>"), "<absent>");
    EXPECT_FALSE(rig_.folderDialog.isVisible());
    // Only the folder dialog hides. The settings dialog stays open for its own OK.
    EXPECT_TRUE(rig_.settingsDialog.isVisible()); // nothing else is closed
}

// An empty selection is stored as an empty path and clears the box, replacing "/srv/before".
TEST_F(DirectoryDialogTest, OkWithNothingSelectedRecordsAnEmptyPath) {
    rig_.folderDialog.folderTree->clearSelection();
    rig_.settingsDialog.outputFolderEdit->setText("/srv/before");
    QTest::mouseClick(rig_.folderDialog.okButton, Qt::LeftButton);
    EXPECT_EQ(rig_.settings.readString("output", "path", "<absent>"), "");
    EXPECT_EQ(rig_.settingsDialog.outputFolderEdit->text(), "");
}

// Cancel leaves the box as it was and writes nothing. Since nothing in this rig wrote before, the
// settings file does not exist at all.
TEST_F(DirectoryDialogTest, CancelChangesNothing) {
    select(folder_.path());
    rig_.settingsDialog.outputFolderEdit->setText("/srv/before");
    QTest::mouseClick(rig_.folderDialog.cancelButton, Qt::LeftButton);
    EXPECT_FALSE(rig_.folderDialog.isVisible());
    EXPECT_EQ(rig_.settingsDialog.outputFolderEdit->text(), "/srv/before");
    EXPECT_FALSE(rig_.settingsFileExists());
    // Reopened, the tree keeps its selection.
    rig_.folderDialog.show();
    EXPECT_EQ(rig_.folderDialog.selectedPath(), folder_.path());
}

} // namespace
} // namespace varnelo::testing
