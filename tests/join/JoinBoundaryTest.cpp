// Sample-exact boundaries: the sources are consecutive pieces of one sine,
// each in a format and rate of its own. Joined without a gap, an overlap or a
// lost block, the output is that sine again, its phase unbroken at every
// boundary and its length the sum of the pieces. One output sample too many
// or too few at a boundary turns the phase after it by more than 10 degrees.

#include "CodecFixtures.h"
#include "JoinRig.h"

#include <cmath>
#include <numbers>

namespace varnelo::testing {
namespace {

// No whole number of its periods fits into a block or a boundary's margin,
// so a lost or doubled stretch of any such length shows in the phase.
constexpr double kHz = 1237.3;
constexpr int kOutRate = 44100;

struct Piece {
    const char* file;
    int rate;
    int channels;
    double seconds; // a whole number of samples at every rate here
    QStringList codecArgs;
    // Silence the source's decoder is known to end with: FFmpeg's reading of
    // an Ogg Vorbis file stops up to 256 samples before its stated end, and
    // the reader fills the stated length with silence.
    int endSilenceMs = 0;
};

// A piece of 0.5 * sin(2 pi kHz (t + start)), exactly rate x seconds samples.
QString makePiece(const QString& dir, const Piece& piece, double start) {
    const QString path = QDir(dir).filePath(QString::fromUtf8(piece.file));
    const int64_t samples = std::llround(piece.rate * piece.seconds);
    const QString source = QStringLiteral("aevalsrc=exprs=0.5*sin(2*PI*%1*(t+%2)):s=%3:d=%4")
                               .arg(kHz, 0, 'f', 3)
                               .arg(start, 0, 'f', 6)
                               .arg(piece.rate)
                               .arg(piece.seconds + 0.2);
    const QStringList args =
        QStringList{"-af", QStringLiteral("atrim=end_sample=%1").arg(samples)} + piece.codecArgs;
    if (!test::ffmpegGenerate(path, source, piece.channels, args))
        return {};
    return path;
}

// Least-squares phase (degrees) and amplitude of the sine in `length`
// samples from `first`, measured against absolute sample positions.
struct Fit {
    double degrees = 0;
    double amplitude = 0;
};
Fit fitSine(const std::vector<float>& samples, int64_t first, int64_t length) {
    const double w = 2 * std::numbers::pi * kHz / kOutRate;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (int64_t n = first; n < first + length; ++n) {
        const double s = std::sin(w * double(n)), c = std::cos(w * double(n));
        const double y = samples[size_t(n)];
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y * s;
        yc += y * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det; // sin's weight
    const double b = (yc * ss - ys * sc) / det; // cos's weight
    return {std::atan2(b, a) * 180 / std::numbers::pi, std::hypot(a, b)};
}

double phaseDifference(double a, double b) {
    return std::remainder(a - b, 360.0);
}

TEST_F(JoinRig, PiecesOfOneSineInMixedFormatsJoinWithoutGapOverlapOrLostBlock) {
    // Every piece a multiple of 20 ms: whole samples at each of these rates.
    const std::vector<Piece> pieces{
        {"p1_44k_stereo_s16.wav", 44100, 2, 0.50, wav16()},
        {"p2_8k_mono_u8.wav", 8000, 1, 0.30, wav8()},
        {"p3_48k_stereo_s24.wav", 48000, 2, 0.42, wav24()},
        {"p4.raw", 44100, 2, 0.26, raw()},
        // Three blocks of 8000 x 1 x 4 positions, the last one cut short.
        {"p5_8k_mono_long.wav", 8000, 1, 9.02, wav16()},
        {"p6_32k_mono_f32.wav", 32000, 1, 0.64, wavFloat()},
        {"p7_16k_mono.ogg", 16000, 1, 0.70, ogg(), 16},
        {"p8_44k_stereo.mp3", 44100, 2, 1.04, mp3()},
        {"p9_22k_mono_s16.wav", 22050, 1, 0.34, wav16()},
        // The same format again: the converter of the one before starts over.
        {"p10_22k_mono_s16.wav", 22050, 1, 0.46, wav16()},
    };
    std::vector<int64_t> boundaries; // output positions where a piece starts
    int64_t total = 0;
    for (const Piece& piece : pieces) {
        const QString path = makePiece(dir_.path(), piece, double(total) / kOutRate);
        ASSERT_FALSE(path.isEmpty()) << "ffmpeg could not make " << piece.file;
        list_.add(path);
        boundaries.push_back(total);
        total += std::llround(piece.seconds * kOutRate);
    }

    join();

    ASSERT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    ProbedFile joined;
    ASSERT_TRUE(probe(output(), joined));
    ASSERT_EQ(joined.rate, kOutRate);
    const std::vector<float>& out = joined.mono.samples;
    // Within a millisecond: a lost or doubled block, or a sample lost at each
    // of the nine joins, would be more.
    EXPECT_NEAR(double(out.size()), double(total), kOutRate / 1000.0);
    ASSERT_GE(int64_t(out.size()), total - 20 * kOutRate / 1000);

    // Windows of 20 ms kept 10 ms clear of each boundary, where the
    // resampler sees a source begin or end.
    const int64_t window = kOutRate / 50, clear = kOutRate / 100;
    const double reference = fitSine(out, clear, window).degrees;
    boundaries.push_back(std::min<int64_t>(total, int64_t(out.size())));
    for (size_t k = 0; k + 1 < boundaries.size(); ++k) {
        const int64_t silence = pieces[k].endSilenceMs * kOutRate / 1000;
        for (const int64_t at :
             {boundaries[k] + clear, boundaries[k + 1] - silence - clear - window}) {
            const Fit fit = fitSine(out, at, window);
            EXPECT_NEAR(phaseDifference(fit.degrees, reference), 0.0, 2.5)
                << "piece " << k + 1 << " (" << pieces[k].file << ") at output sample " << at;
            EXPECT_NEAR(fit.amplitude, 0.5, 0.05)
                << "piece " << k + 1 << " (" << pieces[k].file << ") at output sample " << at;
        }
    }
}

} // namespace
} // namespace varnelo::testing
