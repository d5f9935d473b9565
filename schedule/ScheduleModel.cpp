/*
 * Reads and writes the schedule's copy in the settings file, key by key. load fills every field of
 * a ScheduleModel from its key and puts the given moment in for a missing time or date; readTime
 * decides whether such a time counts as set. save writes every field back, with the power-off
 * switch going through the two helpers to its own key.
 */
#include "schedule/ScheduleModel.h"

#include "schedule/ScheduleKeys.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace varnelo {

namespace keys = schedule_keys;

namespace {
// A time that is not stored reads as invalid here.
ScheduleTime readTime(const SettingsFile& settings, const schedule_keys::StoredTime& key,
                      const QDateTime& now, ScheduleModel::UnstoredTime unstored) {
    const std::optional<QTime> stored = settings.read(key);
    // A stored but invalid time is handled like a missing one.
    if (stored && stored->isValid())
        return {*stored, true};
    // Example: with nothing stored for begintime2 and now at 09:15:30, NotSet gives {09:15:30,
    // false}, which usable() rejects, and Now gives {09:15:30, true}.
    return {now.time(), unstored == ScheduleModel::UnstoredTime::Now};
}
} // namespace

bool storedPowerOffSwitch(const SettingsFile& settings) {
    return settings.read(setting_keys::kPowerOffAfterSchedule);
}

void storePowerOffSwitch(SettingsFile& settings, bool on) {
    settings.write(setting_keys::kPowerOffAfterSchedule, on);
}

bool ScheduleModel::load(const SettingsFile& settings, const QDateTime& now,
                         UnstoredTime unstored) {
    const int storedMode = settings.read(keys::kMode);
    // A stored 5, say, keeps the mode the model already had and makes load return false; the other
    // fields are still read.
    const bool modeKnown = storedMode >= 0 && storedMode <= 2;
    if (modeKnown)
        mode = static_cast<ScheduleMode>(storedMode);
    for (int n = 0; n < kWindowCount; ++n) {
        RecordingWindow& window = windows[n];
        window.on = settings.read(keys::kWindowOn[n]);
        window.begin = readTime(settings, keys::kBegin[n], now, unstored);
        window.end = readTime(settings, keys::kEnd[n], now, unstored);
        window.beginEnabled = settings.read(keys::kBeginEnabled[n]);
        window.endEnabled = settings.read(keys::kEndEnabled[n]);
    }
    specialDay = settings.read(keys::kSpecialDay).value_or(now.date());
    powerOffOn = storedPowerOffSwitch(settings);
    powerOffTime = readTime(settings, keys::kPowerOffTime, now, unstored);
    return modeKnown;
}

void ScheduleModel::save(SettingsFile& settings) const {
    // Keys are written grouped by kind (all check boxes, then all begins, and so on), not window
    // by window; a time whose isSet is false is written as the time it holds.
    settings.write(keys::kMode, static_cast<int>(mode));
    for (int n = 0; n < kWindowCount; ++n)
        settings.write(keys::kWindowOn[n], windows[n].on);
    for (int n = 0; n < kWindowCount; ++n)
        settings.write(keys::kBegin[n], windows[n].begin.time);
    for (int n = 0; n < kWindowCount; ++n)
        settings.write(keys::kEnd[n], windows[n].end.time);
    for (int n = 0; n < kWindowCount; ++n)
        settings.write(keys::kBeginEnabled[n], windows[n].beginEnabled);
    for (int n = 0; n < kWindowCount; ++n)
        settings.write(keys::kEndEnabled[n], windows[n].endEnabled);
    settings.write(keys::kSpecialDay, specialDay);
    storePowerOffSwitch(settings, powerOffOn);
    settings.write(keys::kPowerOffTime, powerOffTime.time);
}

} // namespace varnelo
