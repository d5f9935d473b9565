// One simulated hour of recording with a new file every minute, on the
// simulated sound server's hand-driven clock: every sample of the source is
// in exactly one file, in order, and the program's memory stays flat.
#include "SimEngineRig.h"

#include <QFile>
#include <QFileInfo>
#include <fstream>
#include <string>
#include <unistd.h>

// GCC and clang say differently that the address sanitizer is on.
#if defined(__SANITIZE_ADDRESS__)
#define VARNELO_UNDER_ASAN
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNELO_UNDER_ASAN
#endif
#endif

namespace varnelo::testing {
namespace {

constexpr int kRate = 8000; // mono 16-bit RAW keeps the hour small on disk
constexpr int kMinutes = 60;
constexpr int64_t kPartFrames = int64_t(kRate) * 60;

// Resident memory of this process in KB.
int64_t residentKb() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Compares a finished part with the source from `first` on; false at the
// first sample that differs.
::testing::AssertionResult partIsTheSource(const SimulatedSoundServer& server, const QString& path,
                                           int64_t first, int64_t frames) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << path.toStdString() << " cannot be read";
    const QByteArray pcm = file.readAll();
    if (pcm.size() != frames * 2)
        return ::testing::AssertionFailure()
               << path.toStdString() << " holds " << pcm.size() / 2 << " samples, not " << frames;
    std::vector<float> expected(static_cast<size_t>(frames));
    server.render(first, frames, kRate, 1, expected.data());
    const auto* got = reinterpret_cast<const int16_t*>(pcm.constData());
    for (int64_t i = 0; i < frames; ++i)
        if (std::abs(got[i] - std::lround(expected[size_t(i)] * 32767.0)) > 1)
            return ::testing::AssertionFailure() << path.toStdString() << ": sample " << i
                                                 << " (source sample " << first + i << ") differs";
    return ::testing::AssertionSuccess();
}

using Soak = SimEngineRig;

TEST_F(Soak, AnHourWithANewFileEveryMinuteKeepsEverySampleOnceInOrder) {
    settings_.writeInteger("output", "format", 4);
    settings_.writeInteger("raw", "c", 0); // mono
    settings_.writeInteger("raw", "f", 1); // 8000 Hz
    settings_.writeInteger("raw", "b", 5); // 16 bits
    settings_.writeBool("file", "enlength", true);
    settings_.writeBool("file", "rbtime", true);
    settings_.writeString("file", "timet", "60");
    settings_.writeBool("file", "limit_n", true);
    engine_.startRecording();
    ASSERT_EQ(display.formatText.text, "File Info: Mono 16B 8000HZ");

    // Each finished part is checked and removed at once, so the hour needs
    // one part's room on disk.
    int64_t checked = 0;
    int checkedParts = 0;
    auto checkFinishedParts = [&](int64_t partFrames) {
        for (; checkedParts < host.listed.size(); ++checkedParts) {
            const QString part = host.listed[checkedParts];
            ASSERT_TRUE(partIsTheSource(*server_, part, checked, partFrames));
            checked += partFrames;
            ASSERT_TRUE(QFile::remove(part));
        }
    };
    int64_t settledKb = 0;
    for (int minute = 1; minute <= kMinutes; ++minute) {
        Run(60000, 50);
        ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
        checkFinishedParts(kPartFrames);
        if (HasFatalFailure())
            return;
        // The stand-in display keeps every text it was given; the program does not.
        for (FakeSkinObject* object : {&display.timeText, &display.playBar, &display.fileSizeText,
                                       &display.fileNameText, &display.formatText}) {
            object->texts.clear();
            object->positions.clear();
        }
        // The first minutes fill the allocator's pools and the encoder's buffers.
        if (minute == 5)
            settledKb = residentKb();
    }
    const int64_t endKb = residentKb();
    // Half a minute more, then the stop: the last part holds just that.
    Run(30000, 50);
    engine_.stopRecording();
    checkFinishedParts(kPartFrames / 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();

    ASSERT_EQ(host.listed.size(), kMinutes + 1);
    EXPECT_EQ(checked, kMinutes * kPartFrames + kPartFrames / 2);
    EXPECT_EQ(host.listed[0], out("ZEV.raw"));
    EXPECT_EQ(host.listed[kMinutes], out(QStringLiteral("ZEV-%1.raw").arg(kMinutes + 1)));
#if !defined(VARNELO_UNDER_ASAN)
    // Under the address sanitizer freed memory is held back on purpose.
    // A part's worth of samples is 960 KB: a part kept would show at once.
    EXPECT_LT(endKb - settledKb, 1024) << "from " << settledKb << " KB to " << endKb << " KB";
#else
    (void)endKb;
    (void)settledKb;
#endif
}

} // namespace
} // namespace varnelo::testing
