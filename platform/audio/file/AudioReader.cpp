#include "platform/audio/file/AudioReader.h"

#include "platform/audio/file/AudioDecoder.h"
#include "platform/audio/file/FfmpegDecoder.h"
#include "platform/audio/file/FileCheck.h"
#include "platform/audio/file/RawPcmDecoder.h"
#include "platform/core/AppError.h"
#include "platform/core/BoundedFileWork.h"

#include <QFileInfo>

namespace varnelo {

std::unique_ptr<AudioDecoder> AudioDecoder::open(const QString& path) {
    requireReadableRegularFile(path);
    if (QFileInfo(path).suffix().compare(QLatin1String("raw"), Qt::CaseInsensitive) == 0)
        return std::make_unique<RawPcmDecoder>(path);
    return std::make_unique<FfmpegDecoder>(path);
}

namespace {

void requireOpen(const std::unique_ptr<AudioDecoder>& decoder) {
    if (!decoder)
        throw AppError(QStringLiteral("No audio file is open."));
}

} // namespace

AudioReader::AudioReader() = default;
AudioReader::~AudioReader() = default;

void AudioReader::openFile(const QString& path) {
    // A failed open leaves nothing open; the file itself is never touched.
    decoder_.reset();
    // The open reads the file (a length scan may read all of it): a file that
    // stops answering must not hold the caller, the GUI thread above all.
    decoder_ = runBoundedFileWork(path, [path] { return AudioDecoder::open(path); });
}

bool AudioReader::isOpen() const {
    return decoder_ != nullptr;
}

void AudioReader::closeFile() {
    decoder_.reset();
}

int64_t AudioReader::length() const {
    return decoder_ ? decoder_->length() : 0;
}

int64_t AudioReader::duration() const {
    if (!decoder_ || decoder_->sampleRate() <= 0)
        return 0;
    return decoder_->length() * 1000 / decoder_->sampleRate();
}

int AudioReader::fileSampleRate() const {
    return decoder_ ? decoder_->sampleRate() : 0;
}
int AudioReader::fileChannels() const {
    return decoder_ ? decoder_->channels() : 0;
}
int AudioReader::bitrate() const {
    return decoder_ ? decoder_->bitrate() : 0;
}

// Before a file is open: the format a fresh writer has, as the file
// component always answered.
int AudioReader::sampleRate() const {
    return decoder_ ? decoder_->sampleRate() : 44100;
}

int AudioReader::channels() const {
    return decoder_ ? decoder_->channels() : 2;
}

void AudioReader::seek(int64_t position) {
    requireOpen(decoder_);
    decoder_->seek(position);
}

SampleArray AudioReader::readArray(int count) {
    requireOpen(decoder_);
    std::vector<float> storage;
    if (!spares_.empty()) {
        storage = std::move(spares_.back());
        spares_.pop_back();
    }
    return decoder_->read(count, std::move(storage));
}

void AudioReader::recycleArray(std::vector<float>&& spent) {
    if (spares_.size() < kMaxSpares && spent.capacity() > 0)
        spares_.push_back(std::move(spent));
}

} // namespace varnelo
