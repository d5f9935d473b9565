#include "EngineFixture.h"

#include "Tones.h"

#include "platform/audio/api/IAudioFile2.h"
#include "platform/audio/api/IAudioPlayer2.h"
#include "platform/audio/api/IAudioRecord2.h"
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
    objects.s_time = Bind(s_time, false);
    objects.play_bar = Bind(play_bar, true);
    objects.s_sizeson = Bind(s_sizeson, false);
    objects.s_filename = Bind(s_filename, false);
    objects.s_mono = Bind(s_mono, false);
}

bool FakeDisplay::AllTextsEmpty() const {
    return s_time.text.isEmpty() && s_sizeson.text.isEmpty() && s_filename.text.isEmpty() &&
           s_mono.text.isEmpty();
}

void FakeHost::AddFilesToJoinList() {
    EXPECT_TRUE(state_.AddRecordingToList) << "AddFiles outside a recording's stop";
    if (state_.AddRecordingToList)
        listed << state_.CurrentFileName;
}

void FakeHost::WriteTagsToFile(const QString& path) {
    tagged << path;
    if (onWriteTags)
        onWriteTags(path);
}

void RunHandler(AudioEngine& engine, EngineState& state, QStringList& errors,
                const std::function<void()>& action, HandlerBox box) {
    try {
        action();
    } catch (const AppError& error) {
        errors << error.message();
        if (box == HandlerBox::StaysOpen)
            return;
        if (state.RecordingActive)
            engine.StopRecording();
        if (state.PlaybackActive)
            engine.StopPlayback();
    }
}

void RouteComponentEventsThroughErrorHandler(AudioEngine& engine, EngineState& state,
                                             IAudioRecord2& recorder, IAudioPlayer2& player,
                                             QStringList& errors, HandlerBox box) {
    QObject::disconnect(&recorder, nullptr, &engine, nullptr);
    QObject::disconnect(&player, nullptr, &engine, nullptr);
    auto* e = &engine;
    auto* s = &state;
    auto* errs = &errors;
    const auto wrap = [e, s, errs, box](auto call) {
        return [e, s, errs, box, call](auto... args) {
            RunHandler(
                *e, *s, *errs, [&] { call(args...); }, box);
        };
    };
    QObject::connect(&recorder, &IAudioRecord2::OnEndArrayRecord, e,
                     wrap([e](int n) { e->AudioRecord1EndArrayRecord(n); }));
    QObject::connect(&recorder, &IAudioRecord2::OnTimer, e,
                     wrap([e](qint64 c, int l, int r) { e->AudioRecord1Timer(c, l, r); }));
    QObject::connect(&recorder, &IAudioRecord2::OnError, e,
                     wrap([e](const QString& m) { e->AudioRecord1Error(m); }));
    QObject::connect(&player, &IAudioPlayer2::OnRequestOnLoadArray, e,
                     wrap([e] { e->AudioPlayer21RequestOnLoadArray(); }));
    QObject::connect(&player, &IAudioPlayer2::OnEndArrayPlay, e,
                     wrap([e] { e->AudioPlayer21EndArrayPlay(); }));
    QObject::connect(&player, &IAudioPlayer2::OnTimer, e,
                     wrap([e](qint64 c, int l, int r) { e->AudioPlayer21Timer(c, l, r); }));
    QObject::connect(&player, &IAudioPlayer2::OnEndPlay, e,
                     wrap([e] { e->AudioPlayer21EndPlay(); }));
    QObject::connect(&player, &IAudioPlayer2::OnError, e,
                     wrap([e](const QString& m) { e->AudioPlayer21Error(m); }));
}

} // namespace varnelo::testing

namespace varnelo::testing {

void MakeToneOgg(IAudioFile2& writer, const QString& path, double seconds, double frequency,
                 int sampleRate, int channels) {
    writer.SetOggParams(sampleRate, channels, 128, 128, 128, 400);
    writer.SetInputFormat(sampleRate, channels);
    writer.CreateNewFile(path, 0);
    const int64_t frames = static_cast<int64_t>(seconds * sampleRate);
    const int64_t block = 4096;
    for (int64_t start = 0; start < frames; start += block)
        writer.WriteArray(
            Sine(frequency, sampleRate, channels, std::min(block, frames - start), 0.5, start));
    writer.CloseFile();
}

DecodedTone DecodeTone(IAudioFile2& reader, const QString& path) {
    DecodedTone tone;
    reader.OpenFile(path, 0, 1);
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
