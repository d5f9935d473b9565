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
// its message when its turn comes. addFiles and addPaths return at once;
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
    // The open dialog's files, listed as addPaths lists them; refused while
    // a recording, playback or join runs.
    void addFiles();
    // Adds the given files as addFiles adds the dialog's choice (files handed
    // over on the command line or dropped on a window); refused as the
    // dialog is. Files given while others are being added follow them.
    void addPaths(const QStringList& paths);
    // The finished recording, measured at once on the main window's reader,
    // listed and selected; takes the focus when the window is shown.
    void addRecording(const QString& path);
    // Whether adding files from outside is allowed now.
    bool canAddFiles() const;
    // Files are being measured and listed.
    bool isAdding() const { return measurer_ != nullptr; }
    // The program is closing: the files not listed yet are dropped.
    void stopAdding();
    void removeSelected();
    void moveSelectedUp();
    void moveSelectedDown();
    // Joins every listed file into one OGG file (JoinEngine); does nothing
    // until setJoinParts has wired the engine. Refused with a message while
    // files are being added: the join would leave out those not listed yet.
    void joinFiles();
    void listClicked();

    void stopJoin();

    // Wires the list to the program's engine, whose phases refuse what a
    // take or a playback forbids (until then none runs), and makes the join
    // engine: the settings, the writing component that the recording
    // shares, and makers of the converters and the reading components for
    // the join's decoding thread.
    void setJoinParts(const IEnginePhases& phases, SettingsFile& settings, IAudioWriter& writer,
                      SampleConverterFactory makeConverter, JoinEngine::ReaderFactory makeReader);
    // The join engine once setJoinParts has wired it, else null.
    JoinEngine* joinEngine() const { return join_.get(); }
    // The program is closing: a running join ends with its output finished.
    void finishJoinAtClose();

    // The window is shown: from its show until the user closes it.
    bool shown() const { return shown_; }

    // IPlaylist
    int count() const override;
    int firstSelectedIndex() const override;
    void selectItem(int index) override;
    QString itemPath(int index) const override;

    // What the tag editor reads of an item.
    QString itemCaption(int index) const;
    int64_t itemLength(int index) const;

    JoinListModel& model() { return *model_; }
    const JoinListModel& model() const { return *model_; }

    // The open dialog's answer: the chosen paths in the dialog's order, or
    // nothing when the user cancelled. The default runs the open dialog modally;
    // tests and tools put their own chooser here.
    using FileChooser = std::function<std::optional<QStringList>()>;
    void setFileChooser(FileChooser chooser);

    // The open dialog and the join's save dialog, made at their first use: a
    // start that shows neither does not pay for them. Both start in the
    // folder the program was started in, as when they were made with the window.
    QFileDialog* openDialog();
    QFileDialog* saveDialog();

    JoinListView* fileList = nullptr;
    int listLastIndex = 0; // the item last clicked

signals:
    // The window's own mouse events, in client coordinates (dragging/docking).
    void windowMousePressed(int x, int y);
    void windowMouseMoved(int x, int y);
    void windowMouseReleased(int x, int y);
    // Every file given to addFiles or addPaths has been listed or refused
    // (or dropped by stopAdding).
    void addingEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applySkinAndDock();
    // One of Qt's own file dialogs (its loop passes the message hook).
    QFileDialog* makeFileDialog(const QString& name, QFileDialog::AcceptMode mode);
    // The list's item for a measured file.
    static JoinListItem makeItem(const MeasuredFile& file);
    // Lists the measured files that are next in order, for one slice; ends
    // the adding once every file is listed.
    void listMeasuredFiles();
    void endAdding();
    void selectOnly(int index);
    void moveSelected(int step);
    bool joinRuns() const;
    std::optional<QStringList> runOpenDialog();
    std::optional<QString> runSaveDialog(const QString& initialDir);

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
