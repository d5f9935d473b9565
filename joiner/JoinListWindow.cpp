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

void SetupListView(JoinListView* fileList, JoinListModel* model) {
    fileList->setModel(model);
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
    SetupListView(fileList, model_);
    connectGuarded(fileList, &JoinListView::leftClicked, this, &JoinListWindow::ListClicked);
    startFolder_ = QDir::currentPath();

    listTimer_ = new QTimer(this);
    listTimer_->setSingleShot(true);
    connectGuarded(listTimer_, &QTimer::timeout, this, &JoinListWindow::ListMeasuredFiles);
}

QFileDialog* JoinListWindow::MakeFileDialog(const QString& name, QFileDialog::AcceptMode mode) {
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

QFileDialog* JoinListWindow::OpenDialog() {
    if (!openDialog_) {
        openDialog_ = MakeFileDialog(QStringLiteral("openDialog"), QFileDialog::AcceptOpen);
        openDialog_->setOption(QFileDialog::ReadOnly);
        openDialog_->setFileMode(QFileDialog::ExistingFiles);
        openDialog_->setNameFilters(kOpenFilters);
        openDialog_->setSizeGripEnabled(true);
    }
    return openDialog_;
}

QFileDialog* JoinListWindow::SaveDialog() {
    if (!saveDialog_) {
        saveDialog_ = MakeFileDialog(QStringLiteral("saveDialog"), QFileDialog::AcceptSave);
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
        catchErrors([this] { ApplySkinAndDock(); });
}

void JoinListWindow::ApplySkinAndDock() {
    skin_.ApplySkin(this);
    skin_.ApplySkinForm(this, QStringLiteral("listwin"));
    fileList->raise(); // the list view sits over the skin surface
    // Directly under the main window, left edges aligned; both measured by
    // their client areas, as the dragging logic measures them.
    if (mainWindow_) {
        const QRect main = mainWindow_->geometry();
        setGeometry(main.left(), main.top() + main.height(), width(), height());
    }
    shown_ = true;
}

void JoinListWindow::closeEvent(QCloseEvent* event) {
    // The close is allowed; the window hides, its list stays.
    shown_ = false;
    event->accept();
}

void JoinListWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit WindowMouseDown(p.x(), p.y());
}

void JoinListWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit WindowMouseMove(p.x(), p.y());
}

void JoinListWindow::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit WindowMouseUp(p.x(), p.y());
}

// --- reading files ---

JoinListItem JoinListWindow::MakeItem(const MeasuredFile& file) {
    JoinListItem item;
    item.path = file.path;
    item.name = QFileInfo(file.path).fileName();
    item.timeText = DurationText(file.duration);
    item.length = file.length;
    return item;
}

void JoinListWindow::SelectOnly(int index) {
    QItemSelectionModel* selection = fileList->selectionModel();
    selection->clearSelection();
    const QModelIndex row = model_->index(index, 0);
    if (row.isValid()) {
        selection->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
    }
    if (shown_)
        fileList->setFocus();
}

std::optional<QStringList> JoinListWindow::RunOpenDialog() {
    if (chooser_)
        return chooser_();
    if (OpenDialog()->exec() != QDialog::Accepted)
        return std::nullopt;
    return OpenDialog()->selectedFiles();
}

void JoinListWindow::SetFileChooser(FileChooser chooser) {
    chooser_ = std::move(chooser);
}

// --- operations ---

void JoinListWindow::AddFiles() {
    if (!CanAddFiles())
        return;
    if (const std::optional<QStringList> chosen = RunOpenDialog())
        AddPaths(*chosen);
}

void JoinListWindow::addRecording(const QString& path) {
    // The take's own phases do not refuse it.
    const MeasuredFile recording = MeasureFile(reader_, path);
    if (!recording.failure.isEmpty()) {
        ShowInfoBox(this, recording.failure);
        return;
    }
    model_->append({MakeItem(recording)});
    SelectOnly(Count() - 1);
}

bool JoinListWindow::joinRuns() const {
    return join_ && join_->joinRuns();
}

bool JoinListWindow::CanAddFiles() const {
    // Refused as the open dialog always was; adding waits until a join is
    // over (it joins the files listed when it began).
    return !phases_->takeRuns() && !phases_->playbackRuns() && !joinRuns();
}

void JoinListWindow::AddPaths(const QStringList& paths) {
    if (!CanAddFiles() || paths.isEmpty())
        return;
    actions_.push_back({int(paths.size()), false});
    if (measurer_) {
        measurer_->Add(paths); // listed after the files being added now
        return;
    }
    // Worker threads: only post to this window.
    measurer_ = std::make_unique<FileMeasurer>(makeListReader_, [this] {
        QMetaObject::invokeMethod(this, guarded([this] { ListMeasuredFiles(); }),
                                  Qt::QueuedConnection);
    });
    measurer_->Add(paths);
    stopAdding_ = false;
    sinceListed_.start();
    ListMeasuredFiles();
}

void JoinListWindow::ListMeasuredFiles() {
    // Not while a message of this listing is open: the files after it wait.
    if (listing_ || !measurer_)
        return;
    if (stopAdding_) {
        EndAdding();
        return;
    }
    // Not yet: the files measured meanwhile come with the next listing.
    const qint64 interval = qint64(kListIntervalMs) * (1 + Count() / kItemsPerInterval);
    const qint64 since = sinceListed_.isValid() ? sinceListed_.elapsed() : interval;
    if (since < interval && !measurer_->AllMeasured()) {
        if (!listTimer_->isActive())
            listTimer_->start(int(interval - since));
        return;
    }
    QElapsedTimer slice;
    slice.start();
    {
        listing_ = true;
        const auto done = qScopeGuard([this] { listing_ = false; });
        QList<JoinListItem> batch;
        int select = -1; // the first listed item of the last action begun
        const auto flush = [&] {
            model_->append(batch);
            batch.clear();
            if (select >= 0)
                SelectOnly(select);
            select = -1;
        };
        while (!stopAdding_ && !slice.hasExpired(kListSliceMs)) {
            std::optional<MeasuredFile> next = measurer_->TakeNext();
            if (!next)
                break;
            AddAction& action = actions_.front();
            if (next->failure.isEmpty()) {
                if (!action.selected)
                    select = Count() + int(batch.size());
                batch << MakeItem(*next);
                action.selected = true;
            }
            if (--action.left == 0)
                actions_.pop_front();
            if (!next->failure.isEmpty()) {
                flush(); // the files before it are listed when its message shows
                ShowInfoBox(this, next->failure);
            }
        }
        flush();
    }
    sinceListed_.start();
    if (stopAdding_ || measurer_->AllTaken()) {
        EndAdding();
        return;
    }
    // Time is up with files waiting: the rest after the GUI's events.
    if (slice.hasExpired(kListSliceMs))
        QMetaObject::invokeMethod(this, guarded([this] { ListMeasuredFiles(); }),
                                  Qt::QueuedConnection);
}

void JoinListWindow::EndAdding() {
    listTimer_->stop();
    measurer_.reset(); // the workers have ended, or end with the file they hold
    actions_.clear();
    stopAdding_ = false;
    emit addingEnded();
}

void JoinListWindow::StopAdding() {
    if (!measurer_)
        return;
    // Ends after the caller's step (a message of the listing may be open):
    // the workers finish the files they hold first.
    stopAdding_ = true;
    QMetaObject::invokeMethod(this, guarded([this] { ListMeasuredFiles(); }), Qt::QueuedConnection);
}

void JoinListWindow::RemoveSelected() {
    // A running join reads the items by index; removing one would shift them.
    if (phases_->takeRuns() || phases_->playbackRuns() || joinRuns())
        return;
    QList<int> rows;
    for (const QModelIndex& selected : fileList->selectionModel()->selectedIndexes())
        rows << selected.row();
    model_->removeRowsAt(rows);
    fileList->setFocus();
}

void JoinListWindow::MoveSelectedUp() {
    MoveSelected(-1);
}

void JoinListWindow::MoveSelectedDown() {
    MoveSelected(+1);
}

void JoinListWindow::MoveSelected(int step) {
    const int i = FirstSelectedIndex();
    if (i < 0 || joinRuns())
        return;
    const int j = i + step;
    if (j < 0 || j >= Count())
        return;
    model_->swapRows(i, j);
    QItemSelectionModel* selection = fileList->selectionModel();
    selection->select(model_->index(i, 0),
                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    selection->select(model_->index(j, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->setCurrentIndex(model_->index(j, 0), QItemSelectionModel::NoUpdate);
    fileList->setFocus();
}

void JoinListWindow::SetJoinParts(const IEnginePhases& phases, SettingsFile& settings,
                                  IAudioWriter& writer, SampleConverterFactory makeConverter,
                                  JoinEngine::ReaderFactory makeReader) {
    phases_ = &phases;
    join_ = std::make_unique<JoinEngine>(
        phases, settings, writer, reader_, *model_, std::move(makeReader), std::move(makeConverter),
        [this](const QString& initialDir) { return RunSaveDialog(initialDir); }, this);
}

std::optional<QString> JoinListWindow::RunSaveDialog(const QString& initialDir) {
    QFileDialog* dialog = SaveDialog();
    dialog->setDirectory(initialDir);
    dialog->selectFile(QString());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

void JoinListWindow::JoinFiles() {
    if (!join_)
        return;
    if (IsAdding()) {
        ShowInfoBox(this, QStringLiteral("Please wait until the files are added."));
        return;
    }
    join_->joinFiles();
}

void JoinListWindow::FinishJoinAtClose() {
    if (join_)
        join_->finishAtClose();
}

void JoinListWindow::StopJoin() {
    if (join_)
        join_->stop();
}

void JoinListWindow::ListClicked() {
    if (Count() == 0 || phases_->playbackRuns())
        return;
    const int selected = FirstSelectedIndex();
    if (selected >= 0) {
        ListLastIndex = selected;
        return;
    }
    // The click emptied the selection: bring back the remembered item.
    if (ListLastIndex > Count() - 1)
        ListLastIndex = Count() - 1;
    if (ListLastIndex < 0)
        ListLastIndex = 0;
    SelectItem(ListLastIndex);
}

// --- IPlaylist and item access ---

int JoinListWindow::Count() const {
    return model_->count();
}

int JoinListWindow::FirstSelectedIndex() const {
    int first = -1;
    for (const QModelIndex& selected : fileList->selectionModel()->selectedIndexes())
        if (first < 0 || selected.row() < first)
            first = selected.row();
    return first;
}

void JoinListWindow::SelectItem(int index) {
    const QModelIndex row = model_->index(index, 0);
    if (row.isValid())
        fileList->selectionModel()->select(row,
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QString JoinListWindow::ItemPath(int index) const {
    return model_->itemPath(index);
}

QString JoinListWindow::ItemCaption(int index) const {
    return index >= 0 && index < Count() ? model_->item(index).name : QString();
}

int64_t JoinListWindow::ItemLength(int index) const {
    return index >= 0 && index < Count() ? model_->item(index).length : 0;
}

} // namespace varnelo
