/*
 * Reads headerless 16-bit stereo PCM through a QFile, keeping its own frame position so that reads
 * stop at the last whole frame and seek clamps into the file.
 */
#include "platform/audio/file/RawPcmDecoder.h"

#include "platform/audio/file/FileCheck.h"

#include <algorithm>
#include <cstring>

namespace varnelo {

RawPcmDecoder::RawPcmDecoder(const QString& path) : file_(path) {
    if (!file_.open(QIODevice::ReadOnly))
        failToRead(path, file_.errorString());
    // Integer division drops a trailing partial frame: a 10-byte file has 2 frames.
    length_ = file_.size() / kBytesPerFrame;
}

void RawPcmDecoder::seek(int64_t frame) {
    position_ = std::clamp<int64_t>(frame, 0, length_);
    file_.seek(position_ * kBytesPerFrame);
}

SampleArray RawPcmDecoder::read(int frames, std::vector<float> storage) {
    SampleArray out;
    out.channels = channels();
    out.sampleRate = sampleRate();
    // Never reads past the end: at position 98 of 100 frames a request for 10 gives 2, and at the
    // end it gives 0.
    const int64_t n = std::clamp<int64_t>(frames, 0, length_ - position_);
    buffer_.resize(static_cast<size_t>(n * kBytesPerFrame));
    const qint64 got = file_.read(reinterpret_cast<char*>(buffer_.data()), qint64(buffer_.size()));
    if (got != qint64(buffer_.size()))
        failToRead(file_.fileName(), file_.errorString());
    out.samples = std::move(storage);
    out.samples.resize(static_cast<size_t>(n * channels()));
    for (size_t i = 0; i < out.samples.size(); ++i) {
        int16_t s;
        std::memcpy(&s, buffer_.data() + 2 * i, 2); // little-endian host
        out.samples[i] = float(s) / 32768.0f;
    }
    position_ += n;
    return out;
}

} // namespace varnelo
