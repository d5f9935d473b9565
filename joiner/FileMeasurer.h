#pragma once

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace varnelo {

class IAudioReader;
class IAudioWriter;

// What the join list shows of a file it takes: its duration and length, or
// the message of a file that cannot be read.
struct MeasuredFile {
    QString path;
    int64_t duration = 0; // milliseconds
    int64_t length = 0;   // sample positions
    QString failure;      // "Read <path> error!!" and why; empty when the file was read
};

// Opens, measures and closes one file on `reader`. Any thread (the reader's own).
MeasuredFile measureFile(IAudioReader& reader, const QString& path);

// Measures the files added to the join list on worker threads, one reading
// component each (made by `makeReader` on its thread), as many threads as
// the machine has cores (at most kMaxThreads), and hands the results out in
// the order the files were given, whichever finished first. A file that
// stops answering holds its thread for the answer limit at most (the
// reading component's open is bounded).
class FileMeasurer {
public:
    static constexpr int kMaxThreads = 4;
    using ReaderFactory = std::function<std::unique_ptr<IAudioReader>()>;

    // `resultReady` runs on a worker thread when the next result in order
    // may be ready to take (at most once until the next takeNext); it must
    // only post to the GUI thread.
    FileMeasurer(ReaderFactory makeReader, std::function<void()> resultReady);
    // Drops the files not measured yet and returns once the workers have
    // ended; a worker that a file holds longer than the answer limit is left
    // behind with what it owns.
    ~FileMeasurer();
    FileMeasurer(const FileMeasurer&) = delete;
    FileMeasurer& operator=(const FileMeasurer&) = delete;

    // GUI thread: measures `paths` after those added before.
    void add(const QStringList& paths);
    // GUI thread: the next result in order, or nothing when it is not ready.
    std::optional<MeasuredFile> takeNext();
    // GUI thread: every file added has been taken.
    bool allTaken() const;
    // GUI thread: every file added has been measured (not all taken perhaps).
    bool allMeasured() const;

private:
    // What the GUI thread and the workers share; the last to let go frees it.
    struct Shared {
        std::mutex mutex;
        std::condition_variable workerEnded;
        std::deque<QString> waiting;                  // not handed to a worker yet
        std::deque<std::optional<MeasuredFile>> done; // from the next to take on
        uint64_t taken = 0;                           // results taken so far
        uint64_t handedOut = 0;                       // files handed to workers so far
        uint64_t measured = 0;                        // results stored so far
        int workers = 0;                              // running
        bool stopping = false;
        bool wakePending = false;
        ReaderFactory makeReader;
        std::function<void()> resultReady;
    };

    // Worker thread.
    static void run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> threads_;
    uint64_t added_ = 0; // GUI thread
};

} // namespace varnelo
