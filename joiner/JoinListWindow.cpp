/*
 * Shows the join list in a skinned window docked under the main window and turns the skin's
 * commands into list operations. Added paths go to a FileMeasurer whose workers measure them; its
 * callback queues listMeasuredFiles on the GUI thread, which takes the results in order, appends
 * them in time-boxed batches, shows each failure's message and selects the first listed file of
 * the latest add action, until endAdding drops the measurer and emits addingEnded. phases_ points
 * at noEngine_ until setJoinParts supplies the real phases and builds the JoinEngine on the same
 * model. Adding and removing are refused while a take, playback or join runs; moving is refused
 * only while a join runs.
 */
#include "joiner/JoinListWindow.h"

#include "joiner/DurationText.h"
#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"
#include "platform/core/ErrorReport.h"
#include "platform/shell/InfoBox.h"
#include "platform/skin/Skin.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTimer>

namespace varnelo {

namespace {

// The open dialog's file types, in the order the user sees them.
const QStringList kOpenFilters = {
    QStringLiteral("All Supported Files (*.mp3 *.wav *.wma *.ogg)"),
    QStringLiteral("MP3 Files(*.mp3) (*.mp3)"),
    QStringLiteral("WAV Files(*.wav) (*.wav)"),
    QStringLiteral("WMA Files(*.wma) (*.wma)"),
    QStringLiteral("OGG Files(*.ogg) (*.ogg)"),
    QStringLiteral("RAW Files(*.raw) (*.raw)"),
};

void setupListView(JoinListView* fileList, JoinListModel* model) {
    fileList->setModel(model);
    // The fixed rectangle places the view over the skin's list area; the two column widths, 336 +
    // 91, add up to the view's width of 427.
    fileList->setGeometry(35, 34, 427, 122);
    fileList->setFrameShape(QFrame::NoFrame);
    fileList->setAutoFillBackground(true);
    fileList->setRootIsDecorated(false);
    fileList->setItemsExpandable(false);
    fileList->setUniformRowHeights(true);
    fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileList->setAllColumnsShowFocus(true);
    QHeaderView* header = fileList->header();
    // Header clicks do nothing, so the rows always stay in join order.
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    fileList->setColumnWidth(JoinListModel::NameColumn, 336);
    fileList->setColumnWidth(JoinListModel::TimeColumn, 91);
}

} // namespace

JoinListWindow::JoinListWindow(IAudioReader& reader, FileMeasurer::ReaderFactory makeListReader,
                               Skin& skin, QWidget* mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window), reader_(reader), makeListReader_(std::move(makeListReader)),
      skin_(skin), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("listWindow"));
    setWindowTitle(QStringLiteral("List"));
    resize(580, 246);

    model_ = new JoinListModel(this);
    fileList = new JoinListView(this);
    fileList->setObjectName(QStringLiteral("fileList"));
    setupListView(fileList, model_);
    connectGuarded(fileList, &JoinListView::leftClicked, this, &JoinListWindow::listClicked);
    // Saved now so the dialogs, made later, still start in the folder the program was started in.
    startFolder_ = QDir::currentPath();

    listTimer_ = new QTimer(this);
    // Single shot: listMeasuredFiles starts it only when it has to wait for the rest of an
    // interval.
    listTimer_->setSingleShot(true);
    connectGuarded(listTimer_, &QTimer::timeout, this, &JoinListWindow::listMeasuredFiles);
}

QFileDialog* JoinListWindow::makeFileDialog(const QString& name, QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(this);
    dialog->setObjectName(name);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    // The user sees the file types' names alone; the patterns still filter.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    // Where a dialog made with the window would have started.
    dialog->setDirectory(startFolder_);
    return dialog;
}

QFileDialog* JoinListWindow::openDialog() {
    // Made once and kept, so later openings reuse the same dialog.
    if (!openDialog_) {
        openDialog_ = makeFileDialog(QStringLiteral("openDialog"), QFileDialog::AcceptOpen);
        openDialog_->setOption(QFileDialog::ReadOnly);
        openDialog_->setFileMode(QFileDialog::ExistingFiles);
        openDialog_->setNameFilters(kOpenFilters);
        openDialog_->setSizeGripEnabled(true);
    }
    return openDialog_;
}

QFileDialog* JoinListWindow::saveDialog() {
    if (!saveDialog_) {
        saveDialog_ = makeFileDialog(QStringLiteral("saveDialog"), QFileDialog::AcceptSave);
        saveDialog_->setNameFilter(QStringLiteral("OGG Files(*.ogg) (*.OGG *.ogg)"));
    }
    return saveDialog_;
}

JoinListWindow::~JoinListWindow() = default;

// --- window events ---

void JoinListWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring from the task bar is not a show of the window.
    if (!event->spontaneous())
        catchErrors([this] { applySkinAndDock(); });
}

void JoinListWindow::applySkinAndDock() {
    skin_.applySkin(this);
    skin_.applySkinForm(this, QStringLiteral("listwin"));
    fileList->raise(); // the list view sits over the skin surface
    // Directly under the main window, left edges aligned; both measured by
    // their client areas, as the dragging logic measures them.
    if (mainWindow_) {
        const QRect main = mainWindow_->geometry();
        // Docks below the main window, keeping its own size: a main window at top 50 with height
        // 200 puts this window's top at 250.
        setGeometry(main.left(), main.top() + main.height(), width(), height());
    }
    // From here selectOnly may give the list the focus.
    shown_ = true;
}

void JoinListWindow::closeEvent(QCloseEvent* event) {
    // The close is allowed; the window hides, its list stays.
    shown_ = false;
    event->accept();
}

void JoinListWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Only reports the position; the dragging and docking happen in whoever listens.
    emit windowMousePressed(p.x(), p.y());
}

void JoinListWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit windowMouseMoved(p.x(), p.y());
}

void JoinListWindow::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit windowMouseReleased(p.x(), p.y());
}

// --- reading files ---

JoinListItem JoinListWindow::makeItem(const MeasuredFile& file) {
    JoinListItem item;
    item.path = file.path;
    item.name = QFileInfo(file.path).fileName();
    item.timeText = durationText(file.duration);
    item.length = file.length;
    return item;
}

void JoinListWindow::selectOnly(int index) {
    QItemSelectionModel* selection = fileList->selectionModel();
    // The newly listed file becomes the only selection; an index outside the list leaves the
    // selection empty.
    selection->clearSelection();
    const QModelIndex row = model_->index(index, 0);
    if (row.isValid()) {
        selection->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Moves the current item to the row without changing the selection again.
        selection->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
    }
    if (shown_)
        fileList->setFocus();
}

std::optional<QStringList> JoinListWindow::runOpenDialog() {
    // A chooser set by setFileChooser replaces the dialog.
    if (chooser_)
        return chooser_();
    if (openDialog()->exec() != QDialog::Accepted)
        return std::nullopt;
    return openDialog()->selectedFiles();
}

void JoinListWindow::setFileChooser(FileChooser chooser) {
    chooser_ = std::move(chooser);
}

// --- operations ---

void JoinListWindow::addFiles() {
    if (!canAddFiles())
        return;
    if (const std::optional<QStringList> chosen = runOpenDialog())
        addPaths(*chosen);
}

void JoinListWindow::addRecording(const QString& path) {
    // The take's own phases do not refuse it.
    const MeasuredFile recording = measureFile(reader_, path);
    // A file that cannot be read shows its message and is not listed.
    if (!recording.failure.isEmpty()) {
        showInfoBox(this, recording.failure);
        return;
    }
    model_->append({makeItem(recording)});
    // The row just appended is the last one.
    selectOnly(count() - 1);
}

bool JoinListWindow::joinRuns() const {
    // False before setJoinParts has made the engine.
    return join_ && join_->joinRuns();
}

bool JoinListWindow::canAddFiles() const {
    // Refused as the open dialog always was; adding waits until a join is
    // over (it joins the files listed when it began).
    return !phases_->takeRuns() && !phases_->playbackRuns() && !joinRuns();
}

void JoinListWindow::addPaths(const QStringList& paths) {
    if (!canAddFiles() || paths.isEmpty())
        return;
    // One action per call, counting its paths; listMeasuredFiles counts it down once per result it
    // takes, failures included.
    actions_.push_back({int(paths.size()), false});
    if (measurer_) {
        measurer_->add(paths); // listed after the files being added now
        return;
    }
    // Worker threads: only post to this window.
    measurer_ = std::make_unique<FileMeasurer>(makeListReader_, [this] {
        QMetaObject::invokeMethod(this, guarded([this] { listMeasuredFiles(); }),
                                  Qt::QueuedConnection);
    });
    measurer_->add(paths);
    // A fresh adding starts unstopped, with its interval clock at zero, so this first call lists
    // only if every file is already measured and otherwise starts listTimer_ for the interval.
    stopAdding_ = false;
    sinceListed_.start();
    listMeasuredFiles();
}

void JoinListWindow::listMeasuredFiles() {
    // Not while a message of this listing is open: the files after it wait.
    if (listing_ || !measurer_)
        return;
    if (stopAdding_) {
        // The stop asked by stopAdding drops whatever has not been listed yet.
        endAdding();
        return;
    }
    // Not yet: the files measured meanwhile come with the next listing.
    const qint64 interval = qint64(kListIntervalMs) * (1 + count() / kItemsPerInterval);
    // Before any listing the interval counts as passed.
    const qint64 since = sinceListed_.isValid() ? sinceListed_.elapsed() : interval;
    if (since < interval && !measurer_->allMeasured()) {
        // Waits only for the rest of the interval, e.g. 150 − 40 = 110 ms, and leaves a running
        // timer alone.
        if (!listTimer_->isActive())
            listTimer_->start(int(interval - since));
        return;
    }
    QElapsedTimer slice;
    slice.start();
    {
        listing_ = true;
        // Clears listing_ on every way out of this block.
        const auto done = qScopeGuard([this] { listing_ = false; });
        QList<JoinListItem> batch;
        int select = -1; // the first listed item of the last action begun
        // Appends before selecting, so the row to select already exists.
        const auto flush = [&] {
            model_->append(batch);
            batch.clear();
            if (select >= 0)
                selectOnly(select);
            select = -1;
        };
        // Each pass takes one result, and the loop stops after kListSliceMs so the GUI's events
        // are not held up.
        while (!stopAdding_ && !slice.hasExpired(kListSliceMs)) {
            std::optional<MeasuredFile> next = measurer_->takeNext();
            if (!next)
                break;
            AddAction& action = actions_.front();
            if (next->failure.isEmpty()) {
                // The row the item will get once the batch is appended: with 10 rows and 2 items
                // batched, row 12.
                if (!action.selected)
                    select = count() + int(batch.size());
                batch << makeItem(*next);
                // Only an action's first listed file is selected; a later action's first file
                // replaces the choice.
                action.selected = true;
            }
            // The action is done once all its files are taken, whether listed or refused.
            if (--action.left == 0)
                actions_.pop_front();
            if (!next->failure.isEmpty()) {
                flush(); // the files before it are listed when its message shows
                showInfoBox(this, next->failure);
            }
        }
        flush();
    }
    // The next interval counts from the end of this listing.
    sinceListed_.start();
    if (stopAdding_ || measurer_->allTaken()) {
        endAdding();
        return;
    }
    // Time is up with files waiting: the rest after the GUI's events.
    if (slice.hasExpired(kListSliceMs))
        QMetaObject::invokeMethod(this, guarded([this] { listMeasuredFiles(); }),
                                  Qt::QueuedConnection);
}

void JoinListWindow::endAdding() {
    // Stops the timer so it cannot start a listing after the adding has ended; the flag is reset
    // so the next addPaths starts unstopped.
    listTimer_->stop();
    measurer_.reset(); // the workers have ended, or end with the file they hold
    actions_.clear();
    stopAdding_ = false;
    emit addingEnded();
}

void JoinListWindow::stopAdding() {
    if (!measurer_)
        return;
    // Ends after the caller's step (a message of the listing may be open):
    // the workers finish the files they hold first.
    stopAdding_ = true;
    QMetaObject::invokeMethod(this, guarded([this] { listMeasuredFiles(); }), Qt::QueuedConnection);
}

void JoinListWindow::removeSelected() {
    // A running join reads the items by index; removing one would shift them.
    if (phases_->takeRuns() || phases_->playbackRuns() || joinRuns())
        return;
    QList<int> rows;
    // selectedIndexes holds one index per cell, so each row appears once per column; removeRowsAt
    // drops the repeats.
    for (const QModelIndex& selected : fileList->selectionModel()->selectedIndexes())
        rows << selected.row();
    model_->removeRowsAt(rows);
    fileList->setFocus();
}

void JoinListWindow::moveSelectedUp() {
    moveSelected(-1);
}

void JoinListWindow::moveSelectedDown() {
    moveSelected(+1);
}

void JoinListWindow::moveSelected(int step) {
    // Only the first selected row moves, one place at a time.
    const int i = firstSelectedIndex();
    if (i < 0 || joinRuns())
        return;
    const int j = i + step;
    // At either end of the list the move does nothing.
    if (j < 0 || j >= count())
        return;
    model_->swapRows(i, j);
    QItemSelectionModel* selection = fileList->selectionModel();
    // swapRows leaves the selection on row i, so it is moved to j to follow the moved item.
    selection->select(model_->index(i, 0),
                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    selection->select(model_->index(j, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->setCurrentIndex(model_->index(j, 0), QItemSelectionModel::NoUpdate);
    fileList->setFocus();
}

void JoinListWindow::setJoinParts(const IEnginePhases& phases, SettingsFile& settings,
                                  IAudioWriter& writer, SampleConverterFactory makeConverter,
                                  JoinEngine::ReaderFactory makeReader) {
    phases_ = &phases;
    // The model is the join engine's IJoinList; the engine asks for its output path through the
    // save dialog.
    join_ = std::make_unique<JoinEngine>(
        phases, settings, writer, reader_, *model_, std::move(makeReader), std::move(makeConverter),
        [this](const QString& initialDir) { return runSaveDialog(initialDir); }, this);
}

std::optional<QString> JoinListWindow::runSaveDialog(const QString& initialDir) {
    QFileDialog* dialog = saveDialog();
    dialog->setDirectory(initialDir);
    // Clears the file name left from the last save.
    dialog->selectFile(QString());
    // Cancelling, or accepting with no file, yields nothing.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

void JoinListWindow::joinFiles() {
    if (!join_)
        return;
    if (isAdding()) {
        showInfoBox(this, QStringLiteral("Please wait until the files are added."));
        return;
    }
    join_->joinFiles();
}

void JoinListWindow::finishJoinAtClose() {
    if (join_)
        join_->finishAtClose();
}

void JoinListWindow::stopJoin() {
    if (join_)
        join_->stop();
}

void JoinListWindow::listClicked() {
    // With an empty list or while playback runs, a click changes nothing.
    if (count() == 0 || phases_->playbackRuns())
        return;
    const int selected = firstSelectedIndex();
    if (selected >= 0) {
        // A click that left a selection remembers its first row.
        listLastIndex = selected;
        return;
    }
    // The click emptied the selection: bring back the remembered item.
    if (listLastIndex > count() - 1)
        listLastIndex = count() - 1;
    if (listLastIndex < 0)
        listLastIndex = 0;
    // Adds the row to the selection, which the click left empty.
    selectItem(listLastIndex);
}

// --- IPlaylist and item access ---

int JoinListWindow::count() const {
    return model_->count();
}

int JoinListWindow::firstSelectedIndex() const {
    int first = -1;
    // The lowest selected row, or -1 when nothing is selected.
    for (const QModelIndex& selected : fileList->selectionModel()->selectedIndexes())
        if (first < 0 || selected.row() < first)
            first = selected.row();
    return first;
}

void JoinListWindow::selectItem(int index) {
    const QModelIndex row = model_->index(index, 0);
    if (row.isValid())
        fileList->selectionModel()->select(row,
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QString JoinListWindow::itemPath(int index) const {
    return model_->itemPath(index);
}

QString JoinListWindow::itemCaption(int index) const {
    // Unlike model_->item, an index outside the list reads as an empty caption and a length of 0.
    return index >= 0 && index < count() ? model_->item(index).name : QString();
}

int64_t JoinListWindow::itemLength(int index) const {
    return index >= 0 && index < count() ? model_->item(index).length : 0;
}

} // namespace varnelo
