#pragma once

#include "platform/audio/api/ISampleConverter.h"
#include "platform/audio/api/SampleArray.h"
#include "platform/core/BoundedFileWork.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace varnelo {

class IAudioReader;
class IAudioWriter;

// One step of the decoded sources, in order: a source opened (its length and
// the format of its arrays), its blocks, its end; or a failure that ends all.
struct JoinSourceEvent {
    enum class Kind { Opened, Block, Ended, Failed };
    Kind kind = Kind::Ended;
    int item = 0;
    int64_t length = 0;   // Opened: the source's sample positions
    int sampleRate = 0;   // Opened: the format of its blocks
    int channels = 0;     // Opened
    SampleArray block;    // Block
    int64_t start = 0;    // Block: the source's sample positions read before it
    int64_t position = 0; // Block: and with it
    QString error;        // Failed
};

// Decodes the join's sources on a thread of its own, ahead of the encoder on
// the GUI thread, which takes the events in order. Each source is read in
// requests of channels x sample rate x 4 sample positions, the last one cut
// to what is left. At most kQueuedBlocks blocks wait to be taken, so memory
// stays flat however many and however long the files are. The decoding
// thread owns its own reading component, made by `makeReader` on that thread,
// and converts each source to the output format (`outRate`, `outChannels`)
// with a converter of its own, so that the GUI thread only encodes; one
// converter serves a run of sources of the same format. It owns
// everything it touches, so a thread held by a file that stopped answering
// can be left behind; how long its read under way has gone without an
// answer is watched (FileAnswerWatch).
class JoinSourceReader {
public:
    static constexpr int kQueuedBlocks = 2;
    // Spent blocks kept for reuse: those queued, the one being encoded, and
    // the one the decoding thread fills.
    static constexpr size_t kSpareBlocks = kQueuedBlocks + 2;
    // How long stop() waits for the decoding thread to close its file and end.
    static constexpr std::chrono::milliseconds kStopWait{250};
    using ReaderFactory = std::function<std::unique_ptr<IAudioReader>()>;

    // `wake` runs on the decoding thread after each new event, never after
    // stop(); it must only post to the GUI thread.
    JoinSourceReader(QStringList paths, ReaderFactory makeReader,
                     SampleConverterFactory makeConverter, int outRate, int outChannels,
                     std::function<void()> wake);
    // Stops the decoding thread; never throws.
    ~JoinSourceReader();
    JoinSourceReader(const JoinSourceReader&) = delete;
    JoinSourceReader& operator=(const JoinSourceReader&) = delete;

    // GUI thread: starts decoding.
    void start();
    // GUI thread: the next event, or nothing when none is ready yet.
    std::optional<JoinSourceEvent> tryTake();
    // GUI thread: a block whose samples are spent; its storage is filled
    // again by a later block instead of new memory being faulted in.
    void giveBack(JoinSourceEvent&& spent);
    // GUI thread: whether the decoding thread's read under way has gone
    // without an answer for the answer limit; reading() names the file.
    bool gaveNoAnswer() const;
    QString reading() const;
    // GUI thread: how long that read has waited for an answer so far; zero
    // between reads.
    std::chrono::milliseconds silence() const;
    // GUI thread: ends decoding and returns once the decoding thread has
    // closed its file and ended, or after kStopWait: a thread that a file
    // holds (a hung network drive) is left behind with what it owns. Never
    // throws.
    void stop();

private:
    // What the GUI thread and the decoding thread share.
    struct Shared {
        std::mutex mutex;
        std::condition_variable space; // a block was taken, or decoding stops
        std::condition_variable ended;
        std::deque<JoinSourceEvent> events;
        int queuedBlocks = 0;
        bool stopping = false;
        bool done = false;
        QString reading;                        // the file the decoding thread reads
        FileAnswerWatch watch;                  // its reads
        std::vector<std::vector<float>> spares; // storage of spent blocks
        std::function<void()> wake;
    };

    // What the decoding thread is given at its start (its own copy).
    struct Work {
        QStringList paths;
        ReaderFactory makeReader;
        SampleConverterFactory makeConverter;
        int outRate = 0;
        int outChannels = 0;
    };

    // The last source's converter and its input format, kept for the next
    // source (decoding thread).
    struct KeptConverter {
        std::unique_ptr<ISampleConverter> converter;
        int rate = 0;
        int channels = 0;
    };

    // Decoding thread.
    static void run(Shared& shared, const Work& work);
    static void decodeSource(Shared& shared, const Work& work, int item, IAudioReader& reader,
                             KeptConverter& kept);
    static ISampleConverter& converterFor(const Work& work, int rate, int channels,
                                          KeptConverter& kept);
    static bool push(Shared& shared, JoinSourceEvent event);
    static std::vector<float> takeSpare(Shared& shared);

    const Work work_;
    std::shared_ptr<Shared> shared_;
    bool started_ = false;
};

} // namespace varnelo
