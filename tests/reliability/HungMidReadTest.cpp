// A file that stops answering in the middle (a hung network share; here a
// real FUSE file system that serves the first bytes of a file and then lets
// every further read hang) never holds the program: while a playback or a
// join waits for it the windows stay live, a stop or the window's close ends
// the operation within a second, and after the answer limit without an
// answer the operation ends by itself with one message naming the file. The
// tag editor's write of such a file runs off the GUI thread: its window stays
// live and "Cancel" ends it at once, the file left as it was.
#include "HungFileSystem.h"
#include "IndependentReader.h"
#include "ListFilling.h"
#include "ProgramRig.h"
#include "SaveDialogAnswer.h"
#include "TestAudioFiles.h"
#include "joiner/JoinListWindow.h"
#include "platform/core/BackgroundFileWork.h"
#include "platform/core/BoundedFileWork.h"
#include "platform/shell/DesktopShell.h"
#include "tags/TagEditor.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <functional>
#include <sys/stat.h>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 2s;
constexpr qint64 kLimitMs = std::chrono::milliseconds(kLimit).count();
// Ten seconds of 44100 Hz stereo WAV; reads from past 2.3 s hang.
constexpr int64_t kFrames = int64_t{10} * 44100;
constexpr int kServedBytes = 400000;

enum class Operation { Play, Join };
enum class Ending { Waiting, Stop, Close };

struct HangCase {
    const char* name;
    Operation operation;
    Ending ending;
};

void PrintTo(const HangCase& c, std::ostream* os) {
    *os << c.name;
}

class HungMidRead : public ProgramRig {
protected:
    void SetUp() override {
        setFileAnswerLimit(kLimit);
        previousOpener_ = setDesktopOpener([](const QUrl&) {});
        ProgramRig::SetUp();
        fs_ = std::make_unique<HungFileSystem>(dir_);
        ASSERT_TRUE(fs_->ready()) << "no FUSE file system: " << fs_->said().toStdString();
    }
    void TearDown() override {
        fs_.reset(); // releases what still hangs
        ProgramRig::TearDown();
        setDesktopOpener(previousOpener_);
        setFileAnswerLimit(5s);
    }

    JoinListWindow& list() { return *program_->listWindow; }
    TagEditor& editor() { return *program_->tagEditor; }
    bool joinRuns() { return list().joinEngine()->joinRuns(); }
    void selectOnly(const QString& path) {
        for (int i = 0; i < list().count(); ++i)
            list().fileList->selectionModel()->select(list().model().index(i, 0),
                                                      (list().itemPath(i) == path
                                                           ? QItemSelectionModel::Select
                                                           : QItemSelectionModel::Deselect) |
                                                          QItemSelectionModel::Rows);
    }
    bool blocked() const { return fs_->said().contains(QStringLiteral("blocked read\n")); }
    // The join of the list into out/joined.ogg, the save dialog answered; it
    // goes on after this returns.
    QString joinedFile() const { return dir_.filePath("out/joined.ogg"); }
    void join() {
        const testing::SaveDialogAnswer answer(list().saveDialog(), joinedFile());
        try {
            list().joinFiles();
        } catch (const std::exception& error) {
            prog().commands->handleError(QString::fromStdString(error.what()));
        }
    }

    std::unique_ptr<HungFileSystem> fs_;
    DesktopOpener previousOpener_;
};

class HungMidReadOperation : public HungMidRead, public ::testing::WithParamInterface<HangCase> {};

TEST_P(HungMidReadOperation, WindowsStayLiveAndTheOperationEnds) {
    const HangCase& c = GetParam();
    testing::makeWav(fs_->source("song.wav"), 44100, 2, kFrames);
    const QString hung = fs_->mounted("song.wav");
    testing::addAndWait(list(), {hung});
    ASSERT_EQ(list().count(), 1) << boxes_.join('\n').toStdString();
    selectOnly(hung);
    ASSERT_TRUE(fs_->command(QStringLiteral("hang read-after %1").arg(kServedBytes)));

    // The GUI thread's timers fire all through the hang.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    QElapsedTimer sinceBlocked;
    QElapsedTimer ending; // from the stop or close to the operation's end
    bool closed = false;
    const auto running = [&] {
        return c.operation == Operation::Play ? prog().engine->playbackRuns() : joinRuns();
    };
    // The join says so while it waits for the file.
    bool waitingSeen = false;
    // Once the read hangs, the user (or nobody) ends the operation.
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!blocked())
            return;
        if (!sinceBlocked.isValid())
            sinceBlocked.start();
        waitingSeen |= list().joinEngine()->phase() == JoinPhase::WaitingForSource;
        if (c.ending == Ending::Waiting || sinceBlocked.elapsed() < 300 || ending.isValid())
            return;
        ending.start();
        if (c.ending == Ending::Close) {
            mainWindow().close();
            closed = true;
        } else if (c.operation == Operation::Play) {
            click("stop");
        } else {
            click("stopj", &list());
        }
    });
    user.start();
    QElapsedTimer started;
    started.start();
    if (c.operation == Operation::Play) {
        click("play");
        EXPECT_TRUE(prog().engine->playbackRuns()) << boxes_.join('\n').toStdString();
    } else {
        join();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !running(); }, 15000));
    const qint64 endedMs = c.ending == Ending::Waiting ? sinceBlocked.elapsed() : ending.elapsed();
    const qint64 ms = started.elapsed();
    // A while longer: a late message would show now.
    QTest::qWait(c.ending == Ending::Waiting ? 300 : int(kLimitMs) + 500);
    user.stop();
    tick.stop();

    ASSERT_TRUE(sinceBlocked.isValid())
        << "the file system never hung: " << fs_->said().toStdString();
    EXPECT_FALSE(fs_->said().contains(QStringLiteral("gave-up")));
    EXPECT_GE(ticks, ms / 100) << ticks << " ticks in " << ms << " ms";
    if (c.ending == Ending::Waiting) {
        EXPECT_GE(endedMs, kLimitMs - 300);
        EXPECT_LE(endedMs, kLimitMs + 1000);
        const QString message =
            QStringLiteral("Cannot read %1: the file does not answer (a hung network drive?)")
                .arg(hung);
        EXPECT_EQ(boxes_.join('|').toStdString(), message.toStdString());
    } else {
        EXPECT_LT(endedMs, 1000);
        EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('|').toStdString();
        EXPECT_EQ(closed, c.ending == Ending::Close);
    }
    if (c.operation == Operation::Join) {
        EXPECT_TRUE(waitingSeen);
        // What was joined before the hang is a finished file.
        const QMap<QString, QString> tags = probedTags(joinedFile());
        EXPECT_EQ(tags.value("encoder"), QStringLiteral("Varnelo"));
    }

    // The hang ends late: nothing the user sees changes.
    const QStringList boxesBefore = boxes_;
    ASSERT_TRUE(fs_->command(QStringLiteral("release")));
    QTest::qWait(300);
    EXPECT_EQ(boxes_, boxesBefore);
    EXPECT_FALSE(running());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, HungMidReadOperation,
    ::testing::Values(HangCase{"PlayWaiting", Operation::Play, Ending::Waiting},
                      HangCase{"PlayStopped", Operation::Play, Ending::Stop},
                      HangCase{"PlayClosed", Operation::Play, Ending::Close},
                      HangCase{"JoinWaiting", Operation::Join, Ending::Waiting},
                      HangCase{"JoinStopped", Operation::Join, Ending::Stop},
                      HangCase{"JoinClosed", Operation::Join, Ending::Close}),
    [](const auto& instance) { return std::string(instance.param.name); });

int64_t inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int64_t(info.st_ino) : -1;
}

QByteArray bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tag editor writes a listed file's tags into a copy renamed over it, on
// a thread of its own: a file that stops answering keeps the window live,
// "Cancel" closes it at once and the file stays as it was.
TEST_F(HungMidRead, TagEditorWritesOffTheGuiThread) {
    QFile::copy(QStringLiteral(VARNELO_TEST_DATA "/tags_tone.ogg"), fs_->source("tagged.ogg"));
    const QString path = fs_->mounted("tagged.ogg");
    testing::addAndWait(list(), {path});
    ASSERT_EQ(list().count(), 1) << boxes_.join('\n').toStdString();
    selectOnly(path);
    const QByteArray before = bytes(fs_->source("tagged.ogg"));

    editor().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor().isVisible(); }, 5000));
    ASSERT_FALSE(editor().editingStoredTags);
    editor().infoTitle->setText(QStringLiteral("Not while it hangs"));
    ASSERT_TRUE(fs_->command(QStringLiteral("hang read")));
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    QElapsedTimer writing;
    writing.start();
    editor().okButton->click();
    ASSERT_TRUE(fs_->waitFor(QStringLiteral("blocked read")));
    QTest::qWait(500);
    // At least one tick in every 100 ms (one every 20 ms is due).
    EXPECT_GE(ticks, writing.elapsed() / 100) << ticks << " ticks in " << writing.elapsed();
    EXPECT_TRUE(editor().isVisible());
    EXPECT_TRUE(editor().writing());
    EXPECT_FALSE(editor().okButton->isEnabled());
    EXPECT_FALSE(editor().infoTitle->isEnabled());
    QElapsedTimer cancelling;
    cancelling.start();
    editor().cancelButton->click();
    EXPECT_FALSE(editor().isVisible());
    EXPECT_LT(cancelling.elapsed(), 1000);
    tick.stop();

    // Released, the cancelled write ends without a trace.
    ASSERT_TRUE(fs_->command(QStringLiteral("release")));
    ASSERT_TRUE(QTest::qWaitFor([] { return BackgroundFileWork::running() == 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(bytes(fs_->source("tagged.ogg")), before);
    EXPECT_EQ(QDir(fs_->source("")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"tagged.ogg"});
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();

    // Answered, the write ends: the editor closes and the file holds the
    // tags, written into a copy that took the file's place.
    const int64_t inode = inodeOf(fs_->source("tagged.ogg"));
    editor().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor().isVisible(); }, 5000));
    editor().infoTitle->setText(QStringLiteral("Written"));
    editor().okButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor().isVisible(); }, 10000));
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
    EXPECT_EQ(probedTags(fs_->source("tagged.ogg")).value("title"), QStringLiteral("Written"));
    EXPECT_NE(inodeOf(fs_->source("tagged.ogg")), inode);
}

} // namespace
} // namespace varnelo::test
