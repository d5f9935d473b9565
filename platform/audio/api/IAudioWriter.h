#pragma once

#include "platform/audio/api/FileComments.h"
#include "platform/audio/api/SampleArray.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace varnelo {

// Encodes and writes an audio file. Every failure throws AppError with a
// message naming the file and the reason. Positions count sample positions
// (frames) of the arrays written; they are 64-bit so long files never
// overflow. GUI thread only.
class IAudioWriter {
public:
    virtual ~IAudioWriter() = default;

    // quality > 0: Vorbis quality mode (quality / 1000); quality <= 0: managed
    // bitrate mode; the smaller of the two bounds is the minimum.
    virtual void setOggParams(int frequency, int channels, int bitrateKbps, int bound1Kbps,
                              int bound2Kbps, int quality) = 0;
    // The encoder's own answer for managed bitrate mode with these values.
    virtual bool checkOggFormat(int frequency, int channels, int bitrateKbps, int bound1Kbps,
                                int bound2Kbps) = 0;
    // RAW (headerless PCM) output.
    virtual void setWaveFormat(int formatCode, int frequency, int channels, int bits) = 0;
    // PCM format of the arrays that writeArray will receive; the writer
    // resamples and remixes to the output format when they differ.
    virtual void setInputFormat(int sampleRate, int channels) = 0;
    // The output format chosen by setOggParams/setWaveFormat.
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // The comments of an OGG file (a RAW file has no place for them). Set
    // before createNewFile, they go into the new file's comment header as it
    // is made; set while a file is written, they are what its header holds
    // once closeFile has finished it. The header keeps room for them, so
    // finishing rewrites only the header, in its place, and only when they
    // differ from what it holds; comments that outgrow the room make it
    // rewrite the whole file (into a copy put in its place). closeFile
    // forgets them: the next file starts with none.
    virtual void setComments(const FileComments& comments) = 0;
    // Creates (overwrites) the output file with the format chosen before.
    virtual void createNewFile(const QString& path) = 0;
    virtual bool isOpen() const = 0;
    virtual void writeArray(const SampleArray& array) = 0;
    // `count` interleaved samples in the format writeArray takes, written
    // from where they lie (a piece of a larger array needs no copy first).
    virtual void writeSamples(const float* samples, size_t count) {
        SampleArray array;
        array.samples.assign(samples, samples + count);
        array.channels = channels();
        array.sampleRate = sampleRate();
        writeArray(array);
    }
    // A chapter of the file being written, from sample position `position` of
    // the arrays written (the input format) on: closeFile puts the chapters
    // into the file's comments (CHAPTERnnn=hh:mm:ss.mmm, CHAPTERnnnNAME=name)
    // as players read them. RAW files have no comments and take none.
    virtual void addChapter(int64_t position, const QString& name) = 0;
    // Everything written so far reaches the disk before this returns (the
    // computer may sleep and never wake). Nothing when no file is open.
    virtual void syncToDisk() = 0;
    // Finishes the file: it is then complete and taggable.
    virtual void closeFile() = 0;
};

} // namespace varnelo
