#pragma once

#include "platform/audio/api/IRecorder.h"
#include "platform/audio/blocks/BlockQueue.h"
#include "platform/audio/blocks/SoundGap.h"
#include "platform/audio/pulse/PulseHandles.h"
#include "platform/audio/pulse/PulseLines.h"

#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>

namespace varnelo {

// The recorder on the sound server: captures the line chosen in its
// PulseLines (by the line mixer). Capture runs on the server's thread into a
// queue that the GUI thread empties; nothing is lost while the GUI thread is
// busy.
//
// The capture stream stays connected, corked, between recordings and from the
// moment a line is chosen: a source keeps the short latency the stream asks
// for, so the first recording starts as quickly as any later one. (A monitor
// whose output ran with a long buffer would otherwise hand a new stream only
// what it renders after the connection, up to a second or two later.)
//
// Its entry points from Qt (the timers, deliver) let no error escape: what a
// receiver of its signals throws goes to the error policy, and the recorder's
// own work after the signal still runs.
class PulseRecorder : public IRecorder, private PulseLines::Capture {
    Q_OBJECT
public:
    // `clock`: the monotonic clock in nanoseconds, called on any thread; the
    // steady clock when empty.
    explicit PulseRecorder(std::shared_ptr<PulseLines> lines, QObject* parent = nullptr,
                           SoundGap::Clock clock = {});
    ~PulseRecorder() override;

    void setRecordFormat(int sampleRate, int channels) override;
    int64_t msToSamples(int64_t ms) override { return ms * rate_ / 1000; }
    int64_t samplesToMs(int64_t samples) override { return samples * 1000 / rate_; }
    void setBlockSize(int samples) override { blocks_.setBlockFrames(samples); }
    void startRecord() override;
    void startRecordAfterSleep() override;
    void stopRecord() override;
    void flushRecord() override;
    SampleArray getRecordArray() override;

private:
    // PulseLines::Capture
    bool capturing() const override { return capturing_; }
    void serverReplacing() override;
    void choiceChanged() override;

    PulseServer& server() const { return *lines_->server(); }
    // GUI thread: a corked stream on the chosen line in the capture format;
    // the stream it replaces goes only once the new one is ready, so the
    // source keeps its short latency in between. Throws AppError saying why
    // when the server refuses.
    void connectStream();
    bool streamFits() const;
    // GUI thread (timer): the stream follows the line chosen.
    void arm();
    // GUI thread (timer): hands on what arrived and keeps a gap's time.
    void tick();
    // GUI thread: waits (briefly) until the server has sent every sample
    // captured up to now.
    void awaitCaptured();
    void cork(bool corked); // GUI thread with the loop locked
    static void answered(pa_stream* s, int success, void* loop);
    // GUI thread: blocks of everything delivered, the last one possibly short.
    void handOnCaptured();
    void closeStream();
    void dropStream(); // GUI thread
    // Server thread: the stream's callbacks.
    static void streamRead(pa_stream* s, size_t bytes, void* self);
    static void streamState(pa_stream* s, void* self);
    // GUI thread: takes what the server thread captured.
    // The server thread queues it by name: a call queued through a member
    // pointer carries a slot object that Qt frees on either thread with
    // atomics ThreadSanitizer cannot see.
    Q_INVOKABLE void deliver();
    void takeDelivered();
    // The stream failed: a take goes on without its sound; a stream only
    // waiting for the next take goes quietly.
    void streamFailed();

    // A take without its server or line. GUI thread.
    // The stream failed while capturing or paused: silence from the last
    // sample that arrived on, until the line is back.
    void loseSound();
    SoundLoss whatIsAway() const;
    // Hands on `frames` of silence, so the take keeps the clock's time.
    void handOnSilence(int64_t frames);
    // Connects again to the lost line (the same source by its name; after a
    // server restart without it, the default source). True once the stream
    // runs; the gap ends with its first sound.
    bool reconnect();
    // The first `frames` of sound after a gap arrived at `arrivedNs`: the
    // silence is handed on up to where they begin, and the gap ends.
    void rejoin(int64_t frames, int64_t arrivedNs);
    // The take hands on everything before the gap's start or end.
    void handOnAll();
    // Hands on the whole blocks; while paused or stopped they wait unless
    // `evenIfPaused`.
    void offerBlocks(bool evenIfPaused);

    std::shared_ptr<PulseLines> lines_;
    int rate_ = 44100;
    int channels_ = 2;
    PulseStream stream_;
    QByteArray streamSource_;
    int streamRate_ = 0;
    int streamChannels_ = 0;
    uint64_t readBytes_ = 0; // of stream_, counted on the server's thread under the loop lock
    bool capturing_ = false;
    bool started_ = false; // the stream has run since the last setRecordFormat
    QTimer arm_;
    int64_t sinceStart_ = 0;
    int blocksDelivered_ = 0;
    BlockQueue blocks_;
    QTimer timer_;

    // While the sound is away (silent_): what went away, the silence handed
    // on (gap_, from a resume on while paused), and the source to find again
    // ("" for the server's default source).
    bool silent_ = false;
    bool lossTold_ = false; // onSoundLost was emitted for this gap
    SoundLoss loss_ = SoundLoss::Server;
    SoundGap gap_;
    QByteArray lostSource_;
    int retryTicks_ = 0;

    std::mutex mutex_;            // guards captured_, arrivedNs_ and failed_
    std::vector<float> captured_; // filled on the server's thread
    int64_t arrivedNs_ = 0;       // when the last of it arrived (gap_.now())
    bool failed_ = false;
    std::atomic<bool> posted_{false};
};

} // namespace varnelo
