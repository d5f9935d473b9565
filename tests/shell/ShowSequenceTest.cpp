// The program's start as the user meets it: the windows that appear and their order, the skin
// on them, the recording source window's lists and volume, the settings dialog's fields when it
// is opened, what the sound server and the settings file are left with, and what an error at
// each step of the start leaves.
#include "FakeComponents.h"

#include "MessageBoxCapture.h"
#include "QStringPrinting.h"
#include "app/CommandRouter.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "audio/AudioEngine.h"
#include "audio/OutputNaming.h"
#include "joiner/JoinListWindow.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/audio/visual/SpectrumDisplay.h"
#include "platform/core/ErrorReport.h"
#include "platform/skin/SkinItem.h"
#include "platform/skin/SkinSurface.h"
#include "schedule/ScheduleDialog.h"
#include "schedule/ScheduleTrigger.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SourceDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

const QString kSkin = QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll");

// The captions of the top-level windows in the order they first appear on screen.
class ShownWindows : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    QStringList captions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow() &&
            !captions.contains(widget->windowTitle()))
            captions << widget->windowTitle();
        return false;
    }
};

class ShowSequence : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        settings_ = std::make_unique<SettingsFile>(dir_.filePath(QStringLiteral("Varn.ini")));
    }
    void TearDown() override { program_.reset(); }

    // Starts the program on the fakes: every window, then the main window shown until its show
    // sequence ends; returns whether it completed.
    bool Run(int deviceLastIndex, QList<FakeLine> lines, const QString& skin = kSkin) {
        AudioComponentSet set;
        auto mixer = std::make_unique<FakeLineMixer>(fail_, deviceLastIndex, std::move(lines));
        mixer_ = mixer.get();
        set.lineMixer = std::move(mixer);
        auto recorder = std::make_unique<FakeRecorder>();
        recorder_ = recorder.get();
        set.recorder = std::move(recorder);
        set.player = std::make_unique<SilentPlayer>();
        auto writer = std::make_unique<FakeWriter>();
        writer_ = writer.get();
        set.writer = std::move(writer);
        auto reader = std::make_unique<FakeReader>();
        reader_ = reader.get();
        set.reader = std::move(reader);
        set.audioInfo = createAudioInformation();
        soundServerBefore_ = mixer_->lines();
        settingsBefore_ = settingsBytes();
        program_ = std::make_unique<Program>(*settings_, std::move(set), skin);
        // A value the start replaces, so its doing can be told from the display's own.
        mainWindow().spectrum->setLineCount(5);
        if (beforeShow_)
            beforeShow_();
        QSignalSpy ended(program_->mainWindow.get(), &MainWindow::showSequenceEnded);
        program_->mainWindow->show();
        EXPECT_TRUE(ended.wait(10000));
        return !ended.isEmpty() && ended.first().first().toBool();
    }

    QByteArray settingsBytes() const {
        QFile file(settings_->path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Opens a dialog with the skin's command `command`, as a click on its button does, and hands
    // the window that shows modally to `look` before it is closed.
    template <class Dialog>
    void open(const char* command, const std::function<void(Dialog&)>& look) {
        bool looked = false;
        QTimer::singleShot(0, &mainWindow(), [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            looked = dialog != nullptr;
            if (!dialog)
                return;
            look(*dialog);
            dialog->reject();
        });
        ISkinObject* object =
            mainWindow().skin.getSkinObject(&mainWindow())->findObject(QLatin1String(command));
        ASSERT_NE(object, nullptr) << command;
        mainWindow().onSkinClick(object);
        EXPECT_TRUE(looked) << command << " showed no window of that kind";
    }

    MainWindow& mainWindow() { return *program_->mainWindow; }

    Program& prog() { return *program_; }
    SourceDialog& dev() { return *program_->sourceDialog; }
    QComboBox& devices() { return *dev().deviceBox; }
    QComboBox& lines() { return *dev().lineBox; }
    static QStringList items(const QComboBox& box) {
        QStringList items;
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        return items;
    }
    static SkinSurface* surfaceOf(QWidget& window) {
        return window.findChild<SkinSurface*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // Moves the recording source window's volume slider as the user's drag does.
    void dragVolumeTo(int value) {
        dev().volumeSlider->setSliderDown(true);
        dev().volumeSlider->setValue(value);
        dev().volumeSlider->setSliderDown(false);
    }

    QTemporaryDir dir_;
    std::unique_ptr<SettingsFile> settings_;
    std::function<void()> beforeShow_; // runs between the windows' making and the show
    FailPoint fail_;
    FakeLineMixer* mixer_ = nullptr;
    FakeRecorder* recorder_ = nullptr;
    FakeWriter* writer_ = nullptr;
    FakeReader* reader_ = nullptr;
    std::map<int, QList<FakeLine>> soundServerBefore_;
    QByteArray settingsBefore_;
    std::unique_ptr<Program> program_;
    testing::MessageBoxCapture boxCapture_;
    QStringList& boxes_ = boxCapture_.texts;
};

TEST_F(ShowSequence, ListsEveryDeviceAndTheLastDevicesLinesWithTheActiveLinesVolume) {
    ASSERT_TRUE(
        Run(1, {{"Mic", false, 1000}, {"Monitor of Out", true, 30000}, {"Line", false, 5}}));
    EXPECT_EQ(items(devices()), QStringList({"Device 0", "Device 1"}));
    EXPECT_EQ(devices().currentIndex(), 1); // [rd] "rd" defaults to the last device
    // The lines of the device the recorder is left on, the active one chosen.
    EXPECT_EQ(mixer_->device(), 1);
    EXPECT_EQ(items(lines()), QStringList({"Mic", "Monitor of Out", "Line"}));
    EXPECT_EQ(lines().currentIndex(), 1);
    EXPECT_EQ(dev().volumeSlider->value(), 30000);
    // Shown, not written back: the sound server's lines are as they were.
    EXPECT_EQ(mixer_->lines(), soundServerBefore_);
    // The recorder is left on the line shown: the slider sets that line's volume.
    dragVolumeTo(12345);
    std::map<int, QList<FakeLine>> expected = soundServerBefore_;
    expected[1][1].volume = 12345;
    EXPECT_EQ(mixer_->lines(), expected);
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

// A recording source window asked for before the start has read the mixer shows the lists too.
TEST_F(ShowSequence, ASourceWindowMadeBeforeTheListsShowsThemOnceRead) {
    beforeShow_ = [this] { EXPECT_EQ(devices().count(), 0); };
    ASSERT_TRUE(Run(1, {{"Mic", false, 1000}, {"Monitor of Out", true, 30000}}));
    EXPECT_EQ(items(devices()), QStringList({"Device 0", "Device 1"}));
    EXPECT_EQ(devices().currentIndex(), 1);
    EXPECT_EQ(items(lines()), QStringList({"Mic", "Monitor of Out"}));
    EXPECT_EQ(lines().currentIndex(), 1);
    EXPECT_EQ(dev().volumeSlider->value(), 30000);
}

TEST_F(ShowSequence, ShowsTheSkinnedMainWindowThenTheDockedListAndNothingRuns) {
    ShownWindows shown;
    ASSERT_TRUE(Run(0, {{"Mic", true, 100}}));
    // Every dialog stays hidden until its command.
    EXPECT_EQ(shown.captions, QStringList({"Varnelo", "List"}));
    EXPECT_EQ(mainWindow().windowTitle(), "Varnelo");

    SkinSurface* mainSurface = surfaceOf(mainWindow());
    ASSERT_NE(mainSurface, nullptr);
    ASSERT_NE(mainSurface->form(), nullptr);
    EXPECT_EQ(mainSurface->form()->name(), "ve3zod");
    EXPECT_TRUE(mainSurface->isVisible());
    // The play bar rests at its start, greyed until a playback.
    SkinItem* playBar = mainSurface->form()->find("play_bar");
    ASSERT_NE(playBar, nullptr);
    EXPECT_EQ(playBar->getPosition(), 0);
    EXPECT_FALSE(playBar->enabled());
    for (const char* name : {"s_time", "s_sizeson", "s_filename", "s_mono"}) {
        SkinItem* item = mainSurface->form()->find(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(item->enabled()) << name;
    }
    // The level display waits hidden, with its 17 bars, for a recording or playback.
    EXPECT_FALSE(mainWindow().spectrum->isShown());
    EXPECT_EQ(mainWindow().spectrum->lineCount(), 17);
    EXPECT_EQ(mainWindow().spectrum->geometry(), QRect(216, 71, 115, 81));

    // The join list is shown, skinned and docked under the main window.
    JoinListWindow& list = *program_->listWindow;
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.windowTitle(), "List");
    ASSERT_NE(surfaceOf(list), nullptr);
    ASSERT_NE(surfaceOf(list)->form(), nullptr);
    EXPECT_EQ(surfaceOf(list)->form()->name(), "listwin");
    EXPECT_TRUE(list.shown());
    EXPECT_EQ(list.geometry().top(), mainWindow().geometry().bottom() + 1);
    EXPECT_EQ(list.geometry().left(), mainWindow().geometry().left());

    // Nothing records, plays or is written: no capture, no file, the settings file untouched.
    EXPECT_EQ(prog().engine->takePhase(), TakePhase::Idle);
    EXPECT_EQ(prog().engine->playbackPhase(), PlaybackPhase::Idle);
    EXPECT_TRUE(prog().engine->playBarFollows());
    EXPECT_FALSE(recorder_->capturing);
    EXPECT_TRUE(writer_->created.isEmpty());
    EXPECT_TRUE(reader_->opened.isEmpty());
    EXPECT_EQ(settingsBytes(), settingsBefore_);
    EXPECT_EQ(mixer_->lines(), soundServerBefore_);

    // Nothing stored: the settings dialog offers the default recordings' directory.
    open<SettingsDialog>("set", [](SettingsDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Settings");
        EXPECT_EQ(dialog.outputFolderEdit->text(), defaultOutputDirectory());
    });
    EXPECT_TRUE(defaultOutputDirectory().endsWith("/Ro Dezirevu"));
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

TEST_F(ShowSequence, StoredDeviceAndOutputDirectoryAreShown) {
    settings_->writeString("output", "path", "/srv/recordings");
    settings_->writeString("output", "dir", "/srv/music");
    settings_->writeInteger("rd", "rd", 0);
    ASSERT_TRUE(Run(2, {{"Mic", true, 7}}));
    EXPECT_EQ(devices().currentIndex(), 0); // only the list shows the stored device
    EXPECT_EQ(mixer_->device(), 2);
    EXPECT_EQ(items(lines()), QStringList({"Mic"}));
    // The recordings' directory, over the folder last chosen in the directory dialog.
    open<SettingsDialog>("set", [](SettingsDialog& dialog) {
        EXPECT_EQ(dialog.outputFolderEdit->text(), "/srv/music");
    });
    // As opened by its command the recording source window shows the same.
    open<SourceDialog>("scource", [](SourceDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Recording Source");
        EXPECT_EQ(dialog.deviceBox->currentIndex(), 0);
        EXPECT_EQ(dialog.lineBox->currentText(), "Mic");
        EXPECT_EQ(dialog.volumeSlider->value(), 7);
    });
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

// Settings stored before a restart are what a recording start saves afterwards, the settings
// dialog never opened ("dir" over "path" in the directory box): the file keeps every byte.
TEST_F(ShowSequence, ARecordingStartAfterARestartKeepsTheStoredSettings) {
    const std::pair<const char*, const char*> fileKeys[] = {
        {"enlength", "1"}, {"rbtime", "1"},  {"rbtimee", "1"}, {"timet", "30"},
        {"time", "1"},     {"limit_s", "0"}, {"limit_n", "1"}};
    for (const auto& [key, value] : fileKeys)
        settings_->writeString("file", key, value);
    const std::pair<const char*, const char*> outputKeys[] = {{"format", "0"},
                                                              {"out_name", "Mine"},
                                                              {"rb_time", "0"},
                                                              {"rb_cust", "1"},
                                                              {"dir", "/srv/music"}};
    for (const auto& [key, value] : outputKeys)
        settings_->writeString("output", key, value);
    settings_->writeString("output", "path", "/srv/chosen-but-not-confirmed");
    const std::pair<const char*, const char*> oggKeys[] = {
        {"channel", "0"},     {"frequency", "5"},      {"bitrate", "2"},  {"max bitrate", "7"},
        {"min bitrate", "3"}, {"enable quality", "0"}, {"quality", "450"}};
    for (const auto& [key, value] : oggKeys)
        settings_->writeString("ogg", key, value);
    const QByteArray stored = settingsBytes();

    ASSERT_TRUE(Run(0, {{"Mic", true, 100}}));
    EXPECT_EQ(settingsBytes(), stored);
    prog().commands->saveSettingsDialog(); // what a recording start runs first
    EXPECT_EQ(settingsBytes(), stored);

    // Opened afterwards, the dialog shows what is stored.
    open<SettingsDialog>("set", [](SettingsDialog& s) {
        EXPECT_EQ(s.mainNameEdit->text(), "Mine");
        EXPECT_TRUE(s.customNameOption->isChecked());
        EXPECT_EQ(s.outputFolderEdit->text(), "/srv/music");
        EXPECT_EQ(s.channelsBox->currentIndex(), 0);
        EXPECT_EQ(s.frequencyBox->currentIndex(), 5);
        EXPECT_FALSE(s.qualityEnabledBox->isChecked());
        EXPECT_EQ(s.limitSecondsEdit->text(), "30");
    });
    EXPECT_EQ(settingsBytes(), stored);
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

struct LineCase {
    const char* what;
    int deviceLastIndex;
    QList<FakeLine> lines;
    int devices;     // items of the device list
    int deviceShown; // its selected index
    int lineShown;   // the line list's selected index
    int lineInUse;   // the line the recorder is left on (1-based; 0: none), which the slider sets
    int volume;      // the slider
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.what;
}

class ShowSequenceLines : public ShowSequence, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ShowSequenceLines, FillsTheListsFromTheSoundServer) {
    const LineCase& c = GetParam();
    ASSERT_TRUE(Run(c.deviceLastIndex, c.lines));
    EXPECT_EQ(devices().count(), c.devices);
    EXPECT_EQ(devices().currentIndex(), c.deviceShown);
    QStringList names;
    for (const FakeLine& line : c.lines)
        names << line.name;
    EXPECT_EQ(items(lines()), names);
    EXPECT_EQ(lines().currentIndex(), c.lineShown);
    EXPECT_EQ(dev().volumeSlider->value(), c.volume);
    EXPECT_EQ(mixer_->lines(), soundServerBefore_);

    dragVolumeTo(4242);
    std::map<int, QList<FakeLine>> expected = soundServerBefore_;
    if (c.lineInUse > 0)
        expected[static_cast<int16_t>(c.deviceLastIndex)][c.lineInUse - 1].volume = 4242;
    EXPECT_EQ(mixer_->lines(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowSequenceLines,
    ::testing::Values(
        LineCase{"NoDevice", -1, {{"Mic", true, 9}}, 0, -1, 0, 1, 9},
        // The last device's index is taken as a signed 16-bit value.
        LineCase{"NoDeviceAs16Bit", 0xFFFF, {{"Mic", true, 9}}, 0, -1, 0, 1, 9},
        LineCase{"NoLines", 0, {}, 1, 0, -1, 0, 0},
        // No active line: none is in use, the volume reads 0 and the slider sets nothing.
        LineCase{"NoActiveLine", 0, {{"A", false, 5}, {"B", false, 6}}, 1, 0, -1, 0, 0},
        LineCase{"LastActiveLineWins",
                 0,
                 {{"A", true, 5}, {"B", true, 6}, {"C", false, 7}},
                 1,
                 0,
                 1,
                 2,
                 6},
        LineCase{"ThreeDevices", 2, {{"A", false, 5}, {"B", true, 60000}}, 3, 2, 1, 2, 60000}),
    [](const auto& instance) { return std::string(instance.param.what); });

// An error stops the start at its step: its message shows once and no later step runs, so the
// lists hold what came before it, the skin is never applied and the join list stays hidden.
struct FailCase {
    const char* what;
    const char* failAt;
    QStringList devices; // the device list's items
    QStringList lines;   // the line list's items
    int deviceInUse;     // the device the recorder is left on
    int lineInUse;       // the line it is left on
};

void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.what;
}

class ShowSequenceFailure : public ShowSequence, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ShowSequenceFailure, StopsAtTheFailingStep) {
    const FailCase& c = GetParam();
    fail_.call = QLatin1String(c.failAt);
    settings_->writeString("output", "dir", "/srv/stored");
    ShownWindows shown;
    EXPECT_FALSE(Run(1, {{"Mic", true, 100}, {"Line", false, 7}}));
    EXPECT_EQ(boxes_, QStringList{QStringLiteral("%1 failed").arg(c.failAt)});
    EXPECT_EQ(items(devices()), c.devices);
    EXPECT_EQ(items(lines()), c.lines);
    EXPECT_EQ(mixer_->device(), c.deviceInUse);
    EXPECT_EQ(mixer_->line(), c.lineInUse);
    EXPECT_EQ(dev().volumeSlider->value(), 0); // the volume is shown last
    EXPECT_EQ(mixer_->lines(), soundServerBefore_);
    EXPECT_EQ(mainWindow().spectrum->lineCount(), 5); // its 17 bars come after the lists
    EXPECT_TRUE(mainWindow().spectrum->isShown());
    EXPECT_EQ(surfaceOf(mainWindow()), nullptr); // no skin
    EXPECT_EQ(mainWindow().display().playBar.object, nullptr);
    EXPECT_FALSE(program_->listWindow->isVisible());
    EXPECT_FALSE(program_->listWindow->shown());
    EXPECT_EQ(shown.captions, QStringList{"Varnelo"});
    EXPECT_EQ(settingsBytes(), settingsBefore_);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ShowSequenceFailure,
    ::testing::Values(FailCase{"Step4First", "DeviceLastIndex", {}, {}, -1, 0},
                      // The first device was chosen, its name never came: no later device.
                      FailCase{"Step4", "DeviceName", {}, {}, 0, 0},
                      // The first line is listed, its state never came: no later line.
                      FailCase{"Step5", "LineSelected", {"Device 0", "Device 1"}, {"Mic"}, 1, 1},
                      // Both lists are full, the recorder back on the active line.
                      FailCase{
                          "Step7", "LineVolume", {"Device 0", "Device 1"}, {"Mic", "Line"}, 1, 1}),
    [](const auto& instance) { return std::string(instance.param.what); });

TEST_F(ShowSequence, AMissingSkinStopsAfterTheListsAndTheLevelDisplay) {
    const QString missing = dir_.filePath("nowhere/du3vor.dll");
    ShownWindows shown;
    EXPECT_FALSE(Run(0, {{"Mic", true, 100}}, missing));
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_TRUE(boxes_.first().contains("du3vor.dll")) << boxes_.first().toStdString();
    EXPECT_EQ(items(devices()), QStringList{"Device 0"}); // the steps before the skin ran
    EXPECT_EQ(items(lines()), QStringList{"Mic"});
    EXPECT_EQ(dev().volumeSlider->value(), 100);
    EXPECT_EQ(mainWindow().spectrum->lineCount(), 17);
    EXPECT_EQ(surfaceOf(mainWindow()), nullptr); // none after it
    EXPECT_EQ(mainWindow().display().playBar.object, nullptr);
    EXPECT_TRUE(mainWindow().spectrum->isShown());
    EXPECT_FALSE(program_->listWindow->isVisible());
    EXPECT_FALSE(program_->listWindow->shown());
    EXPECT_EQ(shown.captions, QStringList{"Varnelo"});
    EXPECT_EQ(settingsBytes(), settingsBefore_);
}

} // namespace
} // namespace varnelo::test
