/*
 * Combines reading and writing in one object. A decoder serves the reading calls and is opened
 * through bounded file work. An encoder, with a SampleConverter when the input format differs from
 * the output, serves the writing calls. The output format is set by SetOggParams or SetWaveFormat
 * before CreateNewFile, and SetInputFormat describes the arrays that WriteArray receives. Chapters
 * and comments collect while a file is written and go to the encoder at CloseFile. A failed write
 * or finish drops the encoder and converter, then rethrows.
 */
#include "platform/audio/file/AudioFile.h"

#include "platform/audio/file/AudioDecoder.h"
#include "platform/audio/file/FfmpegDecoder.h"
#include "platform/audio/file/FileCheck.h"
#include "platform/audio/file/OggVorbisEncoder.h"
#include "platform/audio/file/RawPcmDecoder.h"
#include "platform/audio/file/RawPcmEncoder.h"
#include "platform/audio/file/SampleConverter.h"
#include "platform/core/AppError.h"
#include "platform/core/BoundedFileWork.h"

#include <QFileInfo>
#include <algorithm>

namespace varnelo {

// The suffix alone picks the decoder: "raw" in any case gets the headerless PCM decoder, and
// everything else goes to FFmpeg. Readability is checked first, so a missing file throws before
// either decoder is built.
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

AudioFile::AudioFile() = default;
// Finishes a file still being written, so that its chapters, comments and converter tail reach the
// disk.
AudioFile::~AudioFile() {
    try {
        CloseFile();
    } catch (...) {
        // A destructor cannot report; the write error was the caller's to see.
    }
}

void AudioFile::SetBoolOption(bool) {}

void AudioFile::OpenFile(const QString& path, int, int) {
    // A failed open leaves nothing open; the file itself is never touched.
    decoder_.reset();
    // The open reads the file (a length scan may read all of it): a file that
    // stops answering must not hold the caller, the GUI thread above all.
    decoder_ = RunBoundedFileWork(path, [path] { return AudioDecoder::Open(path); });
}

bool AudioFile::IsOpen() const {
    // True while either side holds a file: a decoder for reading or an encoder for writing.
    return decoder_ || encoder_;
}

void AudioFile::CloseFile() {
    decoder_.reset();
    if (encoder_) {
        // The chapters follow the file's other comments; the header is
        // rewritten only when these differ from what it holds (see
        // OggVorbisEncoder).
        FileComments finished = std::move(comments_);
        // A moved-from vector is only valid, not empty; clearing it keeps these comments out of
        // the next file.
        comments_.clear();
        // Chapter positions count input frames, so the input rate converts them; for example,
        // 88200 at 44100 Hz becomes 2 s.
        for (FileComment& field :
             ChapterComments(chapters_, inputRate_ > 0 ? inputRate_ : output_.rate))
            finished.push_back(std::move(field));
        chapters_.clear();
        // The converter's held samples must reach the file before Finish, and the comments must be
        // set before Finish writes or rewrites the header.
        try {
            drainConverter();
            encoder_->SetComments(finished);
            encoder_->Finish();
        } catch (...) {
            // Both are dropped so that the next CreateNewFile starts fresh; the partly written
            // file stays as it reached the disk.
            encoder_.reset();
            converter_.reset();
            throw;
        }
        encoder_.reset();
    }
}

int64_t AudioFile::Length() const {
    return decoder_ ? decoder_->Length() : 0;
}

int64_t AudioFile::Duration() const {
    if (!decoder_ || decoder_->SampleRate() <= 0)
        return 0;
    // Whole milliseconds, truncated; 132300 frames at 44100 Hz give 3000.
    return decoder_->Length() * 1000 / decoder_->SampleRate();
}

int AudioFile::FileSampleRate() const {
    return decoder_ ? decoder_->SampleRate() : 0;
}
int AudioFile::FileChannels() const {
    return decoder_ ? decoder_->Channels() : 0;
}
int AudioFile::Bitrate() const {
    return decoder_ ? decoder_->Bitrate() : 0;
}

int AudioFile::SampleRate() const {
    // Reports the file's rate while reading and the configured output rate otherwise.
    return decoder_ ? decoder_->SampleRate() : output_.rate;
}

int AudioFile::Channels() const {
    return decoder_ ? decoder_->Channels() : output_.channels;
}

int AudioFile::Seek(int64_t position, int) {
    requireOpen(decoder_);
    decoder_->Seek(position);
    return 0;
}

SampleArray AudioFile::ReadArray(int count) {
    requireOpen(decoder_);
    std::vector<float> storage;
    // Reuses the most recently recycled vector so the decoder can fill it without a new
    // allocation.
    if (!spares_.empty()) {
        storage = std::move(spares_.back());
        spares_.pop_back();
    }
    return decoder_->Read(count, std::move(storage));
}

void AudioFile::RecycleArray(std::vector<float>&& spent) {
    // Keeps at most kMaxSpares vectors; a zero-capacity one would spare no allocation, so it is
    // let go.
    if (spares_.size() < kMaxSpares && spent.capacity() > 0)
        spares_.push_back(std::move(spent));
}

void AudioFile::SetOggParams(int frequency, int channels, int bitrateKbps, int bound1Kbps,
                             int bound2Kbps, int quality) {
    output_.ogg = true;
    output_.rate = frequency;
    output_.channels = channels;
    output_.quality = quality;
    // The bounds may come in either order. For bounds 192 and 96 with a bitrate of 256, min is 96,
    // max is 192 and nominal becomes 192.
    output_.minKbps = std::min(bound1Kbps, bound2Kbps);
    output_.maxKbps = std::max(bound1Kbps, bound2Kbps);
    // The nominal rate lies within the bounds; outside them the encoder
    // would refuse every combination.
    output_.nominalKbps = std::clamp(bitrateKbps, output_.minKbps, output_.maxKbps);
}

bool AudioFile::CheckOggFormat(int frequency, int channels, int bitrateKbps, int bound1Kbps,
                               int bound2Kbps) {
    // Orders and clamps exactly as SetOggParams does, so the answer matches what CreateNewFile
    // would later try.
    const int lo = std::min(bound1Kbps, bound2Kbps);
    const int hi = std::max(bound1Kbps, bound2Kbps);
    // Values the encoder is never asked about: a rate that is not positive, no channels or more
    // than two, or a lower bound of zero or less.
    if (channels < 1 || channels > 2 || frequency <= 0 || lo <= 0)
        return false;
    return OggVorbisEncoder::Accepts(frequency, channels, lo, std::clamp(bitrateKbps, lo, hi), hi);
}

void AudioFile::SetWaveFormat(int formatCode, int frequency, int channels, int bits) {
    output_.ogg = false;
    // The code and bit size are only checked at CreateNewFile, through RawPcmEncoder::Refusal.
    output_.formatCode = formatCode;
    output_.rate = frequency;
    output_.channels = channels;
    output_.bits = bits;
}

void AudioFile::SetInputFormat(int sampleRate, int channels) {
    // Zero means the input is the same as the output, both here and in makeConverter.
    inputRate_ = sampleRate;
    inputChannels_ = channels;
    // While writing, the next arrays (a join's next file) are converted from
    // the new format; what the old converter still holds is written first.
    if (encoder_) {
        drainConverter();
        converter_ = makeConverter();
    }
}

void AudioFile::drainConverter() {
    if (!converter_)
        return;
    converter_->Drain(converted_);
    // The drained samples are interleaved in the output format, so frames equal samples divided by
    // the output channel count.
    encoder_->Write(converted_.data(), int64_t(converted_.size()) / output_.channels);
    converter_.reset();
}

std::unique_ptr<SampleConverter> AudioFile::makeConverter() const {
    const int inRate = inputRate_ > 0 ? inputRate_ : output_.rate;
    const int inChannels = inputChannels_ > 0 ? inputChannels_ : output_.channels;
    // No converter when the formats match; WriteSamples then passes arrays straight to the
    // encoder.
    if (inRate == output_.rate && inChannels == output_.channels)
        return nullptr;
    return std::make_unique<SampleConverter>(inRate, inChannels, output_.rate, output_.channels);
}

void AudioFile::AddChapter(int64_t position, const QString& name) {
    // Chapters are kept only while a file is being written; one added before CreateNewFile is
    // dropped.
    if (encoder_)
        chapters_.push_back({position, name});
}

void AudioFile::SetComments(const FileComments& comments) {
    // Handed to the encoder at the file's creation and at its close.
    comments_ = comments;
}

void AudioFile::CreateNewFile(const QString& path, int) {
    // Finishing the previous file may throw; in that case no new file is created.
    CloseFile();
    // The format is checked before any encoder opens the path, so a refused format leaves no empty
    // file behind.
    if (output_.rate <= 0 || output_.channels < 1 || output_.channels > 2)
        throw AppError(QStringLiteral("Cannot create %1: %2 Hz with %3 channel(s) is not an output "
                                      "format")
                           .arg(path)
                           .arg(output_.rate)
                           .arg(output_.channels));
    if (!output_.ogg) {
        const QString refusal = RawPcmEncoder::Refusal(output_.formatCode, output_.bits);
        if (!refusal.isEmpty())
            throw AppError(QStringLiteral("Cannot create %1: %2").arg(path, refusal));
    }
    const int inRate = inputRate_ > 0 ? inputRate_ : output_.rate;
    const int inChannels = inputChannels_ > 0 ? inputChannels_ : output_.channels;
    // The converter is held locally and moved in only once the encoder exists.
    std::unique_ptr<SampleConverter> converter;
    if (inRate != output_.rate || inChannels != output_.channels)
        converter =
            std::make_unique<SampleConverter>(inRate, inChannels, output_.rate, output_.channels);
    if (output_.ogg) {
        VorbisSettings s;
        s.rate = output_.rate;
        s.channels = output_.channels;
        s.quality = output_.quality;
        s.minKbps = output_.minKbps;
        s.nominalKbps = output_.nominalKbps;
        s.maxKbps = output_.maxKbps;
        // The comments go into the header now; CloseFile passes the final set, and the header is
        // rewritten only if it differs.
        encoder_ = std::make_unique<OggVorbisEncoder>(path, s, comments_);
    } else {
        encoder_ = std::make_unique<RawPcmEncoder>(path, output_.formatCode, output_.channels,
                                                   output_.bits);
    }
    converter_ = std::move(converter);
}

void AudioFile::WriteArray(const SampleArray& array) {
    WriteSamples(array.samples.data(), array.samples.size());
}

void AudioFile::WriteSamples(const float* samples, size_t count) {
    if (!encoder_)
        throw AppError(QStringLiteral("No output file is open for writing."));
    const int inChannels = inputChannels_ > 0 ? inputChannels_ : output_.channels;
    // Frames come from the input channel count, and a trailing partial frame is not written; 4411
    // stereo samples give 2205 frames.
    const int64_t frames = int64_t(count) / inChannels;
    try {
        if (converter_) {
            converter_->Convert(samples, frames, converted_);
            // The frame count comes from the converter's output, because a rate change alters it;
            // 4410 frames at 44100 Hz become about 2205 at 22050 Hz.
            encoder_->Write(converted_.data(), int64_t(converted_.size()) / output_.channels);
        } else {
            encoder_->Write(samples, frames);
        }
    } catch (...) {
        // The file is closed by the failed write; what reached the disk stays.
        encoder_.reset();
        converter_.reset();
        throw;
    }
}

} // namespace varnelo
