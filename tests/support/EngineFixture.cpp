/*
 * Supports the engine tests with fake skin objects bound into the display, a host whose stored
 * tags a test can override, and a route that sends the application's errors to a real engine. It
 * also writes and reads back sine tones through the real OGG writer and reader. Tests build the
 * fakes first and then hand their bound objects and interfaces to the engine.
 */
#include "EngineFixture.h"

#include "Tones.h"

#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"
#include "platform/core/AppError.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace varnelo::testing {

namespace {
// Every object gets an element interface, and then either a slider interface or a label interface,
// never both.
BoundObject bind(FakeSkinObject& object, bool slider) {
    BoundObject bound;
    bound.object = &object;
    bound.element = object.queryElement();
    if (slider)
        bound.slider = object.querySlider();
    else
        bound.label = object.queryLabel();
    return bound;
}
} // namespace

FakeDisplay::FakeDisplay() {
    objects.timeText = bind(timeText, false);
    objects.playBar = bind(playBar, true);
    objects.fileSizeText = bind(fileSizeText, false);
    objects.fileNameText = bind(fileNameText, false);
    objects.formatText = bind(formatText, false);
}

// The play bar is left out, since it has a position and no text.
bool FakeDisplay::allTextsEmpty() const {
    return timeText.text.isEmpty() && fileSizeText.text.isEmpty() && fileNameText.text.isEmpty() &&
           formatText.text.isEmpty();
}

// A set `onStoredTags` replaces `storedTags` entirely, including any refusal it writes.
std::optional<FileComments> FakeHost::storedTagComments(QString& refusal) {
    if (onStoredTags)
        return onStoredTags(refusal);
    return storedTags;
}

void routeErrorsToEngine(ApplicationErrorRoute& route, AudioEngine& engine, QStringList& errors,
                         HandlerBox box) {
    // The engine and the list are captured by reference and must outlive the route's handler. Each
    // message is appended before the engine handles it, and with StaysOpen it is only appended.
    route.set([&engine, &errors, box](const QString& message) {
        errors << message;
        if (box == HandlerBox::ClosedAtOnce)
            engine.handleError(message);
    });
}

} // namespace varnelo::testing

namespace varnelo::testing {

void makeToneOgg(IAudioWriter& writer, const QString& path, double seconds, double frequency,
                 int sampleRate, int channels) {
    writer.setOggParams(sampleRate, channels, 128, 128, 128, 400);
    writer.setInputFormat(sampleRate, channels);
    writer.createNewFile(path);
    // The frame count is truncated and written in 4096-frame blocks, each given its starting
    // frame: 1 s at 44100 Hz gives ten full blocks and then one of 3140.
    const int64_t frames = static_cast<int64_t>(seconds * sampleRate);
    const int64_t block = 4096;
    for (int64_t start = 0; start < frames; start += block)
        writer.writeArray(
            sineWave(frequency, sampleRate, channels, std::min(block, frames - start), 0.5, start));
    writer.closeFile();
}

DecodedTone decodeTone(IAudioReader& reader, const QString& path) {
    DecodedTone tone;
    reader.openFile(path);
    tone.sampleRate = reader.sampleRate();
    std::vector<float> first;
    // Reading stops at the first empty array. Only the first channel is kept, but `frames` counts
    // every frame read.
    for (;;) {
        const SampleArray array = reader.readArray(8192);
        if (array.empty())
            break;
        const std::vector<float> mono = firstChannel(array);
        first.insert(first.end(), mono.begin(), mono.end());
        tone.frames += array.frames();
    }
    reader.closeFile();
    // The peak is the largest absolute sample of the first channel.
    for (float value : first)
        tone.peak = std::max(tone.peak, static_cast<double>(std::fabs(value)));
    tone.frequency = spacingFrequency(first, tone.sampleRate);
    return tone;
}

} // namespace varnelo::testing
