// Joins the six minutes of mixed MP3/WAV/WMA/OGG of bench_codec through the
// program's own "join" path (the list window's joinFiles, its save dialog
// answered here, on the offscreen platform), and times it beside `oggenc -q 3`
// on one WAV of the same audio, `ffmpeg` concatenating the inputs and `sox`
// on that WAV. Prints wall and CPU time and the ratios, the longest gap
// between two GUI events the program processed during the join, and the peak
// memory of the join of the 4 files beside a join of the same audio in 48.
// With --many N (1000 unless 0), each run also joins the same audio cut into
// N short files (each input into a quarter of them), whose time and CPU are
// set beside those of the 4 files of the same run, and the longest GUI stall
// while the list takes them.
//
// usage: bench_join [--keep DIR] [--seconds N (of each input, 90)] [--repeat N (1)]
//                   [--many N (1000)]
// With --repeat, the join of the 4 files and oggenc run N times in turn; the
// goals are judged by the median ratio of those pairs (the smallest is shown:
// one lucky pair proves nothing on a machine where oggenc itself varies).
// Needs ffmpeg, oggenc and sox on PATH.

#include "../support/BenchTools.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "joiner/JoinListWindow.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/shell/DesktopShell.h"
#include "platform/shell/InfoBox.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace varnelo;
using namespace varnelo::bench;

namespace {

constexpr int kPieces = 12;             // the 48-files run cuts each input into this many
constexpr double kGoalManyWall = 1.05;  // many files / 4 files, time per second of audio
constexpr double kGoalAddStallMs = 100; // while the list takes the many files

// The goals, judged by the median of the pairs: the join's CPU and wall time
// against oggenc's on one WAV of the same audio. The decoders (and the
// resampling of three of the four inputs) cost what oggenc, reading a
// ready-made WAV, never pays: about 5 % of its time.
constexpr double kCpuGoal = 1.08;
constexpr double kWallGoal = 1.0;
constexpr double kStallGoalMs = 50;

// A beeping sine of the input's format, `seconds` long.
bool makeSine(const QString& path, const MixedInput& in, double seconds) {
    return QFile::exists(path) ||
           run("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                                     QStringLiteral("sine=frequency=440:beep_factor=3:"
                                                    "sample_rate=%1:duration=%2")
                                         .arg(in.rate)
                                         .arg(seconds),
                                     "-ac", QString::number(in.channels)} +
                             in.codec + QStringList{path});
}

struct JoinRun {
    Timing timing;
    double guiCpu = 0; // of that, the GUI thread (encoding, events, painting)
    bool ok = false;
    double stallMs = 0;
    double addStallMs = 0;   // while the list takes the files
    double audioSeconds = 0; // in the joined file
    long baseKb = 0, peakKb = 0;
};

// The user's join: the list holds `paths`, "join" is given, the save dialog
// is answered with `output`.
JoinRun joinThroughTheList(JoinListWindow& list, const QStringList& paths, const QString& output) {
    list.fileList->selectAll();
    list.removeSelected();
    list.setFileChooser([&] { return std::optional<QStringList>(paths); });
    // A steady source of GUI events, as a user's mouse would be.
    QTimer heartbeat;
    heartbeat.setInterval(5);
    heartbeat.start();
    StallWatch addWatch;
    addWatch.begin();
    {
        QEventLoop listed;
        QObject::connect(&list, &JoinListWindow::addingEnded, &listed, &QEventLoop::quit);
        list.addFiles();
        if (list.isAdding())
            listed.exec();
    }
    const double addStallMs = addWatch.end();
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // A question the dialog asks on its own is shown and answered yes.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "save dialog asks: %s\n", qPrintable(box->text()));
            box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
            return;
        }
        // Typed into the name box, as a user does (selectFile leaves a box
        // that has the focus alone).
        auto* name = list.saveDialog()->findChild<QLineEdit*>("fileNameEdit");
        if (!name || QApplication::activeModalWidget() != list.saveDialog())
            return;
        name->setText(output);
        // Queued, so that this timer answers what the dialog may ask next.
        QMetaObject::invokeMethod(
            list.saveDialog(),
            [dialog = list.saveDialog()] {
                if (dialog->isVisible()) // not once it has taken a name
                    static_cast<QDialog*>(dialog)->accept();
            },
            Qt::QueuedConnection);
    });
    answer.start();
    StallWatch watch;
    // The time from the save dialog's answer to the end of the join.
    QElapsedTimer wall;
    double cpu0 = 0, gui0 = 0;
    QObject::connect(list.saveDialog(), &QDialog::accepted, &answer, [&] {
        answer.stop();
        wall.start();
        cpu0 = cpuSeconds(RUSAGE_SELF);
        gui0 = threadCpuSeconds();
        watch.begin();
    });
    JoinRun run;
    run.addStallMs = addStallMs;
    run.baseKb = statusKb("VmRSS:");
    resetPeak();
    {
        QEventLoop ended;
        QObject::connect(list.joinEngine(), &JoinEngine::joinEnded, &ended, &QEventLoop::quit);
        list.joinFiles();
        if (list.joinEngine()->joinRuns())
            ended.exec();
    }
    run.stallMs = watch.end();
    run.timing = {double(wall.nsecsElapsed()) / 1e9, cpuSeconds(RUSAGE_SELF) - cpu0};
    run.guiCpu = threadCpuSeconds() - gui0;
    run.ok = list.count() == paths.size() && QFile::exists(output);
    run.peakKb = statusKb("VmHWM:");
    if (run.ok) {
        const std::unique_ptr<IAudioReader> joined = createAudioReader();
        joined->openFile(output);
        run.audioSeconds = double(joined->duration()) / 1000;
    }
    return run;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARNELO_SOUND_SERVER", "simulated");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir temp;
    QString dir = temp.path();
    int kSeconds = kMixedInputSeconds; // of each input
    int repeat = 1;
    int manyFiles = 1000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--keep")
            dir = args[i + 1];
        else if (args[i] == "--seconds")
            kSeconds = args[i + 1].toInt();
        else if (args[i] == "--repeat")
            repeat = std::max(1, args[i + 1].toInt());
        else if (args[i] == "--many")
            manyFiles = std::max(0, args[i + 1].toInt() / 4 * 4);
    }
    QDir().mkpath(dir + "/pieces");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + "/config"));

    // --- the inputs, and the same audio cut into many files ---
    out << QStringLiteral("goals: join cpu <= %1 x and wall <= %2 x oggenc -q 3 (the median of "
                          "the pairs), GUI stall < %3 ms, the same peak memory for 4 and %4 "
                          "files\n")
               .arg(kCpuGoal, 0, 'f', 2)
               .arg(kWallGoal, 0, 'f', 2)
               .arg(kStallGoalMs, 0, 'f', 0)
               .arg(4 * kPieces);
    out << "generating inputs (6 minutes)...\n";
    out.flush();
    QStringList paths, pieces;
    for (const MixedInput& in : kMixedInputs) {
        const QString path = QDir(dir).filePath(in.name);
        if (!makeSine(path, in, kSeconds)) {
            out << "ffmpeg could not make " << path << "\n";
            return 2;
        }
        paths << path;
        const QString suffix = QFileInfo(path).suffix();
        for (int k = 0; k < kPieces; ++k) {
            const QString piece = QDir(dir).filePath(QStringLiteral("pieces/%1-%2.%3")
                                                         .arg(in.name[0])
                                                         .arg(k, 2, 10, QChar('0'))
                                                         .arg(suffix));
            if (!makeSine(piece, in, double(kSeconds) / kPieces))
                return 2;
            pieces << piece;
        }
    }
    // The many: each input cut into its share of them, one after the other,
    // so that they hold the same audio as the 4 files (one ffmpeg run each).
    const QString manyDir = dir + QStringLiteral("/many-%1-%2").arg(manyFiles).arg(kSeconds);
    QDir().mkpath(manyDir);
    QStringList manyPaths;
    for (int n = 0; n < 4 && manyFiles > 0; ++n) {
        const MixedInput& in = kMixedInputs[n];
        const int share = manyFiles / 4;
        const double seconds = double(kSeconds) / share;
        QStringList cut{"-v", "error", "-y", "-i", paths[n]};
        for (int k = 0; k < share; ++k) {
            manyPaths << QDir(manyDir).filePath(QStringLiteral("%1-%2.%3")
                                                    .arg(in.name[0])
                                                    .arg(k, 4, 10, QChar('0'))
                                                    .arg(QFileInfo(paths[n]).suffix()));
            cut << "-ss" << QString::number(k * seconds, 'f', 6) << "-t"
                << QString::number(seconds, 'f', 6) << in.codec << manyPaths.back();
        }
        if (!QFile::exists(manyPaths.back()) && !run("ffmpeg", cut)) {
            out << "ffmpeg could not cut " << paths[n] << "\n";
            return 2;
        }
    }

    // --- the program, its windows shown on the offscreen platform ---
    SettingsFile settings(SettingsFile::defaultPath());
    // Like oggenc -q 3: quality mode at 300, 44100 Hz stereo.
    settings.writeString("output", "dir", dir + "/out");
    settings.writeBool("ogg", "enable quality", true);
    settings.writeInteger("ogg", "quality", 300);
    settings.writeInteger("ogg", "frequency", 8);
    settings.writeInteger("ogg", "channel", 1);
    setInfoBoxHandler(
        [](QWidget*, const QString& text) { std::fprintf(stderr, "box: %s\n", qPrintable(text)); });
    setDesktopOpener([](const QUrl&) {});
    Program program(settings, AudioComponentSet::createDefault(), Program::defaultSkinPath());
    bool shown = false;
    QObject::connect(program.mainWindow.get(), &MainWindow::showSequenceEnded,
                     [&](bool completed) { shown = completed; });
    program.mainWindow->show();
    QElapsedTimer wait;
    wait.start();
    while (!shown && wait.elapsed() < 10000)
        app.processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (!shown) {
        out << "the program's windows did not come up\n";
        return 2;
    }
    JoinListWindow& list = *program.listWindow;

    // --- the same audio in one WAV, for the others ---
    const QString wav = dir + "/all.wav";
    run("ffmpeg", ffmpegConcat(paths) << "-c:a"
                                      << "pcm_s16le" << wav);
    const auto runOggenc = [&] {
        return timeChildren([&] {
            return run("oggenc", {"-Q", "-q", "3", "-o", dir + "/oggenc.ogg", wav});
        });
    };

    // --- the join and oggenc in turn, so that both meet the same load ---
    out << "joining...\n";
    out.flush();
    std::vector<JoinRun> joins, manyJoins;
    std::vector<Timing> oggencs;
    std::vector<double> wallRatios, cpuRatios, decodingCpu, manyWallRatios, manyCpuRatios;
    for (int r = 0; r < repeat; ++r) {
        QFile::remove(dir + "/out/joined.ogg");
        joins.push_back(joinThroughTheList(list, paths, dir + "/out/joined.ogg"));
        oggencs.push_back(runOggenc());
        if (!joins.back().ok) {
            out << "a join did not finish\n";
            return 2;
        }
        wallRatios.push_back(joins.back().timing.wall / oggencs.back().wall);
        cpuRatios.push_back(joins.back().timing.cpu / oggencs.back().cpu);
        decodingCpu.push_back(joins.back().timing.cpu - joins.back().guiCpu);
        if (repeat > 1)
            out << QStringLiteral("run %1: join wall %2 s cpu %3 s (GUI thread %4 s, decoding "
                                  "thread %9 s); oggenc wall %5 s cpu %6 s; ratios wall %7 cpu %8; "
                                  "longest stall %10 ms\n")
                       .arg(r + 1)
                       .arg(joins.back().timing.wall, 0, 'f', 2)
                       .arg(joins.back().timing.cpu, 0, 'f', 2)
                       .arg(joins.back().guiCpu, 0, 'f', 2)
                       .arg(oggencs.back().wall, 0, 'f', 2)
                       .arg(oggencs.back().cpu, 0, 'f', 2)
                       .arg(wallRatios.back(), 0, 'f', 3)
                       .arg(cpuRatios.back(), 0, 'f', 3)
                       .arg(decodingCpu.back(), 0, 'f', 2)
                       .arg(joins.back().stallMs, 0, 'f', 1);
        if (manyFiles > 0) {
            const QString manyOutput = dir + QStringLiteral("/out/joined-%1.ogg").arg(manyFiles);
            QFile::remove(manyOutput);
            manyJoins.push_back(joinThroughTheList(list, manyPaths, manyOutput));
            if (!manyJoins.back().ok) {
                out << "the join of the many files did not finish\n";
                return 2;
            }
            // Per second of audio joined: the same audio, cut otherwise.
            const JoinRun& four = joins.back();
            const JoinRun& cut = manyJoins.back();
            const auto perSecond = [](double value, const JoinRun& run) {
                return value / std::max(run.audioSeconds, 1.0);
            };
            manyWallRatios.push_back(perSecond(cut.timing.wall, cut) /
                                     perSecond(four.timing.wall, four));
            manyCpuRatios.push_back(perSecond(cut.timing.cpu, cut) /
                                    perSecond(four.timing.cpu, four));
            out << QStringLiteral("run %1: %2 files (%3 s of audio): join wall %4 s cpu %5 s (GUI "
                                  "thread %6 s); per second of audio %7 x the 4 files' wall, %8 "
                                  "x their cpu; longest stall while listed %9 ms, while joined "
                                  "%10 ms\n")
                       .arg(r + 1)
                       .arg(manyFiles)
                       .arg(cut.audioSeconds, 0, 'f', 1)
                       .arg(cut.timing.wall, 0, 'f', 2)
                       .arg(cut.timing.cpu, 0, 'f', 2)
                       .arg(cut.guiCpu, 0, 'f', 2)
                       .arg(manyWallRatios.back(), 0, 'f', 3)
                       .arg(manyCpuRatios.back(), 0, 'f', 3)
                       .arg(cut.addStallMs, 0, 'f', 1)
                       .arg(cut.stallMs, 0, 'f', 1);
            out.flush();
        }
    }
    const JoinRun many = joinThroughTheList(list, pieces, dir + "/out/joined-many.ogg");
    if (!many.ok) {
        out << "a join did not finish\n";
        return 2;
    }
    // The pair with the smallest CPU ratio stands for the others below.
    const size_t best =
        size_t(std::min_element(cpuRatios.begin(), cpuRatios.end()) - cpuRatios.begin());
    const JoinRun& mine = joins[best];
    const Timing& oggenc = oggencs[best];
    const Timing ffmpeg = timeChildren([&] {
        return run("ffmpeg", ffmpegConcat(paths) << "-c:a"
                                                 << "libvorbis"
                                                 << "-q:a"
                                                 << "3" << dir + "/ffmpeg.ogg");
    });
    // sox reads neither WMA nor (here) every MP3: it encodes the one WAV.
    const Timing sox = timeChildren([&] { return run("sox", {wav, "-C", "3", dir + "/sox.ogg"}); });

    const auto line = [&](const char* name, const Timing& t) {
        out << QStringLiteral("%1 wall %2 s  cpu %3 s  varnelo/%4: wall %5  cpu %6\n")
                   .arg(QString(name).leftJustified(22))
                   .arg(t.wall, 6, 'f', 2)
                   .arg(t.cpu, 6, 'f', 2)
                   .arg(name)
                   .arg(mine.timing.wall / t.wall, 0, 'f', 2)
                   .arg(mine.timing.cpu / t.cpu, 0, 'f', 2);
    };
    out << QStringLiteral("%1 wall %2 s  cpu %3 s  (GUI thread %4 s, decoding thread %5 s)\n")
               .arg(QString("varnelo join (4 files)").leftJustified(22))
               .arg(mine.timing.wall, 6, 'f', 2)
               .arg(mine.timing.cpu, 6, 'f', 2)
               .arg(mine.guiCpu, 0, 'f', 2)
               .arg(mine.timing.cpu - mine.guiCpu, 0, 'f', 2);
    line("oggenc -q 3 (one WAV)", oggenc);
    line("ffmpeg concat", ffmpeg);
    line("sox -C 3 (one WAV)", sox);
    out << QStringLiteral("longest GUI stall during the join: %1 ms (4 files), %2 ms (%3 files)\n")
               .arg(mine.stallMs, 0, 'f', 1)
               .arg(many.stallMs, 0, 'f', 1)
               .arg(pieces.size());
    out << QStringLiteral("resident before/peak: %1/%2 KB (4 files), %3/%4 KB (%5 files); "
                          "%6 files took %7 s\n")
               .arg(mine.baseKb)
               .arg(mine.peakKb)
               .arg(many.baseKb)
               .arg(many.peakKb)
               .arg(pieces.size())
               .arg(pieces.size())
               .arg(many.timing.wall, 0, 'f', 2);
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double minWall = *std::min_element(wallRatios.begin(), wallRatios.end());
    const double minCpu = *std::min_element(cpuRatios.begin(), cpuRatios.end());
    double stall = many.stallMs;
    for (const JoinRun& run : joins)
        stall = std::max(stall, run.stallMs);
    double addStall = 0;
    for (const JoinRun& run : manyJoins) {
        stall = std::max(stall, run.stallMs);
        addStall = std::max(addStall, run.addStallMs);
    }
    if (repeat > 1)
        out << QStringLiteral("join/oggenc over %1 runs: wall min %2 median %3; cpu min %4 median "
                              "%5; longest stall of all %6 ms; decoding thread min %7 s median "
                              "%8 s\n")
                   .arg(repeat)
                   .arg(minWall, 0, 'f', 3)
                   .arg(median(wallRatios), 0, 'f', 3)
                   .arg(minCpu, 0, 'f', 3)
                   .arg(median(cpuRatios), 0, 'f', 3)
                   .arg(stall, 0, 'f', 1)
                   .arg(*std::min_element(decodingCpu.begin(), decodingCpu.end()), 0, 'f', 2)
                   .arg(median(decodingCpu), 0, 'f', 2);
    const bool cpuMet = median(cpuRatios) <= kCpuGoal;
    const bool wallMet = median(wallRatios) <= kWallGoal;
    const bool stallMet = stall < kStallGoalMs;
    const bool memoryMet =
        many.peakKb - many.baseKb <= (mine.peakKb - mine.baseKb) + 4096; // within 4 MB
    out << QStringLiteral("goals (median of %1 pairs): cpu <= %2 x oggenc %3 (%4); wall <= %5 x "
                          "oggenc %6 (%7); stall < %8 ms %9; flat memory %10\n")
               .arg(repeat)
               .arg(kCpuGoal, 0, 'f', 2)
               .arg(cpuMet ? "met" : "NOT met")
               .arg(median(cpuRatios), 0, 'f', 3)
               .arg(kWallGoal, 0, 'f', 2)
               .arg(wallMet ? "met" : "NOT met")
               .arg(median(wallRatios), 0, 'f', 3)
               .arg(kStallGoalMs, 0, 'f', 0)
               .arg(stallMet ? "met" : "NOT met")
               .arg(memoryMet ? "met" : "NOT met");
    // The many files: the same audio costs the same, the list live while it takes them.
    bool manyMet = true;
    if (manyFiles > 0) {
        const double wall = median(manyWallRatios);
        manyMet = wall <= kGoalManyWall && addStall < kGoalAddStallMs;
        out << QStringLiteral("goal: %1 files take per second of audio <= %2 x the time of the 4 "
                              "files (median %3; cpu %4 x) and a stall while listed < %5 ms (%6 "
                              "ms): %7\n")
                   .arg(manyFiles)
                   .arg(kGoalManyWall, 0, 'f', 2)
                   .arg(wall, 0, 'f', 3)
                   .arg(median(manyCpuRatios), 0, 'f', 3)
                   .arg(kGoalAddStallMs, 0, 'f', 0)
                   .arg(addStall, 0, 'f', 1)
                   .arg(manyMet ? "met" : "NOT met");
    }
    out.flush();
    return cpuMet && wallMet && stallMet && memoryMet && manyMet ? 0 : 1;
}
