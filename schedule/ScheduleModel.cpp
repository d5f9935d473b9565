#include "schedule/ScheduleModel.h"

#include "schedule/ScheduleKeys.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace varnelo {

namespace keys = schedule_keys;

namespace {
// A time that is not stored reads as invalid here.
ScheduleTime readTime(const SettingsFile& settings, const SettingKey<QTime>& key,
                      const QDateTime& now, ScheduleModel::UnstoredTime unstored) {
    const QTime stored = settings.Read(key, QTime());
    if (stored.isValid())
        return {stored, true};
    return {now.time(), unstored == ScheduleModel::UnstoredTime::Now};
}
} // namespace

bool storedPowerOffSwitch(const SettingsFile& settings) {
    return settings.Read(setting_keys::kPowerOffAfterSchedule, false);
}

void storePowerOffSwitch(SettingsFile& settings, bool on) {
    settings.Write(setting_keys::kPowerOffAfterSchedule, on);
}

bool ScheduleModel::load(const SettingsFile& settings, const QDateTime& now,
                         UnstoredTime unstored) {
    const int storedMode = settings.Read(keys::kMode, 0);
    const bool modeKnown = storedMode >= 0 && storedMode <= 2;
    if (modeKnown)
        mode = static_cast<ScheduleMode>(storedMode);
    for (int n = 0; n < kWindowCount; ++n) {
        RecordingWindow& window = windows[n];
        window.on = settings.Read(keys::kWindowOn[n], false);
        window.begin = readTime(settings, keys::kBegin[n], now, unstored);
        window.end = readTime(settings, keys::kEnd[n], now, unstored);
        window.beginEnabled = settings.Read(keys::kBeginEnabled[n], false);
        window.endEnabled = settings.Read(keys::kEndEnabled[n], false);
    }
    specialDay = settings.Read(keys::kSpecialDay, now.date());
    powerOffOn = storedPowerOffSwitch(settings);
    powerOffTime = readTime(settings, keys::kPowerOffTime, now, unstored);
    return modeKnown;
}

void ScheduleModel::save(SettingsFile& settings) const {
    settings.Write(keys::kMode, static_cast<int>(mode));
    for (int n = 0; n < kWindowCount; ++n)
        settings.Write(keys::kWindowOn[n], windows[n].on);
    for (int n = 0; n < kWindowCount; ++n)
        settings.Write(keys::kBegin[n], windows[n].begin.time);
    for (int n = 0; n < kWindowCount; ++n)
        settings.Write(keys::kEnd[n], windows[n].end.time);
    for (int n = 0; n < kWindowCount; ++n)
        settings.Write(keys::kBeginEnabled[n], windows[n].beginEnabled);
    for (int n = 0; n < kWindowCount; ++n)
        settings.Write(keys::kEndEnabled[n], windows[n].endEnabled);
    settings.Write(keys::kSpecialDay, specialDay);
    storePowerOffSwitch(settings, powerOffOn);
    settings.Write(keys::kPowerOffTime, powerOffTime.time);
}

} // namespace varnelo
