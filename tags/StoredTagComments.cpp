/*
 * Copies the stored tags into the tag component, text fields first, then genre, year and track,
 * and returns the component's OGG comments.
 */
#include "tags/StoredTagComments.h"

#include "platform/audio/api/IAudioInfo.h"
#include "settings/SettingsFile.h"

namespace varnelo {

using namespace stored_tags;

std::optional<FileComments> storedTagComments(IAudioInfo& info, const SettingsFile& settings,
                                              QString& refusal) {
    info.setInfoTitle(settings.read(kTitle));
    info.setInfoAlbum(settings.read(kAlbum));
    info.setInfoArtist(settings.read(kArtist));
    // These setters have already run by the time a year or track refusal returns, so the component
    // keeps these values either way.
    info.setInfoComments(settings.read(kComment));
    // The component takes the genre as text: the stored index goes over as its name.
    const int genre = genreIndex(settings.read(kGenre), [&](int i) { return info.genreName(i); });
    // An index of -1 (none or unknown) goes over as an empty genre name.
    info.setInfoGenreS(genre >= 0 ? info.genreName(genre) : QString());

    const QString year = settings.read(kYear);
    // The year is checked first. If it is refused, the track is never read or set.
    if (!setTagNumber(year, [&](int v) { info.setInfoYear(v); })) {
        refusal = QStringLiteral("Invalid Year Value");
        return std::nullopt;
    }
    const QString track = settings.read(kTrack);
    if (!setTagNumber(track, [&](int v) { info.setInfoTrack(v); })) {
        refusal = QStringLiteral("Invalid Track Value");
        return std::nullopt;
    }
    return info.oggComments();
}

} // namespace varnelo
