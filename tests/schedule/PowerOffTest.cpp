// The power-off against a private D-Bus daemon with a stand-in logind that
// records the call or refuses it; never the real system bus.
#include "MessageBoxCapture.h"
#include "PrivateSystemBus.h"
#include "TriggerRig.h"
#include "app/CommandRouter.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "audio/AudioEngine.h"
#include "joiner/JoinListWindow.h"
#include "platform/core/ErrorReport.h"
#include "schedule/ScheduleDialog.h"
#include "schedule/ScheduleTrigger.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTreeWidget>
#include <optional>

namespace varnelo::testing {
namespace {

class PowerOffTest : public PrivateSystemBus {
protected:
    // Sends one request and waits for its answer.
    std::optional<QString> request() {
        std::optional<QString> answer;
        LogindPowerOff().powerOff([&](const QString& failure) { answer = failure; });
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, 10000))
            ADD_FAILURE() << "no answer";
        return answer;
    }
};

TEST_F(PowerOffTest, AcceptedRequestIsNotInteractive) {
    ASSERT_TRUE(onPrivateBus());
    startLogind("accept");
    EXPECT_EQ(request(), QString());
    QTRY_COMPARE(calls(), QStringList{"PowerOff interactive=false"});
}

TEST_F(PowerOffTest, RefusalsAndFailuresCarryTheirReason) {
    ASSERT_TRUE(onPrivateBus());
    // No logind on the bus.
    const auto noService = request();
    ASSERT_TRUE(noService.has_value());
    EXPECT_TRUE(noService->startsWith("org.freedesktop.DBus.Error.ServiceUnknown"))
        << noService->toStdString();
    // A logind that refuses.
    startLogind("refuse");
    const auto refused = request();
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->startsWith("org.freedesktop.DBus.Error.AccessDenied: Power-off refused"))
        << refused->toStdString();
    EXPECT_EQ(calls().size(), 1);
    // A bus that is not there.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir_.filePath("gone")).toUtf8());
    const auto unreachable = request();
    ASSERT_TRUE(unreachable.has_value());
    EXPECT_TRUE(unreachable->contains("cannot be reached")) << unreachable->toStdString();
}

// The trigger with the real power-off: asked once in its second, a refusal
// goes to the log with its reason.
class TriggerPowerOffTest : public PowerOffTest {
protected:
    void runShutdownSecond(const char* logindMode) {
        ASSERT_TRUE(onPrivateBus());
        startLogind(logindMode);
        QTemporaryDir config;
        SettingsFile settings(config.filePath("Varn.ini"));
        settings.writeBool("timeclose", "bclose", true);
        settings.writeTime("Time", "Time", QTime(21, 0, 0));
        Schedule schedule(settings);
        ActionLog log;
        FakeScheduleHost host(log);
        LogindPowerOff logind;
        ComputerShutdown shutdown(host, logind);
        ScheduleTrigger trigger(schedule, host, shutdown);
        trigger.setClock([&] { return log.nowMs; });
        const QDate day(2026, 6, 1);
        log.nowMs = QDateTime(day, QTime(20, 59, 58)).toMSecsSinceEpoch();
        trigger.start();
        ::testing::internal::CaptureStderr();
        for (int step = 0; step < 16; ++step) { // four seconds, four messages each
            log.nowMs += 250;
            trigger.check();
        }
        QTRY_COMPARE(calls().size(), 1);
        // Any answer has arrived once a second request has been answered.
        std::optional<QString> later;
        LogindPowerOff().powerOff([&](const QString& f) { later = f; });
        QTRY_VERIFY(later.has_value());
        stderrText_ = QString::fromStdString(::testing::internal::GetCapturedStderr());
        EXPECT_EQ(calls().size(), 2);
        EXPECT_EQ(log.entries.filter("finish").size(), 1);
    }
    QString stderrText_;
};

TEST_F(TriggerPowerOffTest, AskedOnceInItsSecond) {
    runShutdownSecond("accept");
    EXPECT_FALSE(stderrText_.contains("refused")) << stderrText_.toStdString();
}

TEST_F(TriggerPowerOffTest, ARefusalIsLoggedWithItsReason) {
    runShutdownSecond("refuse");
    EXPECT_TRUE(stderrText_.contains("varnelo: automatic power-off refused: "
                                     "org.freedesktop.DBus.Error.AccessDenied: Power-off refused"))
        << stderrText_.toStdString();
}

// The real program: a recording that runs at the shutdown time is finished
// (closed, listed) before the request goes out.
TEST_F(PowerOffTest, TheProgramFinishesItsRecordingBeforeAsking) {
    ASSERT_TRUE(onPrivateBus());
    startLogind("accept");
    qputenv("VARNELO_SOUND_SERVER", "simulated");
    QTemporaryDir config;
    SettingsFile settings(config.filePath("Varn.ini"));
    settings.writeString("output", "path", config.filePath("out"));
    settings.writeBool("timeclose", "bclose", true);
    settings.writeTime("Time", "Time", QTime(22, 0, 0));
    const MessageBoxCapture boxes;
    // Outlives the program: its windows still read the clock as they close.
    qint64 fake = QDateTime(QDate(2026, 6, 2), QTime(21, 59, 59)).toMSecsSinceEpoch();
    {
        Program program(settings, AudioComponentSet::createDefault(),
                        QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
        MainWindow& main = *program.mainWindow;
        QSignalSpy ended(&main, &MainWindow::showSequenceEnded);
        main.show();
        ASSERT_TRUE(ended.wait(10000));
        program.trigger->setClock([&] { return fake; });
        program.trigger->check();
        program.commands->startRecording();
        QSignalSpy blocks(program.components.recorder.get(), &IRecorder::blockRecorded);
        while (blocks.size() < 3)
            ASSERT_TRUE(blocks.wait(5000));
        for (int step = 0; step < 8; ++step) {
            fake += 250;
            program.trigger->check();
        }
        QTRY_COMPARE(calls(), QStringList{"PowerOff interactive=false"});
        EXPECT_EQ(program.engine->takePhase(), TakePhase::Idle);
        ASSERT_EQ(program.listWindow->count(), 1);
        const QString path = program.listWindow->itemPath(0);
        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                                "default=noprint_wrappers=1:nokey=1", path});
        ASSERT_TRUE(probe.waitForFinished(30000));
        EXPECT_EQ(probe.exitCode(), 0);
        EXPECT_GE(probe.readAllStandardOutput().trimmed().toDouble(), 0.5);
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

} // namespace
} // namespace varnelo::testing
