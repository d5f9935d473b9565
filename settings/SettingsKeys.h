#pragma once

#include "settings/SettingsFile.h"

#include <QDir>
#include <QString>

namespace varnelo {

// The keys that more than one part of the program reads or writes: the
// settings dialog writes them, the recording, the join and the main window
// read them. Each reader passes its own default.
namespace setting_keys {

// [file]: the file length limitation.
inline constexpr SettingKey<bool> kLengthLimitOn{"file", "enlength"};
inline constexpr SettingKey<bool> kLimitByTime{"file", "rbtime"};
inline constexpr SettingKey<bool> kLimitByTimeEnabled{"file", "rbtimee"};
inline constexpr SettingKey<QString> kLimitSeconds{"file", "timet"};
inline constexpr SettingKey<bool> kLimitSecondsEnabled{"file", "time"};
inline constexpr SettingKey<bool> kLimitStops{"file", "limit_s"};
inline constexpr SettingKey<bool> kLimitStartsNewFile{"file", "limit_n"};

// [output]: where recordings go and how they are named.
inline constexpr SettingKey<int> kOutputFormat{"output", "format"};
inline constexpr SettingKey<QString> kOutputName{"output", "out_name"};
inline constexpr SettingKey<bool> kNameByTime{"output", "rb_time"};
inline constexpr SettingKey<bool> kNameCustom{"output", "rb_cust"};
inline constexpr SettingKey<QString> kOutputDir{"output", "dir"};
// The directory dialog's last choice, shown in the settings dialog at start-up.
inline constexpr SettingKey<QString> kOutputPath{"output", "path"};

// [ogg]: the encoder; list positions into the value tables.
inline constexpr SettingKey<int> kOggChannel{"ogg", "channel"};
inline constexpr SettingKey<int> kOggFrequency{"ogg", "frequency"};
inline constexpr SettingKey<int> kOggBitrate{"ogg", "bitrate"};
inline constexpr SettingKey<int> kOggMaxBitrate{"ogg", "max bitrate"};
inline constexpr SettingKey<int> kOggMinBitrate{"ogg", "min bitrate"};
inline constexpr SettingKey<bool> kOggQualityOn{"ogg", "enable quality"};
inline constexpr SettingKey<int> kOggQuality{"ogg", "quality"};
inline constexpr SettingKey<bool> kOggVbrOn{"ogg", "enable vbr"};

// [raw]: the headerless output.
inline constexpr SettingKey<int> kRawChannel{"raw", "c"};
inline constexpr SettingKey<int> kRawBits{"raw", "b"};
inline constexpr SettingKey<int> kRawFrequency{"raw", "f"};
inline constexpr SettingKey<int> kRawFormat{"raw", "format"};

// [timeclose]: switch the computer off when the scheduled recording ends.
inline constexpr SettingKey<bool> kPowerOffAfterSchedule{"timeclose", "bclose"};

} // namespace setting_keys

// Where recordings and joins go until the user chooses a directory.
inline QString DefaultOutputDirectory() {
    return QDir::homePath() + QStringLiteral("/Ro Dezirevu");
}

} // namespace varnelo
