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
    objects.timeText = Bind(timeText, false);
    objects.playBar = Bind(playBar, true);
    objects.fileSizeText = Bind(fileSizeText, false);
    objects.fileNameText = Bind(fileNameText, false);
    objects.formatText = Bind(formatText, false);
}

bool FakeDisplay::AllTextsEmpty() const {
    return timeText.text.isEmpty() && fileSizeText.text.isEmpty() && fileNameText.text.isEmpty() &&
           formatText.text.isEmpty();
}

std::optional<FileComments> FakeHost::StoredTagComments(QString& refusal) {
    if (onStoredTags)
        return onStoredTags(refusal);
    return storedTags;
}

void RouteErrorsToEngine(ApplicationErrorRoute& route, AudioEngine& engine, QStringList& errors,
                         HandlerBox box) {
    route.Set([&engine, &errors, box](const QString& message) {
        errors << message;
        if (box == HandlerBox::ClosedAtOnce)
            engine.HandleError(message);
    });
}

} // namespace varnelo::testing

namespace varnelo::testing {

void MakeToneOgg(IAudioWriter& writer, const QString& path, double seconds, double frequency,
                 int sampleRate, int channels) {
    writer.SetOggParams(sampleRate, channels, 128, 128, 128, 400);
    writer.SetInputFormat(sampleRate, channels);
    writer.CreateNewFile(path);
    const int64_t frames = static_cast<int64_t>(seconds * sampleRate);
    const int64_t block = 4096;
    for (int64_t start = 0; start < frames; start += block)
        writer.WriteArray(
            Sine(frequency, sampleRate, channels, std::min(block, frames - start), 0.5, start));
    writer.CloseFile();
}

DecodedTone DecodeTone(IAudioReader& reader, const QString& path) {
    DecodedTone tone;
    reader.OpenFile(path);
    tone.sampleRate = reader.SampleRate();
    std::vector<float> first;
    for (;;) {
        const SampleArray array = reader.ReadArray(8192);
        if (array.empty())
            break;
        const std::vector<float> mono = FirstChannel(array);
        first.insert(first.end(), mono.begin(), mono.end());
        tone.frames += array.Frames();
    }
    reader.CloseFile();
    for (float value : first)
        tone.peak = std::max(tone.peak, static_cast<double>(std::fabs(value)));
    tone.frequency = SpacingFrequency(first, tone.sampleRate);
    return tone;
}

} // namespace varnelo::testing
