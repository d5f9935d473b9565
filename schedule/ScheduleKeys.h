#pragma once

#include "settings/SettingsFile.h"

#include <QDate>
#include <QTime>
#include <array>
#include <optional>

namespace varnelo::schedule_keys {

// The schedule's keys in the settings file, in the order "Ok" writes them.
// Times and dates are stored as text in the locale's long time and short
// date formats. A time or a date that is not stored reads as nothing: what
// stands in for it depends on the moment of the read (ScheduleModel.cpp).
// The power-off switch, "timeclose"/"bclose", is
// setting_keys::kPowerOffAfterSchedule.

// 0 no schedule, 1 every day, 2 the special day only.
inline constexpr SettingKey<int> kMode{"autorec", "format", 0};
// Each window's check box.
inline constexpr std::array<SettingKey<bool>, 3> kWindowOn{
    {{"autorec", "cb1", false}, {"autorec", "cb2", false}, {"autorec", "cb3", false}}};
using StoredTime = SettingKey<std::optional<QTime>>;
inline constexpr std::optional<QTime> kNoTime;
inline constexpr std::array<StoredTime, 3> kBegin{{{"autorec", "begintime1", kNoTime},
                                                   {"autorec", "begintime2", kNoTime},
                                                   {"autorec", "begintime3", kNoTime}}};
inline constexpr std::array<StoredTime, 3> kEnd{{{"autorec", "endtime1", kNoTime},
                                                 {"autorec", "endtime2", kNoTime},
                                                 {"autorec", "endtime3", kNoTime}}};
// Whether each begin and end picker is enabled in the dialog.
inline constexpr std::array<SettingKey<bool>, 3> kBeginEnabled{{{"autorec", "begintime1c", false},
                                                                {"autorec", "begintime2c", false},
                                                                {"autorec", "begintime3c", false}}};
inline constexpr std::array<SettingKey<bool>, 3> kEndEnabled{{{"autorec", "endtime1c", false},
                                                              {"autorec", "endtime2c", false},
                                                              {"autorec", "endtime3c", false}}};
inline constexpr SettingKey<std::optional<QDate>> kSpecialDay{"autorec", "date",
                                                              std::optional<QDate>()};
inline constexpr StoredTime kPowerOffTime{"Time", "Time", kNoTime};

} // namespace varnelo::schedule_keys
