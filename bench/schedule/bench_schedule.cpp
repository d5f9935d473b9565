// The schedule's timing in the real program on the simulated sound server.
//
// 1. Delay from the start of a scheduled begin second (wall clock) to the
//    recording's first captured block, over N scheduled begins in each of
//    three conditions: the program idle; a window being dragged (mouse moves
//    flooding the GUI thread, the main window following them); a modal box
//    open over the begin second. It prints when the recording started (the
//    recorder capturing the first block) and when that block, 200 ms of
//    sound, reached the program.
// 2. The trigger's CPU cost with the program idle: a trigger with three
//    windows and a shutdown time, none matching, on its heartbeat for a
//    while, against the same wait without it; scaled to one hour.
//
// usage: QT_QPA_PLATFORM=offscreen bench_schedule [--begins N] [--idle-seconds S]

#include "app/MainWindow.h"
#include "app/Program.h"
#include "audio/AudioEngine.h"
#include "platform/audio/api/IRecorder.h"
#include "platform/shell/InfoBox.h"
#include "platform/shell/PowerOff.h"
#include "schedule/ComputerShutdown.h"
#include "schedule/Schedule.h"
#include "schedule/ScheduleDialog.h"
#include "schedule/ScheduleHost.h"
#include "schedule/ScheduleTrigger.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

using namespace varnelo;

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until `done` (looked at every 5 ms) or `ms` have passed.
bool runUntil(const std::function<bool()>& done, int ms) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// Runs the event loop for `ms` with nothing else to wake it.
void idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

enum class Condition { Idle, Dragging, ModalBox };
const char* name(Condition c) {
    switch (c) {
    case Condition::Idle:
        return "idle";
    case Condition::Dragging:
        return "window dragged";
    case Condition::ModalBox:
        return "modal box open";
    }
    return "";
}

struct Sample {
    qint64 startMs;   // begin second's start to the recording's start (capture begins)
    qint64 arrivalMs; // begin second's start to the first 200 ms block's arrival
};

void report(Condition c, std::vector<Sample> samples, int expected, int started) {
    auto stats = [&](auto field) {
        std::vector<qint64> v;
        v.reserve(samples.size());
        for (const Sample& s : samples)
            v.push_back(s.*field);
        std::sort(v.begin(), v.end());
        if (v.empty())
            return std::tuple<qint64, qint64, qint64>{-1, -1, -1};
        return std::tuple<qint64, qint64, qint64>{v.front(), v[v.size() / 2], v.back()};
    };
    const auto [cmin, cmed, cmax] = stats(&Sample::startMs);
    const auto [amin, amed, amax] = stats(&Sample::arrivalMs);
    std::printf("%-15s begins acted on %d/%d, block seen %zu | recording started: median %lld ms, "
                "min %lld, "
                "worst %lld | first block arrived: median %lld ms, worst %lld\n",
                name(c), started, expected, samples.size(), (long long)cmed, (long long)cmin,
                (long long)cmax, (long long)amed, (long long)amax);
}

std::vector<Sample> measureBegins(Program& program, Condition condition, int begins, int& started) {
    MainWindow& main = *program.mainWindow;
    ScheduleDialog& sche = *program.scheduleDialog;
    const IEnginePhases& phases = *program.engine;
    const auto recording = [&phases] { return phases.takePhase() != TakePhase::Idle; };
    std::vector<Sample> samples;
    qint64 beginMs = 0;
    qint64 arrivedMs = -1;
    qint64 startedMs = -1;
    // The start runs inside one event handler (the heartbeat's or a
    // message's); the next event taken sees it done.
    struct Watch : QObject {
        std::function<bool()> recording;
        qint64& started;
        Watch(std::function<bool()> r, qint64& t) : recording(std::move(r)), started(t) {}
        bool eventFilter(QObject*, QEvent*) override {
            if (started < 0 && recording())
                started = QDateTime::currentMSecsSinceEpoch();
            return false;
        }
    } watch(recording, startedMs);
    qApp->installEventFilter(&watch);
    QMetaObject::Connection blockArrived =
        QObject::connect(program.components.recorder.get(), &IRecorder::blockRecorded, [&] {
            if (arrivedMs < 0 && recording())
                arrivedMs = QDateTime::currentMSecsSinceEpoch();
        });

    QWidget* surface = main.childAt(5, 5);
    QTimer drag;
    int step = 0;
    QObject::connect(&drag, &QTimer::timeout, [&] {
        // Back and forth by a few pixels, as fast as the loop takes it.
        QTest::mouseMove(surface, QPoint(60 + (step++ % 2) * 4, 8));
    });
    if (condition == Condition::Dragging) {
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(60, 8));
        drag.start(1);
    }

    sche.everyDayOption->setChecked(true);
    sche.windowBox(0)->setChecked(true);
    for (int i = 0; i < begins; ++i) {
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime begin =
            QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() + 2); // the next second but one
        beginMs = begin.toMSecsSinceEpoch();
        sche.beginPicker(0)->setTime(begin.time());
        sche.endPicker(0)->setTime(begin.time().addSecs(1));
        arrivedMs = startedMs = -1;
        if (condition == Condition::ModalBox) {
            QDialog box;
            QTimer::singleShot(0, &box, [&] {
                runUntil([&] { return arrivedMs >= 0; }, 4000);
                box.accept();
            });
            box.exec();
        } else {
            runUntil([&] { return arrivedMs >= 0; }, 4000);
        }
        if (startedMs >= 0)
            ++started;
        if (arrivedMs >= 0)
            samples.push_back({startedMs - beginMs, arrivedMs - beginMs});
        else
            std::printf("  %s: begin %s: no block within 4 s (recording %s, started %lld ms)\n",
                        name(condition), qPrintable(begin.time().toString()),
                        recording() ? "running" : "not running",
                        static_cast<long long>(startedMs < 0 ? -1 : startedMs - beginMs));
        // The end second passes before the next begin is set.
        runUntil([&] { return !recording(); }, 3000);
    }
    if (condition == Condition::Dragging) {
        drag.stop();
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(60, 8));
    }
    QObject::disconnect(blockArrived);
    qApp->removeEventFilter(&watch);
    return samples;
}

class NoHost : public IScheduleHost {
public:
    bool joinRuns() const override { return false; }
    TakePhase takePhase() const override { return TakePhase::Idle; }
    PlaybackPhase playbackPhase() const override { return PlaybackPhase::Idle; }
    void startRecording() override {}
    void stopRecording(TakeListing) override {}
    void stopPlayback() override {}
    void finishForPowerOff(std::function<void()>) override {}
    void showPowerOffNotice(const QString&) override {}
};

class NoPowerOff : public IPowerOff {
public:
    void powerOff(Done) override {}
};

void measureIdleCost(int seconds) {
    QTemporaryDir dir;
    SettingsFile settings(dir.filePath("Varn.ini"));
    settings.writeBool("timeclose", "bclose", true);
    Schedule schedule(settings);
    const QTime far = QTime::currentTime().addSecs(6 * 3600);
    ScheduleModel edited = schedule.live();
    edited.mode = ScheduleMode::EveryDay;
    for (RecordingWindow& window : edited.windows) {
        window.on = true;
        window.begin = {far, true};
        window.end = {far.addSecs(60), true};
    }
    edited.powerOffTime = {far.addSecs(120), true};
    schedule.edit(edited);
    NoHost host;
    NoPowerOff powerOff;
    ComputerShutdown shutdown(host, powerOff);

    const int ms = seconds * 1000;
    double before = cpuSeconds();
    idle(ms);
    const double baseline = cpuSeconds() - before;

    ScheduleTrigger trigger(schedule, host, shutdown);
    trigger.setClock([&] { return QDateTime::currentMSecsSinceEpoch(); });
    before = cpuSeconds();
    trigger.start();
    idle(ms);
    const double withTrigger = cpuSeconds() - before;
    const double perHour = (withTrigger - baseline) * 3600.0 / seconds;
    std::printf("idle trigger cost: %.3f s CPU over %d s (idle loop alone %.3f s) -> %.2f s CPU "
                "per hour (%.4f %% of one core)\n",
                withTrigger, seconds, baseline, perHour, perHour / 36.0);

    // The same hour evaluated on a clock moved by hand: the cost of the
    // evaluations alone, without the wake-ups.
    qint64 fake = QDateTime::currentMSecsSinceEpoch();
    trigger.setClock([&] { return fake; });
    trigger.check();
    before = cpuSeconds();
    for (int s = 0; s < 3600; ++s) {
        fake += 1000;
        trigger.check();
    }
    std::printf("3600 seconds evaluated back to back: %.3f s CPU (%.1f us per second)\n",
                cpuSeconds() - before, (cpuSeconds() - before) * 1e6 / 3600);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("VARNELO_SOUND_SERVER", "simulated");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/varnelo-no-system-bus");
    QApplication app(argc, argv);
    int begins = 20;
    int idleSeconds = 30;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--begins")
            begins = args[i + 1].toInt();
        if (args[i] == "--idle-seconds")
            idleSeconds = args[i + 1].toInt();
    }
    setInfoBoxHandler(
        [](QWidget*, const QString& text) { std::printf("info: %s\n", qPrintable(text)); });

    // First, with nothing else in the process (the simulated server ticks
    // once it exists).
    measureIdleCost(idleSeconds);

    QTemporaryDir out;
    SettingsFile settings(config.filePath("varnelo/Varn.ini"));
    settings.writeString("output", "path", out.path());
    settings.writeString("output", "dir", out.path());
    {
        Program program(settings, AudioComponentSet::createDefault(), Program::defaultSkinPath());
        bool ready = false;
        QObject::connect(program.mainWindow.get(), &MainWindow::showSequenceEnded,
                         [&](bool completed) { ready = completed; });
        program.mainWindow->show();
        if (!runUntil([&] { return ready; }, 10000)) {
            std::fprintf(stderr, "the program did not start\n");
            return 1;
        }
        std::printf("%d scheduled begins per condition, simulated sound server, 200 ms blocks\n",
                    begins);
        for (Condition c : {Condition::Idle, Condition::Dragging, Condition::ModalBox}) {
            int started = 0;
            std::vector<Sample> samples = measureBegins(program, c, begins, started);
            report(c, std::move(samples), begins, started);
        }
    }
    return 0;
}
