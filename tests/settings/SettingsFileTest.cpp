/*
 * Tests SettingsFile, the reader and writer of the INI-style Varn.ini: how text, integer, boolean,
 * time and date values parse, and that a missing file, section or key gives the caller's default
 * without creating anything. Writes must keep hand-made content, comments, order and line-break
 * style, must skip rewriting an unchanged value, and on any refused write must throw AppError and
 * leave the old file as it was. The fixture gives each test a fresh temporary dir, with the
 * settings path inside a subfolder that does not yet exist. writeRaw and readRaw touch the bytes
 * directly, bypassing SettingsFile, so each test compares its reads and writes with what is
 * actually on disk. The last tests cover the value tables and the default path under
 * XDG_CONFIG_HOME.
 */
#include "settings/SettingsFile.h"
#include "platform/core/AppError.h"
#include "settings/ValueTables.h"
#include "tests/support/FullFileSystem.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

using namespace varnelo;

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The C locale fixes the time format, so the stored text can be checked as "14:05:00".
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir_.isValid());
        // The "varnelo" folder is left uncreated so that the missing-file test can check a read
        // makes no folder.
        path_ = dir_.filePath(QStringLiteral("varnelo/Varn.ini"));
    }
    // writeRaw creates the folder if needed and truncates, so it replaces the file behind the back
    // of any open SettingsFile.
    void writeRaw(const QByteArray& text) {
        QDir().mkpath(QFileInfo(path_).absolutePath());
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray readRaw() const {
        QFile f(path_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
    QString path_;
};

struct TextCase {
    const char* stored;   // the value part of "key=<stored>"
    const char* expected; // what readString gives
    friend std::ostream& operator<<(std::ostream& os, const TextCase& c) {
        return os << '[' << c.stored << ']';
    }
};

class TextRule : public SettingsFileTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextRule, ReadsTextAsStored) {
    writeRaw(QByteArray("[output]\nout_name=") + GetParam().stored + "\n");
    SettingsFile settings(path_);
    EXPECT_EQ(settings.readString("output", "out_name", "DEF"),
              QString::fromUtf8(GetParam().expected));
}

// The value is trimmed first. One pair of matching quotes, double or single, is then stripped, so
// the spaces inside survive. A lone leading quote, or quotes that do not open the value, stay as
// they are. Only the first '=' splits key from value, and ';' inside a value is kept.
INSTANTIATE_TEST_SUITE_P(
    Values, TextRule,
    ::testing::Values(TextCase{"ZEV", "ZEV"}, TextCase{"   padded   ", "padded"},
                      TextCase{"\"quoted value\"", "quoted value"},
                      TextCase{"  \" spaced \"  ", " spaced "}, TextCase{"'single'", "single"},
                      TextCase{"\"half", "\"half"}, TextCase{"a\"b\"", "a\"b\""}, TextCase{"", ""},
                      TextCase{"a=b", "a=b"}, TextCase{"Rec;1", "Rec;1"}));

struct IntCase {
    const char* stored;
    // -2147483647 - 1 spells INT_MIN, because the literal 2147483648 does not fit in an int.
    int expected; // with default 77
    friend std::ostream& operator<<(std::ostream& os, const IntCase& c) {
        return os << '[' << c.stored << ']';
    }
};

class IntegerRule : public SettingsFileTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(IntegerRule, ReadsIntegerOrDefault) {
    writeRaw(QByteArray("[ogg]\nquality=") + GetParam().stored + "\n");
    SettingsFile settings(path_);
    EXPECT_EQ(settings.readInteger("ogg", "quality", 77), GetParam().expected) << GetParam().stored;
}

// Leading blanks, a sign, and the hex prefixes 0x, $ and x are accepted. Any value outside int
// range or followed by other text gives the default: "2147483648" is one past INT_MAX and reads as
// 77.
INSTANTIATE_TEST_SUITE_P(
    Values, IntegerRule,
    ::testing::Values(IntCase{"300", 300}, IntCase{"-5", -5}, IntCase{"+12", 12},
                      IntCase{"  42", 42}, IntCase{"0x10", 16}, IntCase{"0X1f", 31},
                      IntCase{"$10", 16}, IntCase{"x10", 16}, IntCase{"X10", 16},
                      IntCase{"-$10", -16}, IntCase{"2147483647", 2147483647},
                      IntCase{"-2147483648", -2147483647 - 1}, IntCase{"2147483648", 77},
                      IntCase{"99999999999", 77}, IntCase{"0x", 77}, IntCase{"$", 77},
                      IntCase{"12abc", 77}, IntCase{"", 77}, IntCase{"abc", 77}, IntCase{"1 2", 77},
                      IntCase{"0xG1", 77}, IntCase{"--1", 77}, IntCase{"1.5", 77}));

struct BoolCase {
    const char* stored;
    bool def;
    bool expected;
    friend std::ostream& operator<<(std::ostream& os, const BoolCase& c) {
        return os << '[' << c.stored << "] default " << c.def;
    }
};

class BooleanRule : public SettingsFileTest, public ::testing::WithParamInterface<BoolCase> {};

TEST_P(BooleanRule, ReadsIntegerAsBoolean) {
    writeRaw(QByteArray("[file]\nenlength=") + GetParam().stored + "\n");
    SettingsFile settings(path_);
    EXPECT_EQ(settings.readBool("file", "enlength", GetParam().def), GetParam().expected)
        << GetParam().stored;
}

// Booleans parse as integers and any nonzero value is true, so "2" and "-1" give true. Text that
// is not an integer, such as "yes" or "", gives the caller's default. "0x0" parses as 0 and gives
// false.
INSTANTIATE_TEST_SUITE_P(Values, BooleanRule,
                         ::testing::Values(BoolCase{"1", false, true}, BoolCase{"0", true, false},
                                           BoolCase{"2", false, true}, BoolCase{"-1", false, true},
                                           BoolCase{"yes", false, false},
                                           BoolCase{"yes", true, true}, BoolCase{"", true, true},
                                           BoolCase{"0x0", true, false}));

// Reads must create neither the file nor its folder.
TEST_F(SettingsFileTest, MissingFileSectionOrKeyGivesTheCallersDefaultAndCreatesNothing) {
    SettingsFile settings(path_);
    EXPECT_EQ(settings.readString("output", "dir", "D"), "D");
    EXPECT_EQ(settings.readInteger("ogg", "frequency", 8), 8);
    EXPECT_TRUE(settings.readBool("ogg", "enable quality", true));
    EXPECT_FALSE(QFile::exists(path_));
    EXPECT_FALSE(QDir(QFileInfo(path_).absolutePath()).exists());

    writeRaw("[ogg]\nchannel=0\n");
    EXPECT_EQ(settings.readString("output", "dir", "D"), "D");   // missing section
    EXPECT_EQ(settings.readInteger("ogg", "quality", 300), 300); // missing key
    EXPECT_EQ(settings.readInteger("ogg", "channel", 1), 0);
}

// "[OGG]" matches "ogg", "Max Bitrate" keeps its inner blank, and blanks around '=' are dropped.
// The same key name in three sections reads as three separate values.
TEST_F(SettingsFileTest, NamesIgnoreCaseKeysMayHoldBlanksAndRepeatAcrossSections) {
    writeRaw("[OGG]\nMax Bitrate=3\nenable quality = 0\n"
             "[output]\nformat=4\n[autorec]\nformat=2\n[raw]\nformat=1\n");
    SettingsFile settings(path_);
    EXPECT_EQ(settings.readInteger("ogg", "max bitrate", 11), 3);
    EXPECT_FALSE(settings.readBool("Ogg", "ENABLE QUALITY", true));
    EXPECT_EQ(settings.readInteger("output", "format", 0), 4);
    EXPECT_EQ(settings.readInteger("autorec", "format", 0), 2);
    EXPECT_EQ(settings.readInteger("raw", "format", 0), 1);
}

// A 3000-character value reads back as its first 2047 characters.
TEST_F(SettingsFileTest, LongValueIsCutTo2047Characters) {
    const QByteArray value(3000, 'v');
    writeRaw("[info]\ncomment=" + value + "\n");
    SettingsFile settings(path_);
    EXPECT_EQ(settings.readString("info", "comment", "").size(), 2047);
}

// The first write creates the folder and the file. Sections appear in the order of their first
// write, separated by a blank line, with "\n" breaks. A key keeps the case it was first written
// with ("Track"), while reads ignore case.
TEST_F(SettingsFileTest, WritesCreateTheFileAndReadBack) {
    SettingsFile settings(path_);
    settings.writeString("info", "Track", "0");
    settings.writeInteger("ogg", "quality", -300);
    settings.writeBool("file", "enlength", true);
    settings.writeString("output", "dir", "/home/u/Ro Dezirevu");
    EXPECT_EQ(settings.readString("info", "Track", "x"), "0");
    EXPECT_EQ(settings.readString("info", "track", "x"), "0");
    EXPECT_EQ(settings.readInteger("ogg", "quality", 1), -300);
    EXPECT_TRUE(settings.readBool("file", "enlength", false));
    EXPECT_EQ(settings.readString("output", "dir", ""), "/home/u/Ro Dezirevu");
    EXPECT_EQ(readRaw(), "[info]\nTrack=0\n\n[ogg]\nquality=-300\n\n[file]\nenlength=1\n\n"
                         "[output]\ndir=/home/u/Ro Dezirevu\n");
}

// The file's CRLF breaks are reused for new lines. The appended key goes after the section's last
// key and before its blank line, and a new section is added at the end after a blank line.
TEST_F(SettingsFileTest, WriteKeepsForeignSectionsKeysCommentsAndOrder) {
    writeRaw("; made by hand\r\n[ogg]\r\nfrequency=8\r\n; keep me\r\nforeign=yes\r\n\r\n"
             "[other]\r\nx = 1\r\n");
    SettingsFile settings(path_);
    settings.writeInteger("OGG", "Frequency", 5); // replaced in place
    settings.writeInteger("ogg", "channel", 0);   // appended to its section
    settings.writeString("new", "k", "v");        // a new section at the end
    EXPECT_EQ(readRaw(), "; made by hand\r\n[ogg]\r\nfrequency=5\r\n; keep me\r\nforeign=yes\r\n"
                         "channel=0\r\n\r\n[other]\r\nx = 1\r\n\r\n[new]\r\nk=v\r\n");
}

// Line breaks are written as spaces, so the "[ogg]" text stays inside the value and ogg's quality
// keeps its default.
TEST_F(SettingsFileTest, LineBreaksInAValueCannotStartNewKeys) {
    SettingsFile settings(path_);
    settings.writeString("output", "out_name", "a\n[ogg]\nquality=1");
    EXPECT_EQ(settings.readString("output", "out_name", ""), "a [ogg] quality=1");
    EXPECT_EQ(settings.readInteger("ogg", "quality", 300), 300);
}

TEST_F(SettingsFileTest, SeesChangesMadeOnDiskAtTheNextRead) {
    writeRaw("[ogg]\nquality=1\n");
    SettingsFile settings(path_);
    EXPECT_EQ(settings.readInteger("ogg", "quality", 0), 1);
    writeRaw("[ogg]\nquality=222\n"); // another size, so the change shows even within one tick
    EXPECT_EQ(settings.readInteger("ogg", "quality", 0), 222);
    QFile::remove(path_);
    EXPECT_EQ(settings.readInteger("ogg", "quality", 9), 9);
}

// A dialog's OK stores every control; values that did not change must not
// cost a rewrite (and a flush to disk) each.
TEST_F(SettingsFileTest, AValueWrittenAsItIsStoredLeavesTheFileAlone) {
    SettingsFile settings(path_);
    settings.writeInteger("ogg", "quality", 300);
    // The lambda returns 0 when stat fails, so the ASSERT below also catches a file that was never
    // created. A changed write shows up as a new inode, and an unchanged one keeps the old inode.
    auto inodeOf = [&] {
        struct stat info {};
        return ::stat(QFile::encodeName(path_).constData(), &info) == 0 ? info.st_ino : 0;
    };
    const auto first = inodeOf();
    ASSERT_NE(first, 0u);
    settings.writeInteger("ogg", "quality", 300);
    EXPECT_EQ(inodeOf(), first) << "rewritten although unchanged";
    settings.writeInteger("ogg", "quality", 301);
    EXPECT_NE(inodeOf(), first);
    EXPECT_EQ(settings.readInteger("ogg", "quality", 0), 301);
    // Changed on disk by someone else: the write puts the value back.
    writeRaw("[ogg]\nquality=7\n");
    // The file now holds 7, so this write of 301 is not skipped. The unchanged-value check
    // compares against the current file, not against what this object last wrote.
    settings.writeInteger("ogg", "quality", 301);
    EXPECT_EQ(settings.readInteger("ogg", "quality", 0), 301);
}

TEST_F(SettingsFileTest, RefusedWriteThrowsAndLeavesTheFileUnchanged) {
    // A directory where the file should be: no write can succeed, even as root.
    QDir().mkpath(path_);
    SettingsFile blocked(path_);
    try {
        blocked.writeInteger("ogg", "quality", 5);
        FAIL() << "no error";
    } catch (const AppError& e) {
        // The message names only the file, not its full path.
        EXPECT_EQ(e.message(), "Unable to write to Varn.ini");
    }

    // A regular file where the folder should be.
    const QString parentIsFile = dir_.filePath("plain");
    QFile f(parentIsFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Here the parent of the file is a regular file, so the write throws, and a later read still
    // gives the default.
    SettingsFile nowhere(parentIsFile + "/Varn.ini");
    EXPECT_THROW(nowhere.writeString("info", "title", "t"), AppError);
    EXPECT_EQ(nowhere.readString("info", "title", "d"), "d");
}

// Writes that add to the file, replace a value in place, or open a section.
void writeEachKind(SettingsFile& settings) {
    const std::function<void()> writes[] = {
        [&] { settings.writeString("output", "out_name", "Other"); },
        [&] { settings.writeInteger("ogg", "frequency", 7); },
        [&] { settings.writeBool("file", "enlength", true); },
    };
    for (const auto& write : writes) {
        try {
            write();
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), "Unable to write to Varn.ini");
        }
    }
}

const QByteArray kStoredSettings = "[output]\nout_name=Mine\n[ogg]\nfrequency=5\n";

// SmallTmpfs gives a filesystem that can be filled up; when it cannot be mounted, the test is
// skipped. After the disk is full, every kind of write must fail, and the stored bytes and the
// value read back must stay the old ones.
TEST_F(SettingsFileTest, AFullDiskLeavesTheOldFileAsItWasAndSaysSo) {
    varnelo::testing::SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here; the file size limit case below shows the "
                        "same refused write";
    path_ = disk.path() + "/varnelo/Varn.ini";
    writeRaw(kStoredSettings);
    ASSERT_TRUE(disk.fill());
    SettingsFile settings(path_);
    writeEachKind(settings);
    EXPECT_EQ(readRaw(), kStoredSettings);
    EXPECT_EQ(settings.readString("output", "out_name", ""), "Mine");
    // Nothing half-written is left beside it.
    EXPECT_EQ(QDir(disk.path() + "/varnelo").entryList(QDir::Files), QStringList{"Varn.ini"});
}

TEST_F(SettingsFileTest, AWriteRefusedBeyondTheFileSizeLimitLeavesTheOldFileAsItWas) {
    writeRaw(kStoredSettings);
    SettingsFile settings(path_);
    {
        varnelo::testing::FileSizeLimit limit(8);
        ASSERT_TRUE(limit.active());
        writeEachKind(settings);
    }
    EXPECT_EQ(readRaw(), kStoredSettings);
    // Only Varn.ini remains in the folder, so the refused writes left no other file beside it.
    EXPECT_EQ(QDir(QFileInfo(path_).path()).entryList(QDir::Files), QStringList{"Varn.ini"});
    settings.writeString("output", "out_name", "Other"); // room again
    EXPECT_EQ(settings.readString("output", "out_name", ""), "Other");
}

// The file starts with a byte-order mark, holds a value that is not UTF-8 and a key made of stray
// bytes, and mixes line breaks. A value that is not valid UTF-8 reads as Latin-1, and valid UTF-8
// reads as UTF-8.
TEST_F(SettingsFileTest, BytesThatAreNotUtf8StayAndALatin1ValueReadsAsLatin1) {
    // An older file: Latin-1 values, stray bytes, a mark, mixed line breaks.
    const QByteArray head = "\xEF\xBB\xBF; \xff\xfe hand-made\r\n[info]\r\narist=K\xfcnstler\r\n"
                            "title=Gr\xc3\xbc\xc3\x9f"
                            "e\r\n\x80\x81=\x90\x91\n";
    writeRaw(head + "[ogg]\nquality=1");
    SettingsFile settings(path_);
    EXPECT_EQ(settings.readString("info", "arist", ""), QString::fromUtf8("K\u00fcnstler"));
    EXPECT_EQ(settings.readString("info", "title", ""), QString::fromUtf8("Gr\u00fc\u00dfe"));
    // Three rounds of the same writes must leave the file as after one round. The new comment key
    // goes into [info] after its last key, using that section's CRLF, and the final "quality" line
    // keeps its lack of a trailing break.
    for (int round = 0; round < 3; ++round) {
        settings.writeInteger("ogg", "quality", 2);
        settings.writeString("info", "comment", QString::fromUtf8("\u00dcber"));
    }
    EXPECT_EQ(readRaw(), head + "comment=\xc3\x9c"
                                "ber\r\n[ogg]\nquality=2");
    EXPECT_EQ(settings.readString("info", "arist", ""), QString::fromUtf8("K\u00fcnstler"));
    EXPECT_EQ(settings.readString("info", "comment", ""), QString::fromUtf8("\u00dcber"));
}

TEST_F(SettingsFileTest, TimesAndDatesRoundTripInTheLocaleFormats) {
    SettingsFile settings(path_);
    settings.writeTime("Time", "Time", QTime(14, 5, 0));
    settings.writeDate("autorec", "date", QDate(2006, 5, 19));
    EXPECT_EQ(settings.readTime("Time", "Time", QTime(1, 1, 1)), QTime(14, 5, 0));
    EXPECT_EQ(settings.readDate("autorec", "date", QDate(2000, 1, 1)), QDate(2006, 5, 19));
    EXPECT_EQ(settings.readString("Time", "Time", ""), "14:05:00");

    settings.writeString("Time", "Time", "not a time");
    settings.writeString("autorec", "date", "");
    // Text that does not parse, and empty text, both give the caller's default.
    EXPECT_EQ(settings.readTime("Time", "Time", QTime(1, 2, 3)), QTime(1, 2, 3));
    EXPECT_EQ(settings.readDate("autorec", "date", QDate(2001, 2, 3)), QDate(2001, 2, 3));
}

// tableValue(table, position, defaultPosition) returns the entry at the position, or the entry at
// defaultPosition when the position is outside the table. So -1 and 10 in kFrequencyTable both
// give position 8's 44100. channelName falls back the same way, so 2 reads as position 1's
// "Stereo".
TEST(ValueTables, PositionsInsideGiveTheValueOutsideTheDefaultPosition) {
    EXPECT_EQ(tableValue(kFrequencyTable, 8, 8), 44100);
    EXPECT_EQ(tableValue(kBitrateTable, 11, 11), 128);
    EXPECT_EQ(tableValue(kNominalBitrateTable, 4, 4), 256);
    EXPECT_EQ(tableValue(kSampleBitsTable, 5, 5), 16);
    EXPECT_EQ(tableValue(kFrequencyTable, 0, 8), 6000);
    EXPECT_EQ(tableValue(kFrequencyTable, 10, 8), 44100);
    EXPECT_EQ(tableValue(kFrequencyTable, -1, 8), 44100);
    EXPECT_EQ(tableValue(kBitrateTable, 17, 11), 128);
    EXPECT_EQ(tableValue(kNominalBitrateTable, 6, 4), 256);
    EXPECT_EQ(tableValue(kNominalBitrateTable, 11, 4), 256);
    EXPECT_EQ(channelName(0, 1), "Mono");
    EXPECT_EQ(channelName(1, 1), "Stereo");
    EXPECT_EQ(channelName(2, 1), "Stereo");
}

// XDG_CONFIG_HOME is used when set; when it is unset, the path falls back to ~/.config. Either way
// "varnelo/Varn.ini" is appended.
TEST(SettingsFilePath, FollowsXdgConfigHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg-x");
    EXPECT_EQ(SettingsFile::defaultPath(), "/tmp/cfg-x/varnelo/Varn.ini");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFile::defaultPath(), QDir::homePath() + "/.config/varnelo/Varn.ini");
    qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
