#include "platform/audio/file/AudioReader.h"

#include "platform/audio/file/AudioDecoder.h"
#include "platform/audio/file/FfmpegDecoder.h"
#include "platform/audio/file/FileCheck.h"
#include "platform/audio/file/RawPcmDecoder.h"
#include "platform/core/AppError.h"
#include "platform/core/BoundedFileWork.h"

#include <QFileInfo>

namespace varnelo {

std::unique_ptr<AudioDecoder> AudioDecoder::Open(const QString& path) {
    RequireReadableRegularFile(path);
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

void AudioReader::OpenFile(const QString& path) {
    // A failed open leaves nothing open; the file itself is never touched.
    decoder_.reset();
    // The open reads the file (a length scan may read all of it): a file that
    // stops answering must not hold the caller, the GUI thread above all.
    decoder_ = RunBoundedFileWork(path, [path] { return AudioDecoder::Open(path); });
}

bool AudioReader::IsOpen() const {
    return decoder_ != nullptr;
}

void AudioReader::CloseFile() {
    decoder_.reset();
}

int64_t AudioReader::Length() const {
    return decoder_ ? decoder_->Length() : 0;
}

int64_t AudioReader::Duration() const {
    if (!decoder_ || decoder_->SampleRate() <= 0)
        return 0;
    return decoder_->Length() * 1000 / decoder_->SampleRate();
}

int AudioReader::FileSampleRate() const {
    return decoder_ ? decoder_->SampleRate() : 0;
}
int AudioReader::FileChannels() const {
    return decoder_ ? decoder_->Channels() : 0;
}
int AudioReader::Bitrate() const {
    return decoder_ ? decoder_->Bitrate() : 0;
}

// Before a file is open: the format a fresh writer has, as the file
// component always answered.
int AudioReader::SampleRate() const {
    return decoder_ ? decoder_->SampleRate() : 44100;
}

int AudioReader::Channels() const {
    return decoder_ ? decoder_->Channels() : 2;
}

void AudioReader::Seek(int64_t position) {
    requireOpen(decoder_);
    decoder_->Seek(position);
}

SampleArray AudioReader::ReadArray(int count) {
    requireOpen(decoder_);
    std::vector<float> storage;
    if (!spares_.empty()) {
        storage = std::move(spares_.back());
        spares_.pop_back();
    }
    return decoder_->Read(count, std::move(storage));
}

void AudioReader::RecycleArray(std::vector<float>&& spent) {
    if (spares_.size() < kMaxSpares && spent.capacity() > 0)
        spares_.push_back(std::move(spent));
}

} // namespace varnelo
