#pragma once

#include <QDialog>

class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace varnelo {

class SettingsFile;
class SettingsDialog;

// The output directory dialog "Output Directory": a tree of the file
// system's folders, "New Folder", and "Ok" recording the chosen folder as
// [output] "path" and in the settings dialog's output directory box. An
// ordinary window laid over the settings dialog. GUI thread only.
class OutputFolderDialog : public QDialog {
    Q_OBJECT
public:
    OutputFolderDialog(SettingsFile& settings, SettingsDialog& settingsDialog,
                       QWidget* parent = nullptr);

    // The folder to create for "New Folder" inside `folder`: a "/" is added
    // unless the path already ends with one, then "New Folder".
    static QString newFolderPath(const QString& folder);
    // The file-system path of the selected folder; empty when none is selected.
    QString selectedPath() const;

    QTreeView* folderTree;
    QFileSystemModel* folderModel;
    QPushButton* newFolderButton;
    QPushButton* okButton;
    QPushButton* cancelButton;

public slots:
    void ok();
    void cancel();
    void createNewFolder();

protected:
    void showEvent(QShowEvent* event) override;

private:
    SettingsFile& settings_;
    SettingsDialog& settingsDialog_;
};

} // namespace varnelo
