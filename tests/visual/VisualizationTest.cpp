// The level display fed with generated sound; time is driven through the
// widget's own animation step, never by sleeping.
#include "Tones.h"
#include "platform/audio/visual/SpectrumDisplay.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace varnelo {
namespace {

using testing::sineValue;

// `ms` of the sum of sines at `hz`, from sample position `start` on (so that
// consecutive blocks join without a click).
SampleArray tone(const std::vector<double>& hz, int rate, int channels, int ms, double amplitude,
                 int start = 0) {
    SampleArray a;
    a.channels = channels;
    a.sampleRate = rate;
    const int frames = rate * ms / 1000;
    a.samples.resize(static_cast<size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f) {
        double v = 0;
        for (double h : hz)
            v += sineValue(h, rate, f + start, amplitude);
        for (int c = 0; c < channels; ++c)
            a.samples[static_cast<size_t>(f) * channels + c] = float(v);
    }
    return a;
}

// 200 ms of stereo sound: a sine that lights bar `bar` (none when -1) in the
// left channel, the right or both (channel 0, 1 or -1).
struct Step {
    int bar;
    int channel;
};
SampleArray stereoStep(const SpectrumDisplay& w, const Step& step, int64_t start) {
    SampleArray a = tone({}, 44100, 2, 200, 0);
    if (step.bar < 0)
        return a;
    const double hz = w.barFrequency(step.bar, 44100);
    for (int64_t f = 0; f < a.frames(); ++f)
        for (int c = 0; c < 2; ++c)
            if (step.channel < 0 || step.channel == c)
                a.samples[static_cast<size_t>(f * 2 + c)] =
                    float(sineValue(hz, 44100, start + f, 0.8));
    return a;
}

// Tones that change every 200 ms, some in one channel only; the last step
// is silence. Long enough to go round the display's store of sound twice.
const Step kSteps[] = {{3, -1},  {12, -1}, {7, 0},   {15, 1}, {5, -1},
                       {10, -1}, {1, 0},   {13, -1}, {-1, -1}};

// Steps the animation as the timer would.
void animate(SpectrumDisplay& w, int ms) {
    for (int t = 0; t < ms; t += SpectrumDisplay::kFrameMs)
        w.advanceAnimation(SpectrumDisplay::kFrameMs);
}

// Plays 300 ms of the tones and lets the start of the sound (a click, as
// in any recording) fade from the display; then shows 200 ms more.
void steadyTones(SpectrumDisplay& w, const std::vector<double>& hz, double amplitude) {
    w.showArray(tone(hz, 44100, 2, 300, amplitude));
    animate(w, 600);
    w.showArray(tone(hz, 44100, 2, 200, amplitude, 44100 * 300 / 1000));
}

int loudestBar(const SpectrumDisplay& w) {
    int best = 0;
    for (int i = 1; i < w.lineCount(); ++i)
        if (w.barLevel(i) > w.barLevel(best))
            best = i;
    return best;
}

// Every bar and tick at the bottom.
void expectEveryBarAtRest(const SpectrumDisplay& w) {
    for (int i = 0; i < w.lineCount(); ++i) {
        EXPECT_EQ(w.barLevel(i), 0.0) << i;
        EXPECT_EQ(w.tickLevel(i), 0.0) << i;
    }
}

class Display : public ::testing::Test {
protected:
    void SetUp() override {
        w_.show();
        ASSERT_TRUE(w_.isVisible());
    }
    SpectrumDisplay w_;
};

TEST_F(Display, StartsWithTheLookOfTheMainWindow) {
    EXPECT_EQ(w_.size(), QSize(115, 81));
    EXPECT_EQ(w_.lineCount(), 17);
    EXPECT_EQ(w_.backColor(), QColor(0, 0, 0));
    EXPECT_EQ(w_.lineLowColor(), QColor(0, 255, 0));
    EXPECT_EQ(w_.lineMidColor(), QColor(255, 255, 0));
    EXPECT_EQ(w_.lineHighColor(), QColor(255, 0, 0));
    EXPECT_EQ(w_.backLineLowColor(), QColor(0, 85, 0));
    EXPECT_EQ(w_.tickDelayTime(), 200);
    EXPECT_EQ(w_.tickReleaseTime(), 20);
    EXPECT_EQ(w_.spotHeight(), 2);
    EXPECT_EQ(w_.spotInterval(), 1);
    EXPECT_EQ(w_.spotCount(), 27);
    EXPECT_TRUE(w_.showTicks());
}

struct ToneCase {
    const char* name;
    int rate;
    int channels;
    int bar;
};
void PrintTo(const ToneCase& c, std::ostream* os) {
    *os << c.name;
}

class ToneInBand : public Display, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(ToneInBand, LightsItsBarMoreThanTheOthers) {
    const ToneCase& c = GetParam();
    const double hz = w_.barFrequency(c.bar, c.rate);
    w_.showArray(tone({hz}, c.rate, c.channels, 200, 0.5));
    EXPECT_TRUE(w_.isAnimating());
    animate(w_, 100);
    EXPECT_EQ(loudestBar(w_), c.bar) << hz << " Hz";
    EXPECT_GT(w_.barLevel(c.bar), 0.8); // -6 dB of a 60 dB scale
    for (int i = 0; i < w_.lineCount(); ++i) {
        if (std::abs(i - c.bar) > 1) {
            EXPECT_LT(w_.barLevel(i), w_.barLevel(c.bar) - 0.3) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RatesAndChannels, ToneInBand,
                         ::testing::Values(ToneCase{"mono44100low", 44100, 1, 2},
                                           ToneCase{"stereo44100mid", 44100, 2, 8},
                                           ToneCase{"stereo44100high", 44100, 2, 15},
                                           ToneCase{"mono8000mid", 8000, 1, 9},
                                           ToneCase{"stereo22050", 22050, 2, 12},
                                           ToneCase{"stereo48000low", 48000, 2, 4},
                                           ToneCase{"six96000", 96000, 6, 10},
                                           ToneCase{"mono11025top", 11025, 1, 16}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(Display, TwoTonesLightTwoBars) {
    const double low = w_.barFrequency(3, 44100), high = w_.barFrequency(12, 44100);
    w_.showArray(tone({low, high}, 44100, 2, 200, 0.3));
    animate(w_, 66);
    for (int i = 0; i < w_.lineCount(); ++i) {
        if (std::abs(i - 3) > 1 && std::abs(i - 12) > 1) {
            EXPECT_LT(w_.barLevel(i), w_.barLevel(3) - 0.3) << i;
            EXPECT_LT(w_.barLevel(i), w_.barLevel(12) - 0.3) << i;
        }
    }
}

TEST_F(Display, SilenceLeavesEveryBarAtRest) {
    w_.showArray(tone({}, 44100, 2, 200, 0));
    animate(w_, 300);
    expectEveryBarAtRest(w_);
    EXPECT_FALSE(w_.isAnimating());
}

TEST_F(Display, BarsFallBackAfterTheSoundStops) {
    const int bar = 6;
    w_.showArray(tone({w_.barFrequency(bar, 44100)}, 44100, 2, 200, 0.8));
    // Step until the block has played out and the bar begins to fall.
    int waited = 0;
    for (; waited < 1000 && w_.barLevel(bar) >= w_.tickLevel(bar); ++waited)
        w_.advanceAnimation(1);
    ASSERT_LT(waited, 1000);
    const double peak = w_.tickLevel(bar);
    ASSERT_GT(peak, 0.8);
    // The tick holds its place for 200 ms while the bar drops...
    w_.advanceAnimation(150);
    EXPECT_LT(w_.barLevel(bar), peak - 0.3);
    EXPECT_EQ(w_.tickLevel(bar), peak);
    // ...then falls one segment every 20 ms.
    w_.advanceAnimation(100);
    EXPECT_NEAR(w_.tickLevel(bar), peak - 3.0 / w_.spotCount(), 0.6 / w_.spotCount());
    animate(w_, 1500);
    expectEveryBarAtRest(w_);
    EXPECT_FALSE(w_.isAnimating()); // nothing moves, no timer
}

TEST_F(Display, TheTimerBringsTheDisplayToRest) {
    QSignalSpy stopped(&w_, &SpectrumDisplay::animationStopped);
    w_.showArray(tone({w_.barFrequency(4, 44100)}, 44100, 2, 200, 0.5));
    ASSERT_TRUE(w_.isAnimating());
    ASSERT_TRUE(stopped.wait(5000));
    EXPECT_FALSE(w_.isAnimating());
    expectEveryBarAtRest(w_);
}

TEST_F(Display, ABlockPlaysOutOverItsOwnDuration) {
    // A tone, then silence, in one block: the tone shows first and the
    // silence only after the tone's time has passed.
    SampleArray block = tone({w_.barFrequency(9, 48000)}, 48000, 1, 300, 0.5);
    std::fill(block.samples.begin() + 48000 * 150 / 1000, block.samples.end(), 0.0f);
    w_.showArray(block);
    animate(w_, 99);
    EXPECT_GT(w_.barLevel(9), 0.7);
    animate(w_, 600);
    EXPECT_EQ(w_.barLevel(9), 0.0);
}

// Blocks arrive as a recording delivers them, one every 200 ms while the
// display plays the last one out: each block's tone shows while it plays,
// whichever channel it is in, and after the silence everything comes to rest.
TEST_F(Display, TheBarsFollowTheSoundBlockByBlock) {
    int64_t at = 0;
    for (const Step& step : kSteps) {
        w_.showArray(stereoStep(w_, step, at));
        at += 44100 / 5;
        animate(w_, 165); // five frames into the block
        if (step.bar >= 0) {
            EXPECT_EQ(loudestBar(w_), step.bar) << "at " << at / 44.1 << " ms";
            EXPECT_GT(w_.barLevel(step.bar), 0.8) << "at " << at / 44.1 << " ms";
        }
        w_.advanceAnimation(35);
    }
    animate(w_, 1200);
    expectEveryBarAtRest(w_);
    EXPECT_FALSE(w_.isAnimating());
}

// Sound that arrives faster than it plays (a GUI thread held up, then many
// blocks at once) is shown from its newest part: the display never falls
// seconds behind the sound.
TEST_F(Display, ALongArrayShowsItsNewestSound) {
    const int old = 3, newest = 12;
    SampleArray block = tone({w_.barFrequency(old, 44100)}, 44100, 2, 2000, 0.8);
    const SampleArray last = tone({w_.barFrequency(newest, 44100)}, 44100, 2, 300, 0.8);
    std::copy(last.samples.begin(), last.samples.end(), block.samples.end() - last.samples.size());
    w_.showArray(block);
    animate(w_, 264);
    EXPECT_GT(w_.barLevel(newest), 0.8);
    EXPECT_LT(w_.barLevel(old), 0.5);
}

QColor pixelAt(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

// x in the middle of bar `bar` of 17 on the 115-pixel display.
int barMiddle(int bar) {
    return static_cast<int>((bar + 0.5) * 116 / 17);
}

// Lit segments of bar `bar` in a picture of the 115 x 81 display of 27
// segments, its tick included: lit colours have a full component, unlit ones
// not.
int litSegments(const QImage& image, int bar) {
    int lit = 0;
    for (int segment = 0; segment < 27; ++segment) {
        const QColor c = pixelAt(image, barMiddle(bar), 80 - 3 * segment);
        lit += std::max({c.red(), c.green(), c.blue()}) == 255 ? 1 : 0;
    }
    return lit;
}

// What a bar's level and tick light: the level's share of the segments,
// rounded, and the tick's segment when it lies above them.
int expectedLitSegments(const SpectrumDisplay& w, int bar) {
    const int spots = w.spotCount();
    const int level = static_cast<int>(std::lround(w.barLevel(bar) * spots));
    const int tick = static_cast<int>(std::ceil(w.tickLevel(bar) * spots)) - 1;
    return level + (tick >= level ? 1 : 0);
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A frame repaints only the bars whose picture changed: what reaches the
// screen must still be, frame after frame, what the bars hold (the same as a
// full repaint, and the segments their levels light); and once everything is
// at rest, a frame paints nothing.
TEST_F(Display, TheScreenShowsWhatTheBarsHoldFrameAfterFrame) {
    QCoreApplication::processEvents(); // the window is exposed and painted
    ASSERT_FALSE(w_.isAnimating());
    auto* screen = dynamic_cast<QImage*>(w_.backingStore()->paintDevice());
    if (!screen)
        GTEST_SKIP() << "the platform's window surface is not an image";
    auto onScreen = [&] { return screen->convertToFormat(QImage::Format_RGB32); };
    auto expected = [&] { return w_.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    PaintCounter counter;
    w_.installEventFilter(&counter);
    int64_t at = 0;
    int frames = 0, mismatches = 0;
    for (const Step& step : kSteps) {
        w_.showArray(stereoStep(w_, step, at));
        at += 44100 / 5;
        for (int ms = 0; ms < 200; ms += SpectrumDisplay::kFrameMs) {
            w_.advanceAnimation(SpectrumDisplay::kFrameMs);
            QCoreApplication::sendPostedEvents(); // the repaints asked for
            ++frames;
            const QImage shown = onScreen();
            bool same = shown == expected();
            for (int bar = 0; bar < w_.lineCount(); ++bar)
                same = same && litSegments(shown, bar) == expectedLitSegments(w_, bar);
            mismatches += same ? 0 : 1;
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << frames << " frames";
    EXPECT_GT(counter.paints, 0);
    animate(w_, 1200);
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(w_.isAnimating());
    EXPECT_EQ(onScreen(), expected());
    counter.paints = 0;
    animate(w_, 99);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(counter.paints, 0);
}

TEST_F(Display, HiddenItNeitherAnimatesNorKeepsSound) {
    w_.showArray(tone({1000}, 44100, 2, 200, 0.5));
    EXPECT_TRUE(w_.isAnimating());
    w_.setShown(false);
    EXPECT_FALSE(w_.isShown());
    EXPECT_FALSE(w_.isAnimating());
    w_.showArray(tone({1000}, 44100, 2, 200, 0.5));
    EXPECT_FALSE(w_.isAnimating());
    w_.setShown(true);
    EXPECT_TRUE(w_.isShown());
    for (int i = 0; i < w_.lineCount(); ++i)
        EXPECT_EQ(w_.barLevel(i), 0.0);
}

TEST_F(Display, OddArraysAreIgnored) {
    SampleArray empty;
    w_.showArray(empty);
    SampleArray noChannels = tone({1000}, 44100, 1, 50, 0.5);
    noChannels.channels = 0;
    w_.showArray(noChannels);
    SampleArray noRate = tone({1000}, 44100, 1, 50, 0.5);
    noRate.sampleRate = 0;
    w_.showArray(noRate);
    EXPECT_FALSE(w_.isAnimating());
}

TEST_F(Display, LineCountSetsTheBars) {
    w_.setLineCount(8);
    EXPECT_EQ(w_.lineCount(), 8);
    w_.showArray(tone({w_.barFrequency(5, 44100)}, 44100, 2, 200, 0.5));
    animate(w_, 66);
    EXPECT_EQ(loudestBar(w_), 5);
}

TEST_F(Display, DrawsLitSegmentsInTheirZones) {
    const int bar = 8;
    steadyTones(w_, {w_.barFrequency(bar, 44100)}, 1.0);
    animate(w_, 66);
    const QImage image = w_.grab().toImage();
    const int x = barMiddle(bar);
    EXPECT_EQ(pixelAt(image, x, 80), QColor(0, 255, 0)); // bottom segment, lit low
    EXPECT_EQ(pixelAt(image, x, 79), QColor(0, 255, 0));
    EXPECT_EQ(pixelAt(image, x, 78), QColor(0, 0, 0));     // the gap between segments
    EXPECT_EQ(pixelAt(image, x, 25), QColor(255, 255, 0)); // a full-scale tone reaches red
    EXPECT_EQ(pixelAt(image, x, 1), QColor(255, 0, 0));
    // A bar far away is at rest: its segments show dimmed.
    const int quiet = barMiddle(0);
    EXPECT_EQ(pixelAt(image, quiet, 80), QColor(0, 85, 0));
    EXPECT_EQ(pixelAt(image, quiet, 1), QColor(85, 0, 0));
}

TEST_F(Display, ScreenshotOfATone) {
    // Something like music: a few tones falling off towards the top.
    steadyTones(w_, {90, 180, 440, 1200, 3000, 7000}, 0.12);
    animate(w_, 99);
    const QImage image = w_.grab().toImage();
    const QString path = QDir::current().filePath(QStringLiteral("visualization_tone.png"));
    ASSERT_TRUE(image.save(path));
    EXPECT_EQ(pixelAt(image, barMiddle(loudestBar(w_)), 80), QColor(0, 255, 0));
}

} // namespace
} // namespace varnelo
