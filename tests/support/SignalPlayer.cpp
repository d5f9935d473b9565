/*
 * Plays a test signal into a named sink through PulseAudio's threaded main loop, which runs the
 * stream's callbacks on the loop's own thread. The constructor holds the loop lock and waits until
 * the context and then the stream are ready; the state callbacks wake those waits. After that, the
 * write callback fills whatever the server asks for. playedFrame takes the lock, asks for fresh
 * timing and turns the stream time into a frame. release tears everything down, and it also cleans
 * up a constructor that failed part way.
 */
#include "SignalPlayer.h"

#include "TestSignals.h"

#include <pulse/pulseaudio.h>
#include <stdexcept>
#include <vector>

namespace varnelo::testing {

namespace {
// Signals every waiter without waiting for it to accept, so that it checks its state again.
void wake(pa_threaded_mainloop* loop) {
    pa_threaded_mainloop_signal(loop, 0);
}
// Needs the loop lock to be held. Throws if the request was never created, and otherwise sleeps
// until the callback's wake ends the operation.
void wait(pa_threaded_mainloop* loop, pa_operation* op) {
    if (!op)
        throw std::runtime_error("the sound server refused a request");
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop);
    pa_operation_unref(op);
}
} // namespace

SignalPlayer::SignalPlayer(Signal signal, const QString& sink, Buffer buffer, int sampleRate)
    : signal_(signal), rate_(sampleRate) {
    loop_ = pa_threaded_mainloop_new();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Signal player");
    pa_context_set_state_callback(
        context_, [](pa_context*, void* loop) { wake(static_cast<pa_threaded_mainloop*>(loop)); },
        loop_);
    // The lock is taken before the loop starts so that no callback runs between the connect and
    // the first wait; pa_threaded_mainloop_wait also needs it to be held.
    pa_threaded_mainloop_lock(loop_);
    pa_threaded_mainloop_start(loop_);
    // With PA_CONTEXT_NOAUTOSPAWN, the connect fails rather than starting a server when none is
    // running.
    bool ok = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    while (ok && pa_context_get_state(context_) != PA_CONTEXT_READY) {
        // A failed or terminated context ends the wait with ok false instead of waiting forever.
        ok = PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
        if (ok)
            pa_threaded_mainloop_wait(loop_);
    }
    if (ok) {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(rate_), 2};
        stream_ = pa_stream_new(context_, "Test signal", &spec, nullptr);
        pa_stream_set_state_callback(
            stream_, [](pa_stream*, void* loop) { wake(static_cast<pa_threaded_mainloop*>(loop)); },
            loop_);
        pa_stream_set_write_callback(stream_, &SignalPlayer::write, this);
        pa_buffer_attr attr;
        // A value of -1 leaves each field to the server's default.
        attr.maxlength = attr.tlength = attr.prebuf = attr.minreq = attr.fragsize = uint32_t(-1);
        auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING);
        if (buffer == Buffer::Short) {
            // 20000 µs of 16-bit stereo at 44100 Hz is 882 frames, or 3528 bytes; with
            // PA_STREAM_ADJUST_LATENCY this becomes the overall latency.
            attr.tlength = uint32_t(pa_usec_to_bytes(20000, &spec));
            flags = pa_stream_flags_t(flags | PA_STREAM_ADJUST_LATENCY);
        }
        const QByteArray name = sink.toUtf8();
        ok = pa_stream_connect_playback(stream_, name.constData(), &attr, flags, nullptr,
                                        nullptr) >= 0;
        while (ok && pa_stream_get_state(stream_) == PA_STREAM_CREATING)
            pa_threaded_mainloop_wait(loop_);
        ok = ok && pa_stream_get_state(stream_) == PA_STREAM_READY;
    }
    pa_threaded_mainloop_unlock(loop_);
    if (!ok) {
        // Each handle is checked for null, so release frees only what was made.
        release();
        throw std::runtime_error("the test signal cannot be played");
    }
}

SignalPlayer::~SignalPlayer() {
    release();
}

void SignalPlayer::release() {
    // The loop is stopped first so that no callback, which uses this object, runs while the stream
    // and context are freed.
    if (loop_)
        pa_threaded_mainloop_stop(loop_);
    if (stream_) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (loop_) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

void SignalPlayer::write(pa_stream* stream, size_t bytes, void* self) {
    auto* player = static_cast<SignalPlayer*>(self);
    // Stereo S16 is 4 bytes a frame. A request of 4410 bytes gives 1102 frames (2204 samples), and
    // any partial frame is dropped.
    std::vector<int16_t> frames(bytes / 4 * 2);
    for (size_t i = 0; i < frames.size() / 2; ++i) {
        const int64_t position = player->written_ + int64_t(i);
        if (player->signal_ == Signal::Counting) {
            encodeCount(position, frames.data() + 2 * i);
        } else {
            const auto v =
                static_cast<int16_t>(std::lround(sweepValue(position, player->rate_) * 32767));
            frames[2 * i] = frames[2 * i + 1] = v;
        }
    }
    // Writes two bytes per sample. written_ advances by the frames actually made, so the next call
    // carries on at the next position.
    pa_stream_write(stream, frames.data(), frames.size() * 2, nullptr, 0, PA_SEEK_RELATIVE);
    player->written_ += int64_t(frames.size() / 2);
}

int64_t SignalPlayer::playedFrame() {
    pa_threaded_mainloop_lock(loop_);
    wait(loop_,
         pa_stream_update_timing_info(
             stream_,
             [](pa_stream*, int, void* loop) { wake(static_cast<pa_threaded_mainloop*>(loop)); },
             loop_));
    pa_usec_t usec = 0;
    pa_stream_get_time(stream_, &usec);
    pa_threaded_mainloop_unlock(loop_);
    // For example, 1500000 µs at 44100 Hz gives frame 66150. If pa_stream_get_time fails, usec
    // stays 0.
    return int64_t(usec) * rate_ / 1000000;
}

} // namespace varnelo::testing
