#pragma once

#include "platform/audio/api/IAudioWriter.h"
#include "platform/audio/file/ChapterComments.h"

#include <memory>
#include <vector>

namespace varnelo {

class AudioEncoder;
class SampleConverter;

// The file writer on libvorbis/libogg or plain PCM.
//
// Writing OGG: quality > 0 is Vorbis quality mode at quality / 1000; otherwise
// managed bitrate mode with the smaller bound as minimum and the larger as
// maximum, and a nominal bitrate outside them moved to the nearer bound (the
// encoder refuses a nominal outside its bounds). checkOggFormat asks the
// encoder about the same values.
// Writing RAW: setWaveFormat's code follows the WAVE format tags: 0 or 1 is
// integer PCM (8-bit unsigned, 16, 24 or 32-bit signed), 3 is 32-bit float;
// all little-endian. Other codes and sizes make createNewFile throw.
// Every completed Ogg page and every RAW array is flushed to the disk, so a
// crash or a full disk leaves a playable file. An OGG file's comments go into
// its header when it is made; finishing it rewrites the header only when they
// changed meanwhile (see OggVorbisEncoder).
//
// GUI thread only.
class AudioWriter : public IAudioWriter {
public:
    AudioWriter();
    ~AudioWriter() override;

    void setOggParams(int frequency, int channels, int bitrateKbps, int bound1Kbps, int bound2Kbps,
                      int quality) override;
    bool checkOggFormat(int frequency, int channels, int bitrateKbps, int bound1Kbps,
                        int bound2Kbps) override;
    void setWaveFormat(int formatCode, int frequency, int channels, int bits) override;
    void setInputFormat(int sampleRate, int channels) override;
    int sampleRate() const override { return output_.rate; }
    int channels() const override { return output_.channels; }
    void setComments(const FileComments& comments) override;
    void createNewFile(const QString& path) override;
    bool isOpen() const override { return encoder_ != nullptr; }
    void writeArray(const SampleArray& array) override;
    void writeSamples(const float* samples, size_t count) override;
    void addChapter(int64_t position, const QString& name) override;
    void syncToDisk() override;
    void closeFile() override;

private:
    void drainConverter();
    std::unique_ptr<SampleConverter> makeConverter() const;

    std::unique_ptr<AudioEncoder> encoder_;
    std::unique_ptr<SampleConverter> converter_; // arrays in another format than the output
    std::vector<float> converted_;               // what converter_ gave out last
    struct OutputFormat {
        bool ogg = true;
        int rate = 44100;
        int channels = 2;
        int quality = 300;
        int minKbps = 128, nominalKbps = 128, maxKbps = 128;
        int formatCode = 1; // RAW: see RawPcmEncoder
        int bits = 16;
    } output_;
    FileComments comments_;             // of the file written, or of the next one
    std::vector<FileChapter> chapters_; // of the file being written
    int inputRate_ = 0;                 // 0: same as the output
    int inputChannels_ = 0;             // 0: same as the output
};

} // namespace varnelo
