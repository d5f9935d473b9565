#pragma once

#include "settings/SettingsFile.h"

#include <QDir>
#include <QString>
#include <optional>

namespace varnelo {

// Where recordings and joins go until the user chooses a directory.
inline QString defaultOutputDirectory() {
    return QDir::homePath() + QStringLiteral("/Ro Dezirevu");
}

// The keys that more than one part of the program reads or writes, each with
// the default every reader gets: the settings dialog shows and saves them,
// the recording, the join and the main window read them. For the keys the
// dialog shows, the default is what it shows for an empty file, which is what
// the first recording start saves.
namespace setting_keys {

// [file]: the file length limitation.
inline constexpr SettingKey<bool> kLengthLimitOn{"file", "enlength", false};
inline constexpr SettingKey<bool> kLimitByTime{"file", "rbtime", false};
inline constexpr SettingKey<bool> kLimitByTimeEnabled{"file", "rbtimee", false};
inline constexpr SettingKey<QString> kLimitSeconds{"file", "timet", "120"};
inline constexpr SettingKey<bool> kLimitSecondsEnabled{"file", "time", false};
inline constexpr SettingKey<bool> kLimitStops{"file", "limit_s", false};
inline constexpr SettingKey<bool> kLimitStartsNewFile{"file", "limit_n", false};

// [output]: where recordings go and how they are named.
inline constexpr SettingKey<int> kOutputFormat{"output", "format", 0};
inline constexpr SettingKey<QString> kOutputName{"output", "out_name", "ZEV"};
inline constexpr SettingKey<bool> kNameByTime{"output", "rb_time", true};
inline constexpr SettingKey<bool> kNameCustom{"output", "rb_cust", false};
inline constexpr SettingKey<QString> kOutputDir{"output", "dir", &defaultOutputDirectory};
// The directory dialog's last choice, shown in the settings dialog at start-up.
inline constexpr SettingKey<QString> kOutputPath{"output", "path", &defaultOutputDirectory};

// [ogg]: the encoder; list positions into the value tables.
inline constexpr SettingKey<int> kOggChannel{"ogg", "channel", 1};
inline constexpr SettingKey<int> kOggFrequency{"ogg", "frequency", 8};
inline constexpr SettingKey<int> kOggBitrate{"ogg", "bitrate", 4};
inline constexpr SettingKey<int> kOggMaxBitrate{"ogg", "max bitrate", 11};
inline constexpr SettingKey<int> kOggMinBitrate{"ogg", "min bitrate", 11};
inline constexpr SettingKey<bool> kOggQualityOn{"ogg", "enable quality", true};
inline constexpr SettingKey<int> kOggQuality{"ogg", "quality", 300};
// Only the join reads it; nothing here writes it.
inline constexpr SettingKey<bool> kOggVbrOn{"ogg", "enable vbr", false};

// The join reads two of the [ogg] entries its own way: "bitrate" as a position
// in the 17-entry bitrate table (not the nominal one the dialog lists), and
// both with defaults of their own, which a join sees while no recording start
// or OK of the settings dialog has stored the entries.
inline constexpr SettingKey<int> kJoinBitrate{"ogg", "bitrate", 11};
inline constexpr SettingKey<bool> kJoinQualityOn{"ogg", "enable quality", false};

// [raw]: the headerless output.
inline constexpr SettingKey<int> kRawChannel{"raw", "c", 1};
inline constexpr SettingKey<int> kRawBits{"raw", "b", 5};
inline constexpr SettingKey<int> kRawFrequency{"raw", "f", 8};
inline constexpr SettingKey<int> kRawFormat{"raw", "format", 0};

// [rd]: the device the recording source window's list shows at start-up;
// while none is stored, the list's last device, which only the list knows.
inline constexpr SettingKey<std::optional<int>> kShownDevice{"rd", "rd", std::optional<int>()};

// [timeclose]: switch the computer off when the scheduled recording ends.
inline constexpr SettingKey<bool> kPowerOffAfterSchedule{"timeclose", "bclose", false};

} // namespace setting_keys

} // namespace varnelo
