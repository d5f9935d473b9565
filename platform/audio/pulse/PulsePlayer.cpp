/*
 * Plays interleaved float samples on the sound server's default output through a threaded main
 * loop. The GUI thread queues arrays; the server thread's write callback copies them into the
 * stream as room opens and reports finished arrays, requests for more data, the end and failures.
 * Those reports go through mutex-guarded fields and a queued deliver call. An empty array marks
 * the end: it starts a drain whose completion emits playEnded. stopPlay bumps a generation counter
 * so that a drain it overtook reports nothing. A 100 ms timer emits progress while playing.
 */
#include "platform/audio/pulse/PulsePlayer.h"

#include "platform/core/AppError.h"
#include "platform/core/ErrorReport.h"

#include <QMetaObject>

namespace varnelo {

PulsePlayer::PulsePlayer(QObject* parent) : IPlayer(parent), server_(PulseServer::connect()) {
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!playing_)
            return;
        // The server's clock runs on through an underrun; what was heard is
        // never more than what was handed over.
        int64_t written = 0;
        {
            std::lock_guard guard(mutex_);
            written = writtenFrames_;
        }
        // Progress is clamped to what was written. For example, startFrames_ 1000, playedFrames
        // 5410 and written 4000 give 4410, clamped to 4000.
        const int64_t heard = std::clamp<int64_t>(playedFrames() - startFrames_, 0, written);
        catchErrors([&] { emit progressed(heard, 0, 0); });
    });
}

PulsePlayer::~PulsePlayer() {
    closeStream();
}

void PulsePlayer::setPlayFormat(int sampleRate, int channels) {
    if (sampleRate != rate_ || channels != channels_)
        closeStream();
    rate_ = sampleRate > 0 ? sampleRate : 44100;
    channels_ = std::clamp(channels, 1, 8);
}

void PulsePlayer::openStream() {
    // A server that went away, or was not running yet, is connected to anew.
    if (!server_ || !server_->alive())
        server_ = PulseServer::connect();
    if (!server_)
        throw AppError(QStringLiteral("Cannot play: no sound server is running (start PulseAudio "
                                      "or PipeWire)."));
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(rate_), uint8_t(channels_)};
    PulseLock lock(server_->loop());
    // The member holds it from the start: the write callback may already run
    // during the wait below.
    stream_ = PulseStream(server_, pa_stream_new(server_->context(), "Playback", &spec, nullptr));
    pa_stream* stream = stream_.get();
    if (!stream)
        throw AppError(QStringLiteral("Cannot play %1 Hz with %2 channel(s): %3")
                           .arg(rate_)
                           .arg(channels_)
                           .arg(server_->lastError()));
    pa_stream_set_write_callback(stream, &PulsePlayer::streamWrite, this);
    pa_stream_set_state_callback(stream, &PulsePlayer::streamState, this);
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    // The server buffers about 150 ms. At 44100 Hz stereo float that is 6615 frames, or 52920
    // bytes; the other fields, set to -1, are left to the server.
    attr.tlength = uint32_t(pa_usec_to_bytes(150000, &spec));
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    const auto flags =
        pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                          PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    bool ok = pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) >= 0;
    // When connecting fails there is nothing to wait for. Otherwise the wait returns once the
    // state leaves CREATING; a false answer is reported as the server not answering.
    const bool answered = !ok || server_->waitFor([stream] {
        return pa_stream_get_state(stream) != PA_STREAM_CREATING;
    });
    if (!ok || pa_stream_get_state(stream) != PA_STREAM_READY) {
        // The server's error text is read before the stream is released.
        const QString reason = server_->lastError();
        stream_.reset();
        if (!answered)
            throw AppError(PulseServer::noAnswerText());
        throw AppError(
            QStringLiteral("Cannot play: the sound server refused the output (%1).").arg(reason));
    }
}

void PulsePlayer::closeStream() {
    playing_ = false;
    timer_.stop();
    stream_.reset();
}

int64_t PulsePlayer::playedFrames() {
    if (!stream_)
        return 0;
    PulseLock lock(server_->loop());
    pa_usec_t usec = 0;
    if (pa_stream_get_time(stream_.get(), &usec) < 0)
        return 0;
    // Converts stream time in microseconds to frames; for example, 1.5 s at 44100 Hz gives 66150.
    return int64_t(usec) * rate_ / 1000000;
}

void PulsePlayer::startPlay() {
    if (playing_)
        return;
    if (!stream_)
        openStream();
    // Taken as the baseline, so progress counts from this start.
    startFrames_ = playedFrames();
    {
        std::lock_guard guard(mutex_);
        ended_ = false;
        writtenFrames_ = 0;
    }
    PulseLock lock(server_->loop());
    const PulseOperation uncork(pa_stream_cork(stream_.get(), 0, nullptr, nullptr));
    // The space already free is filled at once instead of waiting for a write callback.
    const size_t writable = pa_stream_writable_size(stream_.get());
    // size_t(-1) is the error result of pa_stream_writable_size.
    if (writable > 0 && writable != size_t(-1))
        writeQueued(writable);
    playing_ = true;
    timer_.start();
}

void PulsePlayer::stopPlay() {
    playing_ = false;
    timer_.stop();
    {
        std::lock_guard guard(mutex_);
        queue_.clear();
        frontOffset_ = 0;
        finishedArrays_ = 0;
        wantData_ = false;
        draining_ = false;
        // A drain still pending sees a different generation and reports nothing.
        ++generation_;
    }
    if (!stream_)
        return;
    PulseLock lock(server_->loop());
    // Drop what the server holds too, so a seek is heard at once.
    const PulseOperation cork(pa_stream_cork(stream_.get(), 1, nullptr, nullptr));
    const PulseOperation flush(pa_stream_flush(stream_.get(), nullptr, nullptr));
}

void PulsePlayer::playArray(const SampleArray& array) {
    {
        std::lock_guard guard(mutex_);
        // Queued even without a stream; the array is written once startPlay opens one.
        queue_.push_back(array);
    }
    if (!stream_)
        return;
    PulseLock lock(server_->loop());
    const size_t writable = pa_stream_writable_size(stream_.get());
    if (writable > 0 && writable != size_t(-1))
        writeQueued(writable);
}

void PulsePlayer::streamWrite(pa_stream*, size_t bytes, void* self) {
    static_cast<PulsePlayer*>(self)->writeQueued(bytes);
}

void PulsePlayer::writeQueued(size_t bytes) {
    bool report = false;
    {
        std::lock_guard guard(mutex_);
        const size_t frameBytes = sizeof(float) * size_t(channels_);
        // Stops when less than one frame of room is left, the queue is empty, or a drain has
        // begun.
        while (bytes >= frameBytes && !queue_.empty() && !draining_) {
            SampleArray& front = queue_.front();
            if (front.samples.empty()) {
                // The end: play out what is queued, then report.
                queue_.pop_front();
                draining_ = true;
                drainGeneration_ = generation_;
                const PulseOperation drain(
                    pa_stream_drain(stream_.get(), &PulsePlayer::drained, this));
                break;
            }
            const size_t left = (front.samples.size() - frontOffset_) * sizeof(float);
            // Rounds the room down to whole frames. For example, with two channels (8-byte frames)
            // 1003 bytes give 1000, and 400 bytes left in the array give n = 400.
            const size_t n = std::min(left, bytes / frameBytes * frameBytes);
            pa_stream_write(stream_.get(), front.samples.data() + frontOffset_, n, nullptr, 0,
                            PA_SEEK_RELATIVE);
            frontOffset_ += n / sizeof(float);
            writtenFrames_ += int64_t(n / frameBytes);
            bytes -= n;
            if (frontOffset_ >= front.samples.size()) {
                queue_.pop_front();
                frontOffset_ = 0;
                ++finishedArrays_;
                report = true;
            }
        }
        // Set once until takeDelivered clears it, so an empty queue is reported only one time.
        if (queue_.empty() && !draining_ && !wantData_) {
            wantData_ = true;
            report = true;
        }
    }
    if (report)
        QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
}

void PulsePlayer::drained(pa_stream*, int, void* self) {
    auto* player = static_cast<PulsePlayer*>(self);
    {
        std::lock_guard guard(player->mutex_);
        // A drain that a stopPlay overtook reports nothing.
        if (!player->draining_ || player->drainGeneration_ != player->generation_)
            return;
        player->draining_ = false;
        player->ended_ = true;
    }
    QMetaObject::invokeMethod(player, "deliver", Qt::QueuedConnection);
}

void PulsePlayer::streamState(pa_stream* s, void* self) {
    auto* player = static_cast<PulsePlayer*>(self);
    const pa_stream_state_t state = pa_stream_get_state(s);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        {
            std::lock_guard guard(player->mutex_);
            player->failure_ = QStringLiteral("Playback stopped: the sound server went away.");
        }
        QMetaObject::invokeMethod(player, "deliver", Qt::QueuedConnection);
    }
    // Wakes the wait in openStream for each state change.
    pa_threaded_mainloop_signal(player->server_->loop(), 0);
}

// Queued from the server's thread: each signal is guarded, so a receiver's
// error goes to the error policy and what follows the signal still runs.
void PulsePlayer::deliver() {
    catchErrors([this] { takeDelivered(); });
}

void PulsePlayer::takeDelivered() {
    int finished = 0;
    bool wantData = false, ended = false;
    QString failure;
    {
        std::lock_guard guard(mutex_);
        std::swap(finished, finishedArrays_);
        // An array queued since the report cancels the request.
        wantData = wantData_ && queue_.empty();
        wantData_ = false;
        std::swap(ended, ended_);
        failure.swap(failure_);
    }
    if (!failure.isEmpty()) {
        // The stream is closed before failed is emitted, so a receiver may start playback anew.
        closeStream();
        catchErrors([&] { emit failed(failure); });
        return;
    }
    // playing_ is checked on each pass because a receiver may call stopPlay from inside
    // blockPlayed.
    for (int i = 0; i < finished && playing_; ++i)
        catchErrors([this] { emit blockPlayed(); });
    // A round that finished arrays emits only blockPlayed, not blockWanted.
    if (wantData && playing_ && finished == 0)
        catchErrors([this] { emit blockWanted(); });
    // The end is reported only while playing; a stopPlay in between dropped it.
    if (ended && playing_) {
        playing_ = false;
        timer_.stop();
        catchErrors([this] { emit playEnded(); });
    }
}

} // namespace varnelo
