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
    virtual void SetOggParams(int frequency, int channels, int bitrateKbps, int bound1Kbps,
                              int bound2Kbps, int quality) = 0;
    // The encoder's own answer for managed bitrate mode with these values.
    virtual bool CheckOggFormat(int frequency, int channels, int bitrateKbps, int bound1Kbps,
                                int bound2Kbps) = 0;
    // RAW (headerless PCM) output.
    virtual void SetWaveFormat(int formatCode, int frequency, int channels, int bits) = 0;
    // PCM format of the arrays that WriteArray will receive; the writer
    // resamples and remixes to the output format when they differ.
    virtual void SetInputFormat(int sampleRate, int channels) = 0;
    // The output format chosen by SetOggParams/SetWaveFormat.
    virtual int SampleRate() const = 0;
    virtual int Channels() const = 0;
    // The comments of an OGG file (a RAW file has no place for them). Set
    // before CreateNewFile, they go into the new file's comment header as it
    // is made; set while a file is written, they are what its header holds
    // once CloseFile has finished it. The header keeps room for them, so
    // finishing rewrites only the header, in its place, and only when they
    // differ from what it holds; comments that outgrow the room make it
    // rewrite the whole file (into a copy put in its place). CloseFile
    // forgets them: the next file starts with none.
    virtual void SetComments(const FileComments& comments) = 0;
    // Creates (overwrites) the output file with the format chosen before.
    virtual void CreateNewFile(const QString& path) = 0;
    virtual bool IsOpen() const = 0;
    virtual void WriteArray(const SampleArray& array) = 0;
    // `count` interleaved samples in the format WriteArray takes, written
    // from where they lie (a piece of a larger array needs no copy first).
    virtual void WriteSamples(const float* samples, size_t count) {
        SampleArray array;
        array.samples.assign(samples, samples + count);
        array.channels = Channels();
        array.sampleRate = SampleRate();
        WriteArray(array);
    }
    // A chapter of the file being written, from sample position `position` of
    // the arrays written (the input format) on: CloseFile puts the chapters
    // into the file's comments (CHAPTERnnn=hh:mm:ss.mmm, CHAPTERnnnNAME=name)
    // as players read them. RAW files have no comments and take none.
    virtual void AddChapter(int64_t position, const QString& name) = 0;
    // Finishes the file: it is then complete and taggable.
    virtual void CloseFile() = 0;
};

} // namespace varnelo
