/*
 * Holds the one live schedule and calls the registered listener after each change; edit() changes
 * memory only, while store() and storePowerOffOff() also write the settings file.
 */
#include "schedule/Schedule.h"

namespace varnelo {

Schedule::Schedule(SettingsFile& settings, const QDateTime& now) : settings_(settings) {
    modeRead_ = live_.load(settings_, now, ScheduleModel::UnstoredTime::NotSet);
}

ScheduleModel Schedule::acting() const {
    ScheduleModel schedule = live_;
    // The switch is read from the file on every call, so a tick in the dialog that is not yet
    // stored arms no power-off.
    schedule.powerOffOn = storedPowerOffSwitch(settings_);
    return schedule;
}

void Schedule::edit(const ScheduleModel& edited) {
    live_ = edited;
    tellChanged();
}

void Schedule::reload(const QDateTime& now) {
    modeRead_ = live_.load(settings_, now, ScheduleModel::UnstoredTime::Now);
    tellChanged();
}

void Schedule::store(const ScheduleModel& schedule) {
    live_ = schedule;
    live_.save(settings_);
    tellChanged();
}

void Schedule::storePowerOffOff() {
    live_.powerOffOn = false;
    storePowerOffSwitch(settings_, false);
    tellChanged();
}

} // namespace varnelo
