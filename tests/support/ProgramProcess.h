#pragma once

// The real executable started as a process: a private runtime, configuration
// and home folder, the simulated sound server and a start-up probe.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace varnelo::testing {

class ProgramHome {
public:
    // All three folders were made.
    bool isValid() const;
    // The environment of a start; probe "print" keeps the program running
    // after its show sequence, "exit" quits there.
    QProcessEnvironment environment(const char* probe,
                                    const QString& platform = QStringLiteral("offscreen")) const;
    // Starts `program` in that environment; false when it did not start.
    bool start(QProcess& process, const QString& program, const char* probe,
               const QStringList& arguments = {}) const;

    QTemporaryDir runtime, config, home;
};

} // namespace varnelo::testing
