// The recording path's cost for one hour of audio, against the encoder alone.
//
// usage: bench_record [--minutes N (60)] [--pieces N (10)] [--paint-every-frame]
// The hour is recorded in N pieces; after each piece oggenc encodes the same
// piece of audio, so that each pair meets the same load. Exit status 0 when
// the goal holds. The simulated line is a steady sine, so the level display's
// picture rarely changes; --paint-every-frame repaints it whole in every
// frame, as music would.
#include "../support/BenchTools.h"
#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"
#include "platform/audio/sim/SimulatedRecorder.h"
#include "platform/audio/sim/SimulatedSoundServer.h"
#include "platform/audio/visual/SpectrumDisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <sys/resource.h>

using namespace varnelo;
using namespace varnelo::bench;

namespace {

constexpr double kGoal = 1.03; // the path's CPU at most this times oggenc's

double processCpu() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

long residentKb() {
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

// A WAV of the simulated line's signal at positions [first, first + frames),
// for oggenc: 32-bit float, the very samples the recording path encodes (a
// pure sine rounded to 16 bits costs libvorbis about 3 % less than the same
// sine unrounded).
void writeWav(const QString& path, const SimulatedSoundServer& server, int64_t first,
              int64_t frames) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    auto u32 = [&](quint32 v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const quint32 bytes = quint32(frames * 8);
    f.write("RIFF");
    u32(36 + bytes);
    f.write("WAVEfmt ");
    u32(16);
    u16(3); // IEEE float
    u16(2);
    u32(44100);
    u32(44100 * 8);
    u16(8);
    u16(32);
    f.write("data");
    u32(bytes);
    std::vector<float> block(size_t(44100) * 2);
    for (int64_t at = 0; at < frames; at += 44100) {
        const int64_t n = std::min<int64_t>(44100, frames - at);
        server.render(first + at, n, 44100, 2, block.data());
        f.write(reinterpret_cast<const char*>(block.data()), qint64(n) * 8);
    }
}

int argument(const QStringList& args, const QString& name, int fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? std::max(args[at + 1].toInt(), 1) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int minutes = argument(args, QStringLiteral("--minutes"), 60);
    const int pieces = std::min(argument(args, QStringLiteral("--pieces"), 10), minutes);
    const bool paintEveryFrame = args.contains(QStringLiteral("--paint-every-frame"));
    QTextStream out(stdout);
    QTemporaryDir dir;
    const int64_t length = minutes * 60LL * 1000000;
    const int64_t frameUs = SpectrumDisplay::kFrameMs * 1000LL;

    auto server = std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    SimulatedRecorder recorder(server);
    AudioWriter writer;
    SpectrumDisplay display;
    display.resize(115, 81);
    display.show();
    QCoreApplication::processEvents(); // the window is exposed and can paint

    const double setup0 = processCpu();
    writer.setOggParams(44100, 2, 256, 128, 128, 300);
    writer.createNewFile(dir.filePath("hour.ogg"));
    recorder.setRecordFormat(writer.sampleRate(), writer.channels());
    recorder.setBlockSize(int(recorder.msToSamples(200)));
    // Where the time goes: encoder, level display, and the rest (the simulated
    // source and the recorder's block queue). Reading the CPU clock is a
    // system call of about a microsecond, as much as a frame of the display
    // costs: the frames are timed one in kFrameSample and counted that many
    // times, so that the clock does not weigh on the path it measures.
    constexpr int kFrameSample = 16;
    double encodeCpu = 0, displayCpu = 0;
    QObject::connect(&recorder, &IRecorder::blockRecorded, [&] {
        const SampleArray block = recorder.getRecordArray();
        const double t0 = processCpu();
        writer.writeArray(block);
        const double t1 = processCpu();
        display.showArray(block);
        encodeCpu += t1 - t0;
        displayCpu += processCpu() - t1;
    });
    recorder.startRecord();
    double mine = processCpu() - setup0;
    double theirs = 0, mineWall = 0;

    out << QStringLiteral("goal: the recording path's CPU at most %1 x that of oggenc -q 3 on "
                          "the same audio, over %2 simulated minutes in %3 pieces%4\n")
               .arg(kGoal, 0, 'f', 2)
               .arg(minutes)
               .arg(pieces)
               .arg(paintEveryFrame ? QStringLiteral(", the level display painted whole in "
                                                     "every frame")
                                    : QString());
    out << "piece  simulated minutes  path cpu s  oggenc cpu s  ratio  resident KB\n";
    int64_t t = 0;
    int64_t frame = 0;
    for (int piece = 0; piece < pieces; ++piece) {
        const int64_t begin = t;
        const int64_t end = length * (piece + 1) / pieces;
        const double cpu0 = processCpu();
        QElapsedTimer wall;
        wall.start();
        // The display's frames, as its timer runs them during a recording:
        // the sound server delivers, the display moves on a frame and paints
        // what it asked to repaint.
        while (t < end) {
            const int64_t step = std::min(frameUs, end - t);
            server->advance(step);
            t += step;
            const bool timed = frame++ % kFrameSample == 0;
            const double d0 = timed ? processCpu() : 0;
            display.advanceAnimation(int(step / 1000));
            if (paintEveryFrame)
                display.update();
            // Everything posted, as the event loop delivers it (a repaint posts
            // to the window as well); no timers, the display's own included.
            QCoreApplication::sendPostedEvents();
            if (timed)
                displayCpu += (processCpu() - d0) * kFrameSample;
        }
        if (piece == pieces - 1) {
            recorder.stopRecord();
            writer.closeFile();
        }
        const double pieceMine = processCpu() - cpu0;
        mineWall += double(wall.nsecsElapsed()) / 1e9;
        mine += pieceMine;

        const QString wav = dir.filePath("piece.wav");
        writeWav(wav, *server, begin * 44100 / 1000000, (end - begin) * 44100 / 1000000);
        const Timing oggenc = timeChildren([&] {
            run("oggenc", {"-Q", "-q", "3", "-o", dir.filePath("oggenc.ogg"), wav});
        });
        QFile::remove(wav);
        theirs += oggenc.cpu;
        out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                   .arg(piece + 1, 5)
                   .arg(QStringLiteral("%1-%2").arg(begin / 60000000).arg(end / 60000000), 17)
                   .arg(pieceMine, 10, 'f', 2)
                   .arg(oggenc.cpu, 12, 'f', 2)
                   .arg(pieceMine / oggenc.cpu, 5, 'f', 3)
                   .arg(residentKb(), 11);
        out.flush();
    }
    rusage self{};
    getrusage(RUSAGE_SELF, &self);

    const double ratio = mine / theirs;
    out << QStringLiteral("recording path: cpu %1 s (wall %2 s), peak resident %3 MB\n")
               .arg(mine, 0, 'f', 1)
               .arg(mineWall, 0, 'f', 1)
               .arg(double(self.ru_maxrss) / 1024, 0, 'f', 1);
    out << QStringLiteral("  encoder %1 s, level display %2 s, source and queue %3 s\n")
               .arg(encodeCpu, 0, 'f', 2)
               .arg(displayCpu, 0, 'f', 2)
               .arg(mine - encodeCpu - displayCpu, 0, 'f', 2);
    out << QStringLiteral("oggenc -q 3:    cpu %1 s\n").arg(theirs, 0, 'f', 1);
    out << QStringLiteral("ratio:          %1 (goal at most %2): %3\n")
               .arg(ratio, 0, 'f', 3)
               .arg(kGoal, 0, 'f', 2)
               .arg(ratio <= kGoal ? QStringLiteral("met") : QStringLiteral("not met"));
    return ratio <= kGoal ? 0 : 1;
}
