/*
 * Builds a fixed-size dialog of placed controls over the live Schedule and keeps the two in step.
 * showSchedule() fills the controls with filling_ set, so their handlers publish nothing, then
 * publishes once. After that, each toggle, date or time change rebuilds a ScheduleModel from the
 * controls and hands it to Schedule::edit(), so edits act before Ok. Ok stores everything, default
 * stores only the power-off switch off, Cancel just closes, and each show made by the program
 * reloads the stored copy.
 */
#include "schedule/ScheduleDialog.h"

#include "platform/core/ErrorReport.h"
#include "schedule/Schedule.h"
#include "settings/SettingsFile.h"
#include "ui/DialogStyle.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTimeEdit>
#include <array>

namespace varnelo {

namespace {

QTimeEdit* makeTimePicker(QWidget* parent, int x, int y) {
    auto* picker = new QTimeEdit(parent);
    picker->setDisplayFormat(SettingsFile::longTimeFormat());
    picker->setGeometry(x, y, 88, 22);
    // Disabled at first; the check box handlers and showSchedule() enable it.
    picker->setEnabled(false);
    return picker;
}

} // namespace

ScheduleDialog::ScheduleDialog(Schedule& schedule, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      schedule_(schedule) {
    setObjectName(QStringLiteral("scheduleDialog"));
    setWindowTitle(QStringLiteral("Schedule Settings"));
    // Laid over the whole settings dialog by its "Schedule" node, so the same size.
    setFixedSize(389, 273);
    applyDialogStyle(*this);

    modeGroup = new QGroupBox(QStringLiteral("Schedule Mode"), this);
    modeGroup->setGeometry(6, 4, 377, 50);
    noScheduleOption = new QRadioButton(QStringLiteral("Disabled schedule"), modeGroup);
    noScheduleOption->setGeometry(8, 20, 112, 22);
    everyDayOption = new QRadioButton(QStringLiteral("Every Day"), modeGroup);
    everyDayOption->setGeometry(122, 20, 72, 22);
    specialDayOption = new QRadioButton(QStringLiteral("Special Day"), modeGroup);
    specialDayOption->setGeometry(196, 20, 80, 22);
    specialDayPicker = new QDateEdit(modeGroup);
    specialDayPicker->setDisplayFormat(SettingsFile::shortDateFormat());
    specialDayPicker->setCalendarPopup(true);
    // Wide enough for a four-digit year beside the drop-down button.
    specialDayPicker->setGeometry(276, 20, 96, 22);

    windowsGroup = new QGroupBox(QStringLiteral("Schedule Time"), this);
    windowsGroup->setGeometry(6, 58, 377, 104);
    for (int i = 0; i < 3; ++i) {
        // Rows 27 pixels apart: y is 20, 47 and 74.
        const int y = 20 + i * 27;
        windowBoxes_[i] = new QCheckBox(QStringLiteral("Begin Time:"), windowsGroup);
        windowBoxes_[i]->setGeometry(8, y, 92, 22);
        beginPickers_[i] = makeTimePicker(windowsGroup, 102, y);
        auto* endLabel = new QLabel(QStringLiteral("End Time:"), windowsGroup);
        endLabel->setGeometry(200, y, 70, 22);
        endPickers_[i] = makeTimePicker(windowsGroup, 274, y);
    }

    shutdownGroup = new QGroupBox(QStringLiteral("      Sechedule Close the computer"), this);
    shutdownGroup->setGeometry(6, 166, 377, 70);
    shutdownBox = new QCheckBox(shutdownGroup);
    // At y 0 it sits on the group's title line; the spaces leading the title leave room for it.
    shutdownBox->setGeometry(8, 0, 18, 18);
    shutdownPicker = makeTimePicker(shutdownGroup, 8, 22);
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
        {noScheduleOption, &ScheduleDialog::noScheduleChosen},
        {everyDayOption, &ScheduleDialog::everyDayChosen},
        {specialDayOption, &ScheduleDialog::specialDayChosen}};
    for (const auto& [button, handler] : modes)
        connect(button, &QRadioButton::toggled, this, [this, handler = handler](bool selected) {
            if (selected)
                (this->*handler)();
        });
    for (QCheckBox* box : windowBoxes_)
        connect(box, &QCheckBox::toggled, this, &ScheduleDialog::updateTimePickers);
    connect(shutdownBox, &QCheckBox::toggled, this, &ScheduleDialog::applyShutdownEnabled);
    // Storing can fail (the settings file refuses the write).
    connectGuarded(okButton, &QPushButton::clicked, this, &ScheduleDialog::ok);
    connectGuarded(restoreDefaultsButton, &QPushButton::clicked, this,
                   &ScheduleDialog::restoreDefaults);
    connectGuarded(cancelButton, &QPushButton::clicked, this, &ScheduleDialog::cancel);
    // After the handlers above: the live schedule follows every edit.
    for (QCheckBox* box : windowBoxes_)
        connect(box, &QCheckBox::toggled, this, [this] { publishEdit(); });
    for (QTimeEdit* picker : pickers())
        connect(picker, &QTimeEdit::timeChanged, this, [this, picker] { publishEdit(picker); });
    connect(specialDayPicker, &QDateEdit::dateChanged, this, [this] { publishEdit(); });
    connect(shutdownBox, &QCheckBox::toggled, this, [this] { publishEdit(); });

    showSchedule(schedule_.live(), schedule_.modeRead());
}

ScheduleDialog::~ScheduleDialog() = default;

QCheckBox* ScheduleDialog::windowBox(int n) const {
    // at() throws for n outside 0..2.
    return windowBoxes_.at(n);
}

QTimeEdit* ScheduleDialog::beginPicker(int n) const {
    return beginPickers_.at(n);
}

QTimeEdit* ScheduleDialog::endPicker(int n) const {
    return endPickers_.at(n);
}

std::array<QTimeEdit*, 7> ScheduleDialog::pickers() const {
    return {beginPickers_[0], beginPickers_[1], beginPickers_[2], endPickers_[0],
            endPickers_[1],   endPickers_[2],   shutdownPicker};
}

void ScheduleDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window brought back from the task bar is not shown anew.
    if (!event->spontaneous())
        loadOnShow();
}

void ScheduleDialog::loadOnShow() {
    // Times not stored are set to now here, then shown.
    schedule_.reload(QDateTime::currentDateTime());
    showSchedule(schedule_.live(), schedule_.modeRead());
}

void ScheduleDialog::showSchedule(const ScheduleModel& shown, bool selectMode) {
    const ScheduleModel schedule = shown; // the controls' handlers do not change it meanwhile
    {
        filling_ = true;
        // Clears filling_ even if a setter throws.
        const auto filled = qScopeGuard([this] { filling_ = false; });
        if (selectMode) {
            QRadioButton* const options[] = {noScheduleOption, everyDayOption, specialDayOption};
            // The options are listed so that the mode's numeric value picks its button; unless the
            // mode was read, the selection stays as it is.
            options[static_cast<int>(schedule.mode)]->setChecked(true);
        }
        for (int n = 0; n < 3; ++n)
            windowBox(n)->setChecked(schedule.windows[n].on);
        for (int n = 0; n < 3; ++n)
            beginPicker(n)->setTime(schedule.windows[n].begin.time);
        for (int n = 0; n < 3; ++n)
            endPicker(n)->setTime(schedule.windows[n].end.time);
        // After the boxes: their toggles ran updateTimePickers(), and the stored enabled states
        // must win over what it set.
        for (int n = 0; n < 3; ++n)
            beginPicker(n)->setEnabled(schedule.windows[n].beginEnabled);
        for (int n = 0; n < 3; ++n)
            endPicker(n)->setEnabled(schedule.windows[n].endEnabled);
        specialDayPicker->setDate(schedule.specialDay);
        shutdownBox->setChecked(schedule.powerOffOn);
        shutdownPicker->setTime(schedule.powerOffTime.time);
    }
    // What the controls made of it is what acts.
    publishEdit();
}

ScheduleModel ScheduleDialog::controlsSchedule() const {
    // The mode and whether each time is set are the live schedule's.
    ScheduleModel schedule = schedule_.live();
    // Each picker's own state; the group box around them is always enabled.
    auto enabled = [](const QWidget* picker) {
        return picker->isEnabledTo(picker->parentWidget());
    };
    for (int n = 0; n < 3; ++n) {
        RecordingWindow& window = schedule.windows[n];
        window.on = windowBox(n)->isChecked();
        // Times are taken even from unchecked windows, so they are stored as shown.
        window.begin.time = beginPicker(n)->time();
        window.end.time = endPicker(n)->time();
        window.beginEnabled = enabled(beginPicker(n));
        window.endEnabled = enabled(endPicker(n));
    }
    schedule.specialDay = specialDayPicker->date();
    schedule.powerOffOn = shutdownBox->isChecked();
    schedule.powerOffTime.time = shutdownPicker->time();
    return schedule;
}

void ScheduleDialog::publishEdit(const QTimeEdit* editedTime) {
    if (filling_)
        return;
    ScheduleModel schedule = controlsSchedule();
    for (int n = 0; n < 3; ++n) {
        // Only the edited picker's time becomes set; an untouched unset time stays unset and
        // matches nothing.
        if (editedTime == beginPicker(n))
            schedule.windows[n].begin.isSet = true;
        if (editedTime == endPicker(n))
            schedule.windows[n].end.isSet = true;
    }
    if (editedTime == shutdownPicker)
        schedule.powerOffTime.isSet = true;
    schedule_.edit(schedule);
}

void ScheduleDialog::chooseMode(ScheduleMode mode) {
    // The one path that changes the mode: publishEdit() keeps the live mode, because
    // controlsSchedule() starts from it.
    if (filling_)
        return;
    ScheduleModel schedule = controlsSchedule();
    schedule.mode = mode;
    schedule_.edit(schedule);
}

void ScheduleDialog::ok() {
    // Stored before closing; a failed write throws before accept().
    schedule_.store(controlsSchedule());
    accept();
}

void ScheduleDialog::restoreDefaults() {
    // Unticking runs applyShutdownEnabled() and publishEdit(); an already unticked box sends
    // nothing. Then only the switch is written, and the other controls' edits stay unstored.
    shutdownBox->setChecked(false);
    schedule_.storePowerOffOff();
}

void ScheduleDialog::cancel() {
    // Edits already published stay live until the next show reloads the stored copy.
    reject();
}

void ScheduleDialog::noScheduleChosen() {
    specialDayPicker->setEnabled(false);
    for (int n = 0; n < 3; ++n) {
        // Only disabled: the boxes keep their ticks, so choosing a mode again restores them.
        windowBox(n)->setEnabled(false);
        beginPicker(n)->setEnabled(false);
        endPicker(n)->setEnabled(false);
    }
    chooseMode(ScheduleMode::None);
}

void ScheduleDialog::everyDayChosen() {
    specialDayPicker->setEnabled(false);
    for (int n = 0; n < 3; ++n)
        windowBox(n)->setEnabled(true);
    // Before chooseMode(), so that controlsSchedule() reads the pickers' new enabled states.
    updateTimePickers();
    chooseMode(ScheduleMode::EveryDay);
}

void ScheduleDialog::specialDayChosen() {
    specialDayPicker->setEnabled(true);
    for (int n = 0; n < 3; ++n)
        windowBox(n)->setEnabled(true);
    updateTimePickers();
    chooseMode(ScheduleMode::SpecialDay);
}

void ScheduleDialog::updateTimePickers() {
    for (int n = 0; n < 3; ++n) {
        const bool checked = windowBox(n)->isChecked();
        // A picker is enabled exactly when its window's box is ticked.
        beginPicker(n)->setEnabled(checked);
        endPicker(n)->setEnabled(checked);
    }
}

void ScheduleDialog::applyShutdownEnabled() {
    // The picker follows the box.
    shutdownPicker->setEnabled(shutdownBox->isChecked());
}

} // namespace varnelo
