// A recording program to be killed: it records from the null sink's monitor
// through the engine and the real components, as the program does, into the
// output directory of the settings file given as its argument. It prints
// "ready" once its line is chosen, starts recording when it reads "record"
// and prints "recording"; then it records until it is killed.

#include "../support/PulseTestSupport.h"
#include "../support/QuietEngineHost.h"
#include "audio/AudioEngine.h"
#include "platform/audio/factory/AudioComponents.h"
#include "platform/audio/visual/TAudioVisualizationEx2.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace varnelo;

namespace {
void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SettingsFile settings(QString::fromLocal8Bit(argv[1]));
    EngineState state;
    DisplayObjects display;
    testing::QuietEngineHost host;
    testing::EmptyPlaylist playlist;
    const auto recorder = CreateAudioRecord();
    const auto player = CreateAudioPlayer();
    const auto writer = CreateAudioFile();
    const auto reader = CreateAudioFile();
    TAudioVisualizationEx2 visual;
    AudioEngine engine(state, settings, *recorder, *writer, *reader, *player, visual, display,
                       playlist, host);
    recorder->SelectDevice(0);
    const int line = testing::LineNamed(*recorder, QStringLiteral("Monitor of Null_Output"));
    if (line <= 0)
        return 3;
    recorder->SelectLine(line);
    recorder->SetLineSelected(true);
    QTimer::singleShot(0, [] { Say("ready"); });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            return;
        }
        engine.StartRecording();
        Say(state.RecordingActive ? "recording" : "failed");
    });
    return app.exec();
}
