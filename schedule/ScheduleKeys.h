#pragma once

#include "settings/SettingsFile.h"

#include <array>

namespace varnelo::schedule_keys {

// The schedule's keys in the settings file, in the order "Ok" writes them.
// Times and dates are stored as text in the locale's long time and short
// date formats. Each is read in one place (ScheduleModel.cpp), which passes
// its default. The power-off switch, "timeclose"/"bclose", is
// setting_keys::kPowerOffAfterSchedule.

// 0 no schedule, 1 every day, 2 the special day only.
inline constexpr SettingKey<int> kMode{"autorec", "format"};
// Each window's check box.
inline constexpr std::array<SettingKey<bool>, 3> kWindowOn{
    {{"autorec", "cb1"}, {"autorec", "cb2"}, {"autorec", "cb3"}}};
inline constexpr std::array<SettingKey<QTime>, 3> kBegin{
    {{"autorec", "begintime1"}, {"autorec", "begintime2"}, {"autorec", "begintime3"}}};
inline constexpr std::array<SettingKey<QTime>, 3> kEnd{
    {{"autorec", "endtime1"}, {"autorec", "endtime2"}, {"autorec", "endtime3"}}};
// Whether each begin and end picker is enabled in the dialog.
inline constexpr std::array<SettingKey<bool>, 3> kBeginEnabled{
    {{"autorec", "begintime1c"}, {"autorec", "begintime2c"}, {"autorec", "begintime3c"}}};
inline constexpr std::array<SettingKey<bool>, 3> kEndEnabled{
    {{"autorec", "endtime1c"}, {"autorec", "endtime2c"}, {"autorec", "endtime3c"}}};
inline constexpr SettingKey<QDate> kSpecialDay{"autorec", "date"};
inline constexpr SettingKey<QTime> kPowerOffTime{"Time", "Time"};

} // namespace varnelo::schedule_keys
