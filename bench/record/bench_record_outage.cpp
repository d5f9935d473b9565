// The outage case on the real sound server, ten runs (or as many as the
// first argument says): a 12.4 s take whose private PulseAudio daemon is
// killed (SIGKILL) 4 s after the click and started again 3 s later, a sweep
// playing before and after (tests/support/OutageTake.h). Prints, per run and
// as min / median / max, how far the sound after the gap lies from where the
// clock puts it, and the file's length against the clock's time. Goal:
// within 100 ms in every run; exit status 0 when met, 2 when not, 1 when a
// take could not be made.
#include "OutageTake.h"

#include <QApplication>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace varnelo::testing;

namespace {
QString minMedianMax(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return QStringLiteral("%1 / %2 / %3")
        .arg(values.front(), 0, 'f', 1)
        .arg(median, 0, 'f', 1)
        .arg(values.back(), 0, 'f', 1);
}
} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    out << "goal: the sound after a 3 s outage within 100 ms of where the clock puts it\n"
        << "run  after-gap offset ms  file - clock ms  gap from s  back at ms\n";
    std::vector<double> offsets, lengths;
    for (int run = 1; run <= runs; ++run) {
        const OutageFigures f = runOutageTake(Outage::ServerKilled);
        if (!f.failure.isEmpty()) {
            out << "run " << run << " failed: " << f.failure << "\n";
            return 1;
        }
        offsets.push_back(f.afterGapOffsetMs);
        lengths.push_back((f.fileSeconds - f.clockSeconds) * 1000);
        out << QStringLiteral("%1  %2  %3  %4  %5\n")
                   .arg(run, 3)
                   .arg(f.afterGapOffsetMs, 19, 'f', 1)
                   .arg(lengths.back(), 15, 'f', 1)
                   .arg(f.gapStartSeconds, 10, 'f', 3)
                   .arg(f.chapters.value(1).section(' ', 0, 0), 10);
        out.flush();
    }
    out << "after-gap offset ms, min / median / max: " << minMedianMax(offsets) << "\n"
        << "file - clock ms, min / median / max: " << minMedianMax(lengths) << "\n";
    const bool met =
        std::all_of(offsets.begin(), offsets.end(), [](double ms) { return std::fabs(ms) <= 100; });
    out << (met ? "goal met\n" : "goal NOT met\n");
    return met ? 0 : 2;
}
