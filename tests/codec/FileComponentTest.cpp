/*
 * Tests the audio file reader, writer and sample converter on files made by the ffmpeg
 * command-line tool or by the writer itself. Round trips write a tone, read it back, and check
 * rate, channels, length, duration and pitch, the pitch measured by zero crossings. The
 * input-format tests compare the reported length with ffmpeg's own decoded frame count. The seek
 * and recycling tests compare their output with one plain read to the end. The converter tests
 * require output identical to the bit however the input is cut or after a restart. The error tests
 * match exact AppError texts naming the file and the reason. Tests that fork a child set a file
 * size limit or exit without closing, then read what stayed on disk.
 */
#include "CodecFixtures.h"
#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"
#include "platform/audio/file/SampleConverter.h"
#include "platform/core/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace varnelo;
using namespace varnelo::test;

namespace {

// Reads the open file to its end in blocks of 4100 positions.
SampleArray readAll(AudioReader& reader) {
    // The array takes the reader's output rate and channels, which may differ from the file's own.
    SampleArray all;
    all.channels = reader.channels();
    all.sampleRate = reader.sampleRate();
    while (true) {
        SampleArray block = reader.readArray(4100);
        // An empty block (upperBound -1) marks the end; the seek-to-end checks below rely on the
        // same signal.
        if (block.upperBound() < 0)
            break;
        all.samples.insert(all.samples.end(), block.samples.begin(), block.samples.end());
    }
    return all;
}

void writeInBlocks(AudioWriter& writer, const SampleArray& audio, int64_t blockFrames) {
    // The last block holds what is left: 800 frames in blocks of 300 go as 300, 300 and 200.
    for (int64_t at = 0; at < audio.frames(); at += blockFrames) {
        SampleArray block;
        block.channels = audio.channels;
        block.sampleRate = audio.sampleRate;
        const int64_t n = std::min(blockFrames, audio.frames() - at);
        // Samples are interleaved, so frame f begins at sample f × channels.
        block.samples.assign(audio.samples.begin() + at * audio.channels,
                             audio.samples.begin() + (at + n) * audio.channels);
        writer.writeArray(block);
    }
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, so the size checks that follow fail instead of
    // the helper stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Turns an AppError into its text and no error into "(no error)", so EXPECT_EQ shows what
// happened. Other exceptions pass through.
std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AppError& e) {
        return e.what();
    }
    return "(no error)";
}

struct OggCase {
    int rate;
    int channels;
    int quality; // > 0 quality mode, else managed bitrate with the bounds below
    int minKbps, nominalKbps, maxKbps;
    friend std::ostream& operator<<(std::ostream& os, const OggCase& c) {
        return os << c.rate << "Hz " << c.channels << "ch q" << c.quality << " " << c.minKbps << "/"
                  << c.nominalKbps << "/" << c.maxKbps;
    }
};

class OggRoundTrip : public ::testing::TestWithParam<OggCase> {};

TEST_P(OggRoundTrip, SineComesBackWithItsLengthAndFrequency) {
    const OggCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("sine.ogg");
    const double hz = c.rate <= 8000 ? 440 : 1000;
    // Two seconds of frames, so the expected duration is 2000 ms.
    const SampleArray sine = sineWave(hz, c.rate, c.channels, int64_t(c.rate) * 2);

    AudioWriter writer;
    // setOggParams takes nominal, maximum, minimum and quality, in a different order from
    // OggCase's fields.
    writer.setOggParams(c.rate, c.channels, c.nominalKbps, c.maxKbps, c.minKbps, c.quality);
    EXPECT_EQ(writer.sampleRate(), c.rate);
    EXPECT_EQ(writer.channels(), c.channels);
    writer.createNewFile(path);
    // Writes blocks of a fifth of a second: 8820 frames at 44100 Hz, 10 blocks in all.
    writeInBlocks(writer, sine, c.rate / 5);
    writer.closeFile();

    AudioReader reader;
    reader.openFile(path);
    EXPECT_EQ(reader.fileSampleRate(), c.rate);
    EXPECT_EQ(reader.fileChannels(), c.channels);
    EXPECT_EQ(reader.length(), sine.frames());
    EXPECT_EQ(reader.duration(), 2000);
    const SampleArray back = readAll(reader);
    EXPECT_EQ(back.frames(), sine.frames());
    // The pitch must be within 1 %, e.g. 10 Hz of a 1000 Hz tone.
    EXPECT_NEAR(zeroCrossingFrequency(back), hz, hz * 0.01);
    // Shown to the user as "...K": a real figure even where the header
    // names no nominal bitrate (quality mode at low rates).
    EXPECT_GE(reader.bitrate(), 1000);
    EXPECT_LE(reader.bitrate(), 500000);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, OggRoundTrip,
    ::testing::Values(OggCase{44100, 2, 300, 0, 0, 0}, OggCase{44100, 1, 300, 0, 0, 0},
                      OggCase{48000, 2, 1000, 0, 0, 0}, OggCase{22050, 1, 1, 0, 0, 0},
                      OggCase{6000, 1, 500, 0, 0, 0}, OggCase{6000, 2, 300, 0, 0, 0},
                      OggCase{8000, 2, 300, 0, 0, 0}, OggCase{44100, 2, 0, 128, 256, 128},
                      OggCase{44100, 1, 0, 64, 96, 128}, OggCase{48000, 2, 0, 112, 160, 192},
                      OggCase{22050, 2, -1, 48, 56, 64}, OggCase{11025, 1, 0, 16, 24, 32}));

struct InputCase {
    const char* name;
    const char* extension;
    QStringList codecArgs;
    int rate;
    int channels;
    int tolerance; // frames Length may differ from the reference decoder's count
    friend std::ostream& operator<<(std::ostream& os, const InputCase& c) {
        return os << c.name << " " << c.rate << "Hz " << c.channels << "ch";
    }
};

class InputFormat : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputFormat, DecodesWithLengthEqualToWhatIsDelivered) {
    const InputCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString("in.") + c.extension);
    ASSERT_TRUE(ffmpegSine(path, 1000, c.rate, c.channels, 1.5, c.codecArgs));
    // The comparison ignores case, since the RAW case uses an upper-case extension.
    const bool raw = QString(c.extension).toLower() == "raw";

    AudioReader reader;
    reader.openFile(path);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.fileSampleRate(), c.rate);
    EXPECT_EQ(reader.fileChannels(), c.channels);
    EXPECT_EQ(reader.sampleRate(), c.rate);
    EXPECT_EQ(reader.channels(), c.channels);
    EXPECT_GT(reader.bitrate(), 0);
    // The reference decoder's count, encoder delay and padding removed: exact
    // where the file states its length, within a frame where it does not.
    const int64_t reference =
        raw ? QFileInfo(path).size() / 4 : ffmpegDecodedFrames(path, c.channels);
    EXPECT_NEAR(double(reader.length()), double(reference), c.tolerance);
    // Duration must be within 60 ms of 1.5 s in every format.
    EXPECT_NEAR(double(reader.duration()), 1500, 60);
    const int64_t length = reader.length();
    const SampleArray all = readAll(reader);
    // The reader must deliver exactly the length it reports, whatever the reference said.
    EXPECT_EQ(all.frames(), length);
    EXPECT_NEAR(zeroCrossingFrequency(all), 1000, 15);
    reader.closeFile();
    EXPECT_FALSE(reader.isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, InputFormat,
    ::testing::Values(
        InputCase{"mp3 LAME header", "mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, 44100, 2, 0},
        InputCase{"mp3 LAME header", "mp3", {"-c:a", "libmp3lame", "-b:a", "64k"}, 22050, 1, 0},
        InputCase{"mp3 no header CBR",
                  "mp3",
                  {"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0"},
                  44100,
                  2,
                  1152},
        InputCase{"mp3 no header VBR",
                  "mp3",
                  {"-c:a", "libmp3lame", "-q:a", "4", "-write_xing", "0"},
                  32000,
                  1,
                  1152},
        InputCase{"wav s16", "wav", {"-c:a", "pcm_s16le"}, 48000, 2, 0},
        InputCase{"wav u8", "wav", {"-c:a", "pcm_u8"}, 8000, 1, 0},
        InputCase{"wav float", "wav", {"-c:a", "pcm_f32le"}, 11025, 2, 0},
        InputCase{"wma", "wma", {"-c:a", "wmav2", "-b:a", "128k"}, 44100, 2, 64},
        InputCase{"wma", "wma", {"-c:a", "wmav2", "-b:a", "32k"}, 22050, 1, 64},
        InputCase{"ogg vorbis", "ogg", {"-c:a", "libvorbis", "-q:a", "3"}, 32000, 2, 0},
        InputCase{"ogg opus", "opus", {"-c:a", "libopus", "-b:a", "64k"}, 48000, 2, 0},
        InputCase{"ogg opus in .ogg", "ogg", {"-c:a", "libopus", "-b:a", "32k"}, 48000, 1, 0},
        InputCase{"flac", "flac", {"-c:a", "flac"}, 44100, 1, 0},
        InputCase{"raw", "RAW", {"-f", "s16le", "-c:a", "pcm_s16le"}, 44100, 2, 0}));

// A WAV whose header says 16-bit PCM but whose data is MP3 (as some tools
// write it) is read as the MP3 it holds: FFmpeg's probe of its first
// packets finds it, also where the fewest frames fit them (the highest
// bit rate).
class Mp3InAWav : public ::testing::TestWithParam<const char*> {};

TEST_P(Mp3InAWav, ThatDeclaresPcmIsReadAsMp3) {
    QTemporaryDir dir;
    const QString mp3 = dir.filePath("tone.mp3");
    ASSERT_TRUE(ffmpegSine(mp3, 1000, 44100, 2, 3.0, {"-c:a", "libmp3lame", "-b:a", GetParam()}));
    QFile source(mp3);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray data = source.readAll();
    // Writes `value` little-endian in `bytes` bytes, e.g. le(16, 4) gives 10 00 00 00 in hex.
    const auto le = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xff);
        return out;
    };
    // The header declares format 1, 2 channels, 44100 Hz, 44100 × 4 bytes a second, 4-byte frames
    // and 16 bits, and wraps the MP3 bytes as its data chunk.
    QByteArray wav = "RIFF" + le(quint32(36 + data.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
                     le(2, 2) + le(44100, 4) + le(44100 * 4, 4) + le(4, 2) + le(16, 2) + "data" +
                     le(quint32(data.size()), 4) + data;
    const QString path = dir.filePath("mp3-as-pcm.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wav);
    file.close();
    ASSERT_GT(data.size(), 16 * 1024);

    AudioReader reader;
    reader.openFile(path);
    EXPECT_EQ(reader.fileSampleRate(), 44100);
    EXPECT_EQ(reader.fileChannels(), 2);
    // As PCM, the bytes would last a quarter of a second of noise. The MP3's
    // header frame, delay and padding, which the WAV hides, count as audio.
    EXPECT_NEAR(double(reader.length()), double(ffmpegDecodedFrames(mp3, 2)), 3 * 1152);
    EXPECT_NEAR(zeroCrossingFrequency(readAll(reader)), 1000, 15);
}

INSTANTIATE_TEST_SUITE_P(BitRates, Mp3InAWav, ::testing::Values("64k", "128k", "320k"),
                         [](const ::testing::TestParamInfo<const char*>& instance) {
                             return std::string("at_") + instance.param;
                         });

// How far (in frames) `part` lies from position `target` of `all`: the
// offset within +-40 at which the first channel matches best, and how well.
std::pair<int, double> misplacement(const SampleArray& all, const SampleArray& part,
                                    int64_t target) {
    // For each offset from -40 to 40, the error is the largest absolute difference on channel 0
    // over all of `part`. Positions before or after `all` compare against 0. The strict < keeps
    // the most negative offset on ties; a perfect seek gives {0, 0}.
    int best = 0;
    double bestError = 1e9;
    for (int offset = -40; offset <= 40; ++offset) {
        double error = 0;
        for (int64_t i = 0; i < part.frames(); ++i) {
            const int64_t at = target + offset + i;
            const float ref =
                at >= 0 && at < all.frames() ? all.samples[size_t(at * all.channels)] : 0;
            error =
                std::max(error, double(std::abs(part.samples[size_t(i * part.channels)] - ref)));
        }
        if (error < bestError) {
            bestError = error;
            best = offset;
        }
    }
    return {best, bestError};
}

TEST(FileComponent, SeekDeliversTheSameAudioAsReadingThrough) {
    QTemporaryDir dir;
    struct Case {
        const char* extension;
        QStringList args;
        int tolerance; // frames a seek may land off
    };
    for (const Case& c :
         {Case{"wav", {}, 0}, Case{"flac", {}, 0}, Case{"ogg", {"-c:a", "libvorbis"}, 0},
          Case{"mp3", {"-c:a", "libmp3lame"}, 0}, Case{"wma", {"-c:a", "wmav2"}, 0}}) {
        // A rising tone never repeats itself, so a misplaced seek shows.
        const QString path = dir.filePath(QString("seek.") + c.extension);
        QProcess p;
        p.start("ffmpeg",
                QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                            "aevalsrc=0.5*sin(2*PI*(200+100*t)*t):s=44100:d=3", "-ac", "2"} +
                    c.args + QStringList{path});
        ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
        AudioReader reader;
        reader.openFile(path);
        const SampleArray all = readAll(reader);
        // Seeks to the start, to one second, and to an odd frame past the middle; every format
        // must land exactly (tolerance 0).
        for (int64_t target : {int64_t(0), int64_t(44100), reader.length() / 2 + 17}) {
            reader.seek(target);
            const SampleArray part = reader.readArray(1000);
            // A seek that stops the read short ends this case, since misplacement needs all 1000
            // frames.
            ASSERT_EQ(part.frames(), 1000) << c.extension;
            const auto [offset, error] = misplacement(all, part, target);
            EXPECT_LE(std::abs(offset), c.tolerance) << c.extension << " at " << target;
            // Lossy decoders restart after a seek; their first frames may differ a little.
            EXPECT_LT(error, 0.1) << c.extension << " at " << target;
        }
        // A seek to the very end must leave nothing to read.
        reader.seek(reader.length());
        EXPECT_EQ(reader.readArray(4100).upperBound(), -1) << c.extension;
    }
}

// Reads the open file to its end in requests of the given sizes, in turn;
// every spent array is spoilt and handed back for the next read to fill.
SampleArray readRecycling(AudioReader& reader, const std::vector<int>& requests) {
    SampleArray all;
    for (size_t i = 0;; ++i) {
        // Request sizes are used in turn, cycling with i % size.
        SampleArray block = reader.readArray(requests[i % requests.size()]);
        if (block.upperBound() < 0)
            return all;
        all.samples.insert(all.samples.end(), block.samples.begin(), block.samples.end());
        // NaN and 7.0f in the handed-back storage show in the byte comparison wherever the reader
        // fails to overwrite them.
        std::fill(block.samples.begin(), block.samples.end(), std::nanf(""));
        // Most blocks shrink to half plus three samples, but tiny ones grow: a 1-sample block
        // becomes 3 samples, NaN, 7 and 7.
        block.samples.resize(block.samples.size() / 2 + 3, 7.0f);
        reader.recycleArray(std::move(block.samples));
    }
}

TEST(FileComponent, ReadingIntoHandedBackStorageDeliversTheSameSamples) {
    QTemporaryDir dir;
    struct Case {
        const char* extension;
        QStringList args;
        int rate, channels;
    };
    for (const Case& c :
         {Case{"mp3", {"-c:a", "libmp3lame"}, 44100, 2},
          Case{"wav", {"-c:a", "pcm_s16le"}, 48000, 2}, Case{"wma", {"-c:a", "wmav2"}, 22050, 1},
          Case{"ogg", {"-c:a", "libvorbis"}, 32000, 1},
          Case{"raw", {"-f", "s16le", "-c:a", "pcm_s16le"}, 44100, 2}}) {
        const QString path = dir.filePath(QString("recycled.") + c.extension);
        ASSERT_TRUE(ffmpegSine(path, 700, c.rate, c.channels, 3.3, c.args));
        AudioReader plain;
        plain.openFile(path);
        const SampleArray reference = readAll(plain);
        // The plain read must yield exactly the reported length, so it can serve as the reference.
        ASSERT_EQ(reference.frames(), plain.length()) << c.extension;
        // Requests of a second, of less than one decoded frame and of odd
        // sizes: what a read decodes beyond its request comes first in the
        // next, whatever storage it is given.
        for (const std::vector<int>& requests :
             {std::vector<int>{c.rate}, std::vector<int>{c.rate, 100, 5000, 1}}) {
            AudioReader recycling;
            recycling.openFile(path);
            const SampleArray back = readRecycling(recycling, requests);
            ASSERT_EQ(back.samples.size(), reference.samples.size()) << c.extension;
            // memcmp compares bits, so NaNs left behind or differences in rounding both fail,
            // where float == would pass or miss them.
            EXPECT_EQ(std::memcmp(back.samples.data(), reference.samples.data(),
                                  back.samples.size() * sizeof(float)),
                      0)
                << c.extension << " in " << requests.size() << " request sizes";
        }
    }
}

// Resampling and remixing keep their place across calls: however the input
// is cut, the output is the same to the bit (a join converts blocks of four
// seconds, a recording its own pieces).
TEST(SampleConverter, TheOutputDoesNotDependOnHowTheInputIsCut) {
    struct Case {
        int inRate, inChannels, outRate, outChannels;
    };
    for (const Case& c : {Case{48000, 2, 44100, 2}, Case{22050, 1, 44100, 2},
                          Case{32000, 1, 44100, 2}, Case{8000, 2, 44100, 1}}) {
        // A rising tone: a lost, repeated or misplaced piece changes the result.
        const int64_t frames = int64_t(c.inRate) * 3 + 77;
        std::vector<float> in(size_t(frames * c.inChannels));
        for (int64_t i = 0; i < frames; ++i)
            for (int ch = 0; ch < c.inChannels; ++ch) {
                const double t = double(i) / c.inRate;
                in[size_t(i * c.inChannels + ch)] =
                    float(0.5 * std::sin(2 * M_PI * (100 + 400 * t) * t + ch));
            }
        const auto convert = [&](int64_t piece) {
            SampleConverter converter(c.inRate, c.inChannels, c.outRate, c.outChannels);
            std::vector<float> all, out(3, 9.0f); // the storage given is emptied first
            for (int64_t at = 0; at < frames; at += piece) {
                // A piece may end before `frames`: std::min gives the last piece only what is
                // left.
                converter.convert(in.data() + at * c.inChannels, std::min(piece, frames - at), out);
                all.insert(all.end(), out.begin(), out.end());
            }
            // drain() gives the samples still held for resampling; without it, the tail would be
            // missing from both sides.
            converter.drain(out);
            all.insert(all.end(), out.begin(), out.end());
            return all;
        };
        const std::vector<float> whole = convert(frames);
        // The output length must match the rate ratio within 2 frames. For 48000→44100, 144077
        // input frames give about 132370.7 output frames.
        EXPECT_NEAR(double(whole.size()) / c.outChannels, double(frames) * c.outRate / c.inRate, 2)
            << c.inRate << " Hz";
        // Pieces of 1000, 4096, four seconds and single frames must all equal the whole-input
        // conversion.
        for (int64_t piece : {int64_t(1000), int64_t(4096), int64_t(c.inRate * 4), int64_t(1)}) {
            const std::vector<float> cut = convert(piece);
            ASSERT_EQ(cut.size(), whole.size()) << c.inRate << " Hz in pieces of " << piece;
            EXPECT_EQ(std::memcmp(cut.data(), whole.data(), whole.size() * sizeof(float)), 0)
                << c.inRate << " Hz in pieces of " << piece;
        }
    }
}

// A converter restarted for a new stream converts it as a new one would, to
// the bit, whether the stream before was drained or left in the middle.
TEST(SampleConverter, ARestartedConverterIsANewOne) {
    struct Case {
        int inRate, inChannels;
        bool drained;
    };
    for (const Case& c : {Case{48000, 2, true}, Case{48000, 2, false}, Case{32000, 1, true},
                          Case{22050, 1, false}}) {
        // The first stream runs a third of a second plus 11 frames, an odd length, so the
        // undrained cases leave input inside the converter.
        const SampleArray before = sineWave(700, c.inRate, c.inChannels, c.inRate / 3 + 11);
        const SampleArray next = sineWave(1900, c.inRate, c.inChannels, c.inRate / 2 + 5);
        const auto convertNext = [&](SampleConverter& converter) {
            std::vector<float> all, out;
            converter.convert(next.samples.data(), next.frames(), out);
            all = out;
            converter.drain(out);
            all.insert(all.end(), out.begin(), out.end());
            return all;
        };
        SampleConverter fresh(c.inRate, c.inChannels, 44100, 2);
        const std::vector<float> expected = convertNext(fresh);
        SampleConverter reused(c.inRate, c.inChannels, 44100, 2);
        std::vector<float> out;
        reused.convert(before.samples.data(), before.frames(), out);
        if (c.drained)
            reused.drain(out);
        // After restart, whatever the first stream left behind must not reach the second stream's
        // output.
        reused.restart();
        const std::vector<float> got = convertNext(reused);
        ASSERT_EQ(got.size(), expected.size()) << c.inRate << " Hz, drained " << c.drained;
        EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0)
            << c.inRate << " Hz, drained " << c.drained;
    }
}

TEST(FileComponent, RawIsWrittenAndReadAsHeaderlessPcm) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.RAW");
    const SampleArray sine = sineWave(1000, 44100, 2, 44100);
    AudioWriter writer;
    // Format code 0 is PCM, as the error texts below list (0 or 1: PCM, 3: float).
    writer.setWaveFormat(0, 44100, 2, 16);
    writer.createNewFile(path);
    writeInBlocks(writer, sine, 8820);
    writer.closeFile();
    // 44100 stereo 16-bit frames are 176400 bytes, with no header.
    EXPECT_EQ(QFile(path).size(), 44100 * 4);

    AudioReader reader;
    reader.openFile(path);
    EXPECT_EQ(reader.fileSampleRate(), 44100);
    EXPECT_EQ(reader.fileChannels(), 2);
    EXPECT_EQ(reader.length(), 44100);
    const SampleArray back = readAll(reader);
    ASSERT_EQ(back.samples.size(), sine.samples.size());
    for (size_t i = 0; i < sine.samples.size(); i += 97)
        EXPECT_NEAR(back.samples[i], sine.samples[i], 1.0 / 16384);

    // Every sample format comes back as the sine it was given (little-endian).
    const SampleArray mono = sineWave(440, 8000, 1, 800);
    for (const auto& [code, bits] : {std::pair{1, 8}, std::pair{0, 16}, std::pair{1, 24},
                                     std::pair{1, 32}, std::pair{3, 32}}) {
        writer.setWaveFormat(code, 8000, 1, bits);
        EXPECT_EQ(writer.sampleRate(), 8000);
        EXPECT_EQ(writer.channels(), 1);
        writer.createNewFile(dir.filePath("b.raw"));
        writeInBlocks(writer, mono, 300);
        writer.closeFile();
        const QByteArray bytes = readBytes(dir.filePath("b.raw"));
        // Each sample takes bits/8 bytes, e.g. 800 24-bit samples are 2400 bytes.
        ASSERT_EQ(bytes.size(), 800 * bits / 8) << code << "/" << bits;
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
        for (int i = 0; i < 800; i += 37) {
            const unsigned char* at = b + i * bits / 8;
            double v = 0;
            if (code == 3) {
                float f;
                std::memcpy(&f, at, 4);
                v = f;
            } else if (bits == 8) {
                // 8-bit samples are unsigned around 128.
                v = (at[0] - 128) / 127.0;
            } else {
                int64_t x = 0;
                // Little-endian: the bytes are assembled from the highest down.
                for (int k = bits / 8 - 1; k >= 0; --k)
                    x = (x << 8) | at[k];
                // Sign-extends by subtracting 2^bits when the top bit is set: 16-bit 0xFFFF
                // (65535) becomes -1.
                x -= (x >> (bits - 1)) << bits; // sign
                // Full scale is 2^(bits-1) - 1, e.g. 32767 for 16 bits.
                v = double(x) / double((int64_t(1) << (bits - 1)) - 1);
            }
            EXPECT_NEAR(v, mono.samples[size_t(i)], 1.0 / 100)
                << code << "/" << bits << " at " << i;
        }
    }
    writer.setWaveFormat(0, 44100, 2, 5);
    // The unsupported width is refused when the file is created, not when the format is set.
    EXPECT_EQ(messageOf([&] { writer.createNewFile(dir.filePath("c.raw")); }),
              ("Cannot create " + dir.filePath("c.raw") +
               ": RAW files are written with 8, 16, 24 or 32 bits per sample, not 5")
                  .toStdString());
}

TEST(FileComponent, MonoInputAtAnotherRateIsJoinedIntoStereoOgg) {
    QTemporaryDir dir;
    const QString path = dir.filePath("joined.ogg");
    AudioWriter writer;
    writer.setOggParams(44100, 2, 128, 128, 128, 300);
    writer.setInputFormat(22050, 1);
    writer.createNewFile(path);
    writeInBlocks(writer, sineWave(500, 22050, 1, int64_t(22050) * 2), 4100);
    writer.closeFile();

    AudioReader reader;
    reader.openFile(path);
    EXPECT_EQ(reader.fileSampleRate(), 44100);
    EXPECT_EQ(reader.fileChannels(), 2);
    // Two seconds of 22050 Hz mono must become about 88200 frames at 44100 Hz, within 64.
    EXPECT_NEAR(double(reader.length()), 88200, 64);
    const SampleArray back = readAll(reader);
    EXPECT_NEAR(zeroCrossingFrequency(back), 500, 5);
    // Both channels carry the mono signal.
    double difference = 0;
    for (int64_t i = 0; i < back.frames(); ++i)
        difference = std::max(difference, double(std::abs(back.samples[size_t(2 * i)] -
                                                          back.samples[size_t(2 * i + 1)])));
    // Both channels must stay within 0.02 of each other at every frame.
    EXPECT_LT(difference, 0.02);
}

TEST(FileComponent, InputsOfSeveralFormatsFollowEachOtherInOneFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("several.ogg");
    AudioWriter writer;
    writer.setOggParams(44100, 2, 128, 128, 128, 300);
    writer.createNewFile(path);
    // Each part is one second at its own rate, so the file should hold about 4 × 44100 frames,
    // within 256.
    const struct { int rate, channels; } parts[] = {{22050, 1}, {48000, 2}, {44100, 2}, {8000, 1}};
    for (const auto& part : parts) {
        writer.setInputFormat(part.rate, part.channels);
        writeInBlocks(writer, sineWave(440, part.rate, part.channels, part.rate), 4100);
    }
    writer.closeFile();
    AudioReader reader;
    reader.openFile(path);
    EXPECT_NEAR(double(reader.length()), 4 * 44100, 256);
    EXPECT_NEAR(zeroCrossingFrequency(readAll(reader)), 440, 3);
}

TEST(FileComponent, CheckOggFormatIsTheEncodersOwnAnswer) {
    AudioWriter writer;
    struct Case {
        int rate, channels, nominal, bound1, bound2;
        bool accepted;
    };
    // The two bounds come in either order (320 then 112 is accepted), and the expected answers are
    // what the encoder accepts.
    const Case cases[] = {
        {44100, 2, 128, 128, 128, true}, {44100, 2, 256, 128, 128, true},
        {44100, 1, 64, 32, 96, true},    {48000, 2, 192, 320, 112, true},
        {22050, 2, 56, 48, 64, true},    {48000, 2, 8, 8, 8, false},
        {44100, 2, 16, 8, 16, false},    {6000, 1, 320, 320, 320, false},
        {8000, 2, 320, 320, 320, false}, {44100, 3, 128, 128, 128, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writer.checkOggFormat(c.rate, c.channels, c.nominal, c.bound1, c.bound2),
                  c.accepted)
            << c.rate << " Hz " << c.channels << " ch " << c.bound1 << ".." << c.bound2;
}

TEST(FileComponent, BadInputsNameTheFileAndTheReason) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.mp3");
    const QString empty = dir.filePath("empty.ogg");
    const QString text = dir.filePath("notes.wav");
    const QString garbage = dir.filePath("noise.mp3");
    // Opening for writing creates an empty file.
    QFile(empty).open(QIODevice::WriteOnly);
    {
        QFile f(text);
        f.open(QIODevice::WriteOnly);
        f.write("This is a shopping list, not a sound.\n");
        QFile g(garbage);
        g.open(QIODevice::WriteOnly);
        QByteArray noise(20000, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) % 251);
        g.write(noise);
    }
    struct Case {
        QString path;
        const char* reason;
    };
    for (const Case& c : {Case{missing, "there is no such file"}, Case{empty, "the file is empty"},
                          Case{text, "it is not an audio file"}}) {
        AudioReader reader;
        EXPECT_EQ(messageOf([&] { reader.openFile(c.path); }),
                  ("Cannot read " + c.path + ": " + c.reason).toStdString());
        EXPECT_FALSE(reader.isOpen());
    }
    // Garbage either fails to open or to decode, always with the file's name.
    AudioReader reader;
    // If opening and reading both succeed, the thrown "decoded" lacks the file name and the check
    // fails. The test therefore passes only when open or decode fails with a message naming the
    // file.
    const std::string noiseMessage = messageOf([&] {
        reader.openFile(garbage);
        if (reader.length() > 0)
            readAll(reader);
        throw AppError(QString("decoded"));
    });
    EXPECT_NE(noiseMessage.find(garbage.toStdString()), std::string::npos) << noiseMessage;

    // A file cut off in the middle reads up to the cut and then says so.
    const QString whole = dir.filePath("whole.wav");
    ASSERT_TRUE(ffmpegSine(whole, 440, 44100, 2, 4, {}));
    QFile w(whole);
    w.open(QIODevice::ReadOnly);
    const QByteArray bytes = w.readAll();
    const QString cut = dir.filePath("cut.wav");
    QFile c(cut);
    c.open(QIODevice::WriteOnly);
    // Only the first half of the WAV is written.
    c.write(bytes.left(bytes.size() / 2));
    c.close();
    AudioReader cutReader;
    EXPECT_EQ(messageOf([&] {
                  cutReader.openFile(cut);
                  readAll(cutReader);
              }),
              ("Cannot read " + cut + ": the file is cut off or damaged").toStdString());

    // Writing where no folder exists fails at once and creates nothing.
    const QString nowhere = dir.filePath("no/such/folder/out.ogg");
    AudioWriter writer;
    writer.setOggParams(44100, 2, 128, 128, 128, 300);
    EXPECT_EQ(messageOf([&] { writer.createNewFile(nowhere); }),
              ("Cannot create " + nowhere + ": No such file or directory").toStdString());
    EXPECT_FALSE(writer.isOpen());
    // Writing with no open file is refused with a message of its own.
    EXPECT_EQ(messageOf([&] { writer.writeArray(sineWave(1, 44100, 2, 10)); }),
              "No output file is open for writing.");
}

// A WAV header that declares no channels, followed by some data.
QByteArray wavWithoutChannels() {
    QByteArray wav("RIFF\0\0\0\0WAVEfmt \x10\0\0\0", 20);
    const char fmt[16] = {1, 0, 0, 0, char(0x44), char(0xac), 0, 0, 0, 0, 0, 0, 0, 0, 16, 0};
    wav.append(fmt, 16);
    wav.append("data\xa0\x0f\0\0", 8);
    wav.append(QByteArray(4000, '\0'));
    return wav;
}

TEST(FileComponent, UnreadableFilesNameTheFileAndTheReason) {
    QTemporaryDir dir;
    const QString zero = dir.filePath("zero.wav");
    writeBytes(zero, wavWithoutChannels());
    const QString video = dir.filePath("picture.mkv");
    // A video-only file made by ffmpeg's test source, with no audio stream.
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=0.2:size=32x32",
                       "-c:v", "mpeg4", video});
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
    // Whole files cut in half: the MP3's header and the FLAC's stream info
    // promise more than is there.
    QStringList cut;
    for (const auto& [ext, args] :
         {std::pair<const char*, QStringList>{"mp3", {"-c:a", "libmp3lame"}},
          std::pair<const char*, QStringList>{"flac", {"-c:a", "flac"}}}) {
        const QString whole = dir.filePath(QString("whole.") + ext);
        ASSERT_TRUE(ffmpegSine(whole, 440, 44100, 2, 3, args));
        cut << dir.filePath(QString("cut.") + ext);
        // Each file is cut to half its size.
        writeBytes(cut.back(), readBytes(whole).left(int(QFileInfo(whole).size() / 2)));
    }
    struct Case {
        QString path;
        const char* reason;
    };
    for (const Case& c : {Case{zero, "it has no channels"},
                          Case{video, "it holds no audio this program can decode"},
                          Case{cut[0], "the file is cut off or damaged"},
                          Case{cut[1], "the file is cut off or damaged"}}) {
        AudioReader reader;
        EXPECT_EQ(messageOf([&] {
                      reader.openFile(c.path);
                      readAll(reader);
                  }),
                  ("Cannot read " + c.path + ": " + c.reason).toStdString());
    }

    // An OGG cut in half is read up to the cut, its length what is there.
    const QString ogg = dir.filePath("whole.ogg");
    ASSERT_TRUE(ffmpegSine(ogg, 440, 44100, 2, 4, {"-c:a", "libvorbis"}));
    const QString cutOgg = dir.filePath("cut.ogg");
    writeBytes(cutOgg, readBytes(ogg).left(int(QFileInfo(ogg).size() / 2)));
    AudioReader reader;
    reader.openFile(cutOgg);
    // Half of a 4-second Vorbis file: more than one second and less than three must remain
    // readable.
    EXPECT_GT(reader.length(), 44100);
    EXPECT_LT(reader.length(), 3 * 44100);
    EXPECT_EQ(readAll(reader).frames(), reader.length());
}

TEST(FileComponent, UnwritablePlacesNameTheFileAndTheReason) {
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.txt");
    writeBytes(plain, "not a folder");
    // The path puts a folder under a regular file, so creating it fails with "Not a directory".
    const QString underFile = plain + "/out.ogg";
    AudioWriter writer;
    writer.setOggParams(44100, 2, 128, 128, 128, 300);
    EXPECT_EQ(messageOf([&] { writer.createNewFile(underFile); }),
              ("Cannot create " + underFile + ": Not a directory").toStdString());
    // A full device: the OGG headers already fail, RAW fails at its first array.
    EXPECT_EQ(messageOf([&] { writer.createNewFile("/dev/full"); }),
              "Cannot write /dev/full: No space left on device");
    EXPECT_FALSE(writer.isOpen());
    writer.setWaveFormat(1, 44100, 2, 16);
    // RAW creation succeeds because it writes nothing yet; the failure comes at the first array,
    // and the writer is closed afterwards.
    writer.createNewFile("/dev/full");
    EXPECT_EQ(messageOf([&] { writer.writeArray(sineWave(440, 44100, 2, 4410)); }),
              "Cannot write /dev/full: No space left on device");
    EXPECT_FALSE(writer.isOpen());
    // RAW formats the writer does not know.
    for (const auto& [code, bits, reason] :
         {std::tuple{3, 16, "RAW float samples have 32 bits, not 16"},
          std::tuple{2, 16, "RAW sample format 2 is unknown (0 or 1: PCM, 3: float)"},
          std::tuple{1, 4, "RAW files are written with 8, 16, 24 or 32 bits per sample, not 4"}}) {
        writer.setWaveFormat(code, 8000, 1, bits);
        const QString path = dir.filePath("x.raw");
        EXPECT_EQ(messageOf([&] { writer.createNewFile(path); }),
                  ("Cannot create " + path + ": " + reason).toStdString());
        // A refused RAW format must leave no file behind.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

// Runs `body` in a child process; returns its exit status.
int inChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    // _exit ends the child with the body's result without running the copied process's exit
    // handlers.
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal reports 100 plus the signal number, so it can never pass as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(FileComponent, AFullDiskStopsWritingWithAnErrorAndKeepsWhatWasWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("full.ogg");
    const std::string expected = ("Cannot write " + path + ": File too large").toStdString();
    const int status = inChild([&] {
        // With SIGXFSZ ignored, passing the size limit makes the write fail with EFBIG ("File too
        // large") instead of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{60000, 60000};
        setrlimit(RLIMIT_FSIZE, &limit);
        AudioWriter writer;
        writer.setOggParams(44100, 2, 128, 128, 128, 500);
        writer.createNewFile(path);
        const SampleArray block = sineWave(440, 44100, 2, 8820);
        // Up to 1000 blocks of 0.2 s: 0 means the expected error and a closed writer, 2 a
        // different outcome, 3 that no write failed.
        for (int i = 0; i < 1000; ++i) {
            try {
                writer.writeArray(block);
            } catch (const AppError& e) {
                return e.what() == expected && !writer.isOpen() ? 0 : 2;
            }
        }
        return 3;
    });
    ASSERT_EQ(status, 0);
    AudioReader reader;
    reader.openFile(path);
    // At least half a second written before the 60000-byte limit must stay readable.
    EXPECT_GT(reader.length(), 44100 / 2);
    const SampleArray back = readAll(reader);
    EXPECT_NEAR(zeroCrossingFrequency(back), 440, 5);
}

TEST(FileComponent, AWriterThatDiesLeavesAPlayableFileWithAllButTheLastSecond) {
    QTemporaryDir dir;
    const QString path = dir.filePath("crash.ogg");
    ASSERT_EQ(inChild([&] {
                  AudioWriter writer;
                  writer.setOggParams(44100, 2, 128, 128, 128, 300);
                  writer.createNewFile(path);
                  writeInBlocks(writer, sineWave(440, 44100, 2, int64_t(44100) * 5), 8820);
                  _exit(0); // no closeFile: as if the program crashed here
                  // Never reached; it only gives the lambda an int result.
                  return 1;
              }),
              0);
    AudioReader reader;
    reader.openFile(path);
    // More than four of the five seconds must be readable without closeFile.
    EXPECT_GT(reader.length(), 44100 * 4);
    EXPECT_NEAR(zeroCrossingFrequency(readAll(reader)), 440, 5);
}

TEST(FileComponent, AFileClosedBeforeAnyAudioIsEmptyNotDamaged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("nothing.ogg");
    AudioWriter writer;
    writer.setOggParams(44100, 2, 128, 128, 128, 300);
    writer.createNewFile(path);
    writer.closeFile();
    AudioReader reader;
    reader.openFile(path);
    EXPECT_EQ(reader.length(), 0);
    EXPECT_EQ(reader.duration(), 0);
    // Reading a file with no audio gives the end marker at once.
    EXPECT_EQ(reader.readArray(4100).upperBound(), -1);
}

TEST(FileComponent, CreateNewFileOverwritesAndAFailedOpenLeavesTheFileAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("same.ogg");
    AudioWriter writer;
    writer.setOggParams(44100, 1, 128, 128, 128, 300);
    for (int seconds : {3, 1}) {
        writer.createNewFile(path);
        writeInBlocks(writer, sineWave(440, 44100, 1, int64_t(44100) * seconds), 8820);
        writer.closeFile();
    }
    AudioReader reader;
    reader.openFile(path);
    // The second, one-second file replaced the three-second one completely.
    EXPECT_EQ(reader.length(), 44100);
    const qint64 size = QFile(path).size();
    EXPECT_THROW(reader.openFile(dir.filePath("absent.ogg")), AppError);
    EXPECT_FALSE(reader.isOpen());
    // The failed open must leave the earlier file's size unchanged.
    EXPECT_EQ(QFile(path).size(), size);
}

} // namespace
