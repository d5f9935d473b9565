// A take on a real PulseAudio daemon of its own through the computer's sleep,
// the daemon gone when the computer wakes (its stream does not survive) and
// back a moment later: the take waits for it as after an outage and goes on
// in the same file, whose chapters (as ffprobe reads them) mark the slept
// span and the wait.
#include "DesktopBus.h"
#include "EngineFixture.h"
#include "IndependentReader.h"
#include "PrivateSoundServer.h"
#include "PulseTestSupport.h"
#include "SignalPlayer.h"
#include "audio/AudioEngine.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/audio/visual/SpectrumDisplay.h"
#include "platform/shell/DbusDesktopSession.h"
#include "settings/SettingsFile.h"

#include <QTemporaryDir>

namespace varnelo::testing {
namespace {

TEST(PulseSleep, AStreamTheSleepBrokeIsConnectedAgainAndTheTakeGoesOn) {
    qunsetenv("VARNELO_SOUND_SERVER"); // the real sound server's components
    DesktopBus bus;
    const QString failure = bus.start(QStringLiteral("logind"));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    PrivateSoundServer daemon;
    ASSERT_TRUE(daemon.started());
    QTemporaryDir dir;
    SettingsFile settings(dir.filePath("Varn.ini"));
    settings.writeString("output", "dir", dir.filePath("out"));
    settings.writeBool("output", "rb_cust", true);
    EngineStandIns standIns;
    SoundInput input = createSoundInput();
    std::unique_ptr<IPlayer> player = createAudioPlayer();
    std::unique_ptr<IAudioWriter> writer = createAudioWriter();
    SpectrumDisplay visual;
    AudioEngine engine(settings, *input.recorder, *writer, createAudioReader, *player, visual,
                       standIns.display.objects, standIns.playlist, standIns.host);
    input.mixer->selectDevice(0);
    const int line = lineNamed(*input.mixer, QStringLiteral("Monitor of Null_Output"));
    ASSERT_GT(line, 0);
    input.mixer->selectLine(line);
    input.mixer->setLineSelected(true);
    auto sound = std::make_unique<SignalPlayer>(SignalPlayer::Signal::Sweep, "varnelo_null",
                                                SignalPlayer::Buffer::Short);

    DbusDesktopSession session(QStringLiteral("varnelo"));
    QObject::connect(&session, &IDesktopSession::sleepComing, &engine,
                     [&] { engine.prepareForSleep(); });
    QObject::connect(&session, &IDesktopSession::wokeUp, &engine, [&] { engine.wakeUp(); });
    engine.startRecording();
    ASSERT_TRUE(takeOpen(engine)) << standIns.boxes.texts.join(QChar(10)).toStdString();
    session.delaySleepAndShutdown(true);
    ASSERT_FALSE(bus.waitFor("logind Inhibit").isEmpty());
    // The monitor's first sound comes a while after its player starts.
    QTRY_VERIFY_WITH_TIMEOUT(engine.shownPosition() > 44100 * 3 / 2, 10000);

    bus.announce("sleep");
    const QString went = bus.waitFor("sleep went on after");
    EXPECT_FALSE(went.isEmpty() || went.contains("ran out")) << went.toStdString();
    const double asleepAt = double(engine.shownPosition()) / 44100;
    // The server goes while the computer sleeps.
    sound.reset();
    daemon.kill();
    bus.announce("wake");
    ASSERT_FALSE(bus.waitFor("woke").isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(standIns.display.formatText.text,
                              QStringLiteral("Waiting for the sound server..."), 5000);
    ASSERT_TRUE(daemon.start());
    sound = std::make_unique<SignalPlayer>(SignalPlayer::Signal::Sweep, "varnelo_null",
                                           SignalPlayer::Buffer::Short);
    QTRY_COMPARE_WITH_TIMEOUT(standIns.display.formatText.text,
                              QStringLiteral("File Info: Stereo 300Q 44100HZ"), 15000);
    QTest::qWait(1000);
    engine.stopRecording();
    EXPECT_TRUE(standIns.boxes.texts.isEmpty())
        << standIns.boxes.texts.join(QChar(10)).toStdString();

    const QStringList chapters = test::probedChapters(engine.takeFileName());
    ASSERT_EQ(chapters.size(), 3) << chapters.join("; ").toStdString();
    EXPECT_EQ(chapters[0].section(' ', 1), "The computer was asleep");
    EXPECT_EQ(chapters[1].section(' ', 1), "No sound: the sound server was away");
    EXPECT_EQ(chapters[2].section(' ', 1), "Sound again");
    // The slept span is not in the file: the wait begins where the sleep did.
    const double asleep = chapters[0].section(' ', 0, 0).toDouble() / 1000;
    EXPECT_NEAR(asleep, asleepAt, 0.05);
    EXPECT_EQ(chapters[1].section(' ', 0, 0), chapters[0].section(' ', 0, 0));
    EXPECT_GT(asleep, 1.4);
}

} // namespace
} // namespace varnelo::testing
