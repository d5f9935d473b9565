// The schedule in the real program on the simulated sound server: scheduled
// begins and ends of real recordings (files read back by ffprobe), the stored
// schedule acting after a start without the dialog, the real heartbeat with
// the program idle, and what a power-off finishes first.
#include "MessageBoxCapture.h"
#include "app/CommandRouter.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "audio/AudioEngine.h"
#include "joiner/JoinListWindow.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/core/ErrorReport.h"
#include "platform/skin/SkinItem.h"
#include "schedule/ScheduleDialog.h"
#include "schedule/ScheduleTrigger.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace varnelo::testing {
namespace {

class ScheduledRecording : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("VARNELO_SOUND_SERVER", "simulated");
        ASSERT_TRUE(dir_.isValid());
        // The recording start stores the settings dialog, which took "path".
        settings_.writeString("output", "path", outDir());
        settings_.writeString("output", "dir", outDir());
    }
    void TearDown() override { program_.reset(); }
    void startProgram() {
        program_ = std::make_unique<Program>(settings_, AudioComponentSet::createDefault(),
                                             QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
        QSignalSpy ended(&mainWindow(), &MainWindow::showSequenceEnded);
        mainWindow().show();
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_TRUE(ended.first().first().toBool()) << boxes_.join('\n').toStdString();
    }
    // From now on the schedule sees `fakeMs` as the time; the message hook runs at once.
    void useFakeClock(qint64 ms) {
        fakeMs_ = ms;
        prog().trigger->setClock([this] { return fakeMs_; });
        catchErrors([this] { prog().trigger->check(); });
    }
    void moveClockTo(qint64 ms) {
        fakeMs_ = ms;
        catchErrors([this] { prog().trigger->check(); });
    }
    MainWindow& mainWindow() { return *program_->mainWindow; }
    Program& prog() { return *program_; }
    ScheduleDialog& sche() { return *prog().scheduleDialog; }
    bool recording() { return prog().engine->takePhase() != TakePhase::Idle; }
    bool playing() { return prog().engine->playbackPhase() != PlaybackPhase::Idle; }
    // The schedule dialog, once made, is a top-level window of its own.
    static bool scheduleDialogMade() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "scheduleDialog")
                return true;
        return false;
    }
    QString outDir() const { return dir_.filePath("out"); }
    QStringList outFiles() const { return QDir(outDir()).entryList(QDir::Files, QDir::Name); }
    int listed() { return program_->listWindow->count(); }
    QString shown(BoundObject& bound) {
        auto* item = dynamic_cast<SkinItem*>(bound.label);
        return item ? item->text() : QString();
    }
    void waitForBlocks(int blocks) {
        QSignalSpy delivered(prog().components.recorder.get(), &IRecorder::blockRecorded);
        while (delivered.size() < blocks)
            ASSERT_TRUE(delivered.wait(5000));
    }
    // The file's length in seconds as ffprobe reads it.
    static double probedSeconds(const QString& path) {
        QProcess probe;
        probe.start(QStandardPaths::findExecutable("ffprobe"),
                    {"-v", "error", "-show_entries", "format=duration:stream=codec_name", "-of",
                     "default=noprint_wrappers=1", path});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
            return -1;
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        if (!out.contains("codec_name=vorbis"))
            return -1;
        const auto m = QRegularExpression(R"(duration=([0-9.]+))").match(out);
        return m.hasMatch() ? m.captured(1).toDouble() : -1;
    }

    QTemporaryDir dir_;
    SettingsFile settings_{dir_.filePath("Varn.ini")};
    std::unique_ptr<Program> program_;
    testing::MessageBoxCapture boxCapture_;
    QStringList& boxes_ = boxCapture_.texts;
    qint64 fakeMs_ = 0;
};

const QDate kDay(2026, 5, 4);
qint64 at(QTime time) {
    return QDateTime(kDay, time).toMSecsSinceEpoch();
}

TEST_F(ScheduledRecording, BeginsAndEndsARealRecordingThatIsNeitherListedNorTagged) {
    startProgram();
    useFakeClock(at(QTime(9, 59, 58)));
    sche().everyDayOption->click();
    sche().windowBox(0)->setChecked(true);
    sche().beginPicker(0)->setTime(QTime(10, 0, 0));
    sche().endPicker(0)->setTime(QTime(10, 0, 5));
    moveClockTo(at(QTime(10, 0, 0)) + 10);
    ASSERT_TRUE(recording()) << boxes_.join('\n').toStdString();
    ASSERT_EQ(outFiles().size(), 1);
    // Its time and size show without any press on the window.
    waitForBlocks(6);
    QTRY_VERIFY(shown(mainWindow().display().fileSizeText).startsWith("File Size: "));
    QTRY_VERIFY(shown(mainWindow().display().timeText).startsWith("Time: "));
    moveClockTo(at(QTime(10, 0, 5)) + 900);
    EXPECT_FALSE(recording());
    EXPECT_EQ(listed(), 0);
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
    const double seconds = probedSeconds(QDir(outDir()).filePath(outFiles().first()));
    EXPECT_GE(seconds, 1.1) << "six blocks of 200 ms and more were captured";
}

TEST_F(ScheduledRecording, ABeginReplacesARecordingStartedByHandAndStopsPlayback) {
    startProgram();
    useFakeClock(at(QTime(7, 30, 0)));
    prog().commands->startRecording();
    ASSERT_TRUE(recording());
    waitForBlocks(2);
    prog().commands->stopRecording(); // listed: the one file playback can use
    ASSERT_EQ(listed(), 1);
    prog().commands->startPlayback();
    ASSERT_TRUE(playing()) << boxes_.join('\n').toStdString();
    sche().everyDayOption->click();
    sche().windowBox(1)->setChecked(true);
    sche().beginPicker(1)->setTime(QTime(8, 0, 0));
    sche().endPicker(1)->setTime(QTime(9, 0, 0));
    moveClockTo(at(QTime(8, 0, 0)));
    EXPECT_FALSE(playing());
    EXPECT_TRUE(recording());
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

TEST_F(ScheduledRecording, StoredScheduleActsAfterAStartWithoutTheDialog) {
    settings_.writeInteger("autorec", "format", 1);
    settings_.writeBool("autorec", "cb2", true);
    settings_.writeTime("autorec", "begintime2", QTime(12, 0, 2));
    settings_.writeTime("autorec", "endtime2", QTime(12, 0, 4));
    // The switch is on but no time is stored: no power-off at start-up.
    settings_.writeBool("timeclose", "bclose", true);
    startProgram();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    useFakeClock(at(QTime(12, 0, 0)));
    moveClockTo(at(QTime(12, 0, 2)));
    EXPECT_TRUE(recording());
    waitForBlocks(1);
    moveClockTo(at(QTime(12, 0, 4)));
    EXPECT_FALSE(recording());
    EXPECT_EQ(outFiles().size(), 1);
    EXPECT_FALSE(scheduleDialogMade()) << "the dialog is made when first opened";
    // The real clock's seconds around the start: nothing asked a power-off.
    ::testing::internal::CaptureStderr();
    prog().trigger->setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
    moveClockTo(now);
    prog().trigger->check();
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written.find("power-off"), std::string::npos) << written;
}

TEST_F(ScheduledRecording, TheHeartbeatBeginsAndEndsOnTheWallClockWithTheProgramIdle) {
    startProgram();
    const QDateTime now = QDateTime::currentDateTime();
    sche().everyDayOption->click();
    sche().windowBox(2)->setChecked(true);
    const QTime begin = now.time().addSecs(2);
    sche().beginPicker(2)->setTime(begin);
    sche().endPicker(2)->setTime(now.time().addSecs(4));
    // The wall clock as the trigger last read it before the recording was
    // on: the reading it acted on. (When the recording is seen to run says
    // more about a loaded machine than about the trigger.)
    // The clock is read until the program ends, after this test's locals.
    struct Decision {
        qint64 at = 0;
        bool begun = false;
    };
    const auto decision = std::make_shared<Decision>();
    prog().trigger->setClock([decision, this] {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        decision->begun = decision->begun || recording();
        if (!decision->begun)
            decision->at = ms;
        return ms;
    });
    QTRY_VERIFY_WITH_TIMEOUT(recording(), 5000);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(decision->at).time().second(), begin.second())
        << "acted in its own second";
    QTRY_VERIFY_WITH_TIMEOUT(!recording(), 5000);
    ASSERT_EQ(outFiles().size(), 1);
    EXPECT_GE(probedSeconds(QDir(outDir()).filePath(outFiles().first())), 1.5);
}

TEST_F(ScheduledRecording, PowerOffFinishesTheRecordingFirst) {
    startProgram();
    prog().commands->startRecording();
    waitForBlocks(2);
    bool ran = false;
    bool recordingFinished = false;
    prog().commands->finishForPowerOff([&] {
        ran = true;
        recordingFinished = !recording();
    });
    EXPECT_TRUE(ran && recordingFinished);
    EXPECT_EQ(listed(), 1) << "finished as a stop finishes it: listed";
    EXPECT_GT(probedSeconds(program_->listWindow->itemPath(0)), 0.3);
}

TEST_F(ScheduledRecording, AsTheSettingsDialogsSchedulePaneItWorksTheSame) {
    settings_.writeInteger("autorec", "format", 2);
    startProgram();
    EXPECT_FALSE(scheduleDialogMade());
    SettingsDialog& settingsDialog = *program_->settingsDialog;
    settingsDialog.show();
    settingsDialog.showPane(1); // another topic: the schedule dialog is not made for it
    EXPECT_FALSE(scheduleDialogMade());
    settingsDialog.hide();
    sche().noScheduleOption->click(); // a live edit, not stored
    settingsDialog.show();
    settingsDialog.showPane(2);
    EXPECT_TRUE(sche().isVisible());
    EXPECT_FALSE(sche().isModal());
    EXPECT_EQ(sche().pos(), settingsDialog.pos());
    EXPECT_TRUE(sche().specialDayOption->isChecked()) << "shown: the stored copy reloaded";
    sche().everyDayOption->click();
    settingsDialog.ok();
    EXPECT_EQ(settings_.readInteger("autorec", "format", -1), 2)
        << "the settings dialog's OK does not store the schedule";
    sche().okButton->click();
    EXPECT_FALSE(sche().isVisible());
    EXPECT_EQ(settings_.readInteger("autorec", "format", -1), 1);
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

} // namespace
} // namespace varnelo::testing
