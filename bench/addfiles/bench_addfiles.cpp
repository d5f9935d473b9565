// How fast the join list takes in files, and whether its window stays live
// while thousands come in.
//
// 1. 100 files of mixed formats (MP3, WAV, WMA, OGG; a few seconds to a few
//    minutes each, made with ffmpeg) are added through the list's own path
//    (addFiles: measured on worker threads with the real file component,
//    listed in order), the list window shown on the offscreen platform; the
//    add is repeated and judged by its median.
// 2. 10,000 files, hard links to the same 100 (so making them is quick), are
//    added in one choice: the time per file, the longest stall of the GUI
//    thread while the list fills (a 5 ms timer keeps events coming, as a
//    user's mouse would) and the resident memory at each quarter of the list.
// 3. With --ffprobe, the 100 durations are also read with ffprobe, one
//    process after another, for comparison.
//
// Goals: 100 files in at most 100 ms (median); the cost per file of the
// 10,000 no higher than that of the 100; the longest stall while the 10,000
// fill under 100 ms; memory linear in the entries (the last quarter of the
// list costs no more than 1.5 times what the first did). Exits 0 when all
// are met, 1 when not, 2 when ffmpeg or ffprobe fail.
//
// usage: bench_addfiles [--files N] [--many N] [--repeat N] [--keep DIR] [--ffprobe]
// Needs ffmpeg (and ffprobe for --ffprobe) on PATH.

#include "../support/BenchTools.h"
#include "joiner/JoinListWindow.h"
#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"
#include "platform/shell/InfoBox.h"
#include "platform/skin/Skin.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace varnelo;
using namespace varnelo::bench;

namespace {

struct Format {
    const char* extension;
    QStringList codecArgs;
};

const Format kFormats[] = {
    {"mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
    {"wav", {"-c:a", "pcm_s16le"}},
    {"wma", {"-c:a", "wmav2", "-b:a", "128k"}},
    {"ogg", {"-c:a", "libvorbis", "-q:a", "3"}},
};

constexpr double kGoal100Ms = 100;
constexpr double kGoalStallMs = 100;
constexpr double kGoalQuarterRatio = 1.5;

// 3 s to 4 min, spread over the files so every format gets short and long ones.
int secondsFor(int i, int count) {
    const int lo = 3, hi = 240;
    return lo + static_cast<int>(static_cast<long long>(hi - lo) * ((i * 37) % count) / count);
}

bool runTool(const QString& program, const QStringList& args, QByteArray* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct AddRun {
    double ms = 0;
    double stallMs = 0;
    int listed = 0;
    std::vector<long> quarterKb; // resident memory with 0, 1/4 ... 4/4 of the files listed
};

// Adds `paths` in one choice to the emptied list, the window live.
AddRun addThroughTheList(JoinListWindow& list, const QStringList& paths) {
    list.fileList->selectAll();
    list.removeSelected();
    list.setFileChooser([&] { return std::optional<QStringList>(paths); });
    AddRun run;
    run.quarterKb.push_back(statusKb("VmRSS:"));
    const int count = int(paths.size());
    const QMetaObject::Connection sampler =
        QObject::connect(list.fileList->model(), &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex&, int, int last) {
                             const int next =
                                 int(run.quarterKb.size()); // the quarter to reach next
                             if (next <= 4 && (last + 1) * 4 >= count * next)
                                 run.quarterKb.push_back(statusKb("VmRSS:"));
                         });
    QTimer heartbeat;
    heartbeat.setInterval(5);
    heartbeat.start();
    StallWatch watch;
    watch.begin();
    QElapsedTimer timer;
    timer.start();
    {
        QEventLoop listed;
        QObject::connect(&list, &JoinListWindow::addingEnded, &listed, &QEventLoop::quit);
        list.addFiles();
        if (list.isAdding())
            listed.exec();
    }
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.stallMs = watch.end();
    QObject::disconnect(sampler);
    run.listed = list.count();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int count = 100, many = 10000, repeat = 5;
    bool ffprobe = false;
    QString keep;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--files" && i + 1 < args.size())
            count = std::max(1, args[++i].toInt());
        else if (args[i] == "--many" && i + 1 < args.size())
            many = std::max(count, args[++i].toInt());
        else if (args[i] == "--repeat" && i + 1 < args.size())
            repeat = std::max(1, args[++i].toInt());
        else if (args[i] == "--keep" && i + 1 < args.size())
            keep = args[++i];
        else if (args[i] == "--ffprobe")
            ffprobe = true;
    }

    QTemporaryDir temp;
    const QString dir = keep.isEmpty() ? temp.path() : keep;
    QDir().mkpath(dir);

    // --- the files ---
    QStringList paths;
    long long totalSeconds = 0;
    QElapsedTimer makeTimer;
    makeTimer.start();
    for (int i = 0; i < count; ++i) {
        const Format& format = kFormats[i % 4];
        const int seconds = secondsFor(i, count);
        const QString path = QDir(dir).filePath(
            QStringLiteral("f%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(format.extension));
        if (!QFile::exists(path)) {
            QStringList ff{"-v",
                           "error",
                           "-y",
                           "-f",
                           "lavfi",
                           "-i",
                           QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2")
                               .arg(220 + 10 * i)
                               .arg(seconds),
                           "-ac",
                           "2"};
            ff << format.codecArgs << path;
            if (!runTool("ffmpeg", ff))
                return 2;
        }
        paths << path;
        totalSeconds += seconds;
    }
    // The many: hard links to the same files, in turn.
    const QString manyDir = QDir(dir).filePath(QStringLiteral("many-%1").arg(count));
    QDir().mkpath(manyDir);
    QStringList manyPaths;
    for (int i = 0; i < many; ++i) {
        const QString& source = paths[i % count];
        const QString link = QDir(manyDir).filePath(QStringLiteral("m%1.%2")
                                                        .arg(i, 5, 10, QLatin1Char('0'))
                                                        .arg(QFileInfo(source).suffix()));
        if (!QFile::exists(link) && ::link(QFile::encodeName(source).constData(),
                                           QFile::encodeName(link).constData()) != 0) {
            std::perror("link");
            return 2;
        }
        manyPaths << link;
    }
    std::printf("files: %d (mp3, wav, wma, ogg), %lld s of audio, and %d links to them; made in "
                "%.1f s\n",
                count, totalSeconds, many, makeTimer.elapsed() / 1000.0);

    // --- the join list, shown ---
    AudioReader reader;
    Skin skin;
    skin.loadSkin(QDir(QCoreApplication::applicationDirPath()).filePath("du3vor.dll"));
    QWidget main;
    main.setGeometry(100, 80, 383, 207);
    JoinListWindow list(
        reader, [] { return std::make_unique<AudioReader>(); }, skin, &main);
    main.show();
    list.show();
    int errors = 0;
    setInfoBoxHandler([&](QWidget*, const QString& text) {
        ++errors;
        std::fprintf(stderr, "%s\n", qPrintable(text));
    });

    // Once before measuring: FFmpeg's libraries are loaded at the first file.
    addThroughTheList(list, paths.mid(0, 4));
    std::vector<double> times, stalls;
    for (int r = 0; r < repeat; ++r) {
        const AddRun run = addThroughTheList(list, paths);
        if (errors || run.listed != count) {
            std::fprintf(stderr, "the join list took %d of %d files\n", run.listed, count);
            return 1;
        }
        times.push_back(run.ms);
        stalls.push_back(run.stallMs);
        std::printf("%d files: %7.1f ms (%.2f ms per file), longest stall %.1f ms\n", count, run.ms,
                    run.ms / count, run.stallMs);
        std::fflush(stdout);
    }
    const double median100 = median(times);

    const AddRun big = addThroughTheList(list, manyPaths);
    if (errors || big.listed != many) {
        std::fprintf(stderr, "the join list took %d of %d files\n", big.listed, many);
        return 1;
    }
    const double perFile100 = median100 / count;
    const double perFileMany = big.ms / many;
    std::printf("%d files: %7.1f ms (%.3f ms per file), longest stall %.1f ms\n", many, big.ms,
                perFileMany, big.stallMs);
    std::printf("resident memory with 0, 1/4, 2/4, 3/4, 4/4 of them listed:");
    for (long kb : big.quarterKb)
        std::printf(" %ld", kb);
    std::printf(" KB\n");
    double firstQuarter = 0, lastQuarter = 0;
    if (big.quarterKb.size() == 5) {
        const double entries = many / 4.0;
        firstQuarter = double(big.quarterKb[1] - big.quarterKb[0]) * 1024 / entries;
        lastQuarter = double(big.quarterKb[4] - big.quarterKb[3]) * 1024 / entries;
        std::printf("bytes per entry: first quarter %.0f, last quarter %.0f\n", firstQuarter,
                    lastQuarter);
    }

    if (ffprobe) {
        QElapsedTimer probeTimer;
        probeTimer.start();
        for (const QString& path : paths) {
            QByteArray out;
            if (!runTool("ffprobe",
                         {"-v", "error", "-show_entries", "format=duration", "-of",
                          "default=noprint_wrappers=1:nokey=1", path},
                         &out))
                return 2;
        }
        const double probeMs = double(probeTimer.nsecsElapsed()) / 1e6;
        std::printf("ffprobe x %d: %.1f ms (%.2f ms per file), %.1fx the list's median\n", count,
                    probeMs, probeMs / count, probeMs / median100);
    }

    const bool fastMet = median100 <= kGoal100Ms;
    const bool scaleMet = perFileMany <= perFile100;
    const bool stallMet = big.stallMs < kGoalStallMs;
    // The first quarter's growth is at least 1 KB an entry: allocator noise
    // below that says nothing.
    const bool memoryMet = big.quarterKb.size() == 5 &&
                           lastQuarter <= kGoalQuarterRatio * std::max(firstQuarter, 1024.0);
    std::printf("goals: %d files median %.1f ms <= %.0f ms %s; per file with %d <= with %d "
                "(%.3f vs %.3f ms) %s; stall while %d fill %.1f < %.0f ms %s; memory linear "
                "(last quarter <= %.1f x the first) %s\n",
                count, median100, kGoal100Ms, fastMet ? "met" : "NOT met", many, count, perFileMany,
                perFile100, scaleMet ? "met" : "NOT met", many, big.stallMs, kGoalStallMs,
                stallMet ? "met" : "NOT met", kGoalQuarterRatio, memoryMet ? "met" : "NOT met");
    return fastMet && scaleMet && stallMet && memoryMet ? 0 : 1;
}
