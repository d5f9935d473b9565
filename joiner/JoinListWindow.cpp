#include "joiner/JoinListWindow.h"

#include "audio/EngineState.h"
#include "joiner/DurationText.h"
#include "joiner/JoinListView.h"
#include "platform/audio/api/IAudioFile.h"
#include "platform/core/AppError.h"
#include "platform/shell/InfoBox.h"
#include "platform/skin/Skin.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QShowEvent>
#include <exception>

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

// "Read <path> error!!" and, on a second line, why: the cause the reader gave
// (cut off, not an audio file, no permission, not a regular file).
QString ReadErrorMessage(const QString& path, const std::exception& error) {
    const auto* appError = dynamic_cast<const AppError*>(&error);
    QString reason =
        appError && !appError->reason().isEmpty() ? appError->reason() : MessageOf(error);
    const QString first = QStringLiteral("Read ") + path + QStringLiteral(" error!!");
    if (reason.isEmpty())
        return first;
    reason[0] = reason[0].toUpper();
    if (!reason.endsWith(u'.'))
        reason += u'.';
    return first + u'\n' + reason;
}

} // namespace

JoinListWindow::JoinListWindow(EngineState& state, IAudioFile& reader, Skin& skin,
                               QWidget* mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), reader_(reader), skin_(skin),
      mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("listWindow"));
    setWindowTitle(QStringLiteral("List"));
    resize(580, 246);

    view_ = new JoinListView(this);
    view_->setObjectName(QStringLiteral("fileList"));
    fileList = view_;
    SetupListView(fileList);
    connect(view_, &JoinListView::Clicked, this, &JoinListWindow::ListClicked);
}

QFileDialog* JoinListWindow::OpenDialog() {
    if (openDialog_)
        return openDialog_;
    openDialog_ = new QFileDialog(this);
    openDialog_->setObjectName(QStringLiteral("openDialog"));
    openDialog_->setOption(QFileDialog::DontUseNativeDialog);
    openDialog_->setOption(QFileDialog::ReadOnly);
    openDialog_->setFileMode(QFileDialog::ExistingFiles);
    openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    openDialog_->setNameFilters(kOpenFilters);
    // The user sees the file types' names alone; the patterns still filter.
    openDialog_->setOption(QFileDialog::HideNameFilterDetails);
    openDialog_->setSizeGripEnabled(true);
    // Where a dialog made with the window would have started.
    openDialog_->setDirectory(startFolder_);
    return openDialog_;
}

QFileDialog* JoinListWindow::SaveDialog() {
    if (saveDialog_)
        return saveDialog_;
    saveDialog_ = new QFileDialog(this);
    saveDialog_->setObjectName(QStringLiteral("saveDialog"));
    saveDialog_->setOption(QFileDialog::DontUseNativeDialog);
    saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog_->setNameFilter(QStringLiteral("OGG Files(*.ogg) (*.OGG *.ogg)"));
    saveDialog_->setOption(QFileDialog::HideNameFilterDetails);
    saveDialog_->setDirectory(startFolder_);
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

void JoinListWindow::ReadFileIntoList(const QString& path) {
    reader_.OpenFile(path, 0, 1);
    int64_t duration = 0;
    int64_t length = 0;
    try {
        duration = reader_.Duration();
        length = reader_.Length();
    } catch (...) {
        // Never leave a half-read file open on the shared reader.
        try {
            if (reader_.IsOpen())
                reader_.CloseFile();
        } catch (const std::exception&) {
        }
        throw;
    }
    reader_.CloseFile();

    auto* item = new QTreeWidgetItem(fileList);
    item->setText(ColName, QFileInfo(path).fileName());
    item->setText(ColTime, DurationText(duration));
    // Kept as a number; its text is the number's.
    item->setData(ColLength, Qt::DisplayRole, QVariant::fromValue<qint64>(length));
    item->setText(ColPath, path);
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
        const QString path = state_.CurrentFileName;
        try {
            ReadFileIntoList(path);
        } catch (const std::exception& error) {
            ShowInfoBox(this, ReadErrorMessage(path, error));
            return;
        }
        SelectOnly(Count() - 1);
        return;
    }
    if (!CanAddFiles())
        return;
    if (const std::optional<QStringList> chosen = RunOpenDialog())
        AddPaths(*chosen);
}

bool JoinListWindow::CanAddFiles() const {
    // A running join reads its files through the same reader; measuring a new
    // file would take it away from the join.
    return !state_.RecordingActive && !state_.PlaybackActive && !state_.JoinActive;
}

void JoinListWindow::AddPaths(const QStringList& paths) {
    if (!CanAddFiles())
        return;
    const int first = Count();
    for (const QString& path : paths) {
        try {
            ReadFileIntoList(path);
        } catch (const std::exception& error) {
            ShowInfoBox(this, ReadErrorMessage(path, error));
            continue;
        }
        SelectOnly(first);
    }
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

void JoinListWindow::SetJoinParts(SettingsFile& settings, IAudioFile& writer,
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
    if (join_)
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
