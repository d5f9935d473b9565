// The settings dialog's OK and the parts that read what it stored: the
// recording's naming, encoder and length limit, and the join's encoder. Each
// value chosen differs from every default, so a key written under one name and
// read under another shows as a reader's default.
#include "tests/settings_dialog/DialogRig.h"

#include "audio/EncoderSetup.h"
#include "audio/LengthLimit.h"
#include "audio/OutputNaming.h"
#include "settings/UpDown.h"
#include "settings/ValueTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace varnelo::testing {
namespace {

TEST(SettingsDialogOk, EveryValueReachesItsReaders) {
    DialogRig rig;
    SettingsDialog& s = rig.settingsDialog;
    s.show();
    s.limitEnabledBox->click();
    s.limitByTimeOption->click();
    s.limitSecondsEdit->setText(QStringLiteral("75"));
    s.newFileAtLimitBox->click();
    s.customNameOption->click();
    s.mainNameEdit->setText(QStringLiteral("TAKE"));
    s.outputFolderEdit->setText(rig.dir.filePath("takes"));
    s.channelsBox->setCurrentIndex(0);    // mono
    s.frequencyBox->setCurrentIndex(5);   // 22050 Hz
    s.bitrateBox->setCurrentIndex(2);     // 160 kbps nominal, 24 kbps as the join reads it
    s.minBitrateBox->setCurrentIndex(3);  // 32 kbps
    s.maxBitrateBox->setCurrentIndex(13); // 192 kbps
    s.qualityUpDown->setPosition(450);
    s.ok();
    ASSERT_TRUE(rig.boxes.texts.isEmpty()) << rig.boxes.texts.join('\n').toStdString();

    const auto limit = readLengthLimit(rig.settings);
    ASSERT_TRUE(limit.has_value());
    EXPECT_EQ(limit->seconds, 75);
    EXPECT_TRUE(limit->newFile);
    EXPECT_FALSE(limit->stop);

    const OutputNameSettings names = readOutputNameSettings(rig.settings);
    EXPECT_EQ(names.dir, rig.dir.filePath("takes"));
    EXPECT_EQ(names.mainName, "TAKE");
    EXPECT_TRUE(names.custom);
    EXPECT_EQ(names.format, kOutputFormatOgg);

    const EncoderSetup recording = readEncoderSetup(rig.settings, names.format, names.custom);
    const EncoderSetup join = readJoinEncoderSetup(rig.settings);
    for (const EncoderSetup* setup : {&recording, &join}) {
        EXPECT_EQ(setup->channels, 1);
        EXPECT_EQ(setup->frequency, 22050);
        EXPECT_TRUE(setup->qualityMode);
        EXPECT_EQ(setup->quality, 450);
        EXPECT_EQ(setup->minimum, kBitrateTable[3]);
        EXPECT_EQ(setup->maximum, kBitrateTable[13]);
    }
    EXPECT_EQ(recording.bitrate, kNominalBitrateTable[2]);
    EXPECT_EQ(join.bitrate, kBitrateTable[2]);
    s.hide();
}

} // namespace
} // namespace varnelo::testing
