/*
 * A topic tree selects one of five group-box panes, and some topics also lay the source window or
 * the schedule dialog over this dialog. Showing the dialog anew loads every control from the
 * settings file. OK writes the controls back key by key, asking the audio writer to accept a
 * bitrate-mode OGG combination before storing the OGG keys. Default only resets controls, so the
 * file is unchanged until OK. The schedule dialog is either passed in or made by a factory when
 * its topic is first chosen, and the folder dialog is attached after construction and may be null.
 */
#include "settings/SettingsDialog.h"

#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"
#include "platform/core/ErrorReport.h"
#include "platform/shell/DesktopShell.h"
#include "platform/shell/InfoBox.h"
#include "settings/HelpPages.h"
#include "settings/OutputFolderDialog.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SourceDialog.h"
#include "settings/UpDown.h"
#include "settings/ValueTables.h"
#include "ui/DialogStyle.h"
#include "ui/DigitFilter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>
#include <utility>

namespace varnelo {

const char* const SettingsDialog::kWebAddress = "https://www.varnelo.example.com";
const char* const SettingsDialog::kSalesAddress = "sales@varnelo.example.com";
const char* const SettingsDialog::kSupportAddress = "support@varnelo.example.com";

namespace {

// Unlike a click, setting a radio button from code may also leave its whole
// group without a selection (a stored "false" for both naming modes).
void setRadio(QRadioButton* button, bool selected) {
    if (selected) {
        button->setChecked(true);
        return;
    }
    // An auto-exclusive button that is the checked one of its group ignores setChecked(false).
    // Turning exclusivity off for the call lets it clear, and it is turned back on at once.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

// A stored position outside the list (only possible by editing the file by
// hand) shows the key's default position rather than an empty list.
void loadListPosition(const SettingsFile& settings, QComboBox* list, const SettingKey<int>& key) {
    const int stored = settings.read(key);
    // For example, a stored 7 in a five-entry list fails `stored < count` and shows the key's
    // default index; a stored -1 does the same.
    list->setCurrentIndex(stored >= 0 && stored < list->count() ? stored : key.defaultValue());
}

} // namespace

QString SettingsDialog::oggRefusedMessage() {
    // Qt's message box breaks lines at "\n" ("\r" would show as nothing).
    return QStringList{QStringLiteral("This OGG format is not supported. "),
                       QStringLiteral("You have set too high frequency and too low bitrate or "
                                      "otherwise. "),
                       QStringLiteral("Please adjust the frequency or bitrate.")}
        .join(QLatin1Char('\n'));
}

// Wraps the given dialog in a factory that just returns it, and also stores it in scheduleDialog_.
// showPane calls the factory only while scheduleDialog_ is null, so here the factory goes unused.
SettingsDialog::SettingsDialog(SettingsFile& settings, IAudioWriter& writer,
                               SourceDialog& sourceDialog, QWidget& scheduleDialog, QWidget* parent)
    : SettingsDialog(
          settings, writer, sourceDialog,
          [&scheduleDialog]() -> QWidget& { return scheduleDialog; }, parent) {
    scheduleDialog_ = &scheduleDialog;
}

// Here scheduleDialog_ is left to showPane, which calls the factory when the schedule topic is
// chosen and keeps the widget it returns.
SettingsDialog::SettingsDialog(SettingsFile& settings, IAudioWriter& writer,
                               SourceDialog& sourceDialog, std::function<QWidget&()> scheduleDialog,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settings_(settings), writer_(writer), sourceDialog_(sourceDialog),
      makeScheduleDialog_(std::move(scheduleDialog)) {
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(389, 273);
    applyDialogStyle(*this);

    // All five panes must exist before aboutPane is shown, because showOnly touches every one of
    // them.
    buildTree();
    buildSourcePane();
    buildFilePane();
    buildFormatPane();
    buildOggPane();
    buildAboutPane();
    // Before the first click on the tree the About pane is shown.
    aboutPane->show();

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(4, 243, 59, 26);
    restoreDefaultsButton = new QPushButton(QStringLiteral("Default"), this);
    restoreDefaultsButton->setGeometry(67, 243, 59, 26);
    connectGuarded(okButton, &QPushButton::clicked, this, &SettingsDialog::ok);
    connectGuarded(restoreDefaultsButton, &QPushButton::clicked, this,
                   &SettingsDialog::restoreDefaults);
}

// May be left null, in which case showFolderDialog does nothing.
void SettingsDialog::setOutputFolderDialog(OutputFolderDialog* folderDialog) {
    folderDialog_ = folderDialog;
}

// --- loading and saving --------------------------------------------------

void SettingsDialog::showEvent(QShowEvent* event) {
    // A window restored from the task bar is not shown anew.
    if (!event->spontaneous())
        loadFromSettings();
    QDialog::showEvent(event);
}

void SettingsDialog::loadFromSettings() {
    using namespace setting_keys;
    SettingsFile& s = settings_;
    limitEnabledBox->setChecked(s.read(kLengthLimitOn));
    // The enabled states of the by-time option and the seconds box are stored keys of their own,
    // not derived here from the limit box.
    setRadio(limitByTimeOption, s.read(kLimitByTime));
    limitByTimeOption->setEnabled(s.read(kLimitByTimeEnabled));
    limitSecondsEdit->setText(s.read(kLimitSeconds));
    limitSecondsEdit->setEnabled(s.read(kLimitSecondsEnabled));
    stopAtLimitBox->setChecked(s.read(kLimitStops));
    newFileAtLimitBox->setChecked(s.read(kLimitStartsNewFile));

    loadListPosition(s, formatBox, kOutputFormat);
    mainNameEdit->setText(s.read(kOutputName));
    setRadio(dateTimeNameOption, s.read(kNameByTime));
    setRadio(customNameOption, s.read(kNameCustom));
    outputFolderEdit->setText(s.read(kOutputDir));

    loadListPosition(s, channelsBox, kOggChannel);
    loadListPosition(s, frequencyBox, kOggFrequency);
    loadListPosition(s, bitrateBox, kOggBitrate);
    loadListPosition(s, maxBitrateBox, kOggMaxBitrate);
    loadListPosition(s, minBitrateBox, kOggMinBitrate);
    qualityEnabledBox->setChecked(s.read(kOggQualityOn));
    qualityUpDown->setPosition(s.read(kOggQuality));
    // The quality and bitrate enabled states have no keys, so they are derived from the quality
    // box after it is loaded.
    applyQualityRule();
}

// The limit and output keys are written before the OGG check. A refused combination therefore
// returns with those keys already stored, the OGG keys unchanged, and the dialog still open.
void SettingsDialog::ok() {
    // Key by key; a refused write throws and leaves the remaining keys alone.
    using namespace setting_keys;
    SettingsFile& s = settings_;
    s.write(kLengthLimitOn, limitEnabledBox->isChecked());
    s.write(kLimitByTime, limitByTimeOption->isChecked());
    s.write(kLimitByTimeEnabled, limitByTimeOption->isEnabled());
    s.write(kLimitSeconds, limitSecondsEdit->text());
    s.write(kLimitSecondsEnabled, limitSecondsEdit->isEnabled());
    s.write(kLimitStops, stopAtLimitBox->isChecked());
    s.write(kLimitStartsNewFile, newFileAtLimitBox->isChecked());

    s.write(kOutputFormat, formatBox->currentIndex());
    s.write(kOutputName, mainNameEdit->text());
    s.write(kNameByTime, dateTimeNameOption->isChecked());
    s.write(kNameCustom, customNameOption->isChecked());
    s.write(kOutputDir, outputFolderEdit->text());

    // Only bitrate mode is checked, meaning the quality box is unticked. Quality mode is stored
    // without asking the writer.
    if (!qualityEnabledBox->isChecked()) {
        // The arguments are: frequency from its table, channel count as index + 1 (index 0 means 1
        // channel), the minimum bitrate twice, then the maximum. Each tableValue call is given its
        // key's default as the fallback.
        const int minimum =
            tableValue(kBitrateTable, minBitrateBox->currentIndex(), kOggMinBitrate.defaultValue());
        const bool supported = writer_.checkOggFormat(
            tableValue(kFrequencyTable, frequencyBox->currentIndex(), kOggFrequency.defaultValue()),
            channelsBox->currentIndex() + 1, minimum, minimum,
            tableValue(kBitrateTable, maxBitrateBox->currentIndex(),
                       kOggMaxBitrate.defaultValue()));
        if (!supported) {
            showInfoBox(this, oggRefusedMessage());
            return;
        }
    }

    s.write(kOggChannel, channelsBox->currentIndex());
    s.write(kOggFrequency, frequencyBox->currentIndex());
    s.write(kOggBitrate, bitrateBox->currentIndex());
    s.write(kOggMaxBitrate, maxBitrateBox->currentIndex());
    s.write(kOggMinBitrate, minBitrateBox->currentIndex());
    s.write(kOggQualityOn, qualityEnabledBox->isChecked());
    s.write(kOggQuality, qualityUpDown->position());

    // accept() closes the dialog with the Accepted result. When ok() runs while the dialog is
    // hidden, the keys are still written but nothing is closed.
    if (isVisible())
        accept();
}

// Only controls change here; nothing reaches the settings file until OK.
void SettingsDialog::restoreDefaults() {
    using namespace setting_keys;
    // Unticking the box and then applying the rule disables both the by-time option and the
    // seconds box.
    if (limitEnabledBox->isChecked()) {
        limitEnabledBox->setChecked(false);
        applyLimitEnabled();
    }
    // Ticked, although an empty settings file reads as unticked.
    stopAtLimitBox->setChecked(true);
    formatBox->setCurrentIndex(kOutputFormat.defaultValue());
    mainNameEdit->setText(kOutputName.defaultValue());
    // Checking the date-time option unchecks the custom one through auto-exclusivity. The handler
    // then refreshes the example labels.
    if (!dateTimeNameOption->isChecked()) {
        dateTimeNameOption->setChecked(true);
        dateTimeNameChosen();
    }
    channelsBox->setCurrentIndex(kOggChannel.defaultValue());
    frequencyBox->setCurrentIndex(kOggFrequency.defaultValue());
    maxBitrateBox->setCurrentIndex(kOggMaxBitrate.defaultValue());
    minBitrateBox->setCurrentIndex(kOggMinBitrate.defaultValue());
    // These states are set outright because applyQualityRule runs only when the quality box was
    // unticked. Together they leave the same states the rule gives with quality on.
    minBitrateBox->setEnabled(false);
    maxBitrateBox->setEnabled(false);
    if (!qualityEnabledBox->isChecked()) {
        qualityEnabledBox->setChecked(true);
        applyQualityRule();
    }
    qualityUpDown->setPosition(kOggQuality.defaultValue());
    qualityUpDown->setEnabled(true);
    qualityEdit->setEnabled(true);
}

// --- panes -----------------------------------------------------------------

void SettingsDialog::showOnly(QGroupBox* pane) {
    pane->show();
    // A pane left out of this list would never be hidden by another topic.
    for (QGroupBox* other : {sourcePane, lengthPane, formatPane, oggPane, aboutPane})
        if (other != pane)
            other->hide();
}

void SettingsDialog::showOver(QWidget& window, int dx, int dy) {
    // Placed at offsets from this dialog's top-left corner; for example, (133, 31) puts the source
    // window 133 px right and 31 px down.
    window.move(x() + dx, y() + dy);
    // A window shown after this one stays usable while this one is modal:
    // Qt's modality spares the windows that are transient for it.
    (void)winId();
    (void)window.winId();
    // The winId() calls above create the native windows, so windowHandle() is non-null for both
    // here.
    window.windowHandle()->setTransientParent(windowHandle());
    window.show();
    window.raise();
    window.activateWindow();
}

void SettingsDialog::hideScheduleDialog() {
    if (scheduleDialog_)
        scheduleDialog_->hide();
}

// Positions follow the tree's pre-order node order, and out-of-range positions do nothing. Each
// case leaves at most one companion window shown. Topic 2 puts the schedule dialog over the About
// pane, and topic 0 disables the source window's help button.
void SettingsDialog::showPane(int position) {
    switch (position) {
    case 0:
        showOver(sourceDialog_, 133, 31);
        showOnly(sourcePane);
        hideScheduleDialog();
        sourceDialog_.helpButton->setEnabled(false);
        break;
    case 1:
        showOnly(lengthPane);
        sourceDialog_.hide();
        hideScheduleDialog();
        break;
    case 2:
        if (!scheduleDialog_)
            scheduleDialog_ = &makeScheduleDialog_();
        showOver(*scheduleDialog_, 0, 0);
        sourceDialog_.hide();
        showOnly(aboutPane);
        break;
    case 3:
        refreshExampleLabels();
        showOnly(formatPane);
        sourceDialog_.hide();
        hideScheduleDialog();
        break;
    case 4:
        showOnly(oggPane);
        sourceDialog_.hide();
        hideScheduleDialog();
        break;
    case 5:
        showOnly(aboutPane);
        sourceDialog_.hide();
        hideScheduleDialog();
        break;
    default:
        break;
    }
}

void SettingsDialog::showSelectedTopic() {
    const QList<QTreeWidgetItem*> selected = topicTree->selectedItems();
    if (selected.isEmpty())
        return;
    // The overall position counts every node, expanded or not.
    int position = 0;
    // QTreeWidgetItemIterator walks in pre-order, so the second child of the first root, for
    // example, counts as position 2.
    for (QTreeWidgetItemIterator it(topicTree); *it; ++it, ++position)
        if (*it == selected.first()) {
            showPane(position);
            return;
        }
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release is acted on, and by then the press has already moved the
    // selection. The release still goes on to the base filter.
    if (watched == topicTree->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        showSelectedTopic();
    else if (watched == limitSecondsEdit && event->type() == QEvent::KeyPress)
        return filterLimitSecondsKey(event);
    else if (watched == mainNameEdit && event->type() == QEvent::FocusOut)
        mainNameEdited();
    return QDialog::eventFilter(watched, event);
}

bool SettingsDialog::filterLimitSecondsKey(QEvent* event) {
    return applyKeyFilter(*static_cast<QKeyEvent*>(event), filterDigitKey);
}

// --- enabled states and example labels --------------------------------------

void SettingsDialog::applyLimitEnabled() {
    // The seconds box follows the limit box alone here, while applyLimitByTime also requires the
    // by-time option to be checked.
    const bool enabled = limitEnabledBox->isChecked();
    limitByTimeOption->setEnabled(enabled);
    limitSecondsEdit->setEnabled(enabled);
}

void SettingsDialog::applyLimitByTime() {
    limitSecondsEdit->setEnabled(limitByTimeOption->isEnabled() && limitByTimeOption->isChecked());
}

void SettingsDialog::applyQualityRule() {
    const bool quality = qualityEnabledBox->isChecked();
    qualityEdit->setEnabled(quality);
    qualityUpDown->setEnabled(quality);
    // The quality controls and the min and max bitrate lists are always enabled opposite to each
    // other.
    minBitrateBox->setEnabled(!quality);
    maxBitrateBox->setEnabled(!quality);
}

void SettingsDialog::refreshExampleLabels() {
    const QString name = mainNameEdit->text();
    // Both labels use the current name text. For example, the name "rec" gives the custom label
    // "Example:rec.MP3".
    dateTimeExample->setText(QStringLiteral("Example: ") + name +
                             QStringLiteral("-19-05-2006--00;08;04.MP3"));
    customNameExample->setText(QStringLiteral("Example:") + name + QStringLiteral(".MP3"));
}

void SettingsDialog::mainNameEdited() {
    refreshExampleLabels();
}

void SettingsDialog::dateTimeNameChosen() {
    refreshExampleLabels();
}

void SettingsDialog::customNameChosen() {
    if (!customNameOption->isChecked())
        return;
    // An empty name gets a fixed default written into the edit, and both labels are set directly
    // instead of through refreshExampleLabels.
    if (mainNameEdit->text().isEmpty()) {
        mainNameEdit->setText(QStringLiteral("ZEV"));
        customNameExample->setText(QStringLiteral("Example: ZEV.MP3"));
        dateTimeExample->setText(QStringLiteral("Example: ZEV-19-05-2006--00;08;04.MP3"));
        return;
    }
    refreshExampleLabels();
}

// --- other windows, help pages and links ------------------------------------

void SettingsDialog::showSourceWindow() {
    // Uses the same offset as topic 0 in showPane.
    showOver(sourceDialog_, 133, 31);
}

void SettingsDialog::showFolderDialog() {
    // The directory dialog places itself over this window when shown.
    if (folderDialog_)
        showOver(*folderDialog_, 0, 0);
}

void SettingsDialog::showNextPage() {
    // Wraps from the last page back to the first.
    turnHelpPage(helpPages, +1);
}

void SettingsDialog::showPreviousPage() {
    // Wraps from the first page back to the last.
    turnHelpPage(helpPages, -1);
}

// The desktop's handlers open these without blocking; a failure is not reported.
void SettingsDialog::openWebsite() {
    openWebAddress(QString::fromLatin1(kWebAddress));
}

void SettingsDialog::mailSales() {
    openMailTo(QString::fromLatin1(kSalesAddress));
}

void SettingsDialog::mailSupport() {
    openMailTo(QString::fromLatin1(kSupportAddress));
}

} // namespace varnelo
