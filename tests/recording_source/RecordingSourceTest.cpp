// The recording source window on the simulated sound server: the lists as
// the start-up fills them, choosing a line, the volume slider, the device
// list, the Help button by the two ways of opening, help pages, and a modal
// request while the window is shown through the settings dialog.
#include "tests/recording_source/ShowSequenceFill.h"
#include "tests/settings_dialog/DialogRig.h"

#include "platform/audio/factory/AudioComponents.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace varnelo::testing {
namespace {

class RecordingSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& lines = rig_.server->lines();
        ASSERT_EQ(lines.size(), 3u);
        lines[0].volume = 10000;
        lines[1].volume = 20000;
        lines[2].volume = 30000;
        rig_.server->setActiveLine(2);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
    }
    std::vector<int> volumes() {
        std::vector<int> v;
        for (const auto& line : rig_.server->lines())
            v.push_back(line.volume);
        return v;
    }
    // A user's pick in a closed list, by keyboard.
    static void pickNext(QComboBox* list) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
    }

    DialogRig rig_;
    SourceDialog& dev_ = rig_.sourceDialog;
};

TEST_F(RecordingSourceTest, WindowHasItsCaptionSizeAndControls) {
    EXPECT_EQ(dev_.windowTitle(), "Recording Source");
    EXPECT_EQ(dev_.size(), QSize(250, 239));
    EXPECT_EQ(dev_.minimumSize(), dev_.maximumSize());
    EXPECT_FALSE(dev_.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(dev_.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dev_.volumeSlider->minimum(), 0);
    EXPECT_EQ(dev_.volumeSlider->maximum(), 66535);
    EXPECT_EQ(dev_.volumeSlider->orientation(), Qt::Horizontal);
    EXPECT_EQ(dev_.volumeSlider->tickPosition(), QSlider::NoTicks);
    EXPECT_FALSE(dev_.deviceBox->isEditable());
    EXPECT_FALSE(dev_.lineBox->isEditable());
    EXPECT_EQ(dev_.volumeHintTop->text(), "Please low the volume as possible. The lower");
    EXPECT_EQ(dev_.volumeHintBottom->text(), " the volume, the better the quality. ");
    EXPECT_EQ(dev_.okButton->text(), "Ok");
    EXPECT_EQ(dev_.cancelButton->text(), "Cancel");
    EXPECT_EQ(dev_.helpButton->text(), "Help");
    EXPECT_TRUE(dev_.helpButton->isEnabled());
    EXPECT_TRUE(dev_.helpPanel->isHidden());
    EXPECT_EQ(dev_.helpPanel->geometry(), QRect(0, 0, 250, 239));
    // The help pages are the settings dialog's pages, in the same order.
    const std::array<QPlainTextEdit*, 4>& mine = dev_.helpPages;
    const std::array<QPlainTextEdit*, 4>& settings = rig_.settingsDialog.helpPages;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mine[i]->toPlainText(), settings[i]->toPlainText());
        EXPECT_EQ(mine[i]->isHidden(), i != 0);
    }
}

TEST_F(RecordingSourceTest, FilledListsShowTheActiveLineAndItsVolume) {
    fillLikeShowSequence(dev_, rig_.mixer, rig_.settings);
    ASSERT_EQ(dev_.deviceBox->count(), 1);
    EXPECT_EQ(dev_.deviceBox->itemText(0), SimulatedSoundServer::deviceName());
    EXPECT_EQ(dev_.deviceBox->currentIndex(), 0); // [rd] "rd" defaults to the last device
    ASSERT_EQ(dev_.lineBox->count(), 3);
    EXPECT_EQ(dev_.lineBox->itemText(0), "Sine 440 Hz");
    EXPECT_EQ(dev_.lineBox->itemText(2), "Silence");
    EXPECT_EQ(dev_.lineBox->currentIndex(), 1);
    EXPECT_EQ(dev_.volumeSlider->value(), 20000);
    // Setting the slider wrote the same volume back; nothing else moved.
    EXPECT_EQ(volumes(), (std::vector<int>{10000, 20000, 30000}));
    EXPECT_EQ(rig_.server->activeLine(), 2);
    EXPECT_FALSE(rig_.settingsFileExists());
}

TEST_F(RecordingSourceTest, NoActiveLineLeavesTheListUnselectedAndTheSliderAtZero) {
    rig_.server->setActiveLine(0);
    fillLikeShowSequence(dev_, rig_.mixer, rig_.settings);
    EXPECT_EQ(dev_.lineBox->count(), 3);
    EXPECT_EQ(dev_.lineBox->currentIndex(), -1);
    EXPECT_EQ(dev_.lineBox->currentText(), "");
    EXPECT_EQ(dev_.volumeSlider->value(), 0);
    EXPECT_EQ(volumes(), (std::vector<int>{10000, 20000, 30000}));
    EXPECT_EQ(rig_.server->activeLine(), 0);
}

TEST_F(RecordingSourceTest, StoredDevicePositionIsShownOnlyInTheList) {
    rig_.settings.writeInteger("rd", "rd", 0);
    fillLikeShowSequence(dev_, rig_.mixer, rig_.settings);
    EXPECT_EQ(dev_.deviceBox->currentIndex(), 0);
    EXPECT_EQ(rig_.server->activeLine(), 2);
}

TEST_F(RecordingSourceTest, PickingALineMakesItTheSourceAndCancelDoesNotUndoIt) {
    fillLikeShowSequence(dev_, rig_.mixer, rig_.settings);
    dev_.show();
    pickNext(dev_.lineBox); // line 2 -> line 3
    EXPECT_EQ(dev_.lineBox->currentIndex(), 2);
    EXPECT_EQ(rig_.server->activeLine(), 3);
    EXPECT_EQ(dev_.volumeSlider->value(), 30000);
    EXPECT_EQ(volumes(), (std::vector<int>{10000, 20000, 30000}));
    QTest::mouseClick(dev_.cancelButton, Qt::LeftButton);
    EXPECT_FALSE(dev_.isVisible());
    EXPECT_EQ(rig_.server->activeLine(), 3);
}

TEST_F(RecordingSourceTest, MovingTheSliderSetsTheSelectedLinesVolumeAtOnce) {
    fillLikeShowSequence(dev_, rig_.mixer, rig_.settings);
    dev_.show();
    dev_.volumeSlider->setFocus();
    QTest::keyClick(dev_.volumeSlider, Qt::Key_Right);
    EXPECT_EQ(rig_.server->lines()[1].volume, 20001);
    QTest::keyClick(dev_.volumeSlider, Qt::Key_Home);
    EXPECT_EQ(rig_.server->lines()[1].volume, 0);
    dev_.volumeSlider->setValue(45678); // as a drag ends
    EXPECT_EQ(rig_.server->lines()[1].volume, 45678);
    EXPECT_EQ(rig_.server->lines()[0].volume, 10000);
    EXPECT_EQ(rig_.server->lines()[2].volume, 30000);
    QTest::mouseClick(dev_.okButton, Qt::LeftButton);
    EXPECT_EQ(rig_.server->lines()[1].volume, 45678);
}

TEST_F(RecordingSourceTest, PickingAnotherDeviceChangesNothing) {
    fillLikeShowSequence(dev_, rig_.mixer, rig_.settings);
    dev_.deviceBox->addItem("Second Card"); // as a second device would be listed
    dev_.show();
    pickNext(dev_.deviceBox);
    EXPECT_EQ(dev_.deviceBox->currentIndex(), 1);
    EXPECT_EQ(dev_.lineBox->count(), 3);
    EXPECT_EQ(dev_.lineBox->currentIndex(), 1);
    EXPECT_EQ(dev_.volumeSlider->value(), 20000);
    EXPECT_EQ(rig_.server->activeLine(), 2);
    EXPECT_EQ(volumes(), (std::vector<int>{10000, 20000, 30000}));
    EXPECT_FALSE(rig_.settingsFileExists());
}

TEST(RecordingSourceNoServer, NoDeviceLeavesBothListsEmpty) {
    // This binary's sound server cannot be reached: the recorder has no device.
    qunsetenv("VARNELO_SOUND_SERVER");
    std::unique_ptr<ILineMixer> record = createSoundInput().mixer;
    ASSERT_LT(record->deviceLastIndex(), 0);
    QTemporaryDir dir;
    SettingsFile settings(dir.filePath("Varn.ini"));
    SourceDialog dev(*record);
    fillLikeShowSequence(dev, *record, settings);
    EXPECT_EQ(dev.deviceBox->count(), 0);
    EXPECT_EQ(dev.deviceBox->currentIndex(), -1);
    EXPECT_EQ(dev.lineBox->count(), 0);
    EXPECT_EQ(dev.volumeSlider->value(), 0);
}

TEST_F(RecordingSourceTest, HelpIsEnabledByTheMainCommandAndDisabledThroughTheSettings) {
    fillLikeShowSequence(dev_, rig_.mixer, rig_.settings);
    // The settings dialog's "Recording Source" node.
    rig_.settingsDialog.show();
    rig_.settingsDialog.showPane(0);
    EXPECT_TRUE(dev_.isVisible());
    EXPECT_FALSE(dev_.helpButton->isEnabled());
    rig_.settingsDialog.showPane(1);
    EXPECT_FALSE(dev_.isVisible());
    rig_.settingsDialog.hide();

    // The main window's command: Help enabled, shown modally.
    bool ran = false;
    QTimer::singleShot(0, &dev_, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &dev_);
        QTest::mouseClick(dev_.helpButton, Qt::LeftButton);
        EXPECT_TRUE(dev_.helpPanel->isVisible());
        ran = true;
        dev_.accept();
    });
    dev_.helpButton->setEnabled(true);
    EXPECT_EQ(dev_.exec(), QDialog::Accepted);
    EXPECT_TRUE(ran);
    // The panel stays over the window across closing and reopening.
    dev_.show();
    EXPECT_TRUE(dev_.helpPanel->isVisible());
    QTest::mouseClick(dev_.closeHelpButton, Qt::LeftButton);
    EXPECT_FALSE(dev_.helpPanel->isVisible());
}

TEST_F(RecordingSourceTest, HelpPagesTurnRound) {
    dev_.show();
    dev_.showHelp();
    const std::array<QPlainTextEdit*, 4>& pages = dev_.helpPages;
    auto shown = [&] {
        std::vector<int> visible;
        for (int i = 0; i < 4; ++i)
            if (pages[size_t(i)]->isVisible())
                visible.push_back(i + 1);
        return visible;
    };
    EXPECT_EQ(shown(), std::vector<int>{1});
    QTest::mouseClick(dev_.previousPageButton, Qt::LeftButton);
    EXPECT_EQ(shown(), std::vector<int>{4});
    QTest::mouseClick(dev_.nextPageButton, Qt::LeftButton);
    EXPECT_EQ(shown(), std::vector<int>{1});
    for (int expected : {2, 3, 4, 1}) {
        QTest::mouseClick(dev_.nextPageButton, Qt::LeftButton);
        EXPECT_EQ(shown(), std::vector<int>{expected});
    }
}

TEST_F(RecordingSourceTest, AskedModallyWhileShownThroughTheSettingsItBecomesModal) {
    fillLikeShowSequence(dev_, rig_.mixer, rig_.settings);
    rig_.settingsDialog.show();
    rig_.settingsDialog.showPane(0);
    rig_.settingsDialog.close(); // the source window stays shown, not modal
    ASSERT_TRUE(dev_.isVisible());
    ASSERT_FALSE(dev_.isModal());

    // The main window's "scource" command: enable Help, place, show modally.
    bool ran = false;
    QTimer::singleShot(0, &dev_, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &dev_);
        EXPECT_TRUE(dev_.isVisible());
        EXPECT_TRUE(dev_.helpButton->isEnabled());
        ran = true;
        QTest::mouseClick(dev_.cancelButton, Qt::LeftButton);
    });
    dev_.helpButton->setEnabled(true);
    dev_.move(rig_.settingsDialog.pos() + QPoint(114, 0));
    EXPECT_EQ(dev_.exec(), QDialog::Rejected);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(dev_.isVisible());
}

} // namespace
} // namespace varnelo::testing
