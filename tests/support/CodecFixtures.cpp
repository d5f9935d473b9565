#include "CodecFixtures.h"

#include <QProcess>

namespace varnelo::test {

bool FfmpegSine(const QString& out, double hz, int rate, int channels, double seconds,
                const QStringList& codecArgs) {
    QStringList args{"-v",
                     "error",
                     "-y",
                     "-f",
                     "lavfi",
                     "-i",
                     QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3")
                         .arg(hz)
                         .arg(rate)
                         .arg(seconds),
                     "-ac",
                     QString::number(channels)};
    args << codecArgs << out;
    QProcess p;
    p.start("ffmpeg", args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int64_t FfmpegDecodedFrames(const QString& path, int channels) {
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", path, "-f", "f32le", "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    return p.readAllStandardOutput().size() / (4 * channels);
}

} // namespace varnelo::test
