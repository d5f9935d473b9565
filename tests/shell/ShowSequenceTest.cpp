// The main window's show sequence: the order of its calls on the recorder and
// the file components, what it leaves in the dialogs and on the skin, and
// where an error stops it.
#include "FakeComponents.h"

#include "MessageBoxCapture.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "audio/AudioEngine.h"
#include "audio/OutputNaming.h"
#include "joiner/JoinListWindow.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/audio/visual/SpectrumDisplay.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SourceDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

const QString kSkin = QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll");

class ShowSequence : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        settings_ = std::make_unique<SettingsFile>(dir_.filePath(QStringLiteral("Varn.ini")));
    }
    void TearDown() override { program_.reset(); }

    // Builds every window on the logging fakes, then shows the main window
    // and waits for its show sequence to end; returns whether it completed.
    bool Run(int deviceLastIndex, QList<FakeLine> lines, const QString& skin = kSkin) {
        AudioComponentSet set;
        auto mixer = std::make_unique<LoggingLineMixer>(log_, deviceLastIndex, std::move(lines));
        mixer_ = mixer.get();
        set.lineMixer = std::move(mixer);
        set.recorder = std::make_unique<LoggingRecorder>(log_);
        set.player = std::make_unique<SilentPlayer>();
        set.writer = std::make_unique<LoggingWriter>(log_, QStringLiteral("writer"));
        set.reader = std::make_unique<LoggingReader>(log_, QStringLiteral("reader"));
        set.audioInfo = CreateAudioInformation();
        program_ = std::make_unique<Program>(*settings_, std::move(set), skin);
        log_.calls.clear(); // only what the show sequence does
        // Values the show sequence replaces, so its steps can be told apart
        // from the windows' own defaults.
        program_->settingsDialog->outputFolderEdit->setText(QStringLiteral("(not set)"));
        Main().spectrum->SetLineCount(5);
        QSignalSpy ended(program_->mainWindow.get(), &MainWindow::ShowSequenceEnded);
        program_->mainWindow->show();
        EXPECT_TRUE(ended.wait(10000));
        return !ended.isEmpty() && ended.first().first().toBool();
    }

    MainWindow& Main() { return *program_->mainWindow; }
    SourceDialog& Dev() { return *program_->sourceDialog; }
    QComboBox& Devices() { return *Dev().deviceBox; }
    QComboBox& Lines() { return *Dev().lineBox; }

    QTemporaryDir dir_;
    std::unique_ptr<SettingsFile> settings_;
    CallLog log_;
    LoggingLineMixer* mixer_ = nullptr;
    std::unique_ptr<Program> program_;
    testing::MessageBoxCapture boxCapture_;
    QStringList& boxes_ = boxCapture_.texts;
};

TEST_F(ShowSequence, CallsTheComponentsInOrderAndFillsTheSourceDialog) {
    ASSERT_TRUE(
        Run(1, {{"Mic", false, 1000}, {"Monitor of Out", true, 30000}, {"Line", false, 5}}));
    const QStringList expected{"DeviceLastIndex", "SelectDevice(0)", "DeviceName",
                               "SelectDevice(1)", "DeviceName", "DeviceLineCount", "SelectLine(1)",
                               "LineName", "LineSelected", "SelectLine(2)", "LineName",
                               "LineSelected", "SelectLine(3)", "LineName", "LineSelected",
                               // step 7: the active line and its volume, shown on the
                               // slider but not written back
                               "SelectLine(2)", "LineVolume"};
    EXPECT_EQ(log_.calls, expected);
    EXPECT_EQ(mixer_->device_, 1); // the last device stays selected
    EXPECT_EQ(Devices().count(), 2);
    EXPECT_EQ(Devices().itemText(1), "Device 1");
    EXPECT_EQ(Devices().currentIndex(), 1); // [rd] "rd" defaults to the last device
    EXPECT_EQ(Lines().count(), 3);
    EXPECT_EQ(Lines().currentIndex(), 1);
    EXPECT_EQ(Dev().volumeSlider->value(), 30000);
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

TEST_F(ShowSequence, LeavesTheWindowsReadyAndIdle) {
    ASSERT_TRUE(Run(0, {{"Mic", true, 100}}));
    EXPECT_EQ(program_->settingsDialog->outputFolderEdit->text(), DefaultOutputDirectory());
    EXPECT_TRUE(DefaultOutputDirectory().endsWith("/Ro Dezirevu"));
    EXPECT_EQ(Main().spectrum->LineCount(), 17);
    EXPECT_FALSE(Main().spectrum->IsVisible());
    EXPECT_EQ(Main().spectrum->geometry(), QRect(216, 71, 115, 81));
    const DisplayObjects& display = Main().Display();
    for (const BoundObject* bound : {&display.s_time, &display.play_bar, &display.s_sizeson,
                                     &display.s_filename, &display.s_mono})
        EXPECT_NE(bound->object, nullptr);
    ASSERT_NE(display.play_bar.slider, nullptr);
    EXPECT_EQ(display.play_bar.slider->GetPosition(), 0);
    EXPECT_EQ(display.play_bar.label, nullptr);
    EXPECT_NE(display.s_time.label, nullptr);
    EXPECT_TRUE(Main().Engine().playBarFollows());
    EXPECT_EQ(Main().Phases().takePhase(), TakePhase::Idle);
    EXPECT_EQ(Main().Phases().playbackPhase(), PlaybackPhase::Idle);
    // The join list is shown, docked under the main window.
    JoinListWindow& list = *program_->listWindow;
    EXPECT_TRUE(list.isVisible());
    EXPECT_TRUE(list.shown());
    EXPECT_EQ(list.geometry().top(), Main().geometry().bottom() + 1);
    EXPECT_EQ(list.geometry().left(), Main().geometry().left());
    EXPECT_EQ(Main().windowTitle(), "Varnelo");
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

TEST_F(ShowSequence, StoredDeviceAndOutputDirectoryAreShown) {
    settings_->WriteString("output", "path", "/srv/recordings");
    settings_->WriteString("output", "dir", "/srv/music");
    settings_->WriteInteger("rd", "rd", 0);
    ASSERT_TRUE(Run(2, {{"Mic", true, 7}}));
    // The recordings' directory, which the dialog's loading puts over the
    // folder last chosen in the directory dialog.
    EXPECT_EQ(program_->settingsDialog->outputFolderEdit->text(), "/srv/music");
    EXPECT_EQ(Devices().currentIndex(), 0); // only the combo shows it
    EXPECT_EQ(mixer_->device_, 2);
}

// The settings dialog holds what is stored from the start, as its showing
// would load it ("dir" over "path" in the directory box), so the save that a
// recording start runs on it, unseen, rewrites nothing.
TEST_F(ShowSequence, LoadsTheSettingsDialogSoARecordingStartKeepsTheStoredSettings) {
    const std::pair<const char*, const char*> fileKeys[] = {
        {"enlength", "1"}, {"rbtime", "1"},  {"rbtimee", "1"}, {"timet", "30"},
        {"time", "1"},     {"limit_s", "0"}, {"limit_n", "1"}};
    for (const auto& [key, value] : fileKeys)
        settings_->WriteString("file", key, value);
    const std::pair<const char*, const char*> outputKeys[] = {{"format", "0"},
                                                              {"out_name", "Mine"},
                                                              {"rb_time", "0"},
                                                              {"rb_cust", "1"},
                                                              {"dir", "/srv/music"}};
    for (const auto& [key, value] : outputKeys)
        settings_->WriteString("output", key, value);
    settings_->WriteString("output", "path", "/srv/chosen-but-not-confirmed");
    const std::pair<const char*, const char*> oggKeys[] = {
        {"channel", "0"},     {"frequency", "5"},      {"bitrate", "2"},  {"max bitrate", "7"},
        {"min bitrate", "3"}, {"enable quality", "0"}, {"quality", "450"}};
    for (const auto& [key, value] : oggKeys)
        settings_->WriteString("ogg", key, value);
    QFile file(settings_->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();

    ASSERT_TRUE(Run(0, {{"Mic", true, 100}}));
    const SettingsDialog& s = *program_->settingsDialog;
    EXPECT_EQ(s.mainNameEdit->text(), "Mine");
    EXPECT_TRUE(s.customNameOption->isChecked());
    EXPECT_EQ(s.outputFolderEdit->text(), "/srv/music");
    EXPECT_EQ(s.channelsBox->currentIndex(), 0);
    EXPECT_EQ(s.frequencyBox->currentIndex(), 5);
    EXPECT_FALSE(s.qualityEnabledBox->isChecked());
    EXPECT_EQ(s.limitSecondsEdit->text(), "30");

    Main().SaveSettingsDialog(); // what a recording start runs first
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored);
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

struct LineCase {
    const char* what;
    int deviceLastIndex;
    QList<FakeLine> lines;
    int devices;        // items of the device list
    int deviceShown;    // its selected index
    int lineShown;      // the line list's selected index
    QString selectLine; // step 7's call
    int volume;         // the slider
};

class ShowSequenceLines : public ShowSequence, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ShowSequenceLines, FillsTheListsFromTheRecorder) {
    const LineCase& c = GetParam();
    ASSERT_TRUE(Run(c.deviceLastIndex, c.lines));
    EXPECT_EQ(Devices().count(), c.devices);
    EXPECT_EQ(Devices().currentIndex(), c.deviceShown);
    EXPECT_EQ(Lines().count(), c.lines.size());
    EXPECT_EQ(Lines().currentIndex(), c.lineShown);
    const qsizetype step7 = log_.calls.lastIndexOf(QRegularExpression(R"(SelectLine\(\d+\))"));
    ASSERT_GE(step7, 0);
    EXPECT_EQ(log_.calls[step7], c.selectLine);
    EXPECT_EQ(Dev().volumeSlider->value(), c.volume);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowSequenceLines,
    ::testing::Values(
        LineCase{"NoDevice", -1, {{"Mic", true, 9}}, 0, -1, 0, "SelectLine(1)", 9},
        // DeviceLastIndex is taken as a signed 16-bit value.
        LineCase{"NoDeviceAs16Bit", 0xFFFF, {{"Mic", true, 9}}, 0, -1, 0, "SelectLine(1)", 9},
        LineCase{"NoLines", 0, {}, 1, 0, -1, "SelectLine(0)", 0},
        LineCase{
            "NoActiveLine", 0, {{"A", false, 5}, {"B", false, 6}}, 1, 0, -1, "SelectLine(0)", 0},
        LineCase{"LastActiveLineWins",
                 0,
                 {{"A", true, 5}, {"B", true, 6}, {"C", false, 7}},
                 1,
                 0,
                 1,
                 "SelectLine(2)",
                 6},
        LineCase{"ThreeDevices",
                 2,
                 {{"A", false, 5}, {"B", true, 60000}},
                 3,
                 2,
                 1,
                 "SelectLine(2)",
                 60000}),
    [](const auto& instance) { return std::string(instance.param.what); });

// An error stops the sequence at its step: the handler shows the message and
// no later step runs.
struct FailCase {
    const char* what;
    const char* failAt;
    bool directoryShown; // step 8 and the settings dialog's loading ran
    bool levelPrepared;  // step 10 ran
};

class ShowSequenceFailure : public ShowSequence, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ShowSequenceFailure, StopsAtTheFailingStep) {
    const FailCase& c = GetParam();
    log_.failAt = QLatin1String(c.failAt);
    settings_->WriteString("output", "dir", "/srv/stored");
    EXPECT_FALSE(Run(1, {{"Mic", true, 100}}));
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_.first(), QStringLiteral("%1 failed").arg(c.failAt));
    EXPECT_EQ(log_.calls.last(), QLatin1String(c.failAt)); // nothing after it
    EXPECT_EQ(program_->settingsDialog->outputFolderEdit->text() == "/srv/stored",
              c.directoryShown);
    EXPECT_EQ(Main().spectrum->LineCount() == 17, c.levelPrepared);
    EXPECT_EQ(Main().Display().play_bar.object, nullptr); // the skin was never bound
    EXPECT_TRUE(Main().spectrum->IsVisible());
    EXPECT_FALSE(program_->listWindow->isVisible());
    EXPECT_FALSE(program_->listWindow->shown());
}

INSTANTIATE_TEST_SUITE_P(Steps, ShowSequenceFailure,
                         ::testing::Values(FailCase{"Step4First", "DeviceLastIndex", false, false},
                                           FailCase{"Step4", "DeviceName", false, false},
                                           FailCase{"Step5", "LineSelected", false, false},
                                           FailCase{"Step7", "LineVolume", false, false}),
                         [](const auto& instance) { return std::string(instance.param.what); });

TEST_F(ShowSequence, AMissingSkinStopsAfterTheLevelDisplayIsPrepared) {
    const QString missing = dir_.filePath("nowhere/du3vor.dll");
    settings_->WriteString("output", "dir", "/srv/stored");
    EXPECT_FALSE(Run(0, {{"Mic", true, 100}}, missing));
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_TRUE(boxes_.first().contains("du3vor.dll")) << boxes_.first().toStdString();
    EXPECT_EQ(program_->settingsDialog->outputFolderEdit->text(),
              "/srv/stored");                             // step 8, the dialog loaded
    EXPECT_EQ(Main().spectrum->LineCount(), 17);          // step 10
    EXPECT_EQ(Main().Display().play_bar.object, nullptr); // no step 11 binding
    EXPECT_TRUE(Main().spectrum->IsVisible());            // no step 13
    EXPECT_FALSE(program_->listWindow->isVisible());      // no step 14
    EXPECT_FALSE(program_->listWindow->shown());
}

} // namespace
} // namespace varnelo::test
