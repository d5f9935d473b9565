#include "tags/WriteTagsToFile.h"

#include "platform/audio/api/IAudioInfo.h"
#include "platform/shell/InfoBox.h"
#include "settings/SettingsFile.h"

#include <QFileInfo>

namespace varnelo {

using namespace stored_tags;

void WriteTagsToFile(IAudioInfo& info, const SettingsFile& settings, QWidget* parent,
                     const QString& path) {
    // A headerless RAW recording has no place for tags: it is left as it is,
    // instead of ending every RAW recording with an error.
    if (QFileInfo(path).suffix().compare(QLatin1String("raw"), Qt::CaseInsensitive) == 0)
        return;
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
        ShowInfoBox(parent, QStringLiteral("Invalid Year Value"));
        return;
    }
    const QString track = settings.ReadString(kSection, kTrack, QStringLiteral("0"));
    if (!SetTagNumber(track, [&](int v) { info.setInfoTrack(v); })) {
        ShowInfoBox(parent, QStringLiteral("Invalid Track Value"));
        return;
    }
    info.WriteToFile(path);
}

} // namespace varnelo
