#include "settings/OutputFolderDialog.h"

#include "platform/core/ErrorReport.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "ui/DialogStyle.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace varnelo {

OutputFolderDialog::OutputFolderDialog(SettingsFile& settings, SettingsDialog& settingsDialog,
                                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      settings_(settings), settingsDialog_(settingsDialog) {
    setObjectName(QStringLiteral("folderDialog"));
    setWindowTitle(QStringLiteral("Output Directory"));
    setFixedSize(247, 269);
    applyDialogStyle(*this);

    // Folders only, from the file system's root down, read when opened and
    // not refreshed when folders change on disk.
    folderModel = new QFileSystemModel(this);
    folderModel->setOption(QFileSystemModel::DontWatchForChanges);
    folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folderModel->setRootPath(QStringLiteral("/"));

    folderTree = new QTreeView(this);
    folderTree->setObjectName(QStringLiteral("folderTree"));
    folderTree->setGeometry(4, 4, 237, 229);
    folderTree->setModel(folderModel);
    folderTree->setRootIndex(folderModel->index(QStringLiteral("/")));
    folderTree->setHeaderHidden(true);
    for (int column = 1; column < folderModel->columnCount(); ++column)
        folderTree->hideColumn(column);
    // No expand buttons at the top level; a double click opens a folder there.
    folderTree->setRootIsDecorated(false);
    folderTree->setSelectionMode(QAbstractItemView::SingleSelection);
    folderTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    folderTree->header()->setStretchLastSection(true);

    // Start with the home folder opened and in view.
    const QModelIndex home = folderModel->index(QDir::homePath());
    for (QModelIndex i = home; i.isValid(); i = i.parent())
        folderTree->expand(i);
    folderTree->scrollTo(home);

    newFolderButton = new QPushButton(QStringLiteral("New Folder"), this);
    newFolderButton->setGeometry(4, 239, 77, 26);
    okButton = new QPushButton(QStringLiteral("Ok"), this);
    okButton->setGeometry(85, 239, 77, 26);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setGeometry(166, 239, 77, 26);

    connectGuarded(newFolderButton, &QPushButton::clicked, this,
                   &OutputFolderDialog::createNewFolder);
    connectGuarded(okButton, &QPushButton::clicked, this, &OutputFolderDialog::ok);
    connectGuarded(cancelButton, &QPushButton::clicked, this, &OutputFolderDialog::cancel);
}

QString OutputFolderDialog::newFolderPath(const QString& folder) {
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QStringLiteral("New Folder");
}

QString OutputFolderDialog::selectedPath() const {
    const QModelIndexList selected = folderTree->selectionModel()->selectedRows();
    return selected.isEmpty() ? QString() : folderModel->filePath(selected.first());
}

void OutputFolderDialog::showEvent(QShowEvent* event) {
    // Each show: over the settings dialog, at its top-left corner.
    move(settingsDialog_.pos());
    QDialog::showEvent(event);
}

void OutputFolderDialog::ok() {
    const QString path = selectedPath();
    settings_.write(setting_keys::kOutputPath, path);
    settingsDialog_.outputFolderEdit->setText(path);
    close();
}

void OutputFolderDialog::cancel() {
    close();
}

void OutputFolderDialog::createNewFolder() {
    const QString folder = selectedPath();
    if (folder.isEmpty())
        return;
    // One directory, no numbered retries; a failure is not reported. Looked
    // up in the tree, which does not watch the disk, the new folder is read
    // in and shown under the selected one, whose selection stays.
    const QString made = newFolderPath(folder);
    if (QDir().mkdir(made))
        folderModel->index(made);
}

} // namespace varnelo
