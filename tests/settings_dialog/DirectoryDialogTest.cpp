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

class DirectoryDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        rig.settingsDialog.move(140, 90);
        rig.settingsDialog.show();
        rig.folderDialog.show();
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
    }
    // Selects a folder in the tree the way a click does.
    QModelIndex Select(const QString& path) {
        const QModelIndex index = rig.folderDialog.folderModel->index(path);
        EXPECT_TRUE(index.isValid()) << path.toStdString();
        rig.folderDialog.folderTree->setCurrentIndex(index);
        return index;
    }
    QStringList Entries() const {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    DialogRig rig;
    QTemporaryDir folder;
};

TEST(NewFolderPath, AddsASlashOnlyWhenThePathHasNone) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"/srv/rec", "/srv/rec/New Folder"},
        {"/srv/rec/", "/srv/rec/New Folder"},
        {"/", "/New Folder"},
        {"/srv/My Music", "/srv/My Music/New Folder"},
    };
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ(OutputFolderDialog::NewFolderPath(folder), expected) << folder.toStdString();
}

TEST_F(DirectoryDialogTest, WindowHasItsCaptionSizeAndLiesOverTheSettingsDialog) {
    EXPECT_EQ(rig.folderDialog.windowTitle(), "Output Directory");
    EXPECT_EQ(rig.folderDialog.size(), QSize(247, 269));
    EXPECT_EQ(rig.folderDialog.pos(), rig.settingsDialog.pos());
    EXPECT_EQ(rig.folderDialog.folderTree->geometry(), QRect(4, 4, 237, 229));
    EXPECT_EQ(rig.folderDialog.newFolderButton->text(), "New Folder");
    EXPECT_EQ(rig.folderDialog.okButton->text(), "Ok");
    EXPECT_EQ(rig.folderDialog.cancelButton->text(), "Cancel");
    // Folders only: a file beside a folder is not in the tree.
    QDir(folder.path()).mkdir("sub");
    QFile file(folder.filePath("song.ogg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFileSystemModel* model = rig.folderDialog.folderModel;
    const QModelIndex parent = Select(folder.path());
    rig.folderDialog.folderTree->expand(parent);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    while (model->rowCount(parent) == 0) {
        ASSERT_TRUE(loaded.wait(5000));
    }
    EXPECT_TRUE(model->index(folder.filePath("sub")).isValid());
    EXPECT_EQ(model->rowCount(parent), 1);
}

TEST_F(DirectoryDialogTest, NewFolderTwiceCreatesOneFolderAndReportsNothing) {
    QFileSystemModel* model = rig.folderDialog.folderModel;
    const QModelIndex parent = Select(folder.path());
    rig.folderDialog.folderTree->expand(parent);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    while (!loaded.contains(QVariantList{folder.path()})) // the empty folder was read
        ASSERT_TRUE(loaded.wait(5000));

    QTest::mouseClick(rig.folderDialog.newFolderButton, Qt::LeftButton);
    EXPECT_EQ(Entries(), QStringList{"New Folder"});
    EXPECT_TRUE(QFileInfo(folder.filePath("New Folder")).isDir());
    // The tree shows it under the selected folder at once, whose selection stays.
    ASSERT_EQ(model->rowCount(parent), 1);
    EXPECT_EQ(model->index(0, 0, parent).data().toString(), "New Folder");
    EXPECT_EQ(rig.folderDialog.SelectedPath(), folder.path());

    QTest::mouseClick(rig.folderDialog.newFolderButton, Qt::LeftButton);
    EXPECT_EQ(Entries(), QStringList{"New Folder"}); // no numbered name tried
    EXPECT_EQ(rig.folderDialog.SelectedPath(), folder.path());
    EXPECT_TRUE(rig.boxes.texts.isEmpty());
}

// The tree has no expand buttons at the top level and does not follow
// changes on disk by itself.
TEST_F(DirectoryDialogTest, TreeHasNoTopLevelButtonsAndDoesNotRefreshItself) {
    EXPECT_FALSE(rig.folderDialog.folderTree->rootIsDecorated());
    QFileSystemModel* model = rig.folderDialog.folderModel;
    const QModelIndex parent = Select(folder.path());
    rig.folderDialog.folderTree->expand(parent);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    while (!loaded.contains(QVariantList{folder.path()}))
        ASSERT_TRUE(loaded.wait(5000));
    ASSERT_EQ(model->rowCount(parent), 0);
    QSignalSpy inserted(model, &QFileSystemModel::rowsInserted);
    ASSERT_TRUE(QDir(folder.path()).mkdir("Made Elsewhere"));
    // A watching tree shows it within a few milliseconds.
    EXPECT_FALSE(inserted.wait(1500));
    EXPECT_EQ(model->rowCount(parent), 0);
}

TEST_F(DirectoryDialogTest, NewFolderInAFolderWhosePathEndsWithASlash) {
    // A root folder's path ends with its separator; none is added.
    const QString root = folder.path() + "/";
    const QString made = OutputFolderDialog::NewFolderPath(root);
    EXPECT_EQ(made, folder.path() + "/New Folder");
    EXPECT_TRUE(QDir().mkdir(made));
    EXPECT_EQ(Entries(), QStringList{"New Folder"});
}

TEST_F(DirectoryDialogTest, NewFolderWithNothingSelectedDoesNothing) {
    rig.folderDialog.folderTree->clearSelection();
    ASSERT_EQ(rig.folderDialog.SelectedPath(), "");
    QTest::mouseClick(rig.folderDialog.newFolderButton, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists("New Folder"));
    EXPECT_FALSE(QFileInfo::exists("/New Folder"));
}

TEST_F(DirectoryDialogTest, OkRecordsTheFolderAsPathAndInTheDirectoryBox) {
    Select(folder.path());
    QTest::mouseClick(rig.folderDialog.okButton, Qt::LeftButton);
    EXPECT_EQ(rig.settings.ReadString("output", "path", "<absent>"), folder.path());
    EXPECT_EQ(rig.settingsDialog.outputFolderEdit->text(), folder.path());
    EXPECT_EQ(rig.settings.ReadString("output", "dir", "<absent>"), "<absent>");
    EXPECT_FALSE(rig.folderDialog.isVisible());
    EXPECT_TRUE(rig.settingsDialog.isVisible()); // nothing else is closed
}

TEST_F(DirectoryDialogTest, OkWithNothingSelectedRecordsAnEmptyPath) {
    rig.folderDialog.folderTree->clearSelection();
    rig.settingsDialog.outputFolderEdit->setText("/srv/before");
    QTest::mouseClick(rig.folderDialog.okButton, Qt::LeftButton);
    EXPECT_EQ(rig.settings.ReadString("output", "path", "<absent>"), "");
    EXPECT_EQ(rig.settingsDialog.outputFolderEdit->text(), "");
}

TEST_F(DirectoryDialogTest, CancelChangesNothing) {
    Select(folder.path());
    rig.settingsDialog.outputFolderEdit->setText("/srv/before");
    QTest::mouseClick(rig.folderDialog.cancelButton, Qt::LeftButton);
    EXPECT_FALSE(rig.folderDialog.isVisible());
    EXPECT_EQ(rig.settingsDialog.outputFolderEdit->text(), "/srv/before");
    EXPECT_FALSE(rig.SettingsFileExists());
    // Reopened, the tree keeps its selection.
    rig.folderDialog.show();
    EXPECT_EQ(rig.folderDialog.SelectedPath(), folder.path());
}

} // namespace
} // namespace varnelo::testing
