// The stop of a long take: the real program (its windows on the offscreen
// platform) records ten hours from the simulated sound server on a manual
// clock, its stored tags set, and is stopped. Timed: from the stop to the
// file finished and listed in the join list; watched: the disk space the
// files in the output folder take beyond the finished take, at its peak
// during the stop. For comparison, the same file then tagged as the stop used
// to tag it: copied whole beside itself and renamed over itself.
//   bench_record_stop [hours]     (default 10)
#include "MessageBoxCapture.h"
#include "app/CommandRouter.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "audio/AudioEngine.h"
#include "joiner/JoinListWindow.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/audio/sim/SimulatedLineMixer.h"
#include "platform/audio/sim/SimulatedPlayer.h"
#include "platform/audio/sim/SimulatedRecorder.h"
#include "platform/audio/sim/SimulatedSoundServer.h"
#include "platform/audio/tags/AudioInfo.h"
#include "platform/core/ErrorReport.h"
#include "schedule/ScheduleDialog.h"
#include "schedule/ScheduleTrigger.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace varnelo;

namespace {

// Bytes of disk the files of a folder take, hidden ones included.
int64_t folderBytes(const QString& folder) {
    int64_t bytes = 0;
    for (const QString& name :
         QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat info {};
        if (::stat(QFile::encodeName(folder + u'/' + name).constData(), &info) == 0)
            bytes += int64_t(info.st_blocks) * 512;
    }
    return bytes;
}

// The largest disk use of a folder while it lives, looked at every 200 µs on
// a thread of its own.
class PeakDiskUse {
public:
    explicit PeakDiskUse(QString folder) : folder_(std::move(folder)) {
        peak_ = folderBytes(folder_);
        watcher_ = std::thread([this] {
            while (!stop_) {
                peak_ = std::max<int64_t>(peak_, folderBytes(folder_));
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    int64_t stop() {
        stop_ = true;
        watcher_.join();
        return std::max<int64_t>(peak_, folderBytes(folder_));
    }

private:
    QString folder_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> peak_{0};
    std::thread watcher_;
};

int64_t fileBytes(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int64_t(info.st_blocks) * 512
                                                                   : 0;
}

double loadAverage() {
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').value(0).toDouble() : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const double hours = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 10.0;
    if (hours <= 0) {
        out << "usage: bench_record_stop [hours]\n";
        return 2;
    }
    testing::MessageBoxCapture boxes;
    QTemporaryDir dir;
    const QString outDir = dir.filePath(QStringLiteral("out"));
    SettingsFile settings(dir.filePath(QStringLiteral("Varn.ini")));
    settings.writeString(QStringLiteral("output"), QStringLiteral("dir"), outDir);
    settings.writeString(QStringLiteral("info"), QStringLiteral("title"),
                         QStringLiteral("The night's broadcast"));
    settings.writeString(QStringLiteral("info"), QStringLiteral("arist"),
                         QStringLiteral("Radio Varnelo"));
    settings.writeString(QStringLiteral("info"), QStringLiteral("year"), QStringLiteral("2025"));

    auto server = std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    AudioComponentSet components;
    components.lineMixer = std::make_unique<SimulatedLineMixer>(server);
    components.recorder = std::make_unique<SimulatedRecorder>(server);
    components.player = std::make_unique<SimulatedPlayer>(server);
    components.writer = createAudioWriter();
    components.reader = createAudioReader();
    components.audioInfo = createAudioInformation();
    Program program(settings, std::move(components), Program::defaultSkinPath());
    MainWindow& main = *program.mainWindow;
    {
        QEventLoop shown;
        QObject::connect(&main, &MainWindow::showSequenceEnded, &shown, &QEventLoop::quit);
        main.show();
        shown.exec();
    }

    program.commands->startRecording();
    if (!program.engine->takeRuns()) {
        out << "the recording did not start: " << boxes.texts.join(u'\n') << "\n";
        return 1;
    }
    const QString path = program.engine->takeFileName();
    const int64_t step = 100000; // µs
    const auto total = int64_t(hours * 3600 * 1e6);
    QElapsedTimer recording;
    recording.start();
    for (int64_t t = 0; t < total; t += step) {
        server->advance(step);
        if (t % 60000000 == 0)
            QCoreApplication::processEvents();
        if (t % (3600LL * 1000000) == 0 && t > 0)
            out << QStringLiteral("%1 h recorded (%2 s)\n")
                       .arg(t / 3600000000.0, 0, 'f', 1)
                       .arg(double(recording.elapsed()) / 1000, 0, 'f', 0)
                << Qt::flush;
    }

    // The stop.
    const int64_t before = fileBytes(path);
    PeakDiskUse stopDisk(outDir);
    QElapsedTimer stopping;
    stopping.start();
    program.commands->stopRecording();
    const double stopMs = double(stopping.nsecsElapsed()) / 1e6;
    const int64_t stopPeak = stopDisk.stop();
    const int64_t finished = fileBytes(path);
    const bool listed = program.listWindow->count() == 1 &&
                        program.listWindow->itemPath(0) == path && !program.engine->takeRuns();
    AudioInfo check;
    check.readFromFile(path);
    const bool tagged = check.infoTitle() == QStringLiteral("The night's broadcast");
    const double stopLoad = loadAverage();

    // The stop as it was: the stored tags written into a copy of the whole
    // file, renamed over it.
    AudioInfo oldWay;
    oldWay.setInfoTitle(QStringLiteral("The night's broadcast"));
    PeakDiskUse copyDisk(outDir);
    QElapsedTimer copying;
    copying.start();
    oldWay.writeToFile(path);
    const double copyMs = double(copying.nsecsElapsed()) / 1e6;
    const int64_t copyPeak = copyDisk.stop();

    const int64_t extra = stopPeak - finished;
    out << QStringLiteral("take: %1 h, %2 MB (%3 bytes before the stop)\n")
               .arg(hours)
               .arg(double(finished) / 1e6, 0, 'f', 1)
               .arg(before);
    out << QStringLiteral("stop: %1 ms to the file finished and listed (listed: %2, tagged: %3), "
                          "peak extra disk %4 bytes; load %5\n")
               .arg(stopMs, 0, 'f', 1)
               .arg(listed ? "yes" : "no")
               .arg(tagged ? "yes" : "no")
               .arg(extra)
               .arg(stopLoad, 0, 'f', 1);
    out << QStringLiteral("the stop's tagging as it was (copy and rename): %1 ms, peak extra disk "
                          "%2 MB\n")
               .arg(copyMs, 0, 'f', 1)
               .arg(double(copyPeak - fileBytes(path)) / 1e6, 0, 'f', 1);
    if (!boxes.texts.isEmpty())
        out << "messages: " << boxes.texts.join(QStringLiteral(" | ")) << "\n";
    const bool met = stopMs < 100 && extra <= 0 && listed && tagged && boxes.texts.isEmpty();
    out << QStringLiteral("goal: under 100 ms and 0 bytes beyond the file: %1\n")
               .arg(met ? "met" : "NOT met");
    return met ? 0 : 1;
}
