#pragma once

// Timing helpers shared by the benchmarks: CPU time of this process or of its
// finished children, and running a tool to its end.

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <sys/resource.h>
#include <sys/time.h>

namespace varnelo::bench {

// User + system CPU seconds of RUSAGE_SELF or RUSAGE_CHILDREN.
inline double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs a tool to its end, its output discarded, its errors shown; true when it succeeded.
inline bool Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

// Wall time of `body` and the CPU time of the child processes it ran.
template <typename F> Timing TimeChildren(F body) {
    const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    body();
    return {double(t.nsecsElapsed()) / 1e9, CpuSeconds(RUSAGE_CHILDREN) - cpu0};
}

} // namespace varnelo::bench
