/*
 * Exercises JoinListWindow on a ListWindowRig, with the rig's phases_, chosen_, dialogRuns_ and
 * messages_ standing in for the program around it. Sources are mono 48 kHz WAVs of exact length
 * whose names start with a letter that gives their seconds. Each item's caption, time, length and
 * path can therefore be checked against one another after any change. Adding goes through addFiles
 * and the chooser, then waits until the worker threads have measured everything. Readers that hold
 * certain files force the measuring order or keep an add running. duringAJoin starts a real join
 * and acts at the moment its first item converts.
 */
#include "joiner/JoinListWindow.h"

#include "ListFilling.h"
#include "ListWindowRig.h"
#include "SaveDialogAnswer.h"
#include "TestAudioFiles.h"
#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"
#include "platform/shell/DesktopShell.h"
#include "platform/shell/InfoBox.h"
#include "platform/skin/Skin.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace varnelo {
namespace {

using Selection = std::set<int>;

// The real file component, whose open of one file waits until the other
// workers have opened every other file of the test (or 5 s have passed, on
// a machine with one core): that file is measured last.
class Gate {
public:
    // others is the number of opens of other paths that the gated path waits for. In the
    // out-of-order test that is 15 of the 16 chosen paths.
    Gate(QString path, int others) : path_(std::move(path)), others_(others) {}
    void opening(const QString& path) {
        std::unique_lock lock(mutex_);
        // Each open of another path counts up, and the one open that completes the count wakes the
        // gated path.
        if (path != path_) {
            if (++opened_ == others_)
                changed_.notify_all();
            return;
        }
        // The predicate covers a count already complete before the wait began, and spurious
        // wakeups too. After 5 s the gated open goes ahead regardless, so a machine with one
        // worker cannot deadlock.
        changed_.wait_for(lock, std::chrono::seconds(5), [this] { return opened_ >= others_; });
    }

private:
    QString path_;
    int others_;
    int opened_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
};

class GatedReader : public AudioReader {
public:
    explicit GatedReader(Gate& gate) : gate_(gate) {}
    // The gate is passed before the real open, so the delay holds back the whole measurement of
    // that file.
    void openFile(const QString& path) override {
        gate_.opening(path);
        AudioReader::openFile(path);
    }

private:
    Gate& gate_;
};

class JoinListTest : public testing::ListWindowRig {
protected:
    // A mono 48 kHz WAV of exactly `ms` milliseconds.
    QString wav(const QString& name, int64_t ms) {
        const QString path = dir_.filePath(name);
        // 48 frames per millisecond at 48 kHz: 1000 ms gives 48000 frames, which is the 48000 ×
        // seconds that expectItemsConsistent expects as the item length.
        testing::makeWav(path, 48000, 1, 48 * ms);
        return path;
    }
    void add(const QStringList& paths) {
        // Sets the choice that the next addFiles receives in place of the open dialog, then waits
        // until every chosen file is measured.
        chosen_ = paths;
        list_->addFiles();
        testing::waitUntilListed(*list_);
    }
    // Items a, b, c, d of 1, 2, 3 and 4 seconds.
    void addFour() {
        add({wav("a.wav", 1000), wav("b.wav", 2000), wav("c.wav", 3000), wav("d.wav", 4000)});
        ASSERT_EQ(list_->count(), 4);
    }
    QString names() const {
        QString names;
        for (int i = 0; i < list_->count(); ++i)
            names += list_->itemCaption(i).left(1);
        return names;
    }
    // The rows the view shows selected.
    Selection selected() const {
        Selection selected;
        const QItemSelectionModel* selection = list_->fileList->selectionModel();
        for (int i = 0; i < list_->count(); ++i)
            if (selection->isRowSelected(i))
                selected.insert(i);
        return selected;
    }
    void select(const Selection& indices) {
        // Whole rows are selected through the view's selection model, as a user would. An empty
        // set leaves nothing selected.
        list_->fileList->clearSelection();
        for (int i : indices)
            list_->fileList->selectionModel()->select(list_->model().index(i, 0),
                                                      QItemSelectionModel::Select |
                                                          QItemSelectionModel::Rows);
    }
    // What the view shows in a cell.
    QString shown(int row, int column) const {
        return list_->model().index(row, column).data().toString();
    }
    // Every item's parts still belong together: caption, time, length, path.
    void expectItemsConsistent() const {
        for (int i = 0; i < list_->count(); ++i) {
            const QString caption = shown(i, JoinListModel::NameColumn);
            EXPECT_EQ(caption, list_->itemCaption(i)) << i;
            // The caption's first letter gives the item's seconds, with 'a' as 1. For example,
            // "c.wav" must show "00:00:03", hold 144000 frames and lie at dir_/c.wav. This holds
            // only for files made by wav() with that length.
            const int seconds = caption.at(0).unicode() - 'a' + 1;
            EXPECT_EQ(shown(i, JoinListModel::TimeColumn), QStringLiteral("00:00:0%1").arg(seconds))
                << i;
            EXPECT_EQ(list_->itemLength(i), 48000LL * seconds) << i;
            EXPECT_EQ(list_->itemPath(i), dir_.filePath(caption)) << i;
        }
    }
    // Runs `action` while a join of the listed files runs (its first item
    // showing "Converting"), then waits for the join's end.
    void duringAJoin(const std::function<void()>& action) {
        // The join writes into the test folder, where joinedFile() names the output.
        joinSettings_.writeString("output", "dir", dir_.path());
        list_->setJoinParts(phases_, joinSettings_, joinWriter_, {},
                            [] { return std::make_unique<AudioReader>(); });
        // Finished joins open their folder through this opener, which ignores it. The scope guard
        // restores the earlier opener on every way out of this method.
        const DesktopOpener previousOpener = setDesktopOpener([](const QUrl&) {});
        const auto restoreOpener = qScopeGuard([&] { setDesktopOpener(previousOpener); });
        bool ran = false;
        const QMetaObject::Connection converting =
            QObject::connect(&list_->model(), &QAbstractItemModel::dataChanged, [&] {
                if (ran || list_->model().itemStatus(0) != QStringLiteral("Converting"))
                    return;
                ran = true;
                EXPECT_TRUE(list_->joinEngine()->joinRuns());
                action();
            });
        QSignalSpy ended(list_->joinEngine(), &JoinEngine::joinEnded);
        {
            const testing::SaveDialogAnswer answer(list_->saveDialog(), joinedFile());
            list_->joinFiles();
        }
        // A join that never started leaves nothing to wait for. The EXPECT on `ran` below then
        // reports it.
        if (list_->joinEngine()->joinRuns()) {
            EXPECT_TRUE(ended.wait(30000)) << "the join did not end";
        }
        // The connection captures locals by reference, so it must be cut before they go out of
        // scope.
        QObject::disconnect(converting);
        EXPECT_TRUE(ran) << "the join did not run";
        EXPECT_FALSE(list_->joinEngine()->joinRuns());
    }
    QString joinedFile() const { return dir_.filePath("joined.ogg"); }
    // `action` now or, when `joining`, while a join runs.
    void act(bool joining, const std::function<void()>& action) {
        if (joining)
            duringAJoin(action);
        else
            action();
    }
    void showList() {
        main_.show();
        list_->show();
        // Waiting for exposure gives the window real geometry, which the clicks and layout checks
        // depend on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list_.get()));
    }
    QPoint emptySpace() const {
        const QWidget* viewport = list_->fileList->viewport();
        // A point 3 px above the viewport's bottom edge. It lies below the rows as long as they do
        // not fill the view.
        return {10, viewport->height() - 3};
    }

    SettingsFile joinSettings_{dir_.filePath("Varn.ini")};
    AudioWriter joinWriter_;
};

TEST_F(JoinListTest, WindowAndListViewLayout) {
    EXPECT_EQ(list_->windowTitle(), QStringLiteral("List"));
    JoinListView* fileList = list_->fileList;
    // 336 + 91 = 427, so the two column widths checked below fill the view's width exactly.
    EXPECT_EQ(fileList->geometry(), QRect(35, 34, 427, 122));
    EXPECT_EQ(fileList->model(), &list_->model());
    // Two columns shown; the length and the path go with the rows unseen.
    ASSERT_EQ(fileList->header()->count(), 2);
    EXPECT_EQ(list_->model().headerData(0, Qt::Horizontal), QStringLiteral("File Name:"));
    EXPECT_EQ(list_->model().headerData(1, Qt::Horizontal), QStringLiteral("Time:"));
    EXPECT_EQ(fileList->columnWidth(0), 336);
    EXPECT_EQ(fileList->columnWidth(1), 91);
    EXPECT_FALSE(fileList->isColumnHidden(0));
    EXPECT_FALSE(fileList->isColumnHidden(1));
    EXPECT_FALSE(fileList->header()->sectionsClickable());
    EXPECT_EQ(fileList->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(fileList->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(fileList->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(fileList->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(fileList->palette().color(QPalette::Base), QColor(192, 192, 192));

    const QStringList filters = list_->openDialog()->nameFilters();
    // Six filters: the first covers every supported type, and the last ends with the raw type.
    ASSERT_EQ(filters.size(), 6);
    EXPECT_EQ(filters[0], QStringLiteral("All Supported Files (*.mp3 *.wav *.wma *.ogg)"));
    EXPECT_TRUE(filters[5].endsWith(QStringLiteral("(*.raw)")));
    EXPECT_EQ(list_->openDialog()->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(list_->openDialog()->testOption(QFileDialog::DontUseNativeDialog));
}

// The file dialogs are made when first needed (a start shows neither); the
// open dialog then starts where a dialog made with the window would have:
// in the folder the program was started in.
TEST_F(JoinListTest, FileDialogsAreMadeAtTheirFirstUseAndStartInTheStartFolder) {
    // The folder is read before any change, as the folder the program was started in.
    const QString startFolder = QDir::currentPath();
    showList();
    EXPECT_TRUE(list_->findChildren<QFileDialog*>().isEmpty());
    // The program's working folder changes before the dialogs are made.
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    // The guard puts the working folder back so later tests start where this one did.
    const auto back = qScopeGuard([&] { QDir::setCurrent(startFolder); });
    QFileDialog* open = list_->openDialog();
    QFileDialog* save = list_->saveDialog();
    EXPECT_EQ(list_->findChildren<QFileDialog*>().size(), 2);
    EXPECT_EQ(list_->openDialog(), open); // made once
    EXPECT_EQ(list_->saveDialog(), save);
    EXPECT_EQ(open->directory().absolutePath(), QDir(startFolder).absolutePath());
    EXPECT_EQ(open->objectName(), QStringLiteral("openDialog"));
    EXPECT_EQ(save->objectName(), QStringLiteral("saveDialog"));
}

TEST_F(JoinListTest, ShowPlacesUnderMainWindowAndCloseKeepsItems) {
    add({wav("a.wav", 1000)});
    EXPECT_FALSE(list_->shown());
    showList();
    EXPECT_TRUE(list_->shown());
    EXPECT_EQ(list_->size(), QSize(580, 246));
    // The list sits at the main window's left edge, just below its bottom. After main moves to
    // (300, 50) with height 120, the list's top-left must be (300, 170).
    EXPECT_EQ(list_->geometry().topLeft(), QPoint(100, 80 + 150));
    // The list view lies over the skin surface.
    EXPECT_EQ(list_->childAt(QPoint(40, 100)) == list_->fileList->viewport() ||
                  list_->fileList->isAncestorOf(list_->childAt(QPoint(40, 100))),
              true);

    // Closing only hides the list; its items stay.
    list_->close();
    EXPECT_FALSE(list_->isVisible());
    EXPECT_FALSE(list_->shown());
    EXPECT_EQ(list_->count(), 1);

    main_.setGeometry(300, 50, 400, 120);
    list_->show();
    EXPECT_TRUE(list_->shown());
    EXPECT_EQ(list_->geometry().topLeft(), QPoint(300, 50 + 120));
    EXPECT_EQ(list_->count(), 1);
}

TEST_F(JoinListTest, ItemHoldsNameDurationLengthAndPath) {
    QString ogg = dir_.filePath("tone.ogg");
    {
        AudioWriter writer;
        testing::makeOgg(writer, ogg, 3.5);
    }
    add({wav("short.wav", 1999), ogg});
    ASSERT_EQ(list_->count(), 2);
    EXPECT_EQ(shown(0, 0), QStringLiteral("short.wav"));
    EXPECT_EQ(shown(0, 1), QStringLiteral("00:00:01")); // 1999 ms is truncated
    // 1999 ms × 48 frames per ms is 95952 frames, while the text drops the 0.999 s and shows one
    // second.
    EXPECT_EQ(list_->itemLength(0), 95952);
    EXPECT_EQ(list_->itemPath(0), dir_.filePath("short.wav"));
    EXPECT_EQ(shown(1, 0), QStringLiteral("tone.ogg"));
    EXPECT_EQ(shown(1, 1), QStringLiteral("00:00:03"));
    // The OGG length is expected within 0.05 s of 3.5 s at 44100 samples per second.
    EXPECT_NEAR(double(list_->itemLength(1)), 3.5 * 44100, 44100 * 0.05);
    EXPECT_EQ(list_->itemPath(1), ogg);
    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_FALSE(reader_.isOpen()); // measured files are closed at once
}

// Adding to a list with two selected items leaves only the first new item selected, at index 2.
TEST_F(JoinListTest, AddingThreeToTwoSelectsTheFirstNewItemOnly) {
    add({wav("a.wav", 1000), wav("b.wav", 2000)});
    select({0, 1});
    add({wav("c.wav", 3000), wav("d.wav", 4000), wav("e.wav", 5000)});
    EXPECT_EQ(list_->count(), 5);
    EXPECT_EQ(selected(), Selection{2});
    EXPECT_EQ(list_->firstSelectedIndex(), 2);
}

TEST_F(JoinListTest, CancelledDialogAddsNothing) {
    add({wav("a.wav", 1000)});
    // A reset choice acts as a cancelled dialog. The dialog still counts as run, so dialogRuns_
    // reaches 2.
    chosen_.reset();
    list_->addFiles();
    EXPECT_EQ(dialogRuns_, 2);
    EXPECT_EQ(list_->count(), 1);
}

TEST_F(JoinListTest, UnreadableAndDeletedFilesAreReportedAndTheRestAdded) {
    add({wav("a.wav", 1000)});
    const QString garbage = dir_.filePath("noise.wav");
    testing::makeGarbage(garbage);
    const QString deleted = wav("gone.wav", 1000);
    ASSERT_TRUE(QFile::remove(deleted));

    add({garbage, wav("b.wav", 2000), deleted, wav("c.wav", 3000)});
    // One message per refused file, in the order the files were given, and each names its path.
    EXPECT_EQ(messages_, (QStringList{QStringLiteral("Read ") + garbage +
                                          QStringLiteral(" error!!\nIt is not an audio file."),
                                      QStringLiteral("Read ") + deleted +
                                          QStringLiteral(" error!!\nThere is no such file.")}))
        << messages_.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(names(), QStringLiteral("abc"));
    // F was 1: the first file failed, so the first item added sits there.
    EXPECT_EQ(selected(), Selection{1});
    EXPECT_FALSE(reader_.isOpen());
    expectItemsConsistent();
}

// Files are measured on worker threads, in any order: the first file of a
// choice, measured last, is still listed first, and each refusal shows in
// its place, after the files before it are listed and before those after it.
TEST_F(JoinListTest, FilesMeasuredOutOfOrderAreListedAndRefusedInTheOrderGiven) {
    const QString garbage = dir_.filePath("noise.wav");
    testing::makeGarbage(garbage);
    const QString missing = dir_.filePath("gone.wav");
    QStringList paths{wav("a.wav", 1000), garbage, wav("b.wav", 2000), missing};
    // Twelve more files, named c0, d1, e2, c3, and so on, last 3, 4 or 5 s to match their letter,
    // so the consistency check holds for them too.
    for (int i = 0; i < 12; ++i)
        paths << wav(QStringLiteral("%1%2.wav").arg(QChar('c' + i % 3)).arg(i),
                     int64_t{1000} * (3 + i % 3));
    // a.wav is held until all 15 other paths have been opened, so it is measured last yet must
    // still be listed first.
    Gate gate(paths[0], int(paths.size()) - 1);
    list_ = std::make_unique<JoinListWindow>(
        reader_, [&gate] { return std::make_unique<GatedReader>(gate); }, skin_, &main_);
    list_->setFileChooser([&] { return std::optional<QStringList>(paths); });
    QStringList listedAtEachMessage;
    // Each message records what was listed when it appeared. The garbage refusal must come with
    // only "a" listed, and the missing file's refusal with "ab".
    setInfoBoxHandler([&](QWidget*, const QString& text) {
        messages_ << text;
        listedAtEachMessage << names();
    });

    list_->addFiles();
    testing::waitUntilListed(*list_);
    EXPECT_EQ(
        messages_,
        (QStringList{QStringLiteral("Read %1 error!!\nIt is not an audio file.").arg(garbage),
                     QStringLiteral("Read %1 error!!\nThere is no such file.").arg(missing)}));
    EXPECT_EQ(listedAtEachMessage, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
    QStringList expected;
    for (const QString& path : paths)
        if (path != garbage && path != missing)
            expected << QFileInfo(path).fileName();
    QStringList listed;
    for (int i = 0; i < list_->count(); ++i)
        listed << list_->itemCaption(i);
    EXPECT_EQ(listed, expected);
    // The first item of the choice, a, is selected even though it was measured last.
    EXPECT_EQ(selected(), Selection{0});
    expectItemsConsistent();
}

// While a choice is being measured the list fills and the window is live:
// the files before the one still being measured are listed, a second choice
// made meanwhile follows the first, and a join waits for them.
struct DuringAddCase {
    const char* name;
    bool addMore;
    bool join;
    bool stop;
    // The listed, selected and messages fields are all checked once the first choice has been
    // fully added.
    const char* listed; // captions' first letters once the add returns
    Selection selected;
    int messages;
};

void PrintTo(const DuringAddCase& c, std::ostream* os) {
    *os << c.name;
}

class DuringAddTest : public JoinListTest, public ::testing::WithParamInterface<DuringAddCase> {};

TEST_P(DuringAddTest, TheListFillsAndTheWindowIsLive) {
    const DuringAddCase& c = GetParam();
    const QStringList first{wav("a.wav", 1000), wav("b.wav", 2000), wav("c.wav", 3000),
                            wav("d.wav", 4000)};
    const QStringList second{wav("e.wav", 5000), wav("f.wav", 6000)};
    // d.wav waits until the timer below has looked at the list.
    std::mutex mutex;
    // The held reader blocks only on d.wav, the last of the first choice, until the timer below
    // sets `open`, or for at most 20 s.
    std::condition_variable released;
    bool open = false;
    struct HeldReader : AudioReader {
        std::function<void(const QString&)> opening;
        void openFile(const QString& path) override {
            opening(path);
            AudioReader::openFile(path);
        }
    };
    list_ = std::make_unique<JoinListWindow>(
        reader_,
        [&] {
            auto held = std::make_unique<HeldReader>();
            held->opening = [&](const QString& path) {
                std::unique_lock lock(mutex);
                if (path == first.last())
                    released.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
            };
            return held;
        },
        skin_, &main_);
    list_->setFileChooser([&] { return std::optional<QStringList>(first); });
    SettingsFile settings(dir_.filePath("Varn.ini"));
    AudioWriter writer;
    list_->setJoinParts(phases_, settings, writer, {},
                        [] { return std::make_unique<AudioReader>(); });
    showList();

    int listedMeanwhile = -1;
    bool addingMeanwhile = false;
    QTimer look;
    look.setInterval(5);
    // Polling every 5 ms, the timer acts once a, b and c are listed while d is still held. This is
    // why three items and a running add are expected below.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (list_->count() < 3)
            return;
        look.stop();
        listedMeanwhile = list_->count();
        addingMeanwhile = list_->isAdding();
        if (c.addMore)
            list_->addPaths(second); // returns at once: listed after the first choice
        if (c.join)
            list_->joinFiles();
        // Stopping the add while d is held drops d, which leaves "abc".
        if (c.stop)
            list_->stopAdding();
        // `open` is set under the lock before notifying, so the held reader cannot miss the
        // release.
        std::lock_guard lock(mutex);
        open = true;
        released.notify_all();
    });
    look.start();
    list_->addFiles();
    testing::waitUntilListed(*list_);

    EXPECT_EQ(listedMeanwhile, 3);
    EXPECT_TRUE(addingMeanwhile);
    EXPECT_FALSE(list_->isAdding());
    EXPECT_EQ(names(), QString::fromLatin1(c.listed));
    EXPECT_EQ(selected(), c.selected);
    EXPECT_EQ(messages_.size(), c.messages) << messages_.join(" | ").toStdString();
    if (c.join) {
        EXPECT_EQ(messages_.value(0), QStringLiteral("Please wait until the files are added."));
        EXPECT_EQ(list_->joinEngine()->phase(), JoinPhase::Idle);
    }
    expectItemsConsistent();
}

// In AnotherChoiceFollows, e and f are listed after d, and e, the first item of the second choice,
// ends up selected at 4. In AJoinIsRefused, the refusal is the one message and the join stays
// idle.
INSTANTIATE_TEST_SUITE_P(
    Table, DuringAddTest,
    ::testing::Values(DuringAddCase{"Nothing", false, false, false, "abcd", {0}, 0},
                      DuringAddCase{"AnotherChoiceFollows", true, false, false, "abcdef", {4}, 0},
                      DuringAddCase{"AJoinIsRefused", false, true, false, "abcd", {0}, 1},
                      DuringAddCase{"ClosingDropsTheRest", false, false, true, "abc", {0}, 0}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(JoinListTest, FinishedRecordingIsAddedSelectedWithoutFocusWhileHidden) {
    add({wav("a.wav", 1000), wav("b.wav", 2000)});
    select({0});
    // The recording phase is set to show that a take in progress does not block its own finished
    // file from being added.
    phases_.take = TakePhase::Recording; // a running take does not refuse its own addition
    list_->addRecording(wav("c.wav", 3000));
    // The one dialog run is the earlier add, so a recording adds without a dialog.
    EXPECT_EQ(dialogRuns_, 1); // no dialog for a recording
    EXPECT_EQ(names(), QStringLiteral("abc"));
    EXPECT_EQ(selected(), Selection{2});
    EXPECT_FALSE(list_->isVisible());
    EXPECT_FALSE(list_->fileList->hasFocus());
    EXPECT_NE(QApplication::focusWidget(), list_->fileList);
    expectItemsConsistent();
}

TEST_F(JoinListTest, FinishedRecordingTakesFocusWhenShown) {
    showList();
    list_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list_.get()));
    list_->setFocus();
    // The window has focus but the list view does not, so the focus check below shows that
    // addRecording gave it focus.
    ASSERT_FALSE(list_->fileList->hasFocus());
    list_->addRecording(wav("a.wav", 1000));
    EXPECT_EQ(selected(), Selection{0});
    EXPECT_TRUE(list_->fileList->hasFocus());
}

TEST_F(JoinListTest, UnreadableRecordingIsReportedAndNothingAdded) {
    add({wav("a.wav", 1000)});
    select({0});
    // The missing recording is reported, nothing is added and the earlier selection stays.
    list_->addRecording(dir_.filePath("missing.ogg"));
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Read ") + dir_.filePath("missing.ogg") +
                                     QStringLiteral(" error!!\nThere is no such file.")})
        << messages_.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(list_->count(), 1);
    EXPECT_EQ(selected(), Selection{0});
}

struct RefusedAddCase {
    const char* name;
    bool recording, playing, joining;
};

void PrintTo(const RefusedAddCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedAddTest : public JoinListTest, public ::testing::WithParamInterface<RefusedAddCase> {};

TEST_P(RefusedAddTest, DialogIsNotShown) {
    const bool joining = GetParam().joining;
    // The join needs items, so addFour's dialog run is the one counted below when joining.
    if (joining)
        addFour(); // what the join joins
    phases_.take = GetParam().recording ? TakePhase::Recording : TakePhase::Idle;
    phases_.playback = GetParam().playing ? PlaybackPhase::Playing : PlaybackPhase::Idle;
    act(joining, [&] {
        chosen_ = QStringList{wav("e.wav", 1000)};
        list_->addFiles();
        list_->addPaths({wav("f.wav", 1000)}); // a drop
    });
    // Waiting before counting makes sure any add that had been accepted would already be listed.
    testing::waitUntilListed(*list_);
    EXPECT_EQ(dialogRuns_, joining ? 1 : 0);
    EXPECT_EQ(list_->count(), joining ? 4 : 0);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedAddTest,
                         ::testing::Values(RefusedAddCase{"Recording", true, false, false},
                                           RefusedAddCase{"Playing", false, true, false},
                                           RefusedAddCase{"Joining", false, false, true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct MoveCase {
    const char* name;
    Selection before;
    bool up;
    bool joining;
    const char* order;
    Selection after;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class MoveTest : public JoinListTest, public ::testing::WithParamInterface<MoveCase> {};

// Only the first selected item moves. With {1, 3} selected, moving up gives "bacd" with {0, 3},
// and moving down gives "acbd" with {2, 3}. With {1, 2} selected, moving down swaps b and c into
// "acbd", and only b, now at 2, stays selected. During a join nothing moves.
TEST_P(MoveTest, MovesFirstSelectedItem) {
    addFour();
    select(GetParam().before);
    act(GetParam().joining, [&] {
        if (GetParam().up)
            list_->moveSelectedUp();
        else
            list_->moveSelectedDown();
    });
    EXPECT_EQ(names(), QString::fromLatin1(GetParam().order));
    EXPECT_EQ(selected(), GetParam().after);
    expectItemsConsistent();
}

INSTANTIATE_TEST_SUITE_P(
    Table, MoveTest,
    ::testing::Values(MoveCase{"UpOnFirst", {0}, true, false, "abcd", {0}},
                      MoveCase{"DownOnLast", {3}, false, false, "abcd", {3}},
                      MoveCase{"UpWithOneAndThree", {1, 3}, true, false, "bacd", {0, 3}},
                      MoveCase{"DownWithOneAndThree", {1, 3}, false, false, "acbd", {2, 3}},
                      MoveCase{"DownIntoSelected", {1, 2}, false, false, "acbd", {2}},
                      MoveCase{"NothingSelected", {}, true, false, "abcd", {}},
                      MoveCase{"UpDuringJoin", {2}, true, true, "abcd", {2}},
                      MoveCase{"DownDuringJoin", {1}, false, true, "abcd", {1}}),
    [](const auto& instance) { return std::string(instance.param.name); });

struct RemoveCase {
    const char* name;
    Selection selected;
    bool recording, playing, joining;
    const char* remaining;
};

void PrintTo(const RemoveCase& c, std::ostream* os) {
    *os << c.name;
}

class RemoveTest : public JoinListTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveTest, DeletesEverySelectedItem) {
    addFour();
    select(GetParam().selected);
    phases_.take = GetParam().recording ? TakePhase::Recording : TakePhase::Idle;
    phases_.playback = GetParam().playing ? PlaybackPhase::Playing : PlaybackPhase::Idle;
    // Removal is refused with no change while recording, playing or joining. Otherwise every
    // selected row goes.
    act(GetParam().joining, [&] { list_->removeSelected(); });
    EXPECT_EQ(names(), QString::fromLatin1(GetParam().remaining));
    expectItemsConsistent();
}

INSTANTIATE_TEST_SUITE_P(
    Table, RemoveTest,
    ::testing::Values(RemoveCase{"All", {0, 1, 2, 3}, false, false, false, ""},
                      RemoveCase{"Neighbours", {1, 2}, false, false, false, "ad"},
                      RemoveCase{"Scattered", {0, 2}, false, false, false, "bd"},
                      RemoveCase{"Last", {3}, false, false, false, "abc"},
                      RemoveCase{"NoneSelected", {}, false, false, false, "abcd"},
                      RemoveCase{"RefusedWhileRecording", {0}, true, false, false, "abcd"},
                      RemoveCase{"RefusedWhilePlaying", {0}, false, true, false, "abcd"},
                      RemoveCase{"RefusedDuringJoin", {0, 1, 2, 3}, false, false, true, "abcd"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Clicks in the list: on an item, which it remembers, and on the empty space
// below the items, which brings the remembered item back.
struct ClickCase {
    const char* name;
    int items;                  // a.wav, b.wav, ... of 1, 2, ... seconds
    int clickItem = -1;         // the item clicked first; -1: none
    bool removeClicked = false; // the clicked item is removed afterwards
    Selection selectedBefore = {};
    int lastIndexBefore = -1; // set before the clicks; -1: as it is
    bool playing = false;
    bool clickEmptySpace = false;
    Selection selected = {};           // afterwards
    std::optional<int> lastIndex = {}; // afterwards
};

class ClickTest : public JoinListTest, public ::testing::WithParamInterface<ClickCase> {};

// Real mouse clicks on the viewport. The clicked row's index is kept in listLastIndex, and a click
// on the empty space below the rows uses it.
TEST_P(ClickTest, SelectsAndRemembers) {
    const ClickCase& c = GetParam();
    QStringList paths;
    for (int i = 0; i < c.items; ++i)
        paths << wav(QStringLiteral("%1.wav").arg(QChar('a' + i)), int64_t{1000} * (i + 1));
    if (!paths.isEmpty())
        add(paths);
    showList();
    JoinListView* fileList = list_->fileList;
    if (c.clickItem >= 0) {
        QTest::mouseClick(fileList->viewport(), Qt::LeftButton, {},
                          fileList->visualRect(list_->model().index(c.clickItem, 0)).center());
        // Clicking an item must record its index before any later step depends on it.
        ASSERT_EQ(list_->listLastIndex, c.clickItem);
    }
    if (c.removeClicked) {
        list_->removeSelected();
        ASSERT_EQ(list_->count(), c.items - 1);
        ASSERT_TRUE(selected().empty());
    }
    if (!c.selectedBefore.empty())
        select(c.selectedBefore);
    if (c.lastIndexBefore >= 0)
        list_->listLastIndex = c.lastIndexBefore;
    phases_.playback = c.playing ? PlaybackPhase::Playing : PlaybackPhase::Idle;
    if (c.clickEmptySpace)
        QTest::mouseClick(fileList->viewport(), Qt::LeftButton, {}, emptySpace());
    EXPECT_EQ(selected(), c.selected);
    EXPECT_EQ(list_->count(), c.items - (c.removeClicked ? 1 : 0));
    if (c.lastIndex) {
        EXPECT_EQ(list_->listLastIndex, *c.lastIndex);
    }
}

// In the second case, item 2 is clicked and then removed, which leaves the remembered 2 past the
// end. The empty-space click then selects the last item, 1, and remembers 1. While playing, the
// same click clears the selection. On an empty list, the remembered 3 stays.
INSTANTIATE_TEST_SUITE_P(
    Table, ClickTest,
    ::testing::Values(ClickCase{.name = "OnItemRemembersItsIndex",
                                .items = 2,
                                .clickItem = 1,
                                .selected = {1},
                                .lastIndex = 1},
                      ClickCase{.name = "OnEmptySpaceSelectsLastWhenRememberedIndexIsPastTheEnd",
                                .items = 3,
                                .clickItem = 2,
                                .removeClicked = true,
                                .clickEmptySpace = true,
                                .selected = {1},
                                .lastIndex = 1},
                      ClickCase{.name = "OnEmptySpaceBringsBackTheRememberedItem",
                                .items = 3,
                                .clickItem = 1,
                                .clickEmptySpace = true,
                                .selected = {1}},
                      ClickCase{.name = "OnEmptySpaceWhilePlayingLeavesNoSelection",
                                .items = 2,
                                .selectedBefore = {0},
                                .playing = true,
                                .clickEmptySpace = true,
                                .selected = {}},
                      ClickCase{.name = "OnEmptyListDoesNothing",
                                .items = 0,
                                .lastIndexBefore = 3,
                                .clickEmptySpace = true,
                                .lastIndex = 3}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(JoinListTest, PlaylistInterface) {
    add({wav("a.wav", 1000), wav("b.wav", 2000), wav("c.wav", 3000)});
    IPlaylist& playlist = *list_;
    select({});
    EXPECT_EQ(playlist.count(), 3);
    EXPECT_EQ(playlist.firstSelectedIndex(), -1);
    // selectItem adds to the selection without clearing it. Choosing 2 and then 1 leaves {1, 2},
    // and the first selected index is the lower, 1.
    playlist.selectItem(2);
    playlist.selectItem(1);
    EXPECT_EQ(selected(), (Selection{1, 2}));
    EXPECT_EQ(playlist.firstSelectedIndex(), 1);
    EXPECT_EQ(playlist.itemPath(2), dir_.filePath("c.wav"));
}

TEST_F(JoinListTest, WindowMouseEventsReachTheDragSignalsInClientCoordinates) {
    showList();
    QSignalSpy down(list_.get(), &JoinListWindow::windowMousePressed);
    QSignalSpy move(list_.get(), &JoinListWindow::windowMouseMoved);
    QSignalSpy up(list_.get(), &JoinListWindow::windowMouseReleased);
    // Press on the skinned surface outside the list view: whatever child draws
    // the skin there passes the press on to the window.
    const QPoint at(520, 220);
    // The press goes to whichever child draws the skin at that point, or to the window itself. The
    // point is mapped into that widget's own coordinates.
    QWidget* target = list_->childAt(at);
    if (!target)
        target = list_.get();
    const QPoint local = target->mapFrom(list_.get(), at);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    QTest::mouseMove(target, local + QPoint(4, 3));
    QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(4, 3));
    ASSERT_EQ(down.count(), 1);
    // The signals carry window client coordinates. The press at (520, 220) moved by (4, 3) reports
    // (524, 223) for both the move and the release.
    EXPECT_EQ(down.at(0), (QList<QVariant>{520, 220}));
    ASSERT_GE(move.count(), 1);
    EXPECT_EQ(move.last(), (QList<QVariant>{524, 223}));
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up.at(0), (QList<QVariant>{524, 223}));
}

TEST_F(JoinListTest, OpenDialogAddsTheChosenFiles) {
    const QString a = wav("a.wav", 1000);
    const QString b = wav("b.wav", 2000);
    list_->setFileChooser(nullptr); // the real dialog
    QFileDialog* dialog = list_->openDialog();
    // The shot runs once the dialog's own loop is running inside addFiles. It points the dialog at
    // the test folder and selects both files by their quoted names.
    QTimer::singleShot(0, dialog, [&] {
        dialog->setDirectory(dir_.path());
        dialog->selectFile(QStringLiteral("\"a.wav\" \"b.wav\""));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept is protected
    });
    list_->addFiles();
    testing::waitUntilListed(*list_);
    EXPECT_EQ(names(), QStringLiteral("ab"));
    EXPECT_EQ(selected(), Selection{0});

    // A rejected dialog adds nothing, and the two earlier items stay.
    QTimer::singleShot(0, dialog, [&] { dialog->reject(); });
    list_->addFiles();
    EXPECT_EQ(list_->count(), 2);
}

// The list's Stop ends the join at once: its output finished, its folder
// opened, the list as it was before the join.
TEST_F(JoinListTest, StopButtonEndsTheJoin) {
    addFour();
    QList<QUrl> opened;
    duringAJoin([&] {
        // Replacing the opener inside the action overrides the ignoring opener set by duringAJoin,
        // so the folder the stop opens is counted here. duringAJoin's guard then restores its
        // saved opener.
        setDesktopOpener([&](const QUrl& url) { opened << url; });
        list_->stopJoin();
        EXPECT_FALSE(list_->joinEngine()->joinRuns());
    });
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(list_->model().headerData(1, Qt::Horizontal), QStringLiteral("Time"));
    expectItemsConsistent();
    // A non-empty output shows that the stop finished the file rather than discarding it.
    EXPECT_TRUE(QFileInfo(joinedFile()).size() > 0);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(" | ").toStdString();
}

} // namespace
} // namespace varnelo
