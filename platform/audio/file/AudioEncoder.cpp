/*
 * Keeps the output file shared by the encoder subclasses and turns each stdio failure into an
 * AppError that names the path and the system's reason. A failed write, flush or sync closes the
 * file before it throws, so any later put throws "the file is closed" and nothing is written after
 * the gap.
 */
#include "platform/audio/file/AudioEncoder.h"

#include "platform/core/AppError.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace varnelo {

namespace {
QString lastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

AudioEncoder::AudioEncoder(const QString& path) : path_(path) {
    file_ = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file_)
        throw AppError(QStringLiteral("Cannot create %1: %2").arg(path, lastError()));
}

AudioEncoder::~AudioEncoder() {
    if (file_)
        std::fclose(file_);
}

void AudioEncoder::put(const void* data, size_t size) {
    if (!file_)
        throw AppError(QStringLiteral("Cannot write %1: the file is closed").arg(path_));
    if (size && std::fwrite(data, 1, size, file_) != size) {
        // The reason is read before close(), because fclose may change errno.
        const QString reason = lastError();
        close();
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(path_, reason));
    }
}

void AudioEncoder::flush() {
    if (file_ && std::fflush(file_) != 0) {
        const QString reason = lastError();
        close();
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(path_, reason));
    }
}

void AudioEncoder::syncToDisk() {
    flush();
    // fflush only moves stdio's buffer to the system; fsync then waits until the system has
    // written it to the disk.
    if (file_ && ::fsync(::fileno(file_)) != 0) {
        const QString reason = lastError();
        close();
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(path_, reason));
    }
}

void AudioEncoder::close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

} // namespace varnelo
