// The table of settings keys: the entry each key names in the file, the
// default it reads as, and the settings dialog, which for an empty file shows
// and saves exactly those defaults, so that the first recording start (which
// saves the dialog) records as a reader of the empty file expects.
#include "audio/EncoderSetup.h"
#include "audio/LengthLimit.h"
#include "audio/OutputNaming.h"
#include "settings/SettingsKeys.h"
#include "tags/StoredTags.h"
#include "tests/settings_dialog/DialogRig.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

namespace varnelo::testing {
namespace {

using namespace setting_keys;
using namespace stored_tags;

// The asVariant overloads turn each key's read result into a QVariant, so one table can compare
// keys that read as text, int, bool or optional int. An empty optional becomes an invalid
// QVariant, which show prints as "(none)".
QVariant asVariant(const QString& v) {
    return v;
}
QVariant asVariant(int v) {
    return v;
}
QVariant asVariant(bool v) {
    return v;
}
QVariant asVariant(const std::optional<int>& v) {
    return v ? QVariant(*v) : QVariant();
}

std::string show(const QVariant& v) {
    return v.isValid() ? v.toString().toStdString() : "(none)";
}

// One key: the entry it must name, what it reads as in an empty file, a stored
// value of its type and what that reads as, and a stored value of another
// type (none for text keys: any text is a text).
struct KeyCase {
    // label doubles as the gtest case name (see caseName), so each label must be unique and made
    // only of letters, digits and underscores.
    const char* label;
    const char* section;
    const char* name;
    // read wraps SettingsFile::read for this case's key, so every test reads through the key
    // object itself and not through the section and name strings held in the table.
    std::function<QVariant(const SettingsFile&)> read;
    // namesEntry compares the key's own section and name with the table's strings. This is what
    // ties the strings used by store and entry to the real key.
    std::function<bool()> namesEntry;
    QVariant def;
    const char* stored;
    QVariant storedValue;
    // wrongType is null for text keys; typedKeyCases keeps only the cases where it is set.
    const char* wrongType;
    friend std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.label; }
};

// keyCase captures the key by reference, so each table entry refers to the key constant itself.
// Non-text keys leave wrongType at "not a number".
template <typename T>
KeyCase keyCase(const char* label, const SettingKey<T>& key, const char* section, const char* name,
                QVariant def, const char* stored, QVariant storedValue,
                const char* wrongType = "not a number") {
    return {label,
            section,
            name,
            [&key](const SettingsFile& s) { return asVariant(s.read(key)); },
            [&key, section, name] {
                return QByteArray(key.section) == section && QByteArray(key.name) == name;
            },
            std::move(def),
            stored,
            std::move(storedValue),
            wrongType};
}

// expected() matches this value and turns it into the fixture's home path plus "/Ro Dezirevu".
// With a temporary dir of /tmp/x, that gives /tmp/x/home/Ro Dezirevu.
const QString kHomeDefault = QStringLiteral("<home>/Ro Dezirevu");

const KeyCase kKeyCases[] = {
    keyCase("LengthLimitOn", kLengthLimitOn, "file", "enlength", false, "1", true),
    keyCase("LimitByTime", kLimitByTime, "file", "rbtime", false, "1", true),
    keyCase("LimitByTimeEnabled", kLimitByTimeEnabled, "file", "rbtimee", false, "1", true),
    keyCase("LimitSeconds", kLimitSeconds, "file", "timet", QString("120"), "75", QString("75"),
            nullptr),
    keyCase("LimitSecondsEnabled", kLimitSecondsEnabled, "file", "time", false, "1", true),
    keyCase("LimitStops", kLimitStops, "file", "limit_s", false, "1", true),
    keyCase("LimitStartsNewFile", kLimitStartsNewFile, "file", "limit_n", false, "1", true),
    keyCase("OutputFormat", kOutputFormat, "output", "format", 0, "4", 4),
    keyCase("OutputName", kOutputName, "output", "out_name", QString("ZEV"), "TAKE",
            QString("TAKE"), nullptr),
    keyCase("NameByTime", kNameByTime, "output", "rb_time", true, "0", false),
    keyCase("NameCustom", kNameCustom, "output", "rb_cust", false, "1", true),
    keyCase("OutputDir", kOutputDir, "output", "dir", kHomeDefault, "/srv/takes",
            QString("/srv/takes"), nullptr),
    keyCase("OutputPath", kOutputPath, "output", "path", kHomeDefault, "/srv/chosen",
            QString("/srv/chosen"), nullptr),
    keyCase("OggChannel", kOggChannel, "ogg", "channel", 1, "0", 0),
    keyCase("OggFrequency", kOggFrequency, "ogg", "frequency", 8, "5", 5),
    keyCase("OggBitrate", kOggBitrate, "ogg", "bitrate", 4, "2", 2),
    keyCase("OggMaxBitrate", kOggMaxBitrate, "ogg", "max bitrate", 11, "13", 13),
    keyCase("OggMinBitrate", kOggMinBitrate, "ogg", "min bitrate", 11, "3", 3),
    keyCase("OggQualityOn", kOggQualityOn, "ogg", "enable quality", true, "0", false),
    keyCase("OggQuality", kOggQuality, "ogg", "quality", 300, "450", 450),
    keyCase("OggVbrOn", kOggVbrOn, "ogg", "enable vbr", false, "1", true),
    keyCase("JoinBitrate", kJoinBitrate, "ogg", "bitrate", 11, "2", 2),
    keyCase("JoinQualityOn", kJoinQualityOn, "ogg", "enable quality", false, "1", true),
    keyCase("RawChannel", kRawChannel, "raw", "c", 1, "0", 0),
    keyCase("RawBits", kRawBits, "raw", "b", 5, "4", 4),
    keyCase("RawFrequency", kRawFrequency, "raw", "f", 8, "9", 9),
    keyCase("RawFormat", kRawFormat, "raw", "format", 0, "1", 1),
    keyCase("ShownDevice", kShownDevice, "rd", "rd", QVariant(), "0", 0),
    keyCase("PowerOffAfterSchedule", kPowerOffAfterSchedule, "timeclose", "bclose", false, "1",
            true),
    keyCase("TagTitle", kTitle, "info", "title", QString(""), "A Title", QString("A Title"),
            nullptr),
    keyCase("TagArtist", kArtist, "info", "arist", QString(""), "Someone", QString("Someone"),
            nullptr),
    keyCase("TagAlbum", kAlbum, "info", "album", QString(""), "Disc", QString("Disc"), nullptr),
    keyCase("TagGenre", kGenre, "info", "genre", QString(""), "17", QString("17"), nullptr),
    keyCase("TagYear", kYear, "info", "year", QString("0"), "2006", QString("2006"), nullptr),
    keyCase("TagTrack", kTrack, "info", "Track", QString("0"), "7", QString("7"), nullptr),
    keyCase("TagComment", kComment, "info", "comment", QString(""), "\" spaced \"",
            QString(" spaced "), nullptr),
};

class SettingKeyTable : public ::testing::TestWithParam<KeyCase> {
protected:
    // Each case gets a fresh temporary dir, and HOME points into it until TearDown restores the
    // saved value. This keeps the output directory default away from the real home.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        savedHome_ = qgetenv("HOME");
        // The output directory's default is computed at the read, from the home.
        qputenv("HOME", QFile::encodeName(dir_.filePath("home")));
    }
    void TearDown() override { qputenv("HOME", savedHome_); }

    // expected maps only the home-dependent default; every other value is compared as given.
    QVariant expected(const QVariant& value) const {
        if (value == QVariant(kHomeDefault))
            return dir_.filePath("home") + QStringLiteral("/Ro Dezirevu");
        return value;
    }
    // store opens the file WriteOnly, which truncates it, so each call replaces the whole file.
    void store(const QByteArray& text) {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // entry builds one section holding one key. For LimitSeconds with "75" it gives
    // "[file]\ntimet=75\n".
    QByteArray entry(const char* value) const {
        const KeyCase& c = GetParam();
        return QByteArray("[") + c.section + "]\n" + c.name + "=" + value + "\n";
    }

    QTemporaryDir dir_;
    QString path_ = dir_.filePath(QStringLiteral("Varn.ini"));
    QByteArray savedHome_;
};

TEST_P(SettingKeyTable, NamesItsEntry) {
    EXPECT_TRUE(GetParam().namesEntry()) << GetParam().section << " / " << GetParam().name;
}

// The first read happens with no file at all and must not create one. The stored text then puts
// the key's name under another section and another key under its own section, and neither may be
// taken for the key's entry.
TEST_P(SettingKeyTable, ReadsAsItsDefaultWithoutAFileOrWithoutItsEntry) {
    const KeyCase& c = GetParam();
    SettingsFile settings(path_);
    EXPECT_EQ(c.read(settings), expected(c.def)) << show(c.read(settings));
    EXPECT_FALSE(QFile::exists(path_));
    // The section with other keys, and the same name in other sections.
    store(QByteArray("[") + c.section + "]\nsomething else=1\n[elsewhere]\n" + c.name + "=" +
          c.stored + "\n");
    EXPECT_EQ(c.read(settings), expected(c.def)) << show(c.read(settings));
}

TEST_P(SettingKeyTable, ReadsTheValueStoredUnderItsEntry) {
    const KeyCase& c = GetParam();
    // Without this check, a read that ignored the file and returned the default could pass.
    ASSERT_NE(c.storedValue, expected(c.def)) << "pick a value the default cannot pass for";
    store(entry(c.stored));
    SettingsFile settings(path_);
    EXPECT_EQ(c.read(settings), c.storedValue) << show(c.read(settings));
}

// The keys of other types than text: any text is a text.
std::vector<KeyCase> typedKeyCases() {
    std::vector<KeyCase> typed;
    for (const KeyCase& c : kKeyCases)
        if (c.wrongType)
            typed.push_back(c);
    return typed;
}

class TypedSettingKey : public SettingKeyTable {};

// The same SettingsFile is read again after each store, so each wrong text is seen fresh from
// disk. "1.5" and "" are not integers under the rules IntegerRule checks.
TEST_P(TypedSettingKey, AValueOfAnotherTypeReadsAsTheDefault) {
    const KeyCase& c = GetParam();
    SettingsFile settings(path_);
    for (const char* wrong : {c.wrongType, "", "1.5"}) {
        store(entry(wrong));
        EXPECT_EQ(c.read(settings), expected(c.def))
            << '"' << wrong << "\" read as " << show(c.read(settings));
    }
}

std::string caseName(const ::testing::TestParamInfo<KeyCase>& instance) {
    return instance.param.label;
}
INSTANTIATE_TEST_SUITE_P(Keys, SettingKeyTable, ::testing::ValuesIn(kKeyCases), caseName);
// typedKeyCases() runs when the suite is instantiated and copies the typed cases out of kKeyCases.
INSTANTIATE_TEST_SUITE_P(Keys, TypedSettingKey, ::testing::ValuesIn(typedKeyCases()), caseName);

// Defaults that are functions run at each read: times and dates (the form a
// "now" default takes) and a default that follows the home directory.
QDate fixedDay() {
    return QDate(2006, 5, 19);
}
QTime fixedTime() {
    return QTime(0, 8, 4);
}
// These keys take a function as their default, so the value is computed at each read rather than
// held.
constexpr SettingKey<QDate> kDayKey{"autorec", "date", &fixedDay};
constexpr SettingKey<QTime> kTimeKey{"Time", "Time", &fixedTime};

// A stored value wins over the computed default, and text that does not parse falls back to it
// again. Changing HOME between two reads changes kOutputDir's default, so that default is not
// cached.
TEST(SettingKeyDefaults, ComputedDefaultsAreTakenAtTheRead) {
    QTemporaryDir dir;
    SettingsFile settings(dir.filePath("Varn.ini"));
    EXPECT_EQ(settings.read(kDayKey), fixedDay());
    EXPECT_EQ(settings.read(kTimeKey), fixedTime());
    settings.write(kDayKey, QDate(2020, 2, 29));
    settings.write(kTimeKey, QTime(23, 59, 58));
    EXPECT_EQ(settings.read(kDayKey), QDate(2020, 2, 29));
    EXPECT_EQ(settings.read(kTimeKey), QTime(23, 59, 58));
    settings.writeString("autorec", "date", "not a date");
    settings.writeString("Time", "Time", "25:61:00");
    EXPECT_EQ(settings.read(kDayKey), fixedDay());
    EXPECT_EQ(settings.read(kTimeKey), fixedTime());

    const QByteArray savedHome = qgetenv("HOME");
    for (const char* home : {"/home/one", "/home/two"}) {
        qputenv("HOME", home);
        EXPECT_EQ(settings.read(kOutputDir), QString::fromLatin1(home) + "/Ro Dezirevu");
    }
    qputenv("HOME", savedHome);
}

// With nothing stored, the optional key reads as nullopt. After a write of 2, the entry holds the
// integer text "2".
TEST(SettingKeyDefaults, AKeyWithoutAStoredValueReadsAsNothingAndWritesItsValueType) {
    QTemporaryDir dir;
    SettingsFile settings(dir.filePath("Varn.ini"));
    EXPECT_EQ(settings.read(kShownDevice), std::nullopt);
    settings.write(kShownDevice, 2);
    EXPECT_EQ(settings.read(kShownDevice), 2);
    EXPECT_EQ(settings.readString("rd", "rd", ""), "2");
}

// --- the settings dialog against the readers of a recording start ---------

// The keys the settings dialog shows and saves, and the value it saves for
// each after loading an empty file.
const KeyCase* dialogKey(const char* label) {
    for (const KeyCase& c : kKeyCases)
        if (std::string(c.label) == label)
            return &c;
    return nullptr;
}

// Only these labels are checked against what the dialog saves.
const char* const kDialogKeys[] = {
    "LengthLimitOn",       "LimitByTime",  "LimitByTimeEnabled", "LimitSeconds",
    "LimitSecondsEnabled", "LimitStops",   "LimitStartsNewFile", "OutputFormat",
    "OutputName",          "NameByTime",   "NameCustom",         "OutputDir",
    "OggChannel",          "OggFrequency", "OggBitrate",         "OggMaxBitrate",
    "OggMinBitrate",       "OggQualityOn", "OggQuality"};

// The rig starts with no settings file. SetUp loads the dialog from it and presses OK, as a first
// recording start would. rig_.boxes.texts must stay empty. emptyFile_ points into a directory that
// is never written, so it reads every default.
class DialogOnAnEmptyFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(rig_.settingsFileExists());
        // As at start-up: loaded unseen, then saved by a recording start.
        rig_.settingsDialog.loadFromSettings();
        rig_.settingsDialog.ok();
        ASSERT_TRUE(rig_.boxes.texts.isEmpty()) << rig_.boxes.texts.join('\n').toStdString();
        ASSERT_TRUE(saved_.isValid());
        // The saved file is copied to saved_ right after OK.
        ASSERT_TRUE(QFile::copy(rig_.settings.path(), saved_.filePath("Varn.ini")));
    }
    DialogRig rig_;
    QTemporaryDir saved_;
    QTemporaryDir empty_;
    SettingsFile emptyFile_{empty_.filePath("Varn.ini")};
};

// Each key must have an entry after OK, and that entry must read the same as the empty file reads.
// For OutputDir this compares the two computed home paths.
TEST_F(DialogOnAnEmptyFile, SavesEveryKeysDefault) {
    for (const char* label : kDialogKeys) {
        const KeyCase* c = dialogKey(label);
        ASSERT_NE(c, nullptr) << label;
        const QString stored = rig_.settings.readString(c->section, c->name, "<missing>");
        EXPECT_NE(stored, "<missing>") << label << ": not saved";
        EXPECT_EQ(c->read(rig_.settings), c->read(emptyFile_))
            << label << ": saves \"" << stored.toStdString() << "\", an empty file reads "
            << show(c->read(emptyFile_));
    }
}

// The name settings and encoder setup read from the saved file must match those from the empty
// file. The path is the default name "ZEV", then date as dd-MM-yyyy, then time with ';'
// separators, then ".OGG": for 2006-05-19 00:08:04 this gives ZEV-19-05-2006--00;08;04.OGG.
TEST_F(DialogOnAnEmptyFile, ARecordingStartSetsUpAsFromTheEmptyFile) {
    const OutputNameSettings before = readOutputNameSettings(emptyFile_);
    const OutputNameSettings after = readOutputNameSettings(rig_.settings);
    EXPECT_EQ(after.dir, before.dir);
    EXPECT_EQ(after.mainName, before.mainName);
    EXPECT_EQ(after.custom, before.custom);
    EXPECT_EQ(after.format, before.format);
    // The file a first recording gets: named by date and time.
    const QDateTime when(QDate(2006, 5, 19), QTime(0, 8, 4));
    EXPECT_EQ(buildOutputPath(after, when),
              defaultOutputDirectory() + "/ZEV-19-05-2006--00;08;04.OGG");

    const EncoderSetup start = readEncoderSetup(rig_.settings, after.format, after.custom);
    const EncoderSetup fromEmpty = readEncoderSetup(emptyFile_, before.format, before.custom);
    EXPECT_EQ(start.format, fromEmpty.format);
    EXPECT_EQ(start.channels, fromEmpty.channels);
    EXPECT_EQ(start.frequency, fromEmpty.frequency);
    EXPECT_EQ(start.qualityMode, fromEmpty.qualityMode);
    EXPECT_EQ(start.quality, fromEmpty.quality);
    EXPECT_EQ(start.bitrate, fromEmpty.bitrate);
    EXPECT_EQ(start.minimum, fromEmpty.minimum);
    EXPECT_EQ(start.maximum, fromEmpty.maximum);
    EXPECT_EQ(start.infoText, fromEmpty.infoText);
    // This follows from the defaults. OggChannel 1 is "Stereo" by channelName, quality is 300, and
    // frequency position 8 is 44100 in kFrequencyTable.
    EXPECT_EQ(start.infoText, "File Info: Stereo 300Q 44100HZ");

    // LengthLimitOn defaults to false, so neither file yields a length limit.
    EXPECT_FALSE(readLengthLimit(rig_.settings).has_value());
    EXPECT_FALSE(readLengthLimit(emptyFile_).has_value());
}

} // namespace
} // namespace varnelo::testing
