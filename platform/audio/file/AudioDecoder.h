#pragma once

#include "platform/audio/api/SampleArray.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace varnelo {

// Decodes one file to interleaved float at the file's own rate and channel
// count. Length() is the exact number of frames readArray delivers up to the
// end. Throws AppError naming the file and the reason.
class AudioDecoder {
public:
    static std::unique_ptr<AudioDecoder> open(const QString& path);
    virtual ~AudioDecoder() = default;

    virtual int64_t length() const = 0;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    virtual int bitrate() const = 0; // bits per second
    virtual void seek(int64_t frame) = 0;
    // `storage` (emptied) becomes the array's samples: a caller that hands
    // back spent storage spares the allocation and its page faults.
    virtual SampleArray read(int frames, std::vector<float> storage) = 0;
};

} // namespace varnelo
