#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <array>

namespace varnelo {

class SettingsFile;

enum class ScheduleMode { None = 0, EveryDay = 1, SpecialDay = 2 };

// A time of the schedule. `isSet` is false for a time that only defaulted to
// the moment of start-up because none was stored: it is not acted on until
// the schedule dialog has been shown or the time edited.
struct ScheduleTime {
    QTime time;
    bool isSet = true;

    // Set and valid: the schedule acts at it.
    bool usable() const { return isSet && time.isValid(); }

    friend bool operator==(const ScheduleTime&, const ScheduleTime&) = default;
};

// One recording window. Its pickers' enabled states are what the dialog
// shows and stores; the schedule does not act on them.
struct RecordingWindow {
    bool on = false; // its check box
    ScheduleTime begin;
    ScheduleTime end;
    bool beginEnabled = false;
    bool endEnabled = false;

    friend bool operator==(const RecordingWindow&, const RecordingWindow&) = default;
};

// The schedule: its mode, the special day, three recording windows, and the
// power-off time and switch. A value; Schedule holds the one the program
// acts on.
struct ScheduleModel {
    static constexpr int kWindowCount = 3;

    // What to put in for a time that is not stored.
    enum class UnstoredTime {
        NotSet, // the moment given, not set (the stored schedule read at start-up)
        Now,    // the moment given, set (the dialog's show)
    };

    ScheduleMode mode = ScheduleMode::None;
    QDate specialDay;
    std::array<RecordingWindow, kWindowCount> windows;
    bool powerOffOn = false;
    ScheduleTime powerOffTime;

    // Reads the stored copy; `now` stands in for a time or date that is not
    // stored or cannot be read. A stored mode other than 0, 1 and 2 leaves
    // the mode as it is; returns whether the stored mode was one of them.
    bool load(const SettingsFile& settings, const QDateTime& now, UnstoredTime unstored);
    // Writes every key, in the order the dialog's "Ok" always has.
    void save(SettingsFile& settings) const;

    friend bool operator==(const ScheduleModel&, const ScheduleModel&) = default;
};

// The power-off switch as the settings file holds it now.
bool storedPowerOffSwitch(const SettingsFile& settings);
void storePowerOffSwitch(SettingsFile& settings, bool on);

} // namespace varnelo
