/*
 * Builds and runs the "ID3 info" dialog: the constructor lays out the tag fields, a disabled group
 * of read-only stream fields and three buttons, then fills the genre list from the tag component.
 * Each show that is not a restore from minimised calls loadForShow. When the selected-item source
 * yields an item, it reads that file through IAudioInfo and shows its tags and stream fields.
 * Otherwise it shows the stored tags from the settings file and sets editingStoredTags. "OK" then
 * either writes the texts to the settings file and closes, or copies the fields into the component
 * and starts a background write, whose end in writeEnded closes the dialog or reports the error.
 * While write_ is set, showWriting locks the inputs and reject stops the write before closing.
 */
#include "tags/TagEditor.h"

#include "platform/audio/api/IAudioInfo.h"
#include "platform/core/AppError.h"
#include "platform/core/BackgroundFileWork.h"
#include "platform/core/ErrorReport.h"
#include "platform/shell/InfoBox.h"
#include "settings/SettingsFile.h"
#include "tags/StoredTags.h"
#include "ui/DialogStyle.h"
#include "ui/DigitFilter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace varnelo {

using namespace stored_tags;

namespace {

// Creates a named line edit and adds it as a labelled row. The edit gets its parent only once the
// layout holding the row is installed on the dialog.
QLineEdit* addField(QFormLayout* form, const QString& label, const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    form->addRow(label, edit);
    return edit;
}
} // namespace

TagEditor::TagEditor(IAudioInfo& audioInfo, SettingsFile& settings, QWidget* parent)
    : QDialog(parent), audioInfo_(audioInfo), settings_(settings) {
    setObjectName(QStringLiteral("tagEditor"));
    setWindowTitle(QStringLiteral("ID3 info"));
    // Single-line border: fixed size, system menu and minimise box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);
    // The dialogs' look, set before the controls exist: each control takes it
    // when first shown instead of every one being styled anew at start-up.
    applyDialogStyle(*this);

    auto* tags = new QFormLayout;
    infoFileName = addField(tags, QStringLiteral("File Name:"), "infoFileName");
    // File name text is shown in red, through a copy of the edit's own palette.
    QPalette red = infoFileName->palette();
    red.setColor(QPalette::Text, Qt::red);
    infoFileName->setPalette(red);
    infoTitle = addField(tags, QStringLiteral("Title:"), "infoTitle");
    infoArtist = addField(tags, QStringLiteral("Artist:"), "infoArtist");
    infoAlbum = addField(tags, QStringLiteral("Album:"), "infoAlbum");
    infoGenre = new QComboBox;
    infoGenre->setObjectName(QStringLiteral("infoGenre"));
    infoGenre->setEditable(false);
    // A scrolling list of 148 names rather than one as tall as the screen.
    infoGenre->setMaxVisibleItems(16);
    // Without this popup style, some styles draw the popup as a menu that ignores
    // setMaxVisibleItems.
    infoGenre->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    tags->addRow(QStringLiteral("Genre:"), infoGenre);
    infoYear = addField(tags, QStringLiteral("Year:"), "infoYear");
    // Year and track start at "0", the same default the stored-tag keys kYear and kTrack give.
    infoYear->setText(QStringLiteral("0"));
    infoTrack = addField(tags, QStringLiteral("Track:"), "infoTrack");
    infoTrack->setText(QStringLiteral("0"));
    infoComment = addField(tags, QStringLiteral("Comment:"), "infoComment");
    for (QLineEdit* digits : {infoYear, infoTrack}) {
        digits->installEventFilter(this);
        // Every character arrives as a key press the digit filter sees.
        digits->setAttribute(Qt::WA_InputMethodEnabled, false);
        // A drop inserts text without any key press, so the digit filter would never see it.
        digits->setAcceptDrops(false);
    }

    streamGroup = new QGroupBox;
    auto* stream = new QFormLayout(streamGroup);
    infoFrequency = addField(stream, QStringLiteral("Frequency:"), "infoFrequency");
    infoBitrate = addField(stream, QStringLiteral("Bitrate:"), "infoBitrate");
    infoDuration = addField(stream, QStringLiteral("Duration:"), "infoDuration");
    infoChannels = addField(stream, QStringLiteral("Channels:"), "infoChannels");
    infoSamples = addField(stream, QStringLiteral("Samples:"), "infoSamples");
    infoSize = addField(stream, QStringLiteral("Size:"), "infoSize");
    infoBitsPerSample = addField(stream, QStringLiteral("BitsPerSample:"), "infoBitsPerSample");
    infoFormatTag = addField(stream, QStringLiteral("FormatTag:"), "infoFormatTag");
    for (QLineEdit* edit : {infoFrequency, infoBitrate, infoDuration, infoChannels, infoSamples,
                            infoSize, infoBitsPerSample, infoFormatTag})
        edit->setReadOnly(true);
    streamGroup->setEnabled(false); // the user cannot change stream information

    okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setObjectName(QStringLiteral("okButton"));
    clearButton = new QPushButton(QStringLiteral("Clear"));
    clearButton->setObjectName(QStringLiteral("clearButton"));
    cancelButton = new QPushButton(QStringLiteral("Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connectGuarded(okButton, &QPushButton::clicked, this, &TagEditor::ok);
    connectGuarded(clearButton, &QPushButton::clicked, this, &TagEditor::clear);
    connectGuarded(cancelButton, &QPushButton::clicked, this, &TagEditor::cancel);

    auto* columns = new QHBoxLayout;
    columns->addLayout(tags, 3);
    columns->addWidget(streamGroup, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(clearButton);
    buttons->addWidget(cancelButton);
    auto* root = new QVBoxLayout(this);
    root->addLayout(columns);
    root->addLayout(buttons);
    // The dialog's size follows the layout's size hint and cannot be dragged, which matches the
    // fixed-size window flags.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // Runs last, once infoGenre exists; the list is filled once, and each show then only selects
    // from it.
    fillGenreList();
}

TagEditor::~TagEditor() = default;

// An empty function counts as no join list: loadForShow tests it before calling it.
void TagEditor::setJoinList(SelectedItemSource selectedItem) {
    selectedItem_ = std::move(selectedItem);
}

// The genre list: position i holds genre i.
void TagEditor::fillGenreList() {
    for (int i = 0; i < IAudioInfo::kGenreCount; ++i)
        infoGenre->addItem(audioInfo_.genreName(i));
    // No genre is shown until a show selects one; position i is genre i, so currentIndex() is
    // always a genre index or -1.
    infoGenre->setCurrentIndex(-1);
}

void TagEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored from its minimised state keeps the user's edits.
    if (event->spontaneous())
        return;
    try {
        loadForShow();
        infoTitle->setFocus();
    } catch (const std::exception& error) {
        // Nothing to edit: the editor closes at once and says why.
        const QString message = messageOf(error);
        // The close is queued to run after showEvent returns, so the dialog finishes showing
        // before reject() hides it. The info box gets no parent because the editor is closing.
        QMetaObject::invokeMethod(
            this,
            [this, message] {
                reject();
                showInfoBox(nullptr, message);
            },
            Qt::QueuedConnection);
    }
}

void TagEditor::loadForShow() {
    const std::optional<TagEditorItem> item = selectedItem_ ? selectedItem_() : std::nullopt;
    if (!item) {
        showStoredTags();
        return;
    }
    IAudioInfo& info = audioInfo_;
    // Until the file is read, "OK" has nothing to store or write.
    editingStoredTags = false;
    // The path is cleared before the read and set only after readFromFile returns, so a read that
    // throws leaves no path from an earlier show.
    shownPath_.clear();
    info.readFromFile(item->path);
    shownPath_ = item->path;
    infoFileName->setText(item->caption);
    infoTitle->setText(info.infoTitle());
    infoArtist->setText(info.infoArtist());
    infoAlbum->setText(info.infoAlbum());
    selectGenre(info.infoGenreIndex());
    infoComment->setText(info.infoComments());
    infoYear->setText(QString::number(info.infoYear()));
    infoTrack->setText(QString::number(info.infoTrack()));
    // The stream fields come from the file just read; only file mode refreshes them.
    showStreamFields();
}

void TagEditor::showStoredTags() {
    const SettingsFile& s = settings_;
    shownPath_.clear();
    infoFileName->clear();
    infoTrack->setText(s.read(kTrack));
    infoYear->setText(s.read(kYear));
    infoTitle->setText(s.read(kTitle));
    infoArtist->setText(s.read(kArtist));
    infoAlbum->setText(s.read(kAlbum));
    // The combo's item texts are the component's genre names, so a name written by hand into the
    // settings file is matched against those. A stored "12" selects item 12.
    selectGenre(genreIndex(s.read(kGenre), [this](int i) { return infoGenre->itemText(i); }));
    infoComment->setText(s.read(kComment));
    // This is set only after every field is filled.
    editingStoredTags = true;
}

void TagEditor::showStreamFields() {
    const IAudioInfo& info = audioInfo_;
    // Frequency, bitrate and duration carry their units; the other counts are shown as bare
    // numbers.
    infoFrequency->setText(QString::number(info.infoFrequency()) + QStringLiteral(" Hz"));
    infoBitrate->setText(QString::number(info.infoBitrate()) + QStringLiteral(" bps"));
    infoDuration->setText(QString::number(info.infoDuration()) + QStringLiteral(" ms"));
    infoChannels->setText(QString::number(info.infoChannels()));
    infoSamples->setText(QString::number(info.infoSamples()));
    infoSize->setText(QString::number(info.infoSize()));
    infoBitsPerSample->setText(QString::number(info.infoBitsPerSample()));
    infoFormatTag->setText(QString::number(info.infoFormatTag()));
}

// A genre index outside the list selects no genre.
void TagEditor::selectGenre(int index) {
    infoGenre->setCurrentIndex(IAudioInfo::genreOrNone(index));
}

void TagEditor::ok() {
    // "OK" is disabled during a write, but ok() is public; this guard keeps a second write from
    // replacing write_.
    if (writing())
        return;
    try {
        if (editingStoredTags) {
            // On false, storeTags has already said why and focused the long field, so the editor
            // stays open.
            if (storeTags())
                accept();
        } else {
            startWritingShownFile();
        }
    } catch (const AppError& error) {
        // A settings file that cannot be written: the editor stays open with
        // every value typed, so the user loses nothing.
        showInfoBox(this, error.message());
    }
}

bool TagEditor::storeTags() {
    // The settings file gives back at most kMaxTextLength characters.
    const std::pair<QLineEdit*, const char*> texts[] = {
        {infoTitle, "title"}, {infoArtist, "artist"}, {infoAlbum, "album"},
        {infoYear, "year"},   {infoTrack, "track"},   {infoComment, "comment"}};
    for (const auto& [edit, name] : texts) {
        // Every length is checked before anything is written, so one field that is too long stores
        // nothing. For example, a 2048-character title shows the box, focuses the title and
        // returns false.
        if (edit->text().size() > kMaxTextLength) {
            showInfoBox(this, QStringLiteral("The %1 is too long to be stored: stored tags hold "
                                             "at most %2 characters.")
                                  .arg(QLatin1String(name))
                                  .arg(kMaxTextLength));
            edit->setFocus();
            return false;
        }
    }
    const auto store = [this](const SettingKey<QString>& key, const QLineEdit* edit) {
        // quoted() keeps leading or trailing blanks and quotes from being lost when the file is
        // read back, e.g. a title " Live" is stored inside quotes.
        settings_.write(key, quoted(edit->text()));
    };
    store(kTrack, infoTrack);
    store(kYear, infoYear);
    store(kTitle, infoTitle);
    store(kArtist, infoArtist);
    store(kAlbum, infoAlbum);
    // The genre is stored as a bare index (-1 when none is selected), not through quoted(), and is
    // read back through genreIndex.
    settings_.write(kGenre, QString::number(infoGenre->currentIndex()));
    store(kComment, infoComment);
    return true;
}

void TagEditor::startWritingShownFile() {
    IAudioInfo& info = audioInfo_;
    // The texts reach the component before year and track are checked. A refused number therefore
    // leaves them set in the component but starts no write.
    info.setInfoTitle(infoTitle->text());
    info.setInfoArtist(infoArtist->text());
    info.setInfoAlbum(infoAlbum->text());
    info.setInfoGenreIndex(infoGenre->currentIndex());
    info.setInfoComments(infoComment->text());
    // setTagNumber is false both for text that is no whole number and for a value the component
    // throws AppError on.
    if (!setTagNumber(infoYear->text(), [&](int v) { info.setInfoYear(v); })) {
        showInfoBox(this, QStringLiteral("Invalid Year Value"));
        infoYear->setFocus();
        return;
    }
    if (!setTagNumber(infoTrack->text(), [&](int v) { info.setInfoTrack(v); })) {
        showInfoBox(this, QStringLiteral("Invalid Track Value"));
        infoTrack->setFocus();
        return;
    }
    // The file written is shownPath_, the one read at show time. writeEnded treats an empty error
    // text as success.
    write_ = BackgroundFileWork::start(this, info.writeToFileWork(shownPath_),
                                       [this](const QString& error) { writeEnded(error); });
    // write_ is already set here, so writing() is true from now until writeEnded or reject resets
    // it.
    showWriting(true);
}

void TagEditor::writeEnded(const QString& error) {
    // write_ is reset before the inputs come back, so the next "OK" is not swallowed by the
    // writing() guard.
    write_.reset();
    showWriting(false);
    if (error.isEmpty()) {
        accept();
        return;
    }
    // A file that cannot be written: the editor stays open with every value
    // typed, so the user loses nothing.
    showInfoBox(this, error);
}

void TagEditor::showWriting(bool writing) {
    for (QWidget* input :
         std::initializer_list<QWidget*>{infoTitle, infoArtist, infoAlbum, infoGenre, infoYear,
                                         infoTrack, infoComment, okButton, clearButton})
        input->setEnabled(!writing);
    if (writing) {
        setCursor(Qt::BusyCursor);
        // Focus moves to Cancel because the focused field is being disabled.
        cancelButton->setFocus();
    } else {
        unsetCursor();
    }
}

// "Cancel", the close box and Escape; a write under way is stopped first.
void TagEditor::reject() {
    // The write is cancelled and dropped before the dialog closes, so its end callback has no work
    // left to report.
    if (write_) {
        write_->cancel();
        write_.reset();
        showWriting(false);
    }
    QDialog::reject();
}

void TagEditor::clear() {
    for (QLineEdit* edit : {infoTitle, infoArtist, infoAlbum, infoComment})
        edit->clear();
    // The genre and stream fields are taken from what the component holds now (the last file read
    // into it), not reset to empty.
    selectGenre(audioInfo_.infoGenreIndex());
    infoYear->setText(QStringLiteral("0"));
    infoTrack->setText(QStringLiteral("0"));
    showStreamFields();
}

void TagEditor::cancel() {
    // Cancel goes through reject(), so it too stops a running write.
    reject();
}

bool TagEditor::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the year and track boxes go through the digit filter, and
    // applyKeyFilter's result decides whether the event is consumed. Every other event goes to
    // QDialog.
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // The year and track boxes take digits only.
        if (watched == infoYear || watched == infoTrack)
            return applyKeyFilter(key, filterDigitKey);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace varnelo
