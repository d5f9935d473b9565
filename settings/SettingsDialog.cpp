#include "settings/SettingsDialog.h"

#include "platform/audio/api/IAudioFile.h"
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

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

namespace varnelo {

const char* const SettingsDialog::WebAddress = "https://www.varnelo.example.com";
const char* const SettingsDialog::SalesAddress = "sales@varnelo.example.com";
const char* const SettingsDialog::SupportAddress = "support@varnelo.example.com";

namespace {

// Unlike a click, setting a radio button from code may also leave its whole
// group without a selection (a stored "false" for both naming modes).
void SetRadio(QRadioButton* button, bool selected) {
    if (selected) {
        button->setChecked(true);
        return;
    }
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

// A stored position outside the list (only possible by editing the file by
// hand) shows the key's default position rather than an empty list.
void LoadListPosition(const SettingsFile& settings, QComboBox* list, const SettingKey<int>& key,
                      int defaultPosition) {
    const int stored = settings.Read(key, defaultPosition);
    list->setCurrentIndex(stored >= 0 && stored < list->count() ? stored : defaultPosition);
}

QGroupBox* MakePane(QWidget* parent, const char* caption, int height) {
    auto* pane = new QGroupBox(QString::fromLatin1(caption), parent);
    pane->setGeometry(129, 2, 257, height);
    pane->hide();
    return pane;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int w, int h = 20) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    return label;
}

QComboBox* MakeList(QWidget* parent, const QStringList& items, int position, int x, int y, int w) {
    auto* list = new QComboBox(parent); // pick-only: not editable
    list->addItems(items);
    list->setCurrentIndex(position);
    list->setGeometry(x, y, w, 22);
    return list;
}

template <std::size_t N> QStringList TableTexts(const std::array<int, N>& table, const char* unit) {
    QStringList texts;
    for (int value : table)
        texts << QString::number(value) + QLatin1String(unit);
    return texts;
}

// A label that reads as a web link and reports a click.
QLabel* MakeLink(QWidget* parent, const QString& text, int x, int y, int w) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("link"));
    label->setText(
        QStringLiteral("<a href=\"#\" style=\"color:#4da3ff;\">%1</a>").arg(text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setCursor(Qt::PointingHandCursor);
    label->setGeometry(x, y, w, 20);
    return label;
}

// The program's icon: the application's own when it has one, otherwise a
// drawn one in the skin's colours (a level bar over a dark tile).
QPixmap ProgramIcon() {
    if (!qApp->windowIcon().isNull())
        return qApp->windowIcon().pixmap(48, 48);
    QPixmap icon(48, 48);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x5a, 0x60, 0x68), 1));
    p.setBrush(QColor(0x26, 0x29, 0x2e));
    p.drawRoundedRect(QRectF(1.5, 1.5, 45, 45), 9, 9);
    const int heights[] = {10, 20, 30, 16, 26, 12, 22};
    for (int i = 0; i < 7; ++i) {
        const int h = heights[i];
        p.fillRect(QRect(8 + i * 5, 24 - h / 2, 3, h), QColor(0x1a, 0xa9, 0xd6));
        p.fillRect(QRect(8 + i * 5, 24 - h / 2, 3, 3), QColor(0x8f, 0xe3, 0xff));
    }
    p.setBrush(QColor(0xff, 0x45, 0x3a));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(39, 39), 4, 4);
    return icon;
}

} // namespace

QString SettingsDialog::OggRefusedMessage() {
    // Qt's message box breaks lines at "\n" ("\r" would show as nothing).
    return QStringList{QStringLiteral("This OGG format is not supported. "),
                       QStringLiteral("You have set too high frequency and too low bitrate or "
                                      "otherwise. "),
                       QStringLiteral("Please adjust the frequency or bitrate.")}
        .join(QLatin1Char('\n'));
}

SettingsDialog::SettingsDialog(SettingsFile& settings, IAudioFile& writer,
                               SourceDialog& sourceDialog, QWidget& scheduleDialog, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settings_(settings), writer_(writer), sourceDialog_(sourceDialog),
      scheduleDialog_(scheduleDialog) {
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(389, 273);
    ApplyDialogStyle(*this);

    BuildTree();
    BuildSourcePane();
    BuildFilePane();
    BuildFormatPane();
    BuildOggPane();
    BuildAboutPane();
    // Before the first click on the tree the About pane is shown.
    aboutPane->show();

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(4, 243, 59, 26);
    restoreDefaultsButton = new QPushButton(QStringLiteral("Default"), this);
    restoreDefaultsButton->setGeometry(67, 243, 59, 26);
    connect(okButton, &QPushButton::clicked, this, &SettingsDialog::Ok);
    connect(restoreDefaultsButton, &QPushButton::clicked, this, &SettingsDialog::RestoreDefaults);
}

void SettingsDialog::SetOutputFolderDialog(OutputFolderDialog* folderDialog) {
    folderDialog_ = folderDialog;
}

// --- building the window -------------------------------------------------

void SettingsDialog::BuildTree() {
    topicTree = new QTreeWidget(this);
    topicTree->setObjectName(QStringLiteral("topicTree"));
    topicTree->setGeometry(4, 6, 122, 231);
    topicTree->setHeaderHidden(true);
    topicTree->setIndentation(19);
    // Top-level nodes start at the left edge, leaving their names the room.
    topicTree->setRootIsDecorated(false);
    topicTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    topicTree->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const char* name :
         {"Recording Source", "File Length Limitation", "Schedule", "Output Format"})
        new QTreeWidgetItem(topicTree, QStringList(QString::fromLatin1(name)));
    new QTreeWidgetItem(topicTree->topLevelItem(3), QStringList(QStringLiteral("OGG")));
    new QTreeWidgetItem(topicTree, QStringList(QStringLiteral("About")));
    // A node opens when it is selected.
    connect(topicTree, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* current) {
        if (current)
            current->setExpanded(true);
    });
    // Only a mouse click switches panes; moving the selection by keyboard does not.
    topicTree->viewport()->installEventFilter(this);
}

void SettingsDialog::BuildSourcePane() {
    sourcePane =
        MakePane(this, "----------------------Recording Source----------------------------", 268);
    sourceHelpGroup = new QGroupBox(QStringLiteral("Help"), sourcePane);
    sourceHelpGroup->setGeometry(8, 20, 241, 210);
    for (int i = 0; i < 4; ++i) {
        helpPages[i] = MakeHelpPage(sourceHelpGroup, i);
        helpPages[i]->setObjectName(QStringLiteral("helpPage%1").arg(i + 1));
        helpPages[i]->setGeometry(8, 22, 225, 180);
    }
    previousPageButton = new QPushButton(QStringLiteral("Preview"), sourcePane);
    previousPageButton->setGeometry(8, 236, 75, 24);
    nextPageButton = new QPushButton(QStringLiteral("Next"), sourcePane);
    nextPageButton->setGeometry(91, 236, 75, 24);
    openSourceButton = new QPushButton(QStringLiteral("Set"), sourcePane);
    openSourceButton->setGeometry(174, 236, 75, 24);
    connect(previousPageButton, &QPushButton::clicked, this, &SettingsDialog::ShowPreviousPage);
    connect(nextPageButton, &QPushButton::clicked, this, &SettingsDialog::ShowNextPage);
    connect(openSourceButton, &QPushButton::clicked, this, &SettingsDialog::ShowSourceWindow);
}

void SettingsDialog::BuildFilePane() {
    lengthPane = MakePane(
        this, "--------------------------File Length Limitation---------------------", 268);
    limitEnabledBox =
        new QCheckBox(QStringLiteral("Enable File Length Limitation System"), lengthPane);
    limitEnabledBox->setGeometry(10, 24, 240, 22);

    limitGroup = new QGroupBox(QStringLiteral("File Limitation"), lengthPane);
    limitGroup->setGeometry(8, 54, 241, 62);
    limitByTimeOption = new QRadioButton(QStringLiteral("Time: "), limitGroup);
    limitByTimeOption->setGeometry(10, 26, 64, 22);
    limitByTimeOption->setChecked(true);
    limitSecondsEdit = new QLineEdit(QStringLiteral("120"), limitGroup);
    limitSecondsEdit->setObjectName(QStringLiteral("limitSecondsEdit"));
    limitSecondsEdit->setGeometry(78, 26, 80, 22);
    limitSecondsEdit->installEventFilter(this);
    MakeLabel(limitGroup, QStringLiteral("Seconds"), 166, 27, 64);

    stopAtLimitBox =
        new QCheckBox(QStringLiteral("Stop recording when the limit is reached "), lengthPane);
    stopAtLimitBox->setGeometry(10, 128, 240, 22);
    stopAtLimitBox->setChecked(true);
    newFileAtLimitBox =
        new QCheckBox(QStringLiteral("Record a new file when the limit is reached"), lengthPane);
    newFileAtLimitBox->setGeometry(10, 154, 240, 22);

    connect(limitEnabledBox, &QCheckBox::clicked, this, &SettingsDialog::ApplyLimitEnabled);
    connect(limitByTimeOption, &QRadioButton::clicked, this, &SettingsDialog::ApplyLimitByTime);
}

void SettingsDialog::BuildFormatPane() {
    formatPane = MakePane(
        this, "------------------------------Output Format----------------------------", 268);
    auto* dirGroup = new QGroupBox(QStringLiteral("Output Directory:"), formatPane);
    dirGroup->setGeometry(8, 20, 241, 52);
    outputFolderEdit = new QLineEdit(DefaultOutputDirectory(), dirGroup);
    outputFolderEdit->setObjectName(QStringLiteral("outputFolderEdit"));
    outputFolderEdit->setGeometry(8, 22, 194, 22);
    chooseFolderButton = new QPushButton(QStringLiteral("..."), dirGroup);
    chooseFolderButton->setGeometry(206, 22, 27, 22);

    MakeLabel(formatPane, QStringLiteral("Output Format:"), 10, 80, 90, 22);
    formatBox = MakeList(formatPane, {QStringLiteral("OGG File (*.ogg)")}, 0, 102, 80, 147);
    MakeLabel(formatPane, QStringLiteral("Main name:"), 10, 106, 90, 22);
    mainNameEdit = new QLineEdit(QStringLiteral("ZEV"), formatPane);
    mainNameEdit->setObjectName(QStringLiteral("mainNameEdit"));
    mainNameEdit->setGeometry(102, 106, 147, 22);
    mainNameEdit->installEventFilter(this);

    auto* nameGroup = new QGroupBox(QStringLiteral("Output Name:"), formatPane);
    nameGroup->setGeometry(8, 134, 241, 92);
    dateTimeNameOption = new QRadioButton(QStringLiteral("Date_Time Mode"), nameGroup);
    dateTimeNameOption->setGeometry(8, 20, 225, 20);
    dateTimeNameOption->setChecked(true);
    dateTimeExample = MakeLabel(nameGroup, QStringLiteral("Example: ZEV-19-05-2006--00;08;04.MP3"),
                                14, 40, 224, 16);
    customNameOption = new QRadioButton(QStringLiteral("Custom Name"), nameGroup);
    customNameOption->setGeometry(8, 56, 225, 20);
    customNameExample = MakeLabel(nameGroup, QStringLiteral("Example: ZEV.MP3"), 14, 74, 224, 16);
    for (QLabel* example : {dateTimeExample, customNameExample})
        example->setObjectName(QStringLiteral("example"));

    MakeLabel(formatPane, QStringLiteral("If the filename already exists, the file will be "), 10,
              230, 240, 16);
    MakeLabel(formatPane, QStringLiteral("overwritten automatically.  "), 10, 246, 240, 16);

    connect(chooseFolderButton, &QPushButton::clicked, this, &SettingsDialog::ShowFolderDialog);
    connect(dateTimeNameOption, &QRadioButton::clicked, this, &SettingsDialog::DateTimeNameChosen);
    connect(customNameOption, &QRadioButton::clicked, this, &SettingsDialog::CustomNameChosen);
}

void SettingsDialog::BuildOggPane() {
    oggPane = MakePane(
        this, "---------------------------------OGG---------------------------------------", 268);
    auto* general = new QGroupBox(QStringLiteral("General Options  "), oggPane);
    general->setGeometry(8, 20, 241, 90);
    MakeLabel(general, QStringLiteral("Frequency:  "), 8, 18, 86, 22);
    frequencyBox = MakeList(general, TableTexts(FrequencyTable, " Hz"), 8, 96, 18, 137);
    MakeLabel(general, QStringLiteral("Channet:  "), 8, 42, 86, 22);
    channelsBox = MakeList(
        general, {QString::fromLatin1(ChannelNames[0]), QString::fromLatin1(ChannelNames[1])}, 1,
        96, 42, 137);
    MakeLabel(general, QStringLiteral("Bitrate:  "), 8, 66, 86, 22);
    bitrateBox = MakeList(general, TableTexts(NominalBitrateTable, " Kbps"), 4, 96, 66, 137);

    auto* vbr = new QGroupBox(QStringLiteral("VRB(Variable Bit Rate) "), oggPane);
    vbr->setGeometry(8, 114, 241, 118);
    qualityEnabledBox = new QCheckBox(QStringLiteral("Enable Quality "), vbr);
    qualityEnabledBox->setGeometry(8, 18, 200, 20);
    qualityEnabledBox->setChecked(true);
    MakeLabel(vbr, QStringLiteral("VBR Quality:  "), 8, 42, 86, 22);
    qualityEdit = new QLineEdit(vbr);
    qualityEdit->setObjectName(QStringLiteral("qualityEdit"));
    qualityEdit->setGeometry(96, 42, 60, 22);
    qualityUpDown = new UpDown(*qualityEdit, 0, 1000, vbr);
    qualityUpDown->setGeometry(156, 42, 16, 22);
    qualityUpDown->SetPosition(300);
    const QStringList bitrates = TableTexts(BitrateTable, " Kbps");
    MakeLabel(vbr, QStringLiteral("Min Bitrate:  "), 8, 66, 86, 22);
    minBitrateBox = MakeList(vbr, bitrates, 11, 96, 66, 137);
    minBitrateBox->setEnabled(false);
    MakeLabel(vbr, QStringLiteral("Max Bitrate:  "), 8, 90, 86, 22);
    maxBitrateBox = MakeList(vbr, bitrates, 11, 96, 90, 137);
    maxBitrateBox->setEnabled(false);

    MakeLabel(oggPane, QStringLiteral("8Kbps - poor quality, small file, "), 10, 234, 240, 16);
    MakeLabel(oggPane, QStringLiteral("350Kbps  - good quality, big file"), 10, 249, 240, 16);

    connect(qualityEnabledBox, &QCheckBox::clicked, this, &SettingsDialog::ApplyQualityRule);
}

void SettingsDialog::BuildAboutPane() {
    aboutPane = MakePane(
        this, "---------------------------------About-------------------------------------", 271);
    programIcon = new QLabel(aboutPane);
    programIcon->setPixmap(ProgramIcon());
    programIcon->setGeometry(16, 30, 48, 48);
    auto* name = MakeLabel(aboutPane, QStringLiteral("Varnelo"), 76, 30, 160, 26);
    name->setObjectName(QStringLiteral("programName"));
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    name->setFont(bold);
    MakeLabel(aboutPane, QStringLiteral("Version: ") + QStringLiteral("1.02"), 76, 58, 160);
    for (auto [text, y] :
         {std::pair{"Vavudizu to OGG file. ", 100}, {"Join/Merge OGG file. ", 120}}) {
        QLabel* line = MakeLabel(aboutPane, QString::fromLatin1(text), 16, y, 230);
        line->setObjectName(QStringLiteral("blueLine"));
    }
    MakeLabel(aboutPane, QStringLiteral("Website:  "), 16, 160, 60);
    websiteLink = MakeLink(aboutPane, QStringLiteral("www.varnelo.example.com"), 76, 160, 176);
    MakeLabel(aboutPane, QStringLiteral("E-mail:  "), 16, 186, 60);
    salesMailLink = MakeLink(aboutPane, QString::fromLatin1(SalesAddress), 76, 186, 176);
    supportMailLink = MakeLink(aboutPane, QString::fromLatin1(SupportAddress), 76, 208, 176);
    connect(websiteLink, &QLabel::linkActivated, this, &SettingsDialog::OpenWebsite);
    connect(salesMailLink, &QLabel::linkActivated, this, &SettingsDialog::MailSales);
    connect(supportMailLink, &QLabel::linkActivated, this, &SettingsDialog::MailSupport);
}

// --- loading and saving --------------------------------------------------

void SettingsDialog::showEvent(QShowEvent* event) {
    // A window restored from the task bar is not shown anew.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void SettingsDialog::FormShow() {
    LoadFromSettings();
}

void SettingsDialog::LoadFromSettings() {
    using namespace setting_keys;
    SettingsFile& s = settings_;
    limitEnabledBox->setChecked(s.Read(kLengthLimitOn, false));
    SetRadio(limitByTimeOption, s.Read(kLimitByTime, false));
    limitByTimeOption->setEnabled(s.Read(kLimitByTimeEnabled, false));
    limitSecondsEdit->setText(s.Read(kLimitSeconds, QStringLiteral("120")));
    limitSecondsEdit->setEnabled(s.Read(kLimitSecondsEnabled, false));
    stopAtLimitBox->setChecked(s.Read(kLimitStops, false));
    newFileAtLimitBox->setChecked(s.Read(kLimitStartsNewFile, false));

    LoadListPosition(s, formatBox, kOutputFormat, 0);
    mainNameEdit->setText(s.Read(kOutputName, QStringLiteral("ZEV")));
    SetRadio(dateTimeNameOption, s.Read(kNameByTime, true));
    SetRadio(customNameOption, s.Read(kNameCustom, false));
    outputFolderEdit->setText(s.Read(kOutputDir, DefaultOutputDirectory()));

    LoadListPosition(s, channelsBox, kOggChannel, 1);
    LoadListPosition(s, frequencyBox, kOggFrequency, 8);
    LoadListPosition(s, bitrateBox, kOggBitrate, 4);
    LoadListPosition(s, maxBitrateBox, kOggMaxBitrate, 11);
    LoadListPosition(s, minBitrateBox, kOggMinBitrate, 11);
    qualityEnabledBox->setChecked(s.Read(kOggQualityOn, true));
    qualityUpDown->SetPosition(s.Read(kOggQuality, 300));
    ApplyQualityRule();
}

void SettingsDialog::Ok() {
    // Key by key; a refused write throws and leaves the remaining keys alone.
    using namespace setting_keys;
    SettingsFile& s = settings_;
    s.Write(kLengthLimitOn, limitEnabledBox->isChecked());
    s.Write(kLimitByTime, limitByTimeOption->isChecked());
    s.Write(kLimitByTimeEnabled, limitByTimeOption->isEnabled());
    s.Write(kLimitSeconds, limitSecondsEdit->text());
    s.Write(kLimitSecondsEnabled, limitSecondsEdit->isEnabled());
    s.Write(kLimitStops, stopAtLimitBox->isChecked());
    s.Write(kLimitStartsNewFile, newFileAtLimitBox->isChecked());

    s.Write(kOutputFormat, formatBox->currentIndex());
    s.Write(kOutputName, mainNameEdit->text());
    s.Write(kNameByTime, dateTimeNameOption->isChecked());
    s.Write(kNameCustom, customNameOption->isChecked());
    s.Write(kOutputDir, outputFolderEdit->text());

    if (!qualityEnabledBox->isChecked()) {
        const int minimum = TableValue(BitrateTable, minBitrateBox->currentIndex(), 11);
        const bool supported =
            writer_.CheckOggFormat(TableValue(FrequencyTable, frequencyBox->currentIndex(), 8),
                                   channelsBox->currentIndex() + 1, minimum, minimum,
                                   TableValue(BitrateTable, maxBitrateBox->currentIndex(), 11));
        if (!supported) {
            ShowInfoBox(this, OggRefusedMessage());
            return;
        }
    }

    s.Write(kOggChannel, channelsBox->currentIndex());
    s.Write(kOggFrequency, frequencyBox->currentIndex());
    s.Write(kOggBitrate, bitrateBox->currentIndex());
    s.Write(kOggMaxBitrate, maxBitrateBox->currentIndex());
    s.Write(kOggMinBitrate, minBitrateBox->currentIndex());
    s.Write(kOggQualityOn, qualityEnabledBox->isChecked());
    s.Write(kOggQuality, qualityUpDown->Position());

    if (isVisible())
        accept();
}

void SettingsDialog::RestoreDefaults() {
    if (limitEnabledBox->isChecked()) {
        limitEnabledBox->setChecked(false);
        ApplyLimitEnabled();
    }
    stopAtLimitBox->setChecked(true);
    formatBox->setCurrentIndex(0);
    mainNameEdit->setText(QStringLiteral("ZEV"));
    if (!dateTimeNameOption->isChecked()) {
        dateTimeNameOption->setChecked(true);
        DateTimeNameChosen();
    }
    channelsBox->setCurrentIndex(1);
    frequencyBox->setCurrentIndex(8);
    maxBitrateBox->setCurrentIndex(11);
    minBitrateBox->setCurrentIndex(11);
    minBitrateBox->setEnabled(false);
    maxBitrateBox->setEnabled(false);
    if (!qualityEnabledBox->isChecked()) {
        qualityEnabledBox->setChecked(true);
        ApplyQualityRule();
    }
    qualityUpDown->SetPosition(300);
    qualityUpDown->setEnabled(true);
    qualityEdit->setEnabled(true);
}

// --- panes -----------------------------------------------------------------

void SettingsDialog::ShowOnly(QGroupBox* pane) {
    pane->show();
    for (QGroupBox* other : {sourcePane, lengthPane, formatPane, oggPane, aboutPane})
        if (other != pane)
            other->hide();
}

void SettingsDialog::ShowOver(QWidget& window, int dx, int dy) {
    window.move(x() + dx, y() + dy);
    // A window shown after this one stays usable while this one is modal:
    // Qt's modality spares the windows that are transient for it.
    (void)winId();
    (void)window.winId();
    window.windowHandle()->setTransientParent(windowHandle());
    window.show();
    window.raise();
    window.activateWindow();
}

void SettingsDialog::ShowPane(int position) {
    switch (position) {
    case 0:
        ShowOver(sourceDialog_, 133, 31);
        ShowOnly(sourcePane);
        scheduleDialog_.hide();
        sourceDialog_.helpButton->setEnabled(false);
        break;
    case 1:
        ShowOnly(lengthPane);
        sourceDialog_.hide();
        scheduleDialog_.hide();
        break;
    case 2:
        ShowOver(scheduleDialog_, 0, 0);
        sourceDialog_.hide();
        ShowOnly(aboutPane);
        break;
    case 3:
        RefreshExampleLabels();
        ShowOnly(formatPane);
        sourceDialog_.hide();
        scheduleDialog_.hide();
        break;
    case 4:
        ShowOnly(oggPane);
        sourceDialog_.hide();
        scheduleDialog_.hide();
        break;
    case 5:
        ShowOnly(aboutPane);
        sourceDialog_.hide();
        scheduleDialog_.hide();
        break;
    default:
        break;
    }
}

void SettingsDialog::ShowSelectedTopic() {
    const QList<QTreeWidgetItem*> selected = topicTree->selectedItems();
    if (selected.isEmpty())
        return;
    // The overall position counts every node, expanded or not.
    int position = 0;
    for (QTreeWidgetItemIterator it(topicTree); *it; ++it, ++position)
        if (*it == selected.first()) {
            ShowPane(position);
            return;
        }
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == topicTree->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        ShowSelectedTopic();
    else if (watched == limitSecondsEdit && event->type() == QEvent::KeyPress)
        return FilterLimitSecondsKey(event);
    else if (watched == mainNameEdit && event->type() == QEvent::FocusOut)
        MainNameEdited();
    return QDialog::eventFilter(watched, event);
}

bool SettingsDialog::FilterLimitSecondsKey(QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Backspace)
        return false; // not a typed character, or already a Backspace
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false; // moves the focus, as in every other box
    if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'))
        return false;
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QCoreApplication::sendEvent(limitSecondsEdit, &backspace);
    return true;
}

// --- enabled states and example labels --------------------------------------

void SettingsDialog::ApplyLimitEnabled() {
    const bool enabled = limitEnabledBox->isChecked();
    limitByTimeOption->setEnabled(enabled);
    limitSecondsEdit->setEnabled(enabled);
}

void SettingsDialog::ApplyLimitByTime() {
    limitSecondsEdit->setEnabled(limitByTimeOption->isEnabled() && limitByTimeOption->isChecked());
}

void SettingsDialog::ApplyQualityRule() {
    const bool quality = qualityEnabledBox->isChecked();
    qualityEdit->setEnabled(quality);
    qualityUpDown->setEnabled(quality);
    minBitrateBox->setEnabled(!quality);
    maxBitrateBox->setEnabled(!quality);
}

void SettingsDialog::RefreshExampleLabels() {
    const QString name = mainNameEdit->text();
    dateTimeExample->setText(QStringLiteral("Example: ") + name +
                             QStringLiteral("-19-05-2006--00;08;04.MP3"));
    customNameExample->setText(QStringLiteral("Example:") + name + QStringLiteral(".MP3"));
}

void SettingsDialog::MainNameEdited() {
    RefreshExampleLabels();
}

void SettingsDialog::DateTimeNameChosen() {
    RefreshExampleLabels();
}

void SettingsDialog::CustomNameChosen() {
    if (!customNameOption->isChecked())
        return;
    if (mainNameEdit->text().isEmpty()) {
        mainNameEdit->setText(QStringLiteral("ZEV"));
        customNameExample->setText(QStringLiteral("Example: ZEV.MP3"));
        dateTimeExample->setText(QStringLiteral("Example: ZEV-19-05-2006--00;08;04.MP3"));
        return;
    }
    RefreshExampleLabels();
}

// --- other windows, help pages and links ------------------------------------

void SettingsDialog::ShowSourceWindow() {
    ShowOver(sourceDialog_, 133, 31);
}

void SettingsDialog::ShowFolderDialog() {
    if (!folderDialog_)
        return;
    // The directory dialog places itself over this window when shown.
    (void)winId();
    (void)folderDialog_->winId();
    folderDialog_->windowHandle()->setTransientParent(windowHandle());
    folderDialog_->show();
    folderDialog_->raise();
    folderDialog_->activateWindow();
}

void SettingsDialog::ShowNextPage() {
    TurnHelpPage(helpPages, +1);
}

void SettingsDialog::ShowPreviousPage() {
    TurnHelpPage(helpPages, -1);
}

// The desktop's handlers open these without blocking; a failure is not reported.
void SettingsDialog::OpenWebsite() {
    OpenWebAddress(QString::fromLatin1(WebAddress));
}

void SettingsDialog::MailSales() {
    OpenMailTo(QString::fromLatin1(SalesAddress));
}

void SettingsDialog::MailSupport() {
    OpenMailTo(QString::fromLatin1(SupportAddress));
}

} // namespace varnelo
