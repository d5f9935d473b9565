// The join as the user runs it: the program's windows on the simulated sound
// server, files added through the join list, the real save dialog answered,
// commands given while the join runs.

#include "../support/ApplicationErrors.h"
#include "JoinFixtures.h"
#include "ListFilling.h"
#include "MessageBoxCapture.h"
#include "SaveDialogAnswer.h"
#include "app/CommandRouter.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "audio/AudioEngine.h"
#include "joiner/JoinListWindow.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/core/AppError.h"
#include "platform/core/ErrorReport.h"
#include "platform/shell/DesktopShell.h"
#include "schedule/ScheduleDialog.h"
#include "schedule/ScheduleTrigger.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace varnelo::testing {
namespace {

// The three sources differ in format, sample rate and channels, so the join has to convert each
// one into a single output. Only hz and seconds are read by the checks below. The second tone is
// the item the tests wait on while it shows "Converting".
const Tone kFirst{"w500_44k_stereo.wav", 500, 44100, 2, 1.5, wav16()};
const Tone kSecond{"w900_22k_mono.mp3", 900, 22050, 1, 2.0, mp3()};
const Tone kThird{"w1300_32k_mono.ogg", 1300, 32000, 1, 1.5, ogg()};

class JoinWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The sound server is chosen in the environment before the Program is made, so that the
        // program runs on the simulated server.
        qputenv("VARNELO_SOUND_SERVER", "simulated");
        ASSERT_TRUE(dir_.isValid());
        settings_ = std::make_unique<SettingsFile>(dir_.filePath("Varn.ini"));
        settings_->writeString("output", "dir", dir_.filePath("out"));
        // The desktop opener is swapped for one that only records URLs. A join that opens its
        // output folder then adds to opened_ instead of opening anything. TearDown puts the
        // previous opener back.
        previousOpener_ = setDesktopOpener([this](const QUrl& url) { opened_ << url; });
        program_ = std::make_unique<Program>(*settings_, AudioComponentSet::createDefault(),
                                             QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
        // The spy exists before show() so the end of the show sequence cannot be missed. Its first
        // argument must be true. On failure, the captured message boxes are printed to explain
        // why.
        QSignalSpy ended(&mainWindow(), &MainWindow::showSequenceEnded);
        mainWindow().show();
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_TRUE(ended.first().first().toBool()) << boxes_.join('\n').toStdString();

        for (const Tone* tone : {&kFirst, &kSecond, &kThird}) {
            paths_ << makeTone(dir_.path(), *tone);
            // An empty path means makeTone could not write the tone, and every later check would
            // be meaningless.
            ASSERT_FALSE(paths_.last().isEmpty());
        }
        // The chooser hands over the three paths in place of the open dialog. addFiles measures
        // them without blocking, so the count is read only after waitUntilListed.
        list().setFileChooser([this] { return std::optional<QStringList>(paths_); });
        list().addFiles();
        waitUntilListed(list());
        ASSERT_EQ(list().count(), 3);
        // The Time column texts from before any join are kept here, so each test can check that a
        // join gives back exactly these texts.
        for (int i = 0; i < 3; ++i)
            durations_ << status(i);
    }
    void TearDown() override {
        // The program is destroyed before the opener is restored, while the recording opener,
        // which captures this, is still in place.
        program_.reset();
        setDesktopOpener(previousOpener_);
    }

    MainWindow& mainWindow() { return *program_->mainWindow; }

    Program& prog() { return *program_; }
    JoinListWindow& list() { return *program_->listWindow; }
    bool joinRuns() { return list().joinEngine()->joinRuns(); }
    QString header() {
        return list().model().headerData(JoinListModel::TimeColumn, Qt::Horizontal).toString();
    }
    QString status(int item) { return list().model().itemStatus(item); }
    // An item shows a progress bar only while its Time cell has a valid ProgressRole value.
    // Outside a join that value is invalid.
    bool showsProgress(int item) {
        const JoinListModel& model = list().model();
        return model.index(item, JoinListModel::TimeColumn)
            .data(JoinListModel::ProgressRole)
            .isValid();
    }
    QString output() const { return dir_.filePath("out/joined.ogg"); }

    // Answers the save dialog with `name` once it shows, runs `during`
    // between the GUI's events while the join runs until it returns true,
    // and returns once the join has ended.
    void join(const QString& name, std::function<bool()> during) {
        QTimer act;
        // An interval of 0 fires the timer at each turn of the event loop, so `during` is tried
        // between the GUI's own events.
        act.setInterval(0);
        const auto tryAction = [&] {
            // The action is attempted only while the join runs, and the timer stops after the
            // first true answer, so the action happens once. The isActive() check drops queued
            // attempts that arrive after the stop. A null `during` never acts.
            if (act.isActive() && joinRuns() && during && during())
                act.stop();
        };
        QObject::connect(&act, &QTimer::timeout, tryAction);
        // A status the list shows is a moment to act as well, once the
        // change is handled: a busy join may leave the timer no turn while
        // an item converts.
        QObject::connect(&list().model(), &QAbstractItemModel::dataChanged, &act,
                         [&] { QMetaObject::invokeMethod(&act, tryAction, Qt::QueuedConnection); });
        // The timer and the spy are both in place before joinFiles, because the join starts inside
        // that call and may even end there.
        act.start();
        QSignalSpy ended(list().joinEngine(), &JoinEngine::joinEnded);
        {
            // The answer lives only in this block, so it is gone by the time the test waits for
            // the end.
            const SaveDialogAnswer answer(list().saveDialog(), name, 50);
            list().joinFiles();
        }
        // When the join was refused or ended inside joinFiles, there is nothing to wait for.
        // Otherwise the test waits up to 60 s for joinEnded.
        if (joinRuns()) {
            ASSERT_TRUE(ended.wait(60000)) << "the join did not end";
        }
    }

    // Members are destroyed in reverse order. dir_, declared first, therefore outlives settings_
    // and program_, which use files inside it.
    QTemporaryDir dir_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<Program> program_;
    QStringList paths_;
    QStringList durations_;
    MessageBoxCapture boxCapture_;
    // boxes_ is declared after boxCapture_, so the reference binds to a capture that is already
    // constructed.
    QStringList& boxes_ = boxCapture_.texts;
    QList<QUrl> opened_;
    DesktopOpener previousOpener_;
};

// Until item 1 converts, each try records the header, every status and whether any progress shows.
// Once it converts, the test selects everything and tries to remove and to add. Afterwards the
// list must still hold three items, with their paths and original durations.
TEST_F(JoinWindow, ListShowsTheJoinAndRefusesChangesWhileItRuns) {
    QStringList headersSeen, statusesSeen;
    bool progressSeen = false;
    join(output(), [&] {
        headersSeen << header();
        for (int i = 0; i < list().count(); ++i) {
            statusesSeen << status(i);
            progressSeen |= showsProgress(i);
        }
        if (status(1) != "Converting")
            return false;
        // Removing and adding are refused: the join reads the items it listed.
        list().fileList->selectAll();
        list().removeSelected();
        list().addFiles();
        return true;
    });
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
    EXPECT_TRUE(headersSeen.contains("Status"));
    EXPECT_TRUE(statusesSeen.contains("Converting"));
    EXPECT_TRUE(progressSeen);
    ASSERT_EQ(list().count(), 3);
    EXPECT_EQ(header(), "Time");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(status(i), durations_[i]);
        EXPECT_EQ(list().itemPath(i), paths_[i]);
        EXPECT_FALSE(showsProgress(i));
    }
    EXPECT_FALSE(joinRuns());
    // The finished join opens its output folder once, and it is the folder set in SetUp.
    ASSERT_EQ(opened_.size(), 1);
    EXPECT_EQ(opened_[0].toLocalFile(), dir_.filePath("out"));
    ProbedFile joined;
    ASSERT_TRUE(probe(output(), joined));
    double total = 0;
    std::vector<Segment> segments;
    int i = 0;
    // Each expected segment uses the source's decoded length, not the tone's nominal seconds. The
    // whole output may differ from their sum by at most 30 ms.
    for (const Tone* tone : {&kFirst, &kSecond, &kThird}) {
        segments.push_back({tone->hz, decodedSeconds(paths_[i++], *tone)});
        total += segments.back().seconds;
    }
    EXPECT_NEAR(joined.seconds, total, 0.030);
    EXPECT_EQ(checkSegments(joined, segments), "");
}

TEST_F(JoinWindow, TheListsStopEndsTheJoinWithAFinishedFile) {
    // The answer has no extension, and the probe below reads stopped.ogg, so the test expects the
    // join to add ".ogg".
    join(dir_.filePath("out/stopped"), [&] {
        if (status(1) != "Converting")
            return false;
        list().stopJoin();
        return true;
    });
    EXPECT_FALSE(joinRuns());
    EXPECT_EQ(header(), "Time");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(status(i), durations_[i]);
    EXPECT_EQ(opened_.size(), 1);
    ProbedFile joined;
    ASSERT_TRUE(probe(dir_.filePath("out/stopped.ogg"), joined));
    // The first file whole, then what of the second was written before the stop.
    const double first = decodedSeconds(paths_[0], kFirst);
    // The output must hold at least all of the first file, less 30 ms, and less than the first
    // file plus the whole second one. Only the first tone is checked as a segment.
    EXPECT_GT(joined.seconds, first - 0.030);
    EXPECT_LT(joined.seconds, first + kSecond.seconds);
    EXPECT_EQ(checkSegments(joined, {{kFirst.hz, first}}), "");
}

TEST_F(JoinWindow, ClosingTheMainWindowDuringAJoinFinishesTheFile) {
    QSignalSpy closed(&mainWindow(), &MainWindow::closed);
    join(output(), [&] {
        if (status(1) != "Converting")
            return false;
        mainWindow().close();
        return true;
    });
    // Unlike a stop from the list, closing the main window ends the join without opening the
    // output folder.
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(joinRuns());
    EXPECT_EQ(header(), "Time");
    EXPECT_EQ(status(1), durations_[1]);
    EXPECT_TRUE(opened_.isEmpty());
    ProbedFile joined;
    ASSERT_TRUE(probe(output(), joined));
    EXPECT_EQ(joined.codec, "vorbis");
    const double first = decodedSeconds(paths_[0], kFirst);
    EXPECT_GT(joined.seconds, first - 0.030);
    EXPECT_EQ(checkSegments(joined, {{kFirst.hz, first}}), "");
}

TEST_F(JoinWindow, APowerOffDuringAJoinAsksOnlyOnceTheFileIsFinished) {
    bool asked = false;
    bool finishedBeforeAsking = false;
    join(output(), [&] {
        if (status(1) != "Converting")
            return false;
        // The callback records the state at the moment the question would be asked. The join must
        // have ended, the header must be back to Time, and the output must already probe as
        // Vorbis.
        prog().commands->finishForPowerOff([&] {
            asked = true;
            ProbedFile joined;
            finishedBeforeAsking = !joinRuns() && header() == "Time" && probe(output(), joined) &&
                                   joined.codec == "vorbis";
        });
        return true;
    });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(finishedBeforeAsking);
    EXPECT_EQ(status(1), durations_[1]);
    EXPECT_TRUE(opened_.isEmpty());
    ProbedFile joined;
    ASSERT_TRUE(probe(output(), joined));
    const double first = decodedSeconds(paths_[0], kFirst);
    EXPECT_GT(joined.seconds, first - 0.030);
    EXPECT_EQ(checkSegments(joined, {{kFirst.hz, first}}), "");
}

// The output as it stands after a join that ended at its second item: a
// finished OGG file holding the first file whole.
void expectFirstItemJoined(const QString& output, const QString& first) {
    // An ASSERT failure here returns only from this helper, and the calling test then goes on to
    // its next checks.
    ProbedFile joined;
    ASSERT_TRUE(probe(output, joined));
    EXPECT_EQ(joined.codec, "vorbis");
    const double seconds = decodedSeconds(first, kFirst);
    EXPECT_GT(joined.seconds, seconds - 0.030);
    EXPECT_EQ(checkSegments(joined, {{kFirst.hz, seconds}}), "");
}

// A source that cannot be read fails the join where its decoding thread's
// word arrives: the join ends with its file finished and the list restored
// before the error goes to the program's handler, which shows it once.
TEST_F(JoinWindow, AnUnreadableSourceEndsTheJoinWithOneMessage) {
    QFile second(paths_[1]);
    // The second source is replaced by 20000 bytes of 'x' after it has been listed, so the join
    // only finds the fault when it decodes that source.
    ASSERT_TRUE(second.open(QIODevice::WriteOnly | QIODevice::Truncate));
    second.write(QByteArray(20000, 'x'));
    second.close();
    bool joinEndedBeforeTheBox = false;
    // The handler samples the join state at the moment the message is shown, not after join()
    // returns.
    setInfoBoxHandler([&](QWidget*, const QString& text) {
        joinEndedBeforeTheBox = !joinRuns() && header() == "Time";
        boxes_ << text;
    });
    // With no action, the join runs on until its broken second source stops it.
    join(output(), nullptr);
    EXPECT_TRUE(joinEndedBeforeTheBox);
    ASSERT_EQ(boxes_.size(), 1) << boxes_.join('\n').toStdString();
    // The one message must name the file that could not be read.
    EXPECT_TRUE(boxes_[0].contains(QFileInfo(paths_[1]).fileName())) << boxes_[0].toStdString();
    EXPECT_FALSE(joinRuns());
    EXPECT_EQ(header(), "Time");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(status(i), durations_[i]);
    expectFirstItemJoined(output(), paths_[0]);
}

// An error from elsewhere while a join runs reaches the program's handler,
// which ends the join (its file finished) before it shows the message.
TEST_F(JoinWindow, AnErrorWhileAJoinRunsEndsItBeforeTheMessage) {
    bool joinEndedBeforeTheBox = false;
    setInfoBoxHandler([&](QWidget*, const QString& text) {
        joinEndedBeforeTheBox = !joinRuns() && header() == "Time";
        boxes_ << text;
    });
    join(output(), [&] {
        if (status(1) != "Converting")
            return false;
        // The error is thrown from inside event handling, so it reaches the program's handler and
        // not this lambda.
        runAsEvent([] { throw AppError(QStringLiteral("The disk is on fire")); });
        return true;
    });
    EXPECT_EQ(boxes_, QStringList{"The disk is on fire"});
    EXPECT_TRUE(joinEndedBeforeTheBox);
    EXPECT_FALSE(joinRuns());
    EXPECT_EQ(status(1), durations_[1]);
    expectFirstItemJoined(output(), paths_[0]);
}

TEST_F(JoinWindow, IsRefusedWhileARecordingOrAPlaybackRuns) {
    QSignalSpy blocks(prog().components.recorder.get(), &IRecorder::blockRecorded);
    prog().commands->startRecording();
    // The recording must be running and must have delivered a block before the join is tried, so
    // that the refusal happens during a live take.
    ASSERT_TRUE(prog().engine->takeRuns()) << boxes_.join('\n').toStdString();
    ASSERT_TRUE(blocks.wait(5000));
    const QString recording = prog().engine->takeFileName();
    // The join is refused with a message, and the save dialog never appears.
    list().joinFiles();
    EXPECT_EQ(boxes_, QStringList{"Please stop recording first."});
    EXPECT_FALSE(list().saveDialog()->isVisible());
    // The recording goes on into its own file, untouched by the join.
    EXPECT_TRUE(prog().engine->takeRuns());
    ASSERT_TRUE(blocks.wait(5000));
    prog().commands->stopRecording();
    ProbedFile recorded;
    ASSERT_TRUE(probe(recording, recorded));
    EXPECT_GT(recorded.seconds, 0.3);

    // The same refusal is checked for playback, this time with item 0 selected as the item to
    // play.
    boxes_.clear();
    list().fileList->clearSelection();
    list().selectItem(0);
    prog().commands->startPlayback();
    ASSERT_TRUE(prog().engine->playbackRuns());
    list().joinFiles();
    EXPECT_EQ(boxes_, QStringList{"Please stop playing first."});
    EXPECT_FALSE(joinRuns());
    prog().commands->stopPlayback();
    // No output file exists, so the refused join never began writing.
    EXPECT_FALSE(QFile::exists(output()));
}

} // namespace
} // namespace varnelo::testing
