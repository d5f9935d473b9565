// The real program's windows on the simulated sound server: commands from
// skin objects, dialog placement, dragging with the mouse, the error handler,
// and closing the main window during a recording.
#include "app/MainWindow.h"
#include "../support/ApplicationErrors.h"
#include "../support/ProgramRig.h"
#include "ListFilling.h"
#include "SaveDialogAnswer.h"
#include "TestAudioFiles.h"
#include "app/Program.h"
#include "joiner/JoinListWindow.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/core/AppError.h"
#include "platform/shell/DesktopShell.h"
#include "platform/shell/InfoBox.h"
#include "schedule/ScheduleDialog.h"
#include "settings/OutputFolderDialog.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsFile.h"
#include "settings/SourceDialog.h"
#include "tags/TagEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

class MainWindowTest : public ProgramRig {
protected:
    void SetUp() override {
        previousOpener_ = setDesktopOpener([this](const QUrl& url) { opened_ << url; });
        ProgramRig::SetUp();
    }
    void TearDown() override {
        ProgramRig::TearDown();
        setDesktopOpener(previousOpener_);
    }

    // The skin's surface over the whole main window: the mouse arrives there
    // and it hands every event on to the window.
    QWidget* surface() {
        QWidget* surface = mainWindow().childAt(5, 5);
        EXPECT_NE(surface, nullptr);
        return surface;
    }

    // A finished output file that the file component reads back in full.
    void expectReadableRecording(const QString& path) {
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        auto reader = createAudioReader();
        reader->openFile(path);
        EXPECT_GT(reader->length(), 0);
        SampleArray block = reader->readArray(4096);
        EXPECT_FALSE(block.empty());
        reader->closeFile();
    }

    QList<QUrl> opened_;
    DesktopOpener previousOpener_;
};

TEST_F(MainWindowTest, IsAFixedSkinnedWindowWithTheDialogsBehindIt) {
    EXPECT_EQ(mainWindow().windowTitle(), "Varnelo");
    EXPECT_EQ(mainWindow().size(), QSize(MainWindow::kClientWidth, MainWindow::kClientHeight));
    EXPECT_EQ(mainWindow().minimumSize(), mainWindow().maximumSize());
    EXPECT_TRUE(mainWindow().isWindow());
    const std::pair<QWidget*, const char*> windows[] = {
        {&*prog().scheduleDialog, "Schedule Settings"},
        {program_->sourceDialog.get(), "Recording Source"},
        {program_->tagEditor.get(), "ID3 info"},
        {program_->settingsDialog.get(), "Settings"},
        {program_->folderDialog.get(), "Output Directory"},
        {program_->listWindow.get(), "List"}};
    for (const auto& [window, caption] : windows) {
        EXPECT_TRUE(window->isWindow()) << caption;
        EXPECT_EQ(window->windowTitle(), caption);
        EXPECT_EQ(window->isVisible(), window == program_->listWindow.get()) << caption;
    }
}

TEST_F(MainWindowTest, EveryDialogWearsTheDialogLook) {
    const QString look = program_->settingsDialog->styleSheet();
    ASSERT_FALSE(look.isEmpty());
    const std::pair<QWidget*, const char*> dialogs[] = {
        {&*prog().scheduleDialog, "scheduleDialog"},
        {program_->sourceDialog.get(), "sourceDialog"},
        {program_->tagEditor.get(), "tagEditor"},
        {program_->folderDialog.get(), "folderDialog"}};
    for (const auto& [dialog, name] : dialogs)
        EXPECT_EQ(dialog->styleSheet(), look) << name;
}

// The join list sits in the skin's dark well: dark rows and header, light
// text, the display's cyan for the selection.
// The list keeps its silver rows inside the skin's dark well; its header and
// selection take the skin's graphite and cyan.
TEST_F(MainWindowTest, JoinListViewHasSilverRowsInTheSkinsColours) {
    JoinListView* fileList = program_->listWindow->fileList;
    ASSERT_TRUE(fileList->isVisible());
    const QPalette look = fileList->palette();
    EXPECT_EQ(look.color(QPalette::Base), QColor(192, 192, 192));
    EXPECT_LT(look.color(QPalette::Text).lightness(), 60);
    EXPECT_EQ(look.color(QPalette::Highlight), QColor(0x1a, 0xa9, 0xd6));
    // As drawn: the empty rows and the header.
    const QImage rows = fileList->viewport()->grab().toImage();
    EXPECT_EQ(rows.pixelColor(rows.width() / 2, rows.height() - 4), QColor(192, 192, 192));
    const QImage header = fileList->header()->grab().toImage();
    EXPECT_LT(header.pixelColor(header.width() / 4, header.height() / 2).lightness(), 80);
}

TEST_F(MainWindowTest, ListCommandTogglesTheListWindow) {
    JoinListWindow& list = *program_->listWindow;
    click("list");
    EXPECT_FALSE(list.isVisible());
    EXPECT_FALSE(list.shown());
    mainWindow().move(mainWindow().pos() + QPoint(40, 20));
    click("list");
    EXPECT_TRUE(list.isVisible());
    EXPECT_TRUE(list.shown());
    EXPECT_EQ(list.geometry().top(), mainWindow().geometry().top() + mainWindow().height());
}

// Each dialog command opens its dialog modally at its offset from the main
// window, wherever the dialog was before.
struct DialogCase {
    const char* command;
    int dx;
};

class DialogPlacement : public MainWindowTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogPlacement, OpensModallyOverTheMainWindow) {
    const DialogCase& c = GetParam();
    const std::map<std::string, QDialog*> dialogs{{"schedule", &*prog().scheduleDialog},
                                                  {"scource", program_->sourceDialog.get()},
                                                  {"set", program_->settingsDialog.get()},
                                                  {"tag", program_->tagEditor.get()}};
    QDialog* dialog = dialogs.at(c.command);
    dialog->move(5, 5);
    program_->sourceDialog->helpButton->setEnabled(false);
    QPoint shownAt;
    bool modal = false;
    bool helpEnabled = false;
    // Runs inside the dialog's own loop: look, then close it.
    QTimer::singleShot(0, dialog, [&] {
        shownAt = dialog->pos();
        modal = dialog->isModal() && dialog->isVisible();
        helpEnabled = program_->sourceDialog->helpButton->isEnabled();
        dialog->reject();
    });
    click(c.command);
    EXPECT_TRUE(modal);
    EXPECT_EQ(shownAt, mainWindow().pos() + QPoint(c.dx, 0));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(helpEnabled, std::string(c.command) == "scource");
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Commands, DialogPlacement,
                         ::testing::Values(DialogCase{"schedule", 27}, DialogCase{"scource", 114},
                                           DialogCase{"set", 27}, DialogCase{"tag", 27}),
                         [](const auto& instance) { return std::string(instance.param.command); });

TEST_F(MainWindowTest, SourceDialogLeftOpenByTheSettingsDialogStillOpensModally) {
    SourceDialog& dev = *program_->sourceDialog;
    dev.show(); // as the settings dialog leaves it
    bool modal = false;
    QTimer::singleShot(0, &dev, [&] {
        modal = dev.isModal() && dev.isVisible();
        dev.reject();
    });
    click("scource");
    EXPECT_TRUE(modal);
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

TEST_F(MainWindowTest, HelpOpensTheGuideBesideTheExecutable) {
    click("help");
    ASSERT_EQ(opened_.size(), 1);
    EXPECT_TRUE(opened_.first().isLocalFile());
    EXPECT_EQ(opened_.first().toLocalFile(),
              QCoreApplication::applicationDirPath() + "/help/varnguide.html");
}

// Positions are client areas, as the docking rules measure them.
TEST_F(MainWindowTest, DraggingTheBackgroundMovesTheDockedPair) {
    JoinListWindow& list = *program_->listWindow;
    const QPoint mainBefore = mainWindow().geometry().topLeft();
    const QPoint listBefore = list.geometry().topLeft();
    ASSERT_EQ(listBefore.y(), mainBefore.y() + mainWindow().height());
    const QPoint background(375, 50); // no object there
    QTest::mousePress(surface(), Qt::LeftButton, {}, background);
    EXPECT_FALSE(mainWindow().mainDragIdle());
    QTest::mouseMove(surface(), background + QPoint(20, 30));
    EXPECT_EQ(mainWindow().geometry().topLeft(), mainBefore + QPoint(20, 30));
    EXPECT_EQ(list.geometry().topLeft(), listBefore + QPoint(20, 30));
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, background + QPoint(20, 30));
    EXPECT_TRUE(mainWindow().mainDragIdle());
}

// Dragging a window by its title bar ("bar") follows the rules of a
// background drag of that window; a list window docked at the start of the
// drag is held docked (it slides) until it tears away. The pointer's
// positions are screen offsets from the press point; the events reach the
// skin's surface as the window system would send them, in the coordinates of
// the window where it is at that moment.
struct BarDragCase {
    const char* title;
    bool listWindow; // the list window's bar is dragged, else the main window's
    int listGap;     // the list window's top less the main window's bottom at the start
    std::vector<QPoint> pointer;
    QPoint mainMoved;
    QPoint listMoved;
};

class BarDrag : public MainWindowTest, public ::testing::WithParamInterface<BarDragCase> {
protected:
    static void send(QWidget& surface, QEvent::Type type, QPoint global, Qt::MouseButtons held) {
        const QPointF local = surface.mapFromGlobal(QPointF(global));
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, local, QPointF(global), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&surface, &event);
    }
};

TEST_P(BarDrag, MovesTheWindowsAsABackgroundDragWould) {
    const BarDragCase& c = GetParam();
    JoinListWindow& list = *program_->listWindow;
    const QRect main = mainWindow().geometry();
    list.setGeometry(
        QRect(QPoint(list.geometry().left(), main.top() + main.height() + c.listGap), list.size()));
    const QPoint mainBefore = mainWindow().geometry().topLeft();
    const QPoint listBefore = list.geometry().topLeft();
    QWidget& window = c.listWindow ? static_cast<QWidget&>(list) : mainWindow();
    const QPoint onBar(100, 12); // on "bar", clear of every other object
    QWidget* surface = window.childAt(onBar);
    ASSERT_NE(surface, nullptr);
    const QPoint press = surface->mapToGlobal(onBar);
    send(*surface, QEvent::MouseButtonPress, press, Qt::LeftButton);
    EXPECT_TRUE(mainWindow().skinControlPressed()); // a marked press: no background drag
    for (QPoint offset : c.pointer)
        send(*surface, QEvent::MouseMove, press + offset, Qt::LeftButton);
    send(*surface, QEvent::MouseButtonRelease, press + c.pointer.back(), Qt::NoButton);
    EXPECT_EQ(mainWindow().geometry().topLeft() - mainBefore, c.mainMoved);
    EXPECT_EQ(list.geometry().topLeft() - listBefore, c.listMoved);
    EXPECT_FALSE(mainWindow().skinControlPressed());
    EXPECT_TRUE(c.listWindow ? mainWindow().listDragIdle() : mainWindow().mainDragIdle());
}

INSTANTIATE_TEST_SUITE_P(
    TitleBar, BarDrag,
    ::testing::Values(
        BarDragCase{
            "MainTakesTheDockedListAlong", false, 0, {{20, 30}, {15, 34}}, {15, 34}, {15, 34}},
        BarDragCase{"MainMovesAloneAwayFromTheList", false, 100, {{20, 30}}, {20, 30}, {0, 0}},
        // Snaps down onto the list first; then the pair moves as one.
        BarDragCase{"MainSnapsOntoTheListThenTakesItAlong",
                    false,
                    3,
                    {{10, 0}, {20, 0}},
                    {20, 0},
                    {20, -3}},
        BarDragCase{"DockedListSlidesAlongTheMainWindow", true, 0, {{25, 2}}, {0, 0}, {25, 0}},
        BarDragCase{"DockedListTearsAway", true, 0, {{4, 20}}, {0, 0}, {4, 20}},
        BarDragCase{"ListSnapsOntoTheMainWindow", true, 40, {{5, -37}, {5, -38}}, {0, 0}, {5, -40}},
        BarDragCase{"FreeListMovesFreely", true, 60, {{-30, 20}}, {0, 0}, {-30, 20}}),
    [](const ::testing::TestParamInfo<BarDragCase>& instance) {
        return std::string(instance.param.title);
    });

TEST_F(MainWindowTest, PressingACommandObjectArmsNoDrag) {
    const QPoint before = mainWindow().geometry().topLeft();
    const QPoint onPlay(150, 190); // the "play" button
    QTest::mousePress(surface(), Qt::LeftButton, {}, onPlay);
    EXPECT_TRUE(mainWindow().skinControlPressed());
    EXPECT_TRUE(mainWindow().mainDragIdle());
    QTest::mouseMove(surface(), onPlay + QPoint(0, 40));
    EXPECT_EQ(mainWindow().geometry().topLeft(), before);
    QTest::mouseRelease(surface(), Qt::LeftButton, {}, onPlay + QPoint(0, 40));
    EXPECT_FALSE(mainWindow().skinControlPressed());
}

TEST_F(MainWindowTest, ErrorHandlerStopsTheRecordingAndShowsTheMessage) {
    recordBlocks(2);
    prog().commands->handleError("The disk is on fire");
    ASSERT_FALSE(boxes_.isEmpty());
    EXPECT_EQ(boxes_.first(), "The disk is on fire");
    EXPECT_FALSE(prog().engine->takeRuns());
    expectReadableRecording(prog().engine->takeFileName());
}

// The program's wiring: an error that escapes any event handler passes the
// application's notify and reaches the main window's handler, which ends the
// recording (its file finished) before the one box shows.
TEST_F(MainWindowTest, AnErrorEscapingAnEventEndsTheRecordingThenShowsOneBox) {
    recordBlocks(2);
    const QString path = prog().engine->takeFileName();
    bool endedBeforeTheBox = false;
    setInfoBoxHandler([&](QWidget*, const QString& text) {
        endedBeforeTheBox = !prog().engine->takeRuns();
        boxes_ << text;
    });
    varnelo::testing::runAsEvent([] { throw AppError(QStringLiteral("The disk is on fire")); });
    EXPECT_EQ(boxes_, QStringList{"The disk is on fire"});
    EXPECT_TRUE(endedBeforeTheBox);
    EXPECT_FALSE(prog().engine->takeRuns());
    expectReadableRecording(path);
}

TEST_F(MainWindowTest, ErrorHandlerWhileIdleOnlyShowsTheMessage) {
    prog().commands->handleError("Nothing runs");
    EXPECT_EQ(boxes_, QStringList{"Nothing runs"});
    EXPECT_FALSE(prog().engine->takeRuns());
    EXPECT_FALSE(prog().engine->playbackRuns());
    EXPECT_TRUE(prog().engine->takeFileName().isEmpty());
}

TEST_F(MainWindowTest, ClosingDuringARecordingFinishesTheFile) {
    recordBlocks(3);
    const QString path = prog().engine->takeFileName();
    QSignalSpy closed(&mainWindow(), &MainWindow::closed);
    EXPECT_TRUE(mainWindow().close());
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(prog().engine->takeRuns());
    expectReadableRecording(path);
    // The finished recording went into the join list, as a stop does.
    ASSERT_EQ(program_->listWindow->count(), 1);
    EXPECT_EQ(program_->listWindow->itemPath(0), path);
}

// The names of the files a file dialog lists in its folder, once listed.
QStringList listedFiles(QFileDialog& dialog, int expected) {
    auto* view = dialog.findChild<QListView*>("listView");
    QStringList names;
    if (!view)
        return names;
    const QDeadlineTimer deadline(10000);
    do {
        QTest::qWait(20);
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names << view->model()->index(row, 0, root).data().toString();
        names.sort();
    } while (names.size() != expected && !deadline.hasExpired());
    return names;
}

// The open dialog names its file types as the user knows them and lists only
// the files of the chosen type.
TEST_F(MainWindowTest, OpenDialogNamesItsFileTypesAndListsOnlyTheirFiles) {
    QFileDialog& dialog = *program_->listWindow->openDialog();
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    QStringList names;
    for (int i = 0; i < types->count(); ++i)
        names << types->itemText(i);
    EXPECT_EQ(names, QStringList({"All Supported Files", "MP3 Files(*.mp3)", "WAV Files(*.wav)",
                                  "WMA Files(*.wma)", "OGG Files(*.ogg)", "RAW Files(*.raw)"}));

    QTemporaryDir folder;
    for (const char* name : {"a.mp3", "b.wav", "c.wma", "d.ogg", "e.raw", "f.txt"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    dialog.setDirectory(folder.path());
    dialog.show();
    EXPECT_EQ(listedFiles(dialog, 4), QStringList({"a.mp3", "b.wav", "c.wma", "d.ogg"}));
    types->setCurrentIndex(1);
    types->activated(1); // as the user's pick
    EXPECT_EQ(listedFiles(dialog, 1), QStringList({"a.mp3"}));
    types->setCurrentIndex(5);
    types->activated(5);
    EXPECT_EQ(listedFiles(dialog, 1), QStringList({"e.raw"}));
    dialog.hide();
}

TEST_F(MainWindowTest, SaveDialogOfTheJoinNamesItsFileTypeAsTheOpenDialogDoes) {
    auto* types = program_->listWindow->saveDialog()->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 1);
    EXPECT_EQ(types->itemText(0), "OGG Files(*.ogg)");
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Settings made in the dialog before a restart name and shape the first
// recording after it, made without opening the dialog, and stay stored.
TEST_F(MainWindowTest, SettingsMadeBeforeARestartShapeTheFirstRecordingAfterIt) {
    SettingsDialog& s = *program_->settingsDialog;
    s.show();
    s.outputFolderEdit->setText(dir_.filePath("mine"));
    s.mainNameEdit->setText("Mine");
    s.customNameOption->click();
    s.channelsBox->setCurrentIndex(0);   // Mono
    s.frequencyBox->setCurrentIndex(5);  // 22050 Hz
    s.qualityEnabledBox->click();        // bitrate mode
    s.minBitrateBox->setCurrentIndex(3); // 32 kbps
    s.maxBitrateBox->setCurrentIndex(7); // 64 kbps
    s.ok();
    ASSERT_FALSE(s.isVisible()) << boxes_.join('\n').toStdString();
    const QByteArray stored = fileBytes(settings_->path());

    program_.reset();
    start();
    recordBlocks(3);
    click("stop");
    EXPECT_FALSE(prog().engine->takeRuns());
    const QString path = dir_.filePath("mine/Mine.OGG");
    EXPECT_EQ(prog().engine->takeFileName(), path);
    expectReadableRecording(path);
    QProcess ogginfo;
    ogginfo.start("ogginfo", {path});
    ASSERT_TRUE(ogginfo.waitForFinished(30000));
    const QString info = QString::fromUtf8(ogginfo.readAllStandardOutput());
    for (const char* line : {"Channels: 1", "Rate: 22050", "Upper bitrate: 64.000000 kb/s",
                             "Lower bitrate: 32.000000 kb/s"})
        EXPECT_TRUE(info.contains(QLatin1String(line))) << line << "\n" << info.toStdString();
    EXPECT_EQ(fileBytes(settings_->path()), stored);
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

// Closing the main window ends a running join at once, its output a
// finished OGG file, without opening the output's folder.
TEST_F(MainWindowTest, ClosingEndsARunningJoin) {
    JoinListWindow& list = *program_->listWindow;
    const QString source = dir_.filePath("tone.wav");
    testing::makeWav(source, 44100, 2, 44100);
    testing::addAndWait(list, {source});
    ASSERT_EQ(list.count(), 1) << boxes_.join('\n').toStdString();
    const QString output = dir_.filePath("out/joined.ogg");
    {
        const testing::SaveDialogAnswer answer(list.saveDialog(), output);
        list.joinFiles();
    }
    ASSERT_TRUE(list.joinEngine()->joinRuns()) << boxes_.join('\n').toStdString();
    QSignalSpy closed(&mainWindow(), &MainWindow::closed);
    EXPECT_TRUE(mainWindow().close());
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(list.joinEngine()->joinRuns());
    EXPECT_EQ(list.model().headerData(1, Qt::Horizontal), QStringLiteral("Time"));
    EXPECT_TRUE(opened_.isEmpty());
    QFile joined(output);
    ASSERT_TRUE(joined.open(QIODevice::ReadOnly));
    EXPECT_TRUE(joined.read(4) == "OggS");
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

} // namespace
} // namespace varnelo::test
