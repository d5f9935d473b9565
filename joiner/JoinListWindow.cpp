#include "joiner/JoinListWindow.h"

#include "audio/EngineState.h"
#include "joiner/DurationText.h"
#include "joiner/JoinListView.h"
#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"
#include "platform/shell/InfoBox.h"
#include "platform/skin/Skin.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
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

void SetupListView(QTreeWidget* fileList) {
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
    fileList->setColumnCount(4);
    fileList->setHeaderLabels(
        {QStringLiteral("File Name:"), QStringLiteral("Time:"), QString(), QString()});
    QHeaderView* header = fileList->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    fileList->setColumnWidth(JoinListWindow::ColName, 336);
    fileList->setColumnWidth(JoinListWindow::ColTime, 91);
    fileList->setColumnHidden(JoinListWindow::ColLength, true);
    fileList->setColumnHidden(JoinListWindow::ColPath, true);
}

} // namespace

JoinListWindow::JoinListWindow(EngineState& state, IAudioReader& reader,
                               FileMeasurer::ReaderFactory makeListReader, Skin& skin,
                               QWidget* mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), reader_(reader),
      makeListReader_(std::move(makeListReader)), skin_(skin), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("listWindow"));
    setWindowTitle(QStringLiteral("List"));
    resize(580, 246);

    view_ = new JoinListView(this);
    view_->setObjectName(QStringLiteral("fileList"));
    fileList = view_;
    SetupListView(fileList);
    connect(view_, &JoinListView::Clicked, this, &JoinListWindow::ListClicked);
    startFolder_ = QDir::currentPath();

    listTimer_ = new QTimer(this);
    listTimer_->setSingleShot(true);
    connect(listTimer_, &QTimer::timeout, this, &JoinListWindow::ListMeasuredFiles);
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
        ApplySkinAndDock();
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
    state_.ListWindowShown = true;
}

void JoinListWindow::closeEvent(QCloseEvent* event) {
    // The close is allowed; the window hides, its list stays.
    state_.ListWindowShown = false;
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

QTreeWidgetItem* JoinListWindow::MakeItem(const MeasuredFile& file) {
    auto* item = new QTreeWidgetItem;
    item->setText(ColName, QFileInfo(file.path).fileName());
    item->setText(ColTime, DurationText(file.duration));
    // Kept as a number; its text is the number's.
    item->setData(ColLength, Qt::DisplayRole, QVariant::fromValue<qint64>(file.length));
    item->setText(ColPath, file.path);
    return item;
}

void JoinListWindow::SelectOnly(int index) {
    fileList->clearSelection();
    if (QTreeWidgetItem* item = fileList->topLevelItem(index)) {
        item->setSelected(true);
        fileList->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    if (state_.ListWindowShown)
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
    if (state_.AddRecordingToList) {
        // The finished recording, on the main window's reader, at once.
        const MeasuredFile recording = MeasureFile(reader_, state_.CurrentFileName);
        if (!recording.failure.isEmpty()) {
            ShowInfoBox(this, recording.failure);
            return;
        }
        fileList->addTopLevelItem(MakeItem(recording));
        SelectOnly(Count() - 1);
        return;
    }
    if (!CanAddFiles())
        return;
    if (const std::optional<QStringList> chosen = RunOpenDialog())
        AddPaths(*chosen);
}

bool JoinListWindow::CanAddFiles() const {
    // Refused as the open dialog always was; adding waits until a join is
    // over (it joins the files listed when it began).
    return !state_.RecordingActive && !state_.PlaybackActive && !state_.JoinActive;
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
        QMetaObject::invokeMethod(
            this, [this] { ListMeasuredFiles(); }, Qt::QueuedConnection);
    });
    const auto ended = qScopeGuard([this] {
        listTimer_->stop();
        measurer_.reset();
        actions_.clear();
    });
    measurer_->Add(paths);
    stopAdding_ = false;
    sinceListed_.start();
    while (!stopAdding_ && !measurer_->AllTaken()) {
        ListMeasuredFiles();
        // Sleeps until an event arrives: a click, a repaint, or a worker's
        // word that the next file is measured.
        if (!stopAdding_ && !measurer_->AllTaken())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void JoinListWindow::ListMeasuredFiles() {
    // Not while a message of this listing is open: the files after it wait.
    if (listing_ || !measurer_)
        return;
    // Not yet: the files measured meanwhile come with the next listing.
    const qint64 interval = qint64(kListIntervalMs) * (1 + Count() / kItemsPerInterval);
    const qint64 since = sinceListed_.isValid() ? sinceListed_.elapsed() : interval;
    if (since < interval && !measurer_->AllMeasured()) {
        if (!listTimer_->isActive())
            listTimer_->start(int(interval - since));
        return;
    }
    listing_ = true;
    const auto done = qScopeGuard([this] { listing_ = false; });
    QElapsedTimer slice;
    slice.start();
    QList<QTreeWidgetItem*> batch;
    QTreeWidgetItem* select = nullptr; // the first listed item of the last action begun
    const auto flush = [&] {
        if (!batch.isEmpty())
            fileList->addTopLevelItems(batch);
        batch.clear();
        if (select)
            SelectOnly(fileList->indexOfTopLevelItem(select));
        select = nullptr;
    };
    while (!stopAdding_ && !slice.hasExpired(kListSliceMs)) {
        std::optional<MeasuredFile> next = measurer_->TakeNext();
        if (!next)
            break;
        AddAction& action = actions_.front();
        if (next->failure.isEmpty()) {
            batch << MakeItem(*next);
            if (!action.selected)
                select = batch.back();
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
    sinceListed_.start();
    // Time is up with files waiting: the rest after the GUI's events.
    if (!stopAdding_ && slice.hasExpired(kListSliceMs))
        QMetaObject::invokeMethod(
            this, [this] { ListMeasuredFiles(); }, Qt::QueuedConnection);
}

void JoinListWindow::StopAdding() {
    stopAdding_ = true;
}

void JoinListWindow::RemoveSelected() {
    // A running join reads the items by index; removing one would shift them.
    if (state_.RecordingActive || state_.PlaybackActive || state_.JoinActive)
        return;
    for (int i = 0; i < fileList->topLevelItemCount();) {
        if (fileList->topLevelItem(i)->isSelected())
            delete fileList->takeTopLevelItem(i);
        else
            ++i;
    }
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
    if (i < 0 || state_.JoinActive)
        return;
    const int j = i + step;
    if (j < 0 || j >= Count())
        return;
    QTreeWidgetItem* a = fileList->topLevelItem(i);
    QTreeWidgetItem* b = fileList->topLevelItem(j);
    for (int column = ColName; column <= ColPath; ++column) {
        const QVariant value = a->data(column, Qt::DisplayRole);
        a->setData(column, Qt::DisplayRole, b->data(column, Qt::DisplayRole));
        b->setData(column, Qt::DisplayRole, value);
    }
    a->setSelected(false);
    b->setSelected(true);
    fileList->setCurrentItem(b, 0, QItemSelectionModel::NoUpdate);
    fileList->setFocus();
}

void JoinListWindow::SetJoinParts(SettingsFile& settings, IAudioWriter& writer,
                                  SampleConverterFactory makeConverter,
                                  JoinEngine::ReaderFactory makeReader) {
    join_ = std::make_unique<JoinEngine>(
        state_, settings, writer, reader_, *this, std::move(makeReader), std::move(makeConverter),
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
    join_->JoinFiles();
}

void JoinListWindow::FinishJoinAtClose() {
    if (join_)
        join_->FinishAtClose();
}

void JoinListWindow::StopJoin() {
    state_.JoinActive = false;
}

void JoinListWindow::ListClicked() {
    if (Count() == 0 || state_.PlaybackActive)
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
    fileList->topLevelItem(ListLastIndex)->setSelected(true);
}

// --- IPlaylist and item access ---

int JoinListWindow::Count() const {
    return fileList->topLevelItemCount();
}

int JoinListWindow::FirstSelectedIndex() const {
    for (int i = 0; i < fileList->topLevelItemCount(); ++i)
        if (fileList->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

void JoinListWindow::SelectItem(int index) {
    if (QTreeWidgetItem* item = fileList->topLevelItem(index))
        item->setSelected(true);
}

QString JoinListWindow::ItemPath(int index) const {
    const QTreeWidgetItem* item = fileList->topLevelItem(index);
    return item ? item->text(ColPath) : QString();
}

QString JoinListWindow::ItemCaption(int index) const {
    const QTreeWidgetItem* item = fileList->topLevelItem(index);
    return item ? item->text(ColName) : QString();
}

int64_t JoinListWindow::ItemLength(int index) const {
    const QTreeWidgetItem* item = fileList->topLevelItem(index);
    return item ? item->data(ColLength, Qt::DisplayRole).toLongLong() : 0;
}

QString JoinListWindow::ItemStatus(int index) const {
    const QTreeWidgetItem* item = fileList->topLevelItem(index);
    return item ? item->text(ColTime) : QString();
}

void JoinListWindow::SetItemStatus(int index, const QString& text) {
    if (QTreeWidgetItem* item = fileList->topLevelItem(index))
        item->setText(ColTime, text);
}

void JoinListWindow::SetItemProgress(int index, int percent) {
    if (QTreeWidgetItem* item = fileList->topLevelItem(index))
        item->setData(ColTime, JoinListView::ProgressRole,
                      percent < 0 ? QVariant() : QVariant(percent));
}

void JoinListWindow::SetStatusHeader(const QString& caption) {
    fileList->headerItem()->setText(ColTime, caption);
}

} // namespace varnelo
