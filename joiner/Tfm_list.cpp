/*
 * Keeps the list of audio files to join in a window of its own. Each row holds a file's name and
 * duration text, plus its length and full path in hidden columns. Adding a file opens it on the
 * shared reader AudioFilepaly_ only long enough to read its duration and length. For that reason,
 * adding through the dialog and removing are refused while EngineState shows recording, playback
 * or a join, and moving is refused during a join. The JoinEngine built by SetJoinParts reads the
 * rows by index through the item accessors and writes each row's status and progress back;
 * JoinFiles does nothing until SetJoinParts has run.
 */
#include "joiner/Tfm_list.h"

#include "audio/EngineState.h"
#include "joiner/DurationText.h"
#include "joiner/JoinListView.h"
#include "platform/audio/api/IAudioFile2.h"
#include "platform/core/AppError.h"
#include "platform/shell/InfoBox.h"
#include "platform/skin/TSkin.h"

#include <QCloseEvent>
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

// Four columns, two of them hidden: ColLength and ColPath carry the data that ItemLength and
// ItemPath read back. The header cannot be clicked or dragged, so row order changes only through
// MoveSelected.
void SetupListView(QTreeWidget* lv) {
    lv->setGeometry(35, 34, 427, 122);
    lv->setFrameShape(QFrame::NoFrame);
    lv->setAutoFillBackground(true);
    lv->setRootIsDecorated(false);
    lv->setItemsExpandable(false);
    lv->setUniformRowHeights(true);
    lv->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->setAllColumnsShowFocus(true);
    lv->setColumnCount(4);
    lv->setHeaderLabels(
        {QStringLiteral("File Name:"), QStringLiteral("Time:"), QString(), QString()});
    QHeaderView* header = lv->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    lv->setColumnWidth(Tfm_list::ColName, 336);
    lv->setColumnWidth(Tfm_list::ColTime, 91);
    lv->setColumnHidden(Tfm_list::ColLength, true);
    lv->setColumnHidden(Tfm_list::ColPath, true);
}

// "Read <path> error!!" and, on a second line, why: the cause the reader gave
// (cut off, not an audio file, no permission, not a regular file).
QString ReadErrorMessage(const QString& path, const std::exception& error) {
    // An AppError with a non-empty reason supplies it; any other error falls back to MessageOf.
    // For example, the reason "not an audio file" gives "Read x.mp3 error!!" and then "Not an
    // audio file." on a second line. An empty reason leaves only the first line, which also keeps
    // reason[0] in range.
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

// Both dialogs and the view are children of this window, so Qt deletes them with it; lv and view_
// point to the same widget.
Tfm_list::Tfm_list(EngineState& state, IAudioFile2& AudioFilepaly, TSkin& Skin1, QWidget* fm_main,
                   QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), AudioFilepaly_(AudioFilepaly), Skin1_(Skin1),
      fm_main_(fm_main) {
    setObjectName(QStringLiteral("fm_list"));
    setWindowTitle(QStringLiteral("List"));
    resize(580, 246);

    view_ = new JoinListView(this);
    view_->setObjectName(QStringLiteral("lv"));
    lv = view_;
    SetupListView(lv);
    connect(view_, &JoinListView::Clicked, this, &Tfm_list::lvClick);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setOption(QFileDialog::ReadOnly);
    OpenDialog1->setFileMode(QFileDialog::ExistingFiles);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setNameFilters(kOpenFilters);
    // The user sees the file types' names alone; the patterns still filter.
    OpenDialog1->setOption(QFileDialog::HideNameFilterDetails);
    OpenDialog1->setSizeGripEnabled(true);

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setNameFilter(QStringLiteral("OGG Files(*.ogg) (*.OGG *.ogg)"));
    SaveDialog1->setOption(QFileDialog::HideNameFilterDetails);
}

Tfm_list::~Tfm_list() = default;

// --- window events ---

void Tfm_list::showEvent(QShowEvent* event) {
    // The base handler runs first, and the skin and placement are applied on every show the
    // program makes.
    QWidget::showEvent(event);
    // Restoring from the task bar is not a show of the window.
    if (!event->spontaneous())
        FormShow();
}

// The window is placed under the main window with the same width it already has: a main window at
// (100, 50) with height 200 puts this one at (100, 250).
void Tfm_list::FormShow() {
    Skin1_.ApplySkin(this);
    Skin1_.ApplySkinForm(this, QStringLiteral("listwin"));
    lv->raise(); // the list view sits over the skin surface
    // Directly under the main window, left edges aligned; both measured by
    // their client areas, as the dragging logic measures them.
    if (fm_main_) {
        const QRect main = fm_main_->geometry();
        setGeometry(main.left(), main.top() + main.height(), width(), height());
    }
    state_.ListWindowShown = true;
}

// Only the flag changes; the rows and any engine stay as they were.
void Tfm_list::closeEvent(QCloseEvent* event) {
    // FormCloseQuery: the close is allowed; the window hides, its list stays.
    state_.ListWindowShown = false;
    event->accept();
}

// Positions are in this window's coordinates, rounded to whole pixels.
void Tfm_list::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit FormMouseDown(p.x(), p.y());
}

void Tfm_list::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit FormMouseMove(p.x(), p.y());
}

void Tfm_list::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit FormMouseUp(p.x(), p.y());
}

// --- reading files ---

void Tfm_list::ReadFileIntoList(const QString& path) {
    // If Duration or Length throws, the file is closed before the error goes on to the caller. A
    // row is added only after the file has been read and closed without error.
    AudioFilepaly_.OpenFile(path, 0, 1);
    int64_t duration = 0;
    int64_t length = 0;
    try {
        duration = AudioFilepaly_.Duration();
        length = AudioFilepaly_.Length();
    } catch (...) {
        // Never leave a half-read file open on the shared reader.
        try {
            if (AudioFilepaly_.IsOpen())
                AudioFilepaly_.CloseFile();
        } catch (const std::exception&) {
        }
        throw;
    }
    AudioFilepaly_.CloseFile();

    auto* item = new QTreeWidgetItem(lv);
    item->setText(ColName, QFileInfo(path).fileName());
    item->setText(ColTime, DurationText(duration));
    // Kept as a number; its text is the number's.
    item->setData(ColLength, Qt::DisplayRole, QVariant::fromValue<qint64>(length));
    item->setText(ColPath, path);
}

// An out-of-range index leaves nothing selected. NoUpdate moves the current item without touching
// the selection, and focus is taken only while the window is shown.
void Tfm_list::SelectOnly(int index) {
    lv->clearSelection();
    if (QTreeWidgetItem* item = lv->topLevelItem(index)) {
        item->setSelected(true);
        lv->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    if (state_.ListWindowShown)
        lv->setFocus();
}

// A chooser set through SetFileChooser replaces the dialog entirely; a cancelled dialog gives an
// empty optional.
std::optional<QStringList> Tfm_list::RunOpenDialog() {
    if (chooser_)
        return chooser_();
    if (OpenDialog1->exec() != QDialog::Accepted)
        return std::nullopt;
    return OpenDialog1->selectedFiles();
}

void Tfm_list::SetFileChooser(FileChooser chooser) {
    chooser_ = std::move(chooser);
}

// --- operations ---

void Tfm_list::AddFiles() {
    // Adding the current recording skips both CanAddFiles and the dialog; the new row, the last
    // one, becomes the only selection. If the file cannot be read, a message is shown and no row
    // is added.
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

bool Tfm_list::CanAddFiles() const {
    // A running join reads its files through the same reader; measuring a new
    // file would take it away from the join.
    return !state_.RecordingActive && !state_.PlaybackActive && !state_.JoinActive;
}

void Tfm_list::AddPaths(const QStringList& paths) {
    if (!CanAddFiles())
        return;
    // first is the index the first new row gets. Each successful read selects only that row, so it
    // ends up selected whichever paths failed; a path that fails shows its message and the loop
    // goes on to the next. If every path fails, the selection is unchanged.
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

void Tfm_list::RemoveSelected() {
    // A running join reads the items by index; removing one would shift them.
    if (state_.RecordingActive || state_.PlaybackActive || state_.JoinActive)
        return;
    // i advances only past kept rows, because taking a row shifts the later ones down. With rows 0
    // to 3 and rows 1 and 2 selected, i stays at 1 through both removals and then passes the
    // former row 3.
    for (int i = 0; i < lv->topLevelItemCount();) {
        if (lv->topLevelItem(i)->isSelected())
            delete lv->takeTopLevelItem(i);
        else
            ++i;
    }
    lv->setFocus();
}

void Tfm_list::MoveSelectedUp() {
    MoveSelected(-1);
}

void Tfm_list::MoveSelectedDown() {
    MoveSelected(+1);
}

// Only the first selected row moves, and only within the list: step -1 on row 0 does nothing. The
// rows' display data in all four columns is swapped rather than the items themselves, so
// ProgressRole stays with the row's position. The selection then follows the moved data.
void Tfm_list::MoveSelected(int step) {
    const int i = FirstSelectedIndex();
    if (i < 0 || state_.JoinActive)
        return;
    const int j = i + step;
    if (j < 0 || j >= Count())
        return;
    QTreeWidgetItem* a = lv->topLevelItem(i);
    QTreeWidgetItem* b = lv->topLevelItem(j);
    for (int column = ColName; column <= ColPath; ++column) {
        const QVariant value = a->data(column, Qt::DisplayRole);
        a->setData(column, Qt::DisplayRole, b->data(column, Qt::DisplayRole));
        b->setData(column, Qt::DisplayRole, value);
    }
    a->setSelected(false);
    b->setSelected(true);
    lv->setCurrentItem(b, 0, QItemSelectionModel::NoUpdate);
    lv->setFocus();
}

// Replaces any earlier engine. The engine gets this list as its playlist and RunSaveDialog as the
// way it asks for the output name.
void Tfm_list::SetJoinParts(SettingsFile& settings, IAudioFile2& AudioFileWrite,
                            SampleConverterFactory makeConverter,
                            JoinEngine::ReaderFactory makeReader) {
    join_ = std::make_unique<JoinEngine>(
        state_, settings, AudioFileWrite, AudioFilepaly_, *this, std::move(makeReader),
        std::move(makeConverter),
        [this](const QString& initialDir) { return RunSaveDialog(initialDir); }, this);
}

// Clearing the selected file means an earlier name is not offered again. Cancelling, or accepting
// with nothing chosen, gives an empty optional.
std::optional<QString> Tfm_list::RunSaveDialog(const QString& initialDir) {
    SaveDialog1->setDirectory(initialDir);
    SaveDialog1->selectFile(QString());
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return std::nullopt;
    return SaveDialog1->selectedFiles().constFirst();
}

void Tfm_list::JoinFiles() {
    if (join_)
        join_->JoinFiles();
}

void Tfm_list::FinishJoinAtClose() {
    if (join_)
        join_->FinishAtClose();
}

// Only the flag is cleared here; nothing is called on the engine.
void Tfm_list::btn_stopClick() {
    state_.JoinActive = false;
}

// A click that leaves a selection records the first selected row. A click that empties the
// selection reselects the recorded row, clamped into range: a recorded 5 with three rows becomes
// 2.
void Tfm_list::lvClick() {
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
    lv->topLevelItem(ListLastIndex)->setSelected(true);
}

// --- IPlaylist and item access ---

int Tfm_list::Count() const {
    return lv->topLevelItemCount();
}

// -1 when no row is selected.
int Tfm_list::FirstSelectedIndex() const {
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        if (lv->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

void Tfm_list::SelectItem(int index) {
    if (QTreeWidgetItem* item = lv->topLevelItem(index))
        item->setSelected(true);
}

// This accessor and the ones below return an empty string or 0 for an index outside the list.
QString Tfm_list::ItemPath(int index) const {
    const QTreeWidgetItem* item = lv->topLevelItem(index);
    return item ? item->text(ColPath) : QString();
}

QString Tfm_list::ItemCaption(int index) const {
    const QTreeWidgetItem* item = lv->topLevelItem(index);
    return item ? item->text(ColName) : QString();
}

int64_t Tfm_list::ItemLength(int index) const {
    const QTreeWidgetItem* item = lv->topLevelItem(index);
    return item ? item->data(ColLength, Qt::DisplayRole).toLongLong() : 0;
}

QString Tfm_list::ItemStatus(int index) const {
    const QTreeWidgetItem* item = lv->topLevelItem(index);
    return item ? item->text(ColTime) : QString();
}

void Tfm_list::SetItemStatus(int index, const QString& text) {
    if (QTreeWidgetItem* item = lv->topLevelItem(index))
        item->setText(ColTime, text);
}

// A negative percent clears the progress value rather than storing it.
void Tfm_list::SetItemProgress(int index, int percent) {
    if (QTreeWidgetItem* item = lv->topLevelItem(index))
        item->setData(ColTime, JoinListView::ProgressRole,
                      percent < 0 ? QVariant() : QVariant(percent));
}

// Changes the caption of the Time column's header.
void Tfm_list::SetStatusHeader(const QString& caption) {
    lv->headerItem()->setText(ColTime, caption);
}

} // namespace varnelo
