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

QLineEdit* AddField(QFormLayout* form, const QString& label, const char* name) {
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
    ApplyDialogStyle(*this);

    auto* tags = new QFormLayout;
    infoFileName = AddField(tags, QStringLiteral("File Name:"), "infoFileName");
    QPalette red = infoFileName->palette();
    red.setColor(QPalette::Text, Qt::red);
    infoFileName->setPalette(red);
    infoTitle = AddField(tags, QStringLiteral("Title:"), "infoTitle");
    infoArtist = AddField(tags, QStringLiteral("Artist:"), "infoArtist");
    infoAlbum = AddField(tags, QStringLiteral("Album:"), "infoAlbum");
    infoGenre = new QComboBox;
    infoGenre->setObjectName(QStringLiteral("infoGenre"));
    infoGenre->setEditable(false);
    // A scrolling list of 148 names rather than one as tall as the screen.
    infoGenre->setMaxVisibleItems(16);
    infoGenre->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    tags->addRow(QStringLiteral("Genre:"), infoGenre);
    infoYear = AddField(tags, QStringLiteral("Year:"), "infoYear");
    infoYear->setText(QStringLiteral("0"));
    infoTrack = AddField(tags, QStringLiteral("Track:"), "infoTrack");
    infoTrack->setText(QStringLiteral("0"));
    infoComment = AddField(tags, QStringLiteral("Comment:"), "infoComment");
    for (QLineEdit* digits : {infoYear, infoTrack}) {
        digits->installEventFilter(this);
        // Every character arrives as a key press the digit filter sees.
        digits->setAttribute(Qt::WA_InputMethodEnabled, false);
        digits->setAcceptDrops(false);
    }

    streamGroup = new QGroupBox;
    auto* stream = new QFormLayout(streamGroup);
    infoFrequency = AddField(stream, QStringLiteral("Frequency:"), "infoFrequency");
    infoBitrate = AddField(stream, QStringLiteral("Bitrate:"), "infoBitrate");
    infoDuration = AddField(stream, QStringLiteral("Duration:"), "infoDuration");
    infoChannels = AddField(stream, QStringLiteral("Channels:"), "infoChannels");
    infoSamples = AddField(stream, QStringLiteral("Samples:"), "infoSamples");
    infoSize = AddField(stream, QStringLiteral("Size:"), "infoSize");
    infoBitsPerSample = AddField(stream, QStringLiteral("BitsPerSample:"), "infoBitsPerSample");
    infoFormatTag = AddField(stream, QStringLiteral("FormatTag:"), "infoFormatTag");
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
    connectGuarded(okButton, &QPushButton::clicked, this, &TagEditor::Ok);
    connectGuarded(clearButton, &QPushButton::clicked, this, &TagEditor::Clear);
    connectGuarded(cancelButton, &QPushButton::clicked, this, &TagEditor::Cancel);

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
    root->setSizeConstraint(QLayout::SetFixedSize);

    FillGenreList();
}

TagEditor::~TagEditor() = default;

void TagEditor::SetJoinList(SelectedItemSource selectedItem) {
    selectedItem_ = std::move(selectedItem);
}

// The genre list: position i holds genre i.
void TagEditor::FillGenreList() {
    for (int i = 0; i < IAudioInfo::kGenreCount; ++i)
        infoGenre->addItem(audioInfo_.GenreName(i));
    infoGenre->setCurrentIndex(-1);
}

void TagEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored from its minimised state keeps the user's edits.
    if (event->spontaneous())
        return;
    try {
        LoadForShow();
        infoTitle->setFocus();
    } catch (const std::exception& error) {
        // Nothing to edit: the editor closes at once and says why.
        const QString message = MessageOf(error);
        QMetaObject::invokeMethod(
            this,
            [this, message] {
                reject();
                ShowInfoBox(nullptr, message);
            },
            Qt::QueuedConnection);
    }
}

void TagEditor::LoadForShow() {
    const std::optional<TagEditorItem> item = selectedItem_ ? selectedItem_() : std::nullopt;
    if (!item) {
        ShowStoredTags();
        return;
    }
    IAudioInfo& info = audioInfo_;
    // Until the file is read, "OK" has nothing to store or write.
    EditingStoredTags = false;
    shownPath_.clear();
    info.ReadFromFile(item->path);
    shownPath_ = item->path;
    infoFileName->setText(item->caption);
    infoTitle->setText(info.infoTitle());
    infoArtist->setText(info.infoArtist());
    infoAlbum->setText(info.infoAlbum());
    SelectGenre(info.infoGenreIndex());
    infoComment->setText(info.infoComments());
    infoYear->setText(QString::number(info.infoYear()));
    infoTrack->setText(QString::number(info.infoTrack()));
    ShowStreamFields();
}

void TagEditor::ShowStoredTags() {
    const SettingsFile& s = settings_;
    shownPath_.clear();
    infoFileName->clear();
    infoTrack->setText(s.read(kTrack));
    infoYear->setText(s.read(kYear));
    infoTitle->setText(s.read(kTitle));
    infoArtist->setText(s.read(kArtist));
    infoAlbum->setText(s.read(kAlbum));
    SelectGenre(GenreIndex(s.read(kGenre), [this](int i) { return infoGenre->itemText(i); }));
    infoComment->setText(s.read(kComment));
    EditingStoredTags = true;
}

void TagEditor::ShowStreamFields() {
    const IAudioInfo& info = audioInfo_;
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
void TagEditor::SelectGenre(int index) {
    infoGenre->setCurrentIndex(IAudioInfo::GenreOrNone(index));
}

void TagEditor::Ok() {
    if (Writing())
        return;
    try {
        if (EditingStoredTags) {
            if (StoreTags())
                accept();
        } else {
            StartWritingShownFile();
        }
    } catch (const AppError& error) {
        // A settings file that cannot be written: the editor stays open with
        // every value typed, so the user loses nothing.
        ShowInfoBox(this, error.message());
    }
}

bool TagEditor::StoreTags() {
    // The settings file gives back at most kMaxTextLength characters.
    const std::pair<QLineEdit*, const char*> texts[] = {
        {infoTitle, "title"}, {infoArtist, "artist"}, {infoAlbum, "album"},
        {infoYear, "year"},   {infoTrack, "track"},   {infoComment, "comment"}};
    for (const auto& [edit, name] : texts) {
        if (edit->text().size() > kMaxTextLength) {
            ShowInfoBox(this, QStringLiteral("The %1 is too long to be stored: stored tags hold "
                                             "at most %2 characters.")
                                  .arg(QLatin1String(name))
                                  .arg(kMaxTextLength));
            edit->setFocus();
            return false;
        }
    }
    const auto store = [this](const SettingKey<QString>& key, const QLineEdit* edit) {
        settings_.write(key, Quoted(edit->text()));
    };
    store(kTrack, infoTrack);
    store(kYear, infoYear);
    store(kTitle, infoTitle);
    store(kArtist, infoArtist);
    store(kAlbum, infoAlbum);
    settings_.write(kGenre, QString::number(infoGenre->currentIndex()));
    store(kComment, infoComment);
    return true;
}

void TagEditor::StartWritingShownFile() {
    IAudioInfo& info = audioInfo_;
    info.setInfoTitle(infoTitle->text());
    info.setInfoArtist(infoArtist->text());
    info.setInfoAlbum(infoAlbum->text());
    info.setInfoGenreIndex(infoGenre->currentIndex());
    info.setInfoComments(infoComment->text());
    if (!SetTagNumber(infoYear->text(), [&](int v) { info.setInfoYear(v); })) {
        ShowInfoBox(this, QStringLiteral("Invalid Year Value"));
        infoYear->setFocus();
        return;
    }
    if (!SetTagNumber(infoTrack->text(), [&](int v) { info.setInfoTrack(v); })) {
        ShowInfoBox(this, QStringLiteral("Invalid Track Value"));
        infoTrack->setFocus();
        return;
    }
    write_ = BackgroundFileWork::Start(this, info.WriteToFileWork(shownPath_),
                                       [this](const QString& error) { WriteEnded(error); });
    ShowWriting(true);
}

void TagEditor::WriteEnded(const QString& error) {
    write_.reset();
    ShowWriting(false);
    if (error.isEmpty()) {
        accept();
        return;
    }
    // A file that cannot be written: the editor stays open with every value
    // typed, so the user loses nothing.
    ShowInfoBox(this, error);
}

void TagEditor::ShowWriting(bool writing) {
    for (QWidget* input :
         std::initializer_list<QWidget*>{infoTitle, infoArtist, infoAlbum, infoGenre, infoYear,
                                         infoTrack, infoComment, okButton, clearButton})
        input->setEnabled(!writing);
    if (writing) {
        setCursor(Qt::BusyCursor);
        cancelButton->setFocus();
    } else {
        unsetCursor();
    }
}

// "Cancel", the close box and Escape; a write under way is stopped first.
void TagEditor::reject() {
    if (write_) {
        write_->Cancel();
        write_.reset();
        ShowWriting(false);
    }
    QDialog::reject();
}

void TagEditor::Clear() {
    for (QLineEdit* edit : {infoTitle, infoArtist, infoAlbum, infoComment})
        edit->clear();
    SelectGenre(audioInfo_.infoGenreIndex());
    infoYear->setText(QStringLiteral("0"));
    infoTrack->setText(QStringLiteral("0"));
    ShowStreamFields();
}

void TagEditor::Cancel() {
    reject();
}

bool TagEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // The year and track boxes take digits only.
        if (watched == infoYear || watched == infoTrack)
            return ApplyKeyFilter(key, FilterDigitKey);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace varnelo
