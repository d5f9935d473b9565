// File work that ends in time leaves nothing of its thread behind when the
// call returns: no per-thread state freed later in a race with the caller
// (a leak checker run right after would see it as lost), on the program's
// thread, whose wait runs events, as on any other thread, whose wait blocks.
#include "platform/core/BoundedFileWork.h"
#include "platform/core/AppError.h"

#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace varnelo {
namespace {

using Ended = std::shared_ptr<std::atomic<bool>>;

// Lives in the work's thread-local storage: its end is the thread's end.
struct ThreadEndMark {
    Ended ended;
    ~ThreadEndMark() { *ended = true; }
};

// Opens a file (a QObject on the work's thread, so Qt's per-thread data is
// made there too) and arms the mark; returns whether the file opened.
bool workWithMark(const Ended& ended) {
    thread_local ThreadEndMark mark{ended};
    QFile file(QStringLiteral(VARNELO_SOURCE_DIR "/CMakeLists.txt"));
    return file.open(QIODevice::ReadOnly);
}

enum class Caller { ProgramThread, OtherThread };

class BoundedFileWorkTest : public ::testing::TestWithParam<Caller> {
protected:
    // Runs `call` on the thread the case names.
    template <typename Call> void onCaller(Call call) {
        if (GetParam() == Caller::ProgramThread)
            call();
        else
            std::thread(call).join();
    }
};

TEST_P(BoundedFileWorkTest, WorkDoneInTimeHasEndedItsThreadOnReturn) {
    for (int round = 0; round < 20; ++round) {
        const Ended ended = std::make_shared<std::atomic<bool>>(false);
        bool opened = false;
        bool endedOnReturn = false;
        onCaller([&] {
            opened =
                runBoundedFileWork(QStringLiteral("test"), [ended] { return workWithMark(ended); });
            endedOnReturn = *ended;
        });
        ASSERT_TRUE(opened);
        ASSERT_TRUE(endedOnReturn) << "round " << round;
    }
}

TEST_P(BoundedFileWorkTest, AnErrorOfTheWorkReachesTheCallerAfterItsThreadEnded) {
    const Ended ended = std::make_shared<std::atomic<bool>>(false);
    QString message;
    bool endedOnError = false;
    onCaller([&] {
        try {
            runBoundedFileWork(QStringLiteral("test"), std::function<void()>([ended] {
                                   workWithMark(ended);
                                   throw AppError(QStringLiteral("Cannot read test: damaged"));
                               }));
        } catch (const AppError& error) {
            message = error.message();
            endedOnError = *ended;
        }
    });
    EXPECT_EQ(message, QStringLiteral("Cannot read test: damaged"));
    EXPECT_TRUE(endedOnError);
}

INSTANTIATE_TEST_SUITE_P(Callers, BoundedFileWorkTest,
                         ::testing::Values(Caller::ProgramThread, Caller::OtherThread),
                         [](const auto& instance) {
                             return instance.param == Caller::ProgramThread ? "ProgramThread"
                                                                            : "OtherThread";
                         });

} // namespace
} // namespace varnelo
