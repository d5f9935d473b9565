#include "platform/audio/pulse/PulseRecorder.h"

#include "platform/core/AppError.h"

#include <QMetaObject>
#include <chrono>
#include <cstring>
#include <pulse/rtclock.h>

namespace varnelo {

namespace {
// How long the silence of a gap waits on the clock, once the stream is back,
// for the sound it brings: what arrives within it lands where it belongs.
constexpr int64_t kRejoinMarginNs = 100'000'000;
} // namespace

PulseRecorder::PulseRecorder(QObject* parent) : IRecorder(parent), server_(PulseServer::Connect()) {
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] {
        deliver();
        if (capturing_ && silent_) {
            // Connected again, the silence waits a little for the first sound.
            fillSilence(stream_ ? nowNs() - kRejoinMarginNs : nowNs());
            // A server or line that went away is looked for twice a second.
            if (!stream_ && ++retryTicks_ % 5 == 0)
                reconnect();
        }
        if (capturing_)
            emit OnTimer(sinceStart_, 0, 0);
    });
    arm_.setSingleShot(true);
    connect(&arm_, &QTimer::timeout, this, [this] {
        if (!capturing_ && !streamFits())
            connectStream();
    });
    if (server_) {
        refreshLines();
        armSoon();
    }
}

// Lines are selected one after another while they are listed: the stream
// follows the choice once the GUI thread is idle again.
void PulseRecorder::armSoon() {
    if (server_)
        arm_.start(0);
}

PulseRecorder::~PulseRecorder() {
    closeStream();
}

int PulseRecorder::DeviceLastIndex() {
    return ensureServer() ? 0 : -1;
}

void PulseRecorder::SelectDevice(int) {
    if (ensureServer())
        refreshLines();
}

bool PulseRecorder::ensureServer() {
    // A running capture learns of a lost server through its stream.
    if (capturing_ || (server_ && server_->alive()))
        return server_ != nullptr;
    // The server went away or was not running yet: one that runs now (a
    // restarted one, too) is connected to; its lines and volumes are new.
    closeStream();
    server_ = PulseServer::Connect();
    volumeScales_.clear();
    lines_.clear();
    if (server_)
        refreshLines();
    return server_ != nullptr;
}

QString PulseRecorder::DeviceName() {
    return server_ ? server_->ServerName() : QString();
}

int PulseRecorder::DeviceLineCount() {
    return int(lines_.size());
}

void PulseRecorder::refreshLines() {
    refreshLines(server_->Sources());
}

void PulseRecorder::refreshLines(const std::vector<PulseServer::Source>& sources) {
    lines_.clear();
    for (const auto& source : sources) {
        if (source.ports.empty())
            lines_.push_back({source.name, {}, source.description});
        for (const auto& port : source.ports) {
            // One port of a one-port source is best known by the source's name.
            const QString name =
                source.ports.size() == 1
                    ? source.description
                    : port.description + QStringLiteral(" (") + source.description + u')';
            lines_.push_back({source.name, port.name, name});
        }
    }
}

const PulseRecorder::Line* PulseRecorder::currentLine() const {
    return line_ >= 1 && line_ <= int(lines_.size()) ? &lines_[size_t(line_ - 1)] : nullptr;
}

void PulseRecorder::SelectLine(int line) {
    line_ = line;
    armSoon();
}

QString PulseRecorder::LineName() {
    const Line* l = currentLine();
    return l ? l->name : QString();
}

bool PulseRecorder::LineSelected() {
    const Line* l = currentLine();
    if (!l || !server_ || server_->DefaultSource() != l->source)
        return false;
    if (l->port.isEmpty())
        return true;
    for (const auto& s : server_->Sources())
        if (s.name == l->source)
            return s.activePort == l->port;
    return false;
}

void PulseRecorder::SetLineSelected(bool selected) {
    const Line* l = currentLine();
    if (!selected || !l || !server_)
        return;
    liveSource(*l); // a line that went away is reported by name
    server_->SetDefaultSource(l->source);
    if (!l->port.isEmpty())
        server_->SetSourcePort(l->source, l->port);
    armSoon();
}

PulseServer::Source PulseRecorder::liveSource(const Line& line) {
    for (auto& s : server_->Sources())
        if (s.name == line.source)
            return s;
    throw AppError(
        QStringLiteral("The recording line \"%1\" is no longer available.").arg(line.name));
}

int PulseRecorder::LineVolume() {
    const Line* l = currentLine();
    if (!l || !server_)
        return 0;
    const PulseServer::Source s = liveSource(*l);
    return int(pa_cvolume_max(&s.volume));
}

void PulseRecorder::SetLineVolume(int volume) {
    const Line* l = currentLine();
    if (!l || !server_)
        return;
    const pa_cvolume now = liveSource(*l).volume;
    LineVolumeScale& kept = volumeScales_[l->source];
    if (!pa_cvolume_equal(&now, &kept.lastSet))
        kept.balance = now;
    pa_cvolume v = kept.balance;
    pa_cvolume_scale(&v, pa_volume_t(std::clamp<int64_t>(volume, 0, PA_VOLUME_MAX)));
    server_->SetSourceVolume(l->source, v);
    kept.lastSet = v;
}

void PulseRecorder::SetRecordFormat(int sampleRate, int channels) {
    // A new format starts a new recording: nothing of the last one carries
    // over. The stream itself stays when it already fits.
    if (capturing_ && stream_) {
        PulseLock lock(server_->loop());
        cork(true);
    }
    capturing_ = false;
    timer_.stop();
    rate_ = sampleRate > 0 ? sampleRate : 44100;
    channels_ = std::clamp(channels, 1, 2);
    blocks_.Reset(rate_, channels_);
    silent_ = false;
    lossTold_ = false;
    started_ = false;
    sinceStart_ = 0;
    {
        std::lock_guard guard(mutex_);
        captured_.clear();
    }
    // A stream that does not fit is never uncorked; a refusal is reported by
    // StartRecord, which tries once more.
    if (!streamFits() && !connectStream())
        closeStream();
}

QByteArray PulseRecorder::currentSource() const {
    const Line* l = currentLine();
    return l ? l->source.toUtf8() : QByteArray();
}

bool PulseRecorder::streamFits() const {
    if (!stream_ || streamSource_ != currentSource() || streamRate_ != rate_ ||
        streamChannels_ != channels_)
        return false;
    PulseLock lock(server_->loop());
    return pa_stream_get_state(stream_.get()) == PA_STREAM_READY;
}

bool PulseRecorder::connectStream() {
    status_ = 0;
    statusText_.clear();
    if (!ensureServer()) {
        status_ = 1;
        statusText_ = QStringLiteral("No sound server is running: start PulseAudio or PipeWire "
                                     "to record.");
        return false;
    }
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(rate_), uint8_t(channels_)};
    const QByteArray source = currentSource();
    PulseLock lock(server_->loop());
    PulseStream owned(server_, pa_stream_new(server_->context(), "Recording", &spec, nullptr));
    pa_stream* stream = owned.get();
    if (!stream) {
        status_ = 2;
        statusText_ = QStringLiteral("The sound server refused %1 Hz with %2 channel(s): %3")
                          .arg(rate_)
                          .arg(channels_)
                          .arg(server_->lastError());
        return false;
    }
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
    const bool answered = !ready || server_->waitFor([stream] {
        return pa_stream_get_state(stream) != PA_STREAM_CREATING;
    });
    ready = ready && pa_stream_get_state(stream) == PA_STREAM_READY;
    if (!ready) {
        status_ = 3;
        statusText_ =
            answered ? QStringLiteral("Recording could not start: %1").arg(server_->lastError())
                     : PulseServer::NoAnswerText();
        owned.reset();
        std::lock_guard guard(mutex_);
        failed_ = false; // told through the status, not as a lost stream
        return false;
    }
    if (stream_)
        dropStream();
    stream_ = std::move(owned);
    streamSource_ = source;
    streamRate_ = rate_;
    streamChannels_ = channels_;
    readBytes_ = 0;
    pa_stream_set_read_callback(stream, &PulseRecorder::streamRead, this);
    return true;
}

void PulseRecorder::StartRecord() {
    if (capturing_)
        return;
    status_ = 0;
    statusText_.clear();
    if (silent_) {
        // A take resumed after its sound went away waits for it, silent from
        // the resume on (the pause is not the take's time).
        capturing_ = true;
        sinceStart_ = 0;
        silenceFromNs_ = nowNs();
        silentFrames_ = 0;
        retryTicks_ = 0;
        timer_.start();
        if (!lossTold_) {
            lossTold_ = true;
            emit OnSoundLost(loss_);
        }
        if (capturing_)
            reconnect();
        return;
    }
    if (!stream_ && !connectStream())
        return;
    sinceStart_ = 0;
    {
        std::lock_guard guard(mutex_);
        arrivedNs_ = nowNs(); // a loss before the first data is silent from here
    }
    {
        PulseLock lock(server_->loop());
        if (pa_stream_get_state(stream_.get()) != PA_STREAM_READY)
            throw AppError(QStringLiteral("Recording cannot go on: the sound server or the "
                                          "recording source went away."));
        cork(false);
    }
    capturing_ = true;
    started_ = true;
    timer_.start();
}

void PulseRecorder::StopRecord() {
    if (!capturing_)
        return;
    if (silent_)
        fillSilence(nowNs());
    capturing_ = false;
    timer_.stop();
    if (stream_ && server_) {
        try {
            awaitCaptured();
            // Corked, the source sends nothing new; the cork's answer comes
            // after the last data sent before it.
            PulseLock lock(server_->loop());
            cork(true);
        } catch (const AppError&) {
            handOnCaptured(); // a server that does not answer loses nothing already here
            throw;
        }
    }
    handOnCaptured();
}

void PulseRecorder::FlushRecord() {
    if (capturing_ && silent_)
        fillSilence(nowNs());
    if (capturing_ && stream_ && server_)
        awaitCaptured();
    handOnCaptured();
}

void PulseRecorder::answered(pa_stream*, int, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

void PulseRecorder::cork(bool corked) {
    if (pa_stream_get_state(stream_.get()) != PA_STREAM_READY)
        return; // a failed stream is reported through its state
    server_->wait(
        pa_stream_cork(stream_.get(), corked ? 1 : 0, &PulseRecorder::answered, server_->loop()));
}

void PulseRecorder::awaitCaptured() {
    PulseLock lock(server_->loop());
    pa_stream* stream = stream_.get();
    if (pa_stream_get_state(stream) != PA_STREAM_READY)
        return;
    server_->wait(pa_stream_update_timing_info(stream, &PulseRecorder::answered, server_->loop()));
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
    } deadline{server_->loop()};
    pa_time_event* timeout = pa_context_rttime_new(
        server_->context(), pa_rtclock_now() + 500 * PA_USEC_PER_MSEC,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
            auto* d = static_cast<Deadline*>(data);
            d->expired = true;
            pa_threaded_mainloop_signal(d->loop, 0);
        },
        &deadline);
    while (readBytes_ < target && !deadline.expired &&
           pa_stream_get_state(stream) == PA_STREAM_READY)
        pa_threaded_mainloop_wait(server_->loop());
    if (timeout)
        pa_threaded_mainloop_get_api(server_->loop())->time_free(timeout);
}

void PulseRecorder::handOnCaptured() {
    std::vector<float> captured;
    {
        std::lock_guard guard(mutex_);
        captured.swap(captured_);
    }
    sinceStart_ += int64_t(captured.size()) / channels_;
    blocks_.Append(captured.data(), captured.size());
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

SampleArray PulseRecorder::GetRecordArray() {
    return blocks_.Take();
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
            rec->arrivedNs_ = nowNs();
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
    pa_threaded_mainloop_signal(rec->server_->loop(), 0); // for awaitCaptured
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
    pa_threaded_mainloop_signal(rec->server_->loop(), 0);
}

void PulseRecorder::deliver() {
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
    blocks_.Append(captured.data(), captured.size());
    // Blocks wait while paused or stopped; a resume hands them on in order.
    offerBlocks(false);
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

int64_t PulseRecorder::nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void PulseRecorder::loseSound() {
    // Lost again before the sound came back: the same gap goes on.
    const bool gapLasts = silent_ && capturing_;
    lostSource_ = streamSource_;
    loss_ = server_ && server_->alive() ? SoundLoss::Line : SoundLoss::Server;
    int64_t arrived = 0;
    {
        std::lock_guard guard(mutex_);
        arrived = arrivedNs_;
    }
    dropStream();
    silent_ = true;
    retryTicks_ = 0;
    if (!capturing_ || gapLasts)
        return; // paused: the resume tells it
    // The silence begins after the last sample that arrived: it was
    // captured a moment before, and what the server held then is lost.
    silenceFromNs_ = arrived;
    silentFrames_ = 0;
    handOnAll();
    lossTold_ = true;
    emit OnSoundLost(loss_);
}

void PulseRecorder::handOnAll() {
    blocks_.EndPartialBlock();
    offerBlocks(true);
}

void PulseRecorder::offerBlocks(bool evenIfPaused) {
    blocks_.OfferBlocks([this] { emit OnEndArrayRecord(nBlock_++); },
                        [this, evenIfPaused] { return evenIfPaused || capturing_; });
}

void PulseRecorder::fillSilence(int64_t now) {
    // In microseconds: a day at the highest rates stays within 64 bits.
    const int64_t due = (now - silenceFromNs_) / 1000 * rate_ / 1000000 - silentFrames_;
    if (due <= 0)
        return;
    silentFrames_ += due;
    sinceStart_ += due;
    const std::vector<float> silence(size_t(due * channels_), 0.0f);
    blocks_.Append(silence.data(), silence.size());
    offerBlocks(false);
}

bool PulseRecorder::reconnect() {
    try {
        if (loss_ == SoundLoss::Server || !server_ || !server_->alive()) {
            std::shared_ptr<PulseServer> server = PulseServer::Connect();
            if (!server)
                return false;
            // A restarted server: its lines and volumes are new.
            server_ = std::move(server);
            volumeScales_.clear();
        }
        // The same line by its source's name; a restarted server without it
        // is recorded from its default source, as the restart left it. A
        // line that went away on a running server is waited for, and the
        // line's number keeps naming it meanwhile.
        const QString wanted = QString::fromUtf8(lostSource_);
        if (!wanted.isEmpty()) {
            const std::vector<PulseServer::Source> sources = server_->Sources();
            bool present = false;
            for (const PulseServer::Source& source : sources)
                present = present || source.name == wanted;
            const QString source = present                    ? wanted
                                   : loss_ == SoundLoss::Line ? QString()
                                                              : server_->DefaultSource();
            if (source.isEmpty())
                return false;
            refreshLines(sources);
            line_ = 0;
            for (size_t i = 0; i < lines_.size() && line_ == 0; ++i)
                if (lines_[i].source == source)
                    line_ = int(i) + 1;
        } else {
            refreshLines();
        }
        if (!connectStream())
            return false;
        {
            PulseLock lock(server_->loop());
            if (pa_stream_get_state(stream_.get()) != PA_STREAM_READY)
                return false;
            cork(false);
        }
    } catch (const AppError&) {
        if (stream_)
            dropStream(); // a server that does not answer: the next try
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
    fillSilence(arrivedNs - frames * 1000000000 / rate_);
    handOnAll();
    silent_ = false;
    if (lossTold_)
        emit OnSoundBack();
    lossTold_ = false;
}

} // namespace varnelo
