#include "audio/PlaybackSource.h"

#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"
#include "platform/core/AppError.h"
#include "platform/core/BoundedFileWork.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace varnelo {

// What the GUI thread and the reading thread share; the last to let go frees it.
struct PlaybackSource::Shared {
    std::mutex mutex;
    std::condition_variable changed; // a block, the end, a failure, a seek, the stop
    std::deque<SampleArray> blocks;
    bool atEnd = false;
    QString failure; // the message of a read that failed
    bool failed = false;
    bool seekWanted = true;
    int64_t seekTo = 0;
    uint64_t generation = 0; // blocks read before the latest seek are dropped
    bool stopping = false;
    bool done = false;
    std::function<void()> wake;
    FileAnswerWatch watch;
    std::unique_ptr<IAudioReader> file; // the reading thread's only
};

namespace {

// Reading thread.
void readAhead(PlaybackSource::Shared& shared, int blockFrames) {
    std::unique_lock lock(shared.mutex);
    for (;;) {
        shared.changed.wait(lock, [&] {
            return shared.stopping || shared.seekWanted ||
                   (!shared.atEnd && !shared.failed &&
                    shared.blocks.size() < size_t(PlaybackSource::kBlocksAhead));
        });
        if (shared.stopping)
            break;
        const bool seek = shared.seekWanted;
        const int64_t target = shared.seekTo;
        const uint64_t generation = shared.generation;
        shared.seekWanted = false;
        lock.unlock();
        SampleArray block;
        QString failure;
        try {
            FileAnswerWatch::Read reading(shared.watch);
            if (seek)
                shared.file->seek(target);
            else
                block = shared.file->readArray(blockFrames);
        } catch (const std::exception& error) {
            failure = messageOf(error);
        }
        lock.lock();
        if (shared.stopping)
            break;
        if (generation != shared.generation || (seek && failure.isEmpty()))
            continue; // sought again meanwhile, or the seek done: read on
        if (!failure.isEmpty()) {
            shared.failed = true;
            shared.failure = failure;
        } else if (block.samples.empty()) {
            shared.atEnd = true;
        } else {
            shared.blocks.push_back(std::move(block));
        }
        shared.changed.notify_all();
        // Under the lock: once Stop has run, the GUI side may be gone.
        if (shared.wake)
            shared.wake();
    }
    lock.unlock();
    try {
        if (shared.file->isOpen())
            shared.file->closeFile();
    } catch (const std::exception&) {
        // A reader's close has nothing to finish; its error changes nothing.
    }
    lock.lock();
    shared.done = true;
    shared.changed.notify_all();
}

} // namespace

PlaybackSource::PlaybackSource(std::unique_ptr<IAudioReader> file, QString path, int blockFrames,
                               std::function<void()> wake)
    : path_(std::move(path)), shared_(std::make_shared<Shared>()) {
    shared_->file = std::move(file);
    shared_->wake = std::move(wake);
    std::thread([shared = shared_, blockFrames] { readAhead(*shared, blockFrames); }).detach();
}

PlaybackSource::~PlaybackSource() {
    stop();
}

// GUI thread.
void PlaybackSource::seek(int64_t position) {
    std::lock_guard lock(shared_->mutex);
    ++shared_->generation;
    shared_->blocks.clear();
    shared_->atEnd = false;
    shared_->failed = false;
    shared_->seekWanted = true;
    shared_->seekTo = position;
    shared_->changed.notify_all();
    late_ = false;
}

// GUI thread.
std::optional<SampleArray> PlaybackSource::take(std::chrono::milliseconds wait) {
    Shared& shared = *shared_;
    std::unique_lock lock(shared.mutex);
    const auto ready = [&] { return shared.failed || shared.atEnd || !shared.blocks.empty(); };
    if (!late_ && !ready())
        shared.changed.wait_for(lock, wait, ready);
    if (shared.failed)
        throw AppError(shared.failure);
    if (!shared.blocks.empty()) {
        SampleArray block = std::move(shared.blocks.front());
        shared.blocks.pop_front();
        shared.changed.notify_all();
        late_ = false;
        return block;
    }
    if (shared.atEnd)
        return SampleArray{};
    late_ = true;
    return std::nullopt;
}

bool PlaybackSource::gaveNoAnswer() const {
    return shared_->watch.gaveNoAnswer();
}

// GUI thread.
void PlaybackSource::stop() {
    std::unique_lock lock(shared_->mutex);
    if (shared_->stopping)
        return;
    shared_->stopping = true;
    shared_->wake = nullptr;
    shared_->blocks.clear();
    shared_->changed.notify_all();
    // A thread that a file holds in the kernel is not waited for.
    shared_->changed.wait_for(lock, kStopWait, [&] { return shared_->done; });
}

} // namespace varnelo
