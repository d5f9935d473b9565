// A sleep during a long take: the engine records ten hours (or the hours
// given as the first argument) of the counting signal from the simulated
// sound server on its manual clock, 8000 Hz stereo RAW, with the desktop
// session on a private bus whose stand-in logind then announces a sleep.
// Timed, by the stand-in: from PrepareForSleep(true) sent to the delay
// inhibitor released (the captured samples written and the file synced).
// The kernel writes dirty pages back within 30 s, which the ten simulated
// hours do not leave it: the bench syncs after them and records 30 s more,
// as the last half minute before a real sleep would leave the disk. Checked:
// the file on the disk when the sleep goes on holds every frame captured,
// each the source's frame at its position. Exit status 0 when the goal holds.
//   bench_session_sleep [hours]
#include "../../tests/session/DesktopBus.h"
#include "CountingLine.h"
#include "QuietEngineHost.h"
#include "TestSignals.h"
#include "audio/AudioEngine.h"
#include "audio/DisplayObjects.h"
#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"
#include "platform/audio/sim/SimulatedPlayer.h"
#include "platform/audio/sim/SimulatedRecorder.h"
#include "platform/audio/sim/SimulatedSoundServer.h"
#include "platform/audio/visual/SpectrumDisplay.h"
#include "platform/shell/DbusDesktopSession.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <unistd.h>

using namespace varnelo;
using namespace varnelo::testing;

namespace {

constexpr int64_t kRate = 8000;
constexpr int kGoalMs = 200;

// Frames of the RAW file that are not the source's frame at their position.
int64_t wrongFrames(const QString& path, int64_t& frames) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int64_t wrong = 0;
    frames = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(qint64{4} * 1024 * 1024);
        const auto* frame = reinterpret_cast<const int16_t*>(chunk.constData());
        for (qsizetype i = 0; i < chunk.size() / 4; ++i, ++frames, frame += 2)
            wrong += decodeCount(frame) == frames % kCountingPeriod ? 0 : 1;
    }
    return wrong;
}

} // namespace

int main(int argc, char** argv) {
    const int hours = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    DesktopBus bus;
    if (const QString failure = bus.start(QStringLiteral("logind")); !failure.isEmpty()) {
        out << "no private bus: " << failure << "\n";
        return 1;
    }
    QTemporaryDir dir;
    SettingsFile settings(dir.filePath("Varn.ini"));
    settings.writeString("output", "dir", dir.filePath("out"));
    settings.writeInteger("output", "format", 4);
    settings.writeBool("output", "rb_cust", true); // "ZEV.raw"
    settings.writeInteger("raw", "f", 1);          // 8000 Hz
    settings.writeInteger("raw", "c", 1);          // stereo
    auto server = std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    playCountingLine(*server);
    SimulatedRecorder recorder(server);
    SimulatedPlayer player(server);
    AudioWriter writer;
    SpectrumDisplay visual;
    DisplayObjects display;
    QuietEngineHost host;
    EmptyPlaylist playlist;
    AudioEngine engine(
        settings, recorder, writer, [] { return std::make_unique<AudioReader>(); }, player, visual,
        display, playlist, host);
    DbusDesktopSession session(QStringLiteral("varnelo"));
    QObject::connect(&session, &IDesktopSession::sleepComing, &engine,
                     [&] { engine.prepareForSleep(); });

    QElapsedTimer wall;
    wall.start();
    engine.startRecording();
    session.delaySleepAndShutdown(true);
    if (bus.waitFor("logind Inhibit").isEmpty()) {
        out << "no delay inhibitor was taken\n";
        return 1;
    }
    const auto record = [&](int64_t seconds) {
        for (int64_t step = 0; step < seconds * 10; ++step) // 100 ms steps
            server->advance(100000);
    };
    record(int64_t{hours} * 3600 - 30);
    ::sync(); // what the kernel would have written back meanwhile
    record(30);
    const int64_t captured = int64_t{hours} * 3600 * kRate;
    out << hours << " simulated hours recorded in " << wall.elapsed() / 1000 << " s\n";

    bus.announce("sleep");
    const QString went = bus.waitFor("sleep went on after", 10000);
    const QString path = engine.takeFileName();
    int64_t frames = 0;
    const int64_t wrong = wrongFrames(path, frames);
    const QRegularExpressionMatch ms = QRegularExpression(R"(after (\d+) ms)").match(went);
    const int releasedMs = ms.hasMatch() ? ms.captured(1).toInt() : -1;
    out << "goal: the delay released within " << kGoalMs << " ms of PrepareForSleep, every frame "
        << "captured on the disk\n"
        << "released after " << releasedMs << " ms (" << went << ")\n"
        << "file: " << frames << " frames of " << captured << " captured, " << wrong
        << " not the source's\n";
    engine.stopRecording();
    const bool met = releasedMs >= 0 && releasedMs < kGoalMs && frames == captured && wrong == 0;
    out << (met ? "goal met\n" : "goal NOT met\n");
    return met ? 0 : 2;
}
