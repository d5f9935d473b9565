#pragma once

#include "platform/audio/api/SampleArray.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace varnelo {

// Reads and decodes an audio file. Every failure throws AppError with a
// message naming the file and the reason. Positions and lengths count sample
// positions (frames); they are 64-bit so long files never overflow.
// GUI thread only (or the one thread a reader was handed to).
class IAudioReader {
public:
    virtual ~IAudioReader() = default;

    // Opening reads the file on a thread of its own: a file that gives no
    // answer for the answer limit (a hung network drive) fails the open with
    // AppError instead of holding the caller (see BoundedFileWork).
    virtual void openFile(const QString& path) = 0;
    virtual bool isOpen() const = 0;
    virtual void closeFile() = 0;
    virtual int64_t length() const = 0;   // sample positions up to the end
    virtual int64_t duration() const = 0; // milliseconds
    virtual int fileSampleRate() const = 0;
    virtual int fileChannels() const = 0;
    virtual int bitrate() const = 0; // bits per second
    // PCM format of the arrays readArray returns.
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // Moves the read position to `position` (from the file's start).
    virtual void seek(int64_t position) = 0;
    // Up to `count` sample positions from the read position; empty at the end.
    virtual SampleArray readArray(int count) = 0;
    // Hands back the storage of an array readArray returned, once its
    // samples are spent, for a later readArray to fill. Optional.
    virtual void recycleArray(std::vector<float>&& spent) { (void)spent; }
};

} // namespace varnelo
