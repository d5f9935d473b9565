#include "tags/StoredTagComments.h"

#include "platform/audio/api/IAudioInfo.h"
#include "settings/SettingsFile.h"

namespace varnelo {

using namespace stored_tags;

std::optional<FileComments> StoredTagComments(IAudioInfo& info, const SettingsFile& settings,
                                              QString& refusal) {
    const auto text = [&](const QString& key) { return settings.ReadString(kSection, key, {}); };
    info.setInfoTitle(text(kTitle));
    info.setInfoAlbum(text(kAlbum));
    info.setInfoArtist(text(kArtist));
    info.setInfoComments(text(kComment));
    // The component takes the genre as text: the stored index goes over as its name.
    const int genre = GenreIndex(text(kGenre), [&](int i) { return info.GenreName(i); });
    info.setInfoGenreS(genre >= 0 ? info.GenreName(genre) : QString());

    const QString year = settings.ReadString(kSection, kYear, QStringLiteral("0"));
    if (!SetTagNumber(year, [&](int v) { info.setInfoYear(v); })) {
        refusal = QStringLiteral("Invalid Year Value");
        return std::nullopt;
    }
    const QString track = settings.ReadString(kSection, kTrack, QStringLiteral("0"));
    if (!SetTagNumber(track, [&](int v) { info.setInfoTrack(v); })) {
        refusal = QStringLiteral("Invalid Track Value");
        return std::nullopt;
    }
    return info.OggComments();
}

} // namespace varnelo
