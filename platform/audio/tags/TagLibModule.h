#pragma once

#include "platform/audio/tags/TagLibAccess.h"

#include <optional>

namespace varnelo::taglib_access {

// What the TagLib module offers, each function as TagLibAccess.h describes
// the one of its name; `read` leaves the genre's index to the caller: it
// hands over the genre's text when the file has tags.
struct ModuleFunctions {
    void (*read)(const QString& path, Format format, const QString& shownName,
                 AudioInfo::Tags& tags, AudioInfo::Stream& stream, std::optional<QString>& genre);
    void (*write)(const QString& path, Format format, const QString& shownName,
                  const AudioInfo::Tags& tags);
    FileComments (*oggComments)(const AudioInfo::Tags& tags);
    QString (*genreName)(int index);
};

// The module's file, beside the program's executable.
inline constexpr char kModuleFile[] = "varnelo_taglib.so";

} // namespace varnelo::taglib_access

// The module's one entry point: its functions, valid as long as it is loaded.
extern "C" const varnelo::taglib_access::ModuleFunctions* varneloTaglibFunctions();
