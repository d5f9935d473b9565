// The real program as a process, with a take the stored schedule begins, and
// the desktop's services on a private bus: a program killed holds nothing of
// the desktop's; a program whose session ends (a termination signal, its X
// server gone) finishes its take first.
#include "DesktopBus.h"
#include "IndependentReader.h"
#include "ProgramProcess.h"
#include "schedule/ScheduleKeys.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <csignal>

namespace varnelo::testing {
namespace {

class SessionProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        const QString failure = bus_.start(QStringLiteral("gnome,logind"));
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        outDir_ = home_.home.path() + "/takes";
        // A window of the stored schedule begins two seconds after the start.
        QDir().mkpath(home_.config.path() + "/varnelo");
        SettingsFile settings(home_.config.path() + "/varnelo/Varn.ini");
        settings.writeString("output", "dir", outDir_);
        settings.writeString("output", "path", outDir_);
        const QTime begin = QTime::currentTime().addSecs(2);
        settings.write(schedule_keys::kMode, 1);
        settings.write(schedule_keys::kWindowOn[0], true);
        settings.write(schedule_keys::kBegin[0], begin);
        settings.write(schedule_keys::kEnd[0], begin.addSecs(600));
    }
    void TearDown() override {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
        if (xvfb_.state() != QProcess::NotRunning) {
            xvfb_.kill();
            xvfb_.waitForFinished(5000);
        }
    }

    void start(const QString& platform = QStringLiteral("offscreen"), const QString& display = {}) {
        QProcessEnvironment env = home_.environment("print", platform);
        // The private bus, only: the test's guard checked it.
        ASSERT_TRUE(bus_.address.startsWith("unix:path=/tmp/"));
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address);
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", bus_.address);
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        program_.setProcessEnvironment(env);
        program_.start(QStringLiteral(VARNELO_BIN_DIR "/varnelo"));
        ASSERT_TRUE(program_.waitForStarted(10000));
    }
    // The scheduled take has begun: the desktop was told.
    QString waitForTake() {
        const QString line = bus_.waitFor("gnome Inhibit", 20000);
        // First the schedule's window ahead, then the take.
        const QString take = line.contains("Recording to ") ? line : bus_.waitFor("gnome Inhibit");
        EXPECT_TRUE(take.contains(" flags=4 reason=Recording to ")) << take.toStdString();
        EXPECT_FALSE(bus_.waitFor("logind Inhibit").isEmpty());
        const QStringList files = QDir(outDir_).entryList(QDir::Files);
        EXPECT_EQ(files.size(), 1) << files.join(' ').toStdString();
        return files.isEmpty() ? QString() : outDir_ + "/" + files.first();
    }
    // Lets the take record a while.
    void record(int ms) { QTest::qWait(ms); }

    ProgramHome home_;
    DesktopBus bus_;
    QString outDir_;
    QProcess program_;
    QProcess xvfb_;
};

TEST_F(SessionProgram, AKilledProgramHoldsNothing) {
    start();
    waitForTake();
    program_.kill();
    ASSERT_TRUE(program_.waitForFinished(10000));
    // Every inhibitor went with the program's bus connections.
    EXPECT_FALSE(bus_.waitFor("logind released").isEmpty())
        << bus_.lines().join('\n').toStdString();
    QTRY_COMPARE_WITH_TIMEOUT(bus_.lines().filter(" gone cookie=").size(), 3, 10000);
}

TEST_F(SessionProgram, ATerminationSignalFinishesTheTake) {
    start();
    const QString path = waitForTake();
    record(1000);
    program_.terminate(); // SIGTERM
    ASSERT_TRUE(program_.waitForFinished(20000));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(test::oggStreamEnded(path)) << "the take's file was not finished";
    EXPECT_GE(test::decodedSound(path).size() / int(2 * sizeof(float)), 44100);
}

TEST_F(SessionProgram, TheXServerGoingAwayFinishesTheTake) {
    xvfb_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb_.waitForStarted(10000)) << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_.waitForReadyRead(20000));
    const QString display = ':' + QString::fromLatin1(xvfb_.readLine()).trimmed();
    start(QStringLiteral("xcb"), display);
    const QString path = waitForTake();
    record(1000);
    xvfb_.kill(); // the session's display server ends
    ASSERT_TRUE(program_.waitForFinished(20000));
    EXPECT_TRUE(test::oggStreamEnded(path)) << "the take's file was not finished";
    EXPECT_GE(test::decodedSound(path).size() / int(2 * sizeof(float)), 44100);
}

} // namespace
} // namespace varnelo::testing
