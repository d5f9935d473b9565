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
        ASSERT_TRUE(dir.isValid());
        // The recording start stores the settings dialog, which took "path".
        settings.WriteString("output", "path", OutDir());
        settings.WriteString("output", "dir", OutDir());
    }
    void TearDown() override { program.reset(); }
    void StartProgram() {
        program = std::make_unique<Program>(settings, AudioComponentSet::CreateDefault(),
                                            QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
        QSignalSpy ended(&Main(), &MainWindow::ShowSequenceEnded);
        Main().show();
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_TRUE(ended.first().first().toBool()) << boxes.join('\n').toStdString();
    }
    // From now on the schedule sees `fakeMs` as the time; the message hook runs at once.
    void UseFakeClock(qint64 ms) {
        fakeMs = ms;
        Prog().trigger->setClock([this] { return fakeMs; });
        catchErrors([this] { Prog().trigger->check(); });
    }
    void MoveClockTo(qint64 ms) {
        fakeMs = ms;
        catchErrors([this] { Prog().trigger->check(); });
    }
    MainWindow& Main() { return *program->mainWindow; }
    Program& Prog() { return *program; }
    ScheduleDialog& Sche() { return *Prog().scheduleDialog; }
    bool Recording() { return Prog().engine->takePhase() != TakePhase::Idle; }
    bool Playing() { return Prog().engine->playbackPhase() != PlaybackPhase::Idle; }
    // The schedule dialog, once made, is a top-level window of its own.
    static bool ScheduleDialogMade() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "scheduleDialog")
                return true;
        return false;
    }
    QString OutDir() const { return dir.filePath("out"); }
    QStringList OutFiles() const { return QDir(OutDir()).entryList(QDir::Files, QDir::Name); }
    int Listed() { return program->listWindow->Count(); }
    QString Shown(BoundObject& bound) {
        auto* item = dynamic_cast<SkinItem*>(bound.label);
        return item ? item->text() : QString();
    }
    void WaitForBlocks(int blocks) {
        QSignalSpy delivered(Prog().components.recorder.get(), &IRecorder::OnEndArrayRecord);
        while (delivered.size() < blocks)
            ASSERT_TRUE(delivered.wait(5000));
    }
    // The file's length in seconds as ffprobe reads it.
    static double ProbedSeconds(const QString& path) {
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

    QTemporaryDir dir;
    SettingsFile settings{dir.filePath("Varn.ini")};
    std::unique_ptr<Program> program;
    testing::MessageBoxCapture boxCapture;
    QStringList& boxes = boxCapture.texts;
    qint64 fakeMs = 0;
};

const QDate kDay(2026, 5, 4);
qint64 At(QTime time) {
    return QDateTime(kDay, time).toMSecsSinceEpoch();
}

TEST_F(ScheduledRecording, BeginsAndEndsARealRecordingThatIsNeitherListedNorTagged) {
    StartProgram();
    UseFakeClock(At(QTime(9, 59, 58)));
    Sche().everyDayOption->click();
    Sche().WindowBox(0)->setChecked(true);
    Sche().BeginPicker(0)->setTime(QTime(10, 0, 0));
    Sche().EndPicker(0)->setTime(QTime(10, 0, 5));
    MoveClockTo(At(QTime(10, 0, 0)) + 10);
    ASSERT_TRUE(Recording()) << boxes.join('\n').toStdString();
    ASSERT_EQ(OutFiles().size(), 1);
    // Its time and size show without any press on the window.
    WaitForBlocks(6);
    QTRY_VERIFY(Shown(Main().Display().fileSizeText).startsWith("File Size: "));
    QTRY_VERIFY(Shown(Main().Display().timeText).startsWith("Time: "));
    MoveClockTo(At(QTime(10, 0, 5)) + 900);
    EXPECT_FALSE(Recording());
    EXPECT_EQ(Listed(), 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    const double seconds = ProbedSeconds(QDir(OutDir()).filePath(OutFiles().first()));
    EXPECT_GE(seconds, 1.1) << "six blocks of 200 ms and more were captured";
}

TEST_F(ScheduledRecording, ABeginReplacesARecordingStartedByHandAndStopsPlayback) {
    StartProgram();
    UseFakeClock(At(QTime(7, 30, 0)));
    Prog().commands->StartRecording();
    ASSERT_TRUE(Recording());
    WaitForBlocks(2);
    Prog().commands->StopRecording(); // listed: the one file playback can use
    ASSERT_EQ(Listed(), 1);
    Prog().commands->StartPlayback();
    ASSERT_TRUE(Playing()) << boxes.join('\n').toStdString();
    Sche().everyDayOption->click();
    Sche().WindowBox(1)->setChecked(true);
    Sche().BeginPicker(1)->setTime(QTime(8, 0, 0));
    Sche().EndPicker(1)->setTime(QTime(9, 0, 0));
    MoveClockTo(At(QTime(8, 0, 0)));
    EXPECT_FALSE(Playing());
    EXPECT_TRUE(Recording());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(ScheduledRecording, StoredScheduleActsAfterAStartWithoutTheDialog) {
    settings.WriteInteger("autorec", "format", 1);
    settings.WriteBool("autorec", "cb2", true);
    settings.WriteTime("autorec", "begintime2", QTime(12, 0, 2));
    settings.WriteTime("autorec", "endtime2", QTime(12, 0, 4));
    // The switch is on but no time is stored: no power-off at start-up.
    settings.WriteBool("timeclose", "bclose", true);
    StartProgram();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    UseFakeClock(At(QTime(12, 0, 0)));
    MoveClockTo(At(QTime(12, 0, 2)));
    EXPECT_TRUE(Recording());
    WaitForBlocks(1);
    MoveClockTo(At(QTime(12, 0, 4)));
    EXPECT_FALSE(Recording());
    EXPECT_EQ(OutFiles().size(), 1);
    EXPECT_FALSE(ScheduleDialogMade()) << "the dialog is made when first opened";
    // The real clock's seconds around the start: nothing asked a power-off.
    ::testing::internal::CaptureStderr();
    Prog().trigger->setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
    MoveClockTo(now);
    Prog().trigger->check();
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written.find("power-off"), std::string::npos) << written;
}

TEST_F(ScheduledRecording, TheHeartbeatBeginsAndEndsOnTheWallClockWithTheProgramIdle) {
    StartProgram();
    const QDateTime now = QDateTime::currentDateTime();
    Sche().everyDayOption->click();
    Sche().WindowBox(2)->setChecked(true);
    const QTime begin = now.time().addSecs(2);
    Sche().BeginPicker(2)->setTime(begin);
    Sche().EndPicker(2)->setTime(now.time().addSecs(4));
    // The wall clock as the trigger last read it before the recording was
    // on: the reading it acted on. (When the recording is seen to run says
    // more about a loaded machine than about the trigger.)
    // The clock is read until the program ends, after this test's locals.
    struct Decision {
        qint64 at = 0;
        bool begun = false;
    };
    const auto decision = std::make_shared<Decision>();
    Prog().trigger->setClock([decision, this] {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        decision->begun = decision->begun || Recording();
        if (!decision->begun)
            decision->at = ms;
        return ms;
    });
    QTRY_VERIFY_WITH_TIMEOUT(Recording(), 5000);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(decision->at).time().second(), begin.second())
        << "acted in its own second";
    QTRY_VERIFY_WITH_TIMEOUT(!Recording(), 5000);
    ASSERT_EQ(OutFiles().size(), 1);
    EXPECT_GE(ProbedSeconds(QDir(OutDir()).filePath(OutFiles().first())), 1.5);
}

TEST_F(ScheduledRecording, PowerOffFinishesTheRecordingFirst) {
    StartProgram();
    Prog().commands->StartRecording();
    WaitForBlocks(2);
    bool ran = false;
    bool recordingFinished = false;
    Prog().commands->finishForPowerOff([&] {
        ran = true;
        recordingFinished = !Recording();
    });
    EXPECT_TRUE(ran && recordingFinished);
    EXPECT_EQ(Listed(), 1) << "finished as a stop finishes it: listed";
    EXPECT_GT(ProbedSeconds(program->listWindow->ItemPath(0)), 0.3);
}

TEST_F(ScheduledRecording, AsTheSettingsDialogsSchedulePaneItWorksTheSame) {
    settings.WriteInteger("autorec", "format", 2);
    StartProgram();
    EXPECT_FALSE(ScheduleDialogMade());
    SettingsDialog& settingsDialog = *program->settingsDialog;
    settingsDialog.show();
    settingsDialog.ShowPane(1); // another topic: the schedule dialog is not made for it
    EXPECT_FALSE(ScheduleDialogMade());
    settingsDialog.hide();
    Sche().noScheduleOption->click(); // a live edit, not stored
    settingsDialog.show();
    settingsDialog.ShowPane(2);
    EXPECT_TRUE(Sche().isVisible());
    EXPECT_FALSE(Sche().isModal());
    EXPECT_EQ(Sche().pos(), settingsDialog.pos());
    EXPECT_TRUE(Sche().specialDayOption->isChecked()) << "shown: the stored copy reloaded";
    Sche().everyDayOption->click();
    settingsDialog.Ok();
    EXPECT_EQ(settings.ReadInteger("autorec", "format", -1), 2)
        << "the settings dialog's OK does not store the schedule";
    Sche().okButton->click();
    EXPECT_FALSE(Sche().isVisible());
    EXPECT_EQ(settings.ReadInteger("autorec", "format", -1), 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

} // namespace
} // namespace varnelo::testing
