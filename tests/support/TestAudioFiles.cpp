/*
 * Writes audio files for tests: a WAV file with a header built by hand, an OGG file through the
 * program's writer, and a file of patterned bytes that is not audio. Each file is written whole,
 * and the function throws when the write fails or is short.
 */
#include "TestAudioFiles.h"

#include "Tones.h"

#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <stdexcept>

namespace varnelo::testing {

namespace {
void put32(QByteArray& out, uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void put16(QByteArray& out, uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}
} // namespace

void makeWav(const QString& path, int sampleRate, int channels, int64_t frames) {
    // Two channels of 100 frames give 400 data bytes and a RIFF size of 436, which is the 44-byte
    // header minus the 8 bytes of "RIFF" and the size field itself.
    const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
    QByteArray out;
    out.reserve(44 + dataBytes);
    out.append("RIFF");
    put32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, static_cast<uint16_t>(channels));
    put32(out, static_cast<uint32_t>(sampleRate));
    // The byte rate and block alignment follow from 2 bytes per sample; every channel gets the
    // same 440 Hz sample at amplitude 3000.
    put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
    put16(out, static_cast<uint16_t>(channels * 2));
    put16(out, 16);
    out.append("data");
    put32(out, dataBytes);
    for (int64_t i = 0; i < frames; ++i) {
        const auto s = static_cast<int16_t>(sineValue(440, sampleRate, i, 3000));
        for (int c = 0; c < channels; ++c)
            put16(out, static_cast<uint16_t>(s));
    }
    writeAll(path, out);
}

void makeOgg(IAudioWriter& writer, const QString& path, double seconds) {
    constexpr int kRate = 44100;
    writer.setOggParams(kRate, 2, 128, 128, 128, 300);
    writer.setInputFormat(kRate, 2);
    writer.createNewFile(path);
    const auto frames = static_cast<int64_t>(seconds * kRate);
    int64_t done = 0;
    while (done < frames) {
        // Writes in blocks of 8820 frames (kRate / 5). 0.5 s is 22050 frames: 8820, 8820, then
        // 4410. `done` is passed as the start position so that the blocks join without a break in
        // phase.
        const int64_t n = std::min<int64_t>(kRate / 5, frames - done);
        writer.writeArray(sineWave(440, kRate, 2, n, 0.2, done));
        done += n;
    }
    writer.closeFile();
}

void makeGarbage(const QString& path) {
    QByteArray bytes;
    // 4096 bytes of a fixed pattern drawn from each byte's index, the same on every call.
    for (int i = 0; i < 4096; ++i)
        bytes.append(static_cast<char>((i * 7919) & 0xff));
    writeAll(path, bytes);
}

} // namespace varnelo::testing
