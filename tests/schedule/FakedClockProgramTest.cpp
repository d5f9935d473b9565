// The real executable under libfaketime (Debian's faketime): its wall clock
// is moved at run time while its monotonic clock runs on, as when the
// computer wakes from sleep. A jump into a stored window begins its take at
// once; a jump past its end ends it. The file is judged by ffmpeg and by its
// own Ogg pages, read here.
#include "IndependentReader.h"
#include "ProgramProcess.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

// GCC and clang say differently that a sanitizer is on.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VARNELO_UNDER_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VARNELO_UNDER_SANITIZER
#endif
#endif

namespace varnelo::testing {
namespace {

const QString kProgram = QStringLiteral(VARNELO_BIN_DIR "/varnelo");

// libfaketime's multi-threaded library, as its package lists it.
QString fakeTimeLibrary() {
    QProcess dpkg;
    dpkg.start("dpkg", {"-L", "libfaketime"});
    if (!dpkg.waitForFinished(20000) || dpkg.exitCode() != 0)
        return {};
    for (const QByteArray& line : dpkg.readAllStandardOutput().split('\n'))
        if (line.endsWith("/libfaketimeMT.so.1"))
            return QString::fromUtf8(line);
    return {};
}

// Channels and sample rate of the file's audio, as ffprobe reads them.
std::pair<int, int> streamFormat(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                            "stream=channels,sample_rate", "-of", "csv=p=0", path});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return {0, 0};
    const QList<QByteArray> fields = probe.readAllStandardOutput().trimmed().split(',');
    if (fields.size() != 2)
        return {0, 0};
    // ffprobe lists the sample rate first.
    return {fields[1].toInt(), fields[0].toInt()};
}

class FakedClockProgram : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef VARNELO_UNDER_SANITIZER
        GTEST_SKIP() << "libfaketime cannot be preloaded before the sanitizer's runtime, which "
                        "must come first";
#endif
        ASSERT_TRUE(home_.isValid());
        library_ = fakeTimeLibrary();
        ASSERT_FALSE(library_.isEmpty()) << "libfaketime is missing (scripts/install-deps.sh)";
        stampFile_ = home_.home.filePath("faked-time");
    }
    void TearDown() override {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(20000);
        }
    }

    // From now on the program's wall clock reads `stamp` and runs on from it.
    void setClock(const char* stamp) {
        QFile file(stampFile_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("@") + stamp + '\n');
    }
    void start() {
        QProcessEnvironment env = home_.environment("print");
        env.insert("TZ", "UTC");
        env.insert("LD_PRELOAD", library_);
        env.insert("FAKETIME_TIMESTAMP_FILE", stampFile_);
        env.insert("FAKETIME_NO_CACHE", "1");
        env.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
        program_.setProcessEnvironment(env);
        program_.start(kProgram, {});
        ASSERT_TRUE(program_.waitForStarted(10000));
    }
    // Standard error up to a line holding `text`, gathered.
    bool logShows(const QByteArray& text) {
        return QTest::qWaitFor(
            [&] {
                log_ += program_.readAllStandardError();
                return log_.count(text) >= 1;
            },
            20000);
    }
    QString outDir() const {
        return home_.home.filePath("out");
    }
    QStringList outFiles() const {
        return QDir(outDir()).entryList(QDir::Files, QDir::Name);
    }

    ProgramHome home_;
    QString library_;
    QString stampFile_;
    QProcess program_;
    QByteArray log_;
};

TEST_F(FakedClockProgram, AJumpIntoAStoredWindowBeginsItsTakeAndAJumpPastItsEndEndsIt) {
    ASSERT_TRUE(QDir().mkpath(home_.config.filePath("varnelo")));
    {
        SettingsFile settings(home_.config.filePath("varnelo/Varn.ini"));
        settings.writeString("output", "path", outDir());
        settings.writeString("output", "dir", outDir());
        settings.writeInteger("autorec", "format", 1);
        settings.writeBool("autorec", "cb1", true);
        settings.writeTime("autorec", "begintime1", QTime(11, 0, 0));
        settings.writeTime("autorec", "endtime1", QTime(12, 0, 0));
    }
    setClock("2026-05-04 09:00:00");
    start();
    program_.setReadChannel(QProcess::StandardOutput);
    ASSERT_TRUE(QTest::qWaitFor([&] { return program_.canReadLine(); }, 20000));
    ASSERT_EQ(program_.readLine().trimmed(), "ready")
        << program_.readAllStandardError().toStdString();
    EXPECT_TRUE(outFiles().isEmpty()) << "nothing runs at 09:00";

    // Woken at 11:30: the window began at 11:00 and runs to 12:00.
    setClock("2026-05-04 11:30:00");
    ASSERT_TRUE(logShows("the clock went forward from 2026-05-04 09:00:")) << log_.toStdString();
    QElapsedTimer sinceBegin;
    sinceBegin.start();
    QString take;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList files = outFiles();
            if (files.size() != 1)
                return false;
            take = QDir(outDir()).filePath(files.first());
            return QFileInfo(take).size() > qint64{24} * 1024; // some seconds of sound
        },
        30000))
        << log_.toStdString();
    EXPECT_FALSE(test::oggStreamEnded(take)) << "still recording";

    // Woken again past its end: the take ends, the program runs on.
    setClock("2026-05-04 12:30:00");
    ASSERT_TRUE(logShows("to 2026-05-04 12:")) << log_.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::oggStreamEnded(take); }, 20000))
        << "the take was not finished";
    EXPECT_EQ(program_.state(), QProcess::Running);
    const qint64 recordedMs = sinceBegin.elapsed();
    // Every sample from the begin to the end: the take's length is the time
    // between the two jumps, give or take the second each took to be seen.
    const QByteArray sound = varnelo::test::decodedSound(take);
    const auto [channels, rate] = streamFormat(take);
    ASSERT_GT(channels * rate, 0);
    const double seconds = double(sound.size()) / (4.0 * channels * rate);
    EXPECT_NEAR(seconds, recordedMs / 1000.0, 1.5);
    EXPECT_GT(seconds, 1.0);
    EXPECT_EQ(outFiles().size(), 1) << "the window began once";
}

} // namespace
} // namespace varnelo::testing
