// The settings dialog: loading, saving with the encoder's OGG check, failing
// writes, Default, the panes and the windows laid over the dialog, example
// labels, the time box's key filter, the quality box, help pages and links.
#include "tests/settings_dialog/DialogRig.h"
#include "tests/support/FullFileSystem.h"

#include "platform/core/AppError.h"
#include "platform/shell/DesktopShell.h"
#include "settings/UpDown.h"
#include "settings/ValueTables.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

namespace varnelo::testing {
namespace {

// The folder proposed when no output folder is stored: the home folder plus a fixed folder name.
QString defaultDir() {
    return QDir::homePath() + "/Ro Dezirevu";
}

// Unlike the directory fixture, nothing is shown here in SetUp. Each test shows the dialog itself,
// so some can check state before or without showing it.
class SettingsDialogTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
    }
    // "<absent>" as the fallback tells a key that was never written apart from one stored as an
    // empty string.
    QString read(const char* section, const char* key) {
        return rig_.settings.readString(section, key, "<absent>");
    }
    // Uses isHidden(), the widget's own flag, rather than isVisible(), so panes can be checked
    // while the dialog itself is not shown. It fails the test if two panes are up and returns
    // nullptr if none is.
    QGroupBox* visiblePane() {
        QGroupBox* shown = nullptr;
        for (QGroupBox* pane : panes())
            if (!pane->isHidden()) {
                EXPECT_EQ(shown, nullptr) << "two panes shown";
                shown = pane;
            }
        return shown;
    }
    // The five switchable panes. The Schedule node has no pane of its own; choosing it shows the
    // schedule window instead, as the pane cases below show.
    std::vector<QGroupBox*> panes() {
        SettingsDialog& s = rig_.settingsDialog;
        return {s.sourcePane, s.lengthPane, s.formatPane, s.oggPane, s.aboutPane};
    }
    // Clicks the centre of the item's rectangle in the viewport, as a user would. Pane switching
    // follows mouse clicks only; keyboard moves do not switch panes.
    void clickNode(QTreeWidgetItem* item) {
        QTreeWidget* topicTree = rig_.settingsDialog.topicTree;
        QTest::mouseClick(topicTree->viewport(), Qt::LeftButton, {},
                          topicTree->visualItemRect(item).center());
    }

    DialogRig rig_;
};

TEST_F(SettingsDialogTest, WindowHasItsCaptionSizeTreeAndPanes) {
    SettingsDialog& s = rig_.settingsDialog;
    EXPECT_EQ(s.windowTitle(), "Settings");
    EXPECT_EQ(s.size(), QSize(389, 273));
    // Minimum equal to maximum makes the dialog's size fixed.
    EXPECT_EQ(s.minimumSize(), s.maximumSize());
    QStringList nodes;
    // Each node is written as "text<parent", so the flat iterator order also records nesting:
    // "OGG<Output Format" is the only child, under Output Format.
    for (QTreeWidgetItemIterator it(s.topicTree); *it; ++it)
        nodes << (*it)->text(0) + ((*it)->parent() ? "<" + (*it)->parent()->text(0) : "");
    EXPECT_EQ(nodes, QStringList({"Recording Source", "File Length Limitation", "Schedule",
                                  "Output Format", "OGG<Output Format", "About"}));
    EXPECT_EQ(s.topicTree->indentation(), 19);
    EXPECT_EQ(s.sourcePane->title(),
              "----------------------Recording Source----------------------------");
    EXPECT_EQ(s.lengthPane->title(),
              "--------------------------File Length Limitation---------------------");
    EXPECT_EQ(s.formatPane->title(),
              "------------------------------Output Format----------------------------");
    EXPECT_EQ(s.oggPane->title(),
              "---------------------------------OGG---------------------------------------");
    EXPECT_EQ(s.aboutPane->title(),
              "---------------------------------About-------------------------------------");
    // Every pane sits at the same spot beside the tree. They are stacked, and only the chosen one
    // is shown.
    for (QGroupBox* pane : panes())
        EXPECT_EQ(pane->geometry().topLeft(), QPoint(129, 2));
    EXPECT_EQ(s.aboutPane->height(), 271);
    EXPECT_EQ(s.oggPane->height(), 268);
}

// Every dialog writes in DejaVu Sans Condensed, and the machine has it: a
// missing font falls back to a wider one that overflows the fixed layouts.
TEST_F(SettingsDialogTest, EveryDialogWritesInTheCondensedFontTheMachineHas) {
    // The check covers the four dialogs and all their children. ensurePolished applies the style
    // before the font is read. QFontInfo reports the family actually resolved, not the one asked
    // for, so a font missing from the machine fails here.
    for (QWidget* dialog : std::initializer_list<QWidget*>{
             &rig_.settingsDialog, &rig_.folderDialog, &rig_.sourceDialog, &rig_.scheduleDialog}) {
        QList<QWidget*> widgets = dialog->findChildren<QWidget*>();
        widgets.prepend(dialog);
        // More than one widget guards against a dialog that has no children passing with nothing
        // checked.
        ASSERT_GT(widgets.size(), 1) << dialog->metaObject()->className();
        for (QWidget* w : widgets) {
            w->ensurePolished();
            EXPECT_EQ(QFontInfo(w->font()).family().toStdString(), "DejaVu Sans Condensed")
                << dialog->metaObject()->className() << " " << w->metaObject()->className() << " "
                << w->objectName().toStdString();
        }
    }
}

TEST_F(SettingsDialogTest, ListsHoldTheTableTexts) {
    SettingsDialog& s = rig_.settingsDialog;
    auto items = [](QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    };
    EXPECT_EQ(items(s.formatBox), QStringList{"OGG File (*.ogg)"});
    EXPECT_EQ(items(s.frequencyBox),
              QStringList({"6000 Hz", "8000 Hz", "11025 Hz", "12000 Hz", "16000 Hz", "22050 Hz",
                           "24000 Hz", "32000 Hz", "44100 Hz", "48000 Hz"}));
    EXPECT_EQ(items(s.channelsBox), QStringList({"Mono", "Stereo"}));
    EXPECT_EQ(items(s.bitrateBox), QStringList({"112 Kbps", "128 Kbps", "160 Kbps", "192 Kbps",
                                                "256 Kbps", "320 Kbps"}));
    // The same 17 entries feed both bound lists. Stored positions index this list; for example,
    // position 11 is "128 Kbps", the default for both bounds.
    const QStringList bitrates{"8 Kbps",   "16 Kbps",  "24 Kbps",  "32 Kbps",  "40 Kbps",
                               "48 Kbps",  "56 Kbps",  "64 Kbps",  "80 Kbps",  "96 Kbps",
                               "112 Kbps", "128 Kbps", "160 Kbps", "192 Kbps", "224 Kbps",
                               "256 Kbps", "320 Kbps"};
    EXPECT_EQ(items(s.minBitrateBox), bitrates);
    EXPECT_EQ(items(s.maxBitrateBox), bitrates);
    for (QComboBox* list : {s.formatBox, s.frequencyBox, s.channelsBox, s.bitrateBox,
                            s.minBitrateBox, s.maxBitrateBox})
        EXPECT_FALSE(list->isEditable());
}

// With no settings file, the About pane shows, no tree node is selected, and every control holds
// its default.
TEST_F(SettingsDialogTest, FirstOpeningWithoutSettingsFileShowsEveryDefault) {
    SettingsDialog& s = rig_.settingsDialog;
    s.show();
    EXPECT_EQ(visiblePane(), s.aboutPane);
    EXPECT_TRUE(s.topicTree->selectedItems().isEmpty());
    // File Length Limitation.
    EXPECT_FALSE(s.limitEnabledBox->isChecked());
    EXPECT_FALSE(s.limitByTimeOption->isChecked());
    EXPECT_FALSE(s.limitByTimeOption->isEnabled());
    EXPECT_FALSE(s.limitSecondsEdit->isEnabled());
    // The seconds box already holds "120" while disabled, so enabling it later shows that value.
    EXPECT_EQ(s.limitSecondsEdit->text(), "120");
    EXPECT_FALSE(s.stopAtLimitBox->isChecked());
    EXPECT_FALSE(s.newFileAtLimitBox->isChecked());
    // Output Format.
    EXPECT_EQ(s.formatBox->currentIndex(), 0);
    EXPECT_EQ(s.mainNameEdit->text(), "ZEV");
    EXPECT_TRUE(s.dateTimeNameOption->isChecked());
    EXPECT_FALSE(s.customNameOption->isChecked());
    EXPECT_EQ(s.outputFolderEdit->text(), defaultDir());
    // OGG: 44100 Hz, Stereo, 256 Kbps, 128 Kbps bounds, quality 300 on.
    EXPECT_EQ(s.frequencyBox->currentText(), "44100 Hz");
    EXPECT_EQ(s.channelsBox->currentText(), "Stereo");
    EXPECT_EQ(s.bitrateBox->currentText(), "256 Kbps");
    EXPECT_EQ(s.minBitrateBox->currentText(), "128 Kbps");
    EXPECT_EQ(s.maxBitrateBox->currentText(), "128 Kbps");
    EXPECT_TRUE(s.qualityEnabledBox->isChecked());
    EXPECT_EQ(s.qualityUpDown->position(), 300);
    EXPECT_EQ(s.qualityEdit->text(), "300");
    EXPECT_TRUE(s.qualityEdit->isEnabled());
    EXPECT_TRUE(s.qualityUpDown->isEnabled());
    EXPECT_FALSE(s.minBitrateBox->isEnabled());
    EXPECT_FALSE(s.maxBitrateBox->isEnabled());
    // Showing reads only: no file appears.
    EXPECT_FALSE(rig_.settingsFileExists());
}

// Writes a full set of stored values first. rbtimee=false is the stored enabled state of the time
// option, and it overrides the rule that would enable the option when the limit box is checked.
TEST_F(SettingsDialogTest, ShowingReloadsStoredValuesAndStoredEnabledStates) {
    SettingsFile& f = rig_.settings;
    f.writeBool("file", "enlength", true);
    f.writeBool("file", "rbtime", true);
    f.writeBool("file", "rbtimee", false); // stored states win over the length rule
    f.writeString("file", "timet", "45");
    f.writeBool("file", "time", true);
    f.writeString("output", "out_name", "Rec");
    f.writeBool("output", "rb_time", false);
    f.writeBool("output", "rb_cust", true);
    f.writeString("output", "dir", "/srv/rec");
    f.writeInteger("ogg", "frequency", 2);
    f.writeInteger("ogg", "channel", 0);
    f.writeInteger("ogg", "min bitrate", 3);
    f.writeBool("ogg", "enable quality", false);
    f.writeInteger("ogg", "quality", 640);
    SettingsDialog& s = rig_.settingsDialog;
    // Text put into the folder box before showing is overwritten by the stored "dir".
    s.outputFolderEdit->setText("put there at start-up");
    s.show();
    EXPECT_TRUE(s.limitEnabledBox->isChecked());
    EXPECT_TRUE(s.limitByTimeOption->isChecked());
    EXPECT_FALSE(s.limitByTimeOption->isEnabled());
    EXPECT_TRUE(s.limitSecondsEdit->isEnabled());
    EXPECT_EQ(s.limitSecondsEdit->text(), "45");
    EXPECT_EQ(s.mainNameEdit->text(), "Rec");
    EXPECT_FALSE(s.dateTimeNameOption->isChecked());
    EXPECT_TRUE(s.customNameOption->isChecked());
    EXPECT_EQ(s.outputFolderEdit->text(), "/srv/rec");
    EXPECT_EQ(s.frequencyBox->currentIndex(), 2);
    EXPECT_EQ(s.channelsBox->currentIndex(), 0);
    EXPECT_EQ(s.minBitrateBox->currentIndex(), 3);
    EXPECT_FALSE(s.qualityEnabledBox->isChecked());
    EXPECT_EQ(s.qualityEdit->text(), "640");
    EXPECT_FALSE(s.qualityEdit->isEnabled());
    EXPECT_TRUE(s.minBitrateBox->isEnabled());
    EXPECT_TRUE(s.maxBitrateBox->isEnabled());
    // An abandoned edit is replaced by the stored value at the next showing.
    s.mainNameEdit->setText("abandoned");
    s.close();
    s.show();
    EXPECT_EQ(s.mainNameEdit->text(), "Rec");
}

// Every stored position lies outside its list, and each falls back to its default. The format list
// has one item, so 1 gives 0. Channel 2 of two items gives 1 (Stereo). Frequency 10, past the last
// index 9, gives 8 (44100 Hz). Bitrate -1 gives 4 (256 Kbps). Max 17 of 17 items gives 11. The
// smallest int for min gives 11. OK then stores those defaults back.
TEST_F(SettingsDialogTest, StoredPositionsOutsideTheirListsShowTheDefaultAndOkStoresIt) {
    SettingsDialog& s = rig_.settingsDialog;
    const struct {
        const char* section;
        const char* key;
        const char* stored;
        QComboBox* list;
        int defaultPosition;
    } cases[] = {
        {"output", "format", "1", s.formatBox, 0},
        {"ogg", "channel", "2", s.channelsBox, 1},
        {"ogg", "frequency", "10", s.frequencyBox, 8},
        {"ogg", "bitrate", "-1", s.bitrateBox, 4},
        {"ogg", "max bitrate", "17", s.maxBitrateBox, 11},
        {"ogg", "min bitrate", "-2147483648", s.minBitrateBox, 11},
    };
    for (const auto& c : cases)
        rig_.settings.writeString(c.section, c.key, c.stored);
    s.show();
    for (const auto& c : cases)
        EXPECT_EQ(c.list->currentIndex(), c.defaultPosition) << c.key;
    s.ok();
    for (const auto& c : cases)
        EXPECT_EQ(read(c.section, c.key), QString::number(c.defaultPosition)) << c.key;
}

// Both stored off means neither option is checked. No default is forced onto either.
TEST_F(SettingsDialogTest, BothNamingModesStoredOffLeaveNeitherSelected) {
    rig_.settings.writeBool("output", "rb_time", false);
    rig_.settings.writeBool("output", "rb_cust", false);
    rig_.settingsDialog.show();
    EXPECT_FALSE(rig_.settingsDialog.dateTimeNameOption->isChecked());
    EXPECT_FALSE(rig_.settingsDialog.customNameOption->isChecked());
}

// --- OK -------------------------------------------------------------------

struct OkCase {
    const char* name;
    bool quality;
    int frequency; // positions
    int channel;
    int minimum;
    int maximum;
    bool encoderAccepts; // the real encoder's answer for the bitrate check
    bool saved;          // [ogg] written and the dialog closed
};

class SettingsOkTest : public SettingsDialogTest, public ::testing::WithParamInterface<OkCase> {};

// The case table is first checked against the real encoder. The channel count is position+1, so
// position 0 means 1 channel, and the minimum stands in for the nominal bitrate. Then OK is
// clicked with quality on or off to show the check applies only with quality off.
TEST_P(SettingsOkTest, SavesInOrderAndChecksTheOggFormatOnlyWithoutQuality) {
    const OkCase c = GetParam();
    // The case table states what the real encoder answers; hold it to that.
    EXPECT_EQ(rig_.fileWrite.checkOggFormat(kFrequencyTable[size_t(c.frequency)], c.channel + 1,
                                            kBitrateTable[size_t(c.minimum)],
                                            kBitrateTable[size_t(c.minimum)],
                                            kBitrateTable[size_t(c.maximum)]),
              c.encoderAccepts);
    // Values already present, so a refused save can be shown to leave them in place.
    rig_.settings.writeInteger("ogg", "frequency", 1); // an older [ogg] content
    rig_.settings.writeInteger("ogg", "quality", 123);

    SettingsDialog& s = rig_.settingsDialog;
    s.show();
    s.limitEnabledBox->click();
    s.limitSecondsEdit->setText("77");
    s.newFileAtLimitBox->setChecked(true);
    s.mainNameEdit->setText("Take");
    s.customNameOption->click();
    s.outputFolderEdit->setText("/srv/out");
    s.frequencyBox->setCurrentIndex(c.frequency);
    s.channelsBox->setCurrentIndex(c.channel);
    s.bitrateBox->setCurrentIndex(2);
    // The quality box is toggled by click only when it differs, so its handler runs and the
    // enabled states follow.
    if (s.qualityEnabledBox->isChecked() != c.quality)
        s.qualityEnabledBox->click();
    s.minBitrateBox->setCurrentIndex(c.minimum);
    s.maxBitrateBox->setCurrentIndex(c.maximum);
    s.qualityUpDown->setPosition(555);

    // Clicks the real button, so OK is reached through its signal connection.
    QTest::mouseClick(s.okButton, Qt::LeftButton);

    // [file] and [output] are written in every case.
    EXPECT_EQ(read("file", "enlength"), "1");
    EXPECT_EQ(read("file", "rbtime"), "0");
    EXPECT_EQ(read("file", "rbtimee"), "1");
    EXPECT_EQ(read("file", "timet"), "77");
    EXPECT_EQ(read("file", "time"), "1");
    // limit_s 0 comes from stop-at-limit, which starts unchecked on a fresh dialog. limit_n 1
    // comes from new-file-at-limit, which the test checked.
    EXPECT_EQ(read("file", "limit_s"), "0");
    EXPECT_EQ(read("file", "limit_n"), "1");
    EXPECT_EQ(read("output", "format"), "0");
    EXPECT_EQ(read("output", "out_name"), "Take");
    EXPECT_EQ(read("output", "rb_time"), "0");
    EXPECT_EQ(read("output", "rb_cust"), "1");
    EXPECT_EQ(read("output", "dir"), "/srv/out");
    if (c.saved) {
        EXPECT_TRUE(rig_.boxes.texts.isEmpty());
        EXPECT_FALSE(s.isVisible());
        EXPECT_EQ(read("ogg", "channel"), QString::number(c.channel));
        EXPECT_EQ(read("ogg", "frequency"), QString::number(c.frequency));
        EXPECT_EQ(read("ogg", "bitrate"), "2");
        EXPECT_EQ(read("ogg", "max bitrate"), QString::number(c.maximum));
        EXPECT_EQ(read("ogg", "min bitrate"), QString::number(c.minimum));
        EXPECT_EQ(read("ogg", "enable quality"), c.quality ? "1" : "0");
        EXPECT_EQ(read("ogg", "quality"), "555");
    } else {
        // On refusal, exactly one message box appears and the dialog stays open. The two old [ogg]
        // keys keep their values, and the other five were never written.
        EXPECT_EQ(rig_.boxes.texts,
                  QStringList{"This OGG format is not supported. \nYou have set too high frequency "
                              "and too low bitrate or otherwise. \nPlease adjust the frequency "
                              "or bitrate."});
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(read("ogg", "frequency"), "1");
        EXPECT_EQ(read("ogg", "quality"), "123");
        for (const char* key :
             {"channel", "bitrate", "max bitrate", "min bitrate", "enable quality"})
            EXPECT_EQ(read("ogg", key), "<absent>") << key;
    }
}

// Traced cases: "QualityOnRefusedBitrates" uses 48000 Hz stereo at 8 Kbps, which the encoder
// refuses, yet it saves because quality mode skips the check. "BitratesRefusedLowRateHighBitrate"
// is 6000 Hz mono at 320 Kbps and is refused.
INSTANTIATE_TEST_SUITE_P(
    Combinations, SettingsOkTest,
    ::testing::Values(
        // name, quality, frequency, channel, min, max, encoder accepts, saved
        OkCase{"QualityOnUsualLists", true, 8, 1, 11, 11, true, true},
        OkCase{"QualityOnRefusedBitrates", true, 9, 1, 0, 0, false, true},
        OkCase{"BitratesAccepted", false, 8, 1, 11, 13, true, true},
        OkCase{"BitratesRefused48kStereo8Kbps", false, 9, 1, 0, 0, false, false},
        OkCase{"BitratesRefusedLowRateHighBitrate", false, 0, 0, 16, 16, false, false}),
    [](const auto& instance) { return std::string(instance.param.name); });

// OK without showing still saves what the controls hold, including the built-in quality 300. It
// closes nothing and shows no box.
TEST_F(SettingsDialogTest, OkWhileNotShownSavesAndClosesNothing) {
    SettingsDialog& s = rig_.settingsDialog;
    s.mainNameEdit->setText("Unshown");
    s.ok();
    EXPECT_EQ(read("output", "out_name"), "Unshown");
    EXPECT_EQ(read("ogg", "quality"), "300");
    EXPECT_FALSE(s.isVisible());
    EXPECT_TRUE(rig_.boxes.texts.isEmpty());
}

// The real encoder answers; in passing it makes the settings file
// unwritable, so the write after the check is the first one refused.
class BreakingFileWrite : public AudioWriter {
public:
    // Stands in for the file component: it asks the real encoder, then breaks the settings file,
    // so every write after the check fails.
    explicit BreakingFileWrite(QString settingsPath) : settingsPath_(std::move(settingsPath)) {}
    bool checkOggFormat(int f, int c, int b, int lo, int hi) override {
        // The answer is taken before the file is disturbed. The ".before" copy keeps what was
        // written up to the check, for the test to read afterwards.
        const bool answer = AudioWriter::checkOggFormat(f, c, b, lo, hi);
        QFile::copy(settingsPath_, settingsPath_ + ".before");
        QFile::remove(settingsPath_);
        // A directory now sits at the file's path, so the settings file cannot be opened for
        // writing.
        QDir().mkdir(settingsPath_); // a directory where the file was
        return answer;
    }

private:
    QString settingsPath_;
};

// Builds the dialogs by hand so the settings path can lie under a regular file. The very first
// write then fails, the AppError names only the file, and it reaches the caller rather than a
// message box.
TEST(SettingsDialogWriteFailure, WriteRefusedAtFirstKeyStopsThereAndKeepsTheDialogOpen) {
    // The settings file's folder is a regular file: no write can succeed.
    QTemporaryDir dir;
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsFile settings(dir.filePath("blocker/Varn.ini"));
    AudioWriter fileWrite;
    auto server = std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    SimulatedLineMixer mixer(server);
    Schedule schedule(settings);
    ScheduleDialog scheduleDialog(schedule);
    SourceDialog sourceDialog(mixer);
    SettingsDialog settingsDialog(settings, fileWrite, sourceDialog, scheduleDialog);
    MessageBoxCapture boxes;
    settingsDialog.show();
    // try/catch instead of EXPECT_THROW, so the error's message can be compared as well.
    try {
        settingsDialog.ok();
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "Unable to write to Varn.ini");
    }
    EXPECT_TRUE(settingsDialog.isVisible());
    EXPECT_TRUE(boxes.texts.isEmpty());
    settingsDialog.hide();
}

TEST(SettingsDialogWriteFailure, WriteRefusedAfterTheCheckKeepsEarlierKeysAndWritesNoOggKey) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Varn.ini");
    BreakingFileWrite fileWrite(path);
    auto server = std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    SimulatedLineMixer mixer(server);
    SettingsFile settings(path);
    Schedule schedule(settings);
    ScheduleDialog scheduleDialog(schedule);
    SourceDialog sourceDialog(mixer);
    SettingsDialog settingsDialog(settings, fileWrite, sourceDialog, scheduleDialog);
    MessageBoxCapture boxes;
    settingsDialog.show();
    // Quality is on by default, so this click turns it off, which makes OK consult the encoder and
    // so trigger the break.
    settingsDialog.qualityEnabledBox->click(); // off: the encoder is asked
    settingsDialog.mainNameEdit->setText("Kept");
    EXPECT_THROW(settingsDialog.ok(), AppError);
    EXPECT_TRUE(settingsDialog.isVisible());
    EXPECT_TRUE(boxes.texts.isEmpty());
    // What reached the file before the refused write.
    SettingsFile before(path + ".before");
    EXPECT_EQ(before.readString("output", "out_name", "<absent>"), "Kept");
    EXPECT_EQ(before.readString("output", "dir", "<absent>"),
              settingsDialog.outputFolderEdit->text());
    EXPECT_EQ(before.readString("file", "limit_n", "<absent>"), "0");
    EXPECT_EQ(before.readString("ogg", "channel", "<absent>"), "<absent>");
    settingsDialog.hide();
}

// Needs a small tmpfs it can fill. Where none can be mounted, the test is skipped.
TEST(SettingsDialogWriteFailure, OkOnAFullDiskKeepsTheSettingsFileAndSaysWhy) {
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here; the settings file's own tests show the "
                        "refused write with the process's file size limit";
    DialogRig rig(disk.path() + "/Varn.ini");
    rig.settings.writeString("output", "out_name", "Mine");
    rig.settings.writeInteger("ogg", "frequency", 5);
    const QByteArray stored = rig.settingsBytes();
    // The disk is filled only after the file exists with known content, so OK's failed write can
    // be compared with those exact bytes.
    ASSERT_TRUE(disk.fill());
    rig.settingsDialog.show();
    rig.settingsDialog.mainNameEdit->setText("Changed");
    try {
        rig.settingsDialog.ok();
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "Unable to write to Varn.ini");
    }
    // The failed save leaves the old file byte for byte, neither emptied nor cut short.
    EXPECT_EQ(rig.settingsBytes(), stored);
    EXPECT_TRUE(rig.settingsDialog.isVisible());
    rig.settingsDialog.hide();
}

// --- Default ----------------------------------------------------------------

TEST_F(SettingsDialogTest, DefaultResetsItsControlsOnlyAndWritesNothing) {
    // Position 0 of the nominal list. Default leaves this list alone, so "112 Kbps" must survive.
    rig_.settings.writeInteger("ogg", "bitrate", 0); // "112 Kbps"
    const QByteArray stored = rig_.settingsBytes();
    SettingsDialog& s = rig_.settingsDialog;
    s.show();
    s.limitEnabledBox->click();
    s.limitByTimeOption->click();
    s.limitSecondsEdit->setText("99");
    s.stopAtLimitBox->setChecked(false);
    s.newFileAtLimitBox->setChecked(true);
    s.mainNameEdit->setText("Mine");
    s.customNameOption->click();
    s.outputFolderEdit->setText("/srv/mine");
    s.channelsBox->setCurrentIndex(0);
    s.frequencyBox->setCurrentIndex(3);
    s.qualityEnabledBox->click();
    s.minBitrateBox->setCurrentIndex(2);
    s.maxBitrateBox->setCurrentIndex(5);
    s.qualityUpDown->setPosition(900);

    QTest::mouseClick(s.restoreDefaultsButton, Qt::LeftButton);

    EXPECT_FALSE(s.limitEnabledBox->isChecked());
    // The limit box is unchecked again, and the length rule disables the time option and the
    // seconds box.
    EXPECT_FALSE(s.limitByTimeOption->isEnabled()); // the length rule followed
    EXPECT_FALSE(s.limitSecondsEdit->isEnabled());
    // Default checks stop-at-limit, although a dialog opened without a settings file shows it
    // unchecked.
    EXPECT_TRUE(s.stopAtLimitBox->isChecked());
    EXPECT_EQ(s.formatBox->currentIndex(), 0);
    EXPECT_EQ(s.mainNameEdit->text(), "ZEV");
    EXPECT_TRUE(s.dateTimeNameOption->isChecked());
    EXPECT_FALSE(s.customNameOption->isChecked());
    // The example labels are rebuilt from the restored name "ZEV".
    EXPECT_EQ(s.dateTimeExample->text(), "Example: ZEV-19-05-2006--00;08;04.MP3");
    EXPECT_EQ(s.customNameExample->text(), "Example:ZEV.MP3");
    EXPECT_EQ(s.channelsBox->currentIndex(), 1);
    EXPECT_EQ(s.frequencyBox->currentIndex(), 8);
    EXPECT_EQ(s.maxBitrateBox->currentIndex(), 11);
    EXPECT_EQ(s.minBitrateBox->currentIndex(), 11);
    EXPECT_FALSE(s.minBitrateBox->isEnabled());
    EXPECT_FALSE(s.maxBitrateBox->isEnabled());
    EXPECT_TRUE(s.qualityEnabledBox->isChecked());
    EXPECT_EQ(s.qualityUpDown->position(), 300);
    EXPECT_EQ(s.qualityEdit->text(), "300");
    EXPECT_TRUE(s.qualityEdit->isEnabled());
    EXPECT_TRUE(s.qualityUpDown->isEnabled());
    // Left alone.
    EXPECT_TRUE(s.limitByTimeOption->isChecked());
    EXPECT_EQ(s.limitSecondsEdit->text(), "99");
    EXPECT_TRUE(s.newFileAtLimitBox->isChecked());
    EXPECT_EQ(s.outputFolderEdit->text(), "/srv/mine");
    EXPECT_EQ(s.bitrateBox->currentText(), "112 Kbps");
    EXPECT_TRUE(s.isVisible());

    // Default changed controls only. Closing by the close box also writes nothing, so the file is
    // unchanged.
    s.close(); // the close box saves nothing
    EXPECT_EQ(rig_.settingsBytes(), stored);
}

// --- panes ------------------------------------------------------------------

struct PaneCase {
    int position;
    const char* pane; // object to be shown; nullptr: unchanged
    bool devShown;
    bool scheShown;
};

class ShowPaneTest : public SettingsDialogTest, public ::testing::WithParamInterface<PaneCase> {};

// Opens on the OGG pane (position 4) first, so positions that change nothing can be seen to leave
// the OGG pane up.
TEST_P(ShowPaneTest, ShowsItsPaneAndLaysTheOtherWindowsOver) {
    const PaneCase c = GetParam();
    SettingsDialog& s = rig_.settingsDialog;
    s.move(200, 100);
    s.show();
    // Start from the other windows shown elsewhere, with Help enabled.
    rig_.sourceDialog.move(0, 0);
    rig_.sourceDialog.show();
    rig_.sourceDialog.helpButton->setEnabled(true);
    rig_.scheduleDialog.move(0, 0);
    rig_.scheduleDialog.show();
    s.showPane(4); // from the OGG pane
    s.showPane(c.position);

    const std::map<std::string, QGroupBox*> byName{{"pn_source", s.sourcePane},
                                                   {"pn_file", s.lengthPane},
                                                   {"pn_format", s.formatPane},
                                                   {"pn_ogg", s.oggPane},
                                                   {"pn_about", s.aboutPane}};
    // For positions -1 and 6 no pane is named, and the OGG pane stays shown.
    EXPECT_EQ(visiblePane(), c.pane ? byName.at(c.pane) : s.oggPane);
    // Window visibility is checked only for valid positions.
    if (c.pane) {
        EXPECT_EQ(rig_.sourceDialog.isVisible(), c.devShown);
        EXPECT_EQ(rig_.scheduleDialog.isVisible(), c.scheShown);
    }
    if (c.devShown) {
        // The source window lands 133 right and 31 down from the dialog, non-modal, with its Help
        // button disabled.
        EXPECT_EQ(rig_.sourceDialog.pos(), s.pos() + QPoint(133, 31));
        EXPECT_FALSE(rig_.sourceDialog.isModal());
        EXPECT_FALSE(rig_.sourceDialog.helpButton->isEnabled());
    } else {
        EXPECT_TRUE(rig_.sourceDialog.helpButton->isEnabled());
    }
    if (c.scheShown) {
        EXPECT_EQ(rig_.scheduleDialog.pos(), s.pos());
        EXPECT_FALSE(rig_.scheduleDialog.isModal());
    }
}

// Position 0 shows the source pane and the source window. Position 2, the Schedule node, shows the
// About pane with the schedule window at the dialog's own position. Positions -1 and 6 change
// nothing.
INSTANTIATE_TEST_SUITE_P(
    EveryPosition, ShowPaneTest,
    ::testing::Values(PaneCase{0, "pn_source", true, false}, PaneCase{1, "pn_file", false, false},
                      PaneCase{2, "pn_about", false, true}, PaneCase{3, "pn_format", false, false},
                      PaneCase{4, "pn_ogg", false, false}, PaneCase{5, "pn_about", false, false},
                      PaneCase{-1, nullptr, false, false}, PaneCase{6, nullptr, false, false}),
    [](const auto& instance) {
        // Test names may hold only letters, digits and underscores, so -1 becomes "Minus1".
        const int p = instance.param.position;
        return p < 0 ? std::string("Minus1") : "Position" + std::to_string(p);
    });

TEST_F(SettingsDialogTest, MouseClicksOnTheTreeSwitchPanesKeysDoNot) {
    SettingsDialog& s = rig_.settingsDialog;
    s.show();
    QTreeWidgetItem* format = s.topicTree->topLevelItem(3);
    QTreeWidgetItem* ogg = format->child(0);
    // A click with no node selected (below the nodes) does nothing.
    QTest::mouseClick(s.topicTree->viewport(), Qt::LeftButton, {},
                      QPoint(5, s.topicTree->viewport()->height() - 3));
    EXPECT_EQ(visiblePane(), s.aboutPane);

    clickNode(format); // a selected node opens
    EXPECT_EQ(visiblePane(), s.formatPane);
    // Clicking the parent expands it, and its child needs a visible rectangle before it can be
    // clicked.
    ASSERT_TRUE(format->isExpanded());
    clickNode(ogg);
    EXPECT_EQ(visiblePane(), s.oggPane);
    clickNode(format); // back to the parent: its pane alone
    EXPECT_EQ(visiblePane(), s.formatPane);

    clickNode(s.topicTree->topLevelItem(1));
    EXPECT_EQ(visiblePane(), s.lengthPane);
    s.topicTree->setFocus();
    // The arrow key moves the current node to Schedule, yet the pane stays and the schedule window
    // stays hidden.
    QTest::keyClick(s.topicTree, Qt::Key_Down);
    EXPECT_EQ(s.topicTree->currentItem(), s.topicTree->topLevelItem(2));
    EXPECT_EQ(visiblePane(), s.lengthPane);
    EXPECT_FALSE(rig_.scheduleDialog.isVisible());
}

// singleShot(0) runs inside exec()'s event loop once the dialog is modal, which is confirmed
// first. reject() ends exec() so the test can go on, and checked proves the lambda ran.
TEST_F(SettingsDialogTest, WindowsLaidOverStayUsableWhileTheDialogIsModal) {
    SettingsDialog& s = rig_.settingsDialog;
    bool checked = false;
    QTimer::singleShot(0, &s, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &s);
        s.showPane(0);
        ASSERT_TRUE(rig_.sourceDialog.isVisible());
        // A click delivered as the window system delivers it: a window
        // blocked by the modal dialog would drop it.
        QWindow* devWindow = rig_.sourceDialog.windowHandle();
        const QPoint at = rig_.sourceDialog.cancelButton->geometry().center();
        // A click sent to the QWindow travels the window system's path, where modal blocking
        // applies. The source window hiding on Cancel proves it was not blocked.
        QTest::mouseClick(devWindow, Qt::LeftButton, {}, at);
        EXPECT_FALSE(rig_.sourceDialog.isVisible());
        checked = true;
        s.reject();
    });
    s.exec();
    EXPECT_TRUE(checked);
    // Closing the dialog does not hide a window it laid over itself.
    s.showPane(2);
    s.close();
    EXPECT_TRUE(rig_.scheduleDialog.isVisible());
}

// The Set button places the source window as showPane(0) does, but leaves its Help button in
// whatever state it was, on or off.
TEST_F(SettingsDialogTest, SetButtonPlacesTheSourceWindowAndLeavesItsHelpButton) {
    SettingsDialog& s = rig_.settingsDialog;
    s.move(150, 120);
    s.show();
    for (bool help : {true, false}) {
        rig_.sourceDialog.hide();
        rig_.sourceDialog.helpButton->setEnabled(help);
        QTest::mouseClick(s.openSourceButton, Qt::LeftButton);
        EXPECT_TRUE(rig_.sourceDialog.isVisible());
        EXPECT_EQ(rig_.sourceDialog.pos(), s.pos() + QPoint(133, 31));
        EXPECT_EQ(rig_.sourceDialog.helpButton->isEnabled(), help);
    }
}

TEST_F(SettingsDialogTest, DirectoryButtonShowsTheDirectoryDialogWithoutWaiting) {
    SettingsDialog& s = rig_.settingsDialog;
    s.move(150, 120);
    s.show();
    // The folder dialog is non-modal, so the click returns at once. It lies exactly over the
    // settings dialog.
    QTest::mouseClick(s.chooseFolderButton, Qt::LeftButton); // returns at once
    EXPECT_TRUE(rig_.folderDialog.isVisible());
    EXPECT_FALSE(rig_.folderDialog.isModal());
    EXPECT_EQ(rig_.folderDialog.pos(), s.pos());
}

// --- example labels, key filter, quality box, enabled states -----------------

TEST_F(SettingsDialogTest, ExampleLabelsFollowTheMainName) {
    SettingsDialog& s = rig_.settingsDialog;
    s.show();
    s.mainNameEdit->setText("Rec");
    // Position 3 is the Output Format pane, where the example labels live.
    s.showPane(3);
    EXPECT_EQ(s.dateTimeExample->text(), "Example: Rec-19-05-2006--00;08;04.MP3");
    EXPECT_EQ(s.customNameExample->text(), "Example:Rec.MP3");

    s.mainNameEdit->setText("Tape");
    s.dateTimeNameOption->click();
    EXPECT_EQ(s.dateTimeExample->text(), "Example: Tape-19-05-2006--00;08;04.MP3");

    s.mainNameEdit->setText("Disc");
    s.customNameOption->click();
    EXPECT_EQ(s.customNameExample->text(), "Example:Disc.MP3");

    // The labels also follow when the name box loses focus. Focus events need an active window,
    // hence both activation calls before moving the focus away.
    s.mainNameEdit->setText("Focus");
    s.mainNameEdit->setFocus();
    s.activateWindow();
    QApplication::setActiveWindow(&s);
    s.mainNameEdit->setFocus();
    s.outputFolderEdit->setFocus(); // mainNameEdit loses the focus
    EXPECT_EQ(s.dateTimeExample->text(), "Example: Focus-19-05-2006--00;08;04.MP3");

    // An emptied name is filled back with "ZEV" when the naming options are clicked. In this path
    // the custom example reads with a space after the colon.
    s.mainNameEdit->clear();
    s.dateTimeNameOption->click();
    s.customNameOption->click();
    EXPECT_EQ(s.mainNameEdit->text(), "ZEV");
    EXPECT_EQ(s.customNameExample->text(), "Example: ZEV.MP3");
    EXPECT_EQ(s.dateTimeExample->text(), "Example: ZEV-19-05-2006--00;08;04.MP3");
}

// Each key press carries its typed text, which the filter looks at. Left carries none, so it
// passes and moves the cursor: "120" with the cursor before "0" takes "5" and becomes "1250".
// Backspace's "\b" passes as well.
TEST_F(SettingsDialogTest, TimeBoxLetsDigitsThroughAndRefusesOtherCharacters) {
    struct Case {
        const char* start;
        std::vector<std::pair<Qt::Key, QString>> keys; // key, typed text
        const char* result;
    };
    const std::vector<Case> cases = {
        {"", {{Qt::Key_1, "1"}, {Qt::Key_A, "a"}, {Qt::Key_2, "2"}}, "12"},
        {"120", {{Qt::Key_Percent, "%"}}, "120"},
        {"120", {{Qt::Key_Minus, "-"}, {Qt::Key_Space, " "}}, "120"},
        {"120", {{Qt::Key_Left, ""}, {Qt::Key_5, "5"}}, "1250"}, // not a typed character
        {"7", {{Qt::Key_Backspace, "\b"}, {Qt::Key_9, "9"}}, "9"},
    };
    SettingsDialog& s = rig_.settingsDialog;
    s.show();
    // The seconds box starts disabled and must be enabled to take keys.
    s.limitSecondsEdit->setEnabled(true);
    for (const Case& c : cases) {
        s.limitSecondsEdit->setText(c.start);
        // Puts the cursor at the end without selecting, so typed digits append.
        s.limitSecondsEdit->end(false);
        for (const auto& [key, text] : c.keys) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(s.limitSecondsEdit, &press);
        }
        EXPECT_EQ(s.limitSecondsEdit->text(), c.result) << c.start;
    }
    s.limitSecondsEdit->clear();
    // The same filter is checked through QTest's own key path.
    QTest::keyClicks(s.limitSecondsEdit, "1a2");
    EXPECT_EQ(s.limitSecondsEdit->text(), "12");
}

TEST_F(SettingsDialogTest, TabAndShiftTabInTheTimeBoxMoveTheFocus) {
    SettingsDialog& s = rig_.settingsDialog;
    s.show();
    s.activateWindow();
    // Focus moves only in an active window, so the test waits for activation before checking
    // focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    s.showPane(1);
    s.limitSecondsEdit->setEnabled(true);
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Tab, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_Backtab, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        s.limitSecondsEdit->setText("120");
        s.limitSecondsEdit->setFocus();
        ASSERT_TRUE(s.limitSecondsEdit->hasFocus());
        // Tab and Shift+Tab are not swallowed by the digit filter: the text stays and the focus
        // leaves the box.
        QTest::keyClick(s.limitSecondsEdit, key, modifiers);
        EXPECT_EQ(s.limitSecondsEdit->text(), "120") << key;
        EXPECT_FALSE(s.limitSecondsEdit->hasFocus()) << key;
        EXPECT_NE(QApplication::focusWidget(), nullptr) << key;
    }
}

// Each keystroke is checked against the 0–1000 range. For "1001", typing passes through 1, 10 and
// 100. The fourth digit would make 1001, which is refused, so 100 stays.
TEST_F(SettingsDialogTest, QualityBoxTakesNumbersInItsRangeOnly) {
    SettingsDialog& s = rig_.settingsDialog;
    s.show();
    // Every edit counts: typing "1001" passes through 100, which stays.
    const std::vector<std::pair<QString, int>> typed = {{"750", 750},  {"0", 0},     {"1000", 1000},
                                                        {"1001", 100}, {"abc", 100}, {"-5", 100},
                                                        {"42", 42}};
    for (const auto& [text, position] : typed) {
        s.qualityEdit->selectAll();
        QTest::keyClicks(s.qualityEdit, text);
        EXPECT_EQ(s.qualityUpDown->position(), position) << text.toStdString();
    }
    // setPosition clamps to the range: 5000 gives 1000 and -1 gives 0. The text box follows, and
    // OK stores 0.
    s.qualityUpDown->setPosition(5000); // no wrap, held at the bound
    EXPECT_EQ(s.qualityUpDown->position(), 1000);
    EXPECT_EQ(s.qualityEdit->text(), "1000");
    s.qualityUpDown->setPosition(-1);
    EXPECT_EQ(s.qualityEdit->text(), "0");
    s.ok();
    EXPECT_EQ(read("ogg", "quality"), "0");
}

TEST_F(SettingsDialogTest, EnabledStatesFollowTheClicks) {
    SettingsDialog& s = rig_.settingsDialog;
    s.show(); // limitByTimeOption not selected, both disabled
    s.limitEnabledBox->click();
    EXPECT_TRUE(s.limitByTimeOption->isEnabled());
    // The seconds box follows the limit box, not whether the time option is selected.
    EXPECT_TRUE(s.limitSecondsEdit->isEnabled()); // even while "Time: " is not selected
    s.limitEnabledBox->click();
    EXPECT_FALSE(s.limitByTimeOption->isEnabled());
    EXPECT_FALSE(s.limitSecondsEdit->isEnabled());
    s.limitEnabledBox->click();
    s.limitByTimeOption->click();
    EXPECT_TRUE(s.limitSecondsEdit->isEnabled());

    s.qualityEnabledBox->click();
    EXPECT_FALSE(s.qualityEdit->isEnabled());
    EXPECT_FALSE(s.qualityUpDown->isEnabled());
    EXPECT_TRUE(s.minBitrateBox->isEnabled());
    EXPECT_TRUE(s.maxBitrateBox->isEnabled());
    s.qualityEnabledBox->click();
    EXPECT_TRUE(s.qualityEdit->isEnabled());
    EXPECT_FALSE(s.minBitrateBox->isEnabled());

    // The states are stored and come back as stored.
    s.ok();
    EXPECT_EQ(read("file", "rbtimee"), "1");
    EXPECT_EQ(read("file", "time"), "1");
}

// --- help pages, About links --------------------------------------------------

TEST_F(SettingsDialogTest, HelpPagesCarryTheirTextsAndTurnRound) {
    SettingsDialog& s = rig_.settingsDialog;
    const std::array<QPlainTextEdit*, 4>& pages = s.helpPages;
    EXPECT_TRUE(
        s.helpPages[0]->toPlainText().startsWith("Record from Windows audio resource:\n\n"));
    EXPECT_TRUE(
        s.helpPages[0]->toPlainText().contains("For example: \"Stereo Mixer\" might appear as "
                                               "\n\"What U hear\", \"Output\", \"Mixer\". "));
    EXPECT_TRUE(s.helpPages[1]->toPlainText().startsWith("Record from Microphone\n"));
    EXPECT_TRUE(s.helpPages[2]->toPlainText().startsWith("Record from external audio sources:\n"));
    EXPECT_TRUE(s.helpPages[3]->toPlainText().contains("1) Please select\"TV Tuner Audio\"."));
    EXPECT_TRUE(s.helpPages[3]->toPlainText().endsWith(
        "3) Click the Record Button to begin recording. \n"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pages[size_t(i)]->isReadOnly(), true);

    // Returns the 1-based number of the one page not hidden, or -1 if none. isHidden() is used
    // because the dialog is not shown at first.
    auto shown = [&] {
        int visible = -1;
        for (int i = 0; i < 4; ++i)
            if (!pages[size_t(i)]->isHidden()) {
                EXPECT_EQ(visible, -1) << "two pages shown";
                visible = i + 1;
            }
        return visible;
    };
    EXPECT_EQ(shown(), 1);
    // Going back from page 1 wraps round to page 4.
    s.showPreviousPage(); // works while the dialog is not shown, too
    EXPECT_EQ(shown(), 4);
    s.show();
    s.showPane(0);
    QTest::mouseClick(s.nextPageButton, Qt::LeftButton);
    EXPECT_EQ(shown(), 1);
    // Next steps through 2, 3 and 4, then wraps round to 1.
    for (int expected : {2, 3, 4, 1}) {
        QTest::mouseClick(s.nextPageButton, Qt::LeftButton);
        EXPECT_EQ(shown(), expected);
    }
    QTest::mouseClick(s.previousPageButton, Qt::LeftButton);
    EXPECT_EQ(shown(), 4);
}

TEST_F(SettingsDialogTest, AboutLinksGoThroughTheDesktopShell) {
    QList<QUrl> opened;
    // Links are routed to a recorder in place of the desktop. The previous opener is put back
    // before the checks, so a failed expectation cannot leave the recorder installed.
    const DesktopOpener previous = setDesktopOpener([&](const QUrl& url) { opened << url; });
    SettingsDialog& s = rig_.settingsDialog;
    s.show();
    s.showPane(5);
    // Each click lands 8 pixels in, on the start of the label's text, halfway down.
    for (QLabel* link : {s.websiteLink, s.salesMailLink, s.supportMailLink})
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(8, link->height() / 2));
    setDesktopOpener(previous);
    EXPECT_EQ(opened, QList<QUrl>({QUrl("https://www.varnelo.example.com"),
                                   QUrl("mailto:sales@varnelo.example.com"),
                                   QUrl("mailto:support@varnelo.example.com")}));
}

} // namespace
} // namespace varnelo::testing
