#pragma once

#include "platform/audio/api/FileComments.h"

#include <QString>
#include <cstdint>
#include <cstdio>

namespace varnelo {

// Writes interleaved float frames, already in the output format, to a file.
// Every completed piece reaches the disk at once, so what was written before
// a crash or a write error stays readable. Throws AppError on failure.
class AudioEncoder {
public:
    virtual ~AudioEncoder();
    virtual void write(const float* samples, int64_t frames) = 0;
    // The comments the finished file holds (see IAudioWriter::setComments); a
    // format without comments ignores them.
    virtual void setComments(const FileComments& comments) { (void)comments; }
    // Completes the file and closes it.
    virtual void finish() = 0;
    // What was written is on the disk before this returns.
    void syncToDisk();

protected:
    AudioEncoder(const QString& path);
    void put(const void* data, size_t size);
    void flush();
    void close();

    QString path_;
    std::FILE* file_ = nullptr;
};

} // namespace varnelo
