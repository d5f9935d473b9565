#include "schedule/ScheduleDialog.h"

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

const QString kAutorec = QStringLiteral("autorec");

QTimeEdit* MakeTimePicker(QWidget* parent, int x, int y) {
    auto* picker = new QTimeEdit(parent);
    picker->setDisplayFormat(SettingsFile::LongTimeFormat());
    picker->setGeometry(x, y, 88, 22);
    picker->setEnabled(false);
    return picker;
}

} // namespace

ScheduleDialog::ScheduleDialog(SettingsFile& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settings_(settings) {
    setObjectName(QStringLiteral("scheduleDialog"));
    setWindowTitle(QStringLiteral("Schedule Settings"));
    // Laid over the whole settings dialog by its "Schedule" node, so the same size.
    setFixedSize(389, 273);
    ApplyDialogStyle(*this);

    modeGroup = new QGroupBox(QStringLiteral("Schedule Mode"), this);
    modeGroup->setGeometry(6, 4, 377, 50);
    noScheduleOption = new QRadioButton(QStringLiteral("Disabled schedule"), modeGroup);
    noScheduleOption->setGeometry(8, 20, 112, 22);
    everyDayOption = new QRadioButton(QStringLiteral("Every Day"), modeGroup);
    everyDayOption->setGeometry(122, 20, 72, 22);
    specialDayOption = new QRadioButton(QStringLiteral("Special Day"), modeGroup);
    specialDayOption->setGeometry(196, 20, 80, 22);
    specialDayPicker = new QDateEdit(modeGroup);
    specialDayPicker->setDisplayFormat(SettingsFile::ShortDateFormat());
    specialDayPicker->setCalendarPopup(true);
    // Wide enough for a four-digit year beside the drop-down button.
    specialDayPicker->setGeometry(276, 20, 96, 22);

    windowsGroup = new QGroupBox(QStringLiteral("Schedule Time"), this);
    windowsGroup->setGeometry(6, 58, 377, 104);
    for (int i = 0; i < 3; ++i) {
        const int y = 20 + i * 27;
        windowBoxes_[i] = new QCheckBox(QStringLiteral("Begin Time:"), windowsGroup);
        windowBoxes_[i]->setGeometry(8, y, 92, 22);
        beginPickers_[i] = MakeTimePicker(windowsGroup, 102, y);
        auto* endLabel = new QLabel(QStringLiteral("End Time:"), windowsGroup);
        endLabel->setGeometry(200, y, 70, 22);
        endPickers_[i] = MakeTimePicker(windowsGroup, 274, y);
    }

    shutdownGroup = new QGroupBox(QStringLiteral("      Sechedule Close the computer"), this);
    shutdownGroup->setGeometry(6, 166, 377, 70);
    shutdownBox = new QCheckBox(shutdownGroup);
    shutdownBox->setGeometry(8, 0, 18, 18);
    shutdownPicker = MakeTimePicker(shutdownGroup, 8, 22);
    shutdownLabel = new QLabel(
        QStringLiteral("Automatically Shut down your computer at the time you set"), shutdownGroup);
    shutdownLabel->setGeometry(8, 46, 360, 18);

    okButton = new QPushButton(QStringLiteral("Ok"), this);
    okButton->setGeometry(136, 243, 75, 24);
    restoreDefaultsButton = new QPushButton(QStringLiteral("default"), this);
    restoreDefaultsButton->setGeometry(220, 243, 75, 24);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setGeometry(304, 243, 75, 24);

    // A check box's handler runs on every change of its state, an option
    // button's when it becomes selected: by a click or from code alike.
    const std::pair<QRadioButton*, void (ScheduleDialog::*)()> modes[] = {
        {noScheduleOption, &ScheduleDialog::NoScheduleChosen},
        {everyDayOption, &ScheduleDialog::EveryDayChosen},
        {specialDayOption, &ScheduleDialog::SpecialDayChosen}};
    for (const auto& [button, handler] : modes)
        connect(button, &QRadioButton::toggled, this, [this, handler = handler](bool selected) {
            if (selected)
                (this->*handler)();
        });
    for (QCheckBox* box : windowBoxes_)
        connect(box, &QCheckBox::toggled, this, &ScheduleDialog::UpdateTimePickers);
    connect(shutdownBox, &QCheckBox::toggled, this, &ScheduleDialog::ApplyShutdownEnabled);
    connect(okButton, &QPushButton::clicked, this, &ScheduleDialog::Ok);
    connect(restoreDefaultsButton, &QPushButton::clicked, this, &ScheduleDialog::RestoreDefaults);
    connect(cancelButton, &QPushButton::clicked, this, &ScheduleDialog::Cancel);
    for (QTimeEdit* picker : Pickers())
        connect(picker, &QTimeEdit::timeChanged, this,
                [this, picker] { unsetAtStartUp_.remove(picker); });

    // The stored schedule acts from start-up on, without the dialog being opened.
    LoadStoredCopy(true);
}

ScheduleDialog::~ScheduleDialog() {
    emit Destroying();
}

QCheckBox* ScheduleDialog::WindowBox(int n) const {
    return windowBoxes_.at(n);
}

QTimeEdit* ScheduleDialog::BeginPicker(int n) const {
    return beginPickers_.at(n);
}

QTimeEdit* ScheduleDialog::EndPicker(int n) const {
    return endPickers_.at(n);
}

// In the order of the stored keys; the shutdown picker last.
QList<QTimeEdit*> ScheduleDialog::Pickers() const {
    return {beginPickers_[0], beginPickers_[1], beginPickers_[2], endPickers_[0],
            endPickers_[1],   endPickers_[2],   shutdownPicker};
}

void ScheduleDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window brought back from the task bar is not shown anew.
    if (!event->spontaneous())
        LoadOnShow();
}

void ScheduleDialog::LoadOnShow() {
    LoadStoredCopy(false);
}

void ScheduleDialog::LoadStoredCopy(bool atStartUp) {
    const SettingsFile& s = settings_;
    const QDateTime now = QDateTime::currentDateTime();
    switch (s.ReadInteger(kAutorec, QStringLiteral("format"), 0)) {
    case 0:
        noScheduleOption->setChecked(true);
        break;
    case 1:
        everyDayOption->setChecked(true);
        break;
    case 2:
        specialDayOption->setChecked(true);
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
        picker->setTime(stored.isValid() ? stored : now.time());
        if (!stored.isValid())
            unset << picker;
    };
    const char* const keys[] = {"begintime1", "begintime2", "begintime3",
                                "endtime1",   "endtime2",   "endtime3"};
    const QList<QTimeEdit*> pickers = Pickers();
    for (int i = 0; i < 6; ++i)
        loadTime(pickers[i], kAutorec, QLatin1String(keys[i]));
    for (int i = 0; i < 6; ++i)
        pickers[i]->setEnabled(s.ReadBool(kAutorec, QLatin1String(keys[i]) + u'c', false));

    specialDayPicker->setDate(s.ReadDate(kAutorec, QStringLiteral("date"), now.date()));
    shutdownBox->setChecked(s.Read(setting_keys::kPowerOffAfterSchedule, false));
    loadTime(shutdownPicker, QStringLiteral("Time"), QStringLiteral("Time"));

    unsetAtStartUp_.clear();
    if (atStartUp)
        for (QTimeEdit* picker : unset)
            unsetAtStartUp_.insert(picker);
}

void ScheduleDialog::Ok() {
    SettingsFile& s = settings_;
    s.WriteInteger(kAutorec, QStringLiteral("format"), ScheduleMode);
    for (int n = 0; n < 3; ++n)
        s.WriteBool(kAutorec, QStringLiteral("cb%1").arg(n + 1), WindowBox(n)->isChecked());
    const QList<QTimeEdit*> pickers = Pickers();
    const char* const keys[] = {"begintime1", "begintime2", "begintime3",
                                "endtime1",   "endtime2",   "endtime3"};
    for (int i = 0; i < 6; ++i)
        s.WriteTime(kAutorec, QLatin1String(keys[i]), pickers[i]->time());
    // Each picker's own state; the group box around them is always enabled.
    for (int i = 0; i < 6; ++i)
        s.WriteBool(kAutorec, QLatin1String(keys[i]) + u'c',
                    pickers[i]->isEnabledTo(pickers[i]->parentWidget()));
    s.WriteDate(kAutorec, QStringLiteral("date"), specialDayPicker->date());
    s.Write(setting_keys::kPowerOffAfterSchedule, shutdownBox->isChecked());
    s.WriteTime(QStringLiteral("Time"), QStringLiteral("Time"), shutdownPicker->time());
    accept();
}

void ScheduleDialog::RestoreDefaults() {
    shutdownBox->setChecked(false);
    settings_.Write(setting_keys::kPowerOffAfterSchedule, false);
}

void ScheduleDialog::Cancel() {
    reject();
}

void ScheduleDialog::NoScheduleChosen() {
    ScheduleMode = 0;
    specialDayPicker->setEnabled(false);
    for (int n = 0; n < 3; ++n) {
        WindowBox(n)->setEnabled(false);
        BeginPicker(n)->setEnabled(false);
        EndPicker(n)->setEnabled(false);
    }
}

void ScheduleDialog::EveryDayChosen() {
    ScheduleMode = 1;
    specialDayPicker->setEnabled(false);
    for (int n = 0; n < 3; ++n)
        WindowBox(n)->setEnabled(true);
    UpdateTimePickers();
}

void ScheduleDialog::SpecialDayChosen() {
    ScheduleMode = 2;
    specialDayPicker->setEnabled(true);
    for (int n = 0; n < 3; ++n)
        WindowBox(n)->setEnabled(true);
    UpdateTimePickers();
}

void ScheduleDialog::UpdateTimePickers() {
    for (int n = 0; n < 3; ++n) {
        const bool checked = WindowBox(n)->isChecked();
        BeginPicker(n)->setEnabled(checked);
        EndPicker(n)->setEnabled(checked);
    }
}

void ScheduleDialog::ApplyShutdownEnabled() {
    shutdownPicker->setEnabled(shutdownBox->isChecked());
}

} // namespace varnelo
