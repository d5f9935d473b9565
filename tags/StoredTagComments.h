#pragma once

#include "platform/audio/api/FileComments.h"
#include "tags/StoredTags.h"

#include <QString>
#include <optional>

namespace varnelo {

class IAudioInfo;
class SettingsFile;

// The stored tags (settings section "info") as the comments of a new OGG
// recording, through the tag component, which holds them afterwards. The
// stored year and track must be whole decimal numbers the component
// accepts; otherwise the result is nothing and `refusal` says "Invalid Year
// Value" or "Invalid Track Value". The stored "genre" is the genre's index
// (-1: none), handed over as the genre's name. Other failures throw
// AppError.
std::optional<FileComments> storedTagComments(IAudioInfo& info, const SettingsFile& settings,
                                              QString& refusal);

} // namespace varnelo
