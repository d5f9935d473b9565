#pragma once

#include "platform/audio/api/IAudioReader.h"

#include <memory>
#include <vector>

namespace varnelo {

class AudioDecoder;

// The file reader on FFmpeg: MP3, WAV, WMA, OGG (Vorbis, Opus), FLAC and
// whatever else FFmpeg decodes; files ending in .raw are headerless PCM,
// 44100 Hz, stereo, 16-bit little-endian. ReadArray's count and all positions
// are sample positions. GUI thread only (or the one thread it was handed to).
class AudioReader : public IAudioReader {
public:
    AudioReader();
    ~AudioReader() override;

    void OpenFile(const QString& path) override;
    bool IsOpen() const override;
    void CloseFile() override;
    int64_t Length() const override;
    int64_t Duration() const override;
    int FileSampleRate() const override;
    int FileChannels() const override;
    int Bitrate() const override;
    int SampleRate() const override;
    int Channels() const override;
    void Seek(int64_t position) override;
    SampleArray ReadArray(int count) override;
    void RecycleArray(std::vector<float>&& spent) override;

private:
    std::unique_ptr<AudioDecoder> decoder_;
    static constexpr size_t kMaxSpares = 2;
    std::vector<std::vector<float>> spares_; // handed back for ReadArray to fill
};

} // namespace varnelo
