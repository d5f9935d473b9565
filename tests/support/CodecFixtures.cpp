/*
 * Makes audio fixture files with the ffmpeg command-line tool from its generated lavfi sources,
 * and counts the frames ffmpeg decodes back from a file. Each call runs ffmpeg in its own process
 * and waits up to a minute.
 */
#include "CodecFixtures.h"

#include <QProcess>

namespace varnelo::test {

bool ffmpegGenerate(const QString& out, const QString& source, int channels,
                    const QStringList& extraArgs) {
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", source};
    // Extra arguments come after the input and before the channel count and output path, so they
    // apply to the output.
    args << extraArgs << "-ac" << QString::number(channels) << out;
    QProcess p;
    p.start("ffmpeg", args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool ffmpegSine(const QString& out, double hz, int rate, int channels, double seconds,
                const QStringList& codecArgs) {
    return ffmpegGenerate(out,
                          QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3")
                              .arg(hz)
                              .arg(rate)
                              .arg(seconds),
                          channels, codecArgs);
}

int64_t ffmpegDecodedFrames(const QString& path, int channels) {
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", path, "-f", "f32le", "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    // Raw float output is 4 bytes a sample, so 2 s of stereo at 44100 Hz is 705600 bytes, or 88200
    // frames; `channels` must match the file's, since no -ac is given.
    return p.readAllStandardOutput().size() / (4 * qsizetype(channels));
}

} // namespace varnelo::test
