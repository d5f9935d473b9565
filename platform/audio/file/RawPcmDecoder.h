/*
 * Declares a decoder for RAW files whose format is fixed rather than read from a header; its
 * length is whole 4-byte frames of the file.
 */
#pragma once

#include "platform/audio/file/AudioDecoder.h"

#include <QFile>
#include <vector>

namespace varnelo {

// Headerless PCM as RAW files are read: 44100 Hz, stereo, 16-bit little-endian.
class RawPcmDecoder : public AudioDecoder {
public:
    explicit RawPcmDecoder(const QString& path);

    int64_t length() const override { return length_; }
    int sampleRate() const override { return 44100; }
    int channels() const override { return 2; }
    // In bits per second: 44100 frames × 2 channels × 16 bits = 1411200.
    int bitrate() const override { return 44100 * 2 * 16; }
    void seek(int64_t frame) override;
    SampleArray read(int frames, std::vector<float> storage) override;

private:
    static constexpr int kBytesPerFrame = 4;
    QFile file_;
    int64_t length_ = 0;
    int64_t position_ = 0;
    std::vector<unsigned char> buffer_;
};

} // namespace varnelo
