#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace varnelo {

class BackgroundFileWork;
class IAudioInfo;
class SettingsFile;

// What the tag editor reads of the join list's first selected item.
struct TagEditorItem {
    QString caption; // the file name shown
    QString path;    // the file's full path
};
// The first selected item of the join list, or nothing when none is selected.
using SelectedItemSource = std::function<std::optional<TagEditorItem>()>;

// The tag editor window "ID3 info". Each show chooses its mode:
// with a selected join list item it edits that file's tags and shows its
// stream information (file mode); otherwise it edits the stored tags of
// settings section "info" that every finished recording receives (stored
// mode). GUI thread only.
class TagEditor : public QDialog {
    Q_OBJECT
public:
    TagEditor(IAudioInfo& audioInfo, SettingsFile& settings, QWidget* parent = nullptr);
    ~TagEditor() override;

    // The join list is created after the editor; without one every show is
    // in stored mode.
    void setJoinList(SelectedItemSource selectedItem);

    // Tags
    QLineEdit* infoFileName = nullptr;
    QLineEdit* infoTitle = nullptr;
    QLineEdit* infoArtist = nullptr;
    QLineEdit* infoAlbum = nullptr;
    QComboBox* infoGenre = nullptr;
    QLineEdit* infoYear = nullptr;
    QLineEdit* infoTrack = nullptr;
    QLineEdit* infoComment = nullptr;
    // Stream information (read-only, in a disabled group)
    QGroupBox* streamGroup = nullptr;
    QLineEdit* infoFrequency = nullptr;
    QLineEdit* infoBitrate = nullptr;
    QLineEdit* infoDuration = nullptr;
    QLineEdit* infoChannels = nullptr;
    QLineEdit* infoSamples = nullptr;
    QLineEdit* infoSize = nullptr;
    QLineEdit* infoBitsPerSample = nullptr;
    QLineEdit* infoFormatTag = nullptr;
    // Buttons
    QPushButton* okButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // True while the editor shows the stored tags; set by every show.
    bool editingStoredTags = false;

    // "OK": stores or writes the tags and closes; on invalid input or a
    // failed write it says why and stays open with everything typed. The
    // file is written on a thread of its own (a copy of a large file, or a
    // slow drive): meanwhile the window stays live, only "Cancel" (or the
    // close box) can be used, and it stops the write, leaving the file as
    // it was.
    void ok();
    // True while "OK" writes the shown file.
    bool writing() const { return write_ != nullptr; }
    // "Clear": empty texts, year and track "0", genre and stream fields
    // from the tag component; nothing is stored or written.
    void clear();
    // "Cancel" (and the close box): closes; nothing is stored or written.
    void cancel();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillGenreList();
    // Chooses the mode and fills the fields; throws AppError when the
    // selected file cannot be read.
    void loadForShow();
    void showStoredTags();
    void showStreamFields();
    void selectGenre(int index);
    // Stored mode "OK"; false when a text is too long to be stored.
    bool storeTags();
    // File mode "OK": starts the write, unless the year or track is refused.
    void startWritingShownFile();
    void writeEnded(const QString& error);
    // While the shown file is written, nothing but "Cancel" takes input.
    void showWriting(bool writing);

    IAudioInfo& audioInfo_;
    SettingsFile& settings_;
    SelectedItemSource selectedItem_;
    // The file the editor shows in file mode: "OK" writes this file, even
    // when the list's selection changed while the editor was open.
    QString shownPath_;
    std::shared_ptr<BackgroundFileWork> write_; // the write "OK" started
};

} // namespace varnelo
