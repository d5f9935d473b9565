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
    virtual void OpenFile(const QString& path) = 0;
    virtual bool IsOpen() const = 0;
    virtual void CloseFile() = 0;
    virtual int64_t Length() const = 0;   // sample positions up to the end
    virtual int64_t Duration() const = 0; // milliseconds
    virtual int FileSampleRate() const = 0;
    virtual int FileChannels() const = 0;
    virtual int Bitrate() const = 0; // bits per second
    // PCM format of the arrays ReadArray returns.
    virtual int SampleRate() const = 0;
    virtual int Channels() const = 0;
    // Moves the read position to `position` (from the file's start).
    virtual void Seek(int64_t position) = 0;
    // Up to `count` sample positions from the read position; empty at the end.
    virtual SampleArray ReadArray(int count) = 0;
    // Hands back the storage of an array ReadArray returned, once its
    // samples are spent, for a later ReadArray to fill. Optional.
    virtual void RecycleArray(std::vector<float>&& spent) { (void)spent; }
};

} // namespace varnelo
