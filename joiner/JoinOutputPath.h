#pragma once

#include <QString>

namespace varnelo {

// The file a join writes for the name chosen in its save dialog: the chosen
// directory and file name with its extension replaced by ".ogg", or ".ogg"
// appended when the name has none ("a.OGG", "a.mp3" and "a" all give "a.ogg").
QString joinOutputPath(const QString& chosen);

} // namespace varnelo
