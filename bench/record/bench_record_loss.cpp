// What a recording loses on the real sound server: at the start of the first
// recording after the program's start, at each roll-over at the length limit
// and at the stop, in milliseconds, over ten runs. A counting signal played
// with a media player's large buffer into a null sink is recorded from its
// monitor as RAW, so every frame of the files tells where it came from.
//
// Runs its own private PulseAudio daemon (tests/support/pulse-daemon.sh).
#include "RecordingRig.h"
#include "SignalPlayer.h"
#include "TestSignals.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>

using namespace varnelo;
using namespace varnelo::testing;

namespace {

constexpr int kRate = 44100;

// The user's pause between actions.
void pass(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double ms(int64_t frames) {
    return double(frames) * 1000 / kRate;
}

struct RunLoss {
    double start = 0;              // ms of sound after the click missing at the start
    std::vector<double> rollOvers; // ms missing (negative: repeated) at each cut
    double stop = 0;               // ms before the stop missing at the end
};

// One program start: the recorder picks the monitor, the user plays the
// signal, clicks record 3 s later, lets three 1 s parts roll over and stops
// 3.5 s after the click.
RunLoss runOnce(const QString& outDir) {
    QDir(outDir).removeRecursively();
    QTemporaryDir dir;
    SettingsFile settings(dir.filePath("Varn.ini"));
    writeRawRollOverSettings(settings, outDir, 1);
    RecordingRig rig(settings);
    rig.selectMonitor();
    AudioEngine& engine = rig.engine;

    SignalPlayer signal(SignalPlayer::Signal::Counting, QStringLiteral("varnelo_null"),
                        SignalPlayer::Buffer::Large);
    pass(3000);
    const int64_t clicked = signal.playedFrame();
    engine.startRecording();
    pass(3500);
    const int64_t stopped = signal.playedFrame();
    engine.stopRecording();

    RunLoss loss;
    int64_t previous = -1;
    for (const char* name : {"ZEV.raw", "ZEV-2.raw", "ZEV-3.raw", "ZEV-4.raw"}) {
        QFile file(outDir + "/" + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            break;
        const std::vector<int64_t> counts = decodeCounts(file.readAll());
        if (counts.empty())
            continue;
        if (previous < 0)
            loss.start = ms(counts.front() - clicked);
        else
            loss.rollOvers.push_back(ms(counts.front() - previous - 1));
        previous = counts.back();
    }
    loss.stop = ms(stopped - previous);
    return loss;
}

QString figures(std::vector<double> values) {
    if (values.empty())
        return QStringLiteral("-");
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 / %2 / %3")
        .arg(values.front(), 0, 'f', 1)
        .arg(values[values.size() / 2], 0, 'f', 1)
        .arg(values.back(), 0, 'f', 1);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrivateSoundServer soundServer;
    if (!soundServer.started())
        return 1;
    int status = 0;
    {
        QApplication app(argc, argv);
        QTextStream out(stdout);
        QTemporaryDir outDir;
        std::vector<double> starts, rollOvers, stops;
        out << "run  start ms  roll-overs ms     stop ms\n";
        for (int run = 1; run <= 10; ++run) {
            const RunLoss loss = runOnce(outDir.filePath("out"));
            starts.push_back(loss.start);
            stops.push_back(loss.stop);
            QStringList cuts;
            for (double cut : loss.rollOvers) {
                rollOvers.push_back(cut);
                cuts << QString::number(cut, 'f', 1);
            }
            out << QStringLiteral("%1  %2  %3  %4\n")
                       .arg(run, 3)
                       .arg(loss.start, 8, 'f', 1)
                       .arg(cuts.join(' '), -16)
                       .arg(loss.stop, 8, 'f', 1);
            out.flush();
            if (loss.rollOvers.size() != 3)
                status = 2; // a part is missing
        }
        out << "min / median / max (negative: more than asked for, never a repeat)\n";
        out << "  start:      " << figures(starts) << " ms (goal under 100)\n";
        out << "  roll-over:  " << figures(rollOvers) << " ms (goal 0)\n";
        out << "  stop:       " << figures(stops) << " ms (goal 0)\n";
    }
    return status;
}
