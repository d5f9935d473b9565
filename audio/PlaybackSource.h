#pragma once

#include "platform/audio/api/SampleArray.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace varnelo {

class IAudioReader;
class IAudioWriter;

// Reads the file being played a few blocks ahead of the player, on a thread
// of its own, so that a file that stops answering in the middle (a hung
// network drive) never holds the GUI thread: the windows stay live, a stop
// ends the playback at once, and the engine sees how long the read under way
// has gone without an answer. The thread owns the reading component it is
// given (opened already) and what it has read; when a file holds it past the
// end of the playback, it is left behind with them and frees them once the
// kernel lets it go. Blocks are `blockFrames` sample positions, read one
// after the other from the last seek, exactly as the component reads them.
class PlaybackSource {
public:
    static constexpr int kBlocksAhead = 2;
    // How long Stop waits for the thread to close the file and end.
    static constexpr std::chrono::milliseconds kStopWait{250};

    // `wake` runs on the reading thread after each block read, the file's
    // end or a failure, never after Stop; it must only post to the GUI thread.
    PlaybackSource(std::unique_ptr<IAudioReader> file, QString path, int blockFrames,
                   std::function<void()> wake);
    // Stops the reading thread; never throws.
    ~PlaybackSource();
    PlaybackSource(const PlaybackSource&) = delete;
    PlaybackSource& operator=(const PlaybackSource&) = delete;

    // GUI thread: reading goes on from `position`; what was read ahead is
    // dropped. Reading starts at 0.
    void seek(int64_t position);
    // GUI thread: the next block (an empty array at the end of the file), or
    // nothing when none is ready. Waits at most `wait` for a block, unless the
    // last wait already came away empty and nothing came since (a file that
    // does not answer costs the GUI thread one wait, not one per request).
    // A read that failed throws its AppError.
    std::optional<SampleArray> take(std::chrono::milliseconds wait);
    // GUI thread: whether the read under way has gone without an answer for
    // the answer limit (see FileAnswerWatch).
    bool gaveNoAnswer() const;
    QString path() const { return path_; }
    // GUI thread: ends reading; waits at most kStopWait for the thread to
    // close the file and end, and leaves it behind after that.
    void stop();

    struct Shared;

private:
    QString path_;
    std::shared_ptr<Shared> shared_;
    bool late_ = false; // the last wait came away empty
};

} // namespace varnelo
