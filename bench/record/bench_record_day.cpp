// A simulated day: 24 hours (or the hours given as the first argument) of
// recording on the simulated sound server's hand-driven clock, a new file
// every hour (the length limit at 3600 s, "new file"), the server lost for
// 30 s every 3 hours, from 15 s before the hour on, so each gap spans a
// roll-over (the last one the stop). The line plays the counting signal at
// 8000 Hz stereo, recorded as RAW: every frame tells its position. Each part
// is checked as soon as it is finished, then removed: every frame is the
// source's frame at that position of the clock, except the marked silent
// gaps, which are silence; the marks the engine hands the writer for the
// part (CHAPTERnnn in an OGG file; a RAW file has no comments, so the writer
// keeps them here) are exactly the gaps. Prints the resident memory every
// hour. Exit status 0 when every part is exact, every gap marked and the
// memory flat, 2 otherwise.
#include "CountingLine.h"
#include "QuietEngineHost.h"
#include "TestSignals.h"
#include "audio/AudioEngine.h"
#include "audio/DisplayObjects.h"
#include "audio/SoundGaps.h"
#include "platform/audio/file/AudioReader.h"
#include "platform/audio/file/AudioWriter.h"
#include "platform/audio/sim/SimulatedPlayer.h"
#include "platform/audio/sim/SimulatedRecorder.h"
#include "platform/audio/sim/SimulatedSoundServer.h"
#include "platform/audio/visual/SpectrumDisplay.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

using namespace varnelo;
using namespace varnelo::testing;

namespace {

constexpr int64_t kRate = 8000;
constexpr int64_t kHour = 3600 * kRate;
constexpr int64_t kGapLead = 15 * kRate; // a gap begins this long before its hour
constexpr int64_t kGapFrames = 30 * kRate;
constexpr int64_t kGapEvery = 3 * kHour;
const QString kAway = QStringLiteral("No sound: the sound server was away");
const QString kBack = QStringLiteral("Sound again");

int64_t residentKb() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The gaps of the day in frames of the take: [begin, end).
std::vector<std::pair<int64_t, int64_t>> dayGaps(int64_t takeFrames) {
    std::vector<std::pair<int64_t, int64_t>> gaps;
    for (int64_t hour = kGapEvery; hour - kGapLead < takeFrames; hour += kGapEvery)
        gaps.push_back({hour - kGapLead, hour - kGapLead + kGapFrames});
    return gaps;
}

struct DayCheck {
    std::vector<std::pair<int64_t, int64_t>> gaps;
    int64_t base = 0; // the take's frame where the next part begins
    int parts = 0;
    int64_t wrongFrames = 0;
    int wrongMarks = 0;
    int gapsMarked = 0;
    QTextStream* out = nullptr;

    // The marks a part from `base` of `frames` must have.
    std::vector<SoundGaps::Mark> expected(int64_t frames) const {
        std::vector<SoundGaps::Mark> marks;
        for (const auto& [from, to] : gaps) {
            if (to <= base || from >= base + frames)
                continue;
            marks.push_back({std::max(from, base) - base, kAway});
            if (to < base + frames)
                marks.push_back({to - base, kBack});
        }
        return marks;
    }

    void part(const QString& path, const std::vector<SoundGaps::Mark>& marks) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *out << "  part " << parts + 1 << " is missing\n";
            ++wrongMarks;
            return;
        }
        const int64_t frames = file.size() / 4;
        // Silent where the marks say, the source's count elsewhere.
        size_t mark = 0;
        bool silent = false;
        int64_t at = 0;
        while (at < frames) {
            const QByteArray chunk = file.read(qint64{4} * 65536);
            const auto* frame = reinterpret_cast<const int16_t*>(chunk.constData());
            for (int64_t i = 0; i < chunk.size() / 4; ++i, ++at, frame += 2) {
                while (mark < marks.size() && marks[mark].position <= at)
                    silent = marks[mark++].name != kBack;
                const bool right = silent ? frame[0] == 0 && frame[1] == 0
                                          : decodeCount(frame) == (base + at) % kCountingPeriod;
                wrongFrames += right ? 0 : 1;
            }
        }
        const std::vector<SoundGaps::Mark> wanted = expected(frames);
        bool same = wanted.size() == marks.size();
        for (size_t i = 0; same && i < marks.size(); ++i)
            same = marks[i].position == wanted[i].position && marks[i].name == wanted[i].name;
        if (!same) {
            ++wrongMarks;
            *out << "  part " << parts + 1 << ": " << marks.size() << " marks, " << wanted.size()
                 << " expected\n";
        }
        for (const SoundGaps::Mark& m : marks)
            gapsMarked += m.name == kAway && m.position > 0 ? 1 : 0;
        base += frames;
        ++parts;
        file.close();
        file.remove();
        malloc_trim(0); // the check's buffers are not the recording's memory
    }
};

// The real file component, writing RAW; each part it finishes is checked.
class CheckedWriter : public AudioWriter {
public:
    explicit CheckedWriter(DayCheck& check) : check_(check) {}
    void createNewFile(const QString& path) override {
        AudioWriter::createNewFile(path);
        path_ = path;
        marks_.clear();
    }
    void addChapter(int64_t position, const QString& name) override {
        marks_.push_back({position, name});
        AudioWriter::addChapter(position, name);
    }
    void closeFile() override {
        const bool writing = !path_.isEmpty() && isOpen();
        AudioWriter::closeFile();
        if (writing)
            check_.part(path_, marks_);
        path_.clear();
    }

private:
    DayCheck& check_;
    QString path_;
    std::vector<SoundGaps::Mark> marks_;
};

} // namespace

int main(int argc, char** argv) {
    const int hours = argc > 1 ? std::max(1, atoi(argv[1])) : 24;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    SettingsFile settings(dir.filePath("Varn.ini"));
    settings.writeString("output", "dir", dir.filePath("out"));
    settings.writeInteger("output", "format", 4);
    // Parts named "ZEV.raw", "ZEV-2.raw"...
    settings.writeBool("output", "rb_cust", true);
    settings.writeInteger("raw", "f", 1); // 8000 Hz
    settings.writeInteger("raw", "c", 1); // stereo
    settings.writeBool("file", "enlength", true);
    settings.writeBool("file", "rbtime", true);
    settings.writeString("file", "timet", "3600");
    settings.writeBool("file", "limit_n", true);

    const int64_t takeFrames = hours * kHour;
    DayCheck check;
    check.gaps = dayGaps(takeFrames);
    check.out = &out;
    auto server = std::make_shared<SimulatedSoundServer>(SimulatedSoundServer::Clock::Manual);
    playCountingLine(*server);
    SimulatedRecorder recorder(server);
    SimulatedPlayer player(server);
    CheckedWriter writer(check);
    SpectrumDisplay visual;
    DisplayObjects display;
    QuietEngineHost host;
    EmptyPlaylist playlist;
    AudioEngine engine(
        settings, recorder, writer, [] { return std::make_unique<AudioReader>(); }, player, visual,
        display, playlist, host);

    QElapsedTimer wall;
    wall.start();
    engine.startRecording();
    out << "goal: every part exact but for its marked silent gaps, every gap marked, flat "
           "memory\nhour  resident KB\n";
    std::vector<int64_t> resident;
    constexpr int64_t kStep = kRate / 10; // the clock moves in 100 ms steps
    size_t gap = 0;
    // The stop comes a step before the last hour is full (at the full hour
    // a roll-over would begin an empty part), inside the last gap.
    const int64_t stopAt = takeFrames - kStep;
    for (int64_t at = 0; at < stopAt; at += kStep) {
        // The server goes and comes back at the step's start.
        if (gap < check.gaps.size() && at == check.gaps[gap].first)
            server->setAway(true);
        if (gap < check.gaps.size() && at == check.gaps[gap].second) {
            server->setAway(false);
            ++gap;
        }
        server->advance(100000);
        if ((at + kStep) % kHour == 0) {
            resident.push_back(residentKb());
            out << QStringLiteral("%1  %2\n").arg((at + kStep) / kHour, 4).arg(resident.back(), 11);
            out.flush();
        }
    }
    engine.stopRecording();

    const int expectedGaps = int(check.gaps.size());
    const int64_t growth = resident.size() > 2 ? resident.back() - resident[1] : 0;
    out << "parts " << check.parts << ", frames checked " << check.base << " of " << stopAt
        << ", wrong frames " << check.wrongFrames << ", parts with wrong marks " << check.wrongMarks
        << ", gaps marked where they begin " << check.gapsMarked << " of " << expectedGaps << "\n"
        << "resident KB after hour 1: " << resident.front()
        << ", after hour 2: " << (resident.size() > 1 ? resident[1] : 0)
        << ", at the end: " << resident.back() << " (growth from hour 2 on: " << growth << " KB)\n"
        << "wall time " << wall.elapsed() / 1000 << " s\n";
    const bool met = check.wrongFrames == 0 && check.wrongMarks == 0 &&
                     check.gapsMarked == expectedGaps && check.base == stopAt &&
                     check.parts == hours && growth < 1024;
    out << (met ? "goal met\n" : "goal NOT met\n");
    return met ? 0 : 2;
}
