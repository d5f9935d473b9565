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

const Tone kFirst{"w500_44k_stereo.wav", 500, 44100, 2, 1.5, Wav16()};
const Tone kSecond{"w900_22k_mono.mp3", 900, 22050, 1, 2.0, Mp3()};
const Tone kThird{"w1300_32k_mono.ogg", 1300, 32000, 1, 1.5, Ogg()};

class JoinWindow : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("VARNELO_SOUND_SERVER", "simulated");
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<SettingsFile>(dir.filePath("Varn.ini"));
        settings->WriteString("output", "dir", dir.filePath("out"));
        previousOpener = SetDesktopOpener([this](const QUrl& url) { opened << url; });
        program = std::make_unique<Program>(*settings, AudioComponentSet::CreateDefault(),
                                            QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
        QSignalSpy ended(&Main(), &MainWindow::ShowSequenceEnded);
        Main().show();
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_TRUE(ended.first().first().toBool()) << boxes.join('\n').toStdString();

        for (const Tone* tone : {&kFirst, &kSecond, &kThird}) {
            paths << MakeTone(dir.path(), *tone);
            ASSERT_FALSE(paths.last().isEmpty());
        }
        List().SetFileChooser([this] { return std::optional<QStringList>(paths); });
        List().AddFiles();
        WaitUntilListed(List());
        ASSERT_EQ(List().Count(), 3);
        for (int i = 0; i < 3; ++i)
            durations << Status(i);
    }
    void TearDown() override {
        program.reset();
        SetDesktopOpener(previousOpener);
    }

    MainWindow& Main() { return *program->mainWindow; }

    Program& Prog() { return *program; }
    JoinListWindow& List() { return *program->listWindow; }
    bool JoinRuns() { return List().joinEngine()->joinRuns(); }
    QString Header() {
        return List().model().headerData(JoinListModel::TimeColumn, Qt::Horizontal).toString();
    }
    QString Status(int item) { return List().model().itemStatus(item); }
    bool ShowsProgress(int item) {
        const JoinListModel& model = List().model();
        return model.index(item, JoinListModel::TimeColumn)
            .data(JoinListModel::ProgressRole)
            .isValid();
    }
    QString Output() const { return dir.filePath("out/joined.ogg"); }

    // Answers the save dialog with `name` once it shows, runs `during`
    // between the GUI's events while the join runs until it returns true,
    // and returns once the join has ended.
    void Join(const QString& name, std::function<bool()> during) {
        QTimer act;
        act.setInterval(0);
        QObject::connect(&act, &QTimer::timeout, [&] {
            if (JoinRuns() && during && during())
                act.stop();
        });
        act.start();
        QSignalSpy ended(List().joinEngine(), &JoinEngine::joinEnded);
        {
            const SaveDialogAnswer answer(List().SaveDialog(), name, 50);
            List().JoinFiles();
        }
        if (JoinRuns()) {
            ASSERT_TRUE(ended.wait(60000)) << "the join did not end";
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<Program> program;
    QStringList paths;
    QStringList durations;
    MessageBoxCapture boxCapture;
    QStringList& boxes = boxCapture.texts;
    QList<QUrl> opened;
    DesktopOpener previousOpener;
};

TEST_F(JoinWindow, ListShowsTheJoinAndRefusesChangesWhileItRuns) {
    QStringList headersSeen, statusesSeen;
    bool progressSeen = false;
    Join(Output(), [&] {
        headersSeen << Header();
        for (int i = 0; i < List().Count(); ++i) {
            statusesSeen << Status(i);
            progressSeen |= ShowsProgress(i);
        }
        if (Status(1) != "Converting")
            return false;
        // Removing and adding are refused: the join reads the items it listed.
        List().fileList->selectAll();
        List().RemoveSelected();
        List().AddFiles();
        return true;
    });
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(headersSeen.contains("Status"));
    EXPECT_TRUE(statusesSeen.contains("Converting"));
    EXPECT_TRUE(progressSeen);
    ASSERT_EQ(List().Count(), 3);
    EXPECT_EQ(Header(), "Time");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Status(i), durations[i]);
        EXPECT_EQ(List().ItemPath(i), paths[i]);
        EXPECT_FALSE(ShowsProgress(i));
    }
    EXPECT_FALSE(JoinRuns());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), dir.filePath("out"));
    ProbedFile joined;
    ASSERT_TRUE(Probe(Output(), joined));
    double total = 0;
    std::vector<Segment> segments;
    int i = 0;
    for (const Tone* tone : {&kFirst, &kSecond, &kThird}) {
        segments.push_back({tone->hz, DecodedSeconds(paths[i++], *tone)});
        total += segments.back().seconds;
    }
    EXPECT_NEAR(joined.seconds, total, 0.030);
    EXPECT_EQ(CheckSegments(joined, segments), "");
}

TEST_F(JoinWindow, TheListsStopEndsTheJoinWithAFinishedFile) {
    Join(dir.filePath("out/stopped"), [&] {
        if (Status(1) != "Converting")
            return false;
        List().StopJoin();
        return true;
    });
    EXPECT_FALSE(JoinRuns());
    EXPECT_EQ(Header(), "Time");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Status(i), durations[i]);
    EXPECT_EQ(opened.size(), 1);
    ProbedFile joined;
    ASSERT_TRUE(Probe(dir.filePath("out/stopped.ogg"), joined));
    // The first file whole, then what of the second was written before the stop.
    const double first = DecodedSeconds(paths[0], kFirst);
    EXPECT_GT(joined.seconds, first - 0.030);
    EXPECT_LT(joined.seconds, first + kSecond.seconds);
    EXPECT_EQ(CheckSegments(joined, {{kFirst.hz, first}}), "");
}

TEST_F(JoinWindow, ClosingTheMainWindowDuringAJoinFinishesTheFile) {
    QSignalSpy closed(&Main(), &MainWindow::Closed);
    Join(Output(), [&] {
        if (Status(1) != "Converting")
            return false;
        Main().close();
        return true;
    });
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(JoinRuns());
    EXPECT_EQ(Header(), "Time");
    EXPECT_EQ(Status(1), durations[1]);
    EXPECT_TRUE(opened.isEmpty());
    ProbedFile joined;
    ASSERT_TRUE(Probe(Output(), joined));
    EXPECT_EQ(joined.codec, "vorbis");
    const double first = DecodedSeconds(paths[0], kFirst);
    EXPECT_GT(joined.seconds, first - 0.030);
    EXPECT_EQ(CheckSegments(joined, {{kFirst.hz, first}}), "");
}

TEST_F(JoinWindow, APowerOffDuringAJoinAsksOnlyOnceTheFileIsFinished) {
    bool asked = false;
    bool finishedBeforeAsking = false;
    Join(Output(), [&] {
        if (Status(1) != "Converting")
            return false;
        Prog().commands->finishForPowerOff([&] {
            asked = true;
            ProbedFile joined;
            finishedBeforeAsking = !JoinRuns() && Header() == "Time" && Probe(Output(), joined) &&
                                   joined.codec == "vorbis";
        });
        return true;
    });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(finishedBeforeAsking);
    EXPECT_EQ(Status(1), durations[1]);
    EXPECT_TRUE(opened.isEmpty());
    ProbedFile joined;
    ASSERT_TRUE(Probe(Output(), joined));
    const double first = DecodedSeconds(paths[0], kFirst);
    EXPECT_GT(joined.seconds, first - 0.030);
    EXPECT_EQ(CheckSegments(joined, {{kFirst.hz, first}}), "");
}

// The output as it stands after a join that ended at its second item: a
// finished OGG file holding the first file whole.
void ExpectFirstItemJoined(const QString& output, const QString& first) {
    ProbedFile joined;
    ASSERT_TRUE(Probe(output, joined));
    EXPECT_EQ(joined.codec, "vorbis");
    const double seconds = DecodedSeconds(first, kFirst);
    EXPECT_GT(joined.seconds, seconds - 0.030);
    EXPECT_EQ(CheckSegments(joined, {{kFirst.hz, seconds}}), "");
}

// A source that cannot be read fails the join where its decoding thread's
// word arrives: the join ends with its file finished and the list restored
// before the error goes to the program's handler, which shows it once.
TEST_F(JoinWindow, AnUnreadableSourceEndsTheJoinWithOneMessage) {
    QFile second(paths[1]);
    ASSERT_TRUE(second.open(QIODevice::WriteOnly | QIODevice::Truncate));
    second.write(QByteArray(20000, 'x'));
    second.close();
    bool joinEndedBeforeTheBox = false;
    SetInfoBoxHandler([&](QWidget*, const QString& text) {
        joinEndedBeforeTheBox = !JoinRuns() && Header() == "Time";
        boxes << text;
    });
    Join(Output(), nullptr);
    EXPECT_TRUE(joinEndedBeforeTheBox);
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(QFileInfo(paths[1]).fileName())) << boxes[0].toStdString();
    EXPECT_FALSE(JoinRuns());
    EXPECT_EQ(Header(), "Time");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Status(i), durations[i]);
    ExpectFirstItemJoined(Output(), paths[0]);
}

// An error from elsewhere while a join runs reaches the program's handler,
// which ends the join (its file finished) before it shows the message.
TEST_F(JoinWindow, AnErrorWhileAJoinRunsEndsItBeforeTheMessage) {
    bool joinEndedBeforeTheBox = false;
    SetInfoBoxHandler([&](QWidget*, const QString& text) {
        joinEndedBeforeTheBox = !JoinRuns() && Header() == "Time";
        boxes << text;
    });
    Join(Output(), [&] {
        if (Status(1) != "Converting")
            return false;
        RunAsEvent([] { throw AppError(QStringLiteral("The disk is on fire")); });
        return true;
    });
    EXPECT_EQ(boxes, QStringList{"The disk is on fire"});
    EXPECT_TRUE(joinEndedBeforeTheBox);
    EXPECT_FALSE(JoinRuns());
    EXPECT_EQ(Status(1), durations[1]);
    ExpectFirstItemJoined(Output(), paths[0]);
}

TEST_F(JoinWindow, IsRefusedWhileARecordingOrAPlaybackRuns) {
    QSignalSpy blocks(Prog().components.recorder.get(), &IRecorder::OnEndArrayRecord);
    Prog().commands->StartRecording();
    ASSERT_TRUE(Prog().engine->takeRuns()) << boxes.join('\n').toStdString();
    ASSERT_TRUE(blocks.wait(5000));
    const QString recording = Prog().engine->takeFileName();
    List().JoinFiles();
    EXPECT_EQ(boxes, QStringList{"Please stop recording first."});
    EXPECT_FALSE(List().SaveDialog()->isVisible());
    // The recording goes on into its own file, untouched by the join.
    EXPECT_TRUE(Prog().engine->takeRuns());
    ASSERT_TRUE(blocks.wait(5000));
    Prog().commands->StopRecording();
    ProbedFile recorded;
    ASSERT_TRUE(Probe(recording, recorded));
    EXPECT_GT(recorded.seconds, 0.3);

    boxes.clear();
    List().fileList->clearSelection();
    List().SelectItem(0);
    Prog().commands->StartPlayback();
    ASSERT_TRUE(Prog().engine->playbackRuns());
    List().JoinFiles();
    EXPECT_EQ(boxes, QStringList{"Please stop playing first."});
    EXPECT_FALSE(JoinRuns());
    Prog().commands->StopPlayback();
    EXPECT_FALSE(QFile::exists(Output()));
}

} // namespace
} // namespace varnelo::testing
