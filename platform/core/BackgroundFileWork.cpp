/*
 * Runs file work on a detached thread and queues its outcome back to the receiver's thread. The
 * handle and the thread share one Shared block through shared pointers, so either may go first. A
 * destroyed receiver is cleared under the mutex, and the thread checks it under that same mutex
 * before queuing. cancel() sets the flag and drops done; the queued call checks both again before
 * running done.
 */
#include "platform/core/BackgroundFileWork.h"

#include "platform/core/AppError.h"

#include <QObject>
#include <mutex>
#include <thread>

namespace varnelo {

namespace {
// Raised before the thread exists and lowered as the thread's last step, or in the catch when the
// thread cannot be made.
std::atomic<int> runningThreads{0};
}

// What the GUI thread and the work's thread share; the last to let go frees it.
struct BackgroundFileWork::Shared {
    FileWork work;
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    QObject* receiver = nullptr; // cleared when it is destroyed
    // Disconnected by cancel(), by the queued call, or when the thread fails to start.
    QMetaObject::Connection watch;
    std::function<void(const QString&)> done; // GUI thread only
};

BackgroundFileWork::BackgroundFileWork(std::shared_ptr<Shared> shared)
    : shared_(std::move(shared)) {}

// Dropping the handle cancels, so done does not run; the thread still runs on until its work ends.
BackgroundFileWork::~BackgroundFileWork() {
    cancel();
}

// GUI thread.
std::shared_ptr<BackgroundFileWork>
BackgroundFileWork::start(QObject* receiver, FileWork work,
                          std::function<void(const QString&)> done) {
    auto shared = std::make_shared<Shared>();
    shared->work = std::move(work);
    shared->receiver = receiver;
    shared->done = std::move(done);
    // Captures the raw pointer, so this connection does not keep Shared alive.
    shared->watch = QObject::connect(receiver, &QObject::destroyed, [raw = shared.get()] {
        std::lock_guard lock(raw->mutex);
        raw->receiver = nullptr;
    });
    ++runningThreads;
    try {
        std::thread([shared] {
            QString error;
            try {
                shared->work(shared->cancelled);
            } catch (const std::exception& failure) {
                error = messageOf(failure);
            }
            shared->work = nullptr; // what it captured goes here, on its own thread
            {
                std::lock_guard lock(shared->mutex);
                // The destroyed handler takes this mutex too, so the receiver cannot be cleared
                // between this check and the queuing.
                if (shared->receiver && !shared->cancelled)
                    QMetaObject::invokeMethod(
                        shared->receiver,
                        [shared, error] {
                            QObject::disconnect(shared->watch);
                            // cancel() may have run after the thread queued this call.
                            if (shared->cancelled || !shared->done)
                                return;
                            // Moved out before the call, so done runs at most once, and a cancel()
                            // from inside it does not destroy the callable that is running.
                            const auto ended = std::move(shared->done);
                            shared->done = nullptr;
                            ended(error);
                        },
                        Qt::QueuedConnection);
            }
            --runningThreads;
        }).detach();
    } catch (...) {
        --runningThreads;
        QObject::disconnect(shared->watch);
        throw;
    }
    return std::shared_ptr<BackgroundFileWork>(new BackgroundFileWork(shared));
}

// GUI thread.
void BackgroundFileWork::cancel() {
    shared_->cancelled = true;
    shared_->done = nullptr;
    QObject::disconnect(shared_->watch);
}

int BackgroundFileWork::running() {
    return runningThreads.load();
}

} // namespace varnelo
