#pragma once

#include "platform/audio/api/FileComments.h"
#include "platform/core/BackgroundFileWork.h"

#include <QString>
#include <cstdint>

namespace varnelo {

// The tag component: holds one set of tag values. readFromFile replaces them
// with a file's tags and stream information; writeToFile writes the set it
// holds into the named file. Failures throw AppError. readFromFile reads on a
// thread of its own and gives up on a file that does not answer (see
// BoundedFileWork). GUI thread only; the work of writeToFileWork runs on any.
class IAudioInfo {
public:
    // The ID3v1 genres, indices 0..kGenreCount - 1.
    static constexpr int kGenreCount = 148;
    // `index` when it names a genre, otherwise -1 (no genre).
    static constexpr int genreOrNone(int index) {
        return index >= 0 && index < kGenreCount ? index : -1;
    }

    virtual ~IAudioInfo() = default;

    virtual void readFromFile(const QString& path) = 0;
    virtual void writeToFile(const QString& path) = 0;
    // writeToFile's work with the tag values it holds now, for a thread of
    // its own (BackgroundFileWork); it holds copies of what it needs. Asked
    // to stop, it leaves the file as it was.
    virtual FileWork writeToFileWork(const QString& path) const = 0;
    // The tag values it holds as the comments of an OGG file, named as
    // writeToFile names them there; an empty text, no genre, year 0 and
    // track 0 give no comment.
    virtual FileComments oggComments() const = 0;
    virtual QString genreName(int index) = 0; // 0..147

    virtual QString infoTitle() const = 0;
    virtual void setInfoTitle(const QString& value) = 0;
    virtual QString infoArtist() const = 0;
    virtual void setInfoArtist(const QString& value) = 0;
    virtual QString infoAlbum() const = 0;
    virtual void setInfoAlbum(const QString& value) = 0;
    virtual QString infoComments() const = 0;
    virtual void setInfoComments(const QString& value) = 0;
    virtual int16_t infoGenreIndex() const = 0; // -1 (or out of 0..147): none
    virtual void setInfoGenreIndex(int32_t value) = 0;
    virtual void setInfoGenreS(const QString& value) = 0; // genre as text
    virtual int32_t infoYear() const = 0;
    virtual void setInfoYear(int32_t value) = 0;
    virtual int16_t infoTrack() const = 0;
    virtual void setInfoTrack(int32_t value) = 0;

    // Stream information after readFromFile.
    virtual int64_t infoFrequency() const = 0;
    virtual int64_t infoBitrate() const = 0;
    virtual int64_t infoDuration() const = 0; // ms
    virtual int64_t infoChannels() const = 0;
    virtual int64_t infoSamples() const = 0;
    virtual int64_t infoSize() const = 0; // bytes
    virtual int64_t infoBitsPerSample() const = 0;
    virtual int64_t infoFormatTag() const = 0;
};

} // namespace varnelo
