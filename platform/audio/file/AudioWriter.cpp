/*
 * Writes one output file at a time through an AudioEncoder, either Ogg Vorbis or raw PCM. The
 * output format comes from setOggParams or setWaveFormat, and setInputFormat describes the
 * incoming arrays. A SampleConverter sits between them only when the rate or channel count
 * differs. Comments and chapters collect while writing and are handed over at closeFile, which
 * drains the converter first. Any failure while writing or finishing drops the encoder and
 * converter and rethrows, so isOpen turns false.
 */
#include "platform/audio/file/AudioWriter.h"

#include "platform/audio/file/AudioEncoder.h"
#include "platform/audio/file/OggVorbisEncoder.h"
#include "platform/audio/file/RawPcmEncoder.h"
#include "platform/audio/file/SampleConverter.h"
#include "platform/core/AppError.h"

#include <algorithm>

namespace varnelo {

AudioWriter::AudioWriter() = default;
// Finishes an unfinished file, so that its tail, comments and chapters still reach the disk.
AudioWriter::~AudioWriter() {
    try {
        closeFile();
    } catch (...) {
        // A destructor cannot report; the write error was the caller's to see.
    }
}

void AudioWriter::syncToDisk() {
    // Does nothing when no file is open.
    if (encoder_)
        encoder_->syncToDisk();
}

void AudioWriter::closeFile() {
    if (!encoder_)
        return;
    // The chapters follow the file's other comments; the header is
    // rewritten only when these differ from what it holds (see
    // OggVorbisEncoder).
    FileComments finished = std::move(comments_);
    // A moved-from vector need not be empty; clearing it keeps these comments out of the next
    // file.
    comments_.clear();
    // Chapter positions count input frames, converted at the input rate, or at the output rate
    // when none is set.
    for (FileComment& field :
         chapterComments(chapters_, inputRate_ > 0 ? inputRate_ : output_.rate))
        finished.push_back(std::move(field));
    chapters_.clear();
    try {
        // Drain before finish, so that the converter's held samples land in the file ahead of the
        // closing header work.
        drainConverter();
        encoder_->setComments(finished);
        encoder_->finish();
    } catch (...) {
        // Dropping both makes isOpen false and lets the next createNewFile start clean; the data
        // already written stays.
        encoder_.reset();
        converter_.reset();
        throw;
    }
    encoder_.reset();
}

void AudioWriter::setOggParams(int frequency, int channels, int bitrateKbps, int bound1Kbps,
                               int bound2Kbps, int quality) {
    output_.ogg = true;
    output_.rate = frequency;
    output_.channels = channels;
    output_.quality = quality;
    // Either order of bounds is accepted; a nominal of 64 with bounds 96 and 192 becomes 96.
    output_.minKbps = std::min(bound1Kbps, bound2Kbps);
    output_.maxKbps = std::max(bound1Kbps, bound2Kbps);
    // The nominal rate lies within the bounds; outside them the encoder
    // would refuse every combination.
    output_.nominalKbps = std::clamp(bitrateKbps, output_.minKbps, output_.maxKbps);
}

bool AudioWriter::checkOggFormat(int frequency, int channels, int bitrateKbps, int bound1Kbps,
                                 int bound2Kbps) {
    // Applies the same ordering and clamping as setOggParams, so a true answer means createNewFile
    // will accept these values.
    const int lo = std::min(bound1Kbps, bound2Kbps);
    const int hi = std::max(bound1Kbps, bound2Kbps);
    if (channels < 1 || channels > 2 || frequency <= 0 || lo <= 0)
        return false;
    return OggVorbisEncoder::accepts(frequency, channels, lo, std::clamp(bitrateKbps, lo, hi), hi);
}

void AudioWriter::setWaveFormat(int formatCode, int frequency, int channels, int bits) {
    output_.ogg = false;
    output_.formatCode = formatCode;
    output_.rate = frequency;
    output_.channels = channels;
    output_.bits = bits;
}

void AudioWriter::setInputFormat(int sampleRate, int channels) {
    inputRate_ = sampleRate;
    // Values of zero or less mean the input matches the output.
    inputChannels_ = channels;
    // While writing, the next arrays (a join's next file) are converted from
    // the new format; what the old converter still holds is written first.
    if (encoder_) {
        // The old converter's tail is written in the old format's conversion before a converter
        // for the new format replaces it.
        drainConverter();
        converter_ = makeConverter();
    }
}

void AudioWriter::drainConverter() {
    if (!converter_)
        return;
    converter_->drain(converted_);
    // Converter output is interleaved at the output channel count, which gives the frame count.
    encoder_->write(converted_.data(), int64_t(converted_.size()) / output_.channels);
    converter_.reset();
}

std::unique_ptr<SampleConverter> AudioWriter::makeConverter() const {
    const int inRate = inputRate_ > 0 ? inputRate_ : output_.rate;
    const int inChannels = inputChannels_ > 0 ? inputChannels_ : output_.channels;
    if (inRate == output_.rate && inChannels == output_.channels)
        return nullptr;
    return std::make_unique<SampleConverter>(inRate, inChannels, output_.rate, output_.channels);
}

void AudioWriter::addChapter(int64_t position, const QString& name) {
    // Chapters outside a written file are ignored.
    if (encoder_)
        chapters_.push_back({position, name});
}

void AudioWriter::setComments(const FileComments& comments) {
    // Handed to the encoder at the file's creation and at its close.
    comments_ = comments;
}

void AudioWriter::createNewFile(const QString& path) {
    // A throw from finishing the previous file stops here, before anything new is created.
    closeFile();
    // Checked before any encoder creates the file, so a refused format leaves nothing on the disk.
    if (output_.rate <= 0 || output_.channels < 1 || output_.channels > 2)
        throw AppError(QStringLiteral("Cannot create %1: %2 Hz with %3 channel(s) is not an output "
                                      "format")
                           .arg(path)
                           .arg(output_.rate)
                           .arg(output_.channels));
    if (!output_.ogg) {
        const QString refusal = RawPcmEncoder::refusal(output_.formatCode, output_.bits);
        if (!refusal.isEmpty())
            throw AppError(QStringLiteral("Cannot create %1: %2").arg(path, refusal));
    }
    const int inRate = inputRate_ > 0 ? inputRate_ : output_.rate;
    const int inChannels = inputChannels_ > 0 ? inputChannels_ : output_.channels;
    // The converter is built locally and installed only after the encoder exists.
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
        // The comments go into the header at creation; closeFile rewrites it only if the final
        // comments differ.
        encoder_ = std::make_unique<OggVorbisEncoder>(path, s, comments_);
    } else {
        encoder_ = std::make_unique<RawPcmEncoder>(path, output_.formatCode, output_.channels,
                                                   output_.bits);
    }
    converter_ = std::move(converter);
}

void AudioWriter::writeArray(const SampleArray& array) {
    writeSamples(array.samples.data(), array.samples.size());
}

void AudioWriter::writeSamples(const float* samples, size_t count) {
    if (!encoder_)
        throw AppError(QStringLiteral("No output file is open for writing."));
    const int inChannels = inputChannels_ > 0 ? inputChannels_ : output_.channels;
    // Frames use the input channel count; a partial trailing frame is dropped, so 4411 stereo
    // samples write 2205 frames.
    const int64_t frames = int64_t(count) / inChannels;
    try {
        if (converter_) {
            converter_->convert(samples, frames, converted_);
            // The frame count comes from converted_, because resampling changes how many frames
            // come out.
            encoder_->write(converted_.data(), int64_t(converted_.size()) / output_.channels);
        } else {
            encoder_->write(samples, frames);
        }
    } catch (...) {
        // The file is closed by the failed write; what reached the disk stays.
        encoder_.reset();
        converter_.reset();
        throw;
    }
}

} // namespace varnelo
