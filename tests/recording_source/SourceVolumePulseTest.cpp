// The recording source's volume on the real sound server: the program's start
// leaves an unbalanced boost as it is, and a move of the slider sets the
// loudest channel while every other channel keeps its share.
#include "tests/support/PulseTestSupport.h"

#include "MessageBoxCapture.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "platform/audio/factory/AudioComponents.h"
#include "settings/SettingsFile.h"
#include "settings/SourceDialog.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace varnelo::testing {
namespace {

const QString kSource = QStringLiteral("varnelo_balance.monitor");

// The raw volume of each channel of the source, as pactl reports it.
std::vector<int> channelVolumes(const QString& source) {
    std::vector<int> volumes;
    const QString text = pactl({"get-source-volume", source});
    auto it = QRegularExpression(R"(:\s*(\d+) /)").globalMatch(text);
    while (it.hasNext())
        volumes.push_back(it.next().captured(1).toInt());
    return volumes;
}

class SourceVolume : public ::testing::Test {
protected:
    void SetUp() override {
        previousDefault_ = pactl({"get-default-source"});
        module_ = loadNullSink("varnelo_balance", "Balance_Output");
        ASSERT_FALSE(module_.isEmpty());
        // Left at 130 %, right at 65 %: boosted and unbalanced.
        pactl({"set-source-volume", kSource, "85197", "42598"});
        pactl({"set-default-source", kSource});
        ASSERT_EQ(channelVolumes(kSource), (std::vector<int>{85197, 42598}));
    }
    void TearDown() override {
        program_.reset();
        pactl({"set-default-source", previousDefault_});
        pactl({"unload-module", module_});
    }

    // The program as it starts: every window, the show sequence to its end.
    void start() {
        qunsetenv("VARNELO_SOUND_SERVER"); // the real sound server
        program_ = std::make_unique<Program>(settings_, AudioComponentSet::createDefault(),
                                             QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
        QSignalSpy ended(program_->mainWindow.get(), &MainWindow::showSequenceEnded);
        program_->mainWindow->show();
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_TRUE(ended.first().first().toBool()) << boxes_.join('\n').toStdString();
    }

    QTemporaryDir dir_;
    SettingsFile settings_{dir_.filePath("Varn.ini")};
    std::unique_ptr<Program> program_;
    QString previousDefault_, module_;
    testing::MessageBoxCapture boxCapture_;
    QStringList& boxes_ = boxCapture_.texts;
};

TEST_F(SourceVolume, TheStartLeavesAnUnbalancedBoostAlone) {
    start();
    SourceDialog& dev = *program_->sourceDialog;
    EXPECT_EQ(dev.lineBox->currentText(), "Monitor of Balance_Output");
    EXPECT_EQ(dev.volumeSlider->value(),
              dev.volumeSlider->maximum()); // the boost lies beyond the slider
    EXPECT_EQ(channelVolumes(kSource), (std::vector<int>{85197, 42598}));
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
}

TEST_F(SourceVolume, ASliderMoveKeepsTheChannelsBalance) {
    start();
    QSlider& slider = *program_->sourceDialog->volumeSlider;
    for (int position : {32768, 66535, 0, 20000}) {
        slider.setSliderPosition(position); // as a drag moves it
        const std::vector<int> volumes = channelVolumes(kSource);
        ASSERT_EQ(volumes.size(), 2u);
        EXPECT_EQ(volumes[0], position);
        EXPECT_NEAR(volumes[1], position / 2.0, 1.0) << position;
    }
}

} // namespace
} // namespace varnelo::testing
