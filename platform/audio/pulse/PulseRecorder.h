#pragma once

#include "platform/audio/api/IRecorder.h"
#include "platform/audio/blocks/BlockQueue.h"
#include "platform/audio/pulse/PulseHandles.h"
#include "platform/audio/pulse/PulseServer.h"

#include <QTimer>
#include <atomic>
#include <map>
#include <mutex>

namespace varnelo {

// The recorder on the sound server. Devices: one, the server itself. Lines:
// one per source port (a source without ports is one line), monitors of
// outputs included. Capture runs on the server's thread into a queue that the
// GUI thread empties; nothing is lost while the GUI thread is busy.
//
// The capture stream stays connected, corked, between recordings and from the
// moment a line is chosen: a source keeps the short latency the stream asks
// for, so the first recording starts as quickly as any later one. (A monitor
// whose output ran with a long buffer would otherwise hand a new stream only
// what it renders after the connection, up to a second or two later.)
class PulseRecorder : public IRecorder {
    Q_OBJECT
public:
    explicit PulseRecorder(QObject* parent = nullptr);
    ~PulseRecorder() override;

    int DeviceLastIndex() override;
    void SelectDevice(int index) override;
    QString DeviceName() override;
    int DeviceLineCount() override;
    void SelectLine(int line) override;
    QString LineName() override;
    bool LineSelected() override;
    void SetLineSelected(bool selected) override;
    int LineVolume() override;
    void SetLineVolume(int volume) override;

    void SetRecordFormat(int sampleRate, int channels) override;
    int64_t MsToSamples(int64_t ms) override { return ms * rate_ / 1000; }
    int64_t SamplesToMs(int64_t samples) override { return samples * 1000 / rate_; }
    void SetBlockSize(int samples) override { blocks_.SetBlockFrames(samples); }
    void StartRecord() override;
    void StopRecord() override;
    void FlushRecord() override;
    SampleArray GetRecordArray() override;
    int RecordStatus() override { return status_; }
    QString RecordStatusText() override { return statusText_; }

private:
    struct Line {
        QString source;
        QString port; // empty: the source has no ports
        QString name;
    };

    // GUI thread: connects again when the server went away or was not
    // running; false when none can be reached.
    bool ensureServer();
    void refreshLines();
    void refreshLines(const std::vector<PulseServer::Source>& sources);
    const Line* currentLine() const;
    QByteArray currentSource() const; // empty: the server's default source
    // GUI thread: a corked stream on the chosen line in the capture format;
    // the stream it replaces goes only once the new one is ready, so the
    // source keeps its short latency in between. False, with status_ set,
    // when the server refuses.
    bool connectStream();
    bool streamFits() const;
    void armSoon();
    // GUI thread: waits (briefly) until the server has sent every sample
    // captured up to now.
    void awaitCaptured();
    void cork(bool corked); // GUI thread with the loop locked
    static void answered(pa_stream* s, int success, void* loop);
    // GUI thread: blocks of everything delivered, the last one possibly short.
    void handOnCaptured();
    // The source of a line as the server has it now; throws when it went away.
    PulseServer::Source liveSource(const Line& line);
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
    // The stream failed: a take goes on without its sound; a stream only
    // waiting for the next take goes quietly.
    void streamFailed();

    // A take without its server or line. GUI thread.
    // The stream failed while capturing or paused: silence from the last
    // sample that arrived on, until the line is back.
    void loseSound();
    // Silence up to `nowNs` (the monotonic clock), so the take keeps the
    // clock's time.
    void fillSilence(int64_t nowNs);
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
    // The monotonic clock, in nanoseconds. Any thread.
    static int64_t nowNs();

    std::shared_ptr<PulseServer> server_;
    std::vector<Line> lines_;
    // By source: the balance SetLineVolume scales (the channels' volumes as
    // found at its first call, or after another program changed them) and
    // what it set last. Scaling the kept balance rather than the last result
    // lets no rounding drift it and silence not lose it.
    struct LineVolumeScale {
        pa_cvolume balance{};
        pa_cvolume lastSet{};
    };
    std::map<QString, LineVolumeScale> volumeScales_;
    int line_ = 0;
    int rate_ = 44100;
    int channels_ = 2;
    PulseStream stream_;
    QByteArray streamSource_;
    int streamRate_ = 0;
    int streamChannels_ = 0;
    uint64_t readBytes_ = 0; // of stream_, counted on the server's thread under the loop lock
    bool capturing_ = false;
    bool started_ = false; // the stream has run since the last SetRecordFormat
    QTimer arm_;
    int status_ = 0;
    QString statusText_;
    int64_t sinceStart_ = 0;
    int nBlock_ = 0;
    BlockQueue blocks_;
    QTimer timer_;

    // While the sound is away (silent_): what went away, where the silence
    // began on the clock, how much of it was handed on, and the source to
    // find again ("" for the server's default source).
    bool silent_ = false;
    bool lossTold_ = false; // OnSoundLost was emitted for this gap
    SoundLoss loss_ = SoundLoss::Server;
    int64_t silenceFromNs_ = 0;
    int64_t silentFrames_ = 0;
    QByteArray lostSource_;
    int retryTicks_ = 0;

    std::mutex mutex_;            // guards captured_, arrivedNs_ and failed_
    std::vector<float> captured_; // filled on the server's thread
    int64_t arrivedNs_ = 0;       // when the last of it arrived (nowNs)
    bool failed_ = false;
    std::atomic<bool> posted_{false};
};

} // namespace varnelo
