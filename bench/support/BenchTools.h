#pragma once

// What the benchmarks share: CPU time of this process or of its finished
// children, running a tool to its end, the mixed inputs, resident memory and
// the longest stall of the GUI thread.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <algorithm>

#include <sys/resource.h>
#include <sys/time.h>
#include <time.h>

namespace varnelo::bench {

// ffmpeg's arguments that read `paths` and join them one after the other,
// each made 44100 Hz stereo, into the stream "[out]"; the output's codec and
// file follow.
inline QStringList ffmpegConcat(const QStringList& paths) {
    QStringList args{"-v", "error", "-y"};
    QString filter;
    for (int i = 0; i < paths.size(); ++i) {
        args << "-i" << paths[i];
        filter +=
            QStringLiteral("[%1:a]aresample=44100,aformat=channel_layouts=stereo[a%1];").arg(i);
    }
    for (int i = 0; i < paths.size(); ++i)
        filter += QStringLiteral("[a%1]").arg(i);
    filter += QStringLiteral("concat=n=%1:v=0:a=1[out]").arg(paths.size());
    return args << "-filter_complex" << filter << "-map"
                << "[out]";
}

// User + system CPU seconds of RUSAGE_SELF or RUSAGE_CHILDREN.
inline double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of the calling thread.
inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs a tool to its end, its output discarded, its errors shown; true when it succeeded.
inline bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The six minutes of mixed inputs that the codec and join benchmarks share:
// 90 s each, made by ffmpeg from a beeping sine.
struct MixedInput {
    const char* name;
    QStringList codec; // ffmpeg's encoder arguments
    int rate;
    int channels;
};
inline constexpr int kMixedInputSeconds = 90;
inline const MixedInput kMixedInputs[] = {
    {"a.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}, 44100, 2},
    {"b.wav", {"-c:a", "pcm_s16le"}, 48000, 2},
    {"c.wma", {"-c:a", "wmav2", "-b:a", "128k"}, 22050, 1},
    {"d.ogg", {"-c:a", "libvorbis", "-q:a", "4"}, 32000, 1},
};

struct Timing {
    double wall = 0;
    double cpu = 0;
};

// Wall time of `body` and the CPU time of the child processes it ran.
template <typename F> Timing timeChildren(F body) {
    const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    body();
    return {double(t.nsecsElapsed()) / 1e9, cpuSeconds(RUSAGE_CHILDREN) - cpu0};
}

// Resident memory of this process: now, and the peak since the last reset.
inline long statusKb(const char* key) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}
inline void resetPeak() {
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Records the longest time between two events the application processed.
class StallWatch : public QObject {
public:
    void begin() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        QCoreApplication::instance()->installEventFilter(this);
    }
    double end() {
        QCoreApplication::instance()->removeEventFilter(this);
        return double(longest_) / 1e6;
    }

protected:
    bool eventFilter(QObject*, QEvent*) override {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        return false;
    }

private:
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
};

} // namespace varnelo::bench
