#pragma once

// Helpers for tests against the private PulseAudio daemon of the "pulse"
// fixture (PULSE_SERVER points at it inside the test binary).

#include "platform/audio/api/ILineMixer.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace varnelo::testing {

// Runs pactl against the daemon (ten seconds at most); its trimmed standard
// output. Started with posix_spawn, not QProcess: QProcess starts its child
// in a way that leaves ThreadSanitizer blind to every lock taken afterwards
// in the test process, so that it reports races that are none.
inline QString pactl(const QStringList& args) {
    std::vector<QByteArray> words{"pactl"};
    for (const QString& arg : args)
        words.push_back(arg.toUtf8());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, "pactl", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    QByteArray output;
    const QDeadlineTimer deadline(10000);
    pollfd readable{out[0], POLLIN, 0};
    char buffer[4096];
    while (started && poll(&readable, 1, int(deadline.remainingTime())) > 0) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, n);
    }
    close(out[0]);
    if (started) {
        if (deadline.hasExpired())
            kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return QString::fromUtf8(output).trimmed();
}

// Adds a null sink (whose monitor becomes a new line); the module's index,
// empty when the daemon refused.
inline QString loadNullSink(const QString& sinkName, const QString& description) {
    return pactl({"load-module", "module-null-sink", "sink_name=" + sinkName,
                  "sink_properties=device.description=" + description});
}

// The number of the mixer's line called `name`, 0 when there is none. It
// leaves that line (or the last one) selected in the mixer.
inline int lineNamed(ILineMixer& mixer, const QString& name) {
    for (int line = 1; line <= mixer.deviceLineCount(); ++line) {
        mixer.selectLine(line);
        if (mixer.lineName() == name)
            return line;
    }
    return 0;
}

} // namespace varnelo::testing
