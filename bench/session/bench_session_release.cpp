// How soon the desktop may sleep again once the work ends: the real program
// (its windows on the offscreen platform, the simulated sound server) with
// the stand-in GNOME session manager on a private bus. Timed, each of
// `rounds` times: from the end of the work (a take stopped, a join ended, the
// schedule switched off) to the session manager's Uninhibit arriving.
//   bench_session_release [rounds]     (default 20)
#include "../../tests/session/DesktopBus.h"
#include "MessageBoxCapture.h"
#include "SaveDialogAnswer.h"
#include "app/CommandRouter.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "audio/AudioEngine.h"
#include "joiner/JoinListWindow.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/core/ErrorReport.h"
#include "schedule/Schedule.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

using namespace varnelo;
using namespace varnelo::testing;

namespace {

constexpr double kGoalMs = 100;

// Starts the work, waits until the session manager holds it, ends it and
// returns the milliseconds from the end to the Uninhibit; -1 when a step
// did not come.
double timeRelease(DesktopBus& bus, const std::function<void()>& start,
                   const std::function<void(QElapsedTimer&)>& end) {
    start();
    const QString held = bus.waitFor("gnome Inhibit", 10000, " flags=4 ");
    if (held.isEmpty())
        return -1;
    QElapsedTimer sinceEnd;
    end(sinceEnd);
    const QString released =
        bus.waitFor("gnome Uninhibit cookie=" + held.section("cookie=", 1), 10000);
    const double ms = double(sinceEnd.nsecsElapsed()) / 1e6;
    bus.fresh(); // the logout's hold and the delay, not timed
    return released.isEmpty() ? -1 : ms;
}

struct Figures {
    QString what;
    std::vector<double> ms;
};

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARNELO_SOUND_SERVER", "simulated");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    DesktopBus bus;
    if (const QString failure = bus.start(QStringLiteral("gnome,logind")); !failure.isEmpty()) {
        out << "no private bus: " << failure << "\n";
        return 1;
    }
    QTemporaryDir dir;
    SettingsFile settings(dir.filePath("Varn.ini"));
    settings.writeString("output", "dir", dir.filePath("out"));
    MessageBoxCapture boxes;
    Program program(settings, AudioComponentSet::createDefault(),
                    QStringLiteral(VARNELO_BIN_DIR "/du3vor.dll"));
    QSignalSpy shown(program.mainWindow.get(), &MainWindow::showSequenceEnded);
    program.mainWindow->show();
    if (!shown.wait(10000)) {
        out << "the program did not start\n";
        return 1;
    }

    QElapsedTimer joinEnded;
    QObject::connect(program.listWindow->joinEngine(), &JoinEngine::joinEnded,
                     [&joinEnded] { joinEnded.start(); });
    std::vector<Figures> figures{{"take stopped", {}}, {"join ended", {}}, {"schedule off", {}}};
    for (int round = 0; round < rounds; ++round) {
        figures[0].ms.push_back(timeRelease(
            bus,
            [&] {
                program.commands->startRecording();
                QTest::qWait(300);
            },
            [&](QElapsedTimer& since) {
                since.start();
                program.commands->stopRecording();
            }));
        // The join of the takes listed so far, timed from its end, which
        // may come while the hold is still being asked for.
        figures[1].ms.push_back(timeRelease(
            bus,
            [&] {
                const SaveDialogAnswer answer(
                    program.listWindow->saveDialog(),
                    dir.filePath(QStringLiteral("joined%1.ogg").arg(round)));
                program.listWindow->joinFiles();
            },
            [&](QElapsedTimer& since) {
                if (program.commands->joinRuns()) {
                    QSignalSpy ended(program.listWindow->joinEngine(), &JoinEngine::joinEnded);
                    ended.wait(60000);
                }
                since = joinEnded;
            }));
        figures[2].ms.push_back(timeRelease(
            bus,
            [&] {
                ScheduleModel edited = program.schedule->live();
                edited.mode = ScheduleMode::EveryDay;
                edited.windows[0] = {true, {QTime(3, 0), true}, {QTime(4, 0), true}};
                program.schedule->edit(edited);
            },
            [&](QElapsedTimer& since) {
                ScheduleModel edited = program.schedule->live();
                edited.mode = ScheduleMode::None;
                since.start();
                program.schedule->edit(edited);
            }));
    }
    out << "goal: every hold let go within " << kGoalMs << " ms of the end of its work\n";
    bool met = true;
    for (Figures& f : figures) {
        std::sort(f.ms.begin(), f.ms.end());
        const bool all = f.ms.front() >= 0;
        met = met && all && f.ms.back() < kGoalMs;
        out << QStringLiteral("%1: median %2 ms, worst %3 ms of %4%5\n")
                   .arg(f.what, -13)
                   .arg(f.ms[f.ms.size() / 2], 0, 'f', 1)
                   .arg(f.ms.back(), 0, 'f', 1)
                   .arg(f.ms.size())
                   .arg(all ? "" : " (some never released)");
    }
    out << (met ? "goal met\n" : "goal NOT met\n");
    return met ? 0 : 2;
}
