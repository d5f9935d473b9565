// A recording program to be killed: it records from the null sink's monitor
// through the engine and the real components, as the program does, into the
// output directory of the settings file given as its argument. It prints
// "ready" once its line is chosen, starts recording when it reads "record"
// and prints "recording"; then it records until it is killed.

#include "RecordingRig.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace varnelo;

namespace {
void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SettingsFile settings(QString::fromLocal8Bit(argv[1]));
    testing::RecordingRig rig(settings);
    if (!rig.selectMonitor())
        return 3;
    QTimer::singleShot(0, [] { say("ready"); });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            return;
        }
        rig.engine.startRecording();
        say(rig.engine.takePhase() != TakePhase::Idle ? "recording" : "failed");
    });
    return app.exec();
}
