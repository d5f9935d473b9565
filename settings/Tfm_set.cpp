/*
 * The program's settings window: a tree on the left picks which of several panes is shown on the
 * right, and the "OK" and "Default" buttons below it act on every pane at once. The panes cover
 * help pages for the recording source, the file length limit, the output folder and file name, OGG
 * encoder options and an about panel. Each non-spontaneous show reloads every widget from the
 * settings file, and OK writes them back key by key after an OGG format check when variable
 * quality is off. The recording source and schedule windows are shown beside it as transient
 * windows, and the directory dialog, set later through SetDirectoryDialog, writes its choice into
 * ed_dir.
 */
#include "settings/Tfm_set.h"

#include "platform/audio/api/IAudioFile2.h"
#include "platform/shell/DesktopShell.h"
#include "platform/shell/InfoBox.h"
#include "settings/HelpPages.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/Tfm_dev.h"
#include "settings/Tfm_dir.h"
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

// Targets of the about pane's three link labels; the same constants give both the shown text of
// the mail links and what their click slots open.
const char* const Tfm_set::WebAddress = "https://www.varnelo.example.com";
const char* const Tfm_set::SalesAddress = "sales@varnelo.example.com";
const char* const Tfm_set::SupportAddress = "support@varnelo.example.com";

namespace {

// Unlike a click, setting a radio button from code may also leave its whole
// group without a selection (a stored "false" for both naming modes).
void SetRadio(QRadioButton* button, bool selected) {
    // A checked auto-exclusive button unchecks the others in its group, so the true case needs
    // nothing more.
    if (selected) {
        button->setChecked(true);
        return;
    }
    // Qt ignores setChecked(false) on the checked button of an auto-exclusive group; exclusivity
    // is turned off just long enough to clear it, then restored so clicks stay exclusive.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

// A stored position outside the list (only possible by editing the file by
// hand) shows the key's default position rather than an empty list.
void LoadListPosition(const SettingsFile& settings, QComboBox* list, const SettingKey<int>& key,
                      int defaultPosition) {
    // Example: a list of 12 entries with 15 stored shows defaultPosition; with 3 stored it shows
    // entry 3.
    const int stored = settings.Read(key, defaultPosition);
    list->setCurrentIndex(stored >= 0 && stored < list->count() ? stored : defaultPosition);
}

// Every pane takes the same rectangle right of the tree and starts hidden, so only ShowOnly
// decides which one is seen.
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

// The position is applied after the items are added; it must lie inside `items` for the list to
// show a selection.
QComboBox* MakeList(QWidget* parent, const QStringList& items, int position, int x, int y, int w) {
    auto* list = new QComboBox(parent); // pick-only: not editable
    list->addItems(items);
    list->setCurrentIndex(position);
    list->setGeometry(x, y, w, 22);
    return list;
}

// The texts keep the table's order, so a list's current index is also the index into the table it
// was built from, which is what TableValue relies on in set_bt_okClick. Example: a value of 64
// with " Kbps" gives "64 Kbps".
template <std::size_t N> QStringList TableTexts(const std::array<int, N>& table, const char* unit) {
    QStringList texts;
    for (int value : table)
        texts << QString::number(value) + QLatin1String(unit);
    return texts;
}

// A label that reads as a web link and reports a click.
QLabel* MakeLink(QWidget* parent, const QString& text, int x, int y, int w) {
    // The link target is never read: the click slots take no argument, so Qt drops the href string
    // that linkActivated carries.
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("link"));
    // The text is HTML-escaped, so a character such as "&" or "<" in an address shows as itself
    // instead of breaking the markup.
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
    // The drawn icon below is used only when the application has no window icon of its own.
    if (!qApp->windowIcon().isNull())
        return qApp->windowIcon().pixmap(48, 48);
    QPixmap icon(48, 48);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x5a, 0x60, 0x68), 1));
    p.setBrush(QColor(0x26, 0x29, 0x2e));
    p.drawRoundedRect(QRectF(1.5, 1.5, 45, 45), 9, 9);
    // Seven bars, each 3 px wide and 5 px apart, centred on y = 24. Example: bar 1 of height 20
    // spans x 13–15 and y 14–33, and its top 3 px get the lighter colour.
    const int heights[] = {10, 20, 30, 16, 26, 12, 22};
    for (int i = 0; i < 7; ++i) {
        const int h = heights[i];
        p.fillRect(QRect(8 + i * 5, 24 - h / 2, 3, h), QColor(0x1a, 0xa9, 0xd6));
        p.fillRect(QRect(8 + i * 5, 24 - h / 2, 3, 3), QColor(0x8f, 0xe3, 0xff));
    }
    // A small dot in the lower right corner, drawn without an outline.
    p.setBrush(QColor(0xff, 0x45, 0x3a));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(39, 39), 4, 4);
    return icon;
}

} // namespace

// Three sentences, one per line of the message box.
QString Tfm_set::OggRefusedMessage() {
    // Qt's message box breaks lines at "\n" ("\r" would show as nothing).
    return QStringList{QStringLiteral("This OGG format is not supported. "),
                       QStringLiteral("You have set too high frequency and too low bitrate or "
                                      "otherwise. "),
                       QStringLiteral("Please adjust the frequency or bitrate.")}
        .join(QLatin1Char('\n'));
}

// The window holds only references to the settings, the file writer and the two side windows; all
// must outlive it. The directory dialog is not passed here and stays unset until
// SetDirectoryDialog.
Tfm_set::Tfm_set(SettingsFile& settings, IAudioFile2& AudioFileWrite, Tfm_dev& fm_dev,
                 QWidget& fm_sche, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settings_(settings), AudioFileWrite_(AudioFileWrite), fm_dev_(fm_dev), fm_sche_(fm_sche) {
    setObjectName(QStringLiteral("fm_set"));
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(389, 273);
    ApplyDialogStyle(*this);

    // Each Build step fills the member pointers that the slots, LoadFromSettings and
    // set_bt_okClick use later, so all of them must have run before the window is shown.
    BuildTree();
    BuildSourcePane();
    BuildFilePane();
    BuildFormatPane();
    BuildOggPane();
    BuildAboutPane();
    // Before the first click on the tree the About pane is shown.
    pn_about->show();

    set_bt_ok = new QPushButton(QStringLiteral("OK"), this);
    set_bt_ok->setObjectName(QStringLiteral("set_bt_ok"));
    set_bt_ok->setGeometry(4, 243, 59, 26);
    set_bt_default = new QPushButton(QStringLiteral("Default"), this);
    set_bt_default->setGeometry(67, 243, 59, 26);
    connect(set_bt_ok, &QPushButton::clicked, this, &Tfm_set::set_bt_okClick);
    connect(set_bt_default, &QPushButton::clicked, this, &Tfm_set::set_bt_defaultClick);
}

// Ownership stays with the caller; nullptr is accepted and makes the "..." button do nothing.
void Tfm_set::SetDirectoryDialog(Tfm_dir* fm_dir) {
    fm_dir_ = fm_dir;
}

// --- building the window -------------------------------------------------

void Tfm_set::BuildTree() {
    tv = new QTreeWidget(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setGeometry(4, 6, 122, 231);
    tv->setHeaderHidden(true);
    tv->setIndentation(19);
    // Top-level nodes start at the left edge, leaving their names the room.
    tv->setRootIsDecorated(false);
    tv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv->setSelectionMode(QAbstractItemView::SingleSelection);
    // Pre-order positions of the nodes are 0 Recording Source, 1 File Length Limitation, 2
    // Schedule, 3 Output Format, 4 OGG, 5 About; ShowPane's cases depend on exactly this order, so
    // adding or moving a node shifts every later case.
    for (const char* name :
         {"Recording Source", "File Length Limitation", "Schedule", "Output Format"})
        new QTreeWidgetItem(tv, QStringList(QString::fromLatin1(name)));
    // OGG is the only child node, under Output Format, so it is the only node the expansion below
    // can open.
    new QTreeWidgetItem(tv->topLevelItem(3), QStringList(QStringLiteral("OGG")));
    new QTreeWidgetItem(tv, QStringList(QStringLiteral("About")));
    // A node opens when it is selected.
    connect(tv, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* current) {
        if (current)
            current->setExpanded(true);
    });
    // Only a mouse click switches panes; moving the selection by keyboard does not.
    tv->viewport()->installEventFilter(this);
}

void Tfm_set::BuildSourcePane() {
    pn_source =
        MakePane(this, "----------------------Recording Source----------------------------", 268);
    GroupBox3 = new QGroupBox(QStringLiteral("Help"), pn_source);
    GroupBox3->setGeometry(8, 20, 241, 210);
    // Four help pages under the source pane, built from page indexes 0 to 3 and named to match
    // their members Memo2 to Memo5.
    QPlainTextEdit** memos[] = {&Memo2, &Memo3, &Memo4, &Memo5};
    for (int i = 0; i < 4; ++i) {
        *memos[i] = MakeHelpPage(GroupBox3, i);
        (*memos[i])->setObjectName(QStringLiteral("Memo%1").arg(i + 2));
        (*memos[i])->setGeometry(8, 22, 225, 180);
    }
    bt_pre = new QPushButton(QStringLiteral("Preview"), pn_source);
    bt_pre->setGeometry(8, 236, 75, 24);
    bt_nex = new QPushButton(QStringLiteral("Next"), pn_source);
    bt_nex->setGeometry(91, 236, 75, 24);
    // "Set" opens the recording source window over this one; see Button1Click.
    Button1 = new QPushButton(QStringLiteral("Set"), pn_source);
    Button1->setGeometry(174, 236, 75, 24);
    connect(bt_pre, &QPushButton::clicked, this, &Tfm_set::bt_preClick);
    connect(bt_nex, &QPushButton::clicked, this, &Tfm_set::bt_nexClick);
    connect(Button1, &QPushButton::clicked, this, &Tfm_set::Button1Click);
}

void Tfm_set::BuildFilePane() {
    pn_file = MakePane(
        this, "--------------------------File Length Limitation---------------------", 268);
    length_en = new QCheckBox(QStringLiteral("Enable File Length Limitation System"), pn_file);
    length_en->setGeometry(10, 24, 240, 22);

    GroupBox4 = new QGroupBox(QStringLiteral("File Limitation"), pn_file);
    GroupBox4->setGeometry(8, 54, 241, 62);
    file_rb_time = new QRadioButton(QStringLiteral("Time: "), GroupBox4);
    file_rb_time->setGeometry(10, 26, 64, 22);
    // Only a starting state; LoadFromSettings sets every widget of this pane again on each show.
    file_rb_time->setChecked(true);
    file_time = new QLineEdit(QStringLiteral("120"), GroupBox4);
    file_time->setObjectName(QStringLiteral("file_time"));
    file_time->setGeometry(78, 26, 80, 22);
    // Key presses in the seconds box are filtered by file_timeKeyPress so only digits reach it.
    file_time->installEventFilter(this);
    MakeLabel(GroupBox4, QStringLiteral("Seconds"), 166, 27, 64);

    file_limit_stop =
        new QCheckBox(QStringLiteral("Stop recording when the limit is reached "), pn_file);
    file_limit_stop->setGeometry(10, 128, 240, 22);
    file_limit_stop->setChecked(true);
    file_limit_new =
        new QCheckBox(QStringLiteral("Record a new file when the limit is reached"), pn_file);
    file_limit_new->setGeometry(10, 154, 240, 22);

    // clicked fires only on user clicks, not on setChecked from code, so loading and Default must
    // apply the enabled states themselves.
    connect(length_en, &QCheckBox::clicked, this, &Tfm_set::length_enClick);
    connect(file_rb_time, &QRadioButton::clicked, this, &Tfm_set::file_rb_timeClick);
}

void Tfm_set::BuildFormatPane() {
    pn_format = MakePane(
        this, "------------------------------Output Format----------------------------", 268);
    auto* dirGroup = new QGroupBox(QStringLiteral("Output Directory:"), pn_format);
    dirGroup->setGeometry(8, 20, 241, 52);
    ed_dir = new QLineEdit(DefaultOutputDirectory(), dirGroup);
    ed_dir->setObjectName(QStringLiteral("ed_dir"));
    ed_dir->setGeometry(8, 22, 194, 22);
    Button2 = new QPushButton(QStringLiteral("..."), dirGroup);
    Button2->setGeometry(206, 22, 27, 22);

    MakeLabel(pn_format, QStringLiteral("Output Format:"), 10, 80, 90, 22);
    // A single format entry, so position 0 is the only valid stored value.
    cb_format = MakeList(pn_format, {QStringLiteral("OGG File (*.ogg)")}, 0, 102, 80, 147);
    MakeLabel(pn_format, QStringLiteral("Main name:"), 10, 106, 90, 22);
    out_name = new QLineEdit(QStringLiteral("ZEV"), pn_format);
    out_name->setObjectName(QStringLiteral("out_name"));
    out_name->setGeometry(102, 106, 147, 22);
    // Leaving the name box refreshes the example labels through out_nameExit.
    out_name->installEventFilter(this);

    auto* nameGroup = new QGroupBox(QStringLiteral("Output Name:"), pn_format);
    nameGroup->setGeometry(8, 134, 241, 92);
    rb_time = new QRadioButton(QStringLiteral("Date_Time Mode"), nameGroup);
    rb_time->setGeometry(8, 20, 225, 20);
    rb_time->setChecked(true);
    out_labe_dat = MakeLabel(nameGroup, QStringLiteral("Example: ZEV-19-05-2006--00;08;04.MP3"), 14,
                             40, 224, 16);
    rb_cust = new QRadioButton(QStringLiteral("Custom Name"), nameGroup);
    rb_cust->setGeometry(8, 56, 225, 20);
    out_labe_cus = MakeLabel(nameGroup, QStringLiteral("Example: ZEV.MP3"), 14, 74, 224, 16);
    for (QLabel* example : {out_labe_dat, out_labe_cus})
        example->setObjectName(QStringLiteral("example"));

    MakeLabel(pn_format, QStringLiteral("If the filename already exists, the file will be "), 10,
              230, 240, 16);
    MakeLabel(pn_format, QStringLiteral("overwritten automatically.  "), 10, 246, 240, 16);

    connect(Button2, &QPushButton::clicked, this, &Tfm_set::Button2Click);
    connect(rb_time, &QRadioButton::clicked, this, &Tfm_set::rb_timeClick);
    connect(rb_cust, &QRadioButton::clicked, this, &Tfm_set::rb_custClick);
}

void Tfm_set::BuildOggPane() {
    pn_ogg = MakePane(
        this, "---------------------------------OGG---------------------------------------", 268);
    auto* general = new QGroupBox(QStringLiteral("General Options  "), pn_ogg);
    general->setGeometry(8, 20, 241, 90);
    MakeLabel(general, QStringLiteral("Frequency:  "), 8, 18, 86, 22);
    // Default position 8 for frequency, like channel 1, bitrate 4 and min/max 11, is repeated in
    // LoadFromSettings, set_bt_defaultClick and set_bt_okClick; a change here has to be made in
    // all of them.
    cb_ogg_fre = MakeList(general, TableTexts(FrequencyTable, " Hz"), 8, 96, 18, 137);
    MakeLabel(general, QStringLiteral("Channet:  "), 8, 42, 86, 22);
    // set_bt_okClick passes this list's position plus one to the format check, so position 0
    // becomes 1 and position 1 becomes 2.
    cb_ogg_channel = MakeList(
        general, {QString::fromLatin1(ChannelNames[0]), QString::fromLatin1(ChannelNames[1])}, 1,
        96, 42, 137);
    MakeLabel(general, QStringLiteral("Bitrate:  "), 8, 66, 86, 22);
    cb_ogg_bit = MakeList(general, TableTexts(NominalBitrateTable, " Kbps"), 4, 96, 66, 137);

    auto* vbr = new QGroupBox(QStringLiteral("VRB(Variable Bit Rate) "), pn_ogg);
    vbr->setGeometry(8, 114, 241, 118);
    cb_ogg_quality = new QCheckBox(QStringLiteral("Enable Quality "), vbr);
    cb_ogg_quality->setGeometry(8, 18, 200, 20);
    cb_ogg_quality->setChecked(true);
    MakeLabel(vbr, QStringLiteral("VBR Quality:  "), 8, 42, 86, 22);
    edt_ogg_quality = new QLineEdit(vbr);
    edt_ogg_quality->setObjectName(QStringLiteral("edt_ogg_quality"));
    edt_ogg_quality->setGeometry(96, 42, 60, 22);
    // The arrows work on the edit box, limited to 0–1000 and starting at 300.
    ud_ogg_quality = new UpDown(*edt_ogg_quality, 0, 1000, vbr);
    ud_ogg_quality->setGeometry(156, 42, 16, 22);
    ud_ogg_quality->SetPosition(300);
    const QStringList bitrates = TableTexts(BitrateTable, " Kbps");
    MakeLabel(vbr, QStringLiteral("Min Bitrate:  "), 8, 66, 86, 22);
    cb_ogg_minbit = MakeList(vbr, bitrates, 11, 96, 66, 137);
    // Disabled to start because quality is checked; ApplyQualityRule keeps the quality controls
    // and these lists enabled opposite to each other.
    cb_ogg_minbit->setEnabled(false);
    MakeLabel(vbr, QStringLiteral("Max Bitrate:  "), 8, 90, 86, 22);
    cb_ogg_maxbit = MakeList(vbr, bitrates, 11, 96, 90, 137);
    cb_ogg_maxbit->setEnabled(false);

    MakeLabel(pn_ogg, QStringLiteral("8Kbps - poor quality, small file, "), 10, 234, 240, 16);
    MakeLabel(pn_ogg, QStringLiteral("350Kbps  - good quality, big file"), 10, 249, 240, 16);

    connect(cb_ogg_quality, &QCheckBox::clicked, this, &Tfm_set::cb_ogg_qualityClick);
}

void Tfm_set::BuildAboutPane() {
    pn_about = MakePane(
        this, "---------------------------------About-------------------------------------", 271);
    Image1 = new QLabel(pn_about);
    Image1->setPixmap(ProgramIcon());
    Image1->setGeometry(16, 30, 48, 48);
    auto* name = MakeLabel(pn_about, QStringLiteral("Varnelo"), 76, 30, 160, 26);
    name->setObjectName(QStringLiteral("programName"));
    QFont bold = name->font();
    bold.setBold(true);
    // The program name is shown bold at 1.6 times the pane's font size.
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    name->setFont(bold);
    MakeLabel(pn_about, QStringLiteral("Version: ") + QStringLiteral("1.02"), 76, 58, 160);
    // Both feature lines get the same object name so one style rule covers them.
    for (auto [text, y] :
         {std::pair{"Vavudizu to OGG file. ", 100}, {"Join/Merge OGG file. ", 120}}) {
        QLabel* line = MakeLabel(pn_about, QString::fromLatin1(text), 16, y, 230);
        line->setObjectName(QStringLiteral("blueLine"));
    }
    MakeLabel(pn_about, QStringLiteral("Website:  "), 16, 160, 60);
    Label26 = MakeLink(pn_about, QStringLiteral("www.varnelo.example.com"), 76, 160, 176);
    MakeLabel(pn_about, QStringLiteral("E-mail:  "), 16, 186, 60);
    Label31 = MakeLink(pn_about, QString::fromLatin1(SalesAddress), 76, 186, 176);
    Label38 = MakeLink(pn_about, QString::fromLatin1(SupportAddress), 76, 208, 176);
    // Each link opens its target through its own slot.
    connect(Label26, &QLabel::linkActivated, this, &Tfm_set::Label26Click);
    connect(Label31, &QLabel::linkActivated, this, &Tfm_set::Label31Click);
    connect(Label38, &QLabel::linkActivated, this, &Tfm_set::Label38Click);
}

// --- loading and saving --------------------------------------------------

void Tfm_set::showEvent(QShowEvent* event) {
    // A window restored from the task bar is not shown anew.
    if (!event->spontaneous())
        FormShow();
    // The base handler runs after the load, so the widgets already hold the stored values when the
    // window appears.
    QDialog::showEvent(event);
}

void Tfm_set::FormShow() {
    LoadFromSettings();
}

void Tfm_set::LoadFromSettings() {
    using namespace setting_keys;
    SettingsFile& s = settings_;
    // The enabled states below come from their own keys rather than from length_en, so a saved
    // combination comes back exactly as it was written.
    length_en->setChecked(s.Read(kLengthLimitOn, false));
    // With false stored the only radio in its group ends up unchecked, which a click could never
    // do.
    SetRadio(file_rb_time, s.Read(kLimitByTime, false));
    file_rb_time->setEnabled(s.Read(kLimitByTimeEnabled, false));
    file_time->setText(s.Read(kLimitSeconds, QStringLiteral("120")));
    file_time->setEnabled(s.Read(kLimitSecondsEnabled, false));
    file_limit_stop->setChecked(s.Read(kLimitStops, false));
    file_limit_new->setChecked(s.Read(kLimitStartsNewFile, false));

    LoadListPosition(s, cb_format, kOutputFormat, 0);
    out_name->setText(s.Read(kOutputName, QStringLiteral("ZEV")));
    // The two naming radios are read from separate keys: both false leaves neither checked; both
    // true ends with rb_cust checked, because checking it unchecks rb_time.
    SetRadio(rb_time, s.Read(kNameByTime, true));
    SetRadio(rb_cust, s.Read(kNameCustom, false));
    ed_dir->setText(s.Read(kOutputDir, DefaultOutputDirectory()));

    LoadListPosition(s, cb_ogg_channel, kOggChannel, 1);
    LoadListPosition(s, cb_ogg_fre, kOggFrequency, 8);
    LoadListPosition(s, cb_ogg_bit, kOggBitrate, 4);
    LoadListPosition(s, cb_ogg_maxbit, kOggMaxBitrate, 11);
    LoadListPosition(s, cb_ogg_minbit, kOggMinBitrate, 11);
    cb_ogg_quality->setChecked(s.Read(kOggQualityOn, true));
    ud_ogg_quality->SetPosition(s.Read(kOggQuality, 300));
    // setChecked above emits no clicked signal, so the enabled states of the quality controls and
    // bitrate lists are applied here.
    ApplyQualityRule();
}

// The general and file keys are written before the OGG check, so a refused format keeps those
// writes while the OGG keys keep their old values and the window stays open.
void Tfm_set::set_bt_okClick() {
    // Key by key; a refused write throws and leaves the remaining keys alone.
    using namespace setting_keys;
    SettingsFile& s = settings_;
    s.Write(kLengthLimitOn, length_en->isChecked());
    s.Write(kLimitByTime, file_rb_time->isChecked());
    s.Write(kLimitByTimeEnabled, file_rb_time->isEnabled());
    s.Write(kLimitSeconds, file_time->text());
    s.Write(kLimitSecondsEnabled, file_time->isEnabled());
    s.Write(kLimitStops, file_limit_stop->isChecked());
    s.Write(kLimitStartsNewFile, file_limit_new->isChecked());

    s.Write(kOutputFormat, cb_format->currentIndex());
    s.Write(kOutputName, out_name->text());
    s.Write(kNameByTime, rb_time->isChecked());
    s.Write(kNameCustom, rb_cust->isChecked());
    s.Write(kOutputDir, ed_dir->text());

    // The encoder combination is checked only when quality is off, that is when the min and max
    // bitrate lists are the ones in use.
    if (!cb_ogg_quality->isChecked()) {
        // The minimum bitrate is passed in both the third and fourth places of the check.
        const int minimum = TableValue(BitrateTable, cb_ogg_minbit->currentIndex(), 11);
        const bool supported = AudioFileWrite_.CheckOggFormat(
            TableValue(FrequencyTable, cb_ogg_fre->currentIndex(), 8),
            cb_ogg_channel->currentIndex() + 1, minimum, minimum,
            TableValue(BitrateTable, cb_ogg_maxbit->currentIndex(), 11));
        // A refusal shows the message and returns before any OGG key is written and before the
        // window closes.
        if (!supported) {
            ShowInfoBox(this, OggRefusedMessage());
            return;
        }
    }

    s.Write(kOggChannel, cb_ogg_channel->currentIndex());
    s.Write(kOggFrequency, cb_ogg_fre->currentIndex());
    s.Write(kOggBitrate, cb_ogg_bit->currentIndex());
    s.Write(kOggMaxBitrate, cb_ogg_maxbit->currentIndex());
    s.Write(kOggMinBitrate, cb_ogg_minbit->currentIndex());
    s.Write(kOggQualityOn, cb_ogg_quality->isChecked());
    s.Write(kOggQuality, ud_ogg_quality->Position());

    // accept only closes a shown window; when the window is hidden the keys are written and
    // nothing else happens.
    if (isVisible())
        accept();
}

// Only the widgets are reset; nothing reaches the settings file until OK is pressed.
void Tfm_set::set_bt_defaultClick() {
    // setChecked emits no clicked signal, so each click handler is called by hand to update the
    // widgets that depend on it.
    if (length_en->isChecked()) {
        length_en->setChecked(false);
        length_enClick();
    }
    file_limit_stop->setChecked(true);
    cb_format->setCurrentIndex(0);
    out_name->setText(QStringLiteral("ZEV"));
    if (!rb_time->isChecked()) {
        rb_time->setChecked(true);
        rb_timeClick();
    }
    cb_ogg_channel->setCurrentIndex(1);
    cb_ogg_fre->setCurrentIndex(8);
    cb_ogg_maxbit->setCurrentIndex(11);
    cb_ogg_minbit->setCurrentIndex(11);
    cb_ogg_minbit->setEnabled(false);
    cb_ogg_maxbit->setEnabled(false);
    // Checking quality and applying its rule disables the min and max lists again and enables the
    // quality controls.
    if (!cb_ogg_quality->isChecked()) {
        cb_ogg_quality->setChecked(true);
        cb_ogg_qualityClick();
    }
    ud_ogg_quality->SetPosition(300);
    ud_ogg_quality->setEnabled(true);
    edt_ogg_quality->setEnabled(true);
}

// --- panes -----------------------------------------------------------------

void Tfm_set::ShowOnly(QGroupBox* pane) {
    // The given pane is shown before the others are hidden; a pane outside the five would stay
    // visible next to the current one.
    pane->show();
    for (QGroupBox* other : {pn_source, pn_file, pn_format, pn_ogg, pn_about})
        if (other != pane)
            other->hide();
}

// The window is placed relative to this window's position. Example: this window at (100, 50) with
// dx 133, dy 31 puts it at (233, 81), right of the tree.
void Tfm_set::ShowOver(QWidget& window, int dx, int dy) {
    window.move(x() + dx, y() + dy);
    // A window shown after this one stays usable while this one is modal:
    // Qt's modality spares the windows that are transient for it.
    (void)winId();
    (void)window.winId();
    // winId above forces native windows, so both windowHandle calls return a window to link.
    window.windowHandle()->setTransientParent(windowHandle());
    window.show();
    window.raise();
    window.activateWindow();
}

// Each case shows one pane and hides whichever side windows the other cases may have left open.
void Tfm_set::ShowPane(int position) {
    switch (position) {
    case 0:
        ShowOver(fm_dev_, 133, 31);
        ShowOnly(pn_source);
        fm_sche_.hide();
        // The source pane has its own help pages, so the source window's help button is disabled
        // while it is shown from here.
        fm_dev_.dev_bt_help->setEnabled(false);
        break;
    case 1:
        ShowOnly(pn_file);
        fm_dev_.hide();
        fm_sche_.hide();
        break;
    case 2:
        // The schedule window covers this window from its top-left corner; the about pane is what
        // lies behind it.
        ShowOver(fm_sche_, 0, 0);
        fm_dev_.hide();
        ShowOnly(pn_about);
        break;
    case 3:
        RefreshExampleLabels();
        ShowOnly(pn_format);
        fm_dev_.hide();
        fm_sche_.hide();
        break;
    case 4:
        ShowOnly(pn_ogg);
        fm_dev_.hide();
        fm_sche_.hide();
        break;
    case 5:
        ShowOnly(pn_about);
        fm_dev_.hide();
        fm_sche_.hide();
        break;
    default:
        break;
    }
}

// The pane follows the item selected when the mouse button is released, which is the item the
// press selected.
void Tfm_set::tvClick() {
    const QList<QTreeWidgetItem*> selected = tv->selectedItems();
    if (selected.isEmpty())
        return;
    // The overall position counts every node, expanded or not.
    int position = 0;
    // Counting walks the tree in pre-order over all nodes, so OGG is position 4 even when Output
    // Format is collapsed; a click on empty space finds no selected item or keeps the last one.
    for (QTreeWidgetItemIterator it(tv); *it; ++it, ++position)
        if (*it == selected.first()) {
            ShowPane(position);
            return;
        }
}

bool Tfm_set::eventFilter(QObject* watched, QEvent* event) {
    // The tree click is handled and the release is still passed on; only file_time key presses can
    // be consumed.
    if (watched == tv->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        tvClick();
    else if (watched == file_time && event->type() == QEvent::KeyPress)
        return file_timeKeyPress(event);
    else if (watched == out_name && event->type() == QEvent::FocusOut)
        out_nameExit();
    return QDialog::eventFilter(watched, event);
}

// Digits, Backspace, Tab and keys without text go through; any other character is swallowed and
// replaced by a Backspace. Example: "12" followed by "a" leaves "1", since the Backspace removes
// the character before the cursor.
bool Tfm_set::file_timeKeyPress(QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Backspace)
        return false; // not a typed character, or already a Backspace
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false; // moves the focus, as in every other box
    if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'))
        return false;
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QCoreApplication::sendEvent(file_time, &backspace);
    return true;
}

// --- enabled states and example labels --------------------------------------

void Tfm_set::length_enClick() {
    // The radio and the seconds box follow the check box together; file_rb_timeClick may disable
    // the box again.
    const bool enabled = length_en->isChecked();
    file_rb_time->setEnabled(enabled);
    file_time->setEnabled(enabled);
}

void Tfm_set::file_rb_timeClick() {
    // The seconds box is usable only while the radio is both enabled and checked.
    file_time->setEnabled(file_rb_time->isEnabled() && file_rb_time->isChecked());
}

// Quality on enables the quality box and arrows and disables both bitrate lists; quality off does
// the reverse.
void Tfm_set::ApplyQualityRule() {
    const bool quality = cb_ogg_quality->isChecked();
    edt_ogg_quality->setEnabled(quality);
    ud_ogg_quality->setEnabled(quality);
    cb_ogg_minbit->setEnabled(!quality);
    cb_ogg_maxbit->setEnabled(!quality);
}

void Tfm_set::cb_ogg_qualityClick() {
    ApplyQualityRule();
}

// Example: the name "REC" gives "Example: REC" plus the date-time suffix and "Example:REC.MP3",
// the second without a space after the colon.
void Tfm_set::RefreshExampleLabels() {
    const QString name = out_name->text();
    out_labe_dat->setText(QStringLiteral("Example: ") + name +
                          QStringLiteral("-19-05-2006--00;08;04.MP3"));
    out_labe_cus->setText(QStringLiteral("Example:") + name + QStringLiteral(".MP3"));
}

void Tfm_set::out_nameExit() {
    RefreshExampleLabels();
}

void Tfm_set::rb_timeClick() {
    RefreshExampleLabels();
}

// A click that leaves the radio unchecked changes nothing.
void Tfm_set::rb_custClick() {
    if (!rb_cust->isChecked())
        return;
    // An empty name is replaced by "ZEV" and both labels return to their first texts.
    if (out_name->text().isEmpty()) {
        out_name->setText(QStringLiteral("ZEV"));
        out_labe_cus->setText(QStringLiteral("Example: ZEV.MP3"));
        out_labe_dat->setText(QStringLiteral("Example: ZEV-19-05-2006--00;08;04.MP3"));
        return;
    }
    RefreshExampleLabels();
}

// --- other windows, help pages and links ------------------------------------

void Tfm_set::Button1Click() {
    // Same placement as the source node in ShowPane, but the source window's help button is left
    // as it is.
    ShowOver(fm_dev_, 133, 31);
}

void Tfm_set::Button2Click() {
    // Nothing happens until SetDirectoryDialog has given a dialog.
    if (!fm_dir_)
        return;
    // The directory dialog places itself over this window when shown.
    (void)winId();
    (void)fm_dir_->winId();
    // Linking the dialog to this window keeps it usable while this window is modal.
    fm_dir_->windowHandle()->setTransientParent(windowHandle());
    fm_dir_->show();
    fm_dir_->raise();
    fm_dir_->activateWindow();
}

void Tfm_set::bt_nexClick() {
    // Turns the source pane's help pages forward; bt_preClick turns them back.
    TurnHelpPage(pages(), +1);
}

void Tfm_set::bt_preClick() {
    TurnHelpPage(pages(), -1);
}

// The desktop's handlers open these without blocking; a failure is not reported.
void Tfm_set::Label26Click() {
    OpenWebAddress(QString::fromLatin1(WebAddress));
}

void Tfm_set::Label31Click() {
    OpenMailTo(QString::fromLatin1(SalesAddress));
}

void Tfm_set::Label38Click() {
    OpenMailTo(QString::fromLatin1(SupportAddress));
}

} // namespace varnelo
