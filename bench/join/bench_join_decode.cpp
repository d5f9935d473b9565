// The join's decoding side alone: the sources given are decoded, converted to
// 44100 Hz stereo and handed over block by block, as a join does, while this
// thread only takes the blocks and hands their storage back. Prints the CPU
// time of the decoding thread (the process's less this thread's) per run and
// the smallest and median over the runs.
//
// usage: bench_join_decode [--repeat N (5)] [--dump FILE] FILE...
// The files of bench_join (`bench_join --keep DIR`) are the usual input.
// --dump writes the samples handed over (native float, interleaved stereo)
// to FILE, so that two builds can be checked for the same output.

#include "joiner/JoinSourceReader.h"
#include "platform/audio/factory/AudioComponents.h"

#include "../support/BenchTools.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

using namespace varnelo;
using namespace varnelo::bench;

namespace {

struct DecodeRun {
    double decodingCpu = 0;
    int64_t frames = 0; // output sample positions handed over
    bool ok = true;
};

DecodeRun decodeAll(const QStringList& paths, std::FILE* dump) {
    std::mutex mutex;
    std::condition_variable woken;
    bool news = false;
    JoinSourceReader reader(paths, createAudioReader, createSampleConverter, 44100, 2, [&] {
        std::lock_guard lock(mutex);
        news = true;
        woken.notify_one();
    });
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    const double own0 = threadCpuSeconds();
    reader.start();
    DecodeRun run;
    int ended = 0;
    while (ended < paths.size()) {
        std::optional<JoinSourceEvent> event = reader.tryTake();
        if (!event) {
            std::unique_lock lock(mutex);
            woken.wait(lock, [&] { return news; });
            news = false;
            continue;
        }
        if (event->kind == JoinSourceEvent::Kind::Failed) {
            std::fprintf(stderr, "%s\n", qPrintable(event->error));
            run.ok = false;
            break;
        }
        if (event->kind == JoinSourceEvent::Kind::Ended)
            ++ended;
        if (event->kind == JoinSourceEvent::Kind::Block) {
            run.frames += event->block.frames();
            if (dump)
                std::fwrite(event->block.samples.data(), sizeof(float), event->block.samples.size(),
                            dump);
        }
        reader.giveBack(std::move(*event));
    }
    reader.stop();
    run.decodingCpu = (cpuSeconds(RUSAGE_SELF) - cpu0) - (threadCpuSeconds() - own0);
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int repeat = 5;
    QString dumpPath;
    while (args.size() >= 2 && args[0].startsWith("--")) {
        if (args[0] == "--repeat")
            repeat = std::max(args[1].toInt(), 1);
        else if (args[0] == "--dump")
            dumpPath = args[1];
        else
            break;
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_join_decode [--repeat N] [--dump FILE] FILE...\n");
        return 2;
    }
    std::vector<double> cpu;
    for (int i = 0; i < repeat; ++i) {
        std::FILE* dump = i == 0 && !dumpPath.isEmpty()
                              ? std::fopen(QFile::encodeName(dumpPath).constData(), "wb")
                              : nullptr;
        const DecodeRun run = decodeAll(args, dump);
        if (dump)
            std::fclose(dump);
        if (!run.ok)
            return 1;
        cpu.push_back(run.decodingCpu);
        std::printf("run %d: decoding thread %.3f s for %.1f s of output\n", i + 1, run.decodingCpu,
                    double(run.frames) / 44100.0);
    }
    std::sort(cpu.begin(), cpu.end());
    std::printf("decoding thread CPU: min %.3f s, median %.3f s\n", cpu.front(),
                cpu[cpu.size() / 2]);
    return 0;
}
