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
void Put32(QByteArray& out, uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void Put16(QByteArray& out, uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}
} // namespace

void MakeWav(const QString& path, int sampleRate, int channels, int64_t frames) {
    const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
    QByteArray out;
    out.reserve(44 + dataBytes);
    out.append("RIFF");
    Put32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(sampleRate));
    Put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    out.append("data");
    Put32(out, dataBytes);
    for (int64_t i = 0; i < frames; ++i) {
        const auto s = static_cast<int16_t>(SineValue(440, sampleRate, i, 3000));
        for (int c = 0; c < channels; ++c)
            Put16(out, static_cast<uint16_t>(s));
    }
    WriteAll(path, out);
}

void MakeOgg(IAudioWriter& writer, const QString& path, double seconds) {
    constexpr int rate = 44100;
    writer.SetOggParams(rate, 2, 128, 128, 128, 300);
    writer.SetInputFormat(rate, 2);
    writer.CreateNewFile(path);
    const auto frames = static_cast<int64_t>(seconds * rate);
    int64_t done = 0;
    while (done < frames) {
        const int64_t n = std::min<int64_t>(rate / 5, frames - done);
        writer.WriteArray(Sine(440, rate, 2, n, 0.2, done));
        done += n;
    }
    writer.CloseFile();
}

void MakeGarbage(const QString& path) {
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.append(static_cast<char>((i * 7919) & 0xff));
    WriteAll(path, bytes);
}

} // namespace varnelo::testing
