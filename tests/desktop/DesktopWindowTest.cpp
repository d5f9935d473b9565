// The real program's skinned windows on the simulated sound server, worked
// the ways a desktop offers besides the mouse: files dropped on a window, the
// keyboard (Tab, Space, Enter, shortcuts), and a screen reader's view of the
// skin through Qt's accessibility interfaces.
#include "../support/ProgramRig.h"
#include "ListFilling.h"
#include "SaveDialogAnswer.h"
#include "TestAudioFiles.h"
#include "app/FileIntake.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "audio/AudioEngine.h"
#include "joiner/JoinListWindow.h"
#include "platform/shell/DesktopShell.h"
#include "platform/shell/InfoBox.h"
#include "platform/skin/SkinItem.h"
#include "platform/skin/SkinSurface.h"
#include "settings/SettingsFile.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

// Fixture for both skinned windows of one running program; program_, boxes_, dir_ and click() come
// from ProgramRig, and boxes_ collects the text of each message box shown, in order.
class DesktopWindows : public ProgramRig {
protected:
    JoinListWindow& list() { return *program_->listWindow; }

    // Only direct children are searched, so a surface nested deeper inside the window is not
    // returned; callers get null when the window has none.
    static SkinSurface* surfaceOf(QWidget& window) {
        return window.findChild<SkinSurface*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // Writes a 44100 Hz stereo WAV of 44100 × seconds frames into the test directory, e.g. seconds
    // = 60 gives 2,646,000 frames; the product is taken in 64 bits.
    QString wav(const char* name, int seconds = 1) {
        const QString path = dir_.filePath(QLatin1String(name));
        testing::makeWav(path, 44100, 2, int64_t(44100) * seconds);
        return path;
    }

    // Drags `urls` over `window` and drops them; returns whether the window
    // offered to take them.
    bool drop(QWidget& window, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        // The point is half the window's width across and 8 pixels down; both the enter and the
        // drop events use it.
        const QPoint at(window.width() / 2, 8);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        // The drop is sent even when the enter was refused, so a window must also answer a drop it
        // never offered to take.
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        return enter.isAccepted();
    }

    // Paths come back in list order, so comparisons also check where new items went.
    QStringList listedPaths() {
        QStringList paths;
        for (int i = 0; i < list().count(); ++i)
            paths << list().itemPath(i);
        return paths;
    }

    // Both calls are made and the wait is asserted, so keyboard events sent next reach a window
    // that is really active.
    void activate(QWidget& window) {
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// --- dropping files ---

class DropOnWindow : public DesktopWindows, public ::testing::WithParamInterface<bool> {
protected:
    // The test parameter picks the window: true drops on the list window, false on the main
    // window, named "List" and "Main" below.
    QWidget& target() { return GetParam() ? static_cast<QWidget&>(list()) : mainWindow(); }
};

// The file added first sits at index 0, so dropped files must be appended after it, not inserted
// before it.
TEST_P(DropOnWindow, AddsTheReadableFilesAndNamesTheOthers) {
    const QString before = wav("before.wav");
    testing::addAndWait(list(), {before});
    const QString good1 = wav("good one.wav");
    const QString good2 = wav("good-two.wav");
    const QString garbage = dir_.filePath("notes.wav");
    testing::makeGarbage(garbage);
    const QString missing = dir_.filePath("gone.ogg");

    // Five URLs: two readable WAVs, one file of garbage named .wav, one https URL and one missing
    // local file; at least one local file makes the window accept the drag.
    EXPECT_TRUE(drop(target(), {QUrl::fromLocalFile(good1), QUrl::fromLocalFile(garbage),
                                QUrl("https://www.varnelo.example.com/remote.ogg"),
                                QUrl::fromLocalFile(missing), QUrl::fromLocalFile(good2)}));

    // The files are read after the drop returns, so the count is polled for up to 10 seconds
    // instead of checked once.
    QTRY_COMPARE_WITH_TIMEOUT(list().count(), 3, 10000);
    EXPECT_EQ(listedPaths(), QStringList({before, good1, good2}));
    // Only the garbage and missing files give boxes, in drop order; the https URL is dropped with
    // no message.
    EXPECT_EQ(boxes_, QStringList({"Read " + garbage + " error!!\nIt is not an audio file.",
                                   "Read " + missing + " error!!\nThere is no such file."}));
    // As Add selects: the first of the new items, and only it.
    EXPECT_EQ(list().firstSelectedIndex(), 1);
    // Row 2 (good2) must stay unselected, so only the first new row is selected.
    EXPECT_FALSE(list().fileList->selectionModel()->isRowSelected(2));
    // A one-second WAV shows its length as its status, 00:00:01.
    EXPECT_EQ(list().model().itemStatus(1), "00:00:01");
}

TEST_P(DropOnWindow, IgnoresDragsWithoutLocalFiles) {
    EXPECT_FALSE(drop(target(), {QUrl("https://www.varnelo.example.com/remote.ogg")}));
    // Pending events are run once, so any adding the drop had queued would show in the count.
    QTest::qWait(0);
    EXPECT_EQ(list().count(), 0);
    EXPECT_TRUE(boxes_.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothSkinnedWindows, DropOnWindow, ::testing::Bool(),
                         [](const auto& instance) { return instance.param ? "List" : "Main"; });

// Declared ahead because RefusalCase's busy callback takes a DropRefused by reference.
class DropRefused;

// One busy state per instance: name is the test-name suffix, busy puts the program in that state,
// and message is the exact box text expected.
struct RefusalCase {
    const char* name;
    std::function<void(DropRefused&)> busy;
    const char* message;
};

class DropRefused : public DesktopWindows, public ::testing::WithParamInterface<RefusalCase> {
public:
    // A real take and a real playback: the refusal reads the engine's phases.
    void startTake() {
        // The fixture expects this button name to start a take; the boxes are printed if it did
        // not.
        click("vavudizu");
        ASSERT_TRUE(prog().engine->takeRuns()) << boxes_.join('\n').toStdString();
    }
    void startLongPlayback() {
        const QString source = dir_.filePath("ten-minutes-to-play.wav");
        // 8000 Hz mono for 8000 × 600 frames is ten minutes, long enough that playback is still
        // running when the drop arrives.
        testing::makeWav(source, 8000, 1, int64_t(8000) * 600);
        testing::addAndWait(list(), {source});
        click("play");
        ASSERT_TRUE(prog().engine->playbackRuns()) << boxes_.join('\n').toStdString();
    }
    // A join of a source long enough to run all through the test; it is
    // ended when the test ends.
    void startLongJoin() {
        const QString source = dir_.filePath("ten-minutes.wav");
        testing::makeWav(source, 8000, 1, int64_t(8000) * 600);
        testing::addAndWait(list(), {source});
        // The opener is swapped for one that does nothing, and the old one is kept so TearDown can
        // put it back.
        previousOpener_ = setDesktopOpener([](const QUrl&) {});
        // The answer object lives until the function returns, so it is still in place when
        // joinFiles() opens the save dialog.
        const testing::SaveDialogAnswer answer(list().saveDialog(),
                                               dir_.filePath("out/joined.ogg"));
        list().joinFiles();
        ASSERT_TRUE(list().joinEngine()->joinRuns()) << boxes_.join('\n').toStdString();
    }

protected:
    // The join is finished before the base TearDown runs; the opener is restored only when
    // startLongJoin replaced it, since the other cases leave previousOpener_ empty.
    void TearDown() override {
        list().finishJoinAtClose();
        if (previousOpener_)
            setDesktopOpener(previousOpener_);
        DesktopWindows::TearDown();
    }

    DesktopOpener previousOpener_;
};

TEST_P(DropRefused, WhileAddingIsForbiddenNothingIsReadAndTheUserIsTold) {
    const QString good = wav("good.wav");
    GetParam().busy(*this);
    // The count is taken after busy() ran, since the playing and joining cases add a source to the
    // list first.
    const int listed = list().count();
    // The drag is refused at once; a drop that comes anyway is answered.
    EXPECT_FALSE(drop(list(), {QUrl::fromLocalFile(good)}));
    // The answer to the refused drop comes later, so the box count is polled for up to 5 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(boxes_.size(), 1, 5000);
    EXPECT_EQ(boxes_.first(), GetParam().message);
    EXPECT_EQ(list().count(), listed);
    // The same refusal for files from the command line or a later start.
    program_->fileIntake->add({good});
    // The intake refusal is checked at once without waiting, so it must show its box
    // synchronously: two identical messages and no new item.
    EXPECT_EQ(boxes_, QStringList({GetParam().message, GetParam().message}));
    EXPECT_EQ(list().count(), listed);
}

INSTANTIATE_TEST_SUITE_P(
    Busy, DropRefused,
    ::testing::Values(RefusalCase{"Recording", [](DropRefused& test) { test.startTake(); },
                                  "Please stop recording first."},
                      RefusalCase{"Playing", [](DropRefused& test) { test.startLongPlayback(); },
                                  "Please stop playing first."},
                      RefusalCase{"Joining", [](DropRefused& test) { test.startLongJoin(); },
                                  "Please wait until the join has finished."}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Shows that files handed in before the main window's show sequence ends are held back and listed
// only after it.
TEST_F(DesktopWindows, FilesGivenBeforeTheShowSequenceWaitForIt) {
    // A fresh program whose main window has not been shown yet.
    program_.reset();
    program_ = std::make_unique<Program>(*settings_, AudioComponentSet::createDefault(),
                                         QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
    const QString good = wav("early.wav");
    program_->fileIntake->add({good});
    // Nothing is listed yet because the window has not been shown.
    EXPECT_EQ(list().count(), 0);
    QSignalSpy ended(&mainWindow(), &MainWindow::showSequenceEnded);
    mainWindow().show();
    ASSERT_TRUE(ended.wait(10000));
    testing::waitUntilListed(list());
    EXPECT_EQ(listedPaths(), QStringList({good}));
}

// --- the keyboard ---

TEST_F(DesktopWindows, TabWalksEveryButtonOfTheMainWindowAndRoundAgain) {
    activate(mainWindow());
    SkinSurface* surface = surfaceOf(mainWindow());
    ASSERT_NE(surface, nullptr);
    QStringList buttons;
    for (const auto& item : surface->form()->items())
        if (item->kind() == SkinKind::Button)
            buttons << item->getName();
    // The main skin must offer at least 13 buttons; the accessibility test below uses the same
    // lower bound.
    ASSERT_GE(buttons.size(), 13);

    // With no focus, the first Tab goes to the window itself, as the focus-widget-or-window choice
    // below does on each press.
    surface->clearFocus();
    QStringList walked;
    // The loop runs buttons.size() + 1 times, e.g. 14 presses for 13 buttons, so the last press
    // must wrap round to the first button.
    for (int i = 0; i <= buttons.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &mainWindow(),
                        Qt::Key_Tab);
        // Buttons are items inside one surface widget, so focus never leaves the surface while Tab
        // moves between them.
        ASSERT_EQ(QApplication::focusWidget(), surface);
        walked << surface->focusItem()->getName();
    }
    // The play bar is inactive while nothing plays, so Tab passes it by.
    EXPECT_EQ(walked, buttons + QStringList{buttons.first()});

    // Back from the first button goes round to the last.
    QTest::keyClick(surface, Qt::Key_Backtab);
    // Backtab from the first button, where the loop left the focus, must land on the last.
    EXPECT_EQ(surface->focusItem()->getName(), buttons.last());
}

TEST_F(DesktopWindows, TheFocusMarkIsDrawnOverTheFocusedButtonOnceTheKeyboardIsUsed) {
    activate(mainWindow());
    SkinSurface* surface = surfaceOf(mainWindow());
    // Coming to the front gives the surface the focus but shows no mark.
    const QImage activated = surface->grab().toImage();
    surface->clearFocus();
    const QImage unfocused = surface->grab().toImage();
    EXPECT_EQ(activated, unfocused);

    QTest::keyClick(&mainWindow(), Qt::Key_Tab);
    ASSERT_NE(surface->focusItem(), nullptr);
    const QImage marked = surface->grab().toImage();
    const QRect bounds = surface->focusItem()->bounds();
    // Changed pixels are counted inside and outside the focused item's bounds, which are in the
    // surface's pixel coordinates.
    int changedInside = 0;
    int changedOutside = 0;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x)
            if (unfocused.pixel(x, y) != marked.pixel(x, y))
                ++(bounds.contains(x, y) ? changedInside : changedOutside);
    // More changed pixels than one row of the bounds rules out a single dot or a short line.
    EXPECT_GT(changedInside, bounds.width()); // a ring, not a dot
    EXPECT_EQ(changedOutside, 0);

    // A mouse click puts the mark away again.
    SkinItem* label = surface->form()->find("s_filename");
    ASSERT_NE(label, nullptr);
    // Clicking the filename label must bring the surface back to the exact unfocused image.
    QTest::mouseClick(surface, Qt::LeftButton, {}, label->bounds().center());
    EXPECT_EQ(surface->grab().toImage(), unfocused);
}

TEST_F(DesktopWindows, SpaceAndEnterWorkTheFocusedButton) {
    activate(mainWindow());
    SkinSurface* surface = surfaceOf(mainWindow());
    QTest::keyClick(&mainWindow(), Qt::Key_Tab);
    // Tab is pressed until the item named "list" has focus; Space then hides the list window and
    // Return shows it again.
    while (surface->focusItem()->getName() != "list")
        QTest::keyClick(surface, Qt::Key_Tab);
    ASSERT_TRUE(list().shown());
    QTest::keyClick(surface, Qt::Key_Space);
    EXPECT_FALSE(list().shown());
    EXPECT_FALSE(list().isVisible());
    QTest::keyClick(surface, Qt::Key_Return);
    EXPECT_TRUE(list().shown());
    EXPECT_TRUE(list().isVisible());
    // A keyboard click is no mouse press: it arms no drag and marks nothing.
    EXPECT_FALSE(mainWindow().skinControlPressed());
}

TEST_F(DesktopWindows, TabOnTheListWindowReachesItsButtonsAndTheList) {
    activate(list());
    SkinSurface* surface = surfaceOf(list());
    QStringList buttons;
    for (const auto& item : surface->form()->items())
        if (item->kind() == SkinKind::Button)
            buttons << item->getName();
    QSet<QString> reached;
    bool listReached = false;
    // Twice the number of stops (the buttons plus the file list) is enough presses to go round at
    // least once, e.g. 16 presses for 7 buttons.
    for (int i = 0; i < 2 * (buttons.size() + 1); ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &list(),
                        Qt::Key_Tab);
        // The file list is its own widget, a separate focus stop, while each button counts only
        // when the surface has focus.
        if (QApplication::focusWidget() == list().fileList)
            listReached = true;
        else if (QApplication::focusWidget() == surface)
            reached << surface->focusItem()->getName();
    }
    EXPECT_TRUE(listReached);
    EXPECT_EQ(reached, QSet<QString>(buttons.begin(), buttons.end()));
}

TEST_F(DesktopWindows, ShortcutsRecordPauseStopAndPlayFromEitherWindow) {
    activate(list());
    // Ctrl+R is sent to the list window, showing the shortcut works there as well as on the main
    // window.
    QTest::keyClick(&list(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(prog().engine->takeRuns()) << boxes_.join('\n').toStdString();
    QTest::keyClick(&list(), Qt::Key_P, Qt::ControlModifier);
    // The take must now be paused; a second Ctrl+P on the main window resumes it.
    EXPECT_FALSE((prog().engine->takePhase() != TakePhase::Paused));
    activate(mainWindow());
    QTest::keyClick(&mainWindow(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE((prog().engine->takePhase() != TakePhase::Paused));
    QTest::keyClick(&mainWindow(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(prog().engine->takeRuns());
    // Stopping the take adds the finished recording as the single list item, which Ctrl+L then
    // plays.
    ASSERT_EQ(list().count(), 1); // the finished recording
    QTest::keyClick(&mainWindow(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(prog().engine->playbackRuns()) << boxes_.join('\n').toStdString();
    QTest::keyClick(&mainWindow(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(prog().engine->playbackRuns());
}

TEST_F(DesktopWindows, ThePlayBarTakesArrowKeysWhilePlaying) {
    // A 60-second file keeps playback running while the keys are tried.
    testing::addAndWait(list(), {wav("long.wav", 60)});
    activate(mainWindow());
    QTest::keyClick(&mainWindow(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(prog().engine->playbackRuns()) << boxes_.join('\n').toStdString();
    SkinSurface* surface = surfaceOf(mainWindow());
    SkinItem* bar = surface->form()->find("play_bar");
    ASSERT_TRUE(bar->enabled());
    // Tab reaches the play bar now that it is active.
    surface->clearFocus();
    // At most 20 Tab presses look for the bar, so the test fails instead of looping when Tab never
    // reaches it.
    for (int i = 0; i < 20 && surface->focusItem() != bar; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &mainWindow(),
                        Qt::Key_Tab);
    ASSERT_EQ(surface->focusItem(), bar);
    QTest::keyClick(surface, Qt::Key_Home);
    EXPECT_EQ(bar->getPosition(), 0);
    EXPECT_TRUE(prog().engine->playBarFollows()); // the seek let go of the bar
    QTest::keyClick(surface, Qt::Key_Right);
    // Home puts the bar at 0 and one Right press must move it 980 / 50 = 19 steps in integer
    // division.
    EXPECT_EQ(bar->getPosition(), 980 / 50);
    // The end of the bar ends the playback, as a release there does.
    QTest::keyClick(surface, Qt::Key_End);
    // End moves the bar to its end, which must stop playback.
    EXPECT_FALSE(prog().engine->playbackRuns());
}

TEST_F(DesktopWindows, TooltipsNameTheShortcuts) {
    SkinSurface* surface = surfaceOf(mainWindow());
    // Each button name paired with its expected tooltip; the add button names no shortcut.
    const std::pair<const char*, const char*> expected[] = {{"vavudizu", "Record (Ctrl+R)"},
                                                            {"pause", "Pause (Ctrl+P)"},
                                                            {"stop", "Stop (Ctrl+S)"},
                                                            {"play", "Play (Ctrl+L)"},
                                                            {"add", "Add files to the list"}};
    for (const auto& [name, tip] : expected) {
        SkinItem* item = surface->form()->find(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(surface->toolTipOf(*item), tip) << name;
    }
}

// --- what screen readers see ---

QAccessibleInterface* findAccessible(QAccessibleInterface* root, QAccessible::Role role,
                                     const std::function<bool(const QString&)>& nameMatches) {
    // Depth-first search in child order that returns the first interface whose role and name
    // match; a null child is skipped as a null root.
    if (!root)
        return nullptr;
    if (root->role() == role && nameMatches(root->text(QAccessible::Name)))
        return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = findAccessible(root->child(i), role, nameMatches))
            return found;
    return nullptr;
}

TEST_F(DesktopWindows, ScreenReadersPressTheRecordButtonAndReadTheTime) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&mainWindow());
    ASSERT_NE(window, nullptr);
    // named(x) builds a predicate that compares the accessible name with x exactly.
    auto named = [](const char* name) {
        return [name](const QString& text) { return text == QLatin1String(name); };
    };
    QAccessibleInterface* record = findAccessible(window, QAccessible::PushButton, named("Record"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->text(QAccessible::Accelerator), "Ctrl+R");
    EXPECT_TRUE(record->state().focusable);
    EXPECT_EQ(record->parent()->object(), surfaceOf(mainWindow()));
    const QRect bounds = surfaceOf(mainWindow())->form()->find("vavudizu")->bounds();
    // Only sizes are compared: rect() is in screen coordinates while the skin item's bounds are in
    // the surface's.
    EXPECT_EQ(record->rect().size(), bounds.size());
    QAccessibleActionInterface* action = record->actionInterface();
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

    action->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY_WITH_TIMEOUT(prog().engine->takeRuns(), 5000);
    auto startsWithTime = [](const QString& text) { return text.startsWith("Time: "); };
    QAccessibleInterface* time = nullptr;
    // The assignment inside the condition leaves time pointing at the interface found on the
    // successful try.
    QTRY_VERIFY_WITH_TIMEOUT(
        (time = findAccessible(window, QAccessible::StaticText, startsWithTime)) != nullptr, 5000);
    // Only the length is checked, the 14 characters of "Time: 00:00:00", since the running clock
    // changes the digits.
    EXPECT_EQ(time->text(QAccessible::Name).size(), QString("Time: 00:00:00").size());
    EXPECT_TRUE(time->state().readOnly);

    // The play bar is a slider on the 0..980 scale, inactive while recording.
    QAccessibleInterface* bar =
        findAccessible(window, QAccessible::Slider, named("Playback position"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 980);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 0);
    EXPECT_TRUE(bar->state().disabled);

    QAccessibleInterface* stop = findAccessible(window, QAccessible::PushButton, named("Stop"));
    ASSERT_NE(stop, nullptr);
    stop->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY_WITH_TIMEOUT(!prog().engine->takeRuns(), 5000);
    // The display is cleared at the end of a recording.
    EXPECT_EQ(findAccessible(window, QAccessible::StaticText, startsWithTime), nullptr);
}

TEST_F(DesktopWindows, EveryButtonOfBothWindowsIsANamedPushButton) {
    // Each window's surface interface is walked one child level deep.
    for (QWidget* window : {static_cast<QWidget*>(&mainWindow()), static_cast<QWidget*>(&list())}) {
        SkinSurface* surface = surfaceOf(*window);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(surface);
        ASSERT_NE(face, nullptr);
        int buttons = 0;
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* child = face->child(i);
            ASSERT_NE(child, nullptr);
            // indexOfChild must give back the index each child was fetched by.
            EXPECT_EQ(face->indexOfChild(child), i);
            if (child->role() != QAccessible::PushButton)
                continue;
            ++buttons;
            EXPECT_FALSE(child->text(QAccessible::Name).isEmpty()) << i;
            EXPECT_NE(child->actionInterface(), nullptr);
            // Hit-testing by screen position finds the same object.
            const QPoint centre = child->rect().center();
            // childAt takes screen coordinates, the same space as rect(), so the centre of each
            // button must hit that button.
            EXPECT_EQ(face->childAt(centre.x(), centre.y()), child);
        }
        // The main window needs at least 13 named buttons, the list window at least 7.
        EXPECT_GE(buttons, window == &mainWindow() ? 13 : 7);
    }
}

TEST_F(DesktopWindows, ReloadingTheSkinRetiresTheOldObjectsInterfaces) {
    SkinSurface* surface = surfaceOf(mainWindow());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(surface);
    // The id of the first child's interface is kept to check it after the skin is reloaded.
    const QAccessible::Id old = QAccessible::uniqueId(face->child(0));
    mainWindow().skin.loadSkin(QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
    // After the reload the old id no longer maps to an interface.
    EXPECT_EQ(QAccessible::accessibleInterface(old), nullptr);
    // The surface's own interface stays usable and hands out a new, valid interface for its first
    // child.
    QAccessibleInterface* fresh = face->child(0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->isValid());
}

} // namespace
} // namespace varnelo::test
