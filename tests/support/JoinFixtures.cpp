/*
 * Makes tone files for join tests and checks the joined result. Codec argument lists feed
 * makeTone, which asks ffmpeg for a sine and reuses files already present. probe collects a file's
 * codec, rate, channels, mono samples and any Vorbis bitrates, and checkSegments walks those
 * samples one tone segment at a time, comparing level and pitch with what each segment should
 * hold.
 */
#include "JoinFixtures.h"

#include "CodecFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cmath>
#include <cstring>

namespace varnelo::testing {

// Each list holds the ffmpeg output arguments for one format; raw() also forces a headerless s16le
// container.
QStringList wav8() {
    return {"-c:a", "pcm_u8"};
}
QStringList wav16() {
    return {"-c:a", "pcm_s16le"};
}
QStringList wav24() {
    return {"-c:a", "pcm_s24le"};
}
QStringList wavFloat() {
    return {"-c:a", "pcm_f32le"};
}
QStringList raw() {
    return {"-c:a", "pcm_s16le", "-f", "s16le"};
}
QStringList mp3() {
    return {"-c:a", "libmp3lame", "-b:a", "128k"};
}
QStringList wma() {
    return {"-c:a", "wmav2", "-b:a", "64k"};
}
QStringList ogg() {
    return {"-c:a", "libvorbis", "-q:a", "4"};
}

QString makeTone(const QString& dir, const Tone& tone) {
    const QString path = QDir(dir).filePath(QString::fromUtf8(tone.file));
    // An existing file is returned without being checked, so tests sharing `dir` share the file;
    // an empty path means ffmpeg failed.
    if (QFile::exists(path))
        return path;
    return test::ffmpegSine(path, tone.hz, tone.rate, tone.channels, tone.seconds, tone.codecArgs)
               ? path
               : QString();
}

double decodedSeconds(const QString& path, const Tone& tone) {
    // A headerless file is sized as 4 bytes a frame at 44100 frames a second, which is two 16-bit
    // channels; other formats are decoded and divided by the tone's rate.
    if (path.endsWith(".raw"))
        return double(QFileInfo(path).size()) / (4.0 * 44100);
    return double(test::ffmpegDecodedFrames(path, tone.channels)) / tone.rate;
}

namespace {
bool runTool(const QString& program, const QStringList& args, QByteArray& out) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    out = p.readAllStandardOutput();
    return true;
}

int32_t le32(const QByteArray& bytes, qsizetype at) {
    uint32_t v = 0;
    // Assembles four bytes little-endian: bytes 00 F4 01 00 give 0x0001F400, which is 128000.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uchar(bytes.at(at + i));
    return int32_t(v);
}
} // namespace

bool probe(const QString& path, ProbedFile& out) {
    QByteArray info;
    if (!runTool("ffprobe",
                 {"-v", "error", "-select_streams", "a:0", "-show_entries",
                  "stream=codec_name,sample_rate,channels", "-of", "default=noprint_wrappers=1",
                  path},
                 info))
        return false;
    for (const QByteArray& line : info.split('\n')) {
        const QList<QByteArray> kv = line.trimmed().split('=');
        if (kv.size() != 2)
            continue;
        if (kv[0] == "codec_name")
            out.codec = QString::fromUtf8(kv[1]);
        else if (kv[0] == "sample_rate")
            out.rate = kv[1].toInt();
        else if (kv[0] == "channels")
            out.channels = kv[1].toInt();
    }
    QByteArray pcm;
    // A file with no positive sample rate fails here, before decoding, so the division below never
    // sees zero.
    if (out.rate <= 0 ||
        !runTool("ffmpeg", {"-v", "error", "-i", path, "-ac", "1", "-f", "f32le", "-"}, pcm))
        return false;
    out.mono.channels = 1;
    out.mono.sampleRate = out.rate;
    out.mono.samples.resize(size_t(pcm.size()) / 4);
    // memcpy needs a valid pointer even for zero bytes, and an empty vector's data() may be null.
    if (!out.mono.samples.empty())
        std::memcpy(out.mono.samples.data(), pcm.constData(), out.mono.samples.size() * 4);
    out.seconds = double(out.mono.samples.size()) / out.rate;

    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(256);
        // The Vorbis identification header puts the maximum, nominal and minimum bitrates at
        // offsets 16, 20 and 24 after its "\x01vorbis" start. If the header is not found in the
        // first 256 bytes, the bitrate fields keep the values they already had.
        const qsizetype at = head.indexOf(QByteArray("\x01vorbis", 7));
        if (at >= 0 && head.size() >= at + 28) {
            out.maxBitrate = le32(head, at + 16);
            out.nominalBitrate = le32(head, at + 20);
            out.minBitrate = le32(head, at + 24);
        }
    }
    return true;
}

QString checkSegments(const ProbedFile& joined, const std::vector<Segment>& segments) {
    const int rate = joined.rate;
    // At 44100 Hz each window is 2205 frames (50 ms), and 1764 frames (40 ms) are skipped at both
    // edges of each segment, so the windows avoid the joins.
    const int64_t window = rate / 20;
    const int64_t clear = rate * 40 / 1000;
    double start = 0;
    QStringList faults;
    for (size_t k = 0; k < segments.size(); ++k) {
        const Segment& s = segments[k];
        // Segment starts add up the durations before them: a 1 s segment at 44100 Hz is checked
        // from 1764 up to 42336, and the windows stop once the next one would pass the end.
        const int64_t first = int64_t(std::llround(start * rate)) + clear;
        const int64_t end = int64_t(std::llround((start + s.seconds) * rate)) - clear;
        start += s.seconds;
        for (int64_t at = first; at + window <= end; at += window) {
            // If the joined sound ends before a window does, the segment counts as cut and its
            // checks stop.
            if (at + window > int64_t(joined.mono.samples.size())) {
                faults << QStringLiteral("segment %1 cut at %2 s").arg(k).arg(double(at) / rate);
                break;
            }
            SampleArray part;
            part.channels = 1;
            part.sampleRate = rate;
            part.samples.assign(joined.mono.samples.begin() + at,
                                joined.mono.samples.begin() + at + window);
            double energy = 0;
            for (float v : part.samples)
                energy += double(v) * v;
            const double rms = std::sqrt(energy / double(window));
            const double hz = test::zeroCrossingFrequency(part);
            // A window fails if its RMS level is below 0.05 or its pitch is more than 3% off
            // (±13.2 Hz for 440 Hz). Only the first failing window of each segment is reported.
            if (rms < 0.05 || std::abs(hz - s.hz) > s.hz * 0.03) {
                faults << QStringLiteral("segment %1 at %2 s: %3 Hz, level %4 (want %5 Hz)")
                              .arg(k)
                              .arg(double(at) / rate, 0, 'f', 3)
                              .arg(hz, 0, 'f', 1)
                              .arg(rms, 0, 'f', 3)
                              .arg(s.hz);
                break;
            }
        }
    }
    // An empty string means every segment passed.
    return faults.join("; ");
}

} // namespace varnelo::testing
