#pragma once

#include "schedule/ScheduleModel.h"

#include <QDateTime>
#include <functional>

namespace varnelo {

class SettingsFile;

// The schedule the program acts on, its one live copy. It starts as the
// stored copy, read at start-up (a time not stored is not set until the
// schedule dialog is shown or the time edited). Every show of the dialog
// replaces it with the stored copy again; the dialog's edits act at once,
// whether or not they are stored later ("Ok"). Only the power-off switch
// acts once stored: the trigger takes it from the settings file (acting()).
// GUI thread only.
class Schedule {
public:
    explicit Schedule(SettingsFile& settings, const QDateTime& now = QDateTime::currentDateTime());
    Schedule(const Schedule&) = delete;
    Schedule& operator=(const Schedule&) = delete;

    // As the schedule dialog shows it.
    const ScheduleModel& live() const { return live_; }
    // What the trigger acts on: live(), with the power-off switch as the
    // settings file holds it now.
    ScheduleModel acting() const;
    // Whether the last reading of the stored copy found one of the three
    // modes; a stored mode that is none of them leaves the mode as it was.
    bool modeRead() const { return modeRead_; }

    // Runs after every change of the live copy (an edit, a reload, a store).
    void whenChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // An edit in the dialog: acts from now on, nothing is stored.
    void edit(const ScheduleModel& edited);
    // The dialog's show: the stored copy again, `now` standing in for a time
    // or date not stored (such a time is set).
    void reload(const QDateTime& now);
    // "Ok": `schedule` is stored, key by key, and acts from now on.
    void store(const ScheduleModel& schedule);
    // "default": the power-off switch off, stored at once.
    void storePowerOffOff();

private:
    SettingsFile& settings_;
    ScheduleModel live_;
    bool modeRead_ = false;
    std::function<void()> changed_;

    void tellChanged() const {
        if (changed_)
            changed_();
    }
};

} // namespace varnelo
