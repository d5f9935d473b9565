// Ten minutes (or the minutes given as the first argument) of recording on
// the real sound server with a new file every minute: a counting signal
// played into a private daemon's null sink is recorded from its monitor as
// RAW, so every frame tells where it came from. Reports, per minute, the
// program's resident memory, and at the end every break inside a part and at
// each cut (a gap or a repeat) and whether every part was there.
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
#include <fstream>
#include <malloc.h>
#include <unistd.h>

using namespace varnelo;
using namespace varnelo::testing;

namespace {

void pass(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int64_t residentKb() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

QString partName(int part) {
    return part == 1 ? QStringLiteral("ZEV.raw") : QStringLiteral("ZEV-%1.raw").arg(part);
}

// Follows the parts in order; each is checked and removed once complete.
struct PartChecker {
    QString outDir;
    int checked = 0;
    int64_t last = -1; // the count of the last frame checked
    int breaksInside = 0;
    int breaksAtCuts = 0;
    int emptyParts = 0;

    void check(int upTo, QTextStream& out) {
        for (; checked < upTo; ++checked) {
            const QString path = outDir + "/" + partName(checked + 1);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                out << "  part " << checked + 1 << " is missing\n";
                ++emptyParts;
                continue;
            }
            const std::vector<int64_t> counts = decodeCounts(file.readAll());
            file.remove();
            if (counts.empty()) {
                ++emptyParts;
                continue;
            }
            if (last >= 0 && counts.front() != (last + 1) % kCountingPeriod) {
                ++breaksAtCuts;
                out << "  cut before part " << checked + 1 << ": " << (counts.front() - last - 1)
                    << " frames\n";
            }
            for (int64_t at = firstBreak(counts); at >= 0;) {
                ++breaksInside;
                out << "  part " << checked + 1 << " breaks at frame " << at << "\n";
                const std::vector<int64_t> rest(counts.begin() + at, counts.end());
                const int64_t next = firstBreak(rest);
                at = next < 0 ? -1 : at + next;
            }
            last = counts.back();
        }
        // The check's own buffers (a part is 10 MB) must not count as the
        // recording's memory.
        malloc_trim(0);
    }
};

} // namespace

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrivateSoundServer soundServer;
    if (!soundServer.started())
        return 1;
    int status = 0;
    {
        QApplication app(argc, argv);
        QTextStream out(stdout);
        QTemporaryDir dir;
        const QString outDir = dir.filePath("out");
        SettingsFile settings(dir.filePath("Varn.ini"));
        writeRawRollOverSettings(settings, outDir, 60);
        RecordingRig rig(settings);
        rig.selectMonitor();
        AudioEngine& engine = rig.engine;

        SignalPlayer signal(SignalPlayer::Signal::Counting, QStringLiteral("varnelo_null"),
                            SignalPlayer::Buffer::Large);
        pass(1000);
        PartChecker parts{outDir};
        engine.startRecording();
        out << "minute  resident KB\n";
        for (int minute = 1; minute <= minutes; ++minute) {
            pass(60000);
            out << QStringLiteral("%1  %2\n").arg(minute, 6).arg(residentKb(), 11);
            out.flush();
            // The part begun last is still being written.
            parts.check(minute - 1, out);
        }
        pass(500);
        engine.stopRecording();
        parts.check(minutes + 1, out);
        out << "parts " << parts.checked << ", empty or missing " << parts.emptyParts
            << ", breaks inside parts " << parts.breaksInside << ", breaks at cuts "
            << parts.breaksAtCuts << "\n";
        if (parts.breaksInside + parts.breaksAtCuts + parts.emptyParts > 0)
            status = 2;
    }
    return status;
}
