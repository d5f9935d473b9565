#include "tags/StoredTagComments.h"

#include "platform/audio/api/IAudioInfo.h"
#include "settings/SettingsFile.h"

namespace varnelo {

using namespace stored_tags;

std::optional<FileComments> StoredTagComments(IAudioInfo& info, const SettingsFile& settings,
                                              QString& refusal) {
    info.setInfoTitle(settings.read(kTitle));
    info.setInfoAlbum(settings.read(kAlbum));
    info.setInfoArtist(settings.read(kArtist));
    info.setInfoComments(settings.read(kComment));
    // The component takes the genre as text: the stored index goes over as its name.
    const int genre = GenreIndex(settings.read(kGenre), [&](int i) { return info.GenreName(i); });
    info.setInfoGenreS(genre >= 0 ? info.GenreName(genre) : QString());

    const QString year = settings.read(kYear);
    if (!SetTagNumber(year, [&](int v) { info.setInfoYear(v); })) {
        refusal = QStringLiteral("Invalid Year Value");
        return std::nullopt;
    }
    const QString track = settings.read(kTrack);
    if (!SetTagNumber(track, [&](int v) { info.setInfoTrack(v); })) {
        refusal = QStringLiteral("Invalid Track Value");
        return std::nullopt;
    }
    return info.OggComments();
}

} // namespace varnelo
