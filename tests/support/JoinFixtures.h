#pragma once

// Sources for the join tests, each a tone of its own, made by the ffmpeg
// command-line tool, and an independent look at a joined file (ffprobe and
// ffmpeg in other processes, the Vorbis header read from the bytes).

#include "platform/audio/api/SampleArray.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace varnelo::testing {

struct Tone {
    const char* file; // name; its extension chooses the format
    double hz;
    int rate;
    int channels;
    double seconds;
    QStringList codecArgs;
};

// The formats a join list takes; each sets the codec of a Tone.
QStringList wav8();
QStringList wav16();
QStringList wav24();
QStringList wavFloat();
QStringList raw(); // headerless: must be 44100 Hz stereo 16-bit
QStringList mp3();
QStringList wma();
QStringList ogg();

// Makes `tone` in `dir`; returns its path (empty on failure).
QString makeTone(const QString& dir, const Tone& tone);
// The play time of a made tone as an independent decoder (ffmpeg) sees it:
// an encoder may give a file a little more or less than it was asked for.
// A headerless file is measured by its size.
double decodedSeconds(const QString& path, const Tone& tone);

struct ProbedFile {
    QString codec;
    int rate = 0;
    int channels = 0;
    double seconds = 0; // from the decoded samples
    // From the Vorbis identification header, bits per second.
    int maxBitrate = 0, nominalBitrate = 0, minBitrate = 0;
    SampleArray mono; // every sample, channels mixed to one
};
// False when ffprobe or ffmpeg cannot read the file.
bool probe(const QString& path, ProbedFile& out);

// Checks each segment of a joined file in list order: every 50 ms window
// inside it (40 ms kept clear of the joins) holds its tone at full level.
// Returns an empty text when all agree, otherwise what differed.
struct Segment {
    double hz;
    double seconds;
};
QString checkSegments(const ProbedFile& joined, const std::vector<Segment>& segments);

} // namespace varnelo::testing
