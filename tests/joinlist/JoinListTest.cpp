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
    Gate(QString path, int others) : path_(std::move(path)), others_(others) {}
    void Opening(const QString& path) {
        std::unique_lock lock(mutex_);
        if (path != path_) {
            if (++opened_ == others_)
                changed_.notify_all();
            return;
        }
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
    void OpenFile(const QString& path) override {
        gate_.Opening(path);
        AudioReader::OpenFile(path);
    }

private:
    Gate& gate_;
};

class JoinListTest : public testing::ListWindowRig {
protected:
    // A mono 48 kHz WAV of exactly `ms` milliseconds.
    QString Wav(const QString& name, int64_t ms) {
        const QString path = dir.filePath(name);
        testing::MakeWav(path, 48000, 1, 48 * ms);
        return path;
    }
    void Add(const QStringList& paths) {
        chosen = paths;
        list->AddFiles();
        testing::WaitUntilListed(*list);
    }
    // Items a, b, c, d of 1, 2, 3 and 4 seconds.
    void AddFour() {
        Add({Wav("a.wav", 1000), Wav("b.wav", 2000), Wav("c.wav", 3000), Wav("d.wav", 4000)});
        ASSERT_EQ(list->Count(), 4);
    }
    QString Names() const {
        QString names;
        for (int i = 0; i < list->Count(); ++i)
            names += list->ItemCaption(i).left(1);
        return names;
    }
    // The rows the view shows selected.
    Selection Selected() const {
        Selection selected;
        const QItemSelectionModel* selection = list->fileList->selectionModel();
        for (int i = 0; i < list->Count(); ++i)
            if (selection->isRowSelected(i))
                selected.insert(i);
        return selected;
    }
    void Select(const Selection& indices) {
        list->fileList->clearSelection();
        for (int i : indices)
            list->fileList->selectionModel()->select(
                list->model().index(i, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // What the view shows in a cell.
    QString Shown(int row, int column) const {
        return list->model().index(row, column).data().toString();
    }
    // Every item's parts still belong together: caption, time, length, path.
    void ExpectItemsConsistent() const {
        for (int i = 0; i < list->Count(); ++i) {
            const QString caption = Shown(i, JoinListModel::NameColumn);
            EXPECT_EQ(caption, list->ItemCaption(i)) << i;
            const int seconds = caption.at(0).unicode() - 'a' + 1;
            EXPECT_EQ(Shown(i, JoinListModel::TimeColumn), QStringLiteral("00:00:0%1").arg(seconds))
                << i;
            EXPECT_EQ(list->ItemLength(i), 48000LL * seconds) << i;
            EXPECT_EQ(list->ItemPath(i), dir.filePath(caption)) << i;
        }
    }
    // Runs `action` while a join of the listed files runs (its first item
    // showing "Converting"), then waits for the join's end.
    void DuringAJoin(const std::function<void()>& action) {
        joinSettings.WriteString("output", "dir", dir.path());
        list->SetJoinParts(phases, joinSettings, joinWriter, {},
                           [] { return std::make_unique<AudioReader>(); });
        const DesktopOpener previousOpener = SetDesktopOpener([](const QUrl&) {});
        const auto restoreOpener = qScopeGuard([&] { SetDesktopOpener(previousOpener); });
        bool ran = false;
        const QMetaObject::Connection converting =
            QObject::connect(&list->model(), &QAbstractItemModel::dataChanged, [&] {
                if (ran || list->model().itemStatus(0) != QStringLiteral("Converting"))
                    return;
                ran = true;
                EXPECT_TRUE(list->joinEngine()->joinRuns());
                action();
            });
        QSignalSpy ended(list->joinEngine(), &JoinEngine::joinEnded);
        {
            const testing::SaveDialogAnswer answer(list->SaveDialog(), JoinedFile());
            list->JoinFiles();
        }
        if (list->joinEngine()->joinRuns()) {
            EXPECT_TRUE(ended.wait(30000)) << "the join did not end";
        }
        QObject::disconnect(converting);
        EXPECT_TRUE(ran) << "the join did not run";
        EXPECT_FALSE(list->joinEngine()->joinRuns());
    }
    QString JoinedFile() const { return dir.filePath("joined.ogg"); }
    // `action` now or, when `joining`, while a join runs.
    void Act(bool joining, const std::function<void()>& action) {
        if (joining)
            DuringAJoin(action);
        else
            action();
    }
    void ShowList() {
        main.show();
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }
    QPoint EmptySpace() const {
        const QWidget* viewport = list->fileList->viewport();
        return {10, viewport->height() - 3};
    }

    SettingsFile joinSettings{dir.filePath("Varn.ini")};
    AudioWriter joinWriter;
};

TEST_F(JoinListTest, WindowAndListViewLayout) {
    EXPECT_EQ(list->windowTitle(), QStringLiteral("List"));
    JoinListView* fileList = list->fileList;
    EXPECT_EQ(fileList->geometry(), QRect(35, 34, 427, 122));
    EXPECT_EQ(fileList->model(), &list->model());
    // Two columns shown; the length and the path go with the rows unseen.
    ASSERT_EQ(fileList->header()->count(), 2);
    EXPECT_EQ(list->model().headerData(0, Qt::Horizontal), QStringLiteral("File Name:"));
    EXPECT_EQ(list->model().headerData(1, Qt::Horizontal), QStringLiteral("Time:"));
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

    const QStringList filters = list->OpenDialog()->nameFilters();
    ASSERT_EQ(filters.size(), 6);
    EXPECT_EQ(filters[0], QStringLiteral("All Supported Files (*.mp3 *.wav *.wma *.ogg)"));
    EXPECT_TRUE(filters[5].endsWith(QStringLiteral("(*.raw)")));
    EXPECT_EQ(list->OpenDialog()->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(list->OpenDialog()->testOption(QFileDialog::DontUseNativeDialog));
}

// The file dialogs are made when first needed (a start shows neither); the
// open dialog then starts where a dialog made with the window would have:
// in the folder the program was started in.
TEST_F(JoinListTest, FileDialogsAreMadeAtTheirFirstUseAndStartInTheStartFolder) {
    const QString startFolder = QDir::currentPath();
    ShowList();
    EXPECT_TRUE(list->findChildren<QFileDialog*>().isEmpty());
    // The program's working folder changes before the dialogs are made.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(startFolder); });
    QFileDialog* open = list->OpenDialog();
    QFileDialog* save = list->SaveDialog();
    EXPECT_EQ(list->findChildren<QFileDialog*>().size(), 2);
    EXPECT_EQ(list->OpenDialog(), open); // made once
    EXPECT_EQ(list->SaveDialog(), save);
    EXPECT_EQ(open->directory().absolutePath(), QDir(startFolder).absolutePath());
    EXPECT_EQ(open->objectName(), QStringLiteral("openDialog"));
    EXPECT_EQ(save->objectName(), QStringLiteral("saveDialog"));
}

TEST_F(JoinListTest, ShowPlacesUnderMainWindowAndCloseKeepsItems) {
    Add({Wav("a.wav", 1000)});
    EXPECT_FALSE(list->shown());
    ShowList();
    EXPECT_TRUE(list->shown());
    EXPECT_EQ(list->size(), QSize(580, 246));
    EXPECT_EQ(list->geometry().topLeft(), QPoint(100, 80 + 150));
    // The list view lies over the skin surface.
    EXPECT_EQ(list->childAt(QPoint(40, 100)) == list->fileList->viewport() ||
                  list->fileList->isAncestorOf(list->childAt(QPoint(40, 100))),
              true);

    list->close();
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(list->shown());
    EXPECT_EQ(list->Count(), 1);

    main.setGeometry(300, 50, 400, 120);
    list->show();
    EXPECT_TRUE(list->shown());
    EXPECT_EQ(list->geometry().topLeft(), QPoint(300, 50 + 120));
    EXPECT_EQ(list->Count(), 1);
}

TEST_F(JoinListTest, ItemHoldsNameDurationLengthAndPath) {
    QString ogg = dir.filePath("tone.ogg");
    {
        AudioWriter writer;
        testing::MakeOgg(writer, ogg, 3.5);
    }
    Add({Wav("short.wav", 1999), ogg});
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(Shown(0, 0), QStringLiteral("short.wav"));
    EXPECT_EQ(Shown(0, 1), QStringLiteral("00:00:01")); // 1999 ms is truncated
    EXPECT_EQ(list->ItemLength(0), 95952);
    EXPECT_EQ(list->ItemPath(0), dir.filePath("short.wav"));
    EXPECT_EQ(Shown(1, 0), QStringLiteral("tone.ogg"));
    EXPECT_EQ(Shown(1, 1), QStringLiteral("00:00:03"));
    EXPECT_NEAR(double(list->ItemLength(1)), 3.5 * 44100, 44100 * 0.05);
    EXPECT_EQ(list->ItemPath(1), ogg);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(reader.IsOpen()); // measured files are closed at once
}

TEST_F(JoinListTest, AddingThreeToTwoSelectsTheFirstNewItemOnly) {
    Add({Wav("a.wav", 1000), Wav("b.wav", 2000)});
    Select({0, 1});
    Add({Wav("c.wav", 3000), Wav("d.wav", 4000), Wav("e.wav", 5000)});
    EXPECT_EQ(list->Count(), 5);
    EXPECT_EQ(Selected(), Selection{2});
    EXPECT_EQ(list->FirstSelectedIndex(), 2);
}

TEST_F(JoinListTest, CancelledDialogAddsNothing) {
    Add({Wav("a.wav", 1000)});
    chosen.reset();
    list->AddFiles();
    EXPECT_EQ(dialogRuns, 2);
    EXPECT_EQ(list->Count(), 1);
}

TEST_F(JoinListTest, UnreadableAndDeletedFilesAreReportedAndTheRestAdded) {
    Add({Wav("a.wav", 1000)});
    const QString garbage = dir.filePath("noise.wav");
    testing::MakeGarbage(garbage);
    const QString deleted = Wav("gone.wav", 1000);
    ASSERT_TRUE(QFile::remove(deleted));

    Add({garbage, Wav("b.wav", 2000), deleted, Wav("c.wav", 3000)});
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Read ") + garbage +
                                         QStringLiteral(" error!!\nIt is not an audio file."),
                                     QStringLiteral("Read ") + deleted +
                                         QStringLiteral(" error!!\nThere is no such file.")}))
        << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Names(), QStringLiteral("abc"));
    // F was 1: the first file failed, so the first item added sits there.
    EXPECT_EQ(Selected(), Selection{1});
    EXPECT_FALSE(reader.IsOpen());
    ExpectItemsConsistent();
}

// Files are measured on worker threads, in any order: the first file of a
// choice, measured last, is still listed first, and each refusal shows in
// its place, after the files before it are listed and before those after it.
TEST_F(JoinListTest, FilesMeasuredOutOfOrderAreListedAndRefusedInTheOrderGiven) {
    const QString garbage = dir.filePath("noise.wav");
    testing::MakeGarbage(garbage);
    const QString missing = dir.filePath("gone.wav");
    QStringList paths{Wav("a.wav", 1000), garbage, Wav("b.wav", 2000), missing};
    for (int i = 0; i < 12; ++i)
        paths << Wav(QStringLiteral("%1%2.wav").arg(QChar('c' + i % 3)).arg(i),
                     int64_t{1000} * (3 + i % 3));
    Gate gate(paths[0], int(paths.size()) - 1);
    list = std::make_unique<JoinListWindow>(
        reader, [&gate] { return std::make_unique<GatedReader>(gate); }, skin, &main);
    list->SetFileChooser([&] { return std::optional<QStringList>(paths); });
    QStringList listedAtEachMessage;
    SetInfoBoxHandler([&](QWidget*, const QString& text) {
        messages << text;
        listedAtEachMessage << Names();
    });

    list->AddFiles();
    testing::WaitUntilListed(*list);
    EXPECT_EQ(
        messages,
        (QStringList{QStringLiteral("Read %1 error!!\nIt is not an audio file.").arg(garbage),
                     QStringLiteral("Read %1 error!!\nThere is no such file.").arg(missing)}));
    EXPECT_EQ(listedAtEachMessage, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
    QStringList expected;
    for (const QString& path : paths)
        if (path != garbage && path != missing)
            expected << QFileInfo(path).fileName();
    QStringList listed;
    for (int i = 0; i < list->Count(); ++i)
        listed << list->ItemCaption(i);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(Selected(), Selection{0});
    ExpectItemsConsistent();
}

// While a choice is being measured the list fills and the window is live:
// the files before the one still being measured are listed, a second choice
// made meanwhile follows the first, and a join waits for them.
struct DuringAddCase {
    const char* name;
    bool addMore;
    bool join;
    bool stop;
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
    const QStringList first{Wav("a.wav", 1000), Wav("b.wav", 2000), Wav("c.wav", 3000),
                            Wav("d.wav", 4000)};
    const QStringList second{Wav("e.wav", 5000), Wav("f.wav", 6000)};
    // d.wav waits until the timer below has looked at the list.
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    struct HeldReader : AudioReader {
        std::function<void(const QString&)> opening;
        void OpenFile(const QString& path) override {
            opening(path);
            AudioReader::OpenFile(path);
        }
    };
    list = std::make_unique<JoinListWindow>(
        reader,
        [&] {
            auto held = std::make_unique<HeldReader>();
            held->opening = [&](const QString& path) {
                std::unique_lock lock(mutex);
                if (path == first.last())
                    released.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
            };
            return held;
        },
        skin, &main);
    list->SetFileChooser([&] { return std::optional<QStringList>(first); });
    SettingsFile settings(dir.filePath("Varn.ini"));
    AudioWriter writer;
    list->SetJoinParts(phases, settings, writer, {},
                       [] { return std::make_unique<AudioReader>(); });
    ShowList();

    int listedMeanwhile = -1;
    bool addingMeanwhile = false;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (list->Count() < 3)
            return;
        look.stop();
        listedMeanwhile = list->Count();
        addingMeanwhile = list->IsAdding();
        if (c.addMore)
            list->AddPaths(second); // returns at once: listed after the first choice
        if (c.join)
            list->JoinFiles();
        if (c.stop)
            list->StopAdding();
        std::lock_guard lock(mutex);
        open = true;
        released.notify_all();
    });
    look.start();
    list->AddFiles();
    testing::WaitUntilListed(*list);

    EXPECT_EQ(listedMeanwhile, 3);
    EXPECT_TRUE(addingMeanwhile);
    EXPECT_FALSE(list->IsAdding());
    EXPECT_EQ(Names(), QString::fromLatin1(c.listed));
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(messages.size(), c.messages) << messages.join(" | ").toStdString();
    if (c.join) {
        EXPECT_EQ(messages.value(0), QStringLiteral("Please wait until the files are added."));
        EXPECT_EQ(list->joinEngine()->phase(), JoinPhase::Idle);
    }
    ExpectItemsConsistent();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DuringAddTest,
    ::testing::Values(DuringAddCase{"Nothing", false, false, false, "abcd", {0}, 0},
                      DuringAddCase{"AnotherChoiceFollows", true, false, false, "abcdef", {4}, 0},
                      DuringAddCase{"AJoinIsRefused", false, true, false, "abcd", {0}, 1},
                      DuringAddCase{"ClosingDropsTheRest", false, false, true, "abc", {0}, 0}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(JoinListTest, FinishedRecordingIsAddedSelectedWithoutFocusWhileHidden) {
    Add({Wav("a.wav", 1000), Wav("b.wav", 2000)});
    Select({0});
    phases.take = TakePhase::Recording; // a running take does not refuse its own addition
    list->addRecording(Wav("c.wav", 3000));
    EXPECT_EQ(dialogRuns, 1); // no dialog for a recording
    EXPECT_EQ(Names(), QStringLiteral("abc"));
    EXPECT_EQ(Selected(), Selection{2});
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(list->fileList->hasFocus());
    EXPECT_NE(QApplication::focusWidget(), list->fileList);
    ExpectItemsConsistent();
}

TEST_F(JoinListTest, FinishedRecordingTakesFocusWhenShown) {
    ShowList();
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    list->setFocus();
    ASSERT_FALSE(list->fileList->hasFocus());
    list->addRecording(Wav("a.wav", 1000));
    EXPECT_EQ(Selected(), Selection{0});
    EXPECT_TRUE(list->fileList->hasFocus());
}

TEST_F(JoinListTest, UnreadableRecordingIsReportedAndNothingAdded) {
    Add({Wav("a.wav", 1000)});
    Select({0});
    list->addRecording(dir.filePath("missing.ogg"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Read ") + dir.filePath("missing.ogg") +
                                    QStringLiteral(" error!!\nThere is no such file.")})
        << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(Selected(), Selection{0});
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
    if (joining)
        AddFour(); // what the join joins
    phases.take = GetParam().recording ? TakePhase::Recording : TakePhase::Idle;
    phases.playback = GetParam().playing ? PlaybackPhase::Playing : PlaybackPhase::Idle;
    Act(joining, [&] {
        chosen = QStringList{Wav("e.wav", 1000)};
        list->AddFiles();
        list->AddPaths({Wav("f.wav", 1000)}); // a drop
    });
    testing::WaitUntilListed(*list);
    EXPECT_EQ(dialogRuns, joining ? 1 : 0);
    EXPECT_EQ(list->Count(), joining ? 4 : 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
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

TEST_P(MoveTest, MovesFirstSelectedItem) {
    AddFour();
    Select(GetParam().before);
    Act(GetParam().joining, [&] {
        if (GetParam().up)
            list->MoveSelectedUp();
        else
            list->MoveSelectedDown();
    });
    EXPECT_EQ(Names(), QString::fromLatin1(GetParam().order));
    EXPECT_EQ(Selected(), GetParam().after);
    ExpectItemsConsistent();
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
    AddFour();
    Select(GetParam().selected);
    phases.take = GetParam().recording ? TakePhase::Recording : TakePhase::Idle;
    phases.playback = GetParam().playing ? PlaybackPhase::Playing : PlaybackPhase::Idle;
    Act(GetParam().joining, [&] { list->RemoveSelected(); });
    EXPECT_EQ(Names(), QString::fromLatin1(GetParam().remaining));
    ExpectItemsConsistent();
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

TEST_P(ClickTest, SelectsAndRemembers) {
    const ClickCase& c = GetParam();
    QStringList paths;
    for (int i = 0; i < c.items; ++i)
        paths << Wav(QStringLiteral("%1.wav").arg(QChar('a' + i)), int64_t{1000} * (i + 1));
    if (!paths.isEmpty())
        Add(paths);
    ShowList();
    JoinListView* fileList = list->fileList;
    if (c.clickItem >= 0) {
        QTest::mouseClick(fileList->viewport(), Qt::LeftButton, {},
                          fileList->visualRect(list->model().index(c.clickItem, 0)).center());
        ASSERT_EQ(list->ListLastIndex, c.clickItem);
    }
    if (c.removeClicked) {
        list->RemoveSelected();
        ASSERT_EQ(list->Count(), c.items - 1);
        ASSERT_TRUE(Selected().empty());
    }
    if (!c.selectedBefore.empty())
        Select(c.selectedBefore);
    if (c.lastIndexBefore >= 0)
        list->ListLastIndex = c.lastIndexBefore;
    phases.playback = c.playing ? PlaybackPhase::Playing : PlaybackPhase::Idle;
    if (c.clickEmptySpace)
        QTest::mouseClick(fileList->viewport(), Qt::LeftButton, {}, EmptySpace());
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(list->Count(), c.items - (c.removeClicked ? 1 : 0));
    if (c.lastIndex) {
        EXPECT_EQ(list->ListLastIndex, *c.lastIndex);
    }
}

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
    Add({Wav("a.wav", 1000), Wav("b.wav", 2000), Wav("c.wav", 3000)});
    IPlaylist& playlist = *list;
    Select({});
    EXPECT_EQ(playlist.Count(), 3);
    EXPECT_EQ(playlist.FirstSelectedIndex(), -1);
    playlist.SelectItem(2);
    playlist.SelectItem(1);
    EXPECT_EQ(Selected(), (Selection{1, 2}));
    EXPECT_EQ(playlist.FirstSelectedIndex(), 1);
    EXPECT_EQ(playlist.ItemPath(2), dir.filePath("c.wav"));
}

TEST_F(JoinListTest, WindowMouseEventsReachTheDragSignalsInClientCoordinates) {
    ShowList();
    QSignalSpy down(list.get(), &JoinListWindow::WindowMouseDown);
    QSignalSpy move(list.get(), &JoinListWindow::WindowMouseMove);
    QSignalSpy up(list.get(), &JoinListWindow::WindowMouseUp);
    // Press on the skinned surface outside the list view: whatever child draws
    // the skin there passes the press on to the window.
    const QPoint at(520, 220);
    QWidget* target = list->childAt(at);
    if (!target)
        target = list.get();
    const QPoint local = target->mapFrom(list.get(), at);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    QTest::mouseMove(target, local + QPoint(4, 3));
    QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(4, 3));
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down.at(0), (QList<QVariant>{520, 220}));
    ASSERT_GE(move.count(), 1);
    EXPECT_EQ(move.last(), (QList<QVariant>{524, 223}));
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up.at(0), (QList<QVariant>{524, 223}));
}

TEST_F(JoinListTest, OpenDialogAddsTheChosenFiles) {
    const QString a = Wav("a.wav", 1000);
    const QString b = Wav("b.wav", 2000);
    list->SetFileChooser(nullptr); // the real dialog
    QFileDialog* dialog = list->OpenDialog();
    QTimer::singleShot(0, dialog, [&] {
        dialog->setDirectory(dir.path());
        dialog->selectFile(QStringLiteral("\"a.wav\" \"b.wav\""));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept is protected
    });
    list->AddFiles();
    testing::WaitUntilListed(*list);
    EXPECT_EQ(Names(), QStringLiteral("ab"));
    EXPECT_EQ(Selected(), Selection{0});

    QTimer::singleShot(0, dialog, [&] { dialog->reject(); });
    list->AddFiles();
    EXPECT_EQ(list->Count(), 2);
}

// The list's Stop ends the join at once: its output finished, its folder
// opened, the list as it was before the join.
TEST_F(JoinListTest, StopButtonEndsTheJoin) {
    AddFour();
    QList<QUrl> opened;
    DuringAJoin([&] {
        SetDesktopOpener([&](const QUrl& url) { opened << url; });
        list->StopJoin();
        EXPECT_FALSE(list->joinEngine()->joinRuns());
    });
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(list->model().headerData(1, Qt::Horizontal), QStringLiteral("Time"));
    ExpectItemsConsistent();
    EXPECT_TRUE(QFileInfo(JoinedFile()).size() > 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

} // namespace
} // namespace varnelo
