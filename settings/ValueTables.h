#pragma once

#include "settings/SettingsFile.h"

#include <QString>
#include <array>

namespace varnelo {

// Settings chosen from lists are stored as 0-based list positions and turned
// into values through these tables.
inline constexpr std::array<int, 10> kFrequencyTable = {6000,  8000,  11025, 12000, 16000,
                                                        22050, 24000, 32000, 44100, 48000};
inline constexpr std::array<int, 17> kBitrateTable = {8,  16,  24,  32,  40,  48,  56,  64, 80,
                                                      96, 112, 128, 160, 192, 224, 256, 320};
inline constexpr std::array<int, 6> kNominalBitrateTable = {112, 128, 160, 192, 256, 320};
inline constexpr std::array<int, 7> kSampleBitsTable = {2, 3, 4, 5, 8, 16, 32};
inline constexpr std::array<const char*, 2> kChannelNames = {"Mono", "Stereo"};

// A stored position outside its table (only possible by editing the file by
// hand) reads as the key's default position.
template <typename T, std::size_t N>
T tableValue(const std::array<T, N>& table, int position, int defaultPosition) {
    if (position < 0 || position >= static_cast<int>(N))
        position = defaultPosition;
    return table[static_cast<std::size_t>(position)];
}

inline QString channelName(int position, int defaultPosition) {
    return QString::fromLatin1(tableValue(kChannelNames, position, defaultPosition));
}

// The value of the list position stored under the key; outside the table, the
// value of the key's default position.
template <typename T, std::size_t N>
T readTableValue(const SettingsFile& settings, const SettingKey<int>& key,
                 const std::array<T, N>& table) {
    return tableValue(table, settings.read(key), key.defaultValue());
}

} // namespace varnelo
