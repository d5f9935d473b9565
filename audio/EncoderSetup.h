#pragma once

#include <QString>

namespace varnelo {

class SettingsFile;
class IAudioReader;
class IAudioWriter;

// How the writer is set up for a recording, read from [ogg] or [raw].
struct EncoderSetup {
    int format = 0; // kOutputFormatOgg or kOutputFormatRaw
    int frequency = 0;
    int channels = 0;
    // OGG
    bool qualityMode = true;
    int bitrate = 0;      // nominal, kbps
    int minimum = 0;      // kbps
    int maximum = 0;      // kbps
    int quality = 0;      // 0..1000 in quality mode; what bitrate modes pass (0 or -1)
    int checkBitrate = 0; // the bitrate checkOggFormat is asked about
    // Shown when the encoder refuses the bitrate combination.
    QString refusal = QStringLiteral("This OGG format is not supported.");
    // RAW
    int formatCode = 0;
    int bits = 0;

    QString infoText; // "File Info: ..."
};

// Reads the encoder values for a recording in the given naming mode.
// `format` is the effective output format (effectiveOutputFormat).
EncoderSetup readEncoderSetup(const SettingsFile& settings, int format, bool customNaming);

// Reads the encoder values for a join: the [ogg] keys with the join's own
// defaults and its reading of "bitrate" through the 17-entry table. Quality
// mode when "enable quality" is set; otherwise the bounds "max bitrate" and
// "min bitrate" when "enable vbr" is set, or 128/128 kbps (each mode with its
// own refusal text).
EncoderSetup readJoinEncoderSetup(const SettingsFile& settings);

// Hands the set-up to the writer. Returns false, having changed nothing,
// when the encoder rejects the OGG bitrate combination (quality mode is never
// checked).
bool applyEncoderSetup(const EncoderSetup& setup, IAudioWriter& writer);

} // namespace varnelo
