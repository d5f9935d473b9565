#pragma once

#include "audio/Playlist.h"
#include "joiner/FileMeasurer.h"
#include "joiner/JoinEngine.h"
#include "joiner/JoinListModel.h"
#include "joiner/JoinListView.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace varnelo {

class IAudioReader;
class IAudioWriter;
class SettingsFile;
class Skin;

// The join list window: the ordered list of files that a join
// merges, and the program's playlist. Skinned with the skin form "listwin";
// the list view `fileList` sits over the skin surface and shows the list
// (JoinListModel): for each file its name and duration text, with its length
// and full path. The list lives only as long as the process.
//
// Added files are measured on worker threads (FileMeasurer), each with a
// reading component of its own made by `makeListReader`, and listed in the
// order given as the workers' results come in, every kListIntervalMs or
// longer, a slice of at most kListSliceMs at a time, so the windows stay
// live while thousands of files come in; a file that cannot be read shows
// its message when its turn comes. AddFiles and AddPaths return at once;
// addingEnded() says when every file has been listed. GUI thread only.
class JoinListWindow : public QWidget, public IPlaylist {
    Q_OBJECT
public:
    // Listing takes at most this long before the GUI's events are processed.
    static constexpr int kListSliceMs = 10;
    // Files measured meanwhile are listed together, at most this often, and
    // at once when the last one is measured: each listing repaints the list
    // and lays all its items out anew, so a long list waits longer, another
    // kListIntervalMs for every kItemsPerInterval items it holds.
    static constexpr int kListIntervalMs = 50;
    static constexpr int kItemsPerInterval = 2000;

    // `reader`: the main window's reading component, which measures the
    // finished recording; `makeListReader` makes those of the workers that
    // measure added files.
    JoinListWindow(IAudioReader& reader, FileMeasurer::ReaderFactory makeListReader, Skin& skin,
                   QWidget* mainWindow, QWidget* parent = nullptr);
    ~JoinListWindow() override;

    // Operations of the skin commands.
    // The open dialog's files, listed as AddPaths lists them; refused while
    // a recording, playback or join runs.
    void AddFiles();
    // Adds the given files as AddFiles adds the dialog's choice (files handed
    // over on the command line or dropped on a window); refused as the
    // dialog is. Files given while others are being added follow them.
    void AddPaths(const QStringList& paths);
    // The finished recording, measured at once on the main window's reader,
    // listed and selected; takes the focus when the window is shown.
    void addRecording(const QString& path);
    // Whether adding files from outside is allowed now.
    bool CanAddFiles() const;
    // Files are being measured and listed.
    bool IsAdding() const { return measurer_ != nullptr; }
    // The program is closing: the files not listed yet are dropped.
    void StopAdding();
    void RemoveSelected();
    void MoveSelectedUp();
    void MoveSelectedDown();
    // Joins every listed file into one OGG file (JoinEngine); does nothing
    // until SetJoinParts has wired the engine. Refused with a message while
    // files are being added: the join would leave out those not listed yet.
    void JoinFiles();
    void ListClicked();

    void StopJoin();

    // Wires the list to the program's engine, whose phases refuse what a
    // take or a playback forbids (until then none runs), and makes the join
    // engine: the settings, the writing component that the recording
    // shares, and makers of the converters and the reading components for
    // the join's decoding thread.
    void SetJoinParts(const IEnginePhases& phases, SettingsFile& settings, IAudioWriter& writer,
                      SampleConverterFactory makeConverter, JoinEngine::ReaderFactory makeReader);
    // The join engine once SetJoinParts has wired it, else null.
    JoinEngine* joinEngine() const { return join_.get(); }
    // The program is closing: a running join ends with its output finished.
    void FinishJoinAtClose();

    // The window is shown: from its show until the user closes it.
    bool shown() const { return shown_; }

    // IPlaylist
    int Count() const override;
    int FirstSelectedIndex() const override;
    void SelectItem(int index) override;
    QString ItemPath(int index) const override;

    // What the tag editor reads of an item.
    QString ItemCaption(int index) const;
    int64_t ItemLength(int index) const;

    JoinListModel& model() { return *model_; }
    const JoinListModel& model() const { return *model_; }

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

    JoinListView* fileList = nullptr;
    int ListLastIndex = 0; // the item last clicked

signals:
    // The window's own mouse events, in client coordinates (dragging/docking).
    void WindowMouseDown(int x, int y);
    void WindowMouseMove(int x, int y);
    void WindowMouseUp(int x, int y);
    // Every file given to AddFiles or AddPaths has been listed or refused
    // (or dropped by StopAdding).
    void addingEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ApplySkinAndDock();
    // One of Qt's own file dialogs (its loop passes the message hook).
    QFileDialog* MakeFileDialog(const QString& name, QFileDialog::AcceptMode mode);
    // The list's item for a measured file.
    static JoinListItem MakeItem(const MeasuredFile& file);
    // Lists the measured files that are next in order, for one slice; ends
    // the adding once every file is listed.
    void ListMeasuredFiles();
    void EndAdding();
    void SelectOnly(int index);
    void MoveSelected(int step);
    bool joinRuns() const;
    std::optional<QStringList> RunOpenDialog();
    std::optional<QString> RunSaveDialog(const QString& initialDir);

    NoEnginePhases noEngine_;
    const IEnginePhases* phases_ = &noEngine_;
    IAudioReader& reader_;
    FileMeasurer::ReaderFactory makeListReader_;
    Skin& skin_;
    QWidget* mainWindow_;
    JoinListModel* model_;
    QString startFolder_; // the working folder when the window was made
    QFileDialog* openDialog_ = nullptr;
    QFileDialog* saveDialog_ = nullptr;
    FileChooser chooser_;
    std::unique_ptr<JoinEngine> join_;
    bool shown_ = false;
    // While files are being added: the measurer, and for each action (one
    // dialog choice, drop or hand-over) the files it has still to list and
    // whether its first listed item has been selected.
    struct AddAction {
        int left = 0;
        bool selected = false;
    };
    std::unique_ptr<FileMeasurer> measurer_;
    std::deque<AddAction> actions_;
    bool listing_ = false;
    bool stopAdding_ = false;
    QElapsedTimer sinceListed_; // since files were last listed
    QTimer* listTimer_;         // lists what waits once the interval has passed
};

} // namespace varnelo
