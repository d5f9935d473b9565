/*
 * Builds the schedule dialog from fixed-position widgets and keeps it in step with the settings
 * file. LoadStoredCopy puts the stored schedule into the controls once at construction and again
 * on every non-spontaneous show. The mode option buttons record the chosen mode in ScheduleMode
 * and enable or disable the other controls. "Ok" writes every control back and accepts.
 * unsetAtStartUp_ holds the pickers whose time was missing at construction, until a picker's time
 * changes or the next show.
 */
#include "schedule/Tfm_sche.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "ui/DialogStyle.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimeEdit>
#include <array>

namespace varnelo {

namespace {

// Section name shared by every key here except the power-off time and switch.
const QString kAutorec = QStringLiteral("autorec");

// A new picker starts disabled; the mode handlers, UpdateTimePickers, CB_SHOWDClick or the stored
// enabled states turn it on.
QTimeEdit* MakeTimePicker(QWidget* parent, int x, int y) {
    auto* picker = new QTimeEdit(parent);
    picker->setDisplayFormat(SettingsFile::LongTimeFormat());
    picker->setGeometry(x, y, 88, 22);
    picker->setEnabled(false);
    return picker;
}

} // namespace

Tfm_sche::Tfm_sche(SettingsFile& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settings_(settings) {
    setObjectName(QStringLiteral("fm_sche"));
    setWindowTitle(QStringLiteral("Schedule Settings"));
    // Laid over the whole settings dialog by its "Schedule" node, so the same size.
    setFixedSize(389, 273);
    ApplyDialogStyle(*this);

    GroupBox8 = new QGroupBox(QStringLiteral("Schedule Mode"), this);
    GroupBox8->setGeometry(6, 4, 377, 50);
    RadioButton1 = new QRadioButton(QStringLiteral("Disabled schedule"), GroupBox8);
    RadioButton1->setGeometry(8, 20, 112, 22);
    RadioButton2 = new QRadioButton(QStringLiteral("Every Day"), GroupBox8);
    RadioButton2->setGeometry(122, 20, 72, 22);
    RadioButton3 = new QRadioButton(QStringLiteral("Special Day"), GroupBox8);
    RadioButton3->setGeometry(196, 20, 80, 22);
    date_time = new QDateEdit(GroupBox8);
    date_time->setDisplayFormat(SettingsFile::ShortDateFormat());
    date_time->setCalendarPopup(true);
    // Wide enough for a four-digit year beside the drop-down button.
    date_time->setGeometry(276, 20, 96, 22);

    GroupBox7 = new QGroupBox(QStringLiteral("Schedule Time"), this);
    GroupBox7->setGeometry(6, 58, 377, 104);
    // Pointers to the members let one loop create all three rows; y = 20 + i * 27 puts them at 20,
    // 47 and 74 inside the 104-pixel-high group.
    QCheckBox** boxes[] = {&cb_rec1, &cb_rec2, &cb_rec3};
    QTimeEdit** begins[] = {&Begintime1, &begintime2, &begintime3};
    QTimeEdit** ends[] = {&endtime1, &endtime2, &endtime3};
    for (int i = 0; i < 3; ++i) {
        const int y = 20 + i * 27;
        *boxes[i] = new QCheckBox(QStringLiteral("Begin Time:"), GroupBox7);
        (*boxes[i])->setGeometry(8, y, 92, 22);
        *begins[i] = MakeTimePicker(GroupBox7, 102, y);
        auto* endLabel = new QLabel(QStringLiteral("End Time:"), GroupBox7);
        endLabel->setGeometry(200, y, 70, 22);
        *ends[i] = MakeTimePicker(GroupBox7, 274, y);
    }

    // The title's leading spaces leave room for CB_SHOWD, which sits at the group's top-left
    // corner, on the title line.
    GroupBox1 = new QGroupBox(QStringLiteral("      Sechedule Close the computer"), this);
    GroupBox1->setGeometry(6, 166, 377, 70);
    CB_SHOWD = new QCheckBox(GroupBox1);
    CB_SHOWD->setGeometry(8, 0, 18, 18);
    dtpTime = MakeTimePicker(GroupBox1, 8, 22);
    Label1 = new QLabel(QStringLiteral("Automatically Shut down your computer at the time you set"),
                        GroupBox1);
    Label1->setGeometry(8, 46, 360, 18);

    sche_bt_ok = new QPushButton(QStringLiteral("Ok"), this);
    sche_bt_ok->setGeometry(136, 243, 75, 24);
    Button2 = new QPushButton(QStringLiteral("default"), this);
    Button2->setGeometry(220, 243, 75, 24);
    Button3 = new QPushButton(QStringLiteral("Cancel"), this);
    Button3->setGeometry(304, 243, 75, 24);

    // A check box's handler runs on every change of its state, an option
    // button's when it becomes selected: by a click or from code alike.
    const std::pair<QRadioButton*, void (Tfm_sche::*)()> modes[] = {
        {RadioButton1, &Tfm_sche::RadioButton1Click},
        {RadioButton2, &Tfm_sche::RadioButton2Click},
        {RadioButton3, &Tfm_sche::RadioButton3Click}};
    // toggled also fires when a button loses its selection; only the newly selected button runs
    // its handler.
    for (const auto& [button, handler] : modes)
        connect(button, &QRadioButton::toggled, this, [this, handler = handler](bool selected) {
            if (selected)
                (this->*handler)();
        });
    // Because these connections use toggled rather than clicked, the setChecked calls in
    // LoadStoredCopy run the handlers as well, but only when the state actually changes.
    connect(cb_rec1, &QCheckBox::toggled, this, &Tfm_sche::cb_rec1Click);
    connect(cb_rec2, &QCheckBox::toggled, this, &Tfm_sche::cb_rec2Click);
    connect(cb_rec3, &QCheckBox::toggled, this, &Tfm_sche::cb_rec3Click);
    connect(CB_SHOWD, &QCheckBox::toggled, this, &Tfm_sche::CB_SHOWDClick);
    connect(sche_bt_ok, &QPushButton::clicked, this, &Tfm_sche::sche_bt_okClick);
    connect(Button2, &QPushButton::clicked, this, &Tfm_sche::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tfm_sche::Button3Click);
    // Any time change, from the user or from setTime, drops the picker from unsetAtStartUp_.
    for (QTimeEdit* picker : Pickers())
        connect(picker, &QTimeEdit::timeChanged, this,
                [this, picker] { unsetAtStartUp_.remove(picker); });

    // The stored schedule acts from start-up on, without the dialog being opened.
    LoadStoredCopy(true);
}

Tfm_sche::~Tfm_sche() {
    // Emitted before QDialog's destructor runs, so the child widgets still exist for receivers.
    emit Destroying();
}

QCheckBox* Tfm_sche::WindowBox(int n) const {
    // at() throws std::out_of_range for n outside 0 to 2.
    return std::array{cb_rec1, cb_rec2, cb_rec3}.at(n);
}

QTimeEdit* Tfm_sche::BeginPicker(int n) const {
    return std::array{Begintime1, begintime2, begintime3}.at(n);
}

QTimeEdit* Tfm_sche::EndPicker(int n) const {
    return std::array{endtime1, endtime2, endtime3}.at(n);
}

// In the order of the stored keys; the shutdown picker last.
QList<QTimeEdit*> Tfm_sche::Pickers() const {
    // Indices 0 to 5 match the keys arrays in LoadStoredCopy and sche_bt_okClick; index 6 is the
    // power-off picker.
    return {Begintime1, begintime2, begintime3, endtime1, endtime2, endtime3, dtpTime};
}

void Tfm_sche::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window brought back from the task bar is not shown anew.
    if (!event->spontaneous())
        FormShow();
}

void Tfm_sche::FormShow() {
    LoadStoredCopy(false);
}

void Tfm_sche::LoadStoredCopy(bool atStartUp) {
    const SettingsFile& s = settings_;
    // One reading for the whole load, so every picker without a stored time shows the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    // setChecked runs the matching handler, which sets ScheduleMode and the enabled states; a
    // value outside 0 to 2 leaves the option buttons as they are.
    switch (s.ReadInteger(kAutorec, QStringLiteral("format"), 0)) {
    case 0:
        RadioButton1->setChecked(true);
        break;
    case 1:
        RadioButton2->setChecked(true);
        break;
    case 2:
        RadioButton3->setChecked(true);
        break;
    default:
        break;
    }
    for (int n = 0; n < 3; ++n)
        WindowBox(n)->setChecked(s.ReadBool(kAutorec, QStringLiteral("cb%1").arg(n + 1), false));

    // A time that is not stored reads as invalid here; the show puts in the
    // current time, start-up also marks the picker as not set.
    QList<QTimeEdit*> unset;
    auto loadTime = [&](QTimeEdit* picker, const QString& section, const QString& key) {
        const QTime stored = s.ReadTime(section, key, QTime());
        // Example: with no stored endtime3 and now at 14:02:10, endtime3 shows 14:02:10 and goes
        // into unset.
        picker->setTime(stored.isValid() ? stored : now.time());
        if (!stored.isValid())
            unset << picker;
    };
    const char* const keys[] = {"begintime1", "begintime2", "begintime3",
                                "endtime1",   "endtime2",   "endtime3"};
    const QList<QTimeEdit*> pickers = Pickers();
    for (int i = 0; i < 6; ++i)
        loadTime(pickers[i], kAutorec, QLatin1String(keys[i]));
    // These come after the option buttons and check boxes have been set, so the stored enabled
    // states are the ones the six pickers end up with.
    for (int i = 0; i < 6; ++i)
        pickers[i]->setEnabled(s.ReadBool(kAutorec, QLatin1String(keys[i]) + u'c', false));

    date_time->setDate(s.ReadDate(kAutorec, QStringLiteral("date"), now.date()));
    CB_SHOWD->setChecked(s.Read(setting_keys::kPowerOffAfterSchedule, false));
    loadTime(dtpTime, QStringLiteral("Time"), QStringLiteral("Time"));

    // Cleared only after every setTime above, because those calls already removed entries through
    // timeChanged; after a show the set stays empty.
    unsetAtStartUp_.clear();
    if (atStartUp)
        for (QTimeEdit* picker : unset)
            unsetAtStartUp_.insert(picker);
}

void Tfm_sche::sche_bt_okClick() {
    SettingsFile& s = settings_;
    // Holds the number of the most recently selected option button, 0 to 2.
    s.WriteInteger(kAutorec, QStringLiteral("format"), ScheduleMode);
    for (int n = 0; n < 3; ++n)
        s.WriteBool(kAutorec, QStringLiteral("cb%1").arg(n + 1), WindowBox(n)->isChecked());
    const QList<QTimeEdit*> pickers = Pickers();
    const char* const keys[] = {"begintime1", "begintime2", "begintime3",
                                "endtime1",   "endtime2",   "endtime3"};
    // A picker that only showed the current time now stores that time.
    for (int i = 0; i < 6; ++i)
        s.WriteTime(kAutorec, QLatin1String(keys[i]), pickers[i]->time());
    // Each picker's own state; the group box around them is always enabled.
    for (int i = 0; i < 6; ++i)
        s.WriteBool(kAutorec, QLatin1String(keys[i]) + u'c',
                    pickers[i]->isEnabledTo(pickers[i]->parentWidget()));
    s.WriteDate(kAutorec, QStringLiteral("date"), date_time->date());
    s.Write(setting_keys::kPowerOffAfterSchedule, CB_SHOWD->isChecked());
    s.WriteTime(QStringLiteral("Time"), QStringLiteral("Time"), dtpTime->time());
    // accept() hides the dialog with an Accepted result; the object stays alive for the next show.
    accept();
}

void Tfm_sche::Button2Click() {
    // Changing the check box disables dtpTime through CB_SHOWDClick; the switch is written at
    // once, while the other controls keep their unsaved values.
    CB_SHOWD->setChecked(false);
    settings_.Write(setting_keys::kPowerOffAfterSchedule, false);
}

void Tfm_sche::Button3Click() {
    // Nothing is written; the next show reloads the stored copy over any edits.
    reject();
}

// Disables the windows without clearing their check boxes, so their states are still saved by
// "Ok".
void Tfm_sche::RadioButton1Click() {
    ScheduleMode = 0;
    date_time->setEnabled(false);
    for (int n = 0; n < 3; ++n) {
        WindowBox(n)->setEnabled(false);
        BeginPicker(n)->setEnabled(false);
        EndPicker(n)->setEnabled(false);
    }
}

void Tfm_sche::RadioButton2Click() {
    ScheduleMode = 1;
    date_time->setEnabled(false);
    for (int n = 0; n < 3; ++n)
        WindowBox(n)->setEnabled(true);
    UpdateTimePickers();
}

void Tfm_sche::RadioButton3Click() {
    ScheduleMode = 2;
    date_time->setEnabled(true);
    for (int n = 0; n < 3; ++n)
        WindowBox(n)->setEnabled(true);
    UpdateTimePickers();
}

void Tfm_sche::UpdateTimePickers() {
    // Each window's pickers follow its check box: if only cb_rec2 is checked, only begintime2 and
    // endtime2 are enabled.
    for (int n = 0; n < 3; ++n) {
        const bool checked = WindowBox(n)->isChecked();
        BeginPicker(n)->setEnabled(checked);
        EndPicker(n)->setEnabled(checked);
    }
}

void Tfm_sche::CB_SHOWDClick() {
    // Also runs from setChecked in LoadStoredCopy and Button2Click whenever the state changes.
    dtpTime->setEnabled(CB_SHOWD->isChecked());
}

} // namespace varnelo
