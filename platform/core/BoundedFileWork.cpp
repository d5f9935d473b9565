#include "platform/core/BoundedFileWork.h"

#include "platform/core/AppError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace varnelo {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int64_t> answerLimitMs{5000};
std::atomic<int> runningWork{0};

// What the waiting caller and the work's thread share; the last of the two to
// let go frees it.
struct FileJob {
    std::function<void()> work;
    std::atomic<Clock::rep> lastAnswer{Clock::now().time_since_epoch().count()};

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;     // the caller gave up: nothing of it may be touched
    QEventLoop* loop = nullptr; // the GUI thread's wait, while it runs
    std::exception_ptr error;
};

thread_local FileJob* currentJob = nullptr;
thread_local FileAnswerWatch* currentWatch = nullptr;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The work's thread.
void runJob(const std::shared_ptr<FileJob>& job) {
    currentJob = job.get();
    std::exception_ptr error;
    try {
        job->work();
    } catch (...) {
        error = std::current_exception();
    }
    // What the work captured goes here, on this thread, also when the caller
    // left long ago.
    job->work = nullptr;
    currentJob = nullptr;
    {
        std::lock_guard lock(job->mutex);
        job->done = true;
        job->error = error;
        if (!job->abandoned) {
            job->finished.notify_all();
            if (job->loop)
                QMetaObject::invokeMethod(job->loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
    }
    --runningWork;
}

Clock::time_point deadlineOf(const FileJob& job) {
    return Clock::time_point(Clock::duration(job.lastAnswer.load())) + fileAnswerLimit();
}

bool onGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// GUI thread: events go on (user input held back) until the work ends or
// stops answering.
void waitProcessingEvents(FileJob& job) {
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    const auto arm = [&] {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadlineOf(job) - Clock::now());
        if (left.count() <= 0)
            return false;
        deadline.start(left);
        return true;
    };
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        if (!arm()) // progress meanwhile moves the deadline on
            loop.quit();
    });
    {
        std::lock_guard lock(job.mutex);
        if (job.done)
            return;
        job.loop = &loop;
    }
    if (arm())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::lock_guard lock(job.mutex);
    job.loop = nullptr;
}

void waitBlocking(FileJob& job) {
    std::unique_lock lock(job.mutex);
    while (!job.done && Clock::now() < deadlineOf(job))
        job.finished.wait_until(lock, deadlineOf(job));
}

// Waits for the job: true when it ended in time, else it is marked abandoned.
bool awaitInTime(FileJob& job) {
    try {
        if (onGuiThread())
            waitProcessingEvents(job);
        else
            waitBlocking(job);
    } catch (...) {
        std::lock_guard lock(job.mutex);
        job.abandoned = true;
        throw;
    }
    std::lock_guard lock(job.mutex);
    job.abandoned = !job.done;
    return job.done;
}

} // namespace

void runBoundedFileWork(const QString& path, std::function<void()> work) {
    if (currentWatch) {
        // This thread's reads are watched from another: held by a hung file,
        // it is itself the thread left behind, so the work needs no thread
        // of its own.
        work();
        return;
    }
    auto job = std::make_shared<FileJob>();
    job->work = std::move(work);
    ++runningWork;
    std::thread worker;
    try {
        worker = std::thread([job] { runJob(job); });
    } catch (...) {
        --runningWork;
        throw;
    }
    bool inTime = false;
    try {
        inTime = awaitInTime(*job);
    } catch (...) {
        worker.detach();
        throw;
    }
    if (!inTime) {
        worker.detach(); // it frees what it holds when the kernel lets it return
        throw fileDoesNotAnswer(path);
    }
    // The work is done and its thread only has to end. Joining it lets the
    // thread's own state (Qt's per-thread data among it) go before the caller
    // goes on, instead of in a race with whatever comes next.
    worker.join();
    if (job->error)
        std::rethrow_exception(job->error);
}

void noteFileProgress() {
    if (currentJob)
        currentJob->lastAnswer = Clock::now().time_since_epoch().count();
    if (currentWatch)
        currentWatch->noteAnswer();
}

AppError fileDoesNotAnswer(const QString& path) {
    const QString reason = QStringLiteral("the file does not answer (a hung network drive?)");
    return AppError(QStringLiteral("Cannot read %1: %2").arg(path, reason), reason);
}

FileAnswerWatch::Read::Read(FileAnswerWatch& watch) : watch_(watch), outer_(currentWatch) {
    watch_.noteAnswer();
    watch_.reading_ = true;
    currentWatch = &watch_;
}

FileAnswerWatch::Read::~Read() {
    watch_.reading_ = false;
    currentWatch = outer_;
}

void FileAnswerWatch::noteAnswer() {
    lastAnswerNs_ = nowNs();
}

bool FileAnswerWatch::gaveNoAnswer() const {
    return silence() >= fileAnswerLimit();
}

std::chrono::milliseconds FileAnswerWatch::silence() const {
    if (!reading_)
        return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::nanoseconds(nowNs() - lastAnswerNs_.load()));
}

std::chrono::milliseconds fileAnswerLimit() {
    return std::chrono::milliseconds(answerLimitMs.load());
}

void setFileAnswerLimit(std::chrono::milliseconds limit) {
    answerLimitMs = limit.count();
}

int runningFileWork() {
    return runningWork.load();
}

} // namespace varnelo
