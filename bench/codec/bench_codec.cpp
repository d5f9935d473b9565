// Decode + encode throughput of the file component against ffmpeg and oggenc.
#include "../support/BenchTools.h"
#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

using namespace varnelo;
using namespace varnelo::bench;

// Makes the inputs with ffmpeg, then times decoding them into one OGG against ffmpeg and oggenc;
// returns 1 when an input cannot be made or a goal is missed.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Every file made here lives in this temporary directory, removed when main returns.
    QTemporaryDir dir;
    const auto& inputs = kMixedInputs;
    QStringList paths;
    out << "generating " << std::size(inputs) << " inputs (6 minutes)...\n";
    out.flush();
    for (const MixedInput& in : inputs) {
        const QString path = dir.filePath(in.name);
        // A beeping 440 Hz sine at the input's own rate and channel count; the input's codec
        // arguments, added below, choose its format.
        QStringList args{
            "-v",
            "error",
            "-y",
            "-f",
            "lavfi",
            "-i",
            QStringLiteral("sine=frequency=440:beep_factor=3:sample_rate=%1:duration=%2")
                .arg(in.rate)
                .arg(kMixedInputSeconds),
            "-ac",
            QString::number(in.channels)};
        if (!run("ffmpeg", args + in.codec + QStringList{path})) {
            out << "ffmpeg could not make " << path << "\n";
            return 1;
        }
        paths << path;
    }

    // Ours: decode each input and encode it into one OGG.
    const QString ours = dir.filePath("ours.ogg");
    // RUSAGE_SELF counts only this process, so the ffmpeg children that made the inputs add
    // nothing to our CPU time.
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer t;
    t.start();
    {
        AudioReader reader;
        AudioWriter writer;
        writer.setOggParams(44100, 2, 128, 128, 128, 300);
        writer.createNewFile(ours);
        for (const QString& path : paths) {
            reader.openFile(path);
            // Given again for each input, because the inputs differ in rate and channels while the
            // output stays 44100 Hz stereo.
            writer.setInputFormat(reader.sampleRate(), reader.channels());
            while (true) {
                // Blocks of 4100 sample positions; an array whose upper bound is below 0 is empty,
                // which ends the input.
                const SampleArray block = reader.readArray(4100);
                if (block.upperBound() < 0)
                    break;
                writer.writeArray(block);
            }
            reader.closeFile();
        }
        writer.closeFile();
    }
    const Timing mine{double(t.nsecsElapsed()) / 1e9, cpuSeconds(RUSAGE_SELF) - cpu0};

    // ffmpeg concatenating the same inputs into one OGG.
    const Timing ffmpeg = timeChildren([&] {
        // timeChildren measures the child process, so ffmpeg's CPU is set beside ours on equal
        // terms.
        run("ffmpeg", ffmpegConcat(paths) << "-c:a"
                                          << "libvorbis"
                                          << "-q:a"
                                          << "3" << dir.filePath("ffmpeg.ogg"));
    });

    // oggenc on one WAV holding the same audio.
    const QString wav = dir.filePath("all.wav");
    // Made outside any timing, so oggenc is measured on encoding the WAV alone.
    run("ffmpeg", ffmpegConcat(paths) << "-c:a"
                                      << "pcm_s16le" << wav);
    const Timing oggenc = timeChildren([&] {
        run("oggenc", {"-Q", "-q", "3", "-o", dir.filePath("oggenc.ogg"), wav});
    });

    out << QStringLiteral("varnelo  wall %1 s  cpu %2 s\n")
               .arg(mine.wall, 0, 'f', 2)
               .arg(mine.cpu, 0, 'f', 2);
    // A ratio below 1 means varnelo took less: our 3.0 s CPU against 4.0 s prints 0.75.
    const auto line = [&](const char* name, const Timing& other) {
        out << QStringLiteral("%1 wall %2 s  cpu %3 s  varnelo/%4: wall %5  cpu %6\n")
                   .arg(QString(name).leftJustified(8))
                   .arg(other.wall, 0, 'f', 2)
                   .arg(other.cpu, 0, 'f', 2)
                   .arg(name)
                   .arg(mine.wall / other.wall, 0, 'f', 2)
                   .arg(mine.cpu / other.cpu, 0, 'f', 2);
    };
    line("ffmpeg", ffmpeg);
    line("oggenc", oggenc);
    // Goals: faster than ffmpeg, within 10 % of oggenc (CPU time).
    const bool met = mine.cpu < ffmpeg.cpu && mine.cpu <= oggenc.cpu * 1.10;
    out << (met ? "goals met\n" : "goals NOT met\n");
    out.flush();
    return met ? 0 : 1;
}
