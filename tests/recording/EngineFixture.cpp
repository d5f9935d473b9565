/*
 * Test fakes and helpers for the audio engine. FakeDisplay binds its fake skin objects to element,
 * slider or label interfaces. FakeHost records join-list additions and tagged paths.
 * InfoBoxCapture swaps in a collecting info-box handler for its own lifetime, and
 * RouteErrorsToEngine sends error messages to a list and optionally to the engine. MakeToneOgg
 * writes a sine tone through an IAudioFile2 writer, and DecodeTone reads a file back to measure
 * its length, peak and frequency.
 */
#include "EngineFixture.h"

#include "platform/audio/api/IAudioFile2.h"
#include "platform/core/AppError.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace varnelo::testing {

namespace {
// Each bound object gets its element interface plus either a slider or a label interface; the
// other interface is left at its BoundObject default.
BoundObject Bind(FakeSkinObject& object, bool slider) {
    BoundObject bound;
    bound.object = &object;
    bound.element = object.QueryElement();
    if (slider)
        bound.slider = object.QuerySlider();
    else
        bound.label = object.QueryLabel();
    return bound;
}
} // namespace

FakeDisplay::FakeDisplay() {
    objects.s_time = Bind(s_time, false);
    objects.play_bar = Bind(play_bar, true);
    objects.s_sizeson = Bind(s_sizeson, false);
    objects.s_filename = Bind(s_filename, false);
    objects.s_mono = Bind(s_mono, false);
}

// play_bar is not checked, so a moved play bar does not make the display count as non-empty.
bool FakeDisplay::AllTextsEmpty() const {
    return s_time.text.isEmpty() && s_sizeson.text.isEmpty() && s_filename.text.isEmpty() &&
           s_mono.text.isEmpty();
}

// Joining is only legal while AddRecordingToList is set; outside that the call fails the current
// test and adds nothing.
void FakeHost::AddFilesToJoinList() {
    EXPECT_TRUE(state_.AddRecordingToList) << "AddFiles outside a recording's stop";
    if (state_.AddRecordingToList)
        listed << state_.CurrentFileName;
}

// The path is recorded before the optional hook runs, so the hook already finds it in tagged.
void FakeHost::WriteTagsToFile(const QString& path) {
    tagged << path;
    if (onWriteTags)
        onWriteTags(path);
}

InfoBoxCapture::InfoBoxCapture() {
    // The handler this replaces is kept so the destructor can put it back; captures should
    // therefore be destroyed in reverse order of creation.
    previous_ = SetInfoBoxHandler([this](QWidget*, const QString& text) { texts << text; });
}

InfoBoxCapture::~InfoBoxCapture() {
    SetInfoBoxHandler(previous_);
}

void RouteErrorsToEngine(ApplicationErrorRoute& route, AudioEngine& engine, QStringList& errors,
                         HandlerBox box) {
    // The engine and the error list are captured by reference and must outlive the route's
    // handler. Every message is collected, but only ClosedAtOnce passes it on to
    // engine.HandleError.
    route.Set([&engine, &errors, box](const QString& message) {
        errors << message;
        if (box == HandlerBox::ClosedAtOnce)
            engine.HandleError(message);
    });
}

} // namespace varnelo::testing

namespace varnelo::testing {

void MakeToneOgg(IAudioFile2& writer, const QString& path, double seconds, double frequency,
                 int sampleRate, int channels) {
    writer.SetOggParams(sampleRate, channels, 128, 128, 128, 400);
    writer.SetInputFormat(sampleRate, channels);
    writer.CreateNewFile(path, 0);
    // Frames are truncated: 1.0 s at 44100 Hz gives 44100 frames, written as ten 4096-frame blocks
    // and a last block of 3140.
    const int64_t frames = static_cast<int64_t>(seconds * sampleRate);
    const int64_t block = 4096;
    for (int64_t start = 0; start < frames; start += block) {
        SampleArray array;
        array.channels = channels;
        array.sampleRate = sampleRate;
        const int64_t count = std::min(block, frames - start);
        array.samples.resize(static_cast<size_t>(count * channels));
        for (int64_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(start + i) / sampleRate;
            // Amplitude 0.5 keeps the tone clear of clipping and well above the 0.01 threshold
            // DecodeTone uses.
            const float value =
                static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * frequency * t));
            for (int c = 0; c < channels; ++c)
                array.samples[static_cast<size_t>(i * channels + c)] = value;
        }
        writer.WriteArray(array);
    }
    writer.CloseFile();
}

DecodedTone DecodeTone(IAudioFile2& reader, const QString& path) {
    DecodedTone tone;
    // Reading continues in 8192-frame blocks until an empty array, and only the first channel of
    // each frame is examined.
    reader.OpenFile(path, 0, 1);
    tone.sampleRate = reader.SampleRate();
    const int channels = reader.Channels();
    int64_t crossings = 0;
    int64_t firstCrossing = -1, lastCrossing = -1;
    int sign = 0;
    std::vector<int64_t> spacing;
    for (;;) {
        const SampleArray array = reader.ReadArray(8192);
        if (array.empty())
            break;
        const int64_t frames = static_cast<int64_t>(array.samples.size()) / channels;
        for (int64_t i = 0; i < frames; ++i) {
            const float value = array.samples[static_cast<size_t>(i * channels)];
            tone.peak = std::max(tone.peak, static_cast<double>(std::fabs(value)));
            // Rising crossings only, with hysteresis against noise around zero.
            if (value > 0.01f) {
                // A crossing counts only after a negative stretch, so a signal that starts
                // positive (sign still 0) adds none.
                if (sign < 0) {
                    ++crossings;
                    if (firstCrossing < 0)
                        firstCrossing = tone.frames + i;
                    else
                        spacing.push_back(tone.frames + i - lastCrossing);
                    lastCrossing = tone.frames + i;
                }
                sign = 1;
            } else if (value < -0.01f) {
                sign = -1;
            }
        }
        tone.frames += frames;
    }
    reader.CloseFile();
    // The middle half of the crossing spacings: a gap in the sound (an output
    // underrun on a loaded machine) does not bend the figure.
    if (spacing.size() >= 4) {
        std::sort(spacing.begin(), spacing.end());
        // With 8 spacings, sorted indices 2 to 5 are averaged. Frequency is the rate over the mean
        // spacing, e.g. 44100 / 100.23 ≈ 440. With fewer than four spacings, frequency keeps its
        // default.
        const size_t from = spacing.size() / 4, to = spacing.size() * 3 / 4;
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += static_cast<double>(spacing[i]);
        tone.frequency = tone.sampleRate / (sum / static_cast<double>(to - from));
    }
    return tone;
}

} // namespace varnelo::testing
