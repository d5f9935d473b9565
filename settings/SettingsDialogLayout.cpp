/*
 * Builds the settings dialog's widgets at fixed pixel positions: a topic tree on the left and, to
 * its right, one group box per topic, all stacked at the same place and created hidden. Small
 * helpers make panes, labels, pick-only lists filled from value tables, link labels and the About
 * icon. Each build function creates its pane's controls, sets their starting states and wires
 * clicks to the dialog's slots. Many starting list positions and values match the key defaults in
 * settings/SettingsKeys.h, such as the OGG bitrate list at position 4 and the quality at 300. The
 * tree's viewport and two line edits are routed through the dialog's eventFilter.
 */
#include "settings/SettingsDialog.h"

#include "platform/core/ErrorReport.h"
#include "settings/HelpPages.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/UpDown.h"
#include "settings/ValueTables.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

// How the settings dialog is laid out: its topic tree and one pane a topic.
// What the controls mean, how they load and save, lives in SettingsDialog.cpp.

namespace varnelo {

namespace {

// Every pane takes the same rectangle just right of the topic tree (the tree ends at x 126, panes
// start at 129), so panes overlap one another and start hidden; showing a topic means hiding the
// others.
QGroupBox* makePane(QWidget* parent, const char* caption, int height) {
    auto* pane = new QGroupBox(QString::fromLatin1(caption), parent);
    pane->setGeometry(129, 2, 257, height);
    pane->hide();
    return pane;
}

// Positions a label in its parent's coordinates; the height defaults to 20 pixels, one line of
// text.
QLabel* makeLabel(QWidget* parent, const QString& text, int x, int y, int w, int h = 20) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    return label;
}

// The position is the index of the starting item, and so also the index into whatever table the
// items were built from; the height is fixed at 22 pixels, the same as the line edits.
QComboBox* makeList(QWidget* parent, const QStringList& items, int position, int x, int y, int w) {
    auto* list = new QComboBox(parent); // pick-only: not editable
    list->addItems(items);
    list->setCurrentIndex(position);
    list->setGeometry(x, y, w, 22);
    return list;
}

// Turns a value table into list texts in table order, so list position i names table entry i; for
// example a value 64 with unit " Kbps" becomes "64 Kbps".
template <std::size_t N> QStringList tableTexts(const std::array<int, N>& table, const char* unit) {
    QStringList texts;
    for (int value : table)
        texts << QString::number(value) + QLatin1String(unit);
    return texts;
}

// A label that reads as a web link and reports a click.
QLabel* makeLink(QWidget* parent, const QString& text, int x, int y, int w) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("link"));
    // The anchor's href is only "#": the label does not open external links, so a click emits
    // linkActivated("#") and the connected slot decides where to go. The text is HTML-escaped so
    // characters such as & or < show as written.
    label->setText(
        QStringLiteral("<a href=\"#\" style=\"color:#4da3ff;\">%1</a>").arg(text.toHtmlEscaped()));
    // Rich text is set explicitly so the anchor is rendered as a link rather than left to Qt's
    // guess about the string.
    label->setTextFormat(Qt::RichText);
    label->setCursor(Qt::PointingHandCursor);
    label->setGeometry(x, y, w, 20);
    return label;
}

// The program's icon: the application's own when it has one, otherwise a
// drawn one in the skin's colours (a level bar over a dark tile).
QPixmap makeProgramIcon() {
    if (!qApp->windowIcon().isNull())
        return qApp->windowIcon().pixmap(48, 48);
    QPixmap icon(48, 48);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x5a, 0x60, 0x68), 1));
    p.setBrush(QColor(0x26, 0x29, 0x2e));
    // The half-pixel offset puts the one-pixel border on pixel centres so it draws sharp; the tile
    // spans 1.5 to 46.5.
    p.drawRoundedRect(QRectF(1.5, 1.5, 45, 45), 9, 9);
    const int heights[] = {10, 20, 30, 16, 26, 12, 22};
    // Seven bars 5 pixels apart from x 8, each 3 wide and centred on y 24; for example the
    // 30-pixel bar (i = 2, x 18) spans y 9 to 39.
    for (int i = 0; i < 7; ++i) {
        const int h = heights[i];
        p.fillRect(QRect(8 + i * 5, 24 - h / 2, 3, h), QColor(0x1a, 0xa9, 0xd6));
        // The top 3 pixels of each bar are painted again in a lighter colour as a cap.
        p.fillRect(QRect(8 + i * 5, 24 - h / 2, 3, 3), QColor(0x8f, 0xe3, 0xff));
    }
    // A small red dot in the lower-right corner, centred at (39, 39) with radius 4.
    p.setBrush(QColor(0xff, 0x45, 0x3a));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(39, 39), 4, 4);
    return icon;
}

} // namespace

void SettingsDialog::buildTree() {
    topicTree = new QTreeWidget(this);
    topicTree->setObjectName(QStringLiteral("topicTree"));
    topicTree->setGeometry(4, 6, 122, 231);
    topicTree->setHeaderHidden(true);
    // OGG is the only child node, so the 19-pixel indent affects it alone.
    topicTree->setIndentation(19);
    // Top-level nodes start at the left edge, leaving their names the room.
    topicTree->setRootIsDecorated(false);
    // Topic names are fixed; no trigger may edit them in place.
    topicTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    topicTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Creation order fixes the positions: these four topics become top-level items 0 to 3, so
    // topLevelItem(3) below is Output Format, and it must already exist when OGG is added under
    // it.
    for (const char* name :
         {"Recording Source", "File Length Limitation", "Schedule", "Output Format"})
        new QTreeWidgetItem(topicTree, QStringList(QString::fromLatin1(name)));
    new QTreeWidgetItem(topicTree->topLevelItem(3), QStringList(QStringLiteral("OGG")));
    // About is added after OGG, so it is top-level item 4 and the last node in the tree.
    new QTreeWidgetItem(topicTree, QStringList(QStringLiteral("About")));
    // A node opens when it is selected.
    connect(topicTree, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* current) {
        if (current)
            current->setExpanded(true);
    });
    // Only a mouse click switches panes; moving the selection by keyboard does not.
    topicTree->viewport()->installEventFilter(this);
}

void SettingsDialog::buildSourcePane() {
    sourcePane =
        makePane(this, "----------------------Recording Source----------------------------", 268);
    sourceHelpGroup = new QGroupBox(QStringLiteral("Help"), sourcePane);
    sourceHelpGroup->setGeometry(8, 20, 241, 210);
    // makeHelpPages returns the page editors kept in helpPages, placed inside the Help group with
    // an 8-pixel margin and room below the group's title.
    helpPages = makeHelpPages(sourceHelpGroup, QRect(8, 22, 225, 180));
    previousPageButton = new QPushButton(QStringLiteral("Preview"), sourcePane);
    // The three buttons share one row, 75 pixels wide with 8-pixel gaps: x 8, 91 and 174, so the
    // last ends at 249, the Help group's right edge (8 + 241).
    previousPageButton->setGeometry(8, 236, 75, 24);
    nextPageButton = new QPushButton(QStringLiteral("Next"), sourcePane);
    nextPageButton->setGeometry(91, 236, 75, 24);
    openSourceButton = new QPushButton(QStringLiteral("Set"), sourcePane);
    openSourceButton->setGeometry(174, 236, 75, 24);
    connectGuarded(previousPageButton, &QPushButton::clicked, this,
                   &SettingsDialog::showPreviousPage);
    connectGuarded(nextPageButton, &QPushButton::clicked, this, &SettingsDialog::showNextPage);
    connectGuarded(openSourceButton, &QPushButton::clicked, this,
                   &SettingsDialog::showSourceWindow);
}

void SettingsDialog::buildFilePane() {
    lengthPane = makePane(
        this, "--------------------------File Length Limitation---------------------", 268);
    limitEnabledBox =
        new QCheckBox(QStringLiteral("Enable File Length Limitation System"), lengthPane);
    limitEnabledBox->setGeometry(10, 24, 240, 22);

    limitGroup = new QGroupBox(QStringLiteral("File Limitation"), lengthPane);
    limitGroup->setGeometry(8, 54, 241, 62);
    limitByTimeOption = new QRadioButton(QStringLiteral("Time: "), limitGroup);
    limitByTimeOption->setGeometry(10, 26, 64, 22);
    limitByTimeOption->setChecked(true);
    // The edit starts at "120", the same text kLimitSeconds gives when the file has no entry.
    limitSecondsEdit = new QLineEdit(QStringLiteral("120"), limitGroup);
    limitSecondsEdit->setObjectName(QStringLiteral("limitSecondsEdit"));
    limitSecondsEdit->setGeometry(78, 26, 80, 22);
    // Keys typed here go through the dialog's eventFilter first, which is where
    // filterLimitSecondsKey keeps the box to digits.
    limitSecondsEdit->installEventFilter(this);
    makeLabel(limitGroup, QStringLiteral("Seconds"), 166, 27, 64);

    stopAtLimitBox =
        new QCheckBox(QStringLiteral("Stop recording when the limit is reached "), lengthPane);
    stopAtLimitBox->setGeometry(10, 128, 240, 22);
    stopAtLimitBox->setChecked(true);
    newFileAtLimitBox =
        new QCheckBox(QStringLiteral("Record a new file when the limit is reached"), lengthPane);
    newFileAtLimitBox->setGeometry(10, 154, 240, 22);

    // clicked is emitted for user clicks and click(), not for setChecked, so setting these boxes
    // from code does not run the apply slots.
    connectGuarded(limitEnabledBox, &QCheckBox::clicked, this, &SettingsDialog::applyLimitEnabled);
    connectGuarded(limitByTimeOption, &QRadioButton::clicked, this,
                   &SettingsDialog::applyLimitByTime);
}

void SettingsDialog::buildFormatPane() {
    formatPane = makePane(
        this, "------------------------------Output Format----------------------------", 268);
    auto* dirGroup = new QGroupBox(QStringLiteral("Output Directory:"), formatPane);
    dirGroup->setGeometry(8, 20, 241, 52);
    // The edit starts at defaultOutputDirectory(), the same default that kOutputDir and
    // kOutputPath give.
    outputFolderEdit = new QLineEdit(defaultOutputDirectory(), dirGroup);
    outputFolderEdit->setObjectName(QStringLiteral("outputFolderEdit"));
    outputFolderEdit->setGeometry(8, 22, 194, 22);
    chooseFolderButton = new QPushButton(QStringLiteral("..."), dirGroup);
    chooseFolderButton->setGeometry(206, 22, 27, 22);

    makeLabel(formatPane, QStringLiteral("Output Format:"), 10, 80, 90, 22);
    // One format only, at position 0, which is kOutputFormat's default.
    formatBox = makeList(formatPane, {QStringLiteral("OGG File (*.ogg)")}, 0, 102, 80, 147);
    makeLabel(formatPane, QStringLiteral("Main name:"), 10, 106, 90, 22);
    // Starts as "ZEV", kOutputName's default; like the seconds box, this edit is also watched by
    // the dialog's eventFilter.
    mainNameEdit = new QLineEdit(QStringLiteral("ZEV"), formatPane);
    mainNameEdit->setObjectName(QStringLiteral("mainNameEdit"));
    mainNameEdit->setGeometry(102, 106, 147, 22);
    mainNameEdit->installEventFilter(this);

    auto* nameGroup = new QGroupBox(QStringLiteral("Output Name:"), formatPane);
    nameGroup->setGeometry(8, 134, 241, 92);
    // Both name options have nameGroup as their parent, which makes the auto-exclusive radio
    // buttons exclude each other without a button group.
    dateTimeNameOption = new QRadioButton(QStringLiteral("Date_Time Mode"), nameGroup);
    dateTimeNameOption->setGeometry(8, 20, 225, 20);
    dateTimeNameOption->setChecked(true);
    dateTimeExample = makeLabel(nameGroup, QStringLiteral("Example: ZEV-19-05-2006--00;08;04.MP3"),
                                14, 40, 224, 16);
    customNameOption = new QRadioButton(QStringLiteral("Custom Name"), nameGroup);
    customNameOption->setGeometry(8, 56, 225, 20);
    customNameExample = makeLabel(nameGroup, QStringLiteral("Example: ZEV.MP3"), 14, 74, 224, 16);
    for (QLabel* example : {dateTimeExample, customNameExample})
        example->setObjectName(QStringLiteral("example"));

    // The overwrite notice is split over two fixed 16-pixel lines, at y 230 and 246, because the
    // labels do not wrap.
    makeLabel(formatPane, QStringLiteral("If the filename already exists, the file will be "), 10,
              230, 240, 16);
    makeLabel(formatPane, QStringLiteral("overwritten automatically.  "), 10, 246, 240, 16);

    connectGuarded(chooseFolderButton, &QPushButton::clicked, this,
                   &SettingsDialog::showFolderDialog);
    connectGuarded(dateTimeNameOption, &QRadioButton::clicked, this,
                   &SettingsDialog::dateTimeNameChosen);
    connectGuarded(customNameOption, &QRadioButton::clicked, this,
                   &SettingsDialog::customNameChosen);
}

void SettingsDialog::buildOggPane() {
    oggPane = makePane(
        this, "---------------------------------OGG---------------------------------------", 268);
    auto* general = new QGroupBox(QStringLiteral("General Options  "), oggPane);
    general->setGeometry(8, 20, 241, 90);
    makeLabel(general, QStringLiteral("Frequency:  "), 8, 18, 86, 22);
    // Starting positions match the [ogg] key defaults: frequency at 8, channels at 1, nominal
    // bitrate at 4.
    frequencyBox = makeList(general, tableTexts(kFrequencyTable, " Hz"), 8, 96, 18, 137);
    makeLabel(general, QStringLiteral("Channet:  "), 8, 42, 86, 22);
    channelsBox = makeList(
        general, {QString::fromLatin1(kChannelNames[0]), QString::fromLatin1(kChannelNames[1])}, 1,
        96, 42, 137);
    makeLabel(general, QStringLiteral("Bitrate:  "), 8, 66, 86, 22);
    // This list shows kNominalBitrateTable; the join reads the same "bitrate" entry as a position
    // in the other bitrate table instead (see kJoinBitrate).
    bitrateBox = makeList(general, tableTexts(kNominalBitrateTable, " Kbps"), 4, 96, 66, 137);

    auto* vbr = new QGroupBox(QStringLiteral("VRB(Variable Bit Rate) "), oggPane);
    vbr->setGeometry(8, 114, 241, 118);
    qualityEnabledBox = new QCheckBox(QStringLiteral("Enable Quality "), vbr);
    qualityEnabledBox->setGeometry(8, 18, 200, 20);
    qualityEnabledBox->setChecked(true);
    makeLabel(vbr, QStringLiteral("VBR Quality:  "), 8, 42, 86, 22);
    qualityEdit = new QLineEdit(vbr);
    qualityEdit->setObjectName(QStringLiteral("qualityEdit"));
    qualityEdit->setGeometry(96, 42, 60, 22);
    // UpDown is given the quality edit and the range 0 to 1000, and sits right against the edit
    // (96 + 60 = 156); position 300 is kOggQuality's default.
    qualityUpDown = new UpDown(*qualityEdit, 0, 1000, vbr);
    qualityUpDown->setGeometry(156, 42, 16, 22);
    qualityUpDown->setPosition(300);
    // One text list serves both min and max, each starting at position 11, the default of
    // kOggMinBitrate and kOggMaxBitrate.
    const QStringList bitrates = tableTexts(kBitrateTable, " Kbps");
    makeLabel(vbr, QStringLiteral("Min Bitrate:  "), 8, 66, 86, 22);
    minBitrateBox = makeList(vbr, bitrates, 11, 96, 66, 137);
    // Both lists start disabled while Enable Quality starts checked; a click on that box runs
    // applyQualityRule.
    minBitrateBox->setEnabled(false);
    makeLabel(vbr, QStringLiteral("Max Bitrate:  "), 8, 90, 86, 22);
    maxBitrateBox = makeList(vbr, bitrates, 11, 96, 90, 137);
    maxBitrateBox->setEnabled(false);

    makeLabel(oggPane, QStringLiteral("8Kbps - poor quality, small file, "), 10, 234, 240, 16);
    makeLabel(oggPane, QStringLiteral("350Kbps  - good quality, big file"), 10, 249, 240, 16);

    connectGuarded(qualityEnabledBox, &QCheckBox::clicked, this, &SettingsDialog::applyQualityRule);
}

void SettingsDialog::buildAboutPane() {
    aboutPane = makePane(
        this, "---------------------------------About-------------------------------------", 271);
    programIcon = new QLabel(aboutPane);
    programIcon->setPixmap(makeProgramIcon());
    programIcon->setGeometry(16, 30, 48, 48);
    auto* name = makeLabel(aboutPane, QStringLiteral("Varnelo"), 76, 30, 160, 26);
    name->setObjectName(QStringLiteral("programName"));
    QFont bold = name->font();
    bold.setBold(true);
    // The name is drawn at 1.6 times the label's point size, so a 9-point font becomes 14.4
    // points.
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    name->setFont(bold);
    makeLabel(aboutPane, QStringLiteral("Version: ") + QStringLiteral("1.02"), 76, 58, 160);
    // Each pair gives a text line and its y position, 20 pixels apart; both lines get the same
    // object name.
    for (auto [text, y] :
         {std::pair{"Vavudizu to OGG file. ", 100}, {"Join/Merge OGG file. ", 120}}) {
        QLabel* line = makeLabel(aboutPane, QString::fromLatin1(text), 16, y, 230);
        line->setObjectName(QStringLiteral("blueLine"));
    }
    makeLabel(aboutPane, QStringLiteral("Website:  "), 16, 160, 60);
    websiteLink = makeLink(aboutPane, QStringLiteral("www.varnelo.example.com"), 76, 160, 176);
    makeLabel(aboutPane, QStringLiteral("E-mail:  "), 16, 186, 60);
    // The two mail links show the address constants themselves, while the website link shows fixed
    // text.
    salesMailLink = makeLink(aboutPane, QString::fromLatin1(kSalesAddress), 76, 186, 176);
    supportMailLink = makeLink(aboutPane, QString::fromLatin1(kSupportAddress), 76, 208, 176);
    // All three links emit linkActivated with the same "#" href from makeLink, so which slot runs
    // is the only thing that tells them apart.
    connectGuarded(websiteLink, &QLabel::linkActivated, this, &SettingsDialog::openWebsite);
    connectGuarded(salesMailLink, &QLabel::linkActivated, this, &SettingsDialog::mailSales);
    connectGuarded(supportMailLink, &QLabel::linkActivated, this, &SettingsDialog::mailSupport);
}

} // namespace varnelo
