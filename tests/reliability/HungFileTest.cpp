// A file on a drive that stops answering (a hung network mount, here a real
// FUSE file system whose requests hang on command) never holds the program:
// every open of a user's file gives up after the answer limit with a message,
// the windows go on meanwhile, and the hang's late end changes nothing.
#include "HungFileSystem.h"
#include "ListFilling.h"
#include "ProgramRig.h"
#include "SaveDialogAnswer.h"
#include "TestAudioFiles.h"
#include "joiner/JoinListWindow.h"
#include "platform/core/BoundedFileWork.h"
#include "platform/shell/DesktopShell.h"
#include "tags/TagEditor.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <sys/mount.h>

namespace varnelo {
namespace {

using namespace std::chrono_literals;
using test::HungFileSystem;

constexpr auto kLimit = 2s;

enum class Operation { AddToList, Play, TagEditor, Join };

struct HangCase {
    const char* name;
    Operation operation;
    const char* request; // what hangs: getattr (a stat), open or read
};

void PrintTo(const HangCase& c, std::ostream* os) {
    *os << c.name;
}

// What the user sees of the program, to compare before and after a late answer.
struct Snapshot {
    QStringList boxes, items;
    bool playing, joining, editorShown;
    bool operator==(const Snapshot&) const = default;
};

class HungFile : public test::ProgramRig, public ::testing::WithParamInterface<HangCase> {
protected:
    void SetUp() override {
        setFileAnswerLimit(kLimit);
        previousOpener_ = setDesktopOpener([](const QUrl&) {});
        test::ProgramRig::SetUp();
        fs_ = std::make_unique<HungFileSystem>(dir_);
        ASSERT_TRUE(fs_->ready()) << "no FUSE file system: " << fs_->said().toStdString();
        testing::makeWav(fs_->source("song.wav"), 44100, 2, 44100);
        testing::makeWav(dir_.filePath("good.wav"), 44100, 2, 44100);
    }
    void TearDown() override {
        fs_.reset();
        test::ProgramRig::TearDown();
        setDesktopOpener(previousOpener_);
        setFileAnswerLimit(5s);
    }

    JoinListWindow& list() { return *program_->listWindow; }
    TagEditor& editor() { return *program_->tagEditor; }

    bool joinRuns() { return list().joinEngine()->joinRuns(); }

    // The operation on `path`, which the list already holds (but for adding),
    // until its end; an error that leaves it goes to the application's
    // handler, as in the program.
    void Run(Operation operation, const QString& path) {
        runOperation(operation, path);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list().isAdding() && !joinRuns(); }, 15000));
    }
    void runOperation(Operation operation, const QString& path) {
        try {
            switch (operation) {
            case Operation::AddToList:
                list().addPaths({path});
                break;
            case Operation::Play:
                selectOnly(path);
                click("play");
                break;
            case Operation::TagEditor:
                selectOnly(path);
                editor().show();
                break;
            case Operation::Join:
                selectOnly(path);
                join(path);
                break;
            }
        } catch (const std::exception& error) {
            prog().commands->handleError(QString::fromStdString(error.what()));
        }
    }
    void selectOnly(const QString& path) {
        for (int i = 0; i < list().count(); ++i)
            list().fileList->selectionModel()->select(list().model().index(i, 0),
                                                      (list().itemPath(i) == path
                                                           ? QItemSelectionModel::Select
                                                           : QItemSelectionModel::Deselect) |
                                                          QItemSelectionModel::Rows);
    }
    void removeAll() {
        list().fileList->selectAll();
        list().removeSelected();
    }
    // Answers the save dialog with out/<name of the source>.ogg once it shows.
    QString joinedFile(const QString& source) const {
        return dir_.filePath("out/" + QFileInfo(source).completeBaseName() + ".ogg");
    }
    void join(const QString& source) {
        const testing::SaveDialogAnswer answer(list().saveDialog(), joinedFile(source));
        list().joinFiles();
    }
    Snapshot now() {
        QStringList items;
        for (int i = 0; i < list().count(); ++i)
            items << list().itemPath(i) + u' ' + list().model().itemStatus(i);
        return {boxes_, items, prog().engine->playbackRuns(), joinRuns(), editor().isVisible()};
    }

    std::unique_ptr<HungFileSystem> fs_;
    DesktopOpener previousOpener_;
};

TEST_P(HungFile, GivesUpWithAMessageWhileTheProgramGoesOn) {
    const HangCase& c = GetParam();
    const QString hung = fs_->mounted("song.wav");
    if (c.operation != Operation::AddToList) {
        testing::addAndWait(list(), {hung});
        ASSERT_EQ(list().count(), 1) << boxes_.join('\n').toStdString();
    }
    const int listed = list().count();
    ASSERT_TRUE(fs_->command(QStringLiteral("hang ") + QLatin1String(c.request)));

    // The GUI thread's timers fire all through the wait.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    QElapsedTimer waited;
    waited.start();
    Run(c.operation, hung);
    // The editor gives up inside its show and closes right after it.
    QTRY_VERIFY_WITH_TIMEOUT(!editor().isVisible(), 10000);
    const qint64 ms = waited.elapsed();
    tick.stop();

    EXPECT_TRUE(fs_->waitFor(QStringLiteral("blocked ") + QLatin1String(c.request)))
        << "the file system never hung: " << fs_->said().toStdString();
    EXPECT_FALSE(fs_->said().contains(QStringLiteral("gave-up")));
    EXPECT_GE(ms, std::chrono::milliseconds(kLimit).count() - 100);
    // At least one tick in every 100 ms of the wait (one every 20 ms is due).
    EXPECT_GE(ticks, ms / 100) << ticks << " ticks in " << ms << " ms";
    const QString reason = QStringLiteral("the file does not answer (a hung network drive?)");
    const QString expected = c.operation == Operation::AddToList
                                 ? QStringLiteral("Read %1 error!!\nThe file does not answer (a "
                                                  "hung network drive?).")
                                       .arg(hung)
                                 : QStringLiteral("Cannot read %1: %2").arg(hung, reason);
    EXPECT_EQ(boxes_.join('|').toStdString(), expected.toStdString());
    EXPECT_EQ(list().count(), listed);
    EXPECT_FALSE(prog().engine->playbackRuns());
    EXPECT_FALSE(joinRuns());

    // The program works on a good file while the hung one still hangs.
    boxes_.clear();
    removeAll();
    const QString good = dir_.filePath("good.wav");
    if (c.operation != Operation::AddToList)
        testing::addAndWait(list(), {good});
    Run(c.operation, good);
    EXPECT_EQ(boxes_.join('|').toStdString(), "");
    ASSERT_EQ(list().count(), 1);
    EXPECT_EQ(list().itemPath(0), good);
    switch (c.operation) {
    case Operation::AddToList:
        break;
    case Operation::Play:
        EXPECT_TRUE(prog().engine->playbackRuns());
        prog().commands->stopPlayback();
        break;
    case Operation::TagEditor:
        EXPECT_TRUE(editor().isVisible());
        EXPECT_EQ(editor().infoFileName->text(), QStringLiteral("good.wav"));
        EXPECT_EQ(editor().infoFrequency->text(), QStringLiteral("44100 Hz"));
        editor().cancel();
        break;
    case Operation::Join:
        EXPECT_GT(QFileInfo(joinedFile(good)).size(), 0);
        break;
    }

    // The hang ends late: the thread left behind returns, and nothing of
    // what the user sees changes.
    const Snapshot before = now();
    ASSERT_TRUE(fs_->command(QStringLiteral("release")));
    QTRY_COMPARE_WITH_TIMEOUT(runningFileWork(), 0, 10000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(now() == before) << "boxes now: " << boxes_.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Requests, HungFile,
    ::testing::Values(HangCase{"AddToListStat", Operation::AddToList, "getattr"},
                      HangCase{"AddToListOpen", Operation::AddToList, "open"},
                      HangCase{"AddToListRead", Operation::AddToList, "read"},
                      HangCase{"PlayStat", Operation::Play, "getattr"},
                      HangCase{"PlayOpen", Operation::Play, "open"},
                      HangCase{"PlayRead", Operation::Play, "read"},
                      HangCase{"TagEditorStat", Operation::TagEditor, "getattr"},
                      HangCase{"TagEditorRead", Operation::TagEditor, "read"},
                      HangCase{"JoinStat", Operation::Join, "getattr"},
                      HangCase{"JoinRead", Operation::Join, "read"}),
    [](const auto& instance) { return std::string(instance.param.name); });

} // namespace
} // namespace varnelo
