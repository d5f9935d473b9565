#include "joiner/FileMeasurer.h"

#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"
#include "platform/core/AppError.h"
#include "platform/core/BoundedFileWork.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace varnelo {

namespace {

// "Read <path> error!!" and, on a second line, why: the cause the reader gave
// (cut off, not an audio file, no permission, not a regular file).
QString readErrorMessage(const QString& path, const std::exception& error) {
    const auto* appError = dynamic_cast<const AppError*>(&error);
    QString reason =
        appError && !appError->reason().isEmpty() ? appError->reason() : messageOf(error);
    const QString first = QStringLiteral("Read ") + path + QStringLiteral(" error!!");
    if (reason.isEmpty())
        return first;
    reason[0] = reason[0].toUpper();
    if (!reason.endsWith(u'.'))
        reason += u'.';
    return first + u'\n' + reason;
}

} // namespace

MeasuredFile measureFile(IAudioReader& reader, const QString& path) {
    MeasuredFile measured;
    measured.path = path;
    try {
        reader.openFile(path);
        try {
            measured.duration = reader.duration();
            measured.length = reader.length();
        } catch (...) {
            // Never leave a half-read file open on the reader.
            try {
                if (reader.isOpen())
                    reader.closeFile();
            } catch (const std::exception&) {
            }
            throw;
        }
        reader.closeFile();
    } catch (const std::exception& error) {
        measured.failure = readErrorMessage(path, error);
    }
    return measured;
}

FileMeasurer::FileMeasurer(ReaderFactory makeReader, std::function<void()> resultReady)
    : shared_(std::make_shared<Shared>()) {
    shared_->makeReader = std::move(makeReader);
    shared_->resultReady = std::move(resultReady);
}

FileMeasurer::~FileMeasurer() {
    Shared& shared = *shared_;
    bool ended = false;
    {
        std::unique_lock lock(shared.mutex);
        shared.stopping = true;
        shared.waiting.clear();
        // A worker finishes the file it has; one that a file holds is given
        // up after the answer limit.
        ended = shared.workerEnded.wait_for(lock, fileAnswerLimit() + std::chrono::seconds(1),
                                            [&shared] { return shared.workers == 0; });
    }
    for (std::thread& thread : threads_) {
        if (ended)
            thread.join(); // its per-thread state goes before the caller goes on
        else
            thread.detach(); // it frees what it holds when the kernel lets it return
    }
}

// GUI thread.
void FileMeasurer::add(const QStringList& paths) {
    Shared& shared = *shared_;
    int start = 0;
    {
        std::lock_guard lock(shared.mutex);
        for (const QString& path : paths) {
            shared.waiting.push_back(path);
            shared.done.emplace_back();
        }
        const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
        const int wanted = std::min({kMaxThreads, cores, int(shared.waiting.size())});
        start = std::max(0, wanted - shared.workers);
        shared.workers += start;
    }
    added_ += uint64_t(paths.size());
    for (int i = 0; i < start; ++i)
        threads_.emplace_back([shared = shared_] { run(shared); });
}

// GUI thread.
std::optional<MeasuredFile> FileMeasurer::takeNext() {
    Shared& shared = *shared_;
    std::lock_guard lock(shared.mutex);
    if (shared.done.empty() || !shared.done.front()) {
        // The worker that finishes it says so.
        shared.wakePending = false;
        return std::nullopt;
    }
    MeasuredFile next = std::move(*shared.done.front());
    shared.done.pop_front();
    ++shared.taken;
    return next;
}

// GUI thread.
bool FileMeasurer::allTaken() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->taken == added_;
}

// GUI thread.
bool FileMeasurer::allMeasured() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->measured == added_;
}

// Worker thread.
void FileMeasurer::run(const std::shared_ptr<Shared>& sharedPointer) {
    Shared& shared = *sharedPointer;
    std::unique_ptr<IAudioReader> reader;
    try {
        reader = shared.makeReader();
    } catch (const std::exception&) {
        // Measured below without a reader: every file reports it.
    }
    while (true) {
        QString path;
        uint64_t index = 0;
        {
            std::lock_guard lock(shared.mutex);
            if (shared.stopping || shared.waiting.empty())
                break;
            path = std::move(shared.waiting.front());
            shared.waiting.pop_front();
            index = shared.handedOut++;
        }
        MeasuredFile measured;
        if (reader) {
            measured = measureFile(*reader, path);
        } else {
            measured.path = path;
            measured.failure = readErrorMessage(
                path, AppError(QStringLiteral("No reading component could be made.")));
        }
        bool wake = false;
        {
            std::lock_guard lock(shared.mutex);
            if (shared.stopping)
                break;
            shared.done[size_t(index - shared.taken)] = std::move(measured);
            ++shared.measured;
            // The GUI thread waits for the result it takes next, no other.
            wake = index == shared.taken && !shared.wakePending;
            if (wake)
                shared.wakePending = true;
        }
        if (wake)
            shared.resultReady();
    }
    reader.reset(); // on its own thread, before the worker counts as ended
    std::lock_guard lock(shared.mutex);
    --shared.workers;
    shared.workerEnded.notify_all();
}

} // namespace varnelo
