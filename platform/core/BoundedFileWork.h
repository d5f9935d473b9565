#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace varnelo {

// Work on a user's file (open, stat, read) can hang in the kernel for good: a
// hung network mount, a stalled FUSE file system. Such work runs here on a
// thread of its own while the caller waits at most the answer limit, reset
// whenever the work notes progress (NoteFileProgress). The GUI thread's events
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
// Any thread may call RunBoundedFileWork; the GUI thread's wait processes events.
void RunBoundedFileWork(const QString& path, std::function<void()> work);

// The same, handing back what `work` returns (a value or a move-only owner).
template <typename Work>
auto RunBoundedFileWork(const QString& path, Work work) -> decltype(work()) {
    using Result = decltype(work());
    auto result = std::make_shared<std::optional<Result>>();
    RunBoundedFileWork(path, std::function<void()>([result, work = std::move(work)]() mutable {
                           result->emplace(work());
                       }));
    return std::move(**result);
}

// Called by the work, on its thread, after each piece of progress (a block
// read): the wait then starts anew. Does nothing on any other thread.
void NoteFileProgress();

// How long a file may give no answer before the wait gives up: 5 s. Tests
// shorten it. Any thread.
std::chrono::milliseconds FileAnswerLimit();
void SetFileAnswerLimit(std::chrono::milliseconds limit);

// Threads of file work still running, those left behind included. Any thread.
int RunningFileWork();

} // namespace varnelo
