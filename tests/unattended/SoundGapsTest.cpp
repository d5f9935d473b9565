// A take goes on through a sound server or a recorded line that goes away:
// the simulated server's outage on a hand-driven clock. The take keeps its
// file and counts clock time, the file info says what it waits for, the
// missing stretch is silence where the clock puts it (judged by the counting
// signal in RAW files), and each gap is marked as chapters in the OGG file's
// comments (read by ffprobe in another process).
#include "TestSignals.h"
#include "UnattendedRig.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <functional>

namespace varnelo::testing {
namespace {

constexpr int64_t kGapRate = 44100;
const QString kServerAway = QStringLiteral("No sound: the sound server was away");
const QString kLineAway = QStringLiteral("No sound: the recording line was away");
const QString kBack = QStringLiteral("Sound again");

// The chapters of a file as ffprobe reads them: "start-ms title" each.
QStringList probedChapters(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_chapters", "-of", "compact=p=0", path});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return {QStringLiteral("ffprobe failed: ") + probe.readAllStandardError()};
    QStringList chapters;
    const QRegularExpression line(R"(start=(\d+)\|.*\|tag:title=(.*)$)");
    for (const QString& text : QString::fromUtf8(probe.readAllStandardOutput()).split('\n')) {
        const auto m = line.match(text.trimmed());
        if (m.hasMatch())
            chapters << m.captured(1) + ' ' + m.captured(2);
    }
    return chapters;
}

class SoundGapRig : public UnattendedRig {
public:
    // The server's clock moves on to `ms` since the take began.
    void runTo(int64_t ms) {
        runServer(ms - now_);
        now_ = ms;
    }
    void serverAway(bool away) { server_->setAway(away); }
    void linePresent(bool present) { server_->lines()[0].present = present; }
    QString fileInfo() const { return display.formatText.text; }

private:
    int64_t now_ = 0;
};

struct Part {
    int64_t ms;           // its length
    QStringList chapters; // OGG: "start-ms title" each
};

struct GapCase {
    const char* label;
    int format; // 0: OGG, chapters judged; 4: RAW, every sample judged
    std::function<void(SettingsFile&)> settings;
    std::function<void(SoundGapRig&)> take; // runs the take from its start and ends it
    std::vector<Part> parts;
    std::vector<std::pair<int64_t, int64_t>> silent; // RAW: the silent stretches, ms of the take
    bool listed;
};

void PrintTo(const GapCase& c, std::ostream* os) {
    *os << c.label;
}

class TakeThroughAGap : public SoundGapRig, public ::testing::WithParamInterface<GapCase> {};

// Every frame of the take's RAW parts, joined: the count of its position, or
// silence inside a gap.
void expectTheSignalAndTheGaps(const QByteArray& pcm,
                               const std::vector<std::pair<int64_t, int64_t>>& silent) {
    const auto* frames = reinterpret_cast<const int16_t*>(pcm.constData());
    const int64_t count = pcm.size() / 4;
    int64_t wrong = 0, first = -1;
    for (int64_t at = 0; at < count; ++at) {
        bool quiet = false;
        for (const auto& [from, to] : silent)
            quiet = quiet || (at >= from * kGapRate / 1000 && at < to * kGapRate / 1000);
        const int16_t* frame = frames + 2 * at;
        const bool right =
            quiet ? frame[0] == 0 && frame[1] == 0 : decodeCount(frame) == at % kCountingPeriod;
        if (!right) {
            ++wrong;
            if (first < 0)
                first = at;
        }
    }
    EXPECT_EQ(wrong, 0) << "the first wrong frame is at " << first * 1000 / kGapRate << " ms";
}

TEST_P(TakeThroughAGap, TheTakeGoesOnAndMarksEachGap) {
    const GapCase& c = GetParam();
    settings_.writeInteger("output", "format", c.format);
    if (c.settings)
        c.settings(settings_);
    engine_.startRecording();
    ASSERT_TRUE(takeOpen(engine_));
    c.take(*this);
    EXPECT_TRUE(recordingIdle());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty()) << "no box: " << boxes.texts.join('\n').toStdString();

    const QString ext = c.format == 4 ? QStringLiteral(".raw") : QStringLiteral(".OGG");
    QStringList names{"ZEV" + ext};
    for (size_t n = 2; n <= c.parts.size(); ++n)
        names << QStringLiteral("ZEV-%1").arg(n) + ext;
    EXPECT_EQ(outFiles(), [&] {
        QStringList sorted = names;
        sorted.sort();
        return sorted;
    }());
    QByteArray pcm;
    for (size_t n = 0; n < c.parts.size(); ++n) {
        const QString path = out(names[qsizetype(n)]);
        SCOPED_TRACE(path.toStdString());
        if (c.format == 4) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray part = file.readAll();
            EXPECT_EQ(part.size() / 4, c.parts[n].ms * kGapRate / 1000);
            pcm += part;
        } else {
            // The file's time is the clock's time, to the sample.
            EXPECT_EQ(decodeTone(checker_, path).frames, c.parts[n].ms * kGapRate / 1000);
            EXPECT_EQ(probedChapters(path), c.parts[n].chapters);
        }
    }
    if (c.format == 4)
        expectTheSignalAndTheGaps(pcm, c.silent);
    QStringList listed;
    if (c.listed)
        for (const QString& name : names)
            listed << out(name);
    EXPECT_EQ(host.listed, listed);
}

// The server away from 4 s to 7 s of a 12.4 s take; the file info says so
// meanwhile, and says the format again once the sound is back.
void threeSecondOutage(SoundGapRig& rig) {
    const QString format = rig.fileInfo();
    rig.runTo(4000);
    rig.serverAway(true);
    rig.runTo(5000);
    EXPECT_EQ(rig.fileInfo(), "Waiting for the sound server...");
    EXPECT_EQ(rig.display.timeText.text, "Time: 00:00:05"); // clock time goes on
    rig.runTo(7000);
    rig.serverAway(false);
    rig.runTo(7100);
    EXPECT_EQ(rig.fileInfo(), format);
    rig.runTo(12400);
    rig.engine_.stopRecording();
}

// With a new file every 2 s: the server away from 1.5 s to 2.5 s of 3 s.
void gapAcrossARollOver(SoundGapRig& rig) {
    rig.runTo(1500);
    rig.serverAway(true);
    rig.runTo(2500);
    rig.serverAway(false);
    rig.runTo(3000);
    rig.engine_.stopRecording();
}

void limitSeconds(SettingsFile& settings, const char* seconds, bool newFile) {
    settings.writeBool("file", "enlength", true);
    settings.writeBool("file", "rbtime", true);
    settings.writeString("file", "timet", seconds);
    settings.writeBool("file", "limit_s", !newFile);
    settings.writeBool("file", "limit_n", newFile);
}

QStringList manyGapChapters() {
    QStringList chapters;
    for (int gap = 0; gap < 20; ++gap)
        chapters << QString::number(1000 + gap * 200) + ' ' + kServerAway
                 << QString::number(1100 + gap * 200) + ' ' + kBack;
    return chapters;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakeThroughAGap,
    ::testing::Values(
        GapCase{"ServerOutageOgg",
                0,
                nullptr,
                threeSecondOutage,
                {{12400, {"4000 " + kServerAway, "7000 " + kBack}}},
                {},
                true},
        GapCase{
            "ServerOutageRaw", 4, nullptr, threeSecondOutage, {{12400, {}}}, {{4000, 7000}}, true},
        GapCase{"LineGoneAndBack",
                0,
                nullptr,
                [](SoundGapRig& rig) {
                    rig.runTo(2000);
                    rig.linePresent(false);
                    rig.runTo(2500);
                    EXPECT_EQ(rig.fileInfo(), "Waiting for the recording line...");
                    rig.runTo(3000);
                    rig.linePresent(true);
                    rig.runTo(4000);
                    rig.engine_.stopRecording();
                },
                {{4000, {"2000 " + kLineAway, "3000 " + kBack}}},
                {},
                true},
        // Stopped while it waits: finished and listed as any take.
        GapCase{"StopWhileWaiting",
                4,
                nullptr,
                [](SoundGapRig& rig) {
                    rig.runTo(1000);
                    rig.serverAway(true);
                    rig.runTo(2500);
                    rig.engine_.stopRecording();
                },
                {{2500, {}}},
                {{1000, 2500}},
                true},
        GapCase{"CloseWhileWaitingMarksTheGapOpen",
                0,
                nullptr,
                [](SoundGapRig& rig) {
                    rig.runTo(1000);
                    rig.serverAway(true);
                    rig.runTo(2500);
                    rig.engine_.finishAtClose();
                },
                {{2500, {"1000 " + kServerAway}}},
                {},
                true},
        // A take that waits longer than its limit ends there.
        GapCase{"LimitReachedWhileWaiting",
                4,
                [](SettingsFile& s) { limitSeconds(s, "3", false); },
                [](SoundGapRig& rig) {
                    rig.runTo(1000);
                    rig.serverAway(true);
                    rig.runTo(4000);
                    EXPECT_TRUE(rig.recordingIdle());
                },
                {{3000, {}}},
                {{1000, 3000}},
                true},
        // A roll-over inside a gap: the next part begins silent and says so.
        GapCase{"RollOverInsideAGap",
                0,
                [](SettingsFile& s) { limitSeconds(s, "2", true); },
                gapAcrossARollOver,
                {{2000, {"1500 " + kServerAway}}, {1000, {"0 " + kServerAway, "500 " + kBack}}},
                {},
                true},
        GapCase{"RollOverInsideAGapRaw",
                4,
                [](SettingsFile& s) { limitSeconds(s, "2", true); },
                gapAcrossARollOver,
                {{2000, {}}, {1000, {}}},
                {{1500, 2500}},
                true},
        // The schedule's end ends a waiting take as any other (not listed).
        GapCase{"ScheduleEndWhileWaiting",
                4,
                nullptr,
                [](SoundGapRig& rig) {
                    rig.scheduleWindow(QTime(6, 0, 0), QTime(7, 0, 5));
                    rig.runTo(1000);
                    rig.serverAway(true);
                    rig.runTo(2500);
                    rig.moveClockTo(QTime(7, 0, 5));
                },
                {{2500, {}}},
                {{1000, 2500}},
                false},
        // More gaps than the comment header's room holds: the header grows.
        GapCase{"TwentyGaps",
                0,
                nullptr,
                [](SoundGapRig& rig) {
                    for (int gap = 0; gap < 20; ++gap) {
                        rig.runTo(1000 + gap * 200);
                        rig.serverAway(true);
                        rig.runTo(1100 + gap * 200);
                        rig.serverAway(false);
                    }
                    rig.runTo(6000);
                    rig.engine_.stopRecording();
                },
                {{6000, manyGapChapters()}},
                {},
                true}),
    [](const ::testing::TestParamInfo<GapCase>& instance) { return instance.param.label; });

} // namespace
} // namespace varnelo::testing
