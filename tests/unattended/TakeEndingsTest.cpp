// Every way a take ends writes everything captured up to that moment (the
// schedule's end once lost the block being filled, 0.2 s). The engine on the
// simulated sound server, whose line plays the counting signal on a
// hand-driven clock, records RAW; the schedule's trigger, the power-off and
// the window's close reach it as in the program. Each way of ending leaves
// files whose frames count on from 0, none missing, up to the end.
#include "TestSignals.h"
#include "UnattendedRig.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <vector>

namespace varnelo::testing {
namespace {

constexpr int64_t kRate = 44100;

class TakeEndingsRig : public UnattendedRig {
public:
    void SetUp() override {
        UnattendedRig::SetUp();
        settings_.writeInteger("output", "format", 4); // RAW: every sample as captured
        // Time-stamped names: a take that replaces another gets a name of its own.
        settings_.writeBool("output", "rb_cust", false);
    }
};

struct EndingCase {
    const char* label;
    std::function<void(SettingsFile&)> settings; // before the take
    std::function<void(TakeEndingsRig&)> end;    // ends the take
    int files;                                   // the take's files
    int64_t frames; // what the files hold: 0 for everything up to the end
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.label;
}

class TakeEndings : public TakeEndingsRig, public ::testing::WithParamInterface<EndingCase> {};

void lengthLimit(SettingsFile& settings, bool newFile) {
    settings.writeBool("file", "enlength", true);
    settings.writeBool("file", "rbtime", true);
    settings.writeString("file", "timet", "2");
    settings.writeBool("file", "limit_s", !newFile);
    settings.writeBool("file", "limit_n", newFile);
}

// The take runs 2.13 s of the server's clock (its end falls inside a block),
// then ends.
TEST_P(TakeEndings, TheFilesHoldEverySampleUpToTheEnd) {
    const EndingCase& c = GetParam();
    if (c.settings)
        c.settings(settings_);
    engine_.startRecording();
    ASSERT_TRUE(takeOpen(engine_)) << errors.join('\n').toStdString();
    const int64_t ms = 2130;
    runServer(ms);
    c.end(*this);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // The take's files; a replacing take's file (the one recorded last) is
    // not the take's. Files finished within one tick of the file system's
    // clock share their time, so the parts are put in order by the count
    // each begins with.
    QStringList files = QDir(outDir_).entryList(QDir::Files);
    if (files.size() > c.files)
        files.removeAll(QFileInfo(engine_.takeFileName()).fileName());
    ASSERT_EQ(files.size(), c.files);
    std::vector<std::vector<int64_t>> parts;
    for (const QString& name : files) {
        QFile file(out(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        parts.push_back(decodeCounts(file.readAll()));
    }
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) {
        return !a.empty() && (b.empty() || a.front() < b.front());
    });
    std::vector<int64_t> counts;
    for (const std::vector<int64_t>& part : parts)
        counts.insert(counts.end(), part.begin(), part.end());
    const int64_t expected = c.frames > 0 ? c.frames : ms * kRate / 1000;
    EXPECT_EQ(int64_t(counts.size()), expected)
        << (expected - int64_t(counts.size())) * 1000 / kRate << " ms lost at the end";
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.front(), 0) << "the take lost its start";
    EXPECT_EQ(firstBreak(counts), -1) << "a gap or a repeat inside the take";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakeEndings,
    ::testing::Values(
        EndingCase{"StopButton", nullptr, [](TakeEndingsRig& rig) { rig.engine_.stopRecording(); },
                   1, 0},
        EndingCase{"ScheduleEnd", nullptr,
                   [](TakeEndingsRig& rig) {
                       rig.scheduleWindow(QTime(6, 0, 0), QTime(7, 0, 5));
                       rig.moveClockTo(QTime(7, 0, 5));
                       EXPECT_TRUE(rig.recordingIdle());
                   },
                   1, 0},
        EndingCase{"ScheduledBeginReplacesIt", nullptr,
                   [](TakeEndingsRig& rig) {
                       rig.scheduleWindow(QTime(7, 0, 5), QTime(8, 0, 0));
                       rig.moveClockTo(QTime(7, 0, 5));
                       EXPECT_TRUE(takeOpen(rig.engine_)); // the replacing take
                       rig.engine_.stopRecording();
                   },
                   1, 0},
        // The limit's stop ends the take at the limit, to the sample.
        EndingCase{"LengthLimitStop", [](SettingsFile& s) { lengthLimit(s, false); },
                   [](TakeEndingsRig& rig) { EXPECT_TRUE(rig.recordingIdle()); }, 1, 2 * kRate},
        EndingCase{"RollOverThenStop", [](SettingsFile& s) { lengthLimit(s, true); },
                   [](TakeEndingsRig& rig) { rig.engine_.stopRecording(); }, 2, 0},
        // What the main window's close runs.
        EndingCase{"ClosingTheWindow", nullptr,
                   [](TakeEndingsRig& rig) { rig.engine_.finishAtClose(); }, 1, 0},
        EndingCase{"PowerOffFinish",
                   [](SettingsFile& s) { s.write(setting_keys::kPowerOffAfterSchedule, true); },
                   [](TakeEndingsRig& rig) {
                       rig.setPowerOffTime(QTime(7, 0, 5));
                       rig.moveClockTo(QTime(7, 0, 5));
                       EXPECT_EQ(rig.powerOff.asked, 1);
                       EXPECT_TRUE(rig.recordingIdle());
                   },
                   1, 0}),
    [](const ::testing::TestParamInfo<EndingCase>& instance) { return instance.param.label; });

} // namespace
} // namespace varnelo::testing
