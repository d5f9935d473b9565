#pragma once

#include "platform/core/AppError.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace varnelo {

// Work on a user's file (open, stat, read) can hang in the kernel for good: a
// hung network mount, a stalled FUSE file system. Such work runs here on a
// thread of its own while the caller waits at most the answer limit, reset
// whenever the work notes progress (noteFileProgress). The GUI thread's events
// go on meanwhile (the user's input is held back until the wait ends); any
// other thread simply waits. Work that ends in time has its thread ended,
// per-thread state and all, by the time the call returns.
//
// Past the limit the wait throws AppError "Cannot read <path>: the file does
// not answer (a hung network drive?)" and the thread is left behind: it keeps
// what `work` captured and frees it when the kernel finally lets it return;
// its result is then dropped. So `work` must capture only what it owns (copies,
// shared or moved values), never the caller's objects.
//
// Inside a FileAnswerWatch::Read the work runs on the calling thread: that
// thread's reads are watched, and a thread held by a file is left behind by
// its watcher (a join's decoding thread opens its sources so, without a
// thread for each).
//
// Any thread may call runBoundedFileWork; the GUI thread's wait processes events.
void runBoundedFileWork(const QString& path, std::function<void()> work);

// The same, handing back what `work` returns (a value or a move-only owner).
template <typename Work>
auto runBoundedFileWork(const QString& path, Work work) -> decltype(work()) {
    using Result = decltype(work());
    auto result = std::make_shared<std::optional<Result>>();
    runBoundedFileWork(path, std::function<void()>([result, work = std::move(work)]() mutable {
                           result->emplace(work());
                       }));
    return std::move(**result);
}

// Called by the work, on its thread, after each piece of progress (a block
// read): the wait then starts anew. Inside a FileAnswerWatch::Read it counts
// as an answer of that read. Does nothing on any other thread.
void noteFileProgress();

// The reads of a file by a thread that reads on and on (a playback's or a
// join's), as another thread sees them: how long the read under way has gone
// without an answer, so that a file that stops answering mid-read (a hung
// network drive) is noticed while the reading thread hangs in the kernel.
class FileAnswerWatch {
public:
    // The reading thread, around each call that may read the file (a read, a
    // seek, a close); noteFileProgress within it counts as an answer.
    class Read {
    public:
        explicit Read(FileAnswerWatch& watch);
        ~Read();
        Read(const Read&) = delete;
        Read& operator=(const Read&) = delete;

    private:
        FileAnswerWatch& watch_;
        FileAnswerWatch* outer_;
    };

    // Any thread: how long the read under way has waited for its last
    // answer; zero between reads.
    std::chrono::milliseconds silence() const;
    // Any thread: whether that reaches the answer limit.
    bool gaveNoAnswer() const;

    // Reading thread (noteFileProgress).
    void noteAnswer();

private:
    std::atomic<bool> reading_{false};
    std::atomic<int64_t> lastAnswerNs_{0};
};

// The error of a file that gave no answer within the limit: "Cannot read
// <path>: the file does not answer (a hung network drive?)".
AppError fileDoesNotAnswer(const QString& path);

// How long a file may give no answer before the wait gives up: 5 s. Tests
// shorten it. Any thread.
std::chrono::milliseconds fileAnswerLimit();
void setFileAnswerLimit(std::chrono::milliseconds limit);

// Threads of file work still running, those left behind included. Any thread.
int runningFileWork();

} // namespace varnelo
