// A take through the computer's sleep: the engine on the simulated sound
// server, whose line plays the counting signal on a hand-driven clock, and
// the desktop session on a private bus whose stand-in logind announces the
// sleep. Before logind may go on, every sample captured is in the file on
// the disk; on waking the take goes on in the same file, with no silence for
// the slept span, which its comments mark.
#include "CountingLine.h"
#include "DesktopBus.h"
#include "IndependentReader.h"
#include "SimEngineRig.h"
#include "TestSignals.h"
#include "platform/shell/DbusDesktopSession.h"

#include <QFile>

namespace varnelo::testing {
namespace {

constexpr int64_t kRate = 44100;

class SleepTake : public SimEngineRig {
protected:
    void SetUp() override {
        const QString failure = bus_.start(QStringLiteral("logind"));
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        ASSERT_EQ(qgetenv("DBUS_SYSTEM_BUS_ADDRESS"), bus_.address.toUtf8());
        SimEngineRig::SetUp();
        playCountingLine(*server_);
        session_ = std::make_unique<DbusDesktopSession>(QStringLiteral("varnelo"));
        // As the program wires it.
        QObject::connect(session_.get(), &IDesktopSession::sleepComing, &engine_,
                         [this] { engine_.prepareForSleep(); });
        QObject::connect(session_.get(), &IDesktopSession::wokeUp, &engine_,
                         [this] { engine_.wakeUp(); });
    }
    void TearDown() override { session_.reset(); }

    // Starts a take whose file the sleep waits for.
    void startTake(int format) {
        settings_.writeInteger("output", "format", format);
        engine_.startRecording();
        ASSERT_TRUE(takeOpen(engine_)) << errors.join('\n').toStdString();
        session_->delaySleepAndShutdown(true);
        ASSERT_FALSE(bus_.waitFor("logind Inhibit").isEmpty());
    }
    // The computer sleeps `asleepMs` of the sound server's clock, then wakes.
    // Returns what the file held when logind went on with the sleep.
    QByteArray sleep(int64_t asleepMs) {
        bus_.announce("sleep");
        const QString went = bus_.waitFor("sleep went on after");
        EXPECT_FALSE(went.isEmpty()) << bus_.lines().join('\n').toStdString();
        EXPECT_FALSE(went.contains("ran out"))
            << "logind waited for nothing: " << went.toStdString();
        QFile file(engine_.takeFileName());
        const QByteArray held = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        Run(asleepMs); // the line goes on playing; nothing records it
        bus_.announce("wake");
        EXPECT_FALSE(bus_.waitFor("woke").isEmpty());
        // Taken again for the next sleep.
        EXPECT_FALSE(bus_.waitFor("logind Inhibit").isEmpty());
        return held;
    }

    DesktopBus bus_;
    std::unique_ptr<DbusDesktopSession> session_;
};

TEST_F(SleepTake, EverySampleBeforeTheSleepIsOnTheDiskAndTheTakeGoesOnAfterIt) {
    startTake(4); // RAW: every sample as captured
    Run(1230);
    const QByteArray atSleep = sleep(5000);
    const std::vector<int64_t> before = decodeCounts(atSleep);
    EXPECT_EQ(int64_t(before.size()), 1230 * kRate / 1000)
        << "captured before the sleep, not written";
    Run(870);
    engine_.stopRecording();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    QFile file(out("ZEV.raw"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << outFiles().join(' ').toStdString();
    const std::vector<int64_t> counts = decodeCounts(file.readAll());
    // No silence for the five slept seconds: the file is as long as the
    // time the take was awake, every sample of it there.
    EXPECT_EQ(int64_t(counts.size()), (1230 + 870) * kRate / 1000);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.front(), 0);
    EXPECT_EQ(firstBreak(counts), -1) << "a sample lost or repeated around the sleep";
}

TEST_F(SleepTake, TheSleptSpanIsMarkedInTheFilesComments) {
    startTake(0); // OGG
    Run(2000);
    sleep(3000);
    Run(1000);
    engine_.stopRecording();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(test::probedChapters(out("ZEV.OGG")),
              (QStringList{"2000 The computer was asleep", "2000 Sound again"}));
    const QByteArray sound = test::decodedSound(out("ZEV.OGG"));
    EXPECT_NEAR(double(sound.size()) / (2 * sizeof(float)) / kRate, 3.0, 0.01);
}

// A paused take's file goes to the disk too; the wake leaves it paused.
TEST_F(SleepTake, APausedTakeStaysPaused) {
    startTake(4);
    Run(500);
    engine_.pauseResumeRecording();
    sleep(1000);
    EXPECT_EQ(engine_.takePhase(), TakePhase::Paused);
    engine_.pauseResumeRecording();
    Run(500);
    engine_.stopRecording();
    QFile file(out("ZEV.raw"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<int64_t> counts = decodeCounts(file.readAll());
    EXPECT_EQ(int64_t(counts.size()), 1000 * kRate / 1000);
    EXPECT_EQ(firstBreak(counts), -1);
}

} // namespace
} // namespace varnelo::testing
