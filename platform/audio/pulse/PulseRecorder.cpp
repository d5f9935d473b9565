#include "platform/audio/pulse/PulseRecorder.h"

#include "platform/core/AppError.h"
#include "platform/core/ErrorReport.h"

#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <pulse/rtclock.h>

namespace varnelo {

namespace {
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

PulseRecorder::PulseRecorder(std::shared_ptr<PulseLines> lines, QObject* parent,
                             SoundGap::Clock clock)
    : IRecorder(parent), lines_(std::move(lines)),
      gap_(clock ? std::move(clock) : SoundGap::Clock(&steadyNs)) {
    lines_->attach(this);
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] { catchErrors([this] { tick(); }); });
    arm_.setSingleShot(true);
    connect(&arm_, &QTimer::timeout, this, [this] { catchErrors([this] { arm(); }); });
    if (lines_->server())
        choiceChanged();
}

PulseRecorder::~PulseRecorder() {
    lines_->attach(nullptr);
    closeStream();
}

// Lines are selected one after another while they are listed: the stream
// follows the choice once the GUI thread is idle again.
void PulseRecorder::choiceChanged() {
    if (lines_->server())
        arm_.start(0);
}

void PulseRecorder::serverReplacing() {
    // Only while no capture runs, or while a lost one connects again: the
    // take goes on.
    if (stream_)
        dropStream();
}

void PulseRecorder::arm() {
    if (capturing_ || streamFits())
        return;
    if (!lines_->ensureServer())
        return;
    try {
        connectStream();
    } catch (const AppError&) {
        // A refusal is told when a recording starts, which tries once more.
    }
}

void PulseRecorder::tick() {
    deliver();
    if (capturing_ && silent_) {
        // Connected again, the silence waits a little for the first sound.
        catchErrors([this] { handOnSilence(gap_.takeDueNow(bool(stream_))); });
        // A server or line that went away is looked for twice a second.
        if (capturing_ && !stream_ && ++retryTicks_ % 5 == 0)
            reconnect();
    }
    if (capturing_)
        emit progressed(sinceStart_, 0, 0);
}

void PulseRecorder::setRecordFormat(int sampleRate, int channels) {
    // A new format starts a new recording: nothing of the last one carries
    // over. The stream itself stays when it already fits.
    if (capturing_ && stream_) {
        PulseLock lock(server().loop());
        cork(true);
    }
    capturing_ = false;
    timer_.stop();
    rate_ = sampleRate > 0 ? sampleRate : 44100;
    channels_ = std::clamp(channels, 1, 2);
    blocks_.reset(rate_, channels_);
    gap_.setRate(rate_);
    gap_.clear();
    silent_ = false;
    lossTold_ = false;
    started_ = false;
    sinceStart_ = 0;
    {
        std::lock_guard guard(mutex_);
        captured_.clear();
    }
    // A stream that does not fit is never uncorked; a refusal is told by
    // startRecord, which tries once more.
    if (!streamFits()) {
        try {
            connectStream();
        } catch (const AppError&) {
            closeStream();
        }
    }
}

bool PulseRecorder::streamFits() const {
    if (!stream_ || streamSource_ != lines_->currentSource() || streamRate_ != rate_ ||
        streamChannels_ != channels_)
        return false;
    PulseLock lock(server().loop());
    return pa_stream_get_state(stream_.get()) == PA_STREAM_READY;
}

void PulseRecorder::connectStream() {
    if (!lines_->ensureServer())
        throw AppError(QStringLiteral("No sound server is running: start PulseAudio or PipeWire "
                                      "to record."));
    PulseServer& srv = server();
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(rate_), uint8_t(channels_)};
    const QByteArray source = lines_->currentSource();
    PulseLock lock(srv.loop());
    PulseStream owned(lines_->server(), pa_stream_new(srv.context(), "Recording", &spec, nullptr));
    pa_stream* stream = owned.get();
    if (!stream)
        throw AppError(QStringLiteral("The sound server refused %1 Hz with %2 channel(s): %3")
                           .arg(rate_)
                           .arg(channels_)
                           .arg(srv.lastError()));
    pa_stream_set_state_callback(stream, &PulseRecorder::streamState, this);
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.fragsize = uint32_t(pa_usec_to_bytes(20000, &spec));
    // A chosen line is recorded or nothing: when its source goes away the
    // recording ends with an error instead of moving to another source.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED |
                                         PA_STREAM_INTERPOLATE_TIMING |
                                         (source.isEmpty() ? 0 : PA_STREAM_DONT_MOVE));
    bool ready = pa_stream_connect_record(stream, source.isEmpty() ? nullptr : source.constData(),
                                          &attr, flags) >= 0;
    const bool answered = !ready || srv.waitFor([stream] {
        return pa_stream_get_state(stream) != PA_STREAM_CREATING;
    });
    ready = ready && pa_stream_get_state(stream) == PA_STREAM_READY;
    if (!ready) {
        const QString reason =
            answered ? QStringLiteral("Recording could not start: %1").arg(srv.lastError())
                     : PulseServer::noAnswerText();
        owned.reset();
        {
            std::lock_guard guard(mutex_);
            failed_ = false; // told by the refusal, not as a lost stream
        }
        throw AppError(reason);
    }
    if (stream_)
        dropStream();
    stream_ = std::move(owned);
    streamSource_ = source;
    streamRate_ = rate_;
    streamChannels_ = channels_;
    readBytes_ = 0;
    pa_stream_set_read_callback(stream, &PulseRecorder::streamRead, this);
}

void PulseRecorder::startRecord() {
    if (capturing_)
        return;
    if (silent_) {
        // A take resumed after its sound went away waits for it, silent from
        // the resume on (the pause is not the take's time).
        capturing_ = true;
        sinceStart_ = 0;
        gap_.begin(gap_.now());
        retryTicks_ = 0;
        timer_.start();
        if (!lossTold_) {
            lossTold_ = true;
            emit soundLost(loss_);
        }
        if (capturing_)
            reconnect();
        return;
    }
    if (!stream_)
        connectStream();
    sinceStart_ = 0;
    {
        std::lock_guard guard(mutex_);
        arrivedNs_ = gap_.now(); // a loss before the first data is silent from here
    }
    {
        PulseLock lock(server().loop());
        if (pa_stream_get_state(stream_.get()) != PA_STREAM_READY)
            throw AppError(QStringLiteral("Recording cannot go on: the sound server or the "
                                          "recording source went away."));
        cork(false);
    }
    capturing_ = true;
    started_ = true;
    timer_.start();
}

void PulseRecorder::startRecordAfterSleep() {
    if (capturing_)
        return;
    // The stopped stream held nothing more: a new one loses nothing.
    if (stream_ && !silent_) {
        lostSource_ = streamSource_;
        dropStream();
    }
    try {
        startRecord();
    } catch (const AppError&) {
        // Not back yet: waited for, silent from now on, as after a loss.
        if (stream_)
            dropStream();
        loss_ = whatIsAway();
        silent_ = true;
        startRecord();
    }
}

void PulseRecorder::stopRecord() {
    if (!capturing_)
        return;
    if (silent_)
        handOnSilence(gap_.takeDue(gap_.now()));
    capturing_ = false;
    timer_.stop();
    if (stream_ && lines_->server()) {
        try {
            awaitCaptured();
            // Corked, the source sends nothing new; the cork's answer comes
            // after the last data sent before it.
            PulseLock lock(server().loop());
            cork(true);
        } catch (const AppError&) {
            handOnCaptured(); // a server that does not answer loses nothing already here
            throw;
        }
    }
    handOnCaptured();
}

void PulseRecorder::flushRecord() {
    if (capturing_ && silent_)
        handOnSilence(gap_.takeDue(gap_.now()));
    if (capturing_ && stream_ && lines_->server())
        awaitCaptured();
    handOnCaptured();
}

void PulseRecorder::answered(pa_stream*, int, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

void PulseRecorder::cork(bool corked) {
    if (pa_stream_get_state(stream_.get()) != PA_STREAM_READY)
        return; // a failed stream is reported through its state
    server().wait(
        pa_stream_cork(stream_.get(), corked ? 1 : 0, &PulseRecorder::answered, server().loop()));
}

void PulseRecorder::awaitCaptured() {
    PulseServer& srv = server();
    PulseLock lock(srv.loop());
    pa_stream* stream = stream_.get();
    if (pa_stream_get_state(stream) != PA_STREAM_READY)
        return;
    srv.wait(pa_stream_update_timing_info(stream, &PulseRecorder::answered, srv.loop()));
    // The stream's time is the position of the sample the source takes in
    // right now (for a monitor: the one being played).
    pa_usec_t now = 0;
    if (pa_stream_get_time(stream, &now) < 0)
        return;
    const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
    const uint64_t target = pa_usec_to_bytes(now, spec);
    // A source that stalls must not hang the program: half a second at most.
    struct Deadline {
        pa_threaded_mainloop* loop;
        bool expired = false;
    } deadline{srv.loop()};
    pa_time_event* timeout = pa_context_rttime_new(
        srv.context(), pa_rtclock_now() + 500 * PA_USEC_PER_MSEC,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
            auto* d = static_cast<Deadline*>(data);
            d->expired = true;
            pa_threaded_mainloop_signal(d->loop, 0);
        },
        &deadline);
    while (readBytes_ < target && !deadline.expired &&
           pa_stream_get_state(stream) == PA_STREAM_READY)
        pa_threaded_mainloop_wait(srv.loop());
    if (timeout)
        pa_threaded_mainloop_get_api(srv.loop())->time_free(timeout);
}

void PulseRecorder::handOnCaptured() {
    std::vector<float> captured;
    {
        std::lock_guard guard(mutex_);
        captured.swap(captured_);
    }
    sinceStart_ += int64_t(captured.size()) / channels_;
    blocks_.append(captured.data(), captured.size());
    handOnAll();
}

void PulseRecorder::closeStream() {
    capturing_ = false;
    timer_.stop();
    if (stream_)
        dropStream();
}

void PulseRecorder::dropStream() {
    stream_.reset();
    streamSource_.clear();
    // The stream's callbacks are gone: what it left behind (data, a failure)
    // must not reach a later stream through a deliver already queued.
    std::lock_guard guard(mutex_);
    captured_.clear();
    failed_ = false;
}

SampleArray PulseRecorder::getRecordArray() {
    return blocks_.take();
}

void PulseRecorder::streamRead(pa_stream* s, size_t, void* self) {
    auto* rec = static_cast<PulseRecorder*>(self);
    while (pa_stream_readable_size(s) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0)
            break;
        rec->readBytes_ += bytes;
        {
            std::lock_guard guard(rec->mutex_);
            rec->arrivedNs_ = rec->gap_.now();
            const size_t count = bytes / sizeof(float);
            const size_t at = rec->captured_.size();
            rec->captured_.resize(at + count, 0.0f); // a hole is silence
            if (data)
                std::memcpy(rec->captured_.data() + at, data, count * sizeof(float));
        }
        pa_stream_drop(s);
    }
    if (!rec->posted_.exchange(true))
        QMetaObject::invokeMethod(rec, "deliver", Qt::QueuedConnection);
    pa_threaded_mainloop_signal(rec->server().loop(), 0); // for awaitCaptured
}

void PulseRecorder::streamState(pa_stream* s, void* self) {
    auto* rec = static_cast<PulseRecorder*>(self);
    const pa_stream_state_t state = pa_stream_get_state(s);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        {
            std::lock_guard guard(rec->mutex_);
            rec->failed_ = true;
        }
        QMetaObject::invokeMethod(rec, "deliver", Qt::QueuedConnection);
    }
    pa_threaded_mainloop_signal(rec->server().loop(), 0);
}

void PulseRecorder::deliver() {
    catchErrors([this] { takeDelivered(); });
}

void PulseRecorder::takeDelivered() {
    posted_ = false;
    std::vector<float> captured;
    bool failed = false;
    int64_t arrived = 0;
    {
        std::lock_guard guard(mutex_);
        captured.swap(captured_);
        std::swap(failed, failed_);
        arrived = arrivedNs_;
    }
    if (silent_ && stream_ && capturing_ && !captured.empty())
        rejoin(int64_t(captured.size()) / channels_, arrived);
    sinceStart_ += int64_t(captured.size()) / channels_;
    blocks_.append(captured.data(), captured.size());
    // Blocks wait while paused or stopped; a resume hands them on in order.
    catchErrors([this] { offerBlocks(false); });
    if (failed)
        streamFailed();
}

void PulseRecorder::streamFailed() {
    if (!capturing_ && !(stream_ && started_)) {
        closeStream(); // only waiting for the next recording: it connects anew
        return;
    }
    loseSound();
}

void PulseRecorder::loseSound() {
    lostSource_ = streamSource_;
    loss_ = whatIsAway();
    int64_t arrived = 0;
    {
        std::lock_guard guard(mutex_);
        arrived = arrivedNs_;
    }
    dropStream();
    silent_ = true;
    retryTicks_ = 0;
    if (!capturing_)
        return; // paused: the resume tells it
    // The silence begins after the last sample that arrived: it was
    // captured a moment before, and what the server held then is lost.
    // Lost again before the sound came back, the same gap goes on.
    if (!gap_.lose(arrived))
        return;
    catchErrors([this] { handOnAll(); });
    lossTold_ = true;
    catchErrors([this] { emit soundLost(loss_); });
}

// A server still alive has lost the line; else the server is away.
IRecorder::SoundLoss PulseRecorder::whatIsAway() const {
    return lines_->server() && lines_->server()->alive() ? SoundLoss::Line : SoundLoss::Server;
}

void PulseRecorder::handOnAll() {
    blocks_.endPartialBlock();
    offerBlocks(true);
}

void PulseRecorder::offerBlocks(bool evenIfPaused) {
    blocks_.offerBlocks([this] { emit blockRecorded(blocksDelivered_++); },
                        [this, evenIfPaused] { return evenIfPaused || capturing_; });
}

void PulseRecorder::handOnSilence(int64_t frames) {
    if (frames <= 0)
        return;
    sinceStart_ += frames;
    const std::vector<float> silence(size_t(frames * channels_), 0.0f);
    blocks_.append(silence.data(), silence.size());
    offerBlocks(false);
}

bool PulseRecorder::reconnect() {
    try {
        if (loss_ == SoundLoss::Server || !lines_->server() || !lines_->server()->alive()) {
            std::shared_ptr<PulseServer> restarted = PulseServer::connect();
            if (!restarted)
                return false;
            // A restarted server: its lines and volumes are new.
            lines_->replaceServer(std::move(restarted));
        }
        // The same line by its source's name; a restarted server without it
        // is recorded from its default source, as the restart left it. A
        // line that went away on a running server is waited for, and the
        // line's number keeps naming it meanwhile.
        const QString wanted = QString::fromUtf8(lostSource_);
        if (!wanted.isEmpty()) {
            const std::vector<PulseServer::Source> sources = server().sources();
            bool present = false;
            for (const PulseServer::Source& source : sources)
                present = present || source.name == wanted;
            const QString source = present                    ? wanted
                                   : loss_ == SoundLoss::Line ? QString()
                                                              : server().defaultSource();
            if (source.isEmpty())
                return false;
            lines_->refresh(sources);
            int line = 0;
            for (size_t i = 0; i < lines_->lines().size() && line == 0; ++i)
                if (lines_->lines()[i].source == source)
                    line = int(i) + 1;
            lines_->choose(line);
        } else {
            lines_->refresh();
        }
        connectStream();
        {
            PulseLock lock(server().loop());
            if (pa_stream_get_state(stream_.get()) != PA_STREAM_READY)
                return false;
            cork(false);
        }
    } catch (const AppError&) {
        if (stream_)
            dropStream(); // refused, or a server that does not answer: the next try
        return false;
    }
    started_ = true;
    // Silent until the first sound arrives (a monitor whose sink renders far
    // ahead sends nothing for a second or more): see rejoin.
    return true;
}

void PulseRecorder::rejoin(int64_t frames, int64_t arrivedNs) {
    // The sound arrived a moment after it was taken in: the silence ends
    // where it began, so it lies where the clock puts it.
    const int64_t due = gap_.end(frames, arrivedNs);
    silent_ = false;
    const bool told = lossTold_;
    lossTold_ = false;
    catchErrors([&] {
        handOnSilence(due);
        handOnAll();
    });
    if (told)
        catchErrors([this] { emit soundBack(); });
}

} // namespace varnelo
