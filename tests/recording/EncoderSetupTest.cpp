/*
 * Checks readEncoderSetup against a table of cases. Each case writes its "section/key" strings
 * into a fresh settings file in a temporary directory, then reads the setup for a format number
 * and naming mode. The result is compared field by field with a setup built by the ogg or raw
 * helper. RAW cases compare the format code and bit depth, while OGG cases compare the bitrate and
 * quality fields, with the check bitrate compared only in bitrate mode. The info text is compared
 * in every case, so it fixes how channels, mode value and frequency are worded.
 */
#include "audio/EncoderSetup.h"

#include "audio/OutputNaming.h"
#include "settings/SettingsFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace varnelo {
namespace {

using Stored = std::vector<std::pair<const char*, const char*>>; // "section/key", value

// One table row: label names the gtest instance and its printout, stored is written to the
// settings before reading, and format and custom are passed straight to readEncoderSetup.
struct EncoderCase {
    const char* label;
    Stored stored;
    int format;
    bool custom;
    EncoderSetup expected;
};

// Builds an expected OGG setup. Fields it does not set keep EncoderSetup's defaults, which is
// harmless because the test never compares formatCode or bits for OGG.
EncoderSetup ogg(bool qualityMode, int frequency, int channels, int bitrate, int minimum,
                 int maximum, int quality, int checkBitrate, const char* text) {
    EncoderSetup s;
    s.format = kOutputFormatOgg;
    s.qualityMode = qualityMode;
    s.frequency = frequency;
    s.channels = channels;
    s.bitrate = bitrate;
    s.minimum = minimum;
    s.maximum = maximum;
    s.quality = quality;
    s.checkBitrate = checkBitrate;
    s.infoText = QString::fromUtf8(text);
    return s;
}

// Builds an expected RAW setup; its OGG-only fields stay at their defaults and are not compared
// for RAW cases.
EncoderSetup raw(int code, int frequency, int channels, int bits, const char* text) {
    EncoderSetup s;
    s.format = kOutputFormatRaw;
    s.formatCode = code;
    s.frequency = frequency;
    s.channels = channels;
    s.bits = bits;
    s.infoText = QString::fromUtf8(text);
    return s;
}

// Lets gtest print a failing case as its label rather than as raw bytes of the struct.
void PrintTo(const EncoderCase& c, std::ostream* os) {
    *os << c.label;
}

class EncoderSetupTable : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(EncoderSetupTable, ReadsValuesAndInfoText) {
    const EncoderCase& c = GetParam();
    QTemporaryDir dir;
    SettingsFile settings(dir.filePath("Varn.ini"));
    // Every stored key must contain a '/', because parts[1] is taken as the key without a check;
    // the part before it is the section.
    for (const auto& [where, value] : c.stored) {
        const QStringList parts = QString::fromUtf8(where).split('/');
        settings.writeString(parts[0], parts[1], QString::fromUtf8(value));
    }
    // The read comes after all writes, so each case sees exactly its own stored values on top of
    // the defaults.
    const EncoderSetup got = readEncoderSetup(settings, c.format, c.custom);
    const EncoderSetup& want = c.expected;
    EXPECT_EQ(got.format, want.format);
    EXPECT_EQ(got.frequency, want.frequency);
    EXPECT_EQ(got.channels, want.channels);
    EXPECT_EQ(got.infoText, want.infoText);
    // The expected format picks which fields matter, so a wrong format read also fails the format
    // comparison above.
    if (want.format == kOutputFormatRaw) {
        EXPECT_EQ(got.formatCode, want.formatCode);
        EXPECT_EQ(got.bits, want.bits);
    } else {
        EXPECT_EQ(got.qualityMode, want.qualityMode);
        EXPECT_EQ(got.bitrate, want.bitrate);
        EXPECT_EQ(got.minimum, want.minimum);
        EXPECT_EQ(got.maximum, want.maximum);
        EXPECT_EQ(got.quality, want.quality);
        // In quality mode the check bitrate is not compared, so the 0 passed to ogg() for those
        // cases asserts nothing.
        if (!want.qualityMode) {
            EXPECT_EQ(got.checkBitrate, want.checkBitrate);
        }
    }
}

// The name generator returns each label as the test name, so labels must be unique and usable as
// gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderSetupTable,
    ::testing::Values(
        EncoderCase{"DefaultsQualityMode",
                    {},
                    0,
                    true,
                    ogg(true, 44100, 2, 256, 128, 128, 300, 0, "File Info: Stereo 300Q 44100HZ")},
        EncoderCase{"QualityModeMono",
                    {{"ogg/channel", "0"}, {"ogg/frequency", "5"}, {"ogg/quality", "750"}},
                    0,
                    false,
                    ogg(true, 22050, 1, 256, 128, 128, 750, 0, "File Info: Mono 750Q 22050HZ")},
        // Bitrate mode: the check asks about the minimum in custom naming mode...
        EncoderCase{"BitrateModeCustomChecksMinimum",
                    {{"ogg/enable quality", "0"},
                     {"ogg/min bitrate", "7"},
                     {"ogg/max bitrate", "13"},
                     {"ogg/bitrate", "1"}},
                    0,
                    true,
                    ogg(false, 44100, 2, 128, 64, 192, 0, 64, "File Info: Stereo 64K 44100HZ")},
        // ...and about the nominal bitrate in date-and-time mode.
        EncoderCase{"BitrateModeDateTimeChecksNominal",
                    {{"ogg/enable quality", "0"}, {"ogg/frequency", "9"}},
                    0,
                    false,
                    ogg(false, 48000, 2, 256, 128, 128, 0, 256, "File Info: Stereo 128K 48000HZ")},
        // Positions outside their tables read as the key's default position.
        EncoderCase{"OutOfTablePositions",
                    {{"ogg/frequency", "42"},
                     {"ogg/bitrate", "-3"},
                     {"ogg/channel", "7"},
                     {"ogg/min bitrate", "17"}},
                    0,
                    true,
                    ogg(true, 44100, 2, 256, 128, 128, 300, 0, "File Info: Stereo 300Q 44100HZ")},
        // Formats other than 0 and 4 record as OGG.
        EncoderCase{"OtherFormatIsOgg",
                    {},
                    1,
                    true,
                    ogg(true, 44100, 2, 256, 128, 128, 300, 0, "File Info: Stereo 300Q 44100HZ")},
        EncoderCase{"RawDefaultsCustom",
                    {},
                    4,
                    true,
                    raw(0, 44100, 2, 16, "File Info: Stereo 16B 44100HZ")},
        EncoderCase{"RawDateTimeAddsOneToTheCode",
                    {{"raw/c", "0"}, {"raw/b", "4"}, {"raw/f", "1"}, {"raw/format", "2"}},
                    4,
                    false,
                    raw(3, 8000, 1, 8, "File Info: Mono 8B 8000HZ")}),
    [](const ::testing::TestParamInfo<EncoderCase>& instance) { return instance.param.label; });

} // namespace
} // namespace varnelo
