#pragma once

#include "audio/Playlist.h"
#include "joiner/JoinEngine.h"
#include "joiner/JoinList.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QTreeWidget;
class QTreeWidgetItem;

namespace varnelo {

struct EngineState;
class IAudioFile;
class SettingsFile;
class Skin;
class JoinListView;

// The join list window: the ordered list of files that a join
// merges, and the program's playlist. Skinned with the skin form "listwin";
// the list view `fileList` sits over the skin surface. Every item holds, in its
// columns: the file name, the duration text, the file's Length (hidden) and
// its full path (hidden). The list lives only as long as the process.
// GUI thread only.
class JoinListWindow : public QWidget, public IPlaylist, public IJoinList {
    Q_OBJECT
public:
    // Columns of an item.
    enum Column { ColName = 0, ColTime = 1, ColLength = 2, ColPath = 3 };

    JoinListWindow(EngineState& state, IAudioFile& reader, Skin& skin, QWidget* mainWindow,
                   QWidget* parent = nullptr);
    ~JoinListWindow() override;

    // Operations of the skin commands.
    void AddFiles();
    // Adds the given files as AddFiles adds the dialog's choice (files handed
    // over on the command line or dropped on a window); refused as the
    // dialog is: while a recording, playback or join runs.
    void AddPaths(const QStringList& paths);
    // Whether adding files from outside is allowed now.
    bool CanAddFiles() const;
    void RemoveSelected();
    void MoveSelectedUp();
    void MoveSelectedDown();
    // Joins every listed file into one OGG file (JoinEngine); does nothing
    // until SetJoinParts has wired the engine.
    void JoinFiles();
    void ListClicked();

    void StopJoin();

    // Wires the join engine: the settings, the writing component that the
    // recording shares, and makers of the converters and the reading
    // components for the join's decoding thread.
    void SetJoinParts(SettingsFile& settings, IAudioFile& writer,
                      SampleConverterFactory makeConverter, JoinEngine::ReaderFactory makeReader);
    // The program is closing: a running join ends with its output finished.
    void FinishJoinAtClose();

    // IPlaylist, IJoinList
    int Count() const override;
    int FirstSelectedIndex() const override;
    void SelectItem(int index) override;
    QString ItemPath(int index) const override;
    QString ItemStatus(int index) const override;
    void SetItemStatus(int index, const QString& text) override;
    void SetItemProgress(int index, int percent) override;
    void SetStatusHeader(const QString& caption) override;

    // What the tag editor and the join engine read of an item.
    QString ItemCaption(int index) const;
    int64_t ItemLength(int index) const;

    // The open dialog's answer: the chosen paths in the dialog's order, or
    // nothing when the user cancelled. The default runs the open dialog modally;
    // tests and tools put their own chooser here.
    using FileChooser = std::function<std::optional<QStringList>()>;
    void SetFileChooser(FileChooser chooser);

    // The open dialog and the join's save dialog, made at their first use: a
    // start that shows neither does not pay for them. Both start in the
    // folder the program was started in, as when they were made with the window.
    QFileDialog* OpenDialog();
    QFileDialog* SaveDialog();

    QTreeWidget* fileList = nullptr;
    int ListLastIndex = 0; // the item last clicked

signals:
    // The window's own mouse events, in client coordinates (dragging/docking).
    void WindowMouseDown(int x, int y);
    void WindowMouseMove(int x, int y);
    void WindowMouseUp(int x, int y);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ApplySkinAndDock();
    // Opens, measures and closes one file and appends its item; throws
    // AppError when the file cannot be opened or measured.
    void ReadFileIntoList(const QString& path);
    void SelectOnly(int index);
    void MoveSelected(int step);
    std::optional<QStringList> RunOpenDialog();
    std::optional<QString> RunSaveDialog(const QString& initialDir);

    EngineState& state_;
    IAudioFile& reader_;
    Skin& skin_;
    QWidget* mainWindow_;
    JoinListView* view_;
    QString startFolder_; // the working folder when the window was made
    QFileDialog* openDialog_ = nullptr;
    QFileDialog* saveDialog_ = nullptr;
    FileChooser chooser_;
    std::unique_ptr<JoinEngine> join_;
};

} // namespace varnelo
