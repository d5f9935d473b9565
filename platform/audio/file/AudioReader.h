#pragma once

#include "platform/audio/api/IAudioReader.h"

#include <memory>
#include <vector>

namespace varnelo {

class AudioDecoder;

// The file reader on FFmpeg: MP3, WAV, WMA, OGG (Vorbis, Opus), FLAC and
// whatever else FFmpeg decodes; files ending in .raw are headerless PCM,
// 44100 Hz, stereo, 16-bit little-endian. readArray's count and all positions
// are sample positions. GUI thread only (or the one thread it was handed to).
class AudioReader : public IAudioReader {
public:
    AudioReader();
    ~AudioReader() override;

    void openFile(const QString& path) override;
    bool isOpen() const override;
    void closeFile() override;
    int64_t length() const override;
    int64_t duration() const override;
    int fileSampleRate() const override;
    int fileChannels() const override;
    int bitrate() const override;
    int sampleRate() const override;
    int channels() const override;
    void seek(int64_t position) override;
    SampleArray readArray(int count) override;
    void recycleArray(std::vector<float>&& spent) override;

private:
    std::unique_ptr<AudioDecoder> decoder_;
    static constexpr size_t kMaxSpares = 2;
    std::vector<std::vector<float>> spares_; // handed back for readArray to fill
};

} // namespace varnelo
