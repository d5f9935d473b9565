#pragma once

#include "settings/SettingKey.h"

#include <QString>
#include <functional>

namespace varnelo {

class IAudioInfo;

// The tag values kept in the settings file for future recordings, shared by
// the tag editor (which stores and shows them) and storedTagComments (which
// makes them a new recording's comments).
namespace stored_tags {

// Section [info]. The genre is stored as its index but read as text (see
// genreIndex); the year and the track as the text typed.
inline constexpr SettingKey<QString> kTitle{"info", "title", ""};
inline constexpr SettingKey<QString> kArtist{"info", "arist", ""};
inline constexpr SettingKey<QString> kAlbum{"info", "album", ""};
inline constexpr SettingKey<QString> kGenre{"info", "genre", ""};
inline constexpr SettingKey<QString> kYear{"info", "year", "0"};
inline constexpr SettingKey<QString> kTrack{"info", "Track", "0"};
inline constexpr SettingKey<QString> kComment{"info", "comment", ""};

// The longest text the settings file gives back whole.
constexpr int kMaxTextLength = 2047;

// The genre a stored "genre" value names: the genre's index as the editor
// stores it, or, written by hand, a genre's name in any case. -1 for no
// genre (-1, an index outside 0..147, any other text). `genreName` gives the
// name of genre i.
int genreIndex(const QString& stored, const std::function<QString(int)>& genreName);

// A text in the form that the settings file gives back unchanged: the file
// trims blanks around a value and removes one enclosing pair of quotes, so a
// text that starts or ends with a blank or a quote is stored inside quotes.
QString quoted(const QString& text);

} // namespace stored_tags

// A whole decimal number within the 32-bit signed range, or nothing.
bool parseTagNumber(const QString& text, int& value);

// Sets a numeric tag from its text through `setter`; false when the text is
// no whole number or the component refuses the value (the component's
// AppError is caught), true when it took the value.
bool setTagNumber(const QString& text, const std::function<void(int)>& setter);

} // namespace varnelo
