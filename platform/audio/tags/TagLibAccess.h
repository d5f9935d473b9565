#pragma once

#include "platform/audio/tags/AudioInfo.h"

#include <QString>

// TagLib is called through a module loaded at the first call that needs it
// (TagLibModule.h); such a call throws AppError when the module cannot be
// loaded. Any thread.
namespace varnelo::taglib_access {

// The formats the tag component handles, told by the file name's extension.
enum class Format { Mp3, Ogg, Wma, Wav, Flac };

// The format of `path` by its extension; throws AppError for any other.
Format formatOf(const QString& path);

// Reads the tags and stream information of `path` (read as `format`).
// Throws AppError naming `shownName` when TagLib cannot read it.
void read(const QString& path, Format format, const QString& shownName, AudioInfo::Tags& tags,
          AudioInfo::Stream& stream);

// Writes `tags` into `path` (of `format`) in place. Throws AppError naming
// `shownName` when TagLib cannot open or save it.
void write(const QString& path, Format format, const QString& shownName,
           const AudioInfo::Tags& tags);

// `tags` as the comments that Write puts into an OGG file.
FileComments oggComments(const AudioInfo::Tags& tags);

// TagLib's name of ID3v1 genre `index`.
QString genreName(int index);

} // namespace varnelo::taglib_access
