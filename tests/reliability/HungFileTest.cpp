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
        SetFileAnswerLimit(kLimit);
        previousOpener_ = SetDesktopOpener([](const QUrl&) {});
        test::ProgramRig::SetUp();
        fs_ = std::make_unique<HungFileSystem>(dir_);
        ASSERT_TRUE(fs_->Ready()) << "no FUSE file system: " << fs_->Said().toStdString();
        testing::MakeWav(fs_->Source("song.wav"), 44100, 2, 44100);
        testing::MakeWav(dir_.filePath("good.wav"), 44100, 2, 44100);
    }
    void TearDown() override {
        fs_.reset();
        test::ProgramRig::TearDown();
        SetDesktopOpener(previousOpener_);
        SetFileAnswerLimit(5s);
    }

    JoinListWindow& List() { return *program_->listWindow; }
    TagEditor& Editor() { return *program_->tagEditor; }

    bool JoinRuns() { return List().joinEngine()->joinRuns(); }

    // The operation on `path`, which the list already holds (but for adding),
    // until its end; an error that leaves it goes to the application's
    // handler, as in the program.
    void Run(Operation operation, const QString& path) {
        RunOperation(operation, path);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !List().IsAdding() && !JoinRuns(); }, 15000));
    }
    void RunOperation(Operation operation, const QString& path) {
        try {
            switch (operation) {
            case Operation::AddToList:
                List().AddPaths({path});
                break;
            case Operation::Play:
                SelectOnly(path);
                Click("play");
                break;
            case Operation::TagEditor:
                SelectOnly(path);
                Editor().show();
                break;
            case Operation::Join:
                SelectOnly(path);
                Join(path);
                break;
            }
        } catch (const std::exception& error) {
            Prog().commands->handleError(QString::fromStdString(error.what()));
        }
    }
    void SelectOnly(const QString& path) {
        for (int i = 0; i < List().Count(); ++i)
            List().fileList->selectionModel()->select(List().model().index(i, 0),
                                                      (List().ItemPath(i) == path
                                                           ? QItemSelectionModel::Select
                                                           : QItemSelectionModel::Deselect) |
                                                          QItemSelectionModel::Rows);
    }
    void RemoveAll() {
        List().fileList->selectAll();
        List().RemoveSelected();
    }
    // Answers the save dialog with out/<name of the source>.ogg once it shows.
    QString JoinedFile(const QString& source) const {
        return dir_.filePath("out/" + QFileInfo(source).completeBaseName() + ".ogg");
    }
    void Join(const QString& source) {
        const testing::SaveDialogAnswer answer(List().SaveDialog(), JoinedFile(source));
        List().JoinFiles();
    }
    Snapshot Now() {
        QStringList items;
        for (int i = 0; i < List().Count(); ++i)
            items << List().ItemPath(i) + u' ' + List().model().itemStatus(i);
        return {boxes_, items, Prog().engine->playbackRuns(), JoinRuns(), Editor().isVisible()};
    }

    std::unique_ptr<HungFileSystem> fs_;
    DesktopOpener previousOpener_;
};

TEST_P(HungFile, GivesUpWithAMessageWhileTheProgramGoesOn) {
    const HangCase& c = GetParam();
    const QString hung = fs_->Mounted("song.wav");
    if (c.operation != Operation::AddToList) {
        testing::AddAndWait(List(), {hung});
        ASSERT_EQ(List().Count(), 1) << boxes_.join('\n').toStdString();
    }
    const int listed = List().Count();
    ASSERT_TRUE(fs_->Command(QStringLiteral("hang ") + QLatin1String(c.request)));

    // The GUI thread's timers fire all through the wait.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    QElapsedTimer waited;
    waited.start();
    Run(c.operation, hung);
    // The editor gives up inside its show and closes right after it.
    QTRY_VERIFY_WITH_TIMEOUT(!Editor().isVisible(), 10000);
    const qint64 ms = waited.elapsed();
    tick.stop();

    EXPECT_TRUE(fs_->WaitFor(QStringLiteral("blocked ") + QLatin1String(c.request)))
        << "the file system never hung: " << fs_->Said().toStdString();
    EXPECT_FALSE(fs_->Said().contains(QStringLiteral("gave-up")));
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
    EXPECT_EQ(List().Count(), listed);
    EXPECT_FALSE(Prog().engine->playbackRuns());
    EXPECT_FALSE(JoinRuns());

    // The program works on a good file while the hung one still hangs.
    boxes_.clear();
    RemoveAll();
    const QString good = dir_.filePath("good.wav");
    if (c.operation != Operation::AddToList)
        testing::AddAndWait(List(), {good});
    Run(c.operation, good);
    EXPECT_EQ(boxes_.join('|').toStdString(), "");
    ASSERT_EQ(List().Count(), 1);
    EXPECT_EQ(List().ItemPath(0), good);
    switch (c.operation) {
    case Operation::AddToList:
        break;
    case Operation::Play:
        EXPECT_TRUE(Prog().engine->playbackRuns());
        Prog().commands->StopPlayback();
        break;
    case Operation::TagEditor:
        EXPECT_TRUE(Editor().isVisible());
        EXPECT_EQ(Editor().infoFileName->text(), QStringLiteral("good.wav"));
        EXPECT_EQ(Editor().infoFrequency->text(), QStringLiteral("44100 Hz"));
        Editor().Cancel();
        break;
    case Operation::Join:
        EXPECT_GT(QFileInfo(JoinedFile(good)).size(), 0);
        break;
    }

    // The hang ends late: the thread left behind returns, and nothing of
    // what the user sees changes.
    const Snapshot before = Now();
    ASSERT_TRUE(fs_->Command(QStringLiteral("release")));
    QTRY_COMPARE_WITH_TIMEOUT(RunningFileWork(), 0, 10000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Now() == before) << "boxes now: " << boxes_.join('|').toStdString();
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
