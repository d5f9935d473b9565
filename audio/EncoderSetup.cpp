#include "audio/EncoderSetup.h"

#include "audio/OutputNaming.h"
#include "platform/audio/api/IAudioReader.h"
#include "platform/audio/api/IAudioWriter.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/ValueTables.h"

#include <algorithm>

namespace varnelo {

namespace {
// Channel positions are 0 (mono) and 1 (stereo); anything else reads as the default.
int channelPosition(const SettingsFile& settings, const SettingKey<int>& key) {
    const int position = settings.read(key);
    return position == 0 || position == 1 ? position : key.defaultValue();
}

// "File Info: Stereo 300Q 44100HZ": channel mode, the encoder's setting with its unit
// letter, and the sample rate.
QString infoText(int channel, int value, QChar unit, int frequency) {
    return QStringLiteral("File Info: %1 %2%3 %4HZ")
        .arg(channelName(channel, 1))
        .arg(value)
        .arg(unit)
        .arg(frequency);
}
// The [ogg] keys that the recording and the join read alike; "bitrate" and
// "enable quality" are each reader's own (kJoinBitrate, kJoinQualityOn).
void readOggKeys(const SettingsFile& settings, const SettingKey<bool>& qualityOn,
                 EncoderSetup& setup, int& channel) {
    using namespace setting_keys;
    channel = channelPosition(settings, kOggChannel);
    setup.channels = channel + 1;
    setup.frequency = readTableValue(settings, kOggFrequency, kFrequencyTable);
    setup.minimum = readTableValue(settings, kOggMinBitrate, kBitrateTable);
    setup.maximum = readTableValue(settings, kOggMaxBitrate, kBitrateTable);
    setup.qualityMode = settings.read(qualityOn);
    if (setup.qualityMode)
        setup.quality = settings.read(kOggQuality);
}
} // namespace

EncoderSetup readEncoderSetup(const SettingsFile& settings, int format, bool customNaming) {
    using namespace setting_keys;
    EncoderSetup setup;
    setup.format = effectiveOutputFormat(format);
    if (setup.format == kOutputFormatRaw) {
        const int channel = channelPosition(settings, kRawChannel);
        setup.channels = channel + 1;
        setup.bits = readTableValue(settings, kRawBits, kSampleBitsTable);
        setup.frequency = readTableValue(settings, kRawFrequency, kFrequencyTable);
        setup.formatCode = settings.read(kRawFormat) + (customNaming ? 0 : 1);
        setup.infoText = infoText(channel, setup.bits, u'B', setup.frequency);
        return setup;
    }

    int channel = 0;
    readOggKeys(settings, kOggQualityOn, setup, channel);
    setup.bitrate = readTableValue(settings, kOggBitrate, kNominalBitrateTable);
    if (setup.qualityMode) {
        setup.infoText = infoText(channel, setup.quality, u'Q', setup.frequency);
    } else {
        setup.quality = 0;
        setup.checkBitrate = customNaming ? setup.minimum : setup.bitrate;
        setup.infoText = infoText(channel, setup.minimum, u'K', setup.frequency);
    }
    return setup;
}

EncoderSetup readJoinEncoderSetup(const SettingsFile& settings) {
    using namespace setting_keys;
    EncoderSetup setup;
    setup.format = kOutputFormatOgg;
    int channel = 0;
    readOggKeys(settings, kJoinQualityOn, setup, channel);
    setup.bitrate = readTableValue(settings, kJoinBitrate, kBitrateTable);
    setup.checkBitrate = setup.bitrate;
    if (setup.qualityMode) {
        setup.infoText = infoText(channel, setup.quality, u'Q', setup.frequency);
        return setup;
    }
    setup.quality = -1;
    if (!settings.read(kOggVbrOn)) {
        // The fixed mode: both bounds at 128 kbps, with its own refusal text.
        setup.minimum = 128;
        setup.maximum = 128;
        setup.refusal = QStringLiteral("This OGG Format not supported.");
    }
    setup.infoText = infoText(channel, setup.bitrate, u'K', setup.frequency);
    return setup;
}

bool applyEncoderSetup(const EncoderSetup& setup, IAudioWriter& writer) {
    if (setup.format == kOutputFormatRaw) {
        writer.setWaveFormat(setup.formatCode, setup.frequency, setup.channels, setup.bits);
        return true;
    }
    if (!setup.qualityMode &&
        !writer.checkOggFormat(setup.frequency, setup.channels, setup.checkBitrate, setup.minimum,
                               setup.maximum))
        return false;
    // The writer reads a quality of 0 or less as bitrate mode; a stored quality
    // of 0 in quality mode stays in quality mode at the lowest step.
    const int quality = setup.qualityMode ? std::clamp(setup.quality, 1, 1000) : setup.quality;
    writer.setOggParams(setup.frequency, setup.channels, setup.bitrate, setup.minimum,
                        setup.maximum, quality);
    return true;
}

} // namespace varnelo
