#pragma once

#include "Tones.h"
#include "platform/audio/api/SampleArray.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace varnelo::test {

using testing::sineWave;
using testing::zeroCrossingFrequency;

// Makes a file with the ffmpeg command-line tool from one of its generated
// sources (lavfi), with `extraArgs` (filters, codec) before the output; true
// on success.
bool ffmpegGenerate(const QString& out, const QString& source, int channels,
                    const QStringList& extraArgs);

// A sine file made with the ffmpeg command-line tool; true on success.
bool ffmpegSine(const QString& out, double hz, int rate, int channels, double seconds,
                const QStringList& codecArgs);

// How many frames the ffmpeg command-line tool decodes from the file.
int64_t ffmpegDecodedFrames(const QString& path, int channels);

} // namespace varnelo::test
